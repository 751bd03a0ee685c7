// The scene's material and texture preparation for the writers: layer elements of geometries
// brought into the form the files store (indices into the node's materials and textures), and
// the objects they reference linked to the nodes that show them.
#include <vector>

#include "scene/fbxnode.h"
#include "scene/fbxscene.h"
#include "scene/geometry/fbxgeometry.h"
#include "scene/geometry/fbxlayer.h"
#include "scene/geometry/fbxlayerelementmaterial.h"
#include "scene/geometry/fbxlayerelementtexture.h"

namespace vkfbx {
namespace {

std::vector<FbxGeometry*> Geometries(const FbxScene& scene) {
    std::vector<FbxGeometry*> geometries;
    for (int i = 0, count = scene.GetSrcObjectCount<FbxGeometry>(); i < count; ++i) {
        geometries.push_back(scene.GetSrcObject<FbxGeometry>(i));
    }
    return geometries;
}

std::vector<FbxNode*> NodesUsing(const FbxGeometry& geometry) {
    std::vector<FbxNode*> nodes;
    for (int i = 0, count = geometry.GetDstObjectCount<FbxNode>(); i < count; ++i) {
        nodes.push_back(geometry.GetDstObject<FbxNode>(i));
    }
    return nodes;
}

// Turns direct references into indices: 0 to pCount - 1 go in front of any indices the
// element already had, so the first pCount polygons (or the whole mesh) name every value. An
// element with nothing to reference stays as it is: in index form it would be an element of
// no indices, which files would carry as a record that says nothing.
void SwitchToIndexToDirect(FbxLayerElement& element, int count) {
    if (element.GetReferenceMode() != FbxLayerElement::eDirect || count <= 0) {
        return;
    }
    FbxLayerElementArrayTemplate<int>& indices = element.GetIndexArray();
    const int previous = indices.GetCount();
    if (!indices.SetCount(previous + count)) {
        return;
    }
    element.SetReferenceMode(FbxLayerElement::eIndexToDirect);
    for (int i = previous - 1; i >= 0; --i) {
        indices.SetAt(i + count, indices.GetAt(i));
    }
    for (int i = 0; i < count; ++i) {
        indices.SetAt(i, i);
    }
}

void ConnectOnce(FbxNode& node, FbxObject* object) {
    if (object != nullptr && !node.IsConnectedSrcObject(object)) {
        node.ConnectSrcObject(object);
    }
}

}  // namespace

void FbxScene::ConnectMaterials() {
    for (FbxGeometry* geometry : Geometries(*this)) {
        const std::vector<FbxNode*> nodes = NodesUsing(*geometry);
        for (int l = 0, layers = geometry->GetLayerCount(); l < layers; ++l) {
            FbxLayer* layer = geometry->GetLayer(l);
            FbxLayerElementMaterial* element = layer->GetMaterials();
            if (element == nullptr) {
                continue;
            }
            if (nodes.empty()) {
                // Indices into the materials of no node mean nothing.
                layer->SetMaterials(nullptr);
                continue;
            }
            for (FbxNode* node : nodes) {
                // The element's values are the node's materials, and any it references itself.
                const auto& direct = element->GetDirectArray();
                SwitchToIndexToDirect(
                    *element, direct.GetCount() > 0 ? direct.GetCount() : node->GetMaterialCount());
                if (element->GetReferenceMode() == FbxLayerElement::eIndexToDirect) {
                    for (int i = 0, count = direct.GetCount(); i < count; ++i) {
                        ConnectOnce(*node, direct.GetAt(i));
                    }
                }
            }
        }
    }
}

void FbxScene::ConnectTextures() {
    for (FbxGeometry* geometry : Geometries(*this)) {
        const std::vector<FbxNode*> nodes = NodesUsing(*geometry);
        for (int l = 0, layers = geometry->GetLayerCount(); l < layers; ++l) {
            FbxLayer* layer = geometry->GetLayer(l);
            for (int c = FbxLayerElement::sTypeTextureStartIndex;
                 c <= FbxLayerElement::sTypeTextureEndIndex; ++c) {
                const auto channel = static_cast<FbxLayerElement::EType>(c);
                FbxLayerElementTexture* element = layer->GetTextures(channel);
                if (element == nullptr) {
                    continue;
                }
                if (nodes.empty()) {
                    layer->SetTextures(channel, nullptr);
                    continue;
                }
                // Throws for an element without direct array, which only a broken one lacks.
                const auto& direct = element->GetDirectArray();
                const int count = direct.GetCount();
                SwitchToIndexToDirect(*element, count);
                if (element->GetReferenceMode() != FbxLayerElement::eIndexToDirect) {
                    continue;
                }
                for (FbxNode* node : nodes) {
                    for (int i = 0; i < count; ++i) {
                        ConnectOnce(*node, direct.GetAt(i));
                    }
                }
                // An index past the textures would name one that is not there.
                FbxLayerElementArrayTemplate<int>& indices = element->GetIndexArray();
                for (int i = 0, n = indices.GetCount(); i < n; ++i) {
                    if (indices.GetAt(i) >= count) {
                        indices.SetAt(i, -1);
                    }
                }
            }
        }
    }
}

}  // namespace vkfbx
