#!/usr/bin/env python3
"""vkfbx-convert on valid glTF scenes, read back with the project's record reader.

usage: check_conversion.py CONVERTER FBXDUMP SCRATCH_FOLDER

Every FBX 7 version and both encodings: each glTF node must be a model with its name, its
parent and its kind (a bone for skin joints), and the local matrix its translation, XYZ
rotation and scale compose must equal the node's glTF matrix; the pose must hold each node's
global matrix; the file must say metres (100 centimetres per unit) with glTF's Y-up,
right-handed axes; --fps 60 must set the 60 fps time mode.
"""
import json
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fbxtree  # noqa: E402
import gltfeval  # noqa: E402
import gltffixtures as fx  # noqa: E402
import gltfmath as gm  # noqa: E402

TOLERANCE = 1e-5  # float32 inputs, angles through Euler: well within single precision
VERSIONS = ["7.1", "7.2", "7.3", "7.4", "7.5"]


class Failures:
    def __init__(self):
        self.items = []

    def check(self, ok, what):
        if not ok:
            self.items.append(what)
        return ok


def convert(converter, source, target, *args):
    result = subprocess.run([converter, source, target] + list(args), capture_output=True,
                            text=True, timeout=600)
    if result.returncode != 0:
        raise RuntimeError("%s: exit %d: %s" % (source, result.returncode, result.stderr.strip()))
    return result


def gltf_globals(doc):
    globals_ = {}

    def walk(index, parent):
        globals_[index] = gm.multiply(parent, gm.gltf_local(doc["nodes"][index]))
        for child in doc["nodes"][index].get("children", []):
            walk(child, globals_[index])
    for root in doc["scenes"][doc.get("scene", 0)]["nodes"]:
        walk(root, gm.identity())
    return globals_


def check_frames(failures, label, doc, scene):
    models = {scene.name(m): m for m in scene.of_class("Model")}
    joints = {j for skin in doc.get("skins", []) for j in skin["joints"]}
    parents = {c: p for p, n in enumerate(doc["nodes"]) for c in n.get("children", [])}
    failures.check(len(models) == len(doc["nodes"]),
                   "%s: %d models for %d nodes" % (label, len(models), len(doc["nodes"])))
    ids = {}
    for index, node in enumerate(doc["nodes"]):
        model = models.get(node["name"])
        if not failures.check(model is not None, "%s: no model %s" % (label, node["name"])):
            continue
        ids[index] = model.values[0]
        kind = model.values[2]
        expected_kind = "LimbNode" if index in joints else ("Mesh" if "mesh" in node else "Null")
        failures.check(kind == expected_kind, "%s: %s is a %s, expected %s" %
                       (label, node["name"], kind, expected_kind))
        props = scene.properties(model)
        local = gm.fbx_local(props.get("Lcl Translation", [0, 0, 0]),
                             props.get("Lcl Rotation", [0, 0, 0]), props.get("Lcl Scaling", [1, 1, 1]))
        difference = gm.max_difference(local, gm.gltf_local(node))
        failures.check(difference <= TOLERANCE, "%s: %s local matrix differs by %g" %
                       (label, node["name"], difference))
    for index, oid in ids.items():
        expected_parent = ids.get(parents[index], None) if index in parents else 0
        failures.check(scene.parent_of(oid) == expected_parent, "%s: %s has parent %s, expected %s" %
                       (label, doc["nodes"][index]["name"], scene.parent_of(oid), expected_parent))
    globals_ = gltf_globals(doc)
    pose = scene.root.child("Objects").child("Pose")
    by_id = {v: k for k, v in ids.items()}
    for entry in pose.all("PoseNode"):
        index = by_id.get(entry.child("Node").values[0])
        if not failures.check(index is not None, "%s: pose entry for an unknown node" % label):
            continue
        matrix = gm.from_column_major(entry.child("Matrix").values[0])
        difference = gm.max_difference(matrix, globals_[index])
        failures.check(difference <= TOLERANCE * 10, "%s: pose matrix of %s differs by %g" %
                       (label, doc["nodes"][index]["name"], difference))


def check_settings(failures, label, scene, fps):
    settings = scene.global_settings()
    expected = {"UnitScaleFactor": 100.0, "UpAxis": 1, "UpAxisSign": 1, "FrontAxis": 2,
                "FrontAxisSign": 1, "CoordAxis": 0, "CoordAxisSign": 1}
    for key, value in expected.items():
        failures.check(settings.get(key, [None])[0] == value, "%s: %s is %s, expected %s" %
                       (label, key, settings.get(key), value))
    mode, custom = TIME_MODES.get(fps, (14, fps))
    failures.check(settings.get("TimeMode", [None])[0] == mode,
                   "%s: TimeMode %s, expected %d (%g fps)" % (label, settings.get("TimeMode"), mode, fps))
    if custom is not None:
        failures.check(abs(settings.get("CustomFrameRate", [0])[0] - custom) < 1e-9,
                       "%s: CustomFrameRate %s, expected %g" % (label, settings.get("CustomFrameRate"), custom))


# --fps N: the file's time mode (the file format's numbers) and custom rate; other rates are
# custom (14) with their own rate.
TIME_MODES = {30: (6, None), 60: (3, None), 24: (11, None), 25: (10, None), 29.97: (9, None),
              120: (1, None)}


def polygons(indices):
    """PolygonVertexIndex back to corner lists: the last corner of a polygon is stored as -i-1."""
    result, current = [], []
    for i in indices:
        i = int(i)
        if i < 0:
            current.append(-i - 1)
            result.append(tuple(current))
            current = []
        else:
            current.append(i)
    return result


def check_mesh(failures, converter, fbxdump, scratch):
    """Every attribute of every convertible primitive, per control point, with glTF's V
    turned into FBX's (1 - v); triangles from lists and strips with their material slot; the
    line primitive reported once and left out."""
    doc, data, expected = fx.mesh_scene()
    source = fx.write_gltf(scratch, "mesh", doc, data)
    for ascii_ in (False, True):
        label = "mesh scene " + ("ASCII" if ascii_ else "binary")
        target = os.path.join(scratch, "mesh_%s.fbx" % ("ascii" if ascii_ else "bin"))
        result = convert(converter, source, target, *(["--ascii"] if ascii_ else []))
        failures.check(result.stderr.count("not converted: line primitives") == 1,
                       "%s: line primitive not reported once: %r" % (label, result.stderr))
        scene = fbxtree.Fbx7Scene(fbxtree.read_fbx(fbxdump, target))
        geometries = scene.of_class("Geometry")
        if not failures.check(len(geometries) == 1, "%s: %d geometries" % (label, len(geometries))):
            continue
        geometry = geometries[0]

        def near_lists(what, actual, wanted, tolerance=1e-6):
            flat = [v for e in wanted for v in e]
            ok = len(actual) == len(flat) and all(abs(a - b) <= tolerance for a, b in zip(actual, flat))
            failures.check(ok, "%s: %s %s, expected %s" % (label, what, actual[:24], flat[:24]))

        near_lists("vertices", geometry.child("Vertices").values[0], expected["positions"])
        failures.check(polygons(geometry.child("PolygonVertexIndex").values[0]) == expected["triangles"],
                       "%s: polygons %s" % (label, polygons(geometry.child("PolygonVertexIndex").values[0])))
        material = geometry.child("LayerElementMaterial")
        failures.check(material is not None and [int(v) for v in material.child("Materials").values[0]]
                       == expected["materials"], "%s: material indices" % label)
        normals = geometry.child("LayerElementNormal")
        if failures.check(normals is not None, "%s: no normals" % label):
            near_lists("normals", normals.child("Normals").values[0], expected["normals"])
        uv_sets = {r.child("Name").values[0]: r for r in geometry.all("LayerElementUV")}
        for index, values in enumerate(expected["uv"]):
            uv = uv_sets.get("UV%d" % index)
            if failures.check(uv is not None, "%s: no UV set UV%d" % (label, index)):
                near_lists("UV%d" % index, uv.child("UV").values[0], [[u, 1 - v] for u, v in values])
        tangents = geometry.child("LayerElementTangent")
        if failures.check(tangents is not None, "%s: no tangents" % label):
            values = tangents.child("Tangents").values[0]
            # Some versions store tangents with three components: compare what is there.
            width = len(values) // len(expected["tangents"])
            near_lists("tangents", values, [t[:width] for t in expected["tangents"]])
        colours = geometry.child("LayerElementColor")
        if failures.check(colours is not None, "%s: no colours" % label):
            near_lists("colours", colours.child("Colors").values[0], expected["colours"], 1e-6)
        print("checked " + label)


# What a Phong material holds when its file leaves a property out.
PHONG_DEFAULTS = {"DiffuseColor": [0.8, 0.8, 0.8], "SpecularColor": [0.2, 0.2, 0.2],
                  "AmbientColor": [0.2, 0.2, 0.2], "EmissiveColor": [0, 0, 0],
                  "ShininessExponent": [20], "TransparencyFactor": [0]}

# (glTF material, expected Phong values): the PBR rule of the README.
MATERIAL_CASES = [
    ({"name": "Defaults", "pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}},
     {"DiffuseColor": [1, 0, 0], "SpecularColor": [1, 0, 0], "ShininessExponent": [0],
      "AmbientColor": [0, 0, 0]}),
    ({"name": "Plastic", "alphaMode": "BLEND", "emissiveFactor": [0.5, 0.25, 0],
      "pbrMetallicRoughness": {"baseColorFactor": [0.25, 0.5, 0.75, 0.75], "metallicFactor": 0,
                               "roughnessFactor": 0.5}},
     {"DiffuseColor": [0.25, 0.5, 0.75], "SpecularColor": [0.04, 0.04, 0.04],
      "ShininessExponent": [30], "TransparencyFactor": [0.25], "EmissiveColor": [0.5, 0.25, 0]}),
    ({"name": "Brass", "emissiveFactor": [0.5, 0.5, 0.5],
      "extensions": {"KHR_materials_emissive_strength": {"emissiveStrength": 2}},
      "pbrMetallicRoughness": {"baseColorFactor": [1, 0.5, 0.25, 1], "metallicFactor": 0.5,
                               "roughnessFactor": 0.25}},
     {"DiffuseColor": [1, 0.5, 0.25], "SpecularColor": [0.52, 0.27, 0.145],
      "ShininessExponent": [510], "EmissiveColor": [1, 1, 1]}),
]


def check_materials(failures, fbxdump, converter, scratch):
    """The Phong values of the PBR rule, the base colour texture as a file texture on
    "DiffuseColor", and embedded images written next to the output with their bytes."""
    for image in ("embedded", "external"):
        doc, data = fx.triangle_scene(image)
        doc["materials"] = [case[0] for case in MATERIAL_CASES]
        doc["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {"index": 0}
        doc["meshes"][0]["primitives"] = [dict(doc["meshes"][0]["primitives"][0], material=m)
                                          for m in range(len(MATERIAL_CASES))]
        folder = os.path.join(scratch, "materials_" + image)
        os.makedirs(folder, exist_ok=True)
        if image == "external":
            with open(os.path.join(folder, "red.png"), "wb") as out:
                out.write(fx.png_bytes())
        source = fx.write_gltf(folder, "in", doc, data)
        target = os.path.join(folder, "out", "converted.fbx")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        convert(converter, source, target)
        scene = fbxtree.Fbx7Scene(fbxtree.read_fbx(fbxdump, target))
        label = "materials (%s image)" % image
        materials = {scene.name(m): m for m in scene.of_class("Material")}
        for gltf_material, expected in MATERIAL_CASES:
            material = materials.get(gltf_material["name"])
            if not failures.check(material is not None, "%s: no material %s" % (label, gltf_material["name"])):
                continue
            props = scene.properties(material)
            for key, values in expected.items():
                actual = props.get(key, PHONG_DEFAULTS[key])
                ok = len(actual) == len(values) and all(abs(a - b) <= 1e-6 for a, b in zip(actual, values))
                failures.check(ok, "%s: %s %s is %s, expected %s" % (label, gltf_material["name"], key, actual, values))
        textures = scene.of_class("Texture")
        if not failures.check(len(textures) == 1, "%s: %d textures" % (label, len(textures))):
            continue
        texture = textures[0]
        path = texture.child("FileName").values[0]
        expected_path = (os.path.join(folder, "out", "converted_red.png") if image == "embedded"
                         else os.path.join(folder, "red.png"))
        failures.check(path == expected_path, "%s: texture file %s, expected %s" % (label, path, expected_path))
        if os.path.exists(expected_path):
            with open(expected_path, "rb") as f:
                failures.check(f.read() == fx.png_bytes(), "%s: the image file holds other bytes" % label)
        else:
            failures.check(False, "%s: %s was not written" % (label, expected_path))
        links = [(kind, prop) for kind, child, parent, prop in scene.links
                 if child == texture.values[0] and parent == materials["Defaults"].values[0]]
        failures.check(links == [("OP", "DiffuseColor")], "%s: texture links %s" % (label, links))
        leftovers = [n for n in os.listdir(os.path.join(folder, "out")) if n.endswith("tmp")]
        failures.check(not leftovers, "%s: temporary files left: %s" % (label, leftovers))
        print("checked " + label)


TICKS_PER_SECOND = 46186158000


def curves_of(scene, oid, prop):
    """{channel: (times in seconds, values)} of the curves animating property prop of oid."""
    result = {}
    for kind, node, parent, name in scene.links:
        if kind != "OP" or parent != oid or name != prop:
            continue
        for kind2, curve, parent2, channel in scene.links:
            if kind2 == "OP" and parent2 == node and curve in scene.objects:
                record = scene.objects[curve]
                times = [t / TICKS_PER_SECOND for t in record.child("KeyTime").values[0]]
                result[channel.split("|")[-1]] = (times, record.child("KeyValueFloat").values[0])
    return result


def expected_scale(t):
    """The CUBICSPLINE scale of the animated scene: Hermite from 1 (out-tangent 3) to 2
    (in-tangent 0) over half a second; glTF's tangents are per second, so they are scaled by
    the key interval."""
    span = 0.5
    s = min(max(t / span, 0.0), 1.0)
    return (2 * s**3 - 3 * s**2 + 1) + (s**3 - 2 * s**2 + s) * span * 3 + (-2 * s**3 + 3 * s**2) * 2


def check_animation(failures, converter, fbxdump, scratch):
    doc, data = fx.animated_scene()
    source = fx.write_gltf(scratch, "animated", doc, data)
    for fps, euler_filter in ((30, True), (60, True), (30, False)):
        label = "animation %d fps%s" % (fps, "" if euler_filter else " without Euler filter")
        target = os.path.join(scratch, "animated_%d_%s.fbx" % (fps, euler_filter))
        args = ["--fps", str(fps)] + ([] if euler_filter else ["--no-euler-filter"])
        convert(converter, source, target, *args)
        scene = fbxtree.Fbx7Scene(fbxtree.read_fbx(fbxdump, target))
        stacks = [scene.name(r) for r in scene.of_class("AnimationStack")]
        failures.check(stacks == ["Everything"], "%s: stacks %s" % (label, stacks))
        models = {scene.name(m): m.values[0] for m in scene.of_class("Model")}
        frames = [k / fps for k in range(fps + 1)]

        translation = curves_of(scene, models["Mover"], "Lcl Translation")
        times, values = translation.get("X", ([], []))
        failures.check(len(times) == len(frames) and all(abs(a - b) < 1e-6 for a, b in zip(times, frames)),
                       "%s: translation keys at %s, expected every frame" % (label, times[:5]))
        step = [0 if t < 0.5 - 1e-6 else 1 if t < 1 - 1e-6 else 2 for t in frames]
        failures.check(list(values) == step, "%s: STEP translation %s" % (label, list(values)))

        scale = curves_of(scene, models["Mover"], "Lcl Scaling").get("Y", ([], []))
        worst = max((abs(v - expected_scale(t)) for t, v in zip(*scale)), default=1)
        failures.check(worst < 1e-5, "%s: CUBICSPLINE scale differs by %g" % (label, worst))

        rotation = curves_of(scene, models["Mover"], "Lcl Rotation").get("Z", ([], []))
        rz = list(rotation[1])
        # The orientation: slerp on the short way, 0 to 170 in the first half second, 170 to
        # 190 in the second; compared as angles modulo 360.
        expected = [340 * t if t <= 0.5 else 170 + 40 * (t - 0.5) for t in frames]
        worst = max((abs((a - b + 180) % 360 - 180) for a, b in zip(rz, expected)), default=360)
        failures.check(len(rz) == len(frames) and worst < 1e-3,
                       "%s: rotation about Z differs by %g degrees" % (label, worst))
        jumps = max((abs(b - a) for a, b in zip(rz, rz[1:])), default=0)
        if euler_filter:
            failures.check(jumps < 30 and abs(rz[-1] - 190) < 1e-3,
                           "%s: filtered rotation jumps by %g, ends at %s" % (label, jumps, rz[-1:]))
        else:
            failures.check(jumps > 300, "%s: unfiltered rotation does not wrap (largest step %g)" % (label, jumps))

        channels = [r for r in scene.of_class("Deformer") if r.values[2] == "BlendShapeChannel"]
        weights = curves_of(scene, channels[0].values[0], "DeformPercent").get("DeformPercent", ([], [])) \
            if channels else ([], [])
        worst = max((abs(v - 100 * min(t, 1.0)) for t, v in zip(*weights)), default=100)
        failures.check(len(weights[0]) == len(frames) and worst < 1e-3,
                       "%s: morph weight keys differ by %g" % (label, worst))
        print("checked " + label)

    # The skin and the morph target of the same scene.
    scene = fbxtree.Fbx7Scene(fbxtree.read_fbx(fbxdump, os.path.join(scratch, "animated_30_True.fbx")))
    clusters = {scene.name(r): r for r in scene.of_class("Deformer") if r.values[2] == "Cluster"}
    expected = {"BoneACluster": ({0: 1.0, 1: 0.25}, 1.0), "BoneBCluster": ({1: 0.75, 2: 1.0}, 2.0)}
    for name, (weights, height) in expected.items():
        cluster = clusters.get(name)
        if not failures.check(cluster is not None, "skin: no cluster %s among %s" % (name, sorted(clusters))):
            continue
        indexes = [int(i) for i in cluster.child("Indexes").values[0]]
        values = cluster.child("Weights").values[0]
        failures.check(dict(zip(indexes, values)) == weights,
                       "skin: %s weights %s" % (name, dict(zip(indexes, values))))
        link = gm.from_column_major(cluster.child("TransformLink").values[0])
        failures.check(gm.max_difference(link, gm.trs((0, height, 0))) < 1e-6,
                       "skin: %s link matrix %s" % (name, cluster.child("TransformLink").values[0]))
    shapes = [r for r in scene.of_class("Geometry") if r.values[2] == "Shape"]
    if failures.check(len(shapes) == 1 and scene.name(shapes[0]) == "Bump", "morph: shapes %s" %
                      [scene.name(r) for r in shapes]):
        failures.check([int(i) for i in shapes[0].child("Indexes").values[0]] == [2] and
                       list(shapes[0].child("Vertices").values[0]) == [0, 0, 0.5],
                       "morph: shape holds %s" % shapes[0].child("Vertices").values)
    print("checked skin and morph target")


def convert_case(converter, fbxdump, scratch, name, builder, *args):
    doc, data = builder()
    source = fx.write_gltf(scratch, name, doc, data)
    target = os.path.join(scratch, name + ".fbx")
    result = convert(converter, source, target, *args)
    return gltfeval.Gltf(source), fbxtree.Fbx7Scene(fbxtree.read_fbx(fbxdump, target)), result


def geometry_of(scene, model_name):
    models = {scene.name(m): m.values[0] for m in scene.of_class("Model")}
    for geometry in scene.of_class("Geometry"):
        if geometry.values[2] == "Mesh" and scene.parent_of(geometry.values[0]) == models.get(model_name):
            return geometry
    return None


def points(values, width=3):
    return [list(values[i:i + width]) for i in range(0, len(values), width)]


def check_skin_frames(failures, converter, fbxdump, scratch):
    """A skinned mesh's node moved, its joints under a moved frame or at the root: the mesh's
    control points lie in its frame's space, each cluster's "Transform" is the mesh frame's
    global matrix and its "TransformLink" the joint's bind-time global matrix, so that
    Transform x control point is where glTF skins the vertex at rest."""
    for holder in (True, False):
        label = "skin frames (%s)" % ("moved holder" if holder else "joints at the root")
        g, scene, _ = convert_case(converter, fbxdump, scratch, "skin_frames_%d" % holder,
                                   lambda: fx.skinned_scene(holder))
        bind = g.bind_globals(g.doc["skins"][0])
        mesh_world = g.world(0)  # the mesh frame's placement (which glTF skinning ignores)
        clusters = {scene.name(r): r for r in scene.of_class("Deformer") if r.values[2] == "Cluster"}
        for joint, matrix in bind.items():
            cluster = clusters.get(g.nodes[joint]["name"] + "Cluster")
            if not failures.check(cluster is not None, "%s: no cluster for joint %d" % (label, joint)):
                continue
            link = gm.from_column_major(cluster.child("TransformLink").values[0])
            transform = gm.from_column_major(cluster.child("Transform").values[0])
            failures.check(gm.max_difference(link, matrix) < 1e-6, "%s: %s TransformLink differs by %g" %
                           (label, scene.name(cluster), gm.max_difference(link, matrix)))
            # The file stores the mesh's bind matrix relative to the bone's: link^-1 x mesh.
            relative = gm.multiply(gm.invert_affine(matrix), mesh_world)
            failures.check(gm.max_difference(transform, relative) < 1e-5, "%s: %s Transform differs by %g" %
                           (label, scene.name(cluster), gm.max_difference(transform, relative)))
        geometry = geometry_of(scene, "Body")
        rest = g.world_positions(0, g.primitives(0)[0])
        placed = [gm.transform_point(mesh_world, p) for p in points(geometry.child("Vertices").values[0])]
        # The ribbon has no normals, so its vertices are split per face: compare as sets.
        worst = max(max(min(math.dist(a, b) for b in rest) for a in placed),
                    max(min(math.dist(a, b) for b in placed) for a in rest))
        failures.check(worst < 1e-5,
                       "%s: control points placed by the frame are %g from the skinned rest" % (label, worst))
        print("checked " + label)


def check_flat_normals(failures, converter, fbxdump, scratch):
    """A box without normals: each of its 6 faces gets its own 4 corners with the face's
    normal (24 control points for 8 glTF vertices)."""
    g, scene, _ = convert_case(converter, fbxdump, scratch, "flat_box", fx.flat_box_scene)
    geometry = geometry_of(scene, "Box")
    vertices = points(geometry.child("Vertices").values[0])
    element = geometry.child("LayerElementNormal")
    if not failures.check(element is not None, "flat normals: the mesh has no normals"):
        return
    normals = points(element.child("Normals").values[0])
    triangles = polygons(geometry.child("PolygonVertexIndex").values[0])
    failures.check(len(vertices) == 24 and len(normals) == 24 and len(triangles) == 12,
                   "flat normals: %d control points, %d normals, %d triangles" %
                   (len(vertices), len(normals), len(triangles)))
    worst = 0.0
    for triangle in triangles:
        face = gltfeval.face_normal(*[vertices[i] for i in triangle])
        worst = max([worst] + [math.dist(normals[i], face) for i in triangle])
    failures.check(worst < 1e-6, "flat normals: a corner's normal is %g from its face's" % worst)
    print("checked flat normals")


def check_uv_bakes(failures, converter, fbxdump, scratch):
    """Texture transforms that every texture of a UV set shares are in the UVs (the textures
    keep identity placement); differing ones stay as placement in the form Blender reads,
    scale * (uv - translation), and are reported."""
    for kind in ("quantized", "tiled", "differing"):
        label = "texture transform (%s)" % kind
        g, scene, result = convert_case(converter, fbxdump, scratch, "uv_" + kind,
                                        lambda: fx.texture_transform_scene(kind))
        primitive = g.primitives(0)[0]
        material = g.doc["materials"][0]
        base = material["pbrMetallicRoughness"]["baseColorTexture"]
        uvs = points(geometry_of(scene, "Panel").all("LayerElementUV")[0].child("UV").values[0], 2)
        raw = g.accessor(primitive["attributes"]["TEXCOORD_0"])
        textures = {scene.name(t): scene.properties(t) for t in scene.of_class("Texture")}
        if kind != "differing":
            expected = [[u, 1 - v] for u, v in (gltfeval.apply_uv(g.texture_transform(base), uv) for uv in raw)]
            placements = [p for p in textures.values() if "Translation" in p or "Scaling" in p]
            failures.check(not placements, "%s: textures keep a placement %s" % (label, placements))
        else:
            expected = [[u, 1 - v] for u, v in raw]
            ext = base["extensions"]["KHR_texture_transform"]
            (ox, oy), (sx, sy) = ext["offset"], ext["scale"]
            wanted = {"Translation": [-ox / sx, -(1 - oy - sy) / sy, 0], "Scaling": [sx, sy, 1]}
            found = [p for p in textures.values()
                     if all(abs(a - b) < 1e-6 for key in wanted for a, b in zip(p.get(key, []), wanted[key]))]
            failures.check(len(found) == 1, "%s: no texture placed as %s among %s" % (label, wanted, textures))
            failures.check("texture transforms that differ" in result.stderr, "%s: not reported: %r" %
                           (label, result.stderr))
        worst = max(math.dist(a, b) for a, b in zip(uvs, expected))
        failures.check(len(uvs) == len(expected) and worst < 1e-6, "%s: UVs differ by %g" % (label, worst))
        print("checked " + label)


def check_names_and_default_material(failures, converter, fbxdump, scratch):
    """Unnamed nodes take their mesh's name, else node<index>; meshes without any material get
    none (glTF's default material is not written), while a mesh mixing both keeps the default
    where it holds a slot; shapes take targetNames, else their POSITION accessor's name."""
    g, scene, _ = convert_case(converter, fbxdump, scratch, "unnamed", fx.unnamed_scene)
    names = sorted(scene.name(m) for m in scene.of_class("Model"))
    failures.check(names == ["Crate", "node0", "node2"], "names: models %s" % names)
    failures.check(scene.of_class("Material") == [], "default material: %d materials" %
                   len(scene.of_class("Material")))
    failures.check(all(geometry.child("LayerElementMaterial") is None for geometry in scene.of_class("Geometry")),
                   "default material: a mesh without materials has a material element")

    def mixed():
        doc, data = fx.default_weights_scene()
        primitive = doc["meshes"][0]["primitives"][0]
        doc["meshes"][0]["primitives"].append(dict(primitive, material=0))
        doc["materials"] = [{"name": "Paint"}]
        del doc["meshes"][0]["extras"]
        doc["accessors"][primitive["targets"][1]["POSITION"]]["name"] = "Widen"
        return doc, data
    g, scene, _ = convert_case(converter, fbxdump, scratch, "mixed_materials", mixed)
    materials = sorted(scene.name(m) for m in scene.of_class("Material"))
    failures.check(materials == ["Paint", "default"], "default material: mixed mesh has %s" % materials)
    shapes = [scene.name(r) for r in scene.of_class("Geometry") if r.values[2] == "Shape"]
    failures.check(shapes == ["target0", "Widen"], "names: shapes %s" % shapes)
    print("checked names and the default material")


def check_default_weights_and_emission(failures, converter, fbxdump, scratch):
    """glTF mesh weights become the channels' rest weights in percent; an emissive map is
    linked to "EmissiveColor" with the factor as the colour, and where its image cannot be
    read the emission is black (and reported)."""
    g, scene, _ = convert_case(converter, fbxdump, scratch, "default_weights", fx.default_weights_scene)
    channels = {scene.name(r): scene.properties(r).get("DeformPercent", [0])[0]
                for r in scene.of_class("Deformer") if r.values[2] == "BlendShapeChannel"}
    failures.check(channels == {"Lift": 50.0, "Widen": 25.0}, "default weights: channels %s" % channels)
    g, scene, _ = convert_case(converter, fbxdump, scratch, "emissive", fx.emissive_scene)
    material = scene.of_class("Material")[0]
    textures = {t.values[0]: t for t in scene.of_class("Texture")}
    links = [(scene.name(textures[child]), prop) for kind, child, parent, prop in scene.links
             if kind == "OP" and parent == material.values[0] and child in textures]
    failures.check(len(links) == 1 and links[0][0].endswith("emissive_glow.png") and links[0][1] == "EmissiveColor",
                   "emission: texture links %s" % links)
    failures.check(scene.properties(material).get("EmissiveColor") == [1, 1, 1],
                   "emission: colour %s" % scene.properties(material).get("EmissiveColor"))

    def missing():
        doc, data = fx.emissive_scene()
        del doc["images"][0]["bufferView"], doc["images"][0]["mimeType"]
        doc["images"][0]["uri"] = "absent.png"
        return doc, data
    g, scene, result = convert_case(converter, fbxdump, scratch, "emissive_missing", missing)
    material = scene.of_class("Material")[0]
    failures.check(scene.properties(material).get("EmissiveColor", [0, 0, 0]) == [0, 0, 0] and
                   not scene.of_class("Texture"), "emission without its map: colour %s, %d textures" %
                   (scene.properties(material).get("EmissiveColor"), len(scene.of_class("Texture"))))
    failures.check("emissive textures that cannot be written" in result.stderr,
                   "emission without its map: not reported: %r" % result.stderr)
    print("checked default weights and emission")


SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples",
                      "sample_scene", "sample.glb")


def check_sample(failures, converter, fbxdump, scratch):
    """The bundled sample scene, converted to every version and encoding as the README's first
    command does: every file well-formed, and the FBX 7 files holding the whole character."""
    for version in ["6.1"] + VERSIONS:
        for ascii_ in (False, True):
            label = "sample FBX %s %s" % (version, "ASCII" if ascii_ else "binary")
            target = os.path.join(scratch, "sample_%s_%s.fbx" % (version, "ascii" if ascii_ else "bin"))
            convert(converter, SAMPLE, target, "--version", version, *(["--ascii"] if ascii_ else []))
            check = subprocess.run([fbxdump, "--check", target], capture_output=True, text=True)
            if not failures.check(check.returncode == 0, "%s: %s" % (label, check.stderr.strip())):
                continue
            if version == "6.1":
                continue
            scene = fbxtree.Fbx7Scene(fbxtree.read_fbx(fbxdump, target))
            kinds = {}
            for record in scene.objects.values():
                key = record.name + ":" + str(record.values[2])
                kinds[key] = kinds.get(key, 0) + 1
            expected = {"Geometry:Mesh": 2, "Deformer:Skin": 1, "Deformer:Cluster": 4,
                        "Deformer:BlendShape": 2, "Deformer:BlendShapeChannel": 3,
                        "Geometry:Shape": 3, "Material:": 3, "AnimationStack:": 3,
                        "Model:LimbNode": 4}
            if version == "7.1":
                # FBX 7.1 files have no blend shapes.
                for key in ("Deformer:BlendShape", "Deformer:BlendShapeChannel", "Geometry:Shape"):
                    expected.pop(key)
            for key, count in expected.items():
                failures.check(kinds.get(key, 0) == count, "%s: %d %s, expected %d" %
                               (label, kinds.get(key, 0), key, count))
            textures = [r.child("FileName").values[0] for r in scene.of_class("Texture")]
            failures.check(len(textures) == 2 and all(os.path.isfile(t) for t in textures),
                           "%s: texture files %s" % (label, textures))
            print("checked " + label)


def main():
    converter, fbxdump, scratch = sys.argv[1:4]
    os.makedirs(scratch, exist_ok=True)
    failures = Failures()
    doc, data = fx.transforms_scene()
    source = fx.write_gltf(scratch, "transforms", doc, data)
    with open(source) as f:
        doc = json.load(f)
    runs = [(v, ascii_, 30) for v in VERSIONS for ascii_ in (False, True)] + \
        [("7.4", False, fps) for fps in (60, 24, 25, 29.97, 120, 12.5)]
    for version, ascii_, fps in runs:
        label = "FBX %s %s %g fps" % (version, "ASCII" if ascii_ else "binary", fps)
        target = os.path.join(scratch, "transforms_%s_%s_%g.fbx" % (version, "ascii" if ascii_ else "bin", fps))
        args = ["--version", version, "--fps", "%g" % fps] + (["--ascii"] if ascii_ else [])
        result = convert(converter, source, target, *args)
        failures.check(("FBX %s %s, 8 frames" % (version, "ASCII" if ascii_ else "binary"))
                       in result.stdout, "%s: summary %r" % (label, result.stdout))
        scene = fbxtree.Fbx7Scene(fbxtree.read_fbx(fbxdump, target))
        check_frames(failures, label, doc, scene)
        check_settings(failures, label, scene, fps)
        print("checked " + label)
    check_mesh(failures, converter, fbxdump, scratch)
    check_materials(failures, fbxdump, converter, scratch)
    check_animation(failures, converter, fbxdump, scratch)
    check_sample(failures, converter, fbxdump, scratch)
    check_skin_frames(failures, converter, fbxdump, scratch)
    check_flat_normals(failures, converter, fbxdump, scratch)
    check_uv_bakes(failures, converter, fbxdump, scratch)
    check_names_and_default_material(failures, converter, fbxdump, scratch)
    check_default_weights_and_emission(failures, converter, fbxdump, scratch)
    # FBX 6.1: the file must at least be a well-formed record file.
    target = os.path.join(scratch, "transforms_6.1.fbx")
    convert(converter, source, target, "--version", "6.1")
    check = subprocess.run([fbxdump, "--check", target], capture_output=True, text=True)
    failures.check(check.returncode == 0, "FBX 6.1: fbxdump --check: %s" % check.stderr.strip())
    for item in failures.items:
        print("FAIL " + item)
    print("%d failed" % len(failures.items))
    return 1 if failures.items else 0


if __name__ == "__main__":
    sys.exit(main())
