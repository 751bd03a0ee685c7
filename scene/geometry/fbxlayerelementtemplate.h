// Layer elements with a direct array of one value type, and the element classes of the
// per-vertex and per-polygon data: normals, binormals and tangents (FbxVector4), UV sets
// (FbxVector2), vertex colours (FbxColor), polygon groups and smoothing (int), creases
// (double), holes and visibility (bool). Each is only its type and value type.
#pragma once

#include <memory>

#include "scene/geometry/fbxlayerelement.h"

namespace vkfbx {

template <class T>
class FbxLayerElementTemplate : public FbxLayerElement {
public:
    using ValueType = T;

    // The values; throws std::runtime_error when the element has no direct array.
    FbxLayerElementArrayTemplate<T>& GetDirectArray() const {
        return this->template DirectArrayAs<T>();
    }

protected:
    FbxLayerElementTemplate(EType type, FbxLayerContainer* owner)
        : FbxLayerElement(type, owner, std::make_unique<FbxLayerElementArrayTemplate<T>>()) {}
};

#define VKFBX_LAYER_ELEMENT_CLASS(Class, Value, Type)                                      \
    class Class final : public FbxLayerElementTemplate<Value> {                            \
    public:                                                                                \
        static constexpr EType kType = Type;                                               \
        explicit Class(FbxLayerContainer* owner) : FbxLayerElementTemplate(Type, owner) {} \
    }

VKFBX_LAYER_ELEMENT_CLASS(FbxLayerElementNormal, FbxVector4, eNormal);
VKFBX_LAYER_ELEMENT_CLASS(FbxLayerElementBinormal, FbxVector4, eBiNormal);
VKFBX_LAYER_ELEMENT_CLASS(FbxLayerElementTangent, FbxVector4, eTangent);
VKFBX_LAYER_ELEMENT_CLASS(FbxLayerElementPolygonGroup, int, ePolygonGroup);
VKFBX_LAYER_ELEMENT_CLASS(FbxLayerElementUV, FbxVector2, eUV);
VKFBX_LAYER_ELEMENT_CLASS(FbxLayerElementVertexColor, FbxColor, eVertexColor);
VKFBX_LAYER_ELEMENT_CLASS(FbxLayerElementSmoothing, int, eSmoothing);
VKFBX_LAYER_ELEMENT_CLASS(FbxLayerElementHole, bool, eHole);
VKFBX_LAYER_ELEMENT_CLASS(FbxLayerElementVisibility, bool, eVisibility);

#undef VKFBX_LAYER_ELEMENT_CLASS

// Vertex and edge creases share one class; the type says which.
class FbxLayerElementCrease final : public FbxLayerElementTemplate<double> {
public:
    FbxLayerElementCrease(EType type, FbxLayerContainer* owner)
        : FbxLayerElementTemplate(type, owner) {}
};

// Free-form per-vertex data of the host's own; no call of this library fills it, and it has
// no direct array of a fixed type.
class FbxLayerElementUserData final : public FbxLayerElement {
public:
    static constexpr EType kType = eUserData;
    explicit FbxLayerElementUserData(FbxLayerContainer* owner)
        : FbxLayerElement(eUserData, owner, nullptr) {}
};

}  // namespace vkfbx
