#include "scene/fbxtransform.h"

#include <gtest/gtest.h>

#include "scene/transformcases.h"

namespace vkfbx {
namespace {

using reftest::ChainCase;
using reftest::LimitSetup;
using reftest::Mat4;
using reftest::NodeSetup;
using reftest::Vec3;

FbxVector4 V(const Vec3& v) {
    return {v.x, v.y, v.z, 0.0};
}

FbxLimits MakeLimits(const LimitSetup& setup) {
    FbxLimits limits;
    limits.SetMinActive(setup.minOn[0], setup.minOn[1], setup.minOn[2]);
    limits.SetMaxActive(setup.maxOn[0], setup.maxOn[1], setup.maxOn[2]);
    limits.SetMin(V(setup.min));
    limits.SetMax(V(setup.max));
    return limits;
}

FbxTransform MakeTransform(const NodeSetup& n) {
    FbxTransform t;
    t.SetInheritType(static_cast<FbxTransform::EInheritType>(n.inheritType));
    t.SetRotationOffset(V(n.rotationOffset));
    t.SetRotationPivot(V(n.rotationPivot));
    t.SetScalingOffset(V(n.scalingOffset));
    t.SetScalingPivot(V(n.scalingPivot));
    if (n.preRotation) {
        t.SetPreRotation(V(*n.preRotation));
    }
    if (n.postRotation) {
        t.SetPostRotation(V(*n.postRotation));
    }
    t.SetRotationOrder(static_cast<FbxEuler::EOrder>(n.rotationOrder));
    t.SetRotationSpaceForLimitOnly(n.rotationSpaceForLimitOnly);
    if (n.translationLimits) {
        t.GetTranslationLimits() = MakeLimits(*n.translationLimits);
    }
    if (n.rotationLimits) {
        t.GetRotationLimits() = MakeLimits(*n.rotationLimits);
    }
    if (n.scalingLimits) {
        t.GetScalingLimits() = MakeLimits(*n.scalingLimits);
    }
    t.GetRotationLimits().SetActive(n.rotationActive);
    return t;
}

void ExpectMatrixNear(const FbxAMatrix& actual, const Mat4& expected, const std::string& what) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(actual.Get(r, c), expected.m[c][r], 1e-9)
                << what << " element [" << r << "][" << c << "]";
        }
    }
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
        values.mT = V(n.t);
        values.mR = V(n.r);
        values.mS = V(n.s);
        transform.ApplyLimits(values, {n.translationActive, n.rotationActive, n.scalingActive});
        globals.push_back(
            transform.ComputeGlobal(values, static_cast<FbxTransform::EInheritType>(n.inheritType),
                                    i == 0 ? nullptr : &globals[i - 1], parentScaling));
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
    ExpectMatrixNear(t.ComputeGlobal(values, FbxTransform::eInheritRrSs, nullptr, {}),
                     reftest::RotateAxis(2, 40.0), "clamped rotation");
}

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

}  // namespace
}  // namespace vkfbx
