// Converts between per-axis Euler angles in a given rotation order and rotation matrices.
#pragma once

#include "core/fbxamatrix.h"
#include "core/fbxeuler.h"
#include "core/fbxvector4.h"

namespace vkfbx {

class FbxRotationOrder {
public:
    // Orders outside eOrderXYZ..eOrderSphericXYZ give eOrderXYZ.
    explicit FbxRotationOrder(FbxEuler::EOrder order = FbxEuler::eOrderXYZ);

    FbxEuler::EOrder GetOrder() const { return mOrder; }
    // Orders outside the six Euler orders give eOrderXYZ.
    void SetOrder(FbxEuler::EOrder order) { mOrder = FbxEuler::EulerOrder(order); }

    // Rotation of the angles `v` (v.x about X, v.y about Y, v.z about Z, in degrees) applied
    // in this order. XYZ keeps the translation row of `matrix`; the other orders reset it.
    void V2M(FbxAMatrix& matrix, const FbxVector4& v) const;
    // The per-axis angles of the rotation rows of `matrix` in this order.
    void M2V(FbxVector4& v, const FbxAMatrix& matrix) const;

    // Of the Euler triples equivalent to `v` (each angle moved by whole turns, or the other
    // triple of the same rotation), the one closest to `reference`, written to `result`; at
    // gimbal lock the two outer angles are moved towards the reference as well. Returns true
    // when the other triple was taken. The spherical order keeps `v`.
    bool V2VRef(FbxVector4& result, const FbxVector4& v, const FbxVector4& reference) const;

private:
    FbxEuler::EOrder mOrder;
};

}  // namespace vkfbx
