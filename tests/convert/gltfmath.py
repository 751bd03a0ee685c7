"""Matrix arithmetic for comparing glTF transforms with FBX ones: 4x4 matrices as lists of rows,
acting on column vectors (translation in the last column)."""
import math


def identity():
    return [[1.0 if r == c else 0.0 for c in range(4)] for r in range(4)]


def multiply(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(4)) for c in range(4)] for r in range(4)]


def from_column_major(m):
    return [[m[c * 4 + r] for c in range(4)] for r in range(4)]


def to_column_major(m):
    return [m[r][c] for c in range(4) for r in range(4)]


def quaternion_matrix(q):
    x, y, z, w = q
    n = x * x + y * y + z * z + w * w
    s = 2.0 / n if n else 0.0
    return [[1 - s * (y * y + z * z), s * (x * y - z * w), s * (x * z + y * w), 0],
            [s * (x * y + z * w), 1 - s * (x * x + z * z), s * (y * z - x * w), 0],
            [s * (x * z - y * w), s * (y * z + x * w), 1 - s * (x * x + y * y), 0],
            [0, 0, 0, 1]]


def trs(t=(0, 0, 0), q=(0, 0, 0, 1), s=(1, 1, 1)):
    m = quaternion_matrix(q)
    for r in range(3):
        for c in range(3):
            m[r][c] *= s[c]
        m[r][3] = t[r]
    return m


def euler_xyz_matrix(degrees):
    """Rotation about X, then Y, then Z (fixed axes): Rz * Ry * Rx."""
    x, y, z = (math.radians(a) for a in degrees)
    cx, sx, cy, sy, cz, sz = math.cos(x), math.sin(x), math.cos(y), math.sin(y), math.cos(z), math.sin(z)
    rx = [[1, 0, 0, 0], [0, cx, -sx, 0], [0, sx, cx, 0], [0, 0, 0, 1]]
    ry = [[cy, 0, sy, 0], [0, 1, 0, 0], [-sy, 0, cy, 0], [0, 0, 0, 1]]
    rz = [[cz, -sz, 0, 0], [sz, cz, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]
    return multiply(rz, multiply(ry, rx))


def fbx_local(t, r, s):
    m = euler_xyz_matrix(r)
    for row in range(3):
        for c in range(3):
            m[row][c] *= s[c]
        m[row][3] = t[row]
    return m


def gltf_local(node):
    if "matrix" in node:
        return from_column_major(node["matrix"])
    return trs(node.get("translation", (0, 0, 0)), node.get("rotation", (0, 0, 0, 1)),
               node.get("scale", (1, 1, 1)))


def max_difference(a, b):
    return max(abs(a[r][c] - b[r][c]) for r in range(4) for c in range(4))


def transform_point(m, p):
    return [sum(m[r][c] * v for c, v in enumerate(list(p) + [1.0])) for r in range(3)]


def invert_affine(m):
    """Inverse of an affine matrix (last row 0, 0, 0, 1)."""
    a = [row[:3] for row in m[:3]]
    det = (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]))
    inv = [[(a[(c + 1) % 3][(r + 1) % 3] * a[(c + 2) % 3][(r + 2) % 3] -
             a[(c + 1) % 3][(r + 2) % 3] * a[(c + 2) % 3][(r + 1) % 3]) / det for c in range(3)]
           for r in range(3)]
    t = [-sum(inv[r][k] * m[k][3] for k in range(3)) for r in range(3)]
    return [inv[0] + [t[0]], inv[1] + [t[1]], inv[2] + [t[2]], [0, 0, 0, 1]]
