/*
 * Node setups from the shared reference cases become transforms, and their global matrices,
 * computed from the root down, are compared with the reference ones. Each node's values pass
 * through its limits first and then through the global computation, which takes the parent's
 * matrix and limited scaling, so a parent has to be handled before its child. Separate tests pin
 * down the clamping of single components, clamping in a rotation space used for limits only, and
 * the independence of copied, assigned, moved and reset transforms.
 */
#include "scene/fbxtransform.h"

#include <gtest/gtest.h>

#include "scene/transformchecks.h"

namespace vkfbx {
namespace {

using reftest::ChainCase;
using reftest::Mat4;
using reftest::NodeSetup;

// The casts take the setup's integers as enum values unchanged, so the numbering in the reference
// cases has to agree with EInheritType and EOrder.
FbxTransform MakeTransform(const NodeSetup& n) {
    FbxTransform t;
    t.SetInheritType(static_cast<FbxTransform::EInheritType>(n.inheritType));
    t.SetRotationOffset(ToFbxVector4(n.rotationOffset));
    t.SetRotationPivot(ToFbxVector4(n.rotationPivot));
    t.SetScalingOffset(ToFbxVector4(n.scalingOffset));
    t.SetScalingPivot(ToFbxVector4(n.scalingPivot));
    if (n.preRotation) {
        t.SetPreRotation(ToFbxVector4(*n.preRotation));
    }
    if (n.postRotation) {
        t.SetPostRotation(ToFbxVector4(*n.postRotation));
    }
    t.SetRotationOrder(static_cast<FbxEuler::EOrder>(n.rotationOrder));
    t.SetRotationSpaceForLimitOnly(n.rotationSpaceForLimitOnly);
    if (n.translationLimits) {
        t.GetTranslationLimits() = ToFbxLimits(*n.translationLimits);
    }
    if (n.rotationLimits) {
        t.GetRotationLimits() = ToFbxLimits(*n.rotationLimits);
    }
    if (n.scalingLimits) {
        t.GetScalingLimits() = ToFbxLimits(*n.scalingLimits);
    }
    // This has to follow the assignment of the rotation limits, which replaces the whole object
    // and with it the active flag. It also applies when the case has no rotation limits.
    t.GetRotationLimits().SetActive(n.rotationActive);
    return t;
}

class TransformChain : public testing::TestWithParam<ChainCase> {};

TEST_P(TransformChain, GlobalMatricesMatchReference) {
    const ChainCase& chainCase = GetParam();
    const std::vector<Mat4> expected = reftest::ReferenceGlobals(chainCase.chain);
    std::vector<FbxAMatrix> globals;
    FbxVector4 parentScaling;
    for (std::size_t i = 0; i < chainCase.chain.size(); ++i) {
        const NodeSetup& n = chainCase.chain[i];
        const FbxTransform transform = MakeTransform(n);
        FbxTransform::LocalValues values;
        values.mT = ToFbxVector4(n.t);
        values.mR = ToFbxVector4(n.r);
        values.mS = ToFbxVector4(n.s);
        transform.ApplyLimits(values, {n.translationActive, n.rotationActive, n.scalingActive});
        // The pointer to the parent's matrix is used up before push_back can move the vector's
        // storage, since the argument is computed first. The first node has no parent and passes
        // null.
        globals.push_back(
            transform.ComputeGlobal(values, static_cast<FbxTransform::EInheritType>(n.inheritType),
                                    i == 0 ? nullptr : &globals[i - 1], parentScaling));
        // Set only after the global matrix is computed: up to here it holds the parent's scaling,
        // from here on this node's clamped scaling for its child.
        parentScaling = values.mS;
        ExpectMatrixNear(globals.back(), expected[i], "node " + std::to_string(i));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TransformChain, testing::ValuesIn(reftest::TransformCases()),
                         [](const testing::TestParamInfo<ChainCase>& info) {
                             return info.param.name;
                         });

// With the rotation space for limits only, a rotation is clamped in that space: under a
// pre-rotation of 90 degrees about Z, a local rotation of 30 degrees about Z is -60 in the
// space; a minimum of -50 there brings it back to 40 degrees about Z in node terms.
TEST(Transform, RotationClampedInLimitOnlyRotationSpace) {
    FbxTransform t;
    t.SetPreRotation({0, 0, 90, 0});
    t.SetRotationSpaceForLimitOnly(true);
    t.GetRotationLimits().SetActive(true);
    t.GetRotationLimits().SetMinZActive(true);
    t.GetRotationLimits().SetMin({0, 0, -50, 0});
    FbxTransform::LocalValues values;
    values.mR = {0, 0, 30, 0};
    t.ApplyLimits(values, {false, true, false});
    EXPECT_NEAR(values.mR[0], 0.0, 1e-9);
    EXPECT_NEAR(values.mR[1], 0.0, 1e-9);
    EXPECT_NEAR(values.mR[2], 40.0, 1e-9);
    // The result is a plain turn of 40 degrees: the pre-rotation of 90 serves the clamping alone.
    // Were it part of the matrix, the angle would be 130.
    ExpectMatrixNear(t.ComputeGlobal(values, FbxTransform::eInheritRrSs, nullptr, {}),
                     reftest::RotateAxis(2, 40.0), "clamped rotation");
}

// X has its minimum on, so 0 rises to 1; Z has its maximum on, so 5 drops to 2; Y has neither and
// stays 0 although its minimum is 1. Apply clamps here without SetActive being called.
TEST(Transform, LimitsClampOnlyFlaggedComponents) {
    FbxLimits limits;
    limits.SetMinActive(true, false, false);
    limits.SetMaxActive(false, false, true);
    limits.SetMin({1, 1, 1, 0});
    limits.SetMax({2, 2, 2, 0});
    const FbxVector4 clamped = limits.Apply({0, 0, 5, 0});
    EXPECT_EQ(clamped[0], 1.0);
    EXPECT_EQ(clamped[1], 0.0);
    EXPECT_EQ(clamped[2], 2.0);
}

// A transform keeps its pivots, limits and rotation space apart from the defaults only once
// one is set: copies, assignments and resets must still behave as plain values.
TEST(Transform, CopiesAssignmentsAndResetsKeepTheirOwnValues) {
    const FbxTransform fresh;
    EXPECT_EQ(fresh.GetRotationPivot(), FbxVector4(0, 0, 0, 0));
    EXPECT_EQ(fresh.GetRotationOrder(), FbxEuler::eOrderXYZ);
    EXPECT_FALSE(fresh.HasPreRotation());
    EXPECT_FALSE(fresh.GetRotationLimits().GetActive());

    FbxTransform a;
    a.SetRotationPivot({1, 2, 3, 9});  // w is dropped
    a.GetRotationLimits().SetActive(true);
    a.SetPreRotation({0, 0, 90, 0});
    FbxTransform b = a;
    b.SetRotationPivot({4, 5, 6, 0});
    b.GetRotationLimits().SetActive(false);
    EXPECT_EQ(a.GetRotationPivot(), FbxVector4(1, 2, 3, 0));
    EXPECT_TRUE(a.GetRotationLimits().GetActive());
    EXPECT_EQ(b.GetRotationPivot(), FbxVector4(4, 5, 6, 0));
    EXPECT_FALSE(b.GetRotationLimits().GetActive());
    EXPECT_TRUE(b.HasPreRotation());
    EXPECT_EQ(b.GetPreRotationMatrix().GetR(), a.GetPreRotationMatrix().GetR());

    a = b;
    // A change to the source after the assignment must not reach a, whose scaling offset stays at
    // the default.
    b.SetScalingOffset({7, 7, 7, 0});
    EXPECT_EQ(a.GetRotationPivot(), FbxVector4(4, 5, 6, 0));
    EXPECT_EQ(a.GetScalingOffset(), FbxVector4(0, 0, 0, 0));
    a = fresh;  // back to defaults, from a transform that holds none
    EXPECT_EQ(a.GetRotationPivot(), FbxVector4(0, 0, 0, 0));
    EXPECT_FALSE(a.HasPreRotation());

    const FbxTransform moved = std::move(b);
    EXPECT_EQ(moved.GetScalingOffset(), FbxVector4(7, 7, 7, 0));
    FbxTransform reset = moved;
    reset.Reset();
    EXPECT_EQ(reset.GetScalingOffset(), FbxVector4(0, 0, 0, 0));
    EXPECT_EQ(moved.GetScalingOffset(), FbxVector4(7, 7, 7, 0));
}

}  // namespace
}  // namespace vkfbx
