// A general 4x4 matrix with the storage and product order of FbxAMatrix, used where a
// transform need not be affine (bind poses keep their matrices in this type).
#ifndef VKFBX_CORE_FBXMATRIX_H
#define VKFBX_CORE_FBXMATRIX_H

#include "core/fbxamatrix.h"
#include "core/fbxvector4.h"
#include "core/fbxvectortemplate.h"

namespace vkfbx {

class FbxMatrix {
public:
    // The identity.
    constexpr FbxMatrix()
        : mData{{1.0, 0.0, 0.0, 0.0},
                {0.0, 1.0, 0.0, 0.0},
                {0.0, 0.0, 1.0, 0.0},
                {0.0, 0.0, 0.0, 1.0}} {}
    // The sixteen doubles of `matrix`.
    FbxMatrix(const FbxAMatrix& matrix);
    constexpr explicit FbxMatrix(const FbxDouble4x4& value) : mData{} {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                mData[r][c] = value[r][c];
            }
        }
    }

    constexpr double Get(int row, int column) const { return mData[row][column]; }
    constexpr void Set(int row, int column, double value) { mData[row][column] = value; }
    constexpr double* operator[](int row) { return mData[row]; }
    constexpr const double* operator[](int row) const { return mData[row]; }
    // The sixteen doubles in storage order, as files store them.
    constexpr const double* Buffer() const { return &mData[0][0]; }
    constexpr double* Buffer() { return &mData[0][0]; }
    FbxDouble4x4 ToDouble4x4() const;
    FbxVector4 GetRow(int row) const;
    FbxVector4 GetColumn(int column) const;
    void SetRow(int row, const FbxVector4& value);
    void SetColumn(int column, const FbxVector4& value);
    void SetIdentity() { *this = FbxMatrix(); }

    // The transform that applies `other` first and then this, over all four columns.
    FbxMatrix operator*(const FbxMatrix& other) const;
    FbxMatrix& operator*=(const FbxMatrix& other) { return *this = *this * other; }
    FbxMatrix Transpose() const;
    // By elimination with partial pivoting; the identity when the matrix is singular.
    FbxMatrix Inverse() const;
    // Of the upper-left 3x3 block, as FbxAMatrix::Determinant.
    double Determinant() const;
    // Transforms a row vector through all four columns (w included), then divides by the
    // resulting w when that is neither 0 nor 1.
    FbxVector4 MultNormalize(const FbxVector4& p) const;

    // 0 when all sixteen elements agree within `tolerance`, 1 otherwise; a tolerance of
    // exactly 0 compares the bits.
    int Compare(const FbxMatrix& other, double tolerance = 1e-6) const;
    int Compare(const FbxAMatrix& other, double tolerance = 1e-6) const {
        return Compare(FbxMatrix(other), tolerance);
    }
    bool operator==(const FbxMatrix& other) const { return Compare(other) == 0; }
    bool operator!=(const FbxMatrix& other) const { return Compare(other) != 0; }
    bool operator==(const FbxAMatrix& other) const { return Compare(other) == 0; }
    bool operator!=(const FbxAMatrix& other) const { return Compare(other) != 0; }

private:
    double mData[4][4];
};

}  // namespace vkfbx

#endif  // VKFBX_CORE_FBXMATRIX_H
