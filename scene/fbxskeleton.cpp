/*
 * Lets a bone's type govern its colour and its written names. SetSkeletonType and Construct both
 * store the type and then call UpdateColorSavable, so the flag on Color follows the type.
 * SetLimbNodeColor tests the same type before it stores anything, which means the type has to be
 * chosen before the colour. GetTypeName and GetTypeFlags derive their results from the type on
 * each call.
 */
#include "scene/fbxskeleton.h"

#include "scene/fbxnode.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxSkeleton);

void FbxSkeleton::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    Size.StaticInit(this, sSize, FbxDoubleDT, sDefaultSize, forceSet);
    LimbLength.StaticInit(this, sLimbLength, FbxDoubleDT, sDefaultLimbLength, forceSet,
                          FbxPropertyFlags::eHidden);
}

void FbxSkeleton::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    mSkeletonType = eRoot;
    // Equality-checking stores of the class defaults: they stay inherited.
    Color.Set(sDefaultColor);
    Size.Set(sDefaultSize);
    LimbLength.Set(sDefaultLimbLength);
    // Reads mSkeletonType, so it has to follow the reset to eRoot above; a newly constructed
    // skeleton therefore starts with Color flagged as not savable.
    UpdateColorSavable();
    mLimbNodeColorIsSet = false;
    mSkeletonTypeIsSet = false;
}

void FbxSkeleton::UpdateColorSavable() {
    const bool hasColor = mSkeletonType == eLimb || mSkeletonType == eLimbNode;
    Color.ModifyFlag(FbxPropertyFlags::eNotSavable, !hasColor);
}

void FbxSkeleton::SetSkeletonType(EType type) {
    mSkeletonType = type;
    mSkeletonTypeIsSet = true;
    UpdateColorSavable();
}

bool FbxSkeleton::SetLimbNodeColor(const FbxDouble3& rgb) {
    // A fresh skeleton is eRoot and is refused here until SetSkeletonType makes it a limb or limb
    // node.
    if (mSkeletonType != eLimb && mSkeletonType != eLimbNode) {
        return false;
    }
    Color.Set(rgb);
    mLimbNodeColorIsSet = true;
    return true;
}

bool FbxSkeleton::SetLimbNodeColor(const FbxDouble4& rgba) {
    return SetLimbNodeColor(FbxDouble3(rgba[0], rgba[1], rgba[2]));
}

FbxDouble4 FbxSkeleton::GetLimbNodeColor() const {
    const FbxDouble3 rgb = Color.Get();
    return {rgb[0], rgb[1], rgb[2], 1.0};
}

bool FbxSkeleton::IsSkeletonRoot() const {
    const FbxNode* node = GetNode(0);
    if (node == nullptr) {
        return false;
    }
    const FbxNode* parent = node->GetParent();
    // Looks one level up only: in a chain of bone, plain node, bone, the lower bone counts as a
    // root too.
    return parent == nullptr || parent->GetSkeleton() == nullptr;
}

const char* FbxSkeleton::GetTypeName() const {
    switch (mSkeletonType) {
        case eRoot:
        case eEffector:
            return "Root";
        case eLimb:
            return "Limb";
        case eLimbNode:
            return "LimbNode";
    }
    return "";
}

std::vector<std::string> FbxSkeleton::GetTypeFlags() const {
    switch (mSkeletonType) {
        case eRoot:
        case eEffector:
            return {"Null", "Skeleton", "Root"};
        case eLimb:
        case eLimbNode:
            return {"Skeleton"};
    }
    return {};
}

}  // namespace vkfbx
