#include "nodetransform.h"

#include <cmath>

#include "VelkorFBXNative.h"

namespace vkfbxconvert {

namespace {

// Columns whose normalised dot product exceeds this are not perpendicular: shear.
constexpr double kShearTolerance = 1e-4;

// Quaternion of an orthonormal rotation matrix r[row][column], by the largest of the four
// squared components, which keeps the division well away from zero.
std::array<double, 4> MatrixToQuaternion(const double r[3][3]) {
    double trace = r[0][0] + r[1][1] + r[2][2];
    double x, y, z, w;
    // The trace equals 4w² - 1, so a positive one means |w| is above 0.5 and s, which is 4|w|, is
    // above 2. A quarter turn about Z has trace 1, which gives s = 2.83 and w = z = 0.707.
    if (trace > 0) {
        double s = std::sqrt(trace + 1.0) * 2;
        w = 0.25 * s;
        x = (r[2][1] - r[1][2]) / s;
        y = (r[0][2] - r[2][0]) / s;
        z = (r[1][0] - r[0][1]) / s;
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        // Here s is 4|x|. A half turn about X has the diagonal 1, -1, -1, which gives s = 4, x = 1
        // and w = 0.
        double s = std::sqrt(1.0 + r[0][0] - r[1][1] - r[2][2]) * 2;
        w = (r[2][1] - r[1][2]) / s;
        x = 0.25 * s;
        y = (r[0][1] + r[1][0]) / s;
        z = (r[0][2] + r[2][0]) / s;
    } else if (r[1][1] > r[2][2]) {
        double s = std::sqrt(1.0 + r[1][1] - r[0][0] - r[2][2]) * 2;
        w = (r[0][2] - r[2][0]) / s;
        x = (r[0][1] + r[1][0]) / s;
        y = 0.25 * s;
        z = (r[1][2] + r[2][1]) / s;
    } else {
        double s = std::sqrt(1.0 + r[2][2] - r[0][0] - r[1][1]) * 2;
        w = (r[1][0] - r[0][1]) / s;
        x = (r[0][2] + r[2][0]) / s;
        y = (r[1][2] + r[2][1]) / s;
        z = 0.25 * s;
    }
    return {x, y, z, w};
}

}  // namespace

std::array<float, 3> QuaternionToEuler(double x, double y, double z, double w) {
    std::array<float, 3> euler{0, 0, 0};
    VkUtilQuaternionToEuler(&euler[0], &euler[1], &euler[2], static_cast<float>(x),
                            static_cast<float>(y), static_cast<float>(z), static_cast<float>(w));
    return euler;
}

FrameTransform DecomposeMatrix(const double* m) {
    FrameTransform result;
    result.translation = {static_cast<float>(m[12]), static_cast<float>(m[13]),
                          static_cast<float>(m[14])};
    double column[3][3];
    double length[3];
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r)
            column[c][r] = m[c * 4 + r];
        length[c] = std::sqrt(column[c][0] * column[c][0] + column[c][1] * column[c][1] +
                              column[c][2] * column[c][2]);
    }
    double determinant =
        column[0][0] * (column[1][1] * column[2][2] - column[2][1] * column[1][2]) -
        column[1][0] * (column[0][1] * column[2][2] - column[2][1] * column[0][2]) +
        column[2][0] * (column[0][1] * column[1][2] - column[1][1] * column[0][2]);
    // A rotation cannot mirror, so the flip goes into the X length, and dividing by it below turns
    // column 0 round. A matrix that mirrors Y alone therefore yields scale (-1, 1, 1) with a half
    // turn about Z.
    if (determinant < 0)
        length[0] = -length[0];
    double rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // A column of zero length has no direction to normalise, so the rotation stays the identity
    // and the shear test is skipped. The scale still carries the zero and the other lengths.
    bool degenerate = length[0] == 0 || length[1] == 0 || length[2] == 0;
    if (!degenerate)
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                rotation[r][c] = column[c][r] / length[c];
    for (int a = 0; a < 3 && !degenerate; ++a)
        for (int b = a + 1; b < 3; ++b) {
            // For unit columns this is the cosine of the angle between them, zero when they are
            // perpendicular.
            double dot = rotation[0][a] * rotation[0][b] + rotation[1][a] * rotation[1][b] +
                         rotation[2][a] * rotation[2][b];
            if (std::fabs(dot) > kShearTolerance)
                result.sheared = true;
        }
    std::array<double, 4> q = MatrixToQuaternion(rotation);
    result.rotation = QuaternionToEuler(q[0], q[1], q[2], q[3]);
    result.scale = {static_cast<float>(length[0]), static_cast<float>(length[1]),
                    static_cast<float>(length[2])};
    return result;
}

std::array<double, 16> LocalMatrix(const FrameTransform& transform) {
    constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
    double cx = std::cos(transform.rotation[0] * kRadiansPerDegree);
    double sx = std::sin(transform.rotation[0] * kRadiansPerDegree);
    double cy = std::cos(transform.rotation[1] * kRadiansPerDegree);
    double sy = std::sin(transform.rotation[1] * kRadiansPerDegree);
    double cz = std::cos(transform.rotation[2] * kRadiansPerDegree);
    double sz = std::sin(transform.rotation[2] * kRadiansPerDegree);
    // Rz * Ry * Rx: about X first, then Y, then Z, fixed axes.
    double r[3][3] = {{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
                      {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
                      {-sy, cy * sx, cy * cx}};
    std::array<double, 16> m{};
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c)
            m[static_cast<size_t>(row * 4 + c)] =
                r[row][c] * transform.scale[static_cast<size_t>(c)];
        m[static_cast<size_t>(row * 4 + 3)] = transform.translation[static_cast<size_t>(row)];
    }
    m[15] = 1;
    return m;
}

std::array<double, 16> Multiply(const std::array<double, 16>& a, const std::array<double, 16>& b) {
    std::array<double, 16> m{};
    for (size_t row = 0; row < 4; ++row)
        for (size_t c = 0; c < 4; ++c) {
            double sum = 0;
            for (size_t k = 0; k < 4; ++k)
                sum += a[row * 4 + k] * b[k * 4 + c];
            m[row * 4 + c] = sum;
        }
    return m;
}

bool InvertAffine(const std::array<double, 16>& m, std::array<double, 16>& inverse) {
    auto at = [&](int row, int c) { return m[static_cast<size_t>(row * 4 + c)]; };
    double determinant = at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
                         at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
                         at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
    if (!std::isfinite(determinant) || std::fabs(determinant) < 1e-12)
        return false;
    inverse = {};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            inverse[static_cast<size_t>(row * 4 + c)] =
                (at((c + 1) % 3, (row + 1) % 3) * at((c + 2) % 3, (row + 2) % 3) -
                 at((c + 1) % 3, (row + 2) % 3) * at((c + 2) % 3, (row + 1) % 3)) /
                determinant;
    for (int row = 0; row < 3; ++row) {
        double t = 0;
        for (int k = 0; k < 3; ++k)
            t -= inverse[static_cast<size_t>(row * 4 + k)] * at(k, 3);
        inverse[static_cast<size_t>(row * 4 + 3)] = t;
    }
    inverse[15] = 1;
    return true;
}

FrameTransform LocalTransform(const tinygltf::Node& node) {
    // A matrix takes precedence: translation, rotation and scale are then not looked at.
    if (node.matrix.size() == 16)
        return DecomposeMatrix(node.matrix.data());
    // A property whose vector does not have the expected size, such as an empty one, keeps the
    // default from FrameTransform.
    FrameTransform result;
    if (node.translation.size() == 3)
        for (int i = 0; i < 3; ++i)
            result.translation[i] = static_cast<float>(node.translation[i]);
    if (node.rotation.size() == 4)
        result.rotation = QuaternionToEuler(node.rotation[0], node.rotation[1], node.rotation[2],
                                            node.rotation[3]);
    if (node.scale.size() == 3)
        for (int i = 0; i < 3; ++i)
            result.scale[i] = static_cast<float>(node.scale[i]);
    return result;
}

}  // namespace vkfbxconvert
