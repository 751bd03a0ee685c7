/*
 * Builds and tears down a tree of channels in which parents own their children and each node
 * either owns or borrows its curve. The destructor and Clear both release the curve through
 * SetCurve.
 */
#include "scene/animation/kfcurvenode.h"

#include <utility>

#include "scene/animation/kfcurve.h"

namespace vkfbx {

KFCurveNode::KFCurveNode(std::string name, EDataType dataType, int layerType, int layerId)
    : mName(std::move(name)), mDataType(dataType), mLayerType(layerType), mLayerId(layerId) {}

KFCurveNode::~KFCurveNode() {
    Clear();
}

std::string KFCurveNode::GetStoreName() const {
    switch (mDataType) {
        case eTranslation:
            return "T";
        case eLclRotation:
            return "R";
        case eScaling:
            return "S";
        case eNumber:
            break;
    }
    return mName;
}

void KFCurveNode::SetCurve(KFCurve* curve, bool owned) {
    // Passing the curve already held never frees it and only changes who owns it; a null curve is
    // recorded as not owned.
    if (mOwnsCurve && mCurve != curve) {
        delete mCurve;
    }
    mCurve = curve;
    mOwnsCurve = owned && curve != nullptr;
}

KFCurveNode& KFCurveNode::AddChild(std::string name, EDataType dataType, int layerType) {
    mChildren.push_back(std::make_unique<KFCurveNode>(std::move(name), dataType, layerType));
    return *mChildren.back();
}

void KFCurveNode::Clear() {
    SetCurve(nullptr, false);
    mChildren.clear();
}

}  // namespace vkfbx
