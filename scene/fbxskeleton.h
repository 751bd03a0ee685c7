// A bone: the node attribute of the joints of a skeleton.
#pragma once

#include <string>
#include <vector>

#include "core/fbxvectortemplate.h"
#include "scene/fbxnodeattribute.h"

namespace vkfbx {

class FbxSkeleton : public FbxNodeAttribute {
    VKFBX_OBJECT_DECLARE(FbxSkeleton, FbxNodeAttribute)

    // The values are those the writers map to type names ("Root", "Limb", "LimbNode"). The
    // underlying type is fixed because any stored number is a value: the writers name the
    // unknown ones "".
    enum EType : int { eRoot, eLimb, eLimbNode, eEffector };

    static constexpr const char* sSize = "Size";
    static constexpr const char* sLimbLength = "LimbLength";
    static constexpr double sDefaultSize = 100.0;
    static constexpr double sDefaultLimbLength = 1.0;

    FbxNodeAttribute::EType GetAttributeType() const override {
        return FbxNodeAttribute::eSkeleton;
    }

    // Stores the type and marks it as set. "Color" is saved only for limbs and limb nodes:
    // the other types get its not-savable flag, those two lose it.
    void SetSkeletonType(EType type);
    EType GetSkeletonType() const { return mSkeletonType; }
    bool GetSkeletonTypeIsSet() const { return mSkeletonTypeIsSet; }
    static EType GetSkeletonTypeDefaultValue() { return eRoot; }

    // Only limbs and limb nodes have a colour of their own: false for the other types, and
    // "Color" stays as it was. Otherwise "Color" takes the red, green and blue.
    bool SetLimbNodeColor(const FbxDouble3& rgb);
    bool SetLimbNodeColor(const FbxDouble4& rgba);
    // "Color" with alpha 1.
    FbxDouble4 GetLimbNodeColor() const;
    bool GetLimbNodeColorIsSet() const { return mLimbNodeColorIsSet; }
    static FbxDouble4 GetLimbNodeColorDefaultValue() { return {0.8, 0.8, 0.8, 1.0}; }
    static double GetLimbNodeSizeDefaultValue() { return sDefaultSize; }
    static double GetLimbLengthDefaultValue() { return sDefaultLimbLength; }

    // True when the first node using this skeleton has no parent, or a parent without
    // skeleton; false when no node uses it or the parent is a bone too.
    bool IsSkeletonRoot() const;

    // "Root", "Limb", "LimbNode" or "Root" (effector) by type; "" for any other value.
    const char* GetTypeName() const override;
    // Roots and effectors: "Null", "Skeleton", "Root"; limbs and limb nodes: "Skeleton".
    std::vector<std::string> GetTypeFlags() const override;

    // "Size" ("Number", eStatic): 100.0.
    FbxPropertyT<FbxDouble> Size;
    // "LimbLength" ("Number", eStatic | eHidden): 1.0.
    FbxPropertyT<FbxDouble> LimbLength;

protected:
    FbxSkeleton(FbxManager& manager, const char* name) : FbxNodeAttribute(manager, name) {}
    void Construct(const FbxObject* cloneSource) override;
    void ConstructProperties(bool forceSet) override;

private:
    void UpdateColorSavable();

    EType mSkeletonType = eRoot;
    bool mLimbNodeColorIsSet = false;
    bool mSkeletonTypeIsSet = false;
};

}  // namespace vkfbx
