// The texture move of the FBX 6.1 preparation: the 6.1 form keeps the textures of a mesh's
// materials in texture layer elements of the mesh, not on the material channels. For every
// node whose mesh maps its materials in a form the elements can follow, each texture on a
// channel of a material of a polygon goes into a texture element of that channel, in the
// first layer where it fits; the textures are then taken off the material channels. Every
// step is recorded, and Restore gives the channels their textures back and takes the
// elements, layers and UV set moves away again.
#include <algorithm>
#include <string>
#include <vector>

#include "core/fbxclasstable.h"
#include "core/fbxobject.h"
#include "fileio/fbxsourceobjects.h"
#include "fileio/fbxwriterfbx6preparation.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"
#include "scene/geometry/fbxlayer.h"
#include "scene/geometry/fbxlayerelementmaterial.h"
#include "scene/geometry/fbxlayerelementtexture.h"
#include "scene/geometry/fbxmesh.h"
#include "scene/shading/fbxsurfacematerial.h"
#include "scene/shading/fbxtexture.h"

namespace vkfbx {
namespace {

using Element = FbxLayerElement;

// An object of a class derived from the asked one also passes, since the test follows the class
// hierarchy. A built-in class with no valid id matches nothing.
bool IsOfClass(const FbxObject& pObject, EFbxBuiltInClass pClass) {
    const FbxClassId classId = FbxGetBuiltInClassId(pClass);
    return classId.IsValid() && pObject.GetRuntimeClassId().Is(classId);
}

// Keeps the order of the connections, which matters twice: the first entry is the texture that
// goes into the element, and the undo reconnects the list in this order. Sources of other classes
// are passed over, which is what makes the cast valid.
std::vector<FbxTexture*> TexturesOf(const FbxProperty& pProperty) {
    std::vector<FbxTexture*> textures;
    FbxSourceObjects(pProperty).ForEach([&](FbxObject& pSource) {
        if (IsOfClass(pSource, EFbxBuiltInClass::eTexture)) {
            textures.push_back(static_cast<FbxTexture*>(&pSource));
        }
    });
    return textures;
}

// One element on any layer and texture channel is enough. A mesh shared by several nodes is
// therefore filled for the first node that puts a texture on it; for later nodes it counts as
// textured already and stays as it is.
bool HasTextures(const FbxMesh& pMesh) {
    for (int l = 0, layers = pMesh.GetLayerCount(); l < layers; ++l) {
        for (int c = Element::sTypeTextureStartIndex; c <= Element::sTypeTextureEndIndex; ++c) {
            if (pMesh.GetLayer(l)->GetTextures(static_cast<Element::EType>(c)) != nullptr) {
                return true;
            }
        }
    }
    return false;
}

// Only layer 0 holds a material element, indexed per polygon (an index for each) or for
// the whole mesh, naming materials the node has.
bool HasGoodMappingModes(const FbxNode& pNode, const FbxMesh& pMesh) {
    const FbxLayer* first = pMesh.GetLayer(0);
    const FbxLayerElementMaterial* materials = first != nullptr ? first->GetMaterials() : nullptr;
    if (materials == nullptr || pMesh.GetLayerCount(Element::eMaterial) != 1 ||
        materials->GetReferenceMode() != Element::eIndexToDirect) {
        return false;
    }
    const FbxLayerElementArrayTemplate<int>& indices = materials->GetIndexArray();
    const Element::EMappingMode mapping = materials->GetMappingMode();
    // A per-polygon array may be longer than the polygon count but not shorter: 12 polygons need
    // at least 12 indices. AssignTexturesOfNode relies on this when it reads the index of each
    // polygon without a further check.
    if (!(mapping == Element::eByPolygon && indices.GetCount() >= pMesh.GetPolygonCount()) &&
        !(mapping == Element::eAllSame && indices.GetCount() >= 1)) {
        return false;
    }
    for (int i = 0; i < indices.GetCount(); ++i) {
        const int index = indices.GetAt(i);
        // -1 marks a polygon without a material, which is allowed; AssignTexturesOfNode leaves
        // such a polygon without textures.
        if (index == -1) {
            continue;
        }
        const FbxObject* material = pNode.GetMaterialObject(index);
        if (index < -1 || index >= pNode.GetMaterialCount() || material == nullptr ||
            !IsOfClass(*material, EFbxBuiltInClass::eSurfaceMaterial)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Swaps one slot of a layer and records the swap. The recorded steps must run newest first: a UV
// set A that is detached and later put back records "A", then "empty". Run backwards they end at
// A, run forwards they would leave the slot empty. The step holds a reference to the layer, so the
// layer has to exist until the step has run.
void FbxWriterFbx6Preparation::SetLayerSlot(FbxLayer& pLayer, FbxLayerElement* pElement,
                                            FbxLayerElement::EType pType, bool pIsUV) {
    FbxLayerElement* previous = pLayer.GetLayerElementOfType(pType, pIsUV);
    // An unchanged slot needs no step.
    if (previous == pElement) {
        return;
    }
    pLayer.SetLayerElementOfType(pElement, pType, pIsUV);
    mUndo.push_back([&pLayer, previous, pType, pIsUV] {
        pLayer.SetLayerElementOfType(previous, pType, pIsUV);
    });
}

FbxLayer& FbxWriterFbx6Preparation::AddLayer(FbxMesh& pMesh) {
    // The count is taken before the layer is created, so the undo cuts back to exactly the old
    // number: with 2 layers the new one has index 2, and truncating to 2 removes it. Slot changes
    // in the new layer are recorded later and so must be undone before this step.
    const int count = pMesh.GetLayerCount();
    pMesh.CreateLayer();
    mUndo.push_back([&pMesh, count] { pMesh.TruncateLayers(count); });
    return *pMesh.GetLayer(pMesh.GetLayerCount() - 1);
}

// A layer is refused when its UV set for the channel has another name than the texture's, or when
// its texture element already holds a texture for the polygon or blends differently. Diffuse
// textures that use "map1" on polygon 0 and "map2" on polygon 1 thus end in two layers once "map1"
// sits in the first. If no layer fits, a new one is added at the end.
FbxLayer& FbxWriterFbx6Preparation::FindLayerForTexture(FbxMesh& pMesh, const FbxTexture& pTexture,
                                                        FbxLayerElement::EType pChannel,
                                                        int pBlendMode, int pPolygon) {
    const std::string uvSet = pTexture.UVSet.Get();
    for (int l = 0, layers = pMesh.GetLayerCount(); l < layers; ++l) {
        FbxLayer& layer = *pMesh.GetLayer(l);
        const FbxLayerElementUV* uvs = layer.GetUVs(pChannel);
        if (uvs != nullptr && uvs->GetNameString() != uvSet) {
            continue;
        }
        const FbxLayerElementTexture* textures = layer.GetTextures(pChannel);
        // The index is in range because texture elements here were created by AssignTexturesOfNode
        // with an entry for each polygon, or a single one read with pPolygon 0.
        if (textures == nullptr || (textures->GetIndexArray().GetAt(pPolygon) == -1 &&
                                    static_cast<int>(textures->GetBlendMode()) == pBlendMode)) {
            return layer;
        }
    }
    return AddLayer(pMesh);
}

// Works in two passes. Materials can be shared between nodes, so no channel may lose its textures
// until all nodes have been visited; otherwise a later node would find its materials already
// empty.
void FbxWriterFbx6Preparation::AssignTexturesToLayerElements(FbxScene& pScene) {
    for (int i = 0, count = pScene.GetNodeCount(); i < count; ++i) {
        FbxNode& node = *pScene.GetNode(i);
        FbxNodeAttribute* attribute = node.GetNodeAttribute();
        if (attribute != nullptr && attribute->GetAttributeType() == FbxNodeAttribute::eMesh) {
            AssignTexturesOfNode(node, static_cast<FbxMesh&>(*attribute));
        }
    }
    // The channels lose their textures for the write.
    for (int m = 0, count = pScene.GetMaterialCount(); m < count; ++m) {
        FbxObject& material = *pScene.GetMaterialObject(m);
        for (const char* channelName : Element::sTextureChannelNames) {
            FbxProperty channel = material.FindProperty(channelName);
            const std::vector<FbxTexture*> textures = TexturesOf(channel);
            if (textures.empty()) {
                continue;
            }
            for (FbxTexture* texture : textures) {
                channel.DisconnectSrcObject(texture);
            }
            // The property is looked up again by name when the step runs, and the list of textures
            // is held by value, because by then the channel itself no longer knows them.
            mUndo.push_back([&material, name = std::string(channelName), textures] {
                FbxProperty restored = material.FindProperty(name.c_str());
                for (FbxTexture* texture : textures) {
                    restored.ConnectSrcObject(texture);
                }
            });
        }
    }
}

void FbxWriterFbx6Preparation::AssignTexturesOfNode(FbxNode& pNode, FbxMesh& pMesh) {
    // The first test also guarantees that layer 0 and its material element exist, which the code
    // below uses without asking again.
    if (!HasGoodMappingModes(pNode, pMesh) || HasTextures(pMesh)) {
        return;
    }
    // The diffuse UV sets leave their layers; those that no texture takes come back to the
    // layer they were in.
    struct DetachedUV {
        // The detached UV element, the index of the layer it came from, and whether a texture
        // channel has taken it since.
        FbxLayerElementUV* mUV;
        int mLayer;
        bool mUsed;
    };
    std::vector<DetachedUV> detached;
    // Layers are visited from the last to the first, so when two layers hold UV sets of the same
    // name, the search by name below finds the one of the higher layer.
    for (int l = pMesh.GetLayerCount() - 1; l >= 0; --l) {
        FbxLayer& layer = *pMesh.GetLayer(l);
        if (FbxLayerElementUV* uv = layer.GetUVs(Element::eTextureDiffuse)) {
            detached.push_back({uv, l, false});
            SetLayerSlot(layer, nullptr, Element::eTextureDiffuse, true);
        }
    }

    FbxLayerElementMaterial& materials = *pMesh.GetLayer(0)->GetMaterials();
    const bool byPolygon = materials.GetMappingMode() == Element::eByPolygon;
    // A material for the whole mesh needs one slot, and p = 0 then stands for all polygons.
    const int slots = byPolygon ? pMesh.GetPolygonCount() : 1;
    for (int p = 0; p < slots; ++p) {
        const int index = materials.GetIndexArray().GetAt(p);
        const FbxObject* material = index != -1 ? pNode.GetMaterialObject(index) : nullptr;
        if (material == nullptr) {
            continue;
        }
        for (int c = Element::sTypeTextureStartIndex; c <= Element::sTypeTextureEndIndex; ++c) {
            const auto channel = static_cast<Element::EType>(c);
            // The channel names run parallel to the texture element types, so the offset from the
            // first type selects the name.
            const std::vector<FbxTexture*> textures = TexturesOf(material->FindProperty(
                Element::sTextureChannelNames[c - Element::sTypeTextureStartIndex]));
            if (textures.empty()) {
                continue;
            }
            // Without a layered texture only the first texture counts, blended normally.
            FbxTexture& texture = *textures.front();
            const int blendMode = FbxLayerElementTexture::eNormal;
            const std::string uvSet = texture.UVSet.Get();
            const auto found = std::find_if(
                detached.begin(), detached.end(),
                [&](const DetachedUV& pUV) { return pUV.mUV->GetNameString() == uvSet; });
            FbxLayer& target = FindLayerForTexture(pMesh, texture, channel, blendMode, p);
            // If the layer already has a UV set for this channel, FindLayerForTexture has made
            // sure that its name matches, and nothing has to be attached. A texture naming an
            // unknown UV set still gets its element, just without UVs.
            if (target.GetUVs(channel) == nullptr && found != detached.end()) {
                FbxLayerElementUV* uv = found->mUV;
                // The first channel or layer to need a UV set takes the original element; each
                // further one gets a copy, so that one element does not sit in two slots.
                if (found->mUsed) {
                    uv = CopyOfUV(pMesh, *found->mUV);
                }
                found->mUsed = true;
                SetLayerSlot(target, uv, channel, true);
            }
            FbxLayerElementTexture* element = target.GetTextures(channel);
            if (element == nullptr) {
                element =
                    static_cast<FbxLayerElementTexture*>(pMesh.CreateOwnedLayerElement(channel));
                element->SetReferenceMode(Element::eIndexToDirect);
                // A mesh with a single polygon has one slot too, so it is mapped as a whole even
                // if its material was mapped by polygon.
                element->SetMappingMode(slots < 2 ? Element::eAllSame : Element::eByPolygon);
                element->GetIndexArray().SetCount(slots);
                // -1 means no texture. Polygons that have none on this channel keep it, and
                // FindLayerForTexture reads it as a free place.
                for (int e = 0; e < slots; ++e) {
                    element->GetIndexArray().SetAt(e, -1);
                }
                element->SetBlendMode(static_cast<FbxLayerElementTexture::EBlendMode>(blendMode));
                element->SetAlpha(1.0);
                SetLayerSlot(target, element, channel, false);
            }
            FbxLayerElementArrayTemplate<FbxObject*>& direct = element->GetDirectArray();
            // Each texture is stored once and shared through the indices: polygons with textures
            // A, B, A and none give the direct array {A, B} and the indices {0, 1, 0, -1}.
            int position = -1;
            for (int t = 0; t < direct.GetCount(); ++t) {
                if (direct.GetAt(t) == &texture) {
                    position = t;
                }
            }
            if (position < 0) {
                position = direct.Add(&texture);
            }
            element->GetIndexArray().SetAt(p, position);
        }
    }

    for (const DetachedUV& uv : detached) {
        if (uv.mUsed) {
            continue;
        }
        // The old place may be taken by now. Say "map2" was in layer 0 and "map1" in layer 1, and
        // only "map1" is used, for diffuse: it moves to layer 0, so "map2" goes to layer 1, the
        // first layer with a free diffuse slot. With no free slot a layer is added.
        FbxLayer* home = pMesh.GetLayer(uv.mLayer);
        if (home == nullptr || home->GetUVs(Element::eTextureDiffuse) != nullptr) {
            home = nullptr;
            for (int l = 0, layers = pMesh.GetLayerCount(); l < layers && home == nullptr; ++l) {
                if (pMesh.GetLayer(l)->GetUVs(Element::eTextureDiffuse) == nullptr) {
                    home = pMesh.GetLayer(l);
                }
            }
        }
        SetLayerSlot(home != nullptr ? *home : AddLayer(pMesh), uv.mUV, Element::eTextureDiffuse,
                     true);
    }

    // The element's values are the node's materials, in order.
    FbxLayerElementArrayTemplate<FbxObject*>& direct = materials.GetDirectArray();
    // The old values are copied before the array is cleared, as the undo has nothing else to
    // rebuild them from. The index array needs no change: HasGoodMappingModes has checked its
    // entries against the node's material list.
    std::vector<FbxObject*> previous;
    for (int m = 0; m < direct.GetCount(); ++m) {
        previous.push_back(direct.GetAt(m));
    }
    direct.Clear();
    for (int m = 0, count = pNode.GetMaterialCount(); m < count; ++m) {
        direct.Add(pNode.GetMaterialObject(m));
    }
    mUndo.push_back([&direct, previous] {
        direct.Clear();
        for (FbxObject* material : previous) {
            direct.Add(material);
        }
    });
}

// Copies name, modes and both arrays into a new element of the mesh. The name must be kept because
// FindLayerForTexture matches layers to textures by it. The copy belongs to no layer until the
// caller puts it into a slot.
FbxLayerElementUV* FbxWriterFbx6Preparation::CopyOfUV(FbxMesh& pMesh,
                                                      const FbxLayerElementUV& pSource) {
    auto* copy = static_cast<FbxLayerElementUV*>(pMesh.CreateOwnedLayerElement(Element::eUV));
    copy->SetName(pSource.GetName());
    copy->SetMappingMode(pSource.GetMappingMode());
    copy->SetReferenceMode(pSource.GetReferenceMode());
    for (int v = 0; v < pSource.GetDirectArray().GetCount(); ++v) {
        copy->GetDirectArray().Add(pSource.GetDirectArray().GetAt(v));
    }
    for (int v = 0; v < pSource.GetIndexArray().GetCount(); ++v) {
        copy->GetIndexArray().Add(pSource.GetIndexArray().GetAt(v));
    }
    return copy;
}

}  // namespace vkfbx
