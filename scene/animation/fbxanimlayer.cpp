/*
 * Sets up a layer's blending properties and ties animated properties to the layer through curve
 * nodes. A curve node serves a property in this layer by two links: it is a member of the layer
 * and a source of the property. CreateCurveNode makes both links, FindCurveNode looks for both,
 * and GetPropertyCurve goes through them to reach or build the curve of one channel.
 */
#include "scene/animation/fbxanimlayer.h"

#include <cstring>

#include "scene/animation/fbxanimcurve.h"
#include "scene/animation/fbxanimcurvenode.h"
#include "scene/fbxscene.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxAnimLayer);

void FbxAnimLayer::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    Weight.StaticInit(this, "Weight", FbxDoubleDT, 100.0, forceSet, FbxPropertyFlags::eAnimatable);
    Mute.StaticInit(this, "Mute", FbxBoolDT, false, forceSet);
    Solo.StaticInit(this, "Solo", FbxBoolDT, false, forceSet);
    Lock.StaticInit(this, "Lock", FbxBoolDT, false, forceSet);
    Color.StaticInit(this, "Color", FbxColor3DT, FbxDouble3(0.8, 0.8, 0.8), forceSet);
    BlendMode.StaticInit(this, "BlendMode", FbxEnumDT, 0, forceSet);
    RotationAccumulationMode.StaticInit(this, "RotationAccumulationMode", FbxEnumDT, 0, forceSet);
    ScaleAccumulationMode.StaticInit(this, "ScaleAccumulationMode", FbxEnumDT, 0, forceSet);
    BlendModeBypass.StaticInit(this, "BlendModeBypass", FbxULongLongDT, FbxULongLong(0), forceSet);
    // The labels are added only when forceSet is true. Their order gives the numbers, so the
    // default 0 above means Additive, By Layer and Multiply.
    if (forceSet) {
        BlendMode.AddEnumValue("Additive");
        BlendMode.AddEnumValue("Override");
        BlendMode.AddEnumValue("Override Passthrough");
        RotationAccumulationMode.AddEnumValue("By Layer");
        RotationAccumulationMode.AddEnumValue("By Channel");
        ScaleAccumulationMode.AddEnumValue("Multiply");
        ScaleAccumulationMode.AddEnumValue("Additive");
    }
}

// Each successful call makes a new node without looking for an existing one, which is why
// GetPropertyCurve tries FindCurveNode first.
FbxAnimCurveNode* FbxAnimLayer::CreateCurveNode(FbxProperty& property) {
    if (!property.IsValid() || !property.GetFlag(FbxPropertyFlags::eAnimatable)) {
        return nullptr;
    }
    FbxScene* scene = GetScene();
    if (scene == nullptr) {
        return nullptr;
    }
    FbxAnimCurveNode* curveNode = FbxAnimCurveNode::CreateTypedCurveNode(property, scene);
    if (curveNode == nullptr) {
        return nullptr;
    }
    AddMember(curveNode);
    property.ModifyFlag(FbxPropertyFlags::eAnimated, true);
    property.ConnectSrcObject(curveNode);
    return curveNode;
}

FbxAnimCurveNode* FbxAnimLayer::FindCurveNode(const FbxProperty& property) const {
    const FbxCriteria curveNodes = FbxCriteria::ObjectType(FbxAnimCurveNode::ClassId);
    // A property animated in several layers has a curve node from each of them among its sources,
    // so the membership test picks out this layer's.
    for (int i = 0, count = property.GetSrcObjectCount(curveNodes); i < count; ++i) {
        auto* curveNode = static_cast<FbxAnimCurveNode*>(property.GetSrcObject(curveNodes, i));
        if (IsMember(curveNode)) {
            return curveNode;
        }
    }
    return nullptr;
}

FbxAnimCurve* FbxAnimLayer::GetPropertyCurve(FbxProperty& property, FbxAnimLayer* layer,
                                             const char* propertyName, const char* channel,
                                             bool create) {
    if (!property.IsValid() || layer == nullptr || propertyName == nullptr ||
        *propertyName == '\0') {
        return nullptr;
    }
    FbxAnimCurveNode* curveNode = layer->FindCurveNode(property);
    if (curveNode == nullptr && create) {
        curveNode = layer->CreateCurveNode(property);
    }
    if (curveNode == nullptr) {
        return nullptr;
    }
    // A null channel name gives 0, the first channel. An unknown name gives -1 and ends the call
    // here, while a curve node made just above stays in the layer.
    const int channelIndex = curveNode->GetChannelIndex(channel);
    if (channelIndex < 0) {
        return nullptr;
    }
    // The property name selects the node through Find: "Lcl Translation" matches one named "T",
    // either this curve node or one it contains. A name that matches neither yields null, even
    // when create is true.
    FbxAnimCurve* curve = curveNode->GetCurve(channelIndex, 0, propertyName);
    if (curve == nullptr && create) {
        curve = curveNode->CreateCurve(propertyName, channel);
    }
    return curve;
}

int FbxAnimLayer::GetCurveNodeCount() const {
    return GetSrcObjectCount<FbxAnimCurveNode>();
}

FbxAnimCurveNode* FbxAnimLayer::GetCurveNode(int index) const {
    return index >= 0 ? GetSrcObject<FbxAnimCurveNode>(index) : nullptr;
}

}  // namespace vkfbx
