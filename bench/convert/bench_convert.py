#!/usr/bin/env python3
"""Conversion time and peak memory of a 1,000,000-triangle glTF scene: vkfbx-convert next to
`assimp export` (Debian's assimp-utils) of the same input to FBX, in the same run.

usage: bench_convert.py CONVERTER [--triangles N] [--runs N] [--folder DIR]

The scene is one mesh: a grid of N triangles (default 1,000,000) with positions, normals and
one UV set, written as a .glb (the .glb is made once and reused). Each program converts it
--runs times (default 3) to FBX 7.4 binary; the table shows the fastest wall-clock time and
the largest peak resident memory of each, read from the kernel's accounting of the child
process (wait4), not from inside the programs. vkfbx-convert runs twice: with its default of
one compression thread per core, and with one thread like assimp. Also prints the output
sizes.
"""
import argparse
import math
import os
import shutil
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "convert"))
import gltffixtures as fx  # noqa: E402


def grid_glb(path, triangles):
    """A wavy grid of 1000 cells across (two triangles each) and as many rows as make up
    `triangles` (rounded up to whole rows)."""
    columns = 1000
    rows = max(1, -(-triangles // (2 * columns)))
    side = columns + 1
    positions = bytearray()
    normals = bytearray()
    uvs = bytearray()
    pack3 = struct.Struct("<3f").pack
    pack2 = struct.Struct("<2f").pack
    for j in range(rows + 1):
        for i in range(side):
            x, z = i / columns, j / rows
            y = 0.02 * math.sin(12 * x) * math.cos(9 * z)
            positions += pack3(x, y, z)
            normals += pack3(0.0, 1.0, 0.0)
            uvs += pack2(x, z)
    indices = bytearray()
    pack6 = struct.Struct("<6I").pack
    for j in range(rows):
        row, next_row = j * side, (j + 1) * side
        for i in range(columns):
            a, b, c, d = row + i, row + i + 1, next_row + i + 1, next_row + i
            indices += pack6(a, c, b, a, d, c)
    doc = fx.new_document()
    buf = fx.Buffer(doc)
    count = side * (rows + 1)

    def add(payload, kind, component, number, bounds=None):
        accessor = {"bufferView": buf.view(bytes(payload)), "componentType": component,
                    "count": number, "type": kind}
        if bounds:
            accessor["min"], accessor["max"] = bounds
        doc["accessors"].append(accessor)
        return len(doc["accessors"]) - 1
    primitive = {"attributes": {
        "POSITION": add(positions, "VEC3", fx.FLOAT, count, ([0, -0.02, 0], [1, 0.02, 1])),
        "NORMAL": add(normals, "VEC3", fx.FLOAT, count),
        "TEXCOORD_0": add(uvs, "VEC2", fx.FLOAT, count)},
        "indices": add(indices, "SCALAR", fx.UNSIGNED_INT, rows * columns * 6)}
    doc["meshes"] = [{"name": "Grid", "primitives": [primitive]}]
    doc["nodes"] = [{"name": "Grid", "mesh": 0}]
    doc["scenes"][0]["nodes"] = [0]
    with open(path, "wb") as out:
        out.write(fx.glb_bytes(doc, buf.data))
    return rows * columns * 2, count


def measure(command):
    """Wall-clock seconds and peak resident memory (MiB) of one run of command."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    stderr = process.stderr.read().decode(errors="replace")
    if process.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (command[0], process.returncode, stderr[-2000:]))
    return elapsed, usage.ru_maxrss / 1024.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("converter")
    parser.add_argument("--triangles", type=int, default=1_000_000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--folder", default=os.path.join("/tmp", "vkfbx-bench-convert"))
    args = parser.parse_args()
    os.makedirs(args.folder, exist_ok=True)
    source = os.path.join(args.folder, "grid_%d.glb" % args.triangles)
    if not os.path.exists(source):
        grid_glb(source, args.triangles)
    with open(source, "rb") as f:
        f.seek(0, 2)
        source_size = f.tell()
    assimp = shutil.which("assimp")
    if assimp is None:
        print("assimp is not installed (Debian package assimp-utils)", file=sys.stderr)
        return 1
    ours = os.path.join(args.folder, "grid_vkfbx.fbx")
    theirs = os.path.join(args.folder, "grid_assimp.fbx")
    converter = os.path.abspath(args.converter)
    programs = [
        ("vkfbx-convert (FBX 7.4 binary)", [converter, source, ours, "--version", "7.4"], ours),
        ("vkfbx-convert --threads 1", [converter, source, ours, "--version", "7.4", "--threads", "1"], ours),
        ("assimp export -ffbx", [assimp, "export", source, theirs, "-ffbx"], theirs),
    ]
    results = {}
    for run in range(args.runs):
        for name, command, _ in programs:  # alternate, so that both see the same machine state
            seconds, peak = measure(command)
            best = results.setdefault(name, [float("inf"), 0.0])
            best[0] = min(best[0], seconds)
            best[1] = max(best[1], peak)
    # A fast conversion counts only when the file is complete: assimp must read every face.
    info = subprocess.run([assimp, "info", ours], capture_output=True, text=True, timeout=600).stdout
    faces = [line.split()[-1] for line in info.splitlines() if line.startswith("Faces:")]
    print("input: %s, %d triangles, %.1f MiB; assimp reads %s faces back from vkfbx-convert's file"
          % (source, args.triangles, source_size / 2**20, faces[0] if faces else "no"))
    print("%-32s %12s %16s %14s" % ("program", "time (best)", "peak RSS (max)", "output"))
    for name, _, output in programs:
        seconds, peak = results[name]
        print("%-32s %10.3f s %12.1f MiB %10.1f MiB" % (name, seconds, peak, os.path.getsize(output) / 2**20))
    return 0


if __name__ == "__main__":
    sys.exit(main())
