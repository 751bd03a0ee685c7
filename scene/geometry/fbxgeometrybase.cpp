#include "scene/geometry/fbxgeometrybase.h"

#include <cstring>

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxGeometryBase);

void FbxGeometryBase::ConstructProperties(bool forceSet) {
    // The parent runs first and the calls below follow the header's order, because this sequence
    // is the creation order of the properties.
    ParentClass::ConstructProperties(forceSet);
    BBoxMin.StaticInit(this, sBBoxMin, FbxDouble3DT, FbxDouble3(0.0, 0.0, 0.0), forceSet);
    BBoxMax.StaticInit(this, sBBoxMax, FbxDouble3DT, FbxDouble3(0.0, 0.0, 0.0), forceSet);
    PrimaryVisibility.StaticInit(this, sPrimaryVisibility, FbxBoolDT, true, forceSet);
    CastShadow.StaticInit(this, sCastShadow, FbxBoolDT, true, forceSet);
    ReceiveShadow.StaticInit(this, sReceiveShadow, FbxBoolDT, true, forceSet);
}

// --- Control points ----------------------------------------------------------------------------

void FbxGeometryBase::InitControlPoints(int count) {
    // Clearing first means no old point survives, and a count of 0 or less simply leaves the array
    // empty.
    mControlPoints.Clear();
    if (count >= 1) {
        // Fresh storage of a big mesh already reads as zero, so the points cost no writes
        // until the host sets them.
        mControlPoints.Reserve(static_cast<std::size_t>(count));
        mControlPoints.AddZeroed(static_cast<std::size_t>(count));
    }
}

void FbxGeometryBase::SetControlPointAt(const FbxVector4& point, int index) {
    // -1 acts as a reset command, and `point` is then ignored.
    if (index == -1) {
        mControlPoints.Clear();
        return;
    }
    // Must come before the casts to std::size_t below, where a negative index would turn into a
    // huge one and ask for that many points.
    if (index < 0) {
        return;
    }
    // With 3 points and index 5, 5 + 1 - 3 = 3 zero points are added; points 3 and 4 stay zero and
    // point 5 receives the value.
    if (static_cast<std::size_t>(index) >= mControlPoints.GetCount()) {
        mControlPoints.AddZeroed(static_cast<std::size_t>(index) + 1 - mControlPoints.GetCount());
    }
    mControlPoints[static_cast<std::size_t>(index)] = point;
}

FbxVector4 FbxGeometryBase::GetControlPointAt(int index) const {
    // The caller cannot tell this answer from a stored zero point, so it has to check the count
    // itself where that matters.
    if (index < 0 || static_cast<std::size_t>(index) >= mControlPoints.GetCount()) {
        return FbxVector4(0.0, 0.0, 0.0, 0.0);
    }
    return mControlPoints[static_cast<std::size_t>(index)];
}

// --- Elements ----------------------------------------------------------------------------------

FbxLayerElement* FbxGeometryBase::CreateElementOfType(FbxLayerElement::EType type) {
    // Ends up as the element of the highest layer that was filled, since each later success
    // overwrites it. With layers 0 to 2 and the kind present only in layer 1, layers 0 and 2 each
    // get an element and layer 2's is returned. A second call finds no gap and appends layer 3.
    FbxLayerElement* created = nullptr;
    for (int i = 0, count = GetLayerCount(); i < count; ++i) {
        FbxLayer* layer = GetLayer(i);
        if (layer->GetLayerElementOfType(type) == nullptr) {
            if (FbxLayerElement* element = layer->CreateLayerElementOfType(type)) {
                created = element;
            }
        }
    }
    if (created != nullptr) {
        return created;
    }
    // Reached when no existing layer received an element, including when there are no layers at
    // all. A negative index means that no layer could be added.
    const int index = CreateLayer();
    return index < 0 ? nullptr : GetLayer(index)->CreateLayerElementOfType(type);
}

FbxLayerElement* FbxGeometryBase::ElementOfType(FbxLayerElement::EType type, int index) const {
    // GetLayer with a type skips the layers that lack it: if only layers 0 and 2 hold the kind,
    // index 1 gives layer 2.
    const FbxLayer* layer = GetLayer(index, type);
    return layer != nullptr ? layer->GetLayerElementOfType(type) : nullptr;
}

FbxLayerElementNormal* FbxGeometryBase::CreateElementNormal() {
    return static_cast<FbxLayerElementNormal*>(CreateElementOfType(FbxLayerElement::eNormal));
}
FbxLayerElementTangent* FbxGeometryBase::CreateElementTangent() {
    return static_cast<FbxLayerElementTangent*>(CreateElementOfType(FbxLayerElement::eTangent));
}
FbxLayerElementVertexColor* FbxGeometryBase::CreateElementVertexColor() {
    return static_cast<FbxLayerElementVertexColor*>(
        CreateElementOfType(FbxLayerElement::eVertexColor));
}
FbxLayerElementMaterial* FbxGeometryBase::CreateElementMaterial() {
    return static_cast<FbxLayerElementMaterial*>(CreateElementOfType(FbxLayerElement::eMaterial));
}

FbxLayerElementNormal* FbxGeometryBase::GetElementNormal(int index) const {
    return static_cast<FbxLayerElementNormal*>(ElementOfType(FbxLayerElement::eNormal, index));
}
FbxLayerElementTangent* FbxGeometryBase::GetElementTangent(int index) const {
    return static_cast<FbxLayerElementTangent*>(ElementOfType(FbxLayerElement::eTangent, index));
}
FbxLayerElementVertexColor* FbxGeometryBase::GetElementVertexColor(int index) const {
    return static_cast<FbxLayerElementVertexColor*>(
        ElementOfType(FbxLayerElement::eVertexColor, index));
}
FbxLayerElementMaterial* FbxGeometryBase::GetElementMaterial(int index) const {
    return static_cast<FbxLayerElementMaterial*>(ElementOfType(FbxLayerElement::eMaterial, index));
}

// --- UV sets -----------------------------------------------------------------------------------

FbxLayerElementUV* FbxGeometryBase::CreateElementUV(const char* name,
                                                    FbxLayerElement::EType channel) {
    // eUV lies outside the texture channel range, so it has to be mapped to diffuse before the
    // range test below.
    if (channel == FbxLayerElement::eUV) {
        channel = FbxLayerElement::eTextureDiffuse;
    }
    // All refusals happen before anything is created, so a refused call leaves the layers as they
    // were. The name test spans every channel: a set named "map1" on diffuse also blocks "map1" on
    // any other channel.
    if (name == nullptr || !FbxLayerElement::IsTextureChannel(channel) ||
        GetElementUV(name) != nullptr) {
        return nullptr;
    }
    FbxLayerElementUV* created = nullptr;
    for (int i = 0, count = GetLayerCount(); i < count; ++i) {
        FbxLayer* layer = GetLayer(i);
        if (layer->GetUVs(channel) == nullptr) {
            // The true argument selects the channel's UV slot; without it the texture slot would
            // be filled and the cast below would be wrong.
            if (FbxLayerElement* element = layer->CreateLayerElementOfType(channel, true)) {
                created = static_cast<FbxLayerElementUV*>(element);
            }
        }
    }
    if (created == nullptr) {
        const int index = CreateLayer();
        if (index < 0) {
            return nullptr;
        }
        created = static_cast<FbxLayerElementUV*>(
            GetLayer(index)->CreateLayerElementOfType(channel, true));
        if (created == nullptr) {
            return nullptr;
        }
    }
    // Only the returned set gets the name. If layers 0 and 1 both lacked the channel, layer 1's
    // set is named and layer 0's stays "", so names remain unique apart from the unnamed sets.
    created->SetName(name);
    return created;
}

FbxLayerElementUV* FbxGeometryBase::GetElementUV(const char* name) const {
    // The null test comes first because building a std::string_view from a null pointer is
    // undefined.
    return name != nullptr ? FindElementUV(name) : nullptr;
}

FbxLayerElementUV* FbxGeometryBase::FindElementUV(std::string_view name) const {
    for (int i = 0, count = GetLayerCount(); i < count; ++i) {
        // A lower layer wins over a lower channel: a match on a late channel of layer 0 is found
        // before one on diffuse in layer 1.
        if (FbxLayerElementUV* uv = GetLayer(i)->FindUVsNamed(name)) {
            return uv;
        }
    }
    return nullptr;
}

FbxLayerElementUV* FbxGeometryBase::GetElementUV(int index, FbxLayerElement::EType channel) const {
    // The true argument counts layers by their UV slot, so a layer with only a texture on this
    // channel is skipped.
    const FbxLayer* layer = GetLayer(index, channel, true);
    return layer != nullptr ? layer->GetUVs(channel) : nullptr;
}

int FbxGeometryBase::GetElementUVCount(FbxLayerElement::EType channel) const {
    if (channel != FbxLayerElement::eUnknown) {
        return GetLayerCount(channel, true);
    }
    int count = 0;
    for (int c = FbxLayerElement::sTypeTextureStartIndex;
         c <= FbxLayerElement::sTypeTextureEndIndex; ++c) {
        count += GetLayerCount(static_cast<FbxLayerElement::EType>(c), true);
    }
    return count;
}

// --- Normals copy ------------------------------------------------------------------------------

namespace {

// Makes `target` hold exactly the items of `source` (same item type).
void CopyArray(const FbxLayerElementArray& source, FbxLayerElementArray& target) {
    const int count = source.GetCount();
    // SetCount runs before the test for 0, so an empty source still empties the target; only the
    // byte copy is skipped. That copy takes the source's item size for both arrays, hence the need
    // for equal item types.
    if (!target.SetCount(count) || count == 0) {
        return;
    }
    std::memcpy(target.GetLocked(), source.GetLocked(),
                static_cast<std::size_t>(count) * static_cast<std::size_t>(source.GetItemSize()));
}

}  // namespace

void FbxGeometryBase::InitNormals(const FbxGeometryBase* source) {
    if (source == nullptr || source == this) {
        return;
    }
    const FbxLayer* sourceLayer = source->GetLayer(0);
    const FbxLayerElementNormal* from =
        sourceLayer != nullptr ? sourceLayer->GetNormals() : nullptr;
    if (from == nullptr) {
        return;
    }
    if (GetLayerCount() == 0 && CreateLayer() < 0) {
        return;
    }
    FbxLayer* layer = GetLayer(0);
    FbxLayerElementNormal* to = layer->GetNormals();
    if (to == nullptr) {
        to = static_cast<FbxLayerElementNormal*>(
            layer->CreateLayerElementOfType(FbxLayerElement::eNormal));
        if (to == nullptr) {
            return;
        }
    }
    const FbxLayerElement::EReferenceMode reference = from->GetReferenceMode();
    if (reference == FbxLayerElement::eDirect || reference == FbxLayerElement::eIndexToDirect) {
        CopyArray(from->GetDirectArray(), to->GetDirectArray());
    }
    if (reference == FbxLayerElement::eIndex || reference == FbxLayerElement::eIndexToDirect) {
        CopyArray(from->GetIndexArray(), to->GetIndexArray());
    }
    to->SetMappingMode(from->GetMappingMode());
    to->SetReferenceMode(reference);
}

}  // namespace vkfbx

namespace vkfbx {

bool FbxGeometryBase::SetControlPointNormalAt(const FbxVector4& normal, int index, bool search) {
    const FbxLayer* layer = GetLayer(0);
    FbxLayerElementNormal* normals = layer != nullptr ? layer->GetNormals() : nullptr;
    if (normals == nullptr || index < 0) {
        return false;
    }
    FbxLayerElementArrayTemplate<FbxVector4>& direct = normals->GetDirectArray();
    // In eDirect mode the entry is overwritten in place, and the array only ever grows. Every
    // other mode takes the index path below.
    if (normals->GetReferenceMode() == FbxLayerElement::eDirect) {
        if (direct.GetCount() <= index && !direct.SetCount(index + 1)) {
            return false;
        }
        return direct.SetAt(index, normal);
    }
    int position = -1;
    // The search is linear and stops at the first equal value, so filling a large mesh this way
    // costs a pass over the direct array per call. With direct values A, B, storing B at entry 4
    // reuses position 1; without `search`, B is appended and entry 4 becomes 2.
    if (search) {
        for (int i = 0, count = direct.GetCount(); i < count && position < 0; ++i) {
            if (direct.GetAt(i) == normal) {
                position = i;
            }
        }
    }
    // Grown before the value is added, so a failure here leaves no unreferenced normal in the
    // direct array. Entries added by the growth hold 0 and so refer to the first direct value
    // until they are set.
    FbxLayerElementArrayTemplate<int>& indices = normals->GetIndexArray();
    if (indices.GetCount() <= index && !indices.SetCount(index + 1)) {
        return false;
    }
    if (position < 0) {
        position = direct.Add(normal);
        if (position < 0) {
            return false;
        }
    }
    // Only the index changes; the value it referred to before stays in the direct array, as other
    // entries may share it.
    return indices.SetAt(index, position);
}

}  // namespace vkfbx
