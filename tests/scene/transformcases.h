// Node chains with local transforms, pivots, limits and inherit types, and their global
// matrices worked out with the reference arithmetic of refmatrix.h: each local matrix as the
// product T * Roff * Rp * Rpre * R * Rpost^-1 * Rp^-1 * Soff * Sp * S * Sp^-1, and the
// inherit types as the products they stand for. Shared by the transform and node tests.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "scene/refmatrix.h"

namespace reftest {

// Describes chains of nodes and computes the global matrix expected for each of them, so that a
// test can compare it with what the library evaluates. TransformCases fills the NodeSetup chains;
// ReferenceGlobals walks one chain from the root, clamps each node by its active limits, forms its
// local matrix and joins that to the global matrix of the entry before it. Matrices act on column
// vectors, so in each product the rightmost factor applies first. The functions share no state,
// and the setups passed in are left unchanged.
struct LimitSetup {
    std::array<bool, 3> minOn{false, false, false};
    std::array<bool, 3> maxOn{false, false, false};
    // Clamp reads a bound only on an axis whose flag is on, so the cases write 0 for the bounds
    // they do not use.
    Vec3 min;
    Vec3 max;
};

struct NodeSetup {
    Vec3 t;
    Vec3 r;
    Vec3 s{1.0, 1.0, 1.0};
    int inheritType = 0;  // 0 RrSs, 1 RSrs, 2 Rrs
    Vec3 rotationOffset;
    Vec3 rotationPivot;
    Vec3 scalingOffset;
    Vec3 scalingPivot;
    // An unset pre- or post-rotation counts as the identity; a set one matters only while
    // rotationActive is on.
    std::optional<Vec3> preRotation;
    std::optional<Vec3> postRotation;
    int rotationOrder = 0;
    bool rotationActive = false;  // the transform's rotation limits are switched on
    // When true, LocalRotation drops pre-rotation, post-rotation and rotation order, just as it
    // does when rotationActive is off.
    bool rotationSpaceForLimitOnly = false;
    // Limits, and whether the node's "...Active" property asks for them.
    std::optional<LimitSetup> translationLimits;
    bool translationActive = false;
    std::optional<LimitSetup> rotationLimits;
    std::optional<LimitSetup> scalingLimits;
    bool scalingActive = false;
};

struct ChainCase {
    std::string name;
    // Each entry is the only child of the entry before it, so a chain cannot describe siblings.
    std::vector<NodeSetup> chain;  // root first
};

// GoogleTest prints a failing parameter by its name instead of its bytes.
inline void PrintTo(const ChainCase& chainCase, std::ostream* os) {
    *os << chainCase.name;
}

// The minimum is applied before the maximum, so the maximum wins if the two cross. With minima -1
// on x and y and a maximum of 2 on x, (5, -5, 2) becomes (2, -1, 2).
inline Vec3 Clamp(const Vec3& v, const LimitSetup& limits) {
    double c[3] = {v.x, v.y, v.z};
    for (int i = 0; i < 3; ++i) {
        if (limits.minOn[i]) {
            c[i] = std::max(c[i], limits.min[i]);
        }
        if (limits.maxOn[i]) {
            c[i] = std::min(c[i], limits.max[i]);
        }
    }
    return {c[0], c[1], c[2]};
}

// The values a node evaluates with, after the limits its properties ask for. Rotation limits
// here never use the limit-only rotation space (that case is worked out by hand in the node
// tests).
inline NodeSetup Clamped(const NodeSetup& n) {
    // Works on a copy. A limit needs both its flag and a value; either one alone leaves the
    // component as it was.
    NodeSetup c = n;
    if (n.translationActive && n.translationLimits) {
        c.t = Clamp(n.t, *n.translationLimits);
    }
    if (n.rotationActive && n.rotationLimits) {
        c.r = Clamp(n.r, *n.rotationLimits);
    }
    if (n.scalingActive && n.scalingLimits) {
        c.s = Clamp(n.s, *n.scalingLimits);
    }
    return c;
}

inline Mat4 LocalRotation(const NodeSetup& n) {
    if (!n.rotationActive || n.rotationSpaceForLimitOnly) {
        return EulerRotation(n.r);
    }
    Mat4 pre = n.preRotation ? EulerRotation(*n.preRotation) : Mat4::Identity();
    Mat4 post = n.postRotation ? EulerRotation(*n.postRotation) : Mat4::Identity();
    // Read from the right: the inverse post-rotation acts first, then the node's own rotation in
    // its chosen order, then the pre-rotation.
    return pre * EulerRotation(n.r, OrderSequence(n.rotationOrder)) * Inverse(post);
}

// Each pivot is subtracted before its rotation or scaling and added back after it, so the pivot
// point stays fixed. A scale of (2, 3, 1) about the pivot (1, 1, 0) takes the origin to (-1, -1,
// 0), then (-2, -3, 0), then (-1, -2, 0).
inline Mat4 LocalMatrix(const NodeSetup& n) {
    const Vec3 minusRp{-n.rotationPivot.x, -n.rotationPivot.y, -n.rotationPivot.z};
    const Vec3 minusSp{-n.scalingPivot.x, -n.scalingPivot.y, -n.scalingPivot.z};
    return Translate(n.t) * Translate(n.rotationOffset) * Translate(n.rotationPivot) *
           LocalRotation(n) * Translate(minusRp) * Translate(n.scalingOffset) *
           Translate(n.scalingPivot) * Scale(n.s) * Translate(minusSp);
}

// Splits the linear part of a shear-free matrix into rotation * diagonal scale (column
// lengths, all negated for a mirrored matrix).
inline void SplitRotationScale(const Mat4& g, Mat4& rotation, Mat4& scale) {
    rotation = g.Linear();
    Vec3 lengths;
    double l[3];
    // In rotation * scale the scale multiplies whole columns, so the length of a column is the
    // size of the scale on that axis.
    for (int c = 0; c < 3; ++c) {
        l[c] = std::sqrt(g.m[0][c] * g.m[0][c] + g.m[1][c] * g.m[1][c] + g.m[2][c] * g.m[2][c]);
    }
    const auto& m = g.m;
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (det < 0.0) {
        l[0] = -l[0];
        l[1] = -l[1];
        l[2] = -l[2];
    }
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            // Needs non-zero column lengths, so a node that has a child must not be scaled to zero
            // on any axis.
            rotation.m[r][c] /= l[c];
        }
    }
    lengths = {l[0], l[1], l[2]};
    scale = Scale(lengths);
}

// Global matrices of every node of the chain, root first.
inline std::vector<Mat4> ReferenceGlobals(const std::vector<NodeSetup>& chain) {
    std::vector<Mat4> globals;
    std::optional<NodeSetup> parent;
    for (const NodeSetup& raw : chain) {
        const NodeSetup n = Clamped(raw);
        const Mat4 local = LocalMatrix(n);
        if (globals.empty()) {
            globals.push_back(local);
        } else {
            // A reference into globals, which push_back may invalidate. Each branch below pushes
            // once, after its product is worked out, and must not use pg afterwards.
            const Mat4& pg = globals.back();
            // For types 0 and 2 the child's origin goes through the parent's full matrix, scaling
            // included: an offset of (1, 0, 0) under a parent scaled by 2 lands at (2, 0, 0).
            const Mat4 moved = Translate(pg.Apply(local.Translation()));
            Mat4 parentRotation, parentScale;
            // Done for each child, but only the default branch uses the result, so a sheared
            // parent matrix does no harm under types 1 and 2.
            SplitRotationScale(pg, parentRotation, parentScale);
            switch (n.inheritType) {
                case 1:  // the plain product
                    globals.push_back(pg * local);
                    break;
                // Only the scale of the direct parent is divided out; scaling from further up the
                // chain stays in pg. The division sits to the right of pg because the parent's
                // scale is its rightmost factor.
                case 2:  // the parent's own scaling taken out below the child
                    globals.push_back(moved * pg.Linear() * Inverse(Scale(parent->s)) *
                                      local.Linear());
                    break;
                default:  // rotations chain, scalings chain apart
                    // Both scales act in the child's own axes, before any rotation, so no shear
                    // arises: 3 on the parent's y and 2 on the child's y give 6 on the child's y.
                    globals.push_back(moved * parentRotation * LocalRotation(n) * parentScale *
                                      Scale(n.s));
                    break;
            }
        }
        // Keeps the clamped values, so type 2 divides out the scale the parent was really
        // evaluated with.
        parent = n;
    }
    return globals;
}

inline LimitSetup Limits(std::array<bool, 3> minOn, Vec3 min, std::array<bool, 3> maxOn, Vec3 max) {
    LimitSetup l;
    l.minOn = minOn;
    l.min = min;
    l.maxOn = maxOn;
    l.max = max;
    return l;
}

inline std::vector<ChainCase> TransformCases() {
    std::vector<ChainCase> cases;
    // The chain is taken by value, so the nodes below can be changed and reused after a case has
    // been added.
    auto add = [&](std::string name, std::vector<NodeSetup> chain) {
        cases.push_back({std::move(name), std::move(chain)});
    };
    NodeSetup n;

    n = {};
    n.t = {1, 2, 3};
    n.r = {0, 0, 90};
    n.s = {2, 2, 2};
    add("RootTranslationRotationScale", {n});

    NodeSetup parent, child;
    parent.s = {2, 2, 2};
    child.t = {1, 0, 0};
    add("ChildTranslationScaledByParent", {parent, child});

    NodeSetup a, b, c;
    a.t = {1, 2, 3};
    a.r = {10, 20, 30};
    a.s = {1.5, 1.5, 1.5};
    b.t = {0, 4, 0};
    b.r = {-45, 5, 60};
    b.s = {2, 2, 2};
    c.t = {3, -1, 2};
    c.r = {90, 0, -30};
    c.s = {0.5, 0.5, 0.5};
    // Uniform scales commute with rotations, so the default inherit type gives the same globals
    // here as the plain product would.
    add("ThreeLevelUniformChain", {a, b, c});

    parent = {};
    parent.r = {0, 0, 30};
    parent.s = {1, 3, 1};
    parent.t = {2, 0, 0};
    child = {};
    child.t = {1, 1, 0};
    child.r = {0, 0, 45};
    child.s = {1, 2, 1};
    // The same two nodes run under each inherit type. The parent's uneven scale and the child's
    // rotation make the three results differ.
    for (int inherit = 0; inherit < 3; ++inherit) {
        child.inheritType = inherit;
        static const char* const names[] = {
            "RrSsNonUniformParentScale", "RSrsNonUniformParentScale", "RrsNonUniformParentScale"};
        add(names[inherit], {parent, child});
    }

    a = {};
    a.s = {2, 1, 1};
    a.r = {0, 30, 0};
    b = {};
    b.t = {0, 1, 0};
    b.r = {20, 0, 0};
    b.s = {1, 1, 3};
    c = {};
    c.t = {1, 2, 3};
    c.r = {0, 0, 50};
    c.s = {1, 2, 1};
    add("RrSsThreeLevelNonUniform", {a, b, c});

    // The nodes keep their values from the case above and only the inherit types change. The
    // root's own type is never read.
    a.inheritType = 0;
    b.inheritType = 2;
    c.inheritType = 2;
    add("RrsThreeLevel", {a, b, c});

    n = {};
    n.r = {30, 0, 0};
    n.preRotation = Vec3{0, 0, 90};
    add("PreRotationIgnoredWithoutRotationActive", {n});
    n.rotationActive = true;
    add("PreRotationWithRotationActive", {n});

    n = {};
    n.r = {0, 30, 0};
    n.postRotation = Vec3{45, 0, 0};
    n.rotationActive = true;
    add("PostRotationWithRotationActive", {n});
    n.preRotation = Vec3{0, -20, 10};
    add("PreAndPostRotationWithRotationActive", {n});

    n = {};
    n.r = {30, 40, 50};
    n.rotationOrder = 5;
    // The order is set while rotationActive is off, so the expected matrix is that of the default
    // order.
    add("RotationOrderIgnoredWithoutRotationActive", {n});
    for (int order = 1; order < 6; ++order) {
        n.rotationOrder = order;
        n.rotationActive = true;
        add("RotationOrder" + std::to_string(order) + "WithRotationActive", {n});
    }

    n = {};
    n.r = {10, 20, 30};
    n.preRotation = Vec3{0, 0, 90};
    n.postRotation = Vec3{15, 0, 0};
    n.rotationOrder = 3;
    n.rotationActive = true;
    n.rotationSpaceForLimitOnly = true;
    add("RotationSpaceForLimitOnlyLeavesPlainRotation", {n});

    parent = {};
    parent.t = {0, 5, 0};
    parent.r = {0, 90, 0};
    child = {};
    child.t = {1, 0, 0};
    child.r = {30, 40, 50};
    child.preRotation = Vec3{-90, 0, 0};
    child.rotationOrder = 4;
    child.rotationActive = true;
    add("PreRotationAndOrderUnderRotatedParent", {parent, child});

    n = {};
    n.r = {0, 0, 90};
    n.rotationPivot = {1, 0, 0};
    add("RotationPivot", {n});

    n = {};
    n.s = {2, 3, 1};
    n.scalingPivot = {1, 1, 0};
    add("ScalingPivot", {n});

    parent = {};
    parent.r = {0, 0, 45};
    parent.t = {-1, 0, 2};
    parent.s = {2, 2, 2};
    child = {};
    child.t = {1, 1, 1};
    child.r = {10, 20, 30};
    child.s = {2, 1, 0.5};
    child.rotationOffset = {0.5, 0, 0};
    child.rotationPivot = {1, 2, 0};
    child.scalingOffset = {0, 0, 1};
    child.scalingPivot = {0, 1, 1};
    add("AllPivotsAndOffsetsUnderParent", {parent, child});

    n = {};
    n.t = {5, -5, 2};
    // Here x has both bounds, y only a minimum and z none. The node is added first without the
    // property and then with it, so the pair shows that the flag alone switches the clamping on.
    n.translationLimits = Limits({true, true, false}, {-1, -1, 0}, {true, false, false}, {2, 0, 0});
    add("TranslationLimitsIgnoredWithoutProperty", {n});
    n.translationActive = true;
    add("TranslationLimitsClamp", {n});

    n = {};
    n.s = {0.1, 5, 1};
    n.scalingLimits = Limits({true, false, false}, {0.5, 0, 0}, {false, true, false}, {0, 3, 0});
    n.scalingActive = true;
    // The scale (0.1, 5, 1) becomes (0.5, 3, 1).
    add("ScalingLimitsClamp", {n});

    n = {};
    n.r = {100, -100, 10};
    n.rotationLimits = Limits({false, true, false}, {0, -80, 0}, {true, false, false}, {90, 0, 0});
    n.rotationActive = true;
    // The rotation (100, -100, 10) becomes (90, -80, 10).
    add("RotationLimitsClamp", {n});

    return cases;
}

}  // namespace reftest
