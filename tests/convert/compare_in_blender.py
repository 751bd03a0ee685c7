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
SCENES = ["character", "morph", "materials", "cameras"]


def blender_environment():
    """This environment without a Python version manager's folders: Debian's Blender embeds
    the system Python and would otherwise pick up the standard library of the Python found
    first on PATH (and then miss the system's numpy)."""
    env = dict(os.environ)
    env["PATH"] = os.pathsep.join(p for p in env.get("PATH", "").split(os.pathsep)
                                  if "/.pyenv/" not in p and "/.venv" not in p)
    for key in [k for k in env if k.startswith(("PYENV", "PYTHONHOME", "PYTHONPATH", "VIRTUAL_ENV"))]:
        del env[key]
    return env


def blender(*args):
    program = os.environ.get("VKFBX_BLENDER", "blender")
    return subprocess.run([program, "-b", "--factory-startup", "--python-exit-code", "1",
                           "--python"] + list(args), capture_output=True, text=True, timeout=900,
                          env=blender_environment())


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
    # Images embedded instead of written beside the file: Blender must read them from the
    # FBX file, and the conversion leaves nothing next to it but the file.
    if "cameras" in scenes:
        source = os.path.join(scratch, "cameras.glb")
        folder = os.path.join(scratch, "embedded")
        os.makedirs(folder, exist_ok=True)
        for leftover in os.listdir(folder):
            os.remove(os.path.join(folder, leftover))
        target = os.path.join(folder, "cameras_embedded.fbx")
        converted = subprocess.run([converter, source, target, "--version", "7.4",
                                    "--embed-images"], capture_output=True, text=True,
                                   timeout=900)
        left = sorted(os.listdir(folder))
        ok = converted.returncode == 0 and left == ["cameras_embedded.fbx"]
        if ok:
            compared = blender(os.path.join(HERE, "blender_compare.py"), "--", source, target,
                               "--embedded")
            lines = [line for line in compared.stdout.splitlines()
                     if line.startswith(("PROBLEM", "COMPARED"))]
            ok = compared.returncode == 0 and any(line.startswith("COMPARED") for line in lines)
        else:
            lines = ["vkfbx-convert exit %d, files beside the output: %s; %s"
                     % (converted.returncode, left, converted.stderr.strip())]
        print(("PASS " if ok else "FAIL ") + "cameras with --embed-images")
        for line in lines:
            print("    " + line)
        failures += not ok
    # The comparison must be able to fail: a scene next to another scene's conversion differs.
    if len(scenes) >= 2:
        crossed = blender(os.path.join(HERE, "blender_compare.py"), "--",
                          os.path.join(scratch, scenes[0] + ".glb"),
                          os.path.join(scratch, scenes[1] + ".fbx"))
        problems = crossed.stdout.count("PROBLEM")
        ok = crossed.returncode == 1 and problems > 0
        print(("PASS " if ok else "FAIL ") + "%s next to the conversion of %s differs (%d problems)"
              % (scenes[0], scenes[1], problems))
        failures += not ok
    print("%d failed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
