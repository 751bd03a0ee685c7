#include "core/fbxmatrix.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "core/fbxmathconstants.h"

namespace vkfbx {

FbxMatrix FbxMatrix::operator*(const FbxMatrix& other) const {
    FbxMatrix product;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += other.mData[r][k] * mData[k][c];
            }
            product.mData[r][c] = sum;
        }
    }
    return product;
}

FbxMatrix FbxMatrix::Inverse() const {
    // Gauss-Jordan elimination on [this | identity]: the same partial pivoting as an LU
    // decomposition, solved for all four unit columns at once.
    double a[4][4];
    std::memcpy(a, mData, sizeof(a));
    FbxMatrix inverse;
    double largest = 0.0;
    for (const auto& row : a) {
        for (double value : row) {
            largest = std::fmax(largest, std::fabs(value));
        }
    }
    // A pivot this small relative to the matrix's own magnitude leaves no usable digits.
    const double singular = largest * 4.0 * kFbxDoubleEpsilon;
    for (int column = 0; column < 4; ++column) {
        int pivot = column;
        for (int r = column + 1; r < 4; ++r) {
            if (std::fabs(a[r][column]) > std::fabs(a[pivot][column])) {
                pivot = r;
            }
        }
        if (!(std::fabs(a[pivot][column]) > singular)) {
            return FbxMatrix();
        }
        if (pivot != column) {
            std::swap(a[pivot], a[column]);
            std::swap(inverse.mData[pivot], inverse.mData[column]);
        }
        const double scale = 1.0 / a[column][column];
        for (int c = 0; c < 4; ++c) {
            a[column][c] *= scale;
            inverse.mData[column][c] *= scale;
        }
        for (int r = 0; r < 4; ++r) {
            const double factor = a[r][column];
            if (r == column || factor == 0.0) {
                continue;
            }
            for (int c = 0; c < 4; ++c) {
                a[r][c] -= factor * a[column][c];
                inverse.mData[r][c] -= factor * inverse.mData[column][c];
            }
        }
    }
    return inverse;
}

FbxVector4 FbxMatrix::MultNormalize(const FbxVector4& p) const {
    FbxVector4 result;
    for (int c = 0; c < 4; ++c) {
        result[c] =
            p[0] * mData[0][c] + p[1] * mData[1][c] + p[2] * mData[2][c] + p[3] * mData[3][c];
    }
    // Projective points come back with w = 1 where that is defined.
    if (result[3] != 0.0 && result[3] != 1.0) {
        result = result / result[3];
    }
    return result;
}

}  // namespace vkfbx
