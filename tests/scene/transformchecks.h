// The reference cases of transformcases.h in the library's own types, and the comparison of
// a library matrix (row vectors) with a reference matrix (column vectors). Shared by the
// transform and node tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/fbxamatrix.h"
#include "core/fbxvector4.h"
#include "core/fbxvectortemplate.h"
#include "scene/fbxlimits.h"
#include "scene/transformcases.h"

namespace vkfbx {

// A reference triple as a direction (w = 0).
inline FbxVector4 ToFbxVector4(const reftest::Vec3& v) {
    return {v.x, v.y, v.z, 0.0};
}

inline FbxDouble3 ToFbxDouble3(const reftest::Vec3& v) {
    return {v.x, v.y, v.z};
}

inline FbxLimits ToFbxLimits(const reftest::LimitSetup& setup) {
    FbxLimits limits;
    limits.SetMinActive(setup.minOn[0], setup.minOn[1], setup.minOn[2]);
    limits.SetMaxActive(setup.maxOn[0], setup.maxOn[1], setup.maxOn[2]);
    limits.SetMin(ToFbxVector4(setup.min));
    limits.SetMax(ToFbxVector4(setup.max));
    return limits;
}

// Element [r][c] of the library matrix is element [c][r] of the reference one.
inline void ExpectMatrixNear(const FbxAMatrix& actual, const reftest::Mat4& expected,
                             const std::string& what) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(actual.Get(r, c), expected.m[c][r], 1e-9)
                << what << " element [" << r << "][" << c << "]";
        }
    }
}

}  // namespace vkfbx
