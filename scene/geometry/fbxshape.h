// A blend shape target: a full copy of its mesh's control points (and, when asked, normals)
// with some of them moved. Writers turn the positions into offsets from the mesh.
#pragma once

#include <vector>

#include "scene/geometry/fbxgeometrybase.h"

namespace vkfbx {

class FbxBlendShapeChannel;
class FbxGeometry;

class FbxShape : public FbxGeometryBase {
    VKFBX_OBJECT_DECLARE(FbxShape, FbxGeometryBase)

    static constexpr const char* sLegacyStyle = "LegacyStyle";
    static constexpr const char* sAbsoluteMode = "AbsoluteMode";

    FbxNodeAttribute::EType GetAttributeType() const override { return FbxNodeAttribute::eShape; }

    // The geometry the shape is a target of: its channel's blend shape's geometry; null when
    // any link of that chain is missing.
    FbxGeometry* GetBaseGeometry() const;
    // The channel the shape is a target of (its first channel destination), or null.
    FbxBlendShapeChannel* GetBlendShapeChannel() const;

    bool IsLegacyStyle() const { return LegacyStyle.Get(); }
    // A legacy shape always holds positions relative to nothing but its mesh: false then.
    bool IsAbsoluteMode() const { return !IsLegacyStyle() && AbsoluteMode.Get(); }
    void SetLegacyStyle(bool legacy) { LegacyStyle.Set(legacy); }
    void SetAbsoluteMode(bool absolute) { AbsoluteMode.Set(absolute); }

    // The control points a non-legacy shape stores; empty here.
    const std::vector<int>& GetControlPointIndices() const { return mControlPointIndices; }

    // "LegacyStyle" ("Bool"): true.
    FbxPropertyT<FbxBool> LegacyStyle;
    // "AbsoluteMode" ("Bool"): false.
    FbxPropertyT<FbxBool> AbsoluteMode;

protected:
    FbxShape(FbxManager& manager, const char* name) : FbxGeometryBase(manager, name) {}
    void ConstructProperties(bool forceSet) override;

private:
    std::vector<int> mControlPointIndices;
};

}  // namespace vkfbx
