#!/usr/bin/env python3
"""Checks one FBX file with three.js's FBXLoader (run by Node) against an expected scene.

Usage: threejs_check.py [--three DIR] FILE.fbx EXPECTED.json

DIR is the folder whose node_modules holds the npm package "three" (install_importers.sh puts
it in build/threejs; VKFBX_THREE names another). threejs_read.mjs loads the file and prints the
object tree with every mesh's triangles corner by corner; this script compares them with the
expected scene. What the loader does that the comparison undoes:
- Names lose their class prefix and are sanitised for animation bindings: white space becomes
  "_", and "[", "]", ".", ":" and "/" are dropped.
- Node matrices stay in the file's space (a Z-up file only turns the loader's own root).
- Meshes are triangulated and unrolled per corner; vertex colours keep red, green and blue
  only; the second UV set is "uv1". Material indices are the ones the loader read, before it
  replaces indices that name no material of the node.
- Materials: the loader makes a Phong material from the file's "Diffuse", "Specular",
  "Shininess" and "Opacity" values (and 1 - "TransparencyFactor"), and takes the images of the
  diffuse, normal-map, specular and bump channels from the videos' relative file names. Its
  ASCII parser leaves properties of the type "Vector" as text, so the UV offset and scale of
  textures ("Translation" and "Scaling") are not numbers there and are not compared.
- Animation is not compared here (Blender and assimp compare it).

Prints one "problem: ..." line per mismatch and ends with "RESULT PASS" or "RESULT FAIL".
Exit status 0 when the file matches, 1 when it does not, 2 when the check could not run.
"""

import json
import math
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import scenecheck  # noqa: E402

TIMEOUT_SECONDS = 300
DEFAULT_THREE_DIR = os.path.join(HERE, "..", "..", "build", "threejs")

MESH_CAPS = {"triangles": True, "bounds": True, "uv_sets": "count", "normals": True,
             "color_sets": True, "materials": "ordered",
             "geometry": {"normals": True, "uvs": True, "colors": "rgb", "materials": "index"}}


MATERIAL_CAPS = {"diffuse": True, "specular": True, "shininess": True, "opacity": True,
                 "textures": {c: c for c in scenecheck.TEXTURE_CHANNELS}}


def material_summary(material):
    summary = {key: material[key] for key in ("diffuse", "specular", "shininess", "opacity")
               if material.get(key) is not None}
    summary["textures"] = {}
    for channel, texture in material["textures"].items():
        summary["textures"][channel] = {"file": texture["file"]}
        for key in ("offset", "scale"):
            if texture[key] is not None:
                summary["textures"][channel][key] = texture[key]
    return summary


def three_dir():
    return os.environ.get("VKFBX_THREE", DEFAULT_THREE_DIR)


def installed(directory):
    return os.path.exists(os.path.join(directory, "node_modules", "three", "package.json"))


def threejs_name(node):
    name = node["names"].get("threejs", node["name"])
    return re.sub(r"[\[\].:/]", "", re.sub(r"\s", "_", name))


def type_ok(node, kind):
    return (node["type"] == "mesh") == (kind == "mesh")


def mesh_summary(triangles):
    summary = {"triangles": len(triangles), "geometry": triangles,
               "normals": bool(triangles) and all(c["normal"] is not None
                                                  for t in triangles for c in t["corners"]),
               "uv_sets": len(triangles[0]["corners"][0]["uvs"]) if triangles else 0,
               "color_sets": 1 if triangles and triangles[0]["corners"][0]["color"] else 0}
    points = [c["position"] for t in triangles for c in t["corners"]]
    if points:
        summary["bounds"] = [[min(p[i] for p in points) for i in range(3)],
                             [max(p[i] for p in points) for i in range(3)]]
    return summary


# Directional and spot lights of three.js start one unit up, and the loader applies the node's
# matrix on top of that: their matrix is the node's times a translation by (0, 1, 0).
LIGHTS_STARTING_UP = ("DirectionalLight", "SpotLight")


def convert(jnode, parent):
    local = scenecheck.matrix_from_rows(jnode["matrix"])
    if jnode["kind"] in LIGHTS_STARTING_UP:
        local = scenecheck.mat_mul(local, scenecheck.translation_matrix((0, -1, 0)))
    node = parent.add(scenecheck.ActualNode(jnode["name"], local, jnode["kind"]))
    if jnode["mesh"] is not None:
        node.mesh = mesh_summary(jnode["mesh"]["triangles"])
        node.mesh["materials"] = jnode["mesh"]["materials"]
    for child in jnode["children"]:
        convert(child, node)


def read(fbx_path, directory):
    """The loader's tree as JSON, or an error text."""
    cmd = ["node", os.path.join(HERE, "threejs_read.mjs"), directory, fbx_path]
    try:
        proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              stdin=subprocess.DEVNULL, timeout=TIMEOUT_SECONDS)
    except FileNotFoundError:
        return None, "node is not installed"
    except subprocess.TimeoutExpired:
        return None, "three.js did not finish within %d s" % TIMEOUT_SECONDS
    if proc.returncode != 0:
        lines = [line for line in proc.stderr.decode("utf-8", "replace").splitlines()
                 if line.strip()]
        return None, "three.js could not read the file: %s" % " / ".join(lines[-3:])
    try:
        return json.loads(proc.stdout.decode("utf-8")), None
    except ValueError as e:
        return None, "cannot read threejs_read.mjs's output: %s" % e


def non_finite_to_nan(jnode):
    """Replaces the nulls that JSON makes of NaN and infinite values in the meshes' triangles
    by NaN, which then fails every comparison; returns how many there were."""
    found = 0

    def fixed(values):
        nonlocal found
        if values is None or None not in values:
            return values
        found += values.count(None)
        return [math.nan if v is None else v for v in values]

    if jnode["mesh"] is not None:
        for triangle in jnode["mesh"]["triangles"]:
            for corner in triangle["corners"]:
                for key in ("position", "normal", "color"):
                    corner[key] = fixed(corner[key])
                corner["uvs"] = [fixed(uv) for uv in corner["uvs"]]
    return found + sum(non_finite_to_nan(child) for child in jnode["children"])


def check(fbx_path, expected, directory=None):
    data, error = read(fbx_path, directory or three_dir())
    if error:
        return [error]
    problems = []
    non_finite = non_finite_to_nan(data["root"])
    if non_finite:
        problems.append("three.js read %d NaN or infinite mesh values" % non_finite)
    root = scenecheck.ActualNode("RootNode", scenecheck.identity(), None)
    for child in data["root"]["children"]:
        convert(child, root)
    problems += scenecheck.compare_scene(expected, root, threejs_name, type_ok, MESH_CAPS)
    cameras, lights = {}, {}
    collect_cameras_and_lights(data["root"], cameras, lights)
    perspective = [c for c in expected["cameras"] if c["projection"] == "perspective"]
    problems += scenecheck.compare_cameras(perspective, cameras, expected["tolerance"],
                                           CAMERA_CAPS)
    problems += scenecheck.compare_lights(expected["lights"], lights, expected["tolerance"],
                                          LIGHT_CAPS)
    problems += scenecheck.compare_images(expected["images"], embedded_images(data))
    materials = {m["name"]: material_summary(m) for m in data.get("materials", [])}
    problems += scenecheck.compare_materials(expected, materials, expected["tolerance"],
                                             MATERIAL_CAPS)
    return problems


def embedded_images(data):
    """The bytes of the images the loader took from the file (by texture; unnamed)."""
    import base64
    return [base64.b64decode(t["embedded"]) for m in data.get("materials", [])
            for t in m.get("textures", {}).values() if t.get("embedded")]


# The loader makes perspective cameras only (an orthographic one becomes a plain object, with
# a warning), and points cameras and lights its own way (cameras along the node's -Z, lights
# at a target at the origin), so neither projection of orthographic cameras nor directions are
# compared. It divides "NearPlane" and "FarPlane" by 1000 and takes the vertical field of view
# from "FocalLength" on a 35 mm film (the larger side). Lights: "Intensity" / 100, the outer
# angle as the spot's angle and 1 - inner / outer as its penumbra.
CAMERA_CAPS = {"yfov", "aspect", "near", "far"}
LIGHT_CAPS = {"color", "intensity", "inner", "outer"}


def collect_cameras_and_lights(jnode, cameras, lights):
    camera = jnode.get("camera")
    if camera is not None:
        cameras[jnode["name"]] = {"projection": "perspective", "yfov": camera["fov"],
                                  "aspect": camera["aspect"], "near": camera["near"] * 1000.0,
                                  "far": camera["far"] * 1000.0}
    light = jnode.get("light")
    if light is not None:
        got = {"type": light["type"], "color": light["color"], "intensity": light["intensity"]}
        if light["angle"] is not None:
            got["outer"] = math.degrees(light["angle"])
            got["inner"] = got["outer"] * (1.0 - light["penumbra"])
        lights[jnode["name"]] = got
    for child in jnode["children"]:
        collect_cameras_and_lights(child, cameras, lights)


def main(argv):
    args = argv[1:]
    directory = None
    if len(args) >= 2 and args[0] == "--three":
        directory, args = args[1], args[2:]
    if len(args) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        expected = scenecheck.load_expected(args[1])
    except scenecheck.ExpectationError as e:
        print("problem: expected scene: %s" % e)
        print("RESULT ERROR")
        return 2
    problems = check(args[0], expected, directory)
    for p in problems:
        print("problem: %s" % p)
    print("RESULT %s" % ("FAIL" if problems else "PASS"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
