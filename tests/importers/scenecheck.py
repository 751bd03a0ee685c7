"""Expected-scene files and their comparison with what an FBX importer read.

Shared by blender_check.py (runs inside Blender's Python) and assimp_check.py (runs in the
system Python), so it uses the standard library only and no Blender module.

An importer adapter turns what its importer produced into a tree of `ActualNode`s whose
`local` matrices are in the FBX file's own space (the importer's documented axis and unit
conversions already undone). `compare_scene` then matches that tree against the expected
nodes and returns a list of human-readable problems (empty when everything matches).
See README.md for the layout of the expected JSON.
"""

import json
import math
import re

DEFAULT_TOLERANCE = 1e-4
ROTATION_ORDERS = ("XYZ", "XZY", "YZX", "YXZ", "ZXY", "ZYX")
NODE_TYPES = ("null", "mesh", "bone", "camera", "light")
IMPORTERS = ("blender", "assimp", "threejs")

NODE_KEYS = {
    "name", "id", "parent", "type", "translation", "rotation", "scale", "rotation_order",
    "pre_rotation", "post_rotation", "rotation_offset", "rotation_pivot", "scaling_offset",
    "scaling_pivot", "mesh", "names",
}
MESH_KEYS = {"vertices", "polygons", "triangles", "materials", "bounds", "uv_sets", "normals",
             "color_sets", "skin", "shapes", "points", "weights", "shape_points",
             "bone_offsets", "geometry", "shape_values", "world_points"}
# Bone weights and shape key positions are compared far tighter than transforms: the files
# carry them as doubles of the host's floats, so only the importers' own float storage (and
# assimp's six printed digits) stands between the file and the expectation.
WEIGHT_TOLERANCE = 1e-6
POINT_TOLERANCE = 1e-5
GEOMETRY_KEYS = {"positions", "triangles", "normals", "uvs", "colors", "triangle_materials",
                 "tolerance", "normal_tolerance"}
GEOMETRY_TOLERANCE = 1e-6
# Problems listed per mesh before the rest are only counted.
GEOMETRY_PROBLEM_LIMIT = 12
MATERIAL_KEYS = {"name", "diffuse", "specular", "shininess", "opacity", "metallic", "textures"}
TEXTURE_CHANNELS = ("diffuse", "normal", "specular", "bump", "emissive")
TEXTURE_KEYS = {"file", "offset", "scale"}
SCENE_KEYS = {"up_axis", "front_axis", "coord_axis", "unit_scale_factor"}
TOP_KEYS = {"scene", "tolerance", "nodes", "materials", "skip", "animation", "refused_by",
            "also_run", "frame_rate", "cameras", "lights", "images"}
CAMERA_KEYS = {"node", "projection", "yfov", "height", "aspect", "near", "far", "direction",
               "up"}
LIGHT_KEYS = {"node", "type", "color", "intensity", "inner", "outer", "direction"}
LIGHT_TYPES = ("point", "directional", "spot")
IMAGE_KEYS = {"file", "bytes_sha256", "size"}
# Key times lie on whole frames of the scene's rate when they are this close to one.
WHOLE_FRAME_TOLERANCE = 1e-3
ANIMATION_KEYS = {"stack", "length", "samples"}
SAMPLE_KEYS = {"time", "nodes"}
SAMPLE_NODE_KEYS = {"translation", "rotation", "scale", "shape_weights"}
SAMPLE_TRANSFORM_KEYS = ("translation", "rotation", "scale")


class ExpectationError(Exception):
    """The expected JSON itself is malformed."""


# ----------------------------------------------------------------------------------------
# Small 4x4 matrix toolkit (row-major lists of lists, column vectors: M @ v).


def identity():
    return [[1.0 if i == j else 0.0 for j in range(4)] for i in range(4)]


def mat_mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(4)) for j in range(4)] for i in range(4)]


def mat_chain(*mats):
    result = identity()
    for m in mats:
        result = mat_mul(result, m)
    return result


def mat_inverse(m):
    """Gauss-Jordan inverse with partial pivoting; raises ValueError when singular."""
    n = 4
    a = [list(map(float, row)) + [1.0 if i == j else 0.0 for j in range(n)]
         for i, row in enumerate(m)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(a[r][col]))
        if abs(a[pivot][col]) < 1e-300:
            raise ValueError("singular matrix")
        a[col], a[pivot] = a[pivot], a[col]
        p = a[col][col]
        a[col] = [v / p for v in a[col]]
        for r in range(n):
            if r != col and a[r][col] != 0.0:
                f = a[r][col]
                a[r] = [rv - f * cv for rv, cv in zip(a[r], a[col])]
    return [row[n:] for row in a]


def transform_point(m, p):
    """m applied to the point p (x, y, z)."""
    return [sum(m[i][j] * p[j] for j in range(3)) + m[i][3] for i in range(3)]


def translation_matrix(t):
    m = identity()
    m[0][3], m[1][3], m[2][3] = map(float, t)
    return m


def scale_matrix(s):
    m = identity()
    m[0][0], m[1][1], m[2][2] = map(float, s)
    return m


def axis_rotation(axis, degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    m = identity()
    i, j = {"X": (1, 2), "Y": (2, 0), "Z": (0, 1)}[axis]
    m[i][i], m[i][j], m[j][i], m[j][j] = c, -s, s, c
    return m


def euler_matrix(angles, order="XYZ"):
    """Rotation that applies the axes in `order` (FBX eEulerXYZ: X first, then Y, then Z)."""
    by_axis = dict(zip("XYZ", angles))
    result = identity()
    for axis in order:
        result = mat_mul(axis_rotation(axis, by_axis[axis]), result)
    return result


def matrix_from_rows(values):
    """4x4 from 16 numbers, row after row (translation in elements 3, 7 and 11)."""
    values = [float(v) for v in values]
    if len(values) != 16:
        raise ValueError("expected 16 matrix elements, got %d" % len(values))
    return [values[i * 4:i * 4 + 4] for i in range(4)]


def column(m, j):
    return [m[0][j], m[1][j], m[2][j]]


def det3(m):
    return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
            - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
            + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))


def quaternion(r):
    """Unit quaternion (w, x, y, z) of the rotation in the upper 3x3 of r (orthonormalised)."""
    # Orthonormalise first (Gram-Schmidt) so slightly noisy input still gives a unit result.
    cols = [column(r, j) for j in range(3)]

    def norm(v):
        length = math.sqrt(sum(c * c for c in v)) or 1.0
        return [c / length for c in v]

    x = norm(cols[0])
    y = norm([a - sum(p * q for p, q in zip(cols[1], x)) * b for a, b in zip(cols[1], x)])
    z = [x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]]
    m = [[x[i], y[i], z[i]] for i in range(3)]
    trace = m[0][0] + m[1][1] + m[2][2]
    if trace > 0:
        s = math.sqrt(trace + 1.0) * 2
        q = (0.25 * s, (m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s)
    elif m[0][0] > m[1][1] and m[0][0] > m[2][2]:
        s = math.sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2
        q = ((m[2][1] - m[1][2]) / s, 0.25 * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s)
    elif m[1][1] > m[2][2]:
        s = math.sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2
        q = ((m[0][2] - m[2][0]) / s, (m[0][1] + m[1][0]) / s, 0.25 * s, (m[1][2] + m[2][1]) / s)
    else:
        s = math.sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2
        q = ((m[1][0] - m[0][1]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25 * s)
    length = math.sqrt(sum(c * c for c in q))
    return tuple(c / length for c in q)


def rotation_difference_degrees(a, b):
    """Angle of the rotation that takes a to b, well conditioned for tiny angles."""
    qa, qb = quaternion(a), quaternion(b)
    # Relative rotation qa^-1 * qb; only its vector part's length and |w| are needed.
    w = sum(x * y for x, y in zip(qa, qb))
    aw, ax, ay, az = qa
    bw, bx, by, bz = qb
    vx = aw * bx - ax * bw - (ay * bz - az * by)
    vy = aw * by - ay * bw - (az * bx - ax * bz)
    vz = aw * bz - az * bw - (ax * by - ay * bx)
    return math.degrees(2.0 * math.atan2(math.sqrt(vx * vx + vy * vy + vz * vz), abs(w)))


def euler_xyz(r, near=(0.0, 0.0, 0.0)):
    """XYZ Euler angles in degrees of rotation r, choosing the solution nearest to `near`."""
    sy = max(-1.0, min(1.0, -r[2][0]))
    y = math.asin(sy)
    if abs(r[2][0]) < 1.0 - 1e-9:
        x = math.atan2(r[2][1], r[2][2])
        z = math.atan2(r[1][0], r[0][0])
    else:  # gimbal lock: only x - z (or x + z) is defined; keep z at its expected value
        z = math.radians(near[2])
        x = math.atan2(-r[1][2], r[1][1]) + (z if sy > 0 else -z)
    first = [math.degrees(v) for v in (x, y, z)]
    second = [first[0] + 180.0, 180.0 - first[1], first[2] + 180.0]

    def wrap(angles):
        return [a + 360.0 * round((n - a) / 360.0) for a, n in zip(angles, near)]

    candidates = [wrap(first), wrap(second)]
    return min(candidates, key=lambda c: sum(abs(a - n) for a, n in zip(c, near)))


def decompose(m, scale_signs=(1, 1, 1)):
    """Translation, 3x3 rotation (as 4x4) and scale of an affine matrix without shear.

    A mirrored matrix cannot tell which axis was negated; `scale_signs` (the expected signs)
    picks the reading, so a matrix equal to the expected one always decomposes to it.
    """
    t = [m[0][3], m[1][3], m[2][3]]
    s = [math.sqrt(sum(c * c for c in column(m, j))) for j in range(3)]
    s = [v * (1 if sign >= 0 else -1) for v, sign in zip(s, scale_signs)]
    r = identity()
    for j in range(3):
        for i in range(3):
            r[i][j] = m[i][j] / s[j] if s[j] else 0.0
    return t, r, s


# ----------------------------------------------------------------------------------------
# Expected scene


AXIS_RE = re.compile(r"^([+-])([XYZ])$")


def parse_axis(text, what):
    match = AXIS_RE.match(str(text))
    if not match:
        raise ExpectationError("scene.%s must look like \"+Y\" or \"-Z\", not %r" % (what, text))
    return "XYZ".index(match.group(2)), 1 if match.group(1) == "+" else -1


def vector(value, what, length=3):
    if not isinstance(value, list) or len(value) != length or not all(
            isinstance(v, (int, float)) and not isinstance(v, bool) for v in value):
        raise ExpectationError("%s must be a list of %d numbers" % (what, length))
    return [float(v) for v in value]


def check_keys(obj, allowed, what):
    if not isinstance(obj, dict):
        raise ExpectationError("%s must be an object" % what)
    unknown = set(obj) - allowed
    if unknown:
        raise ExpectationError("%s has unknown keys: %s" % (what, ", ".join(sorted(unknown))))


def count(value, what):
    if not isinstance(value, int) or isinstance(value, bool) or value < 0:
        raise ExpectationError("%s must be a non-negative integer" % what)
    return value


def load_expected(path):
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, ValueError) as e:
        raise ExpectationError("cannot read %s: %s" % (path, e))
    return parse_expected(data)


def parse_expected(data):
    check_keys(data, TOP_KEYS, "expected scene")
    scene = data.get("scene", {})
    check_keys(scene, SCENE_KEYS, "scene")
    unit = scene.get("unit_scale_factor", 1.0)
    if not isinstance(unit, (int, float)) or unit <= 0:
        raise ExpectationError("scene.unit_scale_factor must be a positive number")
    parsed = {
        "up": parse_axis(scene.get("up_axis", "+Y"), "up_axis"),
        "front": parse_axis(scene.get("front_axis", "+Z"), "front_axis"),
        "coord": parse_axis(scene.get("coord_axis", "+X"), "coord_axis"),
        "unit": float(unit),
    }
    if len({parsed["up"][0], parsed["front"][0], parsed["coord"][0]}) != 3:
        raise ExpectationError("scene axes must name three different axes")
    tol = data.get("tolerance", DEFAULT_TOLERANCE)
    if not isinstance(tol, (int, float)) or tol <= 0:
        raise ExpectationError("tolerance must be a positive number")

    skip = data.get("skip", {})
    check_keys(skip, set(IMPORTERS), "skip")
    for importer, reason in skip.items():
        if not isinstance(reason, str) or not reason:
            raise ExpectationError("skip.%s must be a non-empty reason" % importer)
    also_run = data.get("also_run", [])
    if (not isinstance(also_run, list)
            or not all(isinstance(i, str) and i in IMPORTERS for i in also_run)):
        raise ExpectationError("also_run must list importers among %s" % ", ".join(IMPORTERS))
    refused = data.get("refused_by", {})
    check_keys(refused, set(IMPORTERS), "refused_by")
    for importer, text in refused.items():
        if not isinstance(text, str) or not text:
            raise ExpectationError("refused_by.%s must be the text its error contains" % importer)

    nodes_in = data.get("nodes")
    if not isinstance(nodes_in, list):
        raise ExpectationError("nodes must be a list")
    nodes = [parse_node(n, i) for i, n in enumerate(nodes_in)]
    resolve_parents(nodes)

    materials = []
    for i, m in enumerate(data.get("materials", [])):
        check_keys(m, MATERIAL_KEYS, "materials[%d]" % i)
        if not isinstance(m.get("name"), str):
            raise ExpectationError("materials[%d].name must be a string" % i)
        materials.append(parse_material(m, i))
    animation = None
    if "animation" in data:
        clips = data["animation"]
        if isinstance(clips, dict):
            clips = [clips]
        if not isinstance(clips, list) or not clips:
            raise ExpectationError("animation must be a clip or a non-empty list of clips")
        animation = [parse_animation(clip, nodes, "animation[%d]" % i)
                     for i, clip in enumerate(clips)]
    frame_rate = None
    if "frame_rate" in data:
        frame_rate = number(data["frame_rate"], "frame_rate")
        if frame_rate <= 0:
            raise ExpectationError("frame_rate must be a positive number")
    names = {n["name"] for n in nodes}
    cameras = [parse_camera(c, i, names) for i, c in enumerate(data.get("cameras", []))]
    lights = [parse_light(li, i, names) for i, li in enumerate(data.get("lights", []))]
    images = [parse_image(im, i) for i, im in enumerate(data.get("images", []))]
    return {"scene": parsed, "tolerance": float(tol), "nodes": nodes, "materials": materials,
            "skip": dict(skip), "animation": animation, "refused_by": dict(refused),
            "also_run": list(also_run), "frame_rate": frame_rate, "cameras": cameras,
            "lights": lights, "images": images}


def parse_camera(c, index, names):
    what = "cameras[%d]" % index
    check_keys(c, CAMERA_KEYS, what)
    if c.get("node") not in names:
        raise ExpectationError("%s.node must name a node" % what)
    projection = c.get("projection")
    if projection not in ("perspective", "orthographic"):
        raise ExpectationError("%s.projection must be perspective or orthographic" % what)
    size_key = "yfov" if projection == "perspective" else "height"
    camera = {"node": c["node"], "projection": projection,
              size_key: number(c.get(size_key), "%s.%s" % (what, size_key))}
    for key in ("aspect", "near", "far"):
        camera[key] = number(c.get(key), "%s.%s" % (what, key))
    for key in ("direction", "up"):
        camera[key] = vector(c.get(key), "%s.%s" % (what, key))
    return camera


def parse_light(li, index, names):
    what = "lights[%d]" % index
    check_keys(li, LIGHT_KEYS, what)
    if li.get("node") not in names:
        raise ExpectationError("%s.node must name a node" % what)
    if li.get("type") not in LIGHT_TYPES:
        raise ExpectationError("%s.type must be one of %s" % (what, ", ".join(LIGHT_TYPES)))
    light = {"node": li["node"], "type": li["type"],
             "color": vector(li.get("color"), what + ".color"),
             "intensity": number(li.get("intensity"), what + ".intensity"),
             "direction": vector(li.get("direction"), what + ".direction")}
    if light["type"] == "spot":
        for key in ("inner", "outer"):
            light[key] = number(li.get(key), "%s.%s" % (what, key))
    return light


def parse_image(im, index):
    what = "images[%d]" % index
    check_keys(im, IMAGE_KEYS, what)
    if not isinstance(im.get("file"), str) or not isinstance(im.get("bytes_sha256"), str):
        raise ExpectationError("%s needs file and bytes_sha256 strings" % what)
    return {"file": im["file"], "sha256": im["bytes_sha256"],
            "size": count(im.get("size"), what + ".size")}


def close_vector(a, e, tol):
    return len(a) == len(e) and all(close(x, y, tol) for x, y in zip(a, e))


def unit(v):
    length = math.sqrt(sum(x * x for x in v))
    return [x / length for x in v] if length > 0 else list(v)


def compare_cameras(expected, actual, tol, caps):
    """`actual`: node name -> what the importer read of its camera, a dict with the keys of
    the expectation that the importer reports (`caps` lists them; "direction" and "up" in
    the file's world axes, normalised here; "yfov" in degrees)."""
    problems = []
    for cam in expected:
        got = actual.get(cam["node"])
        where = "camera %r" % cam["node"]
        if got is None:
            problems.append("%s: the importer made no camera" % where)
            continue
        if "projection" in caps and got.get("projection") != cam["projection"]:
            problems.append("%s: projection %r, expected %r"
                            % (where, got.get("projection"), cam["projection"]))
            continue
        for key in ("yfov", "height", "aspect", "near", "far"):
            if key in cam and key in caps and got.get(key) is not None:
                if not close(got[key], cam[key], tol):
                    problems.append("%s: %s %.9g, expected %.9g" % (where, key, got[key],
                                                                    cam[key]))
            elif key in cam and key in caps:
                problems.append("%s: the importer reports no %s" % (where, key))
        for key in ("direction", "up"):
            if key in caps:
                if not close_vector(unit(got[key]), unit(cam[key]), tol):
                    problems.append("%s: %s %s, expected %s" % (where, key, fmt(unit(got[key])),
                                                               fmt(unit(cam[key]))))
    return problems


def compare_lights(expected, actual, tol, caps):
    """As compare_cameras for lights: "type", "color", "intensity" (the host's strength, 1
    nominal), "radiance" (colour times intensity, for importers that fold the two), "inner"
    and "outer" (full cone angles in degrees) and "direction"."""
    problems = []
    for light in expected:
        got = actual.get(light["node"])
        where = "light %r" % light["node"]
        if got is None:
            problems.append("%s: the importer made no light" % where)
            continue
        if got.get("type") != light["type"]:
            problems.append("%s: type %r, expected %r" % (where, got.get("type"),
                                                          light["type"]))
            continue
        if "radiance" in caps:
            wanted = [c * light["intensity"] for c in light["color"]]
            if not close_vector(got["radiance"], wanted, tol):
                problems.append("%s: colour times intensity %s, expected %s"
                                % (where, fmt(got["radiance"]), fmt(wanted)))
        if "color" in caps and not close_vector(got["color"], light["color"], tol):
            problems.append("%s: color %s, expected %s" % (where, fmt(got["color"]),
                                                          fmt(light["color"])))
        if "intensity" in caps and not close(got["intensity"], light["intensity"], tol):
            problems.append("%s: intensity %.9g, expected %.9g" % (where, got["intensity"],
                                                                   light["intensity"]))
        for key in ("inner", "outer"):
            if key in light and key in caps and not close(got[key], light[key], tol):
                problems.append("%s: %s %.9g, expected %.9g" % (where, key, got[key],
                                                                light[key]))
        if ("direction" in caps and light["type"] != "point"
                and not close_vector(unit(got["direction"]), unit(light["direction"]), tol)):
            problems.append("%s: direction %s, expected %s" % (
                where, fmt(unit(got["direction"])), fmt(unit(light["direction"]))))
    return problems


def compare_images(expected, actual):
    """`actual`: file base name -> the embedded bytes the importer read, or, for importers that
    keep embedded images without their names, the list of those bytes (an image then passes
    when one of them is its bytes)."""
    import hashlib
    problems = []
    for image in expected:
        name = image["file"]
        if isinstance(actual, list):
            got = next((blob for blob in actual
                        if hashlib.sha256(blob).hexdigest() == image["sha256"]),
                       actual[0] if len(actual) == 1 else None)
        else:
            got = actual.get(name)
        if got is None:
            problems.append("image %r: the importer read no embedded bytes" % name)
            continue
        if len(got) != image["size"] or hashlib.sha256(got).hexdigest() != image["sha256"]:
            problems.append("image %r: %d embedded bytes differ from the %d of the source"
                            % (name, len(got), image["size"]))
    return problems


def number(value, what):
    if not isinstance(value, (int, float)) or isinstance(value, bool):
        raise ExpectationError("%s must be a number" % what)
    return float(value)


def parse_material(m, index):
    what = "materials[%d]" % index
    entry = {"name": m["name"]}
    for key in ("diffuse", "specular"):
        if key in m:
            entry[key] = vector(m[key], "%s.%s" % (what, key))
    for key in ("shininess", "opacity", "metallic"):
        if key in m:
            entry[key] = number(m[key], "%s.%s" % (what, key))
    if "textures" in m:
        check_keys(m["textures"], set(TEXTURE_CHANNELS), what + ".textures")
        entry["textures"] = {}
        for channel, texture in m["textures"].items():
            where = "%s.textures.%s" % (what, channel)
            check_keys(texture, TEXTURE_KEYS, where)
            if not isinstance(texture.get("file"), str) or not texture["file"]:
                raise ExpectationError("%s.file must be the image's path" % where)
            entry["textures"][channel] = {
                "file": texture["file"],
                "offset": vector(texture.get("offset", [0, 0]), where + ".offset", 2),
                "scale": vector(texture.get("scale", [1, 1]), where + ".scale", 2),
            }
    return entry


def parse_animation(anim, nodes, where="animation"):
    check_keys(anim, ANIMATION_KEYS, where)
    stack = anim.get("stack")
    if stack is not None and not isinstance(stack, str):
        raise ExpectationError("%s.stack must be a name" % where)
    length = anim.get("length")
    if length is not None and (not isinstance(length, (int, float)) or isinstance(length, bool)
                               or length < 0):
        raise ExpectationError("%s.length must be a number of seconds" % where)
    by_name = {}
    for n in nodes:
        by_name.setdefault(n["name"], []).append(n)
    samples = []
    for i, sample in enumerate(anim.get("samples", [])):
        what = "%s.samples[%d]" % (where, i)
        check_keys(sample, SAMPLE_KEYS, what)
        t = sample.get("time")
        if not isinstance(t, (int, float)) or isinstance(t, bool):
            raise ExpectationError("%s.time must be a number of seconds" % what)
        values = {}
        for name, value in sample.get("nodes", {}).items():
            check_keys(value, SAMPLE_NODE_KEYS, "%s.nodes.%s" % (what, name))
            if len(by_name.get(name, [])) != 1:
                raise ExpectationError("%s names %r, which is not exactly one node"
                                       % (what, name))
            node = by_name[name][0]
            sampled = dict(node)
            for key in SAMPLE_TRANSFORM_KEYS:
                sampled[key] = vector(value.get(key, node[key]), "%s.nodes.%s.%s"
                                      % (what, name, key))
            weights = value.get("shape_weights")
            if weights is not None:
                if not isinstance(weights, dict) or not all(
                        isinstance(w, (int, float)) and not isinstance(w, bool)
                        for w in weights.values()):
                    raise ExpectationError("%s.nodes.%s.shape_weights must map shape names to "
                                           "weights in percent" % (what, name))
                sampled["shape_weights"] = {k: float(w) for k, w in weights.items()}
            sampled["local"] = local_matrix(sampled)
            values[id(node)] = sampled
        samples.append({"time": float(t), "nodes": values})
    return {"stack": stack, "length": None if length is None else float(length),
            "samples": samples}


def index_of(value, what):
    if not isinstance(value, int) or isinstance(value, bool) or value < 0:
        raise ExpectationError("%s must be a control point index" % what)
    return value


def number_of(value, what):
    if not isinstance(value, (int, float)) or isinstance(value, bool):
        raise ExpectationError("%s must be a number" % what)
    return float(value)


def parse_deformation(given, mesh, what):
    """The per-vertex keys of a mesh: rest positions, bone weights, shape keys, bind offsets."""
    if "points" in given:
        points = given["points"]
        if not isinstance(points, list):
            raise ExpectationError("%s.points must be a list of [x, y, z]" % what)
        mesh["points"] = [vector(p, "%s.points[%d]" % (what, i)) for i, p in enumerate(points)]
    if "weights" in given:
        weights = given["weights"]
        if not isinstance(weights, dict):
            raise ExpectationError("%s.weights must map bone names to [index, weight] lists"
                                   % what)
        mesh["weights"] = {}
        for bone, pairs in weights.items():
            where = "%s.weights.%s" % (what, bone)
            if not isinstance(pairs, list) or not all(
                    isinstance(p, list) and len(p) == 2 for p in pairs):
                raise ExpectationError("%s must be a list of [index, weight]" % where)
            table = {}
            for i, w in pairs:
                table[index_of(i, where)] = number_of(w, where)
            mesh["weights"][bone] = table
    if "shape_points" in given:
        shapes = given["shape_points"]
        if not isinstance(shapes, dict) or "points" not in mesh:
            raise ExpectationError("%s.shape_points must map shape names to [index, x, y, z] "
                                   "lists, beside points" % what)
        mesh["shape_points"] = {}
        for name, entries in shapes.items():
            where = "%s.shape_points.%s" % (what, name)
            target = [list(p) for p in mesh["points"]]
            for entry in entries if isinstance(entries, list) else [None]:
                if not isinstance(entry, list) or len(entry) != 4:
                    raise ExpectationError("%s must be a list of [index, x, y, z]" % where)
                i = index_of(entry[0], where)
                if i >= len(target):
                    raise ExpectationError("%s: index %d past the points" % (where, i))
                target[i] = vector(entry[1:], where)
            mesh["shape_points"][name] = target
    if "bone_offsets" in given:
        offsets = given["bone_offsets"]
        if not isinstance(offsets, dict):
            raise ExpectationError("%s.bone_offsets must map bone names to 16 numbers" % what)
        mesh["bone_offsets"] = {bone: vector(m, "%s.bone_offsets.%s" % (what, bone), 16)
                                for bone, m in offsets.items()}


def parse_node(n, index):
    what = "nodes[%d]" % index
    check_keys(n, NODE_KEYS, what)
    if not isinstance(n.get("name"), str):
        raise ExpectationError("%s.name must be a string" % what)
    what = "node %r" % n["name"]
    if "parent" in n and n["parent"] is not None and not isinstance(n["parent"], str):
        raise ExpectationError("%s: parent must be a name or null" % what)
    node = {
        "name": n["name"],
        "id": n.get("id", None),
        "parent_ref": n.get("parent"),
        "type": n.get("type", "null"),
        "rotation_order": n.get("rotation_order", "XYZ"),
        "names": n.get("names", {}),
    }
    if node["type"] not in NODE_TYPES:
        raise ExpectationError("%s: type must be one of %s" % (what, ", ".join(NODE_TYPES)))
    if node["rotation_order"] not in ROTATION_ORDERS:
        raise ExpectationError("%s: rotation_order must be one of %s"
                               % (what, ", ".join(ROTATION_ORDERS)))
    check_keys(node["names"], set(IMPORTERS), what + ".names")
    defaults = {"translation": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
                "pre_rotation": [0, 0, 0], "post_rotation": [0, 0, 0],
                "rotation_offset": [0, 0, 0], "rotation_pivot": [0, 0, 0],
                "scaling_offset": [0, 0, 0], "scaling_pivot": [0, 0, 0]}
    for key, default in defaults.items():
        node[key] = vector(n.get(key, default), "%s.%s" % (what, key))
    node["has_pivots"] = any(key in n for key in (
        "pre_rotation", "post_rotation", "rotation_offset", "rotation_pivot", "scaling_offset",
        "scaling_pivot"))
    if "mesh" in n:
        check_keys(n["mesh"], MESH_KEYS, what + ".mesh")
        mesh = {}
        for key in ("vertices", "polygons", "triangles"):
            if key in n["mesh"]:
                mesh[key] = count(n["mesh"][key], "%s.mesh.%s" % (what, key))
        if "materials" in n["mesh"]:
            mats = n["mesh"]["materials"]
            if not isinstance(mats, list) or not all(isinstance(m, str) for m in mats):
                raise ExpectationError("%s.mesh.materials must be a list of names" % what)
            mesh["materials"] = list(mats)
        if "bounds" in n["mesh"]:
            b = n["mesh"]["bounds"]
            if not isinstance(b, list) or len(b) != 2:
                raise ExpectationError("%s.mesh.bounds must be [[min xyz], [max xyz]]" % what)
            mesh["bounds"] = [vector(b[0], what + ".mesh.bounds[0]"),
                              vector(b[1], what + ".mesh.bounds[1]")]
        for key in ("uv_sets", "shapes"):
            if key in n["mesh"]:
                names = n["mesh"][key]
                if not isinstance(names, list) or not all(isinstance(m, str) for m in names):
                    raise ExpectationError("%s.mesh.%s must be a list of names" % (what, key))
                mesh[key] = list(names)
        if "normals" in n["mesh"]:
            if not isinstance(n["mesh"]["normals"], bool):
                raise ExpectationError("%s.mesh.normals must be true or false" % what)
            mesh["normals"] = n["mesh"]["normals"]
        if "color_sets" in n["mesh"]:
            mesh["color_sets"] = count(n["mesh"]["color_sets"], what + ".mesh.color_sets")
        if "skin" in n["mesh"]:
            skin = n["mesh"]["skin"]
            if not isinstance(skin, dict):
                raise ExpectationError("%s.mesh.skin must map bone names to vertex counts"
                                       % what)
            mesh["skin"] = {bone: count(c, "%s.mesh.skin.%s" % (what, bone))
                            for bone, c in skin.items()}
        if "world_points" in n["mesh"]:
            points = n["mesh"]["world_points"]
            if not isinstance(points, list):
                raise ExpectationError("%s.mesh.world_points must be a list of [x, y, z]" % what)
            mesh["world_points"] = [vector(v, "%s.mesh.world_points[%d]" % (what, i))
                                    for i, v in enumerate(points)]
        if "shape_values" in n["mesh"]:
            values = n["mesh"]["shape_values"]
            if not isinstance(values, dict):
                raise ExpectationError("%s.mesh.shape_values must map shape names to values"
                                       % what)
            mesh["shape_values"] = {name: number(v, "%s.mesh.shape_values.%s" % (what, name))
                                    for name, v in values.items()}
        if "geometry" in n["mesh"]:
            mesh["geometry"] = parse_geometry(n["mesh"]["geometry"], what + ".mesh.geometry")
        parse_deformation(n["mesh"], mesh, what + ".mesh")
        node["mesh"] = mesh
        if node["type"] != "mesh":
            raise ExpectationError("%s has a mesh but its type is %r" % (what, node["type"]))
    else:
        node["mesh"] = None
    node["local"] = local_matrix(node)
    return node


def rows(value, width, what, count_wanted=None):
    if not isinstance(value, list):
        raise ExpectationError("%s must be a list" % what)
    result = [vector(v, "%s[%d]" % (what, i), width) for i, v in enumerate(value)]
    if count_wanted is not None and len(result) != count_wanted:
        raise ExpectationError("%s has %d entries, expected one per control point (%d)"
                               % (what, len(result), count_wanted))
    return result


def parse_geometry(g, what):
    """Per control point values and the triangles' corners, as the host sent them."""
    check_keys(g, GEOMETRY_KEYS, what)
    if "positions" not in g or "triangles" not in g:
        raise ExpectationError("%s needs positions and triangles" % what)
    positions = rows(g["positions"], 3, what + ".positions")
    points = len(positions)
    triangles = []
    for i, t in enumerate(g["triangles"] if isinstance(g["triangles"], list) else [None]):
        if (not isinstance(t, list) or len(t) != 3
                or not all(isinstance(c, int) and not isinstance(c, bool) and 0 <= c < points
                           for c in t)):
            raise ExpectationError("%s.triangles[%d] must be three control point indices"
                                   % (what, i))
        triangles.append(list(t))
    geometry = {"positions": positions, "triangles": triangles, "normals": None, "uvs": [],
                "colors": None, "triangle_materials": None,
                "tolerance": float(g.get("tolerance", GEOMETRY_TOLERANCE))}
    geometry["normal_tolerance"] = number(g.get("normal_tolerance", geometry["tolerance"]),
                                          what + ".normal_tolerance")
    if "normals" in g:
        geometry["normals"] = rows(g["normals"], 3, what + ".normals", points)
    if "uvs" in g:
        if not isinstance(g["uvs"], dict):
            raise ExpectationError("%s.uvs must map UV set names to values" % what)
        geometry["uvs"] = [(name, rows(values, 2, "%s.uvs.%s" % (what, name), points))
                           for name, values in g["uvs"].items()]
    if "colors" in g:
        geometry["colors"] = rows(g["colors"], 4, what + ".colors", points)
    if "triangle_materials" in g:
        mats = g["triangle_materials"]
        if (not isinstance(mats, list) or len(mats) != len(triangles)
                or not all(isinstance(m, int) and not isinstance(m, bool) for m in mats)):
            raise ExpectationError("%s.triangle_materials must hold one index per triangle"
                                   % what)
        geometry["triangle_materials"] = list(mats)
    return geometry


def resolve_parents(nodes):
    by_id = {n["id"]: n for n in nodes if n["id"] is not None}
    if len(by_id) != len([n for n in nodes if n["id"] is not None]):
        raise ExpectationError("node ids must be unique")
    by_name = {}
    for n in nodes:
        by_name.setdefault(n["name"], []).append(n)
    for n in nodes:
        ref = n["parent_ref"]
        n["children"] = []
        if ref is None:
            n["parent"] = None
        elif ref in by_id:
            n["parent"] = by_id[ref]
        elif len(by_name.get(ref, [])) == 1:
            n["parent"] = by_name[ref][0]
        elif ref in by_name:
            raise ExpectationError("node %r: parent name %r is not unique; give the nodes ids"
                                   % (n["name"], ref))
        else:
            raise ExpectationError("node %r: parent %r is not among the nodes" % (n["name"], ref))
    for n in nodes:
        if n["parent"] is not None:
            n["parent"]["children"].append(n)
    for n in nodes:  # a cycle would never reach a root
        seen, p = set(), n
        while p is not None:
            if id(p) in seen:
                raise ExpectationError("node %r is part of a parent cycle" % n["name"])
            seen.add(id(p))
            p = p["parent"]


def local_matrix(node):
    """The node's local matrix as FBX composes it from its transform properties.

    T * Roff * Rp * Rpre * R * Rpost^-1 * Rp^-1 * Soff * Sp * S * Sp^-1, with pre- and
    post-rotation always in XYZ order.
    """
    rp = translation_matrix(node["rotation_pivot"])
    sp = translation_matrix(node["scaling_pivot"])
    return mat_chain(
        translation_matrix(node["translation"]),
        translation_matrix(node["rotation_offset"]),
        rp,
        euler_matrix(node["pre_rotation"]),
        euler_matrix(node["rotation"], node["rotation_order"]),
        mat_inverse(euler_matrix(node["post_rotation"])),
        mat_inverse(rp),
        translation_matrix(node["scaling_offset"]),
        sp,
        scale_matrix(node["scale"]),
        mat_inverse(sp),
    )


def axis_conversion_to_blender(expected_scene):
    """Rotation (4x4) that takes the file's axes to Blender's (Z up, -Y front, X right).

    This is the conversion Blender's FBX importer applies to the scene's top-level objects
    when the file's axis system is one of the 24 right-handed ones; for any other it applies
    none.
    """
    up, front, coord = expected_scene["up"], expected_scene["front"], expected_scene["coord"]
    m = identity()
    for (axis, sign), target in ((coord, (1, 0, 0)), (up, (0, 0, 1)), (front, (0, -1, 0))):
        for i in range(3):
            m[i][axis] = sign * target[i]
    if det3(m) < 0:  # left-handed file axes: Blender leaves them alone
        return identity()
    return m


# ----------------------------------------------------------------------------------------
# What an importer produced


class ActualNode:
    """One node as an importer presents it, its local matrix in the FBX file's space."""

    def __init__(self, name, local, kind, helper=False):
        self.name = name
        self.local = local
        self.kind = kind  # the importer's word for it ("mesh", "bone", "empty", ...) or None
        self.helper = helper  # importer-made node that the file does not contain
        self.children = []
        self.parent = None
        self.mesh = None  # dict with any of vertices, polygons, triangles, materials, bounds
        self.check_scale = True
        self.rotation_tolerance = None  # degrees; None means the scene's tolerance

    def add(self, child):
        child.parent = self
        self.children.append(child)
        return child


def fmt(values):
    return "(" + ", ".join("%.6g" % v for v in values) + ")"


def close(a, e, tol):
    return abs(a - e) <= tol * max(1.0, abs(e))


def compare_transform(node, actual, tol):
    problems = []
    expected_m = node["local"]
    signs = [1 if v >= 0 else -1 for v in node["scale"]] if not node["has_pivots"] else [1, 1, 1]
    e_t, e_r, e_s = decompose(expected_m, signs)
    a_t, a_r, a_s = decompose(actual.local, signs)
    label = "local matrix translation" if node["has_pivots"] else "translation"
    if not all(close(a, e, tol) for a, e in zip(a_t, e_t)):
        problems.append("%s %s, expected %s" % (label, fmt(a_t), fmt(e_t)))
    if actual.check_scale:
        if not all(close(a, e, tol) for a, e in zip(a_s, e_s)):
            problems.append("scale %s, expected %s" % (fmt(a_s), fmt(e_s)))
        elif (det3(actual.local) < 0) != (det3(expected_m) < 0):
            problems.append("mirroring differs (determinant sign)")
    angle = rotation_difference_degrees(a_r, e_r)
    rotation_tol = max(tol, actual.rotation_tolerance or 0.0)
    if angle > rotation_tol:
        e_angles = node["rotation"] if not node["has_pivots"] else euler_xyz(e_r)
        if node["rotation_order"] == "XYZ" and not node["has_pivots"]:
            problems.append("rotation %s, expected %s (off by %.3g degrees)"
                            % (fmt(euler_xyz(a_r, e_angles)), fmt(e_angles), angle))
        else:
            problems.append("rotation off by %.3g degrees" % angle)
    if not problems:
        # Rotation, scale and mirroring agree; what is left is shear, which none of them sees.
        scales = e_s if actual.check_scale else [1.0 if v >= 0 else -1.0 for v in e_s]
        limit = max(tol, math.radians(rotation_tol)) * max(1.0, *[abs(v) for v in scales])
        worst = 0.0
        for j in range(3):
            a_col = column(actual.local, j)
            if not actual.check_scale:
                length = math.sqrt(sum(c * c for c in a_col)) or 1.0
                a_col = [c / length for c in a_col]
            for i in range(3):
                worst = max(worst, abs(a_col[i] - e_r[i][j] * scales[j]))
        if worst > limit:
            problems.append("local matrix is sheared or otherwise off by %.3g" % worst)
    return problems


def transform_distance(node, actual):
    """A rough measure of how far an actual node's transform is from the expected one."""
    return sum(abs(a - e) for ra, re_ in zip(actual.local[:3], node["local"][:3])
               for a, e in zip(ra, re_))


def compare_mesh(expected, actual, tol, importer_caps):
    problems = []
    if actual is None:
        return ["has no mesh"]
    for key in ("vertices", "polygons", "triangles"):
        if key in expected and key in importer_caps and actual.get(key) != expected[key]:
            problems.append("%s %s, expected %d" % (key, actual.get(key), expected[key]))
    if "materials" in expected and "materials" in importer_caps:
        got = actual.get("materials", [])
        if importer_caps["materials"] == "ordered":
            if got != expected["materials"]:
                problems.append("materials %s, expected %s" % (got, expected["materials"]))
        elif importer_caps["materials"] == "used_in_order":
            # The materials used, in the order of the slots they fill.
            slots = iter(expected["materials"])
            if not got and expected["materials"] or not all(m in slots for m in got):
                problems.append("materials %s, expected in the order of %s"
                                % (got, expected["materials"]))
        elif not got and expected["materials"] or not set(got) <= set(expected["materials"]):
            problems.append("materials %s, expected among %s" % (got, expected["materials"]))
    if "uv_sets" in expected and "uv_sets" in importer_caps:
        got = actual.get("uv_sets")
        if importer_caps["uv_sets"] == "names":
            if got != expected["uv_sets"]:
                problems.append("UV sets %s, expected %s" % (got, expected["uv_sets"]))
        elif got != len(expected["uv_sets"]):
            problems.append("%s UV sets, expected %d" % (got, len(expected["uv_sets"])))
    for key, label in (("normals", "normals"), ("color_sets", "colour sets")):
        if key in expected and key in importer_caps and actual.get(key) != expected[key]:
            problems.append("%s %s, expected %s" % (label, actual.get(key), expected[key]))
    if "skin" in expected and "skin" in importer_caps:
        got = actual.get("skin", {})
        if importer_caps["skin"] == "counts":
            if got != expected["skin"]:
                problems.append("skin weights %s, expected %s"
                                % (sorted(got.items()), sorted(expected["skin"].items())))
        elif sorted(got) != sorted(expected["skin"]):
            problems.append("skin bones %s, expected %s" % (sorted(got), sorted(expected["skin"])))
        if expected["skin"] and actual.get("skinned_by", True) is None:
            problems.append("not deformed by an armature")
    if "shapes" in expected and "shapes" in importer_caps:
        if actual.get("shapes", []) != expected["shapes"]:
            problems.append("shapes %s, expected %s" % (actual.get("shapes", []),
                                                        expected["shapes"]))
    if "world_points" in expected and "world_points" in importer_caps:
        # The deformed mesh in the file's world space, vertex by vertex.
        got = actual.get("world_points") or []
        if len(got) != len(expected["world_points"]):
            problems.append("%d deformed vertices, expected %d"
                            % (len(got), len(expected["world_points"])))
        else:
            off = [(i, g, e) for i, (g, e) in enumerate(zip(got, expected["world_points"]))
                   if not all(close(a, b, tol) for a, b in zip(g, e))]
            for i, g, e in off[:GEOMETRY_PROBLEM_LIMIT]:
                problems.append("deformed vertex %d in the world at %s, expected %s"
                                % (i, fmt(g), fmt(e)))
    if "shape_values" in expected and "shape_values" in importer_caps:
        got = actual.get("shape_values", {})
        for name, value in sorted(expected["shape_values"].items()):
            v = got.get(name)
            if v is None or abs(v - value) > WEIGHT_TOLERANCE:
                problems.append("shape %r value %s, expected %.9g"
                                % (name, "%.9g" % v if v is not None else None, value))
    if "geometry" in expected and "geometry" in importer_caps:
        for p in compare_geometry(expected["geometry"], actual.get("geometry"),
                                  importer_caps["geometry"]):
            problems.append("geometry " + p)
    problems += compare_deformation(expected, actual, tol, importer_caps)
    if "bounds" in expected and "bounds" in importer_caps:
        got = actual.get("bounds")
        if got is None:
            problems.append("has no vertices, expected bounds %s" % expected["bounds"])
        elif not all(close(a, e, tol) for g, x in zip(got, expected["bounds"])
                     for a, e in zip(g, x)):
            problems.append("bounds %s..%s, expected %s..%s" % (
                fmt(got[0]), fmt(got[1]), fmt(expected["bounds"][0]), fmt(expected["bounds"][1])))
    return problems


def expected_corner(geometry, point):
    return {
        "position": geometry["positions"][point],
        "index": point,
        "normal": geometry["normals"][point] if geometry["normals"] is not None else None,
        "uvs": [values[point] for _, values in geometry["uvs"]],
        "color": geometry["colors"][point] if geometry["colors"] is not None else None,
    }


def corner_problems(expected, actual, tol, caps, normal_tol=None):
    """What differs at one triangle corner; positions are compared by the caller."""
    normal_tol = tol if normal_tol is None else normal_tol
    problems = []
    if caps.get("indices") and actual.get("index") != expected["index"]:
        problems.append("control point %s, expected %d" % (actual.get("index"), expected["index"]))
    if expected["normal"] is not None and caps.get("normals"):
        got = actual.get("normal")
        if got is None or not all(close(a, e, normal_tol)
                                  for a, e in zip(got, expected["normal"])):
            problems.append("normal %s, expected %s"
                            % (fmt(got) if got else None, fmt(expected["normal"])))
    if caps.get("uvs"):
        got_uvs = actual.get("uvs", [])
        for i, want in enumerate(expected["uvs"]):
            got = got_uvs[i] if i < len(got_uvs) else None
            if got is None or not all(close(a, e, tol) for a, e in zip(got, want)):
                problems.append("UV set %d %s, expected %s"
                                % (i, fmt(got) if got else None, fmt(want)))
    if expected["color"] is not None and caps.get("colors"):
        got = actual.get("color")
        # An importer that keeps red, green and blue only ("rgb") is compared on those.
        want = expected["color"][:3] if caps["colors"] == "rgb" else expected["color"]
        if (got is None or len(got) < len(want)
                or not all(close(a, e, tol) for a, e in zip(got, want))):
            problems.append("colour %s, expected %s"
                            % (fmt(got) if got else None, fmt(expected["color"])))
    return problems


def rotated(corners, start):
    return corners[start:] + corners[:start]


def positions_match(expected, actual, tol):
    return all(close(a, e, tol) for ec, ac in zip(expected, actual)
               for a, e in zip(ac["position"], ec["position"]))


def compare_geometry(expected, actual, caps):
    """Problems between the expected triangles and an importer's triangles.

    `actual` lists triangles as dicts: "corners" (three dicts with "position" and, as the
    importer gives them, "index", "normal", "uvs" (a list, one per UV set in file order) and
    "color") and "material" (the triangle's material index, or with caps "materials" ==
    "partition" any value that is equal exactly for the triangles of one material). Each
    expected triangle is paired with the importer triangle whose corners lie at the same
    positions in the same winding (any corner may come first); all values are compared with
    the geometry tolerance, relative to magnitudes above 1.
    """
    if actual is None:
        return ["gives no triangles"]
    tol = expected["tolerance"]
    normal_tol = expected["normal_tolerance"]
    problems = []
    if len(actual) != len(expected["triangles"]):
        problems.append("%d triangles, expected %d" % (len(actual), len(expected["triangles"])))
    buckets = {}
    for j, triangle in enumerate(actual):
        for start in range(3):
            key = tuple(round(c, 3) for c in triangle["corners"][start]["position"])
            buckets.setdefault(key, []).append((j, start))
    used = set()
    material_of = {}  # expected material index -> the importer's value
    for i, corners in enumerate(expected["triangles"]):
        want = [expected_corner(expected, p) for p in corners]
        key = tuple(round(c, 3) for c in want[0]["position"])
        best = None
        for j, start in buckets.get(key, []):
            if j in used:
                continue
            got = rotated(actual[j]["corners"], start)
            if not positions_match(want, got, tol):
                continue
            found = [(k, p) for k in range(3)
                     for p in corner_problems(want[k], got[k], tol, caps, normal_tol)]
            if best is None or len(found) < len(best[2]):
                best = (j, got, found)
        if best is None:
            problems.append("triangle %d at %s is missing (no triangle with those corner "
                            "positions in that winding)"
                            % (i, ", ".join(fmt(c["position"]) for c in want)))
            continue
        j, got, found = best
        used.add(j)
        for k, p in found:
            problems.append("triangle %d corner %d: %s" % (i, k, p))
        mats = expected["triangle_materials"]
        if mats is not None and caps.get("materials"):
            value = actual[j].get("material")
            if value is None:
                pass  # the importer cannot tell (Blender without material slots)
            elif caps["materials"] == "index":
                if value != mats[i]:
                    problems.append("triangle %d: material index %s, expected %d"
                                    % (i, value, mats[i]))
            else:
                material_of.setdefault(mats[i], set()).add(value)
    if expected["triangle_materials"] is not None and caps.get("materials") == "partition":
        seen = {}
        for index, values in sorted(material_of.items()):
            if len(values) != 1:
                problems.append("the triangles of material %d are split over %d groups"
                                % (index, len(values)))
            for value in values:
                if value in seen and seen[value] != index:
                    problems.append("materials %d and %d share one group" % (seen[value], index))
                seen.setdefault(value, index)
    if len(problems) > GEOMETRY_PROBLEM_LIMIT:
        problems = problems[:GEOMETRY_PROBLEM_LIMIT] + [
            "and %d more" % (len(problems) - GEOMETRY_PROBLEM_LIMIT)]
    return problems


def fmt9(values):
    return "(" + ", ".join("%.9g" % v for v in values) + ")"


def point_close(a, e, tol=POINT_TOLERANCE):
    """Absolute: the importers keep positions in floats, exact to 1e-5 below about 80 units."""
    return all(abs(x - y) <= tol for x, y in zip(a, e))


def first_mismatch(label, got, wanted, tol):
    """The first position where two point lists differ, as a problem; None when they agree."""
    if len(got) != len(wanted):
        return "%s: %d points, expected %d" % (label, len(got), len(wanted))
    for i, (a, e) in enumerate(zip(got, wanted)):
        if not point_close(a, e, tol):
            return "%s: point %d at %s, expected %s" % (label, i, fmt9(a), fmt9(e))
    return None


def compare_weights(expected, got):
    """got: bone -> {control point: weight}; problems of the first differing entries."""
    problems = []
    for bone in sorted(set(expected) | set(got)):
        want, have = expected.get(bone, {}), got.get(bone, {})
        for i in sorted(set(want) | set(have)):
            if i not in have:
                problems.append("weight of %r on point %d missing, expected %.9g"
                                % (bone, i, want[i]))
            elif i not in want:
                problems.append("weight %.9g of %r on point %d not expected" % (have[i], bone, i))
            elif abs(have[i] - want[i]) > WEIGHT_TOLERANCE:
                problems.append("weight of %r on point %d is %.9g, expected %.9g"
                                % (bone, i, have[i], want[i]))
            if len(problems) >= 5:
                return problems + ["(further weights not compared)"]
    return problems


def weights_by_position(points, got):
    """Weights that an importer gives per unrolled vertex, back on control points.

    got: bone -> list of (position, weight). Each position is matched to the control points
    at that place; a position no control point has is reported by index -1.
    """
    where = {}
    for i, p in enumerate(points):
        where.setdefault(tuple(round(c, 3) for c in p), []).append(i)
    result = {}
    for bone, entries in got.items():
        table = result.setdefault(bone, {})
        for position, weight in entries:
            candidates = [i for i in where.get(tuple(round(c, 3) for c in position), [])
                          if point_close(position, points[i])]
            index = candidates[0] if candidates else -1
            if index in table and abs(table[index] - weight) > WEIGHT_TOLERANCE:
                table[index] = float("nan")  # two different weights on one point
            else:
                table[index] = weight
    return result


def compare_deformation(expected, actual, tol, importer_caps):
    problems = []
    points = expected.get("points")
    if points is not None and "points" in importer_caps:
        got = actual.get("points", [])
        if importer_caps["points"] == "ordered":
            p = first_mismatch("rest positions", got, points, POINT_TOLERANCE)
            if p:
                problems.append(p)
        else:
            stray = [a for a in got if not any(point_close(a, e) for e in points)]
            if stray:
                problems.append("%d vertices at no expected point, first at %s"
                                % (len(stray), fmt(stray[0])))
    if "weights" in expected and "weights" in importer_caps:
        if importer_caps["weights"] == "by_index":
            got = actual.get("weights", {})
        elif points is None:
            got = {}
            problems.append("weights by position need the expected points")
        else:
            got = weights_by_position(points, actual.get("weights", {}))
        problems += compare_weights(expected["weights"], got)
    if "shape_points" in expected and "shape_points" in importer_caps:
        got = actual.get("shape_points", {})
        for name, target in expected["shape_points"].items():
            if name not in got:
                problems.append("shape key %r missing (have %s)" % (name, sorted(got)))
                continue
            p = first_mismatch("shape key %r" % name, got[name], target, POINT_TOLERANCE)
            if p:
                problems.append(p)
    if "bone_offsets" in expected and "bone_offsets" in importer_caps:
        got = actual.get("bone_offsets", {})
        for bone, matrix in sorted(expected["bone_offsets"].items()):
            have = got.get(bone)
            if have is None:
                problems.append("offset matrix of bone %r missing" % bone)
            elif not all(close(a, e, tol) for a, e in zip(have, matrix)):
                problems.append("offset matrix of bone %r is %s, expected %s"
                                % (bone, fmt(have), fmt(matrix)))
    return problems


class Matcher:
    """Matches expected nodes to an importer's tree, parent by parent."""

    def __init__(self, expected, name_of, type_ok, mesh_caps, sample=None):
        self.expected = expected
        self.sample = sample  # id(expected node) -> its values at one time; None: static check
        self.name_of = name_of  # expected node -> the name the importer gives it
        self.type_ok = type_ok  # (expected node, actual kind) -> bool
        self.mesh_caps = mesh_caps
        self.tol = expected["tolerance"]
        self.problems = []

    def children_of(self, actual, expected_children):
        """Children of an actual node, importer-made helpers dissolved into their children.

        A helper that carries the name of an expected child is taken as that child instead
        (a file may well hold a node named like an importer's helper).
        """
        wanted = {self.name_of(n) for n in expected_children}
        result = []
        for child in actual.children:
            if child.helper and child.name not in wanted:
                for grandchild in self.children_of(child, expected_children):
                    grandchild.local = mat_mul(child.local, grandchild.local)
                    result.append(grandchild)
            else:
                result.append(child)
        return result

    def match_level(self, expected_children, actual_children, where):
        remaining = list(actual_children)
        groups = {}  # the name the importer gives -> expected nodes, in file order
        for node in expected_children:
            groups.setdefault(self.name_of(node), []).append(node)
        matched = {}
        for wanted, group in groups.items():
            candidates = [a for a in remaining if a.name == wanted]
            # Several nodes may share a name: pair off the closest transforms first.
            scored = sorted((transform_distance(n, a), i, j)
                            for i, n in enumerate(group) for j, a in enumerate(candidates))
            used = set()
            for _, i, j in scored:
                if id(group[i]) not in matched and j not in used:
                    matched[id(group[i])] = candidates[j]
                    used.add(j)
                    remaining.remove(candidates[j])
        for node in expected_children:
            if id(node) in matched:
                self.check_node(node, matched[id(node)])
            elif self.sample is None or id(node) in self.sample:
                self.problems.append("node %r missing under %s%s"
                                     % (node["name"], where, self.elsewhere(node)))
        if self.sample is None:
            for extra in remaining:
                self.problems.append("unexpected node %r under %s" % (extra.name, where))

    def elsewhere(self, node):
        wanted = self.name_of(node)
        found = []

        def walk(a, path):
            for c in a.children:
                if c.name == wanted:
                    found.append(path or "the scene root")
                walk(c, repr(c.name))

        walk(self.root, "")
        return (" (found under %s)" % ", ".join(found)) if found else ""

    def check_node(self, node, actual):
        prefix = "node %r: " % node["name"]
        if self.sample is not None:
            if id(node) in self.sample:
                sampled = self.sample[id(node)]
                for p in compare_transform(sampled, actual, self.tol):
                    self.problems.append(prefix + p)
                for p in compare_shape_weights(sampled.get("shape_weights"), actual, self.tol):
                    self.problems.append(prefix + p)
            self.match_level(node["children"], self.children_of(actual, node["children"]),
                             repr(node["name"]))
            return
        for p in compare_transform(node, actual, self.tol):
            self.problems.append(prefix + p)
        if actual.kind is not None and not self.type_ok(node, actual.kind):
            self.problems.append(prefix + "imported as %s, expected %s"
                                 % (actual.kind, node["type"]))
        if node["mesh"] is not None:
            for p in compare_mesh(node["mesh"], actual.mesh, self.tol, self.mesh_caps):
                self.problems.append(prefix + "mesh " + p)
        elif node["type"] != "mesh" and actual.mesh is not None:
            self.problems.append(prefix + "has a mesh, expected none")
        self.match_level(node["children"], self.children_of(actual, node["children"]),
                         repr(node["name"]))

    def run(self, root):
        self.root = root
        roots = [n for n in self.expected["nodes"] if n["parent"] is None]
        self.match_level(roots, self.children_of(root, roots), "the scene root")
        return self.problems


def compare_shape_weights(expected, actual, tol):
    """Problems of the blend shape weights (percent) at a sample. Only importers whose mesh
    summary gives "shape_weights" can show them; a node without a mesh there fails."""
    if expected is None:
        return []
    if actual.mesh is None:
        return ["has no mesh, expected shape weights"]
    got = actual.mesh.get("shape_weights")
    if got is None:
        return []
    problems = []
    for name, weight in sorted(expected.items()):
        if name not in got:
            problems.append("shape %r missing (have %s)" % (name, sorted(got)))
        elif not close(got[name], weight, tol):
            problems.append("shape %r weight %g, expected %g" % (name, got[name], weight))
    return problems


def compare_scene(expected, root, name_of, type_ok, mesh_caps):
    """Problems found between the expected scene and an importer's tree under `root`.

    `root` stands for the FBX root node: its children are the scene's top-level nodes.
    """
    return Matcher(expected, name_of, type_ok, mesh_caps).run(root)


def compare_animation(expected, tree_at, stacks, name_of, type_ok):
    """Problems of the expected animation clips.

    tree_at(stack, seconds) gives the importer's tree posed at that time of that stack (None:
    the importer's first); stacks maps the names of the animation stacks the importer shows to
    their length in seconds (None when the importer does not tell).
    """
    if expected["animation"] is None:
        return []
    problems = []
    tol = expected["tolerance"]
    for anim in expected["animation"]:
        stack = anim["stack"]
        where = "stack %r " % stack if len(expected["animation"]) > 1 else ""
        if stack is not None and stack not in stacks:
            problems.append("animation stack %r missing (have %s)" % (stack, sorted(stacks)))
            continue
        length = stacks.get(stack) if stack is not None else None
        if anim["length"] is not None and length is not None and \
                not close(length, anim["length"], tol):
            problems.append("animation stack %r lasts %g s, expected %g s"
                            % (stack, length, anim["length"]))
        for sample in anim["samples"]:
            matcher = Matcher(expected, name_of, type_ok, {}, sample=sample["nodes"])
            for p in matcher.run(tree_at(stack, sample["time"])):
                problems.append("%sat %g s: %s" % (where, sample["time"], p))
    return problems


def compare_frame_rate(expected, rate, key_frames):
    """Problems of the scene's frame rate: `rate` is the importer's, in frames per second,
    `key_frames` every key's position in frames of that rate."""
    if expected["frame_rate"] is None:
        return []
    problems = []
    if rate is None or abs(rate - expected["frame_rate"]) > 1e-6 * expected["frame_rate"]:
        problems.append("scene frame rate %s, expected %.9g"
                        % ("%.9g" % rate if rate is not None else None, expected["frame_rate"]))
    off = [f for f in key_frames if abs(f - round(f)) > WHOLE_FRAME_TOLERANCE]
    if off:
        problems.append("%d of %d keys lie between frames, first at frame %.6f"
                        % (len(off), len(key_frames), off[0]))
    if not key_frames:
        problems.append("no keys to place on frames")
    return problems


def same_image(actual, expected):
    """Image paths relative to the FBX file's folder, as the adapters hand them over."""
    return (actual or "").replace("\\", "/") == expected


def compare_textures(name, expected, actual, tol, slots):
    """Textures of one material. `slots` maps each expected channel to the importer's slot
    that shows it (two channels may share one slot); `actual` maps slots to dicts with
    "file" and optionally "offset" and "scale"."""
    problems = []
    wanted = {}
    for channel, texture in expected.items():
        wanted.setdefault(slots[channel], []).append((channel, texture))
    for slot, texture in sorted(actual.items()):
        if slot not in wanted:
            problems.append("material %r: unexpected %s texture %r" % (name, slot,
                                                                      texture.get("file")))
    for slot, candidates in sorted(wanted.items()):
        got = actual.get(slot)
        label = "/".join(c for c, _ in candidates)
        if got is None:
            problems.append("material %r: no %s texture, expected %r"
                            % (name, label, candidates[0][1]["file"]))
            continue
        matching = [t for _, t in candidates if same_image(got.get("file"), t["file"])]
        if not matching:
            problems.append("material %r: %s texture %r, expected %r"
                            % (name, label, got.get("file"), candidates[0][1]["file"]))
            continue
        for key in ("offset", "scale"):
            if key in got and not all(close(a, e, tol) for a, e in zip(got[key],
                                                                        matching[0][key])):
                problems.append("material %r: %s texture %s %s, expected %s"
                                % (name, label, key, fmt(got[key]), fmt(matching[0][key])))
    return problems


def compare_materials(expected, actual, tol, caps=None):
    """actual: name -> dict with any of "diffuse", "specular", "shininess", "opacity" and
    "textures" (slot -> texture); returns problems. `caps` names what the importer shows:
    the value keys, and under "textures" the slot of each channel; None means diffuse only."""
    caps = caps if caps is not None else {"diffuse": True}
    problems = []
    for m in expected["materials"]:
        got = actual.get(m["name"])
        if got is None:
            problems.append("material %r missing (have %s)" % (m["name"], sorted(actual)))
            continue
        for key in ("diffuse", "specular"):
            if key in m and caps.get(key):
                d = got.get(key)
                if d is None or not all(close(a, e, tol) for a, e in zip(d, m[key])):
                    problems.append("material %r: %s %s, expected %s"
                                    % (m["name"], key, fmt(d) if d else None, fmt(m[key])))
        for key in ("shininess", "opacity", "metallic"):
            if key in m and caps.get(key):
                v = got.get(key)
                if v is None or not close(v, m[key], tol):
                    problems.append("material %r: %s %s, expected %.9g"
                                    % (m["name"], key, "%.9g" % v if v is not None else None,
                                       m[key]))
        if "textures" in m and caps.get("textures"):
            problems += compare_textures(m["name"], m["textures"], got.get("textures", {}), tol,
                                         caps["textures"])
    return problems
