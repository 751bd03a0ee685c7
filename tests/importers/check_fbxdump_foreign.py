#!/usr/bin/env python3
"""fbxdump on files that other writers made: Blender's FBX exporter (its default scene) and
assimp (a triangle, binary and ASCII), written afresh by this run. fbxdump must print their
records (the numbers the writers were given are checked, not just that it ran), report what
it finds irregular as warnings, and fail only on a file from which nothing can be read.
With --strict it fails on the first irregularity, as the checks of this project's own files
need.

usage: check_fbxdump_foreign.py FBXDUMP SCRATCH"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "convert"))
import fbxtree  # noqa: E402

TRIANGLE_OBJ = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"


def dump(fbxdump, path, *options):
    return subprocess.run([fbxdump, *options, "--full", path], capture_output=True, text=True,
                          errors="backslashreplace", timeout=300)


def geometry_of(root, failures, label):
    objects = root.child("Objects")
    if objects is None:
        failures.append("%s: no Objects record in the dump" % label)
        return None
    meshes = [g for g in objects.all("Geometry") if g.values and g.values[-1] == "Mesh"]
    if len(meshes) != 1:
        failures.append("%s: %d mesh geometries, expected 1" % (label, len(meshes)))
        return None
    return meshes[0]


def values_of(record, name):
    child = record.child(name) if record is not None else None
    return child.values[0] if child is not None and child.values else None


def check_readable(fbxdump, path, label, failures):
    result = dump(fbxdump, path)
    if result.returncode != 0:
        failures.append("%s: fbxdump failed (%d): %s" % (label, result.returncode,
                                                         result.stderr.strip()))
        return None
    for line in result.stderr.splitlines():
        if ": warning: " not in line:
            failures.append("%s: stderr line that is no warning: %s" % (label, line))
    return fbxtree.parse_dump(result.stdout), result.stderr


def main():
    fbxdump, scratch = sys.argv[1], sys.argv[2]
    os.makedirs(scratch, exist_ok=True)
    failures = []

    # Blender's default scene: the cube with 8 points at +-1 and 6 quads.
    blender_file = os.path.join(scratch, "blender_default.fbx")
    subprocess.run(["blender", "-b", "--factory-startup", "--python-expr",
                    "import bpy; bpy.ops.export_scene.fbx(filepath=%r)" % blender_file],
                   check=True, capture_output=True, timeout=300)
    read = check_readable(fbxdump, blender_file, "Blender", failures)
    if read is not None:
        root, warnings = read
        models = sorted(m.values[-2].split("::")[-1].split("\x00")[0]
                        for m in root.child("Objects").all("Model"))
        if models != ["Camera", "Cube", "Light"]:
            failures.append("Blender: models %r" % models)
        cube = geometry_of(root, failures, "Blender")
        points = values_of(cube, "Vertices")
        corners = values_of(cube, "PolygonVertexIndex")
        if points is None or len(points) != 24 or sorted(set(abs(v) for v in points)) != [1.0]:
            failures.append("Blender: cube points %r" % (points,))
        if corners is None or len(corners) != 24 or sum(1 for c in corners if c < 0) != 6:
            failures.append("Blender: cube corners %r" % (corners,))
        # The strict mode refuses what the default mode only warns about.
        if warnings.strip() and dump(fbxdump, blender_file, "--strict").returncode != 1:
            failures.append("Blender: --strict accepts a file with irregularities")

    # assimp: the triangle, in both encodings.
    obj = os.path.join(scratch, "triangle.obj")
    with open(obj, "w") as out:
        out.write(TRIANGLE_OBJ)
    for fmt, label in (("fbx", "assimp binary"), ("fbxa", "assimp ASCII")):
        target = os.path.join(scratch, "assimp_%s.fbx" % fmt)
        subprocess.run(["assimp", "export", obj, target, "-f" + fmt], check=True,
                       capture_output=True, timeout=300)
        read = check_readable(fbxdump, target, label, failures)
        if read is None:
            continue
        mesh = geometry_of(read[0], failures, label)
        points = values_of(mesh, "Vertices")
        corners = values_of(mesh, "PolygonVertexIndex")
        triangle = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 1.0, 0.0)]
        if points is None or [tuple(points[i:i + 3]) for i in range(0, len(points), 3)] != triangle:
            failures.append("%s: points %r" % (label, points))
        if corners != [0, 1, -3]:
            failures.append("%s: corners %r" % (label, corners))

    # Nothing readable: a header and garbage, and a file cut inside its first record.
    with open(blender_file, "rb") as source:
        head = source.read(40)
    for name, content in (("garbage.fbx", b"Kaydara FBX Binary  \x00\x1a\x00" + b"\xff" * 40),
                          ("cut.fbx", head)):
        path = os.path.join(scratch, name)
        with open(path, "wb") as out:
            out.write(content)
        result = dump(fbxdump, path)
        if result.returncode != 1 or "malformed" not in result.stderr:
            failures.append("%s: exit %d, stderr %r" % (name, result.returncode, result.stderr))

    for failure in failures:
        print("FAIL " + failure)
    if failures:
        return 1
    print("fbxdump reads the files of Blender and assimp; unreadable files fail")
    return 0


if __name__ == "__main__":
    sys.exit(main())
