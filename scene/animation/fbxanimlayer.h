// A layer of a take: a collection of curve nodes, one per animated property, with the
// blending settings of the layer.
#pragma once

#include "scene/fbxcollection.h"

namespace vkfbx {

class FbxAnimCurve;
class FbxAnimCurveNode;

class FbxAnimLayer : public FbxCollection {
    VKFBX_OBJECT_DECLARE(FbxAnimLayer, FbxCollection)

    FbxPropertyT<FbxDouble> Weight;
    FbxPropertyT<FbxBool> Mute;
    FbxPropertyT<FbxBool> Solo;
    FbxPropertyT<FbxBool> Lock;
    FbxPropertyT<FbxDouble3> Color;
    FbxPropertyT<FbxEnum> BlendMode;
    FbxPropertyT<FbxEnum> RotationAccumulationMode;
    FbxPropertyT<FbxEnum> ScaleAccumulationMode;
    FbxPropertyT<FbxULongLong> BlendModeBypass;

    // A curve node for `property` in this layer's scene, a member of this layer and a source
    // of the property, which is flagged animated. Null unless the property is valid and
    // animatable and the layer belongs to a scene.
    FbxAnimCurveNode* CreateCurveNode(FbxProperty& property);

    // The curve node of `property` in this layer: the first curve node among the property's
    // sources that is a member of the layer; null when there is none.
    FbxAnimCurveNode* FindCurveNode(const FbxProperty& property) const;

    // The curve of channel `channel` (null: the first channel) of the curve node of
    // `property` in `layer`, made when missing and `create` is true (with the curve node
    // itself when that is missing too). Null for an invalid property, a null layer, a null or
    // empty property name, or a channel the curve node does not have. This is what
    // FbxProperty::GetCurve calls.
    static FbxAnimCurve* GetPropertyCurve(FbxProperty& property, FbxAnimLayer* layer,
                                          const char* propertyName, const char* channel,
                                          bool create);

    // The curve nodes of the layer (members of class FbxAnimCurveNode) in member order.
    int GetCurveNodeCount() const;
    FbxAnimCurveNode* GetCurveNode(int index) const;

protected:
    FbxAnimLayer(FbxManager& manager, const char* name) : FbxCollection(manager, name) {}
    void ConstructProperties(bool forceSet) override;
};

}  // namespace vkfbx
