#!/usr/bin/env python3
"""glTF cases converted by vkfbx-convert and opened in Blender, assimp and (the ASCII files)
three.js, each compared with what the glTF file describes (gltfeval.py evaluates it).

usage: check_in_importers.py CONVERTER FBXDUMP SCRATCH_FOLDER [CASE...]

The cases are written by gltffixtures.py, one by Blender's own glTF exporter
(blender_scenes.py). What is compared, within the tolerances below:
- skins: world rest positions of the skinned vertices, bone heads at rest (the joints'
  bind-time places) and both again at five times of the clip; each cluster's
  "TransformLink" against the joint's bind-time global matrix (the project's record reader);
- texture transforms: every corner's texture coordinate as the base colour image samples it;
- flat shading: every corner's normal against its face's;
- emission: the emissive image and metallic 0;
- default morph weights: the shape key values and the morphed positions;
- clips: the scene's frame rate, every key on a whole frame and the animated world position;
- names: the objects' names; a missing image: converted without it; a .bin only in the
  working folder: refused.
Needs Blender 3.4, assimp and node with three (see tests/importers/install_importers.sh).
"""
import json
import math
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "importers"))
import fbxtree  # noqa: E402
import gltfeval  # noqa: E402
import gltffixtures as fx  # noqa: E402
import gltfmath as gm  # noqa: E402
from compare_in_blender import blender  # noqa: E402

POSITION = 1e-4   # metres: skinned and animated positions, bone heads
LINK = 1e-6       # "TransformLink" elements
UV = 1e-5
NORMAL = 1e-4     # Blender keeps custom normals as two 16-bit angles
VALUE = 1e-4      # shape key values, metallic
FRAME = 1e-3      # frames: keys must lie on whole frames
FIVE_TIMES = [0.2, 0.4, 0.6, 0.8, 1.0]
# Where Blender's 24 fps keys and the converter's 30 fps frames meet.
SIXTHS = [1 / 6, 2 / 6, 3 / 6, 4 / 6, 5 / 6]


class Case:
    def __init__(self, name, build, checks, args=(), times=(), blender_scene=None, cwd=None):
        self.name, self.build, self.checks = name, build, checks
        self.args, self.times, self.blender_scene, self.cwd = list(args), list(times), blender_scene, cwd
        self.slug = re.sub(r"\W+", "_", name).strip("_")


def gltf_case(builder):
    def write(folder, name):
        doc, data = builder()
        return fx.write_gltf(folder, name, doc, data)
    return write


def missing_image(folder, name):
    doc, data = fx.triangle_scene("external")
    return fx.write_gltf(folder, name, doc, data)  # red.png is never written


def bin_in_working_folder(folder, name):
    doc, data = fx.triangle_scene("embedded")
    path = fx.write_gltf(folder, name, doc, data)
    os.makedirs(os.path.join(folder, "cwd"), exist_ok=True)
    os.replace(os.path.join(folder, name + ".bin"), os.path.join(folder, "cwd", name + ".bin"))
    return path


CASES = [
    Case("skeleton under a moved frame", gltf_case(lambda: fx.skinned_scene(True)),
         ["skin"], times=FIVE_TIMES),
    Case("skeleton under a moved frame under another", gltf_case(lambda: fx.skinned_scene(True, True)),
         ["skin"], times=FIVE_TIMES),
    Case("skeleton under the scene root", gltf_case(lambda: fx.skinned_scene(False)),
         ["skin"], times=FIVE_TIMES),
    Case("Blender-made rig moved", None, ["skin"], times=SIXTHS, blender_scene="moved_rig"),
    Case("quantized UVs with a transform", gltf_case(lambda: fx.texture_transform_scene("quantized")),
         ["uv"]),
    Case("tiled texture", gltf_case(lambda: fx.texture_transform_scene("tiled")), ["uv"]),
    Case("differing texture transforms on one UV set",
         gltf_case(lambda: fx.texture_transform_scene("differing")), ["uv_placement"]),
    Case("emissive map with factor 1", gltf_case(fx.emissive_scene), ["emission"]),
    Case("mesh without normals", gltf_case(fx.flat_box_scene), ["normals"]),
    Case("morph with default weights", gltf_case(fx.default_weights_scene), ["shape_values"],
         times=[0.0]),
    Case("24 fps clip", gltf_case(fx.clip_scene), ["clip"], ["--fps", "24"], FIVE_TIMES),
    Case("25 fps clip", gltf_case(fx.clip_scene), ["clip"], ["--fps", "25"], FIVE_TIMES),
    # The clip's end (1 s) is no frame at this rate: compared at whole frames.
    Case("29.97 fps clip", gltf_case(fx.clip_scene), ["clip"], ["--fps", "29.97"],
         [k * 1001 / 30000 for k in (6, 12, 18, 24, 29)]),
    Case("30 fps clip", gltf_case(fx.clip_scene), ["clip"], [], FIVE_TIMES),
    Case("60 fps clip", gltf_case(fx.clip_scene), ["clip"], ["--fps", "60"], FIVE_TIMES),
    Case("unnamed nodes", gltf_case(fx.unnamed_scene), ["names"]),
    Case("missing image", missing_image, ["missing_image"]),
    Case(".bin only in the working folder", bin_in_working_folder, ["refused"], cwd="cwd"),
]


class Report:
    def __init__(self):
        self.problems = []
        self.worst = {}

    def near(self, what, difference, tolerance):
        # "posed positions: assimp t=0.200" counts towards "posed positions (assimp)".
        head, _, tail = what.partition(": ")
        key = "%s (%s)" % (head, tail.split(" ")[0]) if tail else head
        self.worst[key] = max(self.worst.get(key, 0.0), difference)
        if not difference <= tolerance:
            self.problems.append("%s: off by %.3g (tolerance %g)" % (what, difference, tolerance))

    def same(self, what, actual, expected):
        if actual != expected:
            self.problems.append("%s: %r, the glTF gives %r" % (what, actual, expected))


def distance(a, b):
    return math.sqrt(sum((x - y) ** 2 for x, y in zip(a, b)))


def to_blender(p):
    """glTF's (and the file's) Y-up coordinates in Blender's Z-up world."""
    return [p[0], -p[2], p[1]]


def nearest(point, candidates):
    return min(range(len(candidates)), key=lambda i: distance(point, candidates[i]))


def set_distance(actual, expected):
    """The largest distance from a point of either set to the nearest of the other."""
    if not actual or not expected:
        return math.inf
    return max(max(distance(p, expected[nearest(p, expected)]) for p in actual),
               max(distance(q, actual[nearest(q, actual)]) for q in expected))


def corner_key(points, point):
    """A triangle corner by its triangle's corner positions and its own (mm grid)."""
    grid = lambda p: tuple(round(c, 3) + 0.0 for c in p)  # noqa: E731
    return tuple(sorted(grid(p) for p in points)), grid(point)


# -- What the glTF describes ---------------------------------------------------------------

def frame_names(g):
    names = {}
    for i, node in enumerate(g.nodes):
        mesh_name = g.doc["meshes"][node["mesh"]].get("name") if "mesh" in node else None
        names[i] = node.get("name") or mesh_name or "node%d" % i
    return names


def skinned_nodes(g):
    return [i for i, n in enumerate(g.nodes) if "skin" in n and "mesh" in n]


def expected_skin(g, node, times):
    anim = g.animation()
    primitives = g.primitives(g.nodes[node]["mesh"])
    skin = g.doc["skins"][g.nodes[node]["skin"]]
    names = frame_names(g)
    rest = [p for prim in primitives for p in g.world_positions(node, prim)]
    posed = [[p for prim in primitives for p in g.world_positions(node, prim, anim, t)] for t in times]
    heads = {names[j]: [m[r][3] for r in range(3)] for j, m in g.bind_globals(skin).items()}
    posed_heads = [{names[j]: [g.world(j, anim, t)[r][3] for r in range(3)] for j in skin["joints"]}
                   for t in times]
    return rest, posed, heads, posed_heads


def expected_corners(g, node, value):
    """{corner key: value(primitive, triangle, corner)} in glTF space."""
    world = g.world(node)
    result = {}
    for prim in g.primitives(g.nodes[node]["mesh"]):
        positions = [gm.transform_point(world, p) for p in g.accessor(prim["attributes"]["POSITION"])]
        for triangle in g.triangles(prim):
            points = [positions[i] for i in triangle]
            for k, i in enumerate(triangle):
                result[corner_key(points, positions[i])] = value(prim, triangle, k, points)
    return result


def expected_uvs(g, node):
    material = g.doc["materials"][0]
    transform = g.texture_transform(material["pbrMetallicRoughness"]["baseColorTexture"])

    def value(prim, triangle, k, points):
        uv = gltfeval.apply_uv(transform, g.accessor(prim["attributes"]["TEXCOORD_0"])[triangle[k]])
        return [uv[0], 1 - uv[1]]  # FBX's and the importers' V runs up
    return expected_corners(g, node, value)


def expected_normals(g, node):
    return expected_corners(g, node, lambda prim, tri, k, points: gltfeval.face_normal(*points))


def mesh_nodes(g):
    return [i for i, n in enumerate(g.nodes) if "mesh" in n]


# -- Blender ---------------------------------------------------------------------------------

def blender_mesh(result, name):
    meshes = result.get("meshes", {})
    return meshes.get(name)


def compare_skin_blender(report, g, result, times):
    names = frame_names(g)
    for node in skinned_nodes(g):
        rest, posed, heads, posed_heads = expected_skin(g, node, times)
        mesh = blender_mesh(result, names[node])
        if mesh is None:
            report.problems.append("Blender: no mesh %s among %s" % (names[node], sorted(result["meshes"])))
            continue
        expected_rest = [to_blender(p) for p in rest]
        report.near("rest positions: Blender", set_distance(mesh["vertices"], expected_rest), POSITION)
        pairs = [nearest(p, expected_rest) for p in mesh["vertices"]]
        bones = {b: h for arm in result["bones"].values() for b, h in arm.items()}
        for bone, head in heads.items():
            if bone not in bones:
                report.problems.append("Blender: no bone %s" % bone)
                continue
            report.near("rest bone heads: Blender %s" % bone, distance(bones[bone], to_blender(head)), POSITION)
        for t, sample, expected, expected_heads in zip(times, result["samples"], posed, posed_heads):
            vertices = sample["meshes"].get(names[node], {}).get("vertices", [])
            worst = max((distance(v, to_blender(expected[j])) for v, j in zip(vertices, pairs)), default=math.inf)
            report.near("posed positions: Blender t=%.3f" % t, worst, POSITION)
            posed_bones = {b: h for arm in sample["bones"].values() for b, h in arm.items()}
            for bone, head in expected_heads.items():
                report.near("posed bone heads: Blender t=%.3f %s" % (t, bone),
                            distance(posed_bones.get(bone, [math.inf] * 3), to_blender(head)), POSITION)


def compare_corners_blender(report, what, result, name, expected, field, tolerance, convert):
    mesh = blender_mesh(result, name)
    if mesh is None:
        report.problems.append("Blender: no mesh %s" % name)
        return
    by_polygon = {}
    for corner in mesh["corners"]:
        by_polygon.setdefault(corner["polygon"], []).append(corner)
    seen = 0
    for corners in by_polygon.values():
        points = [gltf_point(mesh["vertices"][c["vertex"]]) for c in corners]
        for c, point in zip(corners, points):
            wanted = expected.get(corner_key(points, point))
            if wanted is None:
                report.problems.append("Blender: %s corner at %s is not a glTF corner" % (name, point))
                continue
            seen += 1
            actual = c[field]
            report.near("%s: Blender" % what, distance(actual, convert(wanted)) if actual else math.inf, tolerance)
    report.same("%s: Blender corner count" % what, seen, len(expected))


def gltf_point(p):
    """Blender's Z-up world back in glTF's Y-up coordinates."""
    return [p[0], p[2], -p[1]]


def compare_blender(report, case, g, result, converted):
    if "error" in result:
        report.problems.append("Blender: " + result["error"])
        return
    names = frame_names(g)
    for material in result["materials"].values():
        if "metallic" in material:
            report.near("metallic: Blender", abs(material["metallic"]), VALUE)
    if "skin" in case.checks:
        compare_skin_blender(report, g, result, case.times)
    if "uv" in case.checks or "uv_placement" in case.checks:
        for node in mesh_nodes(g):
            compare_corners_blender(report, "sampled UVs", result, names[node], expected_uvs(g, node),
                                    "sampled_uv", UV, lambda uv: uv)
    if "normals" in case.checks:
        for node in mesh_nodes(g):
            compare_corners_blender(report, "corner normals", result, names[node], expected_normals(g, node),
                                    "normal", NORMAL, to_blender)
    if "emission" in case.checks:
        for material in g.doc["materials"]:
            actual = result["materials"].get(material["name"], {})
            report.same("emission image: Blender %s" % material["name"],
                        stem(actual.get("emission_image"), converted), "glow")
            report.near("emission strength: Blender", abs(actual.get("emission_strength", 0) - 1), VALUE)
    if "shape_values" in case.checks:
        for node in mesh_nodes(g):
            mesh_doc = g.doc["meshes"][g.nodes[node]["mesh"]]
            keys = blender_mesh(result, names[node])["shape_keys"]
            for key, weight in zip(mesh_doc["extras"]["targetNames"], mesh_doc["weights"]):
                report.near("shape values: Blender %s" % key, abs(keys.get(key, math.inf) - weight), VALUE)
            expected = [to_blender(p) for prim in g.primitives(g.nodes[node]["mesh"])
                        for p in g.world_positions(node, prim)]
            vertices = result["samples"][0]["meshes"][names[node]]["vertices"]
            report.near("morphed positions: Blender", set_distance(vertices, expected), POSITION)
    if "clip" in case.checks:
        fps = clip_rate(case)
        # Blender keeps fractional rates as a float base: about 1e-7 of the rate.
        report.near("frame rate: Blender", abs(result["fps"] - fps), 1e-6 * fps)
        # Blender 3.4 reads the rate of the time mode right but turns key times into frames
        # with the rate rounded to a whole number (a fault of its importer): at 29.97 fps keys
        # land on multiples of 30 / 29.97 frames, which is compared.
        stretch = blender_stretch(fps)
        report.near("keys on whole frames: Blender",
                    max((abs((f - 1) / stretch - round((f - 1) / stretch)) for f in result["key_frames"]),
                        default=math.inf), FRAME)
        marker = [i for i, n in enumerate(g.nodes) if n.get("name") == "Marker"][0]
        for t, sample in zip(case.times, result["samples"]):
            matrix = sample["objects"].get("Marker")
            expected = to_blender([g.world(marker, g.animation(), t)[r][3] for r in range(3)])
            actual = [matrix[r][3] for r in range(3)] if matrix else [math.inf] * 3
            report.near("animated position: Blender t=%.3f" % t, distance(actual, expected), POSITION)
    if "names" in case.checks:
        report.same("object names: Blender", sorted(result["objects"]), sorted(names.values()))
    if "missing_image" in case.checks:
        images = [m.get("base_image") for m in result["materials"].values()]
        report.same("images: Blender", [i for i in images if i], [])


def stem(name, converted):
    if not name:
        return None
    base = os.path.splitext(os.path.basename(name))[0]
    prefix = os.path.splitext(os.path.basename(converted))[0] + "_"
    return base[len(prefix):] if base.startswith(prefix) else base


def blender_stretch(fps):
    """How much longer Blender 3.4 makes a clip of a fractional rate (see compare_blender)."""
    return round(fps) / fps


def first_frame_time(g, fps):
    """The converter keys a clip on whole frames from the frame of its first key."""
    animation = g.animation()
    if not animation:
        return 0.0
    first = min(g.accessor(s["input"])[0][0] for s in animation["samplers"])
    return math.floor(first * fps + 1e-3) / fps


def clip_rate(case):
    """The rate a case asks for; the NTSC decimals stand for their exact rates."""
    rate = float(case.args[case.args.index("--fps") + 1]) if "--fps" in case.args else 30.0
    for ntsc in (24000 / 1001, 30000 / 1001, 60000 / 1001, 120000 / 1001):
        if abs(rate - ntsc) < 0.001:
            return ntsc
    return rate


# -- assimp ----------------------------------------------------------------------------------

def read_assimp(path, json_path):
    result = subprocess.run([os.environ.get("VKFBX_ASSIMP", "assimp"), "export", path, json_path,
                             "-f", "assjson"], capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        return {"error": (result.stdout + result.stderr).strip()[-500:]}
    with open(json_path) as f:
        return json.load(f)


def rows(values):
    return [values[r * 4:r * 4 + 4] for r in range(4)]


class AssimpScene:
    """assimp's scene; start: the file time of the clip's first key, which assimp's animation
    times count from."""

    def __init__(self, data, start=0.0):
        self.data, self.start = data, start
        self.nodes, self.parent = {}, {}

        def walk(node, parent):
            self.nodes[node["name"]] = node
            self.parent[node["name"]] = parent
            for child in node.get("children", []):
                walk(child, node["name"])
        walk(data["rootnode"], None)
        animations = data.get("animations", [])
        self.animation = animations[0] if animations else None
        self.channels = {c["name"]: c for c in self.animation["channels"]} if self.animation else {}

    def local(self, name, t=None):
        matrix = rows(self.nodes[name]["transformation"])
        channel = self.channels.get(name)
        if t is None or channel is None:
            return matrix
        ticks = (t - self.start) * (self.animation["tickspersecond"] or 1)
        position = interpolate(channel["positionkeys"], ticks)
        w, x, y, z = interpolate(channel["rotationkeys"], ticks, rotation=True)
        scaling = interpolate(channel["scalingkeys"], ticks)
        return gm.trs(position, (x, y, z, w), scaling)

    def world(self, name, t=None):
        matrix = self.local(name, t)
        while self.parent.get(name):
            name = self.parent[name]
            matrix = gm.multiply(self.local(name, t), matrix)
        return matrix

    def meshes_of(self, name):
        return [self.data["meshes"][i] for i in self.nodes[name].get("meshes", [])]

    def skinned_vertices(self, name, t=None):
        """The meshes' vertices skinned by their bones (offset matrix, then the bone's world
        matrix), or through the node's world matrix for meshes without bones."""
        result = []
        for mesh in self.meshes_of(name):
            vertices = [mesh["vertices"][i:i + 3] for i in range(0, len(mesh["vertices"]), 3)]
            if not mesh.get("bones"):
                world = self.world(name, t)
                result += [gm.transform_point(world, v) for v in vertices]
                continue
            points = [[0.0, 0.0, 0.0] for _ in vertices]
            for bone in mesh["bones"]:
                m = gm.multiply(self.world(bone["name"], t), rows(bone["offsetmatrix"]))
                for index, weight in bone["weights"]:
                    q = gm.transform_point(m, vertices[index])
                    points[index] = [a + weight * b for a, b in zip(points[index], q)]
            result += points
        return result


def interpolate(keys, ticks, rotation=False):
    if ticks <= keys[0][0]:
        return keys[0][1]
    if ticks >= keys[-1][0]:
        return keys[-1][1]
    k = max(i for i in range(len(keys)) if keys[i][0] <= ticks)
    (t0, a), (t1, b) = keys[k], keys[k + 1]
    s = (ticks - t0) / (t1 - t0)
    if rotation:
        q = gltfeval.slerp([a[1], a[2], a[3], a[0]], [b[1], b[2], b[3], b[0]], s)
        return [q[3], q[0], q[1], q[2]]
    return [x + (y - x) * s for x, y in zip(a, b)]


def assimp_corners(scene, name):
    """[(triangle corner points, point, uv, normal)] of the node's meshes, in world space."""
    world = scene.world(name)
    normal_matrix = gm.invert_affine(world)
    result = []
    for mesh in scene.meshes_of(name):
        vertices = [gm.transform_point(world, mesh["vertices"][i:i + 3]) for i in range(0, len(mesh["vertices"]), 3)]
        uvs = mesh.get("texturecoords", [[]])[0] if mesh.get("texturecoords") else []
        normals = mesh.get("normals", [])
        for face in mesh["faces"]:
            points = [vertices[i] for i in face]
            for i in face:
                uv = uvs[i * 2:i * 2 + 2] if len(uvs) == len(vertices) * 2 else uvs[i * 3:i * 3 + 2]
                n = normals[i * 3:i * 3 + 3]
                if n:
                    n = [sum(normal_matrix[c][r] * n[c] for c in range(3)) for r in range(3)]
                    length = math.sqrt(sum(x * x for x in n)) or 1
                    n = [x / length for x in n]
                result.append((points, vertices[i], uv, n))
    return result


def material_property(material, key, semantic=None):
    for prop in material["properties"]:
        if prop["key"] == key and (semantic is None or prop["semantic"] == semantic):
            return prop["value"]
    return None


def compare_assimp(report, case, g, data, converted):
    if "error" in data:
        report.problems.append("assimp: " + data["error"])
        return
    scene = AssimpScene(data, first_frame_time(g, clip_rate(case)))
    names = frame_names(g)
    for material in data.get("materials", []):
        reflectivity = material_property(material, "$mat.reflectivity")
        if reflectivity is not None:
            report.near("metallic: assimp reflectivity", abs(reflectivity), VALUE)
    if "skin" in case.checks:
        for node in skinned_nodes(g):
            rest, posed, heads, posed_heads = expected_skin(g, node, case.times)
            if names[node] not in scene.nodes:
                report.problems.append("assimp: no node %s" % names[node])
                continue
            actual = scene.skinned_vertices(names[node])
            report.near("rest positions: assimp", set_distance(actual, rest), POSITION)
            pairs = [nearest(p, rest) for p in actual]
            for t, expected, expected_heads in zip(case.times, posed, posed_heads):
                moved = scene.skinned_vertices(names[node], t)
                worst = max((distance(v, expected[j]) for v, j in zip(moved, pairs)), default=math.inf)
                report.near("posed positions: assimp t=%.3f" % t, worst, POSITION)
                for bone, head in expected_heads.items():
                    world = scene.world(bone, t) if bone in scene.nodes else None
                    report.near("posed bone heads: assimp t=%.3f %s" % (t, bone),
                                distance([world[r][3] for r in range(3)], head) if world else math.inf,
                                POSITION)
    for check, field, expected_of, tolerance in (("uv", 2, expected_uvs, UV),
                                                 ("normals", 3, expected_normals, NORMAL)):
        if check not in case.checks:
            continue
        for node in mesh_nodes(g):
            expected = expected_of(g, node)
            corners = assimp_corners(scene, names[node]) if names[node] in scene.nodes else []
            report.same("%s: assimp corner count" % check, len(corners), len(expected))
            for points, point, uv, normal in corners:
                wanted = expected.get(corner_key(points, point))
                actual = (uv, normal)[field - 2]
                report.near("%s: assimp" % check,
                            distance(actual, wanted) if wanted and actual else math.inf, tolerance)
    if "emission" in case.checks:
        files = [material_property(m, "$tex.file", 4) for m in data["materials"]]
        report.same("emission image: assimp", [stem(f, converted) for f in files if f], ["glow"])
    if "clip" in case.checks:
        fps = clip_rate(case)
        animation = scene.animation
        tps = animation["tickspersecond"] or 1 if animation else 1
        key_times = [k[0] for c in (animation or {}).get("channels", []) for k in c["positionkeys"]]
        report.near("keys on whole frames: assimp",
                    max((abs(t / tps * fps - round(t / tps * fps)) for t in key_times), default=math.inf),
                    FRAME)
        marker = [i for i, n in enumerate(g.nodes) if n.get("name") == "Marker"][0]
        for t in case.times:
            expected = [g.world(marker, g.animation(), t)[r][3] for r in range(3)]
            world = scene.world("Marker", t)
            report.near("animated position: assimp t=%.3f" % t,
                        distance([world[r][3] for r in range(3)], expected), POSITION)
    if "names" in case.checks:
        report.same("node names: assimp", sorted(n for n in scene.nodes if n != "RootNode"),
                    sorted(names.values()))
    if "missing_image" in case.checks:
        report.same("images: assimp", [material_property(m, "$tex.file") for m in data["materials"]
                                       if material_property(m, "$tex.file")], [])


# -- three.js (ASCII) ------------------------------------------------------------------------

def read_threejs(path):
    three = os.environ.get("VKFBX_THREE", os.path.join(HERE, "..", "..", "build", "threejs"))
    result = subprocess.run(["node", os.path.join(HERE, "..", "importers", "threejs_read.mjs"), three, path],
                            capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        return {"error": result.stderr.strip()[-500:]}
    return json.loads(result.stdout)


def threejs_objects(root):
    found = {}

    def walk(node, parent_world):
        world = gm.multiply(parent_world, rows(node["matrix"])) if node["matrix"] else parent_world
        found.setdefault(node["name"], (node, world))
        for child in node["children"]:
            walk(child, world)
    walk(root, gm.identity())
    return found


def compare_threejs(report, case, g, data):
    if "error" in data:
        report.problems.append("three.js: " + data["error"])
        return
    objects = threejs_objects(data["root"])
    names = frame_names(g)
    if "names" in case.checks:
        report.same("object names: three.js", sorted(n for n in objects if n),
                    sorted(names.values()))
    for check, expected_of, tolerance in (("uv", expected_uvs, UV), ("normals", expected_normals, NORMAL)):
        if check not in case.checks:
            continue
        for node in mesh_nodes(g):
            expected = expected_of(g, node)
            entry = objects.get(names[node])
            if entry is None or entry[0]["mesh"] is None:
                report.problems.append("three.js: no mesh %s" % names[node])
                continue
            world = entry[1]
            seen = 0
            for triangle in entry[0]["mesh"]["triangles"]:
                points = [gm.transform_point(world, c["position"]) for c in triangle["corners"]]
                for corner, point in zip(triangle["corners"], points):
                    wanted = expected.get(corner_key(points, point))
                    actual = corner["uvs"][0] if check == "uv" else corner["normal"]
                    if check == "normals" and actual:
                        inverse = gm.invert_affine(world)
                        actual = [sum(inverse[c][r] * actual[c] for c in range(3)) for r in range(3)]
                        length = math.sqrt(sum(x * x for x in actual)) or 1
                        actual = [x / length for x in actual]
                    seen += 1
                    report.near("%s: three.js" % check,
                                distance(actual, wanted) if wanted and actual else math.inf, tolerance)
            report.same("%s: three.js corner count" % check, seen, len(expected))
    if "skin" in case.checks:
        for node in skinned_nodes(g):
            rest = expected_skin(g, node, [])[0]
            entry = objects.get(names[node])
            if entry is None or entry[0]["mesh"] is None:
                report.problems.append("three.js: no mesh %s" % names[node])
                continue
            points = [gm.transform_point(entry[1], c["position"])
                      for tri in entry[0]["mesh"]["triangles"] for c in tri["corners"]]
            report.near("rest positions: three.js", set_distance(points, rest), POSITION)


# -- The record reader: cluster matrices ---------------------------------------------------

def compare_links(report, g, fbxdump, path):
    scene = fbxtree.Fbx7Scene(fbxtree.read_fbx(fbxdump, path))
    names = frame_names(g)
    for node in skinned_nodes(g):
        skin = g.doc["skins"][g.nodes[node]["skin"]]
        for joint, matrix in g.bind_globals(skin).items():
            cluster = [r for r in scene.of_class("Deformer")
                       if r.values[2] == "Cluster" and scene.name(r) == names[joint] + "Cluster"]
            if not cluster:
                report.problems.append("file: no cluster for %s" % names[joint])
                continue
            link = gm.from_column_major(cluster[0].child("TransformLink").values[0])
            report.near("TransformLink: file %s" % names[joint], gm.max_difference(link, matrix), LINK)


# -- Driver ----------------------------------------------------------------------------------

def convert(converter, case, source, target, cwd):
    return subprocess.run([converter, source, target] + case.args, capture_output=True, text=True,
                          timeout=300, cwd=cwd)


def main():
    converter, fbxdump, scratch = (os.path.abspath(a) for a in sys.argv[1:4])
    wanted = sys.argv[4:]
    cases = [c for c in CASES if not wanted or c.slug in wanted or c.name in wanted]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    scenes = [c.blender_scene for c in cases if c.blender_scene]
    if scenes:
        built = blender(os.path.join(HERE, "blender_scenes.py"), "--", scratch, *scenes)
        if built.returncode != 0:
            print(built.stdout[-2000:] + built.stderr[-2000:])
            print("FAIL building glTF scenes in Blender")
            return 1
    runs = {}
    probe_args = []
    reports = {}
    for case in cases:
        folder = os.path.join(scratch, case.slug)
        os.makedirs(folder)
        if case.blender_scene:
            source = os.path.join(scratch, case.blender_scene + ".glb")
        else:
            source = case.build(folder, "scene")
        report = reports[case.name] = Report()
        cwd = os.path.join(folder, case.cwd) if case.cwd else None
        binary, ascii_ = os.path.join(folder, "scene.fbx"), os.path.join(folder, "scene_ascii.fbx")
        converted = convert(converter, case, source, binary, cwd)
        if "refused" in case.checks:
            report.same("exit code", converted.returncode, 1)
            report.same("output written", os.path.exists(binary), False)
            if not re.search(r"cannot read a file it references: .*scene\.bin", converted.stderr):
                report.problems.append("stderr: %r" % converted.stderr)
            continue
        if converted.returncode != 0:
            report.problems.append("vkfbx-convert exit %d: %s" % (converted.returncode, converted.stderr.strip()))
            continue
        if "missing_image" in case.checks:
            report.same("summary", converted.stdout.strip().endswith("1 missing image"), True)
        ascii_run = convert(converter, case, source, ascii_, cwd)
        runs[case.name] = (case, gltfeval.Gltf(source), binary, ascii_ if ascii_run.returncode == 0 else None)
        # Blender shows file time t of a clip at t * round(rate) frames (see compare_blender).
        stretch = blender_stretch(clip_rate(case)) if "clip" in case.checks else 1.0
        probe_args += [binary, ",".join("%.9g" % (t * stretch) for t in case.times) or "-"]
    probes = {}
    if probe_args:
        probe_out = os.path.join(scratch, "blender.json")
        probed = blender(os.path.join(HERE, "blender_probe.py"), "--", probe_out, *probe_args)
        if probed.returncode != 0:
            print(probed.stdout[-2000:] + probed.stderr[-2000:])
        if os.path.exists(probe_out):
            with open(probe_out) as f:
                probes = json.load(f)
    for name, (case, g, binary, ascii_) in runs.items():
        report = reports[name]
        compare_blender(report, case, g, probes.get(binary, {"error": "not read"}), binary)
        compare_assimp(report, case, g, read_assimp(binary, binary + ".json"), binary)
        if ascii_:
            compare_threejs(report, case, g, read_threejs(ascii_))
        else:
            report.problems.append("ASCII conversion failed")
        if "skin" in case.checks:
            compare_links(report, g, fbxdump, binary)
    failures = 0
    for case in cases:
        report = reports[case.name]
        print(("FAIL " if report.problems else "PASS ") + case.name + ": " +
              ", ".join("%s %.3g" % kv for kv in sorted(report.worst.items())))
        for problem in report.problems[:12]:
            print("    " + problem)
        if len(report.problems) > 12:
            print("    ... and %d more" % (len(report.problems) - 12))
        failures += bool(report.problems)
    print("%d failed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
