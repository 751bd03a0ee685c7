// A geometry's control points and the creation and lookup of its layer elements. Meshes and
// blend shape targets (shapes) derive from it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/fbxappendarray.h"
#include "core/fbxproperty.h"
#include "core/fbxvector4.h"
#include "scene/geometry/fbxlayercontainer.h"

namespace vkfbx {

class FbxGeometryBase : public FbxLayerContainer {
    VKFBX_OBJECT_DECLARE(FbxGeometryBase, FbxLayerContainer)

    static constexpr const char* sBBoxMin = "BBoxMin";
    static constexpr const char* sBBoxMax = "BBoxMax";
    static constexpr const char* sPrimaryVisibility = "Primary Visibility";
    static constexpr const char* sCastShadow = "Casts Shadows";
    static constexpr const char* sReceiveShadow = "Receive Shadows";

    // --- Control points ---
    // Discards the points; then, for a count of 1 or more, makes exactly `count` points, all
    // four components 0.
    virtual void InitControlPoints(int count);
    // The first point, writable in place; null when there are none. Not virtual and inline:
    // the host's per-point and per-triangle calls ask for them every time.
    FbxVector4* GetControlPoints() {
        return mControlPoints.IsEmpty() ? nullptr : mControlPoints.GetData();
    }
    const FbxVector4* GetControlPoints() const {
        return mControlPoints.IsEmpty() ? nullptr : mControlPoints.GetData();
    }
    int GetControlPointsCount() const { return static_cast<int>(mControlPoints.GetCount()); }
    // Stores the point at `index`, first growing the array with zero points to index + 1;
    // -1 empties the array, any other negative index changes nothing.
    virtual void SetControlPointAt(const FbxVector4& point, int index);
    // The point at `index`; (0, 0, 0, 0) out of range.
    virtual FbxVector4 GetControlPointAt(int index) const;

    // --- Element creation ---
    // Puts an element of the kind (named "", mapping eNone, reference eDirect, empty arrays)
    // into every layer that lacks one, and returns the one in the highest of those layers;
    // when every layer already has one (or there are no layers), appends a layer for it.
    // Null only when memory runs out.
    FbxLayerElementNormal* CreateElementNormal();
    FbxLayerElementTangent* CreateElementTangent();
    FbxLayerElementVertexColor* CreateElementVertexColor();
    FbxLayerElementMaterial* CreateElementMaterial();
    // A UV set of the texture channel `channel` (14 to 30; eUV means diffuse) named `name`.
    // Null, creating nothing, when a UV set of any channel already has that name, for a null
    // name or a channel outside 14 to 30. Otherwise puts an unnamed UV set into every layer
    // whose slot of the channel is empty (or a new layer when there is none), names the one
    // in the highest of them and returns it.
    FbxLayerElementUV* CreateElementUV(
        const char* name, FbxLayerElement::EType channel = FbxLayerElement::eTextureDiffuse);

    // --- Element lookup ---
    // The index-th element of the kind, counting only the layers that hold one, in layer
    // order; null when there are fewer.
    FbxLayerElementNormal* GetElementNormal(int index = 0) const;
    FbxLayerElementTangent* GetElementTangent(int index = 0) const;
    FbxLayerElementVertexColor* GetElementVertexColor(int index = 0) const;
    FbxLayerElementMaterial* GetElementMaterial(int index = 0) const;
    // The number of layers holding an element of the kind.
    int GetElementNormalCount() const { return GetLayerCount(FbxLayerElement::eNormal); }
    int GetElementTangentCount() const { return GetLayerCount(FbxLayerElement::eTangent); }
    // The first UV set, in layer order and within a layer in channel order 14 to 30, whose
    // name equals `name` exactly; null when none does or for a null name.
    FbxLayerElementUV* GetElementUV(const char* name) const;
    // The index-th UV set of a channel, counting the layers holding one; null when fewer.
    FbxLayerElementUV* GetElementUV(
        int index = 0, FbxLayerElement::EType channel = FbxLayerElement::eTextureDiffuse) const;
    // UV sets of one channel, or of all channels for eUnknown.
    int GetElementUVCount(FbxLayerElement::EType channel = FbxLayerElement::eUnknown) const;

    // Copies the normal element of the source's layer 0 (values, indices as its reference
    // mode uses them, and both modes) into this geometry's layer 0, creating the layer and
    // the element when missing. Does nothing when the source has none (or is null).
    void InitNormals(const FbxGeometryBase* source);
    // Stores `normal` for entry `index` of the normal element in layer 0: with reference
    // eDirect at that position of the direct array; with an index reference appended to the
    // direct array (or, with `search`, an equal value already there reused) and its position
    // stored at `index` of the index array. Arrays grow to index + 1 with zeros. False, and
    // nothing changed, without that element or for a negative index.
    bool SetControlPointNormalAt(const FbxVector4& normal, int index, bool search = false);

    // --- Remembered lookups ---
    // GetElementNormal, GetElementTangent, GetElementVertexColor and GetElementUV by name for
    // callers that ask for the same element once per value, as the host's per-value calls
    // do: each kind remembers its last answer until the element revision of the container
    // moves on. Not const, as they update what they remember; null answers are not kept.
    FbxLayerElementNormal* RecallElementNormal(int index) {
        return Recall(mNormalLookup, index, [&] { return GetElementNormal(index); });
    }
    FbxLayerElementTangent* RecallElementTangent(int index) {
        return Recall(mTangentLookup, index, [&] { return GetElementTangent(index); });
    }
    FbxLayerElementVertexColor* RecallElementVertexColor(int index) {
        return Recall(mVertexColorLookup, index, [&] { return GetElementVertexColor(index); });
    }
    // The UV set named name() (as GetElementUV by name), remembered under `key`: the
    // caller's own number for that name, which must always stand for the same name. A
    // repeated question then costs no name at all; name() is only called to look again, and
    // gives anything that converts to std::string_view.
    template <class TName>
    FbxLayerElementUV* RecallElementUV(int key, TName&& name) {
        return Recall(mUVLookup, key, [&] {
            const auto spelt = name();  // holds the text while it is looked for
            return FindElementUV(spelt);
        });
    }

    // --- Properties, in creation order ---
    // "BBoxMin", "BBoxMax" ("Vector"): (0, 0, 0).
    FbxPropertyT<FbxDouble3> BBoxMin;
    FbxPropertyT<FbxDouble3> BBoxMax;
    // "Primary Visibility", "Casts Shadows", "Receive Shadows" ("Bool"): true.
    FbxPropertyT<FbxBool> PrimaryVisibility;
    FbxPropertyT<FbxBool> CastShadow;
    FbxPropertyT<FbxBool> ReceiveShadow;

protected:
    FbxGeometryBase(FbxManager& manager, const char* name) : FbxLayerContainer(manager, name) {}
    void ConstructProperties(bool forceSet) override;

    // The creation rule of the non-UV kinds, shared by the CreateElement... calls.
    FbxLayerElement* CreateElementOfType(FbxLayerElement::EType type);
    FbxLayerElement* ElementOfType(FbxLayerElement::EType type, int index) const;

private:
    // One remembered lookup: the revision it was made at, its index and its answer.
    struct RememberedLookup {
        std::uint64_t mRevision = 0;
        int mIndex = 0;
        FbxLayerElement* mElement = nullptr;  // null: nothing remembered
    };

    template <class TElement>
    TElement* Remember(RememberedLookup& lookup, int index, TElement* element) {
        lookup = {GetElementRevision(), index, element};
        return element;
    }
    template <class TFind>
    auto Recall(RememberedLookup& lookup, int index, TFind&& find) -> decltype(find()) {
        if (lookup.mElement != nullptr && lookup.mRevision == GetElementRevision() &&
            lookup.mIndex == index) {
            return static_cast<decltype(find())>(lookup.mElement);
        }
        return Remember(lookup, index, find());
    }
    FbxLayerElementUV* FindElementUV(std::string_view name) const;

    FbxAppendArray<FbxVector4> mControlPoints;
    RememberedLookup mNormalLookup;
    RememberedLookup mTangentLookup;
    RememberedLookup mVertexColorLookup;
    RememberedLookup mUVLookup;
};

}  // namespace vkfbx
