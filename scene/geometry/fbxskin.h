// A skin: binds the control points of a geometry to bones, one cluster per bone.
#pragma once

#include <vector>

#include "scene/geometry/fbxdeformer.h"

namespace vkfbx {

class FbxCluster;
class FbxGeometry;

class FbxSkin : public FbxDeformer {
    VKFBX_OBJECT_DECLARE(FbxSkin, FbxDeformer)

    // How readers blend the bone influences; the values are those files store.
    enum EType { eRigid = 0, eLinear = 1, eDualQuaternion = 2, eBlend = 3 };

    static constexpr double sDefaultDeformAccuracy = 50.0;

    EDeformerType GetDeformerType() const override { return eSkin; }

    // Connects the cluster as a source of the skin; false for null or a refused link.
    bool AddCluster(FbxCluster* cluster);
    // The clusters in the order they were added.
    int GetClusterCount() const;
    // Null when `index` is out of range.
    FbxCluster* GetCluster(int index) const;
    // The geometry the skin deforms (its first geometry destination), or null.
    FbxGeometry* GetGeometry() const;

    void SetSkinningType(EType type) { mSkinningType = type; }
    EType GetSkinningType() const { return mSkinningType; }
    void SetDeformAccuracy(double accuracy) { mDeformAccuracy = accuracy; }
    double GetDeformAccuracy() const { return mDeformAccuracy; }

    // The per-point blend weights of the eBlend type, parallel arrays; a negative index is
    // ignored. Empty unless a caller fills them.
    void AddControlPointIndex(int index, double blendWeight);
    int GetControlPointIndicesCount() const { return static_cast<int>(mIndices.size()); }
    const int* GetControlPointIndices() const { return mIndices.data(); }
    const double* GetControlPointBlendWeights() const { return mBlendWeights.data(); }

protected:
    FbxSkin(FbxManager& manager, const char* name) : FbxDeformer(manager, name) {}

private:
    EType mSkinningType = eRigid;
    double mDeformAccuracy = sDefaultDeformAccuracy;
    std::vector<int> mIndices;
    std::vector<double> mBlendWeights;
};

}  // namespace vkfbx
