/*
 * Compares the row found for a node attribute kind with an expected table: its type flags, its
 * body and whether the kind is known.
 */
#include "fileio/fbxnodeattributerecords.h"

#include <gtest/gtest.h>

namespace vkfbx {
namespace {

using A = FbxNodeAttribute;
using R = FbxNodeAttributeRecord;

TEST(FbxNodeAttributeRecords, KindsFindTheirFlagsAndBody) {
    struct KindCase {
        A::EType mType;
        R::ETypeFlags mFlags;
        R::EBody mBody;
        bool mKnown;
    };
    // eNurbs and eUnknown both come out as not known, with no flags and no body.
    const KindCase cases[] = {
        {A::eNull, R::eOwnFlags, R::eNoBody, true},
        {A::eMarker, R::eNodeFlags, R::eNoBody, true},
        {A::eSkeleton, R::eNodeFlags, R::eNoBody, true},
        {A::eMesh, R::eNoFlags, R::eMeshBody, true},
        {A::eShape, R::eNoFlags, R::eShapeBody, true},
        {A::eLODGroup, R::eNoFlags, R::eNoBody, true},
        {A::eCamera, R::eOwnFlags, R::eCameraBody, true},
        {A::eLight, R::eOwnFlags, R::eLightBody, true},
        {A::eNurbs, R::eNoFlags, R::eNoBody, false},
        {A::eUnknown, R::eNoFlags, R::eNoBody, false},
    };
    for (const KindCase& c : cases) {
        const R& row = FbxNodeAttributeRecordOf(c.mType);
        EXPECT_EQ(row.mTypeFlags, c.mFlags) << c.mType;
        EXPECT_EQ(row.mBody, c.mBody) << c.mType;
        EXPECT_EQ(row.mKnown, c.mKnown) << c.mType;
        // The kind is compared only for known rows, since the row returned for an unknown kind
        // need not carry the kind that was asked for.
        if (c.mKnown) {
            EXPECT_EQ(row.mType, c.mType);
        }
    }
}

}  // namespace
}  // namespace vkfbx
