// The storage and the element-wise members that FbxAMatrix and FbxMatrix share: sixteen
// doubles, row 0 first, with points as row vectors (p' = p * M) and row 3 the translation.
#pragma once

#include "core/fbxdoublecompare.h"
#include "core/fbxvector4.h"
#include "core/fbxvectortemplate.h"

namespace vkfbx {

// `Derived` is the matrix class itself, so that Transpose and Compare speak its type. The
// two classes differ in their products and inverses, which each defines.
template <class Derived>
class FbxMatrixBase {
public:
    constexpr double Get(int row, int column) const { return mData[row][column]; }
    constexpr double* operator[](int row) { return mData[row]; }
    constexpr const double* operator[](int row) const { return mData[row]; }
    // The sixteen doubles in storage order, as files store them.
    constexpr const double* Buffer() const { return &mData[0][0]; }
    constexpr double* Buffer() { return &mData[0][0]; }

    FbxDouble4x4 ToDouble4x4() const {
        FbxDouble4x4 value;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                value[r][c] = mData[r][c];
            }
        }
        return value;
    }
    FbxVector4 GetRow(int row) const {
        return {mData[row][0], mData[row][1], mData[row][2], mData[row][3]};
    }
    FbxVector4 GetColumn(int column) const {
        return {mData[0][column], mData[1][column], mData[2][column], mData[3][column]};
    }
    void SetRow(int row, const FbxVector4& value) {
        for (int c = 0; c < 4; ++c) {
            mData[row][c] = value[c];
        }
    }
    void SetColumn(int column, const FbxVector4& value) {
        for (int r = 0; r < 4; ++r) {
            mData[r][column] = value[r];
        }
    }
    void SetIdentity() { *this = FbxMatrixBase(); }

    Derived Transpose() const {
        Derived transposed;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                transposed.mData[r][c] = mData[c][r];
            }
        }
        return transposed;
    }
    // Of the upper-left 3x3 block.
    double Determinant() const {
        const auto& m = mData;
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[1][0] * (m[2][2] * m[0][1] - m[2][1] * m[0][2]) +
               m[2][0] * (m[1][2] * m[0][1] - m[1][1] * m[0][2]);
    }

    // 0 when all sixteen elements agree within `tolerance`, 1 otherwise; a tolerance of
    // exactly 0 compares the bits.
    int Compare(const Derived& other, double tolerance = 1e-6) const {
        return FbxCompareDoubles(Buffer(), other.Buffer(), 16, tolerance);
    }

protected:
    // The identity.
    constexpr FbxMatrixBase()
        : mData{{1.0, 0.0, 0.0, 0.0},
                {0.0, 1.0, 0.0, 0.0},
                {0.0, 0.0, 1.0, 0.0},
                {0.0, 0.0, 0.0, 1.0}} {}
    // The sixteen doubles, row 0 first.
    constexpr explicit FbxMatrixBase(const FbxDouble4x4& value) : mData{} {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                mData[r][c] = value[r][c];
            }
        }
    }

    double mData[4][4];
};

}  // namespace vkfbx
