// A cluster: the influence of one bone on the control points of a skinned geometry, with the
// matrices of the two at binding time.
#pragma once

#include <string>
#include <vector>

#include "core/fbxamatrix.h"
#include "core/fbxmatrix.h"
#include "scene/geometry/fbxsubdeformer.h"

namespace vkfbx {

class FbxNode;

class FbxCluster : public FbxSubDeformer {
    VKFBX_OBJECT_DECLARE(FbxCluster, FbxSubDeformer)

    // How the weights of several clusters on one point combine; the values are those files
    // store ("Additive" for 1, "Total1" for 2).
    enum ELinkMode { eNormalize = 0, eAdditive = 1, eTotalOne = 2 };

    static constexpr const char* sSrcModelReference = "SrcModelReference";

    EType GetSubDeformerType() const override { return eCluster; }

    // Connects the bone as a source of the cluster and keeps its name; null does nothing.
    void SetLink(const FbxNode* bone);
    // The bone (the first node source), or null.
    FbxNode* GetLink() const;
    // The bone's name when it was linked; kept for older files, no writer reads it.
    const std::string& GetLinkName() const { return mLinkName; }

    void SetLinkMode(ELinkMode mode) { mLinkMode = mode; }
    ELinkMode GetLinkMode() const { return mLinkMode; }

    void SetUserData(const char* id, const char* data);
    const std::string& GetUserDataID() const { return mUserDataId; }
    const std::string& GetUserData() const { return mUserData; }

    // Appends the point and its weight; a negative index is ignored. Nothing is merged,
    // normalised or clamped: a repeated index gives two entries.
    void AddControlPointIndex(int index, double weight);
    int GetControlPointIndicesCount() const { return static_cast<int>(mIndices.size()); }
    const int* GetControlPointIndices() const { return mIndices.data(); }
    const double* GetControlPointWeights() const { return mWeights.data(); }

    // The geometry's global matrix at binding time.
    void SetTransformMatrix(const FbxAMatrix& matrix) { mTransform = matrix; }
    // The bone's global matrix at binding time.
    void SetTransformLinkMatrix(const FbxAMatrix& matrix) { mTransformLink = matrix; }
    void SetTransformAssociateModelMatrix(const FbxAMatrix& matrix) { mAssociateModel = matrix; }
    // Also records that a parent matrix was given.
    void SetTransformParentMatrix(const FbxAMatrix& matrix);
    bool IsTransformParentSet() const { return mTransformParentSet; }

    // Each getter rebuilds the stored matrix from its translation, rotation and scale, so
    // any shear is dropped, and returns it through `matrix`.
    FbxAMatrix& GetTransformMatrix(FbxAMatrix& matrix) const;
    FbxAMatrix& GetTransformLinkMatrix(FbxAMatrix& matrix) const;
    FbxAMatrix& GetTransformAssociateModelMatrix(FbxAMatrix& matrix) const;
    FbxAMatrix& GetTransformParentMatrix(FbxAMatrix& matrix) const;

    // "SrcModelReference" ("object"): the associate model, no object connected by default.
    FbxProperty SrcModelReference;

protected:
    FbxCluster(FbxManager& manager, const char* name) : FbxSubDeformer(manager, name) {}
    void ConstructProperties(bool forceSet) override;

private:
    ELinkMode mLinkMode = eAdditive;
    std::string mUserDataId;
    std::string mUserData;
    std::vector<int> mIndices;
    std::vector<double> mWeights;
    FbxMatrix mTransform;
    FbxMatrix mTransformLink;
    FbxMatrix mAssociateModel;
    FbxMatrix mTransformParent;
    bool mTransformParentSet = false;
    std::string mLinkName;
};

}  // namespace vkfbx
