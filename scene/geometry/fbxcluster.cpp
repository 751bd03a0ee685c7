/*
 * Records which control points a bone influences, how strongly, and the matrices at binding time.
 * The bone itself is held as a connection, while its name is copied aside. Matrices are stored as
 * given and are reduced to translation, rotation and scale only when read, through Rebuild.
 */
#include "scene/geometry/fbxcluster.h"

#include "scene/fbxnode.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxCluster);

namespace {

FbxAMatrix& Rebuild(const FbxMatrix& stored, FbxAMatrix& matrix) {
    const FbxAMatrix affine(stored.ToDouble4x4());
    matrix.SetTRS(affine.GetT(), affine.GetR(), affine.GetS());
    return matrix;
}

}  // namespace

void FbxCluster::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    // Created directly instead of through StaticInit, so forceSet plays no part here and the
    // static flag has to be added by hand.
    SrcModelReference = FbxProperty::Create(this, FbxReferenceObjectDT, sSrcModelReference);
    SrcModelReference.ModifyFlag(FbxPropertyFlags::eStatic, true);
}

void FbxCluster::SetLink(const FbxNode* bone) {
    if (bone == nullptr) {
        return;
    }
    // The link is a connection, which needs the node's connection point; the node itself is
    // not changed by being linked.
    ConnectSrcObject(const_cast<FbxNode*>(bone));
    // A copy taken at linking time; renaming the bone later does not change it.
    mLinkName = bone->GetName();
}

FbxNode* FbxCluster::GetLink() const {
    return GetSrcObject<FbxNode>();
}

void FbxCluster::SetUserData(const char* id, const char* data) {
    // Null becomes an empty string because assigning a null pointer to std::string is undefined
    // behaviour.
    mUserDataId = id != nullptr ? id : "";
    mUserData = data != nullptr ? data : "";
}

void FbxCluster::AddControlPointIndex(int index, double weight) {
    if (index < 0) {
        return;
    }
    // Both vectors grow together, so entry i of the weights belongs to entry i of the indices.
    mIndices.push_back(index);
    mWeights.push_back(weight);
}

void FbxCluster::SetTransformParentMatrix(const FbxAMatrix& matrix) {
    mTransformParent = matrix;
    mTransformParentSet = true;
}

FbxAMatrix& FbxCluster::GetTransformMatrix(FbxAMatrix& matrix) const {
    return Rebuild(mTransform, matrix);
}

FbxAMatrix& FbxCluster::GetTransformLinkMatrix(FbxAMatrix& matrix) const {
    return Rebuild(mTransformLink, matrix);
}

FbxAMatrix& FbxCluster::GetTransformAssociateModelMatrix(FbxAMatrix& matrix) const {
    return Rebuild(mAssociateModel, matrix);
}

FbxAMatrix& FbxCluster::GetTransformParentMatrix(FbxAMatrix& matrix) const {
    return Rebuild(mTransformParent, matrix);
}

}  // namespace vkfbx
