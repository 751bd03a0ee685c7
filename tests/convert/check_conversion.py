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
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fbxtree  # noqa: E402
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
    if fps == 60:
        failures.check(settings.get("TimeMode", [None])[0] == 3,
                       "%s: TimeMode %s, expected 3 (60 fps)" % (label, settings.get("TimeMode")))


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


def main():
    converter, fbxdump, scratch = sys.argv[1:4]
    os.makedirs(scratch, exist_ok=True)
    failures = Failures()
    doc, data = fx.transforms_scene()
    source = fx.write_gltf(scratch, "transforms", doc, data)
    with open(source) as f:
        doc = json.load(f)
    runs = [(v, ascii_, 30) for v in VERSIONS for ascii_ in (False, True)] + [("7.4", False, 60)]
    for version, ascii_, fps in runs:
        label = "FBX %s %s %d fps" % (version, "ASCII" if ascii_ else "binary", fps)
        target = os.path.join(scratch, "transforms_%s_%s_%d.fbx" % (version, "ascii" if ascii_ else "bin", fps))
        args = ["--version", version, "--fps", str(fps)] + (["--ascii"] if ascii_ else [])
        result = convert(converter, source, target, *args)
        failures.check(("FBX %s %s, 8 frames" % (version, "ASCII" if ascii_ else "binary"))
                       in result.stdout, "%s: summary %r" % (label, result.stdout))
        scene = fbxtree.Fbx7Scene(fbxtree.read_fbx(fbxdump, target))
        check_frames(failures, label, doc, scene)
        check_settings(failures, label, scene, fps)
        print("checked " + label)
    check_mesh(failures, converter, fbxdump, scratch)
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
