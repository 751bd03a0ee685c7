/*
 * Looks up how a node attribute kind is recorded in a constant table and writes the attribute's
 * "TypeFlags" field from that row. The lookup scans the rows by kind and falls back to one default
 * row, so a caller gets a valid reference for every kind. The flag writer reads the row's flag
 * source and passes either the attribute's own flags or those of its first node on to
 * FbxWriteTypeFlags.
 */
#include "fileio/fbxnodeattributerecords.h"

#include <array>

#include "fileio/fbxtypeflags.h"
#include "scene/fbxnode.h"
#include "scene/fbxskeleton.h"

namespace vkfbx {
namespace {

using A = FbxNodeAttribute;
using R = FbxNodeAttributeRecord;

constexpr std::array<R, 8> kRows{{
    {A::eNull, R::eOwnFlags, R::eNoBody, true},
    {A::eMarker, R::eNodeFlags, R::eNoBody, true},
    // A skeleton is flagged as the node that holds it sees it.
    {A::eSkeleton, R::eNodeFlags, R::eNoBody, true},
    {A::eMesh, R::eNoFlags, R::eMeshBody, true},
    {A::eShape, R::eNoFlags, R::eShapeBody, true},
    {A::eLODGroup, R::eNoFlags, R::eNoBody, true},
    {A::eCamera, R::eOwnFlags, R::eCameraBody, true},
    {A::eLight, R::eOwnFlags, R::eLightBody, true},
}};

// NURBS, patches and lines are not created by this library.
constexpr R kOtherKinds{A::eUnknown, R::eNoFlags, R::eNoBody, false};

bool IsKnownSkeletonType(int pType) {
    return pType >= FbxSkeleton::eRoot && pType <= FbxSkeleton::eEffector;
}

}  // namespace

// The rows are static constants, so callers may keep the reference as long as they like.
const FbxNodeAttributeRecord& FbxNodeAttributeRecordOf(FbxNodeAttribute::EType pType) {
    for (const R& row : kRows) {
        if (row.mType == pType) {
            return row;
        }
    }
    return kOtherKinds;
}

void FbxWriteAttributeTypeFlags(FbxIO& pStream, const FbxNodeAttribute& pAttribute) {
    const FbxNodeAttribute::EType type = pAttribute.GetAttributeType();
    switch (FbxNodeAttributeRecordOf(type).mTypeFlags) {
        case R::eOwnFlags:
            FbxWriteTypeFlags(pStream, pAttribute.GetTypeFlags());
            break;
        case R::eNodeFlags: {
            // Only node 0 is asked: an attribute held by several nodes takes the flags of the
            // first.
            const FbxNode* node = pAttribute.GetNodeCount() > 0 ? pAttribute.GetNode(0) : nullptr;
            if (node == nullptr ||
                (type == A::eSkeleton &&
                 !IsKnownSkeletonType(
                     static_cast<const FbxSkeleton&>(pAttribute).GetSkeletonType()))) {
                // Leaves the field out altogether instead of writing an empty one.
                return;
            }
            FbxWriteTypeFlags(pStream, node->GetTypeFlags());
            break;
        }
        case R::eNoFlags:
            break;
    }
}

}  // namespace vkfbx
