#!/usr/bin/env python3
"""glTF scenes written by Blender's own glTF exporter, converted to FBX 7.4 binary by
vkfbx-convert, and both files re-imported by Blender: what Blender makes of the FBX file must
match what it makes of the glTF file (blender_compare.py says what and within which
tolerances).

usage: compare_in_blender.py CONVERTER SCRATCH_FOLDER [SCENE...]

Needs Blender 3.4 (the blender program, or the one VKFBX_BLENDER names) with its glTF add-on,
which needs python3-numpy.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = ["character", "morph", "materials"]


def blender(*args):
    program = os.environ.get("VKFBX_BLENDER", "blender")
    return subprocess.run([program, "-b", "--factory-startup", "--python-exit-code", "1",
                           "--python"] + list(args), capture_output=True, text=True, timeout=900)


def main():
    converter, scratch = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    scenes = sys.argv[3:] or SCENES
    os.makedirs(scratch, exist_ok=True)
    built = blender(os.path.join(HERE, "blender_scenes.py"), "--", scratch, *scenes)
    if built.returncode != 0:
        print(built.stdout[-3000:] + built.stderr[-3000:])
        print("FAIL building the glTF scenes in Blender")
        return 1
    failures = 0
    for scene in scenes:
        source = os.path.join(scratch, scene + ".glb")
        target = os.path.join(scratch, scene + ".fbx")
        converted = subprocess.run([converter, source, target, "--version", "7.4"],
                                   capture_output=True, text=True, timeout=900)
        if converted.returncode != 0:
            print("FAIL %s: vkfbx-convert exit %d: %s" % (scene, converted.returncode,
                                                         converted.stderr.strip()))
            failures += 1
            continue
        compared = blender(os.path.join(HERE, "blender_compare.py"), "--", source, target)
        lines = [line for line in compared.stdout.splitlines()
                 if line.startswith(("PROBLEM", "COMPARED"))]
        ok = compared.returncode == 0 and any(line.startswith("COMPARED") for line in lines)
        print(("PASS " if ok else "FAIL ") + scene)
        for line in lines:
            print("    " + line)
        if not lines:
            print(compared.stdout[-3000:] + compared.stderr[-3000:])
        failures += not ok
    print("%d of %d scenes differ" % (failures, len(scenes)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
