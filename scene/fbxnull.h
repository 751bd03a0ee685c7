// A plain transform: the node attribute of frames that are neither bones nor geometry.
#pragma once

#include <string>
#include <vector>

#include "scene/fbxnodeattribute.h"

namespace vkfbx {

class FbxNull : public FbxNodeAttribute {
    VKFBX_OBJECT_DECLARE(FbxNull, FbxNodeAttribute)

    // How viewers draw the null; the values are those of "Look".
    enum ELook { eNone, eCross };

    static constexpr const char* sSize = "Size";
    static constexpr const char* sLook = "Look";
    static constexpr double sDefaultSize = 100.0;
    static constexpr ELook sDefaultLook = eCross;

    FbxNodeAttribute::EType GetAttributeType() const override { return FbxNodeAttribute::eNull; }
    std::vector<std::string> GetTypeFlags() const override { return {"Null"}; }

    static double GetSizeDefaultValue() { return sDefaultSize; }
    // "Look" as an ELook (the enum index as stored).
    ELook GetLook() const { return static_cast<ELook>(Look.Get()); }

    // "Size" ("Number", eStatic): 100.0.
    FbxPropertyT<FbxDouble> Size;
    // "Look" ("Enum", eStatic; "None", "Cross"): eCross.
    FbxPropertyT<FbxEnum> Look;

protected:
    FbxNull(FbxManager& manager, const char* name) : FbxNodeAttribute(manager, name) {}
    void Construct(const FbxObject* cloneSource) override;
    void ConstructProperties(bool forceSet) override;
};

}  // namespace vkfbx
