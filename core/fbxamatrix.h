// An affine transform: rows 0 to 2 are the images of the X, Y and Z axes (rotation times
// scale), row 3 holds the translation. Points are row vectors: p' = p * M.
#pragma once

#include "core/fbxeuler.h"
#include "core/fbxmatrixbase.h"
#include "core/fbxquaternion.h"
#include "core/fbxvector4.h"

namespace vkfbx {

class FbxAMatrix : public FbxMatrixBase<FbxAMatrix> {
public:
    // The identity.
    constexpr FbxAMatrix() = default;
    // Translation, XYZ Euler angles in degrees and scale, as SetTRS.
    FbxAMatrix(const FbxVector4& t, const FbxVector4& r, const FbxVector4& s);
    // The sixteen doubles, row 0 first.
    constexpr explicit FbxAMatrix(const FbxDouble4x4& value) : FbxMatrixBase(value) {}

    // Translation with w = 0.
    FbxVector4 GetT() const;
    // XYZ Euler angles (degrees) of the rotation, signed scale removed first.
    FbxVector4 GetR() const;
    // Quaternion of the rotation, through the XYZ angles of GetR.
    FbxQuaternion GetQ() const;
    // Row lengths, all three negated when the axes are left-handed (mirrored).
    FbxVector4 GetS() const;
    // The quaternion read straight from rows 0 to 2, which must then be free of scale.
    FbxQuaternion GetUnnormalizedQ() const;
    // XYZ Euler angles (degrees) of rows 0 to 2 taken as a pure rotation.
    FbxVector4 GetROnly() const;
    // Euler angles for any of the six orders, in the order's axis sequence: x about its
    // first axis, y about the second, z about the third. Rows 0 to 2 must be free of scale.
    FbxVector4 GetR(FbxEuler::EOrder order) const;

    // Each of these decomposes into translation, XYZ angles and signed scale, replaces one
    // and recomposes.
    void SetT(const FbxVector4& t);
    void SetR(const FbxVector4& r);
    void SetS(const FbxVector4& s);
    // Rotation `q` with the current translation and signed scale kept. A quaternion need not
    // be of unit length.
    void SetQ(const FbxQuaternion& q);
    void SetTRS(const FbxVector4& t, const FbxVector4& r, const FbxVector4& s);
    // As SetTRS, with the rotation given as rows 0 to 2 of `rotation`.
    void SetTRS(const FbxVector4& t, const FbxAMatrix& rotation, const FbxVector4& s);
    void SetTQS(const FbxVector4& t, const FbxQuaternion& q, const FbxVector4& s);
    void SetTOnly(const FbxVector4& t);
    // Rows 0 to 2 become the rotation Rz * Ry * Rx (X first, fixed axes); row 3 is kept.
    void SetROnly(const FbxVector4& r);
    // Rows 0 to 2 become the rotation of `q`; the zero quaternion gives identity rows.
    void SetQOnly(const FbxQuaternion& q);
    // The whole matrix becomes the rotation by `v` in `order` (angles in the order's axis
    // sequence), translation zero. Orders outside the six Euler orders count as XYZ.
    void SetR(const FbxVector4& v, FbxEuler::EOrder order);

    bool IsRightHand() const;
    // The identity when the matrix has no inverse (determinant within 2^-52 of zero).
    FbxAMatrix Inverse() const;

    // Transforms a point: p.x * row0 + p.y * row1 + p.z * row2 + row3, keeping p's w.
    FbxVector4 MultT(const FbxVector4& p) const;
    // XYZ angles of this * rotation(r).
    FbxVector4 MultR(const FbxVector4& r) const;
    // Signed scale of this * scaling(s).
    FbxVector4 MultS(const FbxVector4& s) const;
    // Scales rows 0, 1 and 2 by s.x, s.y and s.z.
    FbxAMatrix& MultSM(const FbxVector4& s);
    // this := this * rotation(r).
    FbxAMatrix& MultRM(const FbxVector4& r);

    // The transform that applies `other` first and then this.
    FbxAMatrix operator*(const FbxAMatrix& other) const;
    FbxAMatrix& operator*=(const FbxAMatrix& other) { return *this = *this * other; }

    bool operator==(const FbxAMatrix& other) const { return Compare(other) == 0; }
    bool operator!=(const FbxAMatrix& other) const { return Compare(other) != 0; }
    bool IsIdentity(double tolerance = 1e-6) const;

    // Rotation only: spherical interpolation between the rotations of this and `other`.
    FbxAMatrix Slerp(const FbxAMatrix& other, double t) const;
};

inline constexpr FbxAMatrix FbxIdentityMatrix;

}  // namespace vkfbx
