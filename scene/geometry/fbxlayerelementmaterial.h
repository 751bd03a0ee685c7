// The material assignment of a geometry: its index array says, per polygon (or for the whole
// mesh), which of the node's materials applies. The direct array would reference the
// materials themselves; the node holds them instead, so writers store only the indices.
#pragma once

#include "scene/geometry/fbxlayerelementtemplate.h"

namespace vkfbx {

class FbxLayerElementMaterial final : public FbxLayerElementTemplate<FbxObject*> {
public:
    static constexpr EType kType = eMaterial;
    explicit FbxLayerElementMaterial(FbxLayerContainer* owner)
        : FbxLayerElementTemplate(eMaterial, owner) {}
};

}  // namespace vkfbx
