// A geometry that deformers act on: its deformers (skins, blend shapes) are source objects of
// it, in the order they were added. It also keeps the pivot matrix that writers apply to its
// control points.
#pragma once

#include <string>

#include "core/fbxamatrix.h"
#include "core/fbxstatus.h"
#include "scene/geometry/fbxdeformer.h"
#include "scene/geometry/fbxgeometrybase.h"

namespace vkfbx {

class FbxGeometry : public FbxGeometryBase {
    VKFBX_OBJECT_DECLARE(FbxGeometry, FbxGeometryBase)

    FbxNodeAttribute::EType GetAttributeType() const override { return FbxNodeAttribute::eUnknown; }

    // --- Deformers ---
    // Connects `deformer` as a source of the geometry and returns its index (the number of
    // deformers before the call); -1 for null or when the link is refused.
    int AddDeformer(FbxDeformer* deformer);
    // All deformers, or those whose GetDeformerType is `type`.
    int GetDeformerCount() const;
    int GetDeformerCount(FbxDeformer::EDeformerType type) const;
    // The index-th deformer of any type, in link order; null out of range.
    FbxDeformer* GetDeformer(int index, FbxStatus* status = nullptr) const;
    // The index-th deformer of `type`; null with the text "Cannot retrieve deformer" (code
    // eIndexOutOfRange) in `status` when there is none.
    FbxDeformer* GetDeformer(int index, FbxDeformer::EDeformerType type,
                             FbxStatus* status = nullptr) const;

    // The "DeformPercent" property of channel `channel` of the `blendShape`-th blend shape
    // deformer: what a blend shape weight curve animates. Invalid, with eIndexOutOfRange in
    // `status`, when either index names nothing.
    FbxProperty GetShapeChannelProperty(int blendShape, int channel,
                                        FbxStatus* status = nullptr) const;

    // Gives the geometry an animatable double property `name` with value 0 (the form older
    // files keep a blend shape channel's weight in) unless it already has a property of that
    // name, which stays as it is. True when the property was created.
    bool CreateShapeChannelProperties(const std::string& name);

    // --- Pivot ---
    // The matrix the writers apply to the control points; identity unless set.
    void SetPivot(const FbxAMatrix& pivot) { mPivot = pivot; }
    const FbxAMatrix& GetPivotMatrix() const { return mPivot; }

protected:
    FbxGeometry(FbxManager& manager, const char* name) : FbxGeometryBase(manager, name) {}

private:
    FbxAMatrix mPivot;
};

}  // namespace vkfbx
