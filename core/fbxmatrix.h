// A general 4x4 matrix with the storage and product order of FbxAMatrix, used where a
// transform need not be affine (bind poses keep their matrices in this type).
#pragma once

#include "core/fbxamatrix.h"
#include "core/fbxmatrixbase.h"
#include "core/fbxvector4.h"

namespace vkfbx {

class FbxMatrix : public FbxMatrixBase<FbxMatrix> {
public:
    // The identity.
    constexpr FbxMatrix() = default;
    // The sixteen doubles of `matrix`.
    FbxMatrix(const FbxAMatrix& matrix) : FbxMatrixBase(matrix.ToDouble4x4()) {}
    constexpr explicit FbxMatrix(const FbxDouble4x4& value) : FbxMatrixBase(value) {}

    constexpr void Set(int row, int column, double value) { mData[row][column] = value; }

    // The transform that applies `other` first and then this, over all four columns.
    FbxMatrix operator*(const FbxMatrix& other) const;
    FbxMatrix& operator*=(const FbxMatrix& other) { return *this = *this * other; }
    // By elimination with partial pivoting; the identity when the matrix is singular.
    FbxMatrix Inverse() const;
    // Transforms a row vector through all four columns (w included), then divides by the
    // resulting w when that is neither 0 nor 1.
    FbxVector4 MultNormalize(const FbxVector4& p) const;

    using FbxMatrixBase::Compare;
    int Compare(const FbxAMatrix& other, double tolerance = 1e-6) const {
        return Compare(FbxMatrix(other), tolerance);
    }
    bool operator==(const FbxMatrix& other) const { return Compare(other) == 0; }
    bool operator!=(const FbxMatrix& other) const { return Compare(other) != 0; }
    bool operator==(const FbxAMatrix& other) const { return Compare(other) == 0; }
    bool operator!=(const FbxAMatrix& other) const { return Compare(other) != 0; }
};

}  // namespace vkfbx
