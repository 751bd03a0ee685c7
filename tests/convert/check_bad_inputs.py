#!/usr/bin/env python3
"""vkfbx-convert on inputs and command lines it must refuse.

usage: check_bad_inputs.py CONVERTER SCRATCH_FOLDER

Each case of the table builds its input from a valid scene, breaks one thing and runs the
converter. It must exit with the case's code, say the case's message on stderr, and leave the
output folder as it was: no output file when there was none, the previous bytes when there was
one, and no images or temporary files beside it. The unbroken scenes are converted too, so
that a converter that refuses everything cannot pass.
"""
import json
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gltffixtures as fx  # noqa: E402

PREVIOUS = b"previous output, must survive a failed conversion\n"


def glb(folder, mutate=None):
    doc, data = fx.triangle_scene("embedded")
    raw = bytearray(fx.glb_bytes(doc, data))
    if mutate:
        raw = mutate(raw)
    path = os.path.join(folder, "in.glb")
    with open(path, "wb") as out:
        out.write(raw)
    return path


def gltf(folder, edit_doc=None, delete=(), edit_text=None):
    """The triangle with its .bin and PNG beside it; edit_doc changes the JSON, delete removes
    files after writing, edit_text changes the JSON text."""
    doc, data = fx.triangle_scene("external")
    if edit_doc:
        edit_doc(doc)
    with open(os.path.join(folder, "red.png"), "wb") as out:
        out.write(fx.png_bytes())
    path = fx.write_gltf(folder, "in", doc, data)
    if edit_text:
        with open(path) as f:
            text = f.read()
        with open(path, "w") as f:
            f.write(edit_text(text))
    for name in delete:
        os.remove(os.path.join(folder, name))
    return path


def truncate(raw):
    return raw[: len(raw) * 2 // 3]


def wrong_magic(raw):
    raw[0:4] = b"gLTF"
    return raw


def accessor_out_of_range(doc):
    doc["accessors"][0]["count"] = 1000  # three positions stored


def offset_out_of_range(doc):
    doc["accessors"][1]["byteOffset"] = 20  # 24-byte UV view, 24 bytes read


def buffer_view_outside_buffer(doc):
    doc["bufferViews"][0]["byteLength"] = 4096


def node_cycle(doc):
    doc["nodes"][1]["children"] = [0]


def draco_required(doc):
    doc["extensionsUsed"] = ["KHR_draco_mesh_compression"]
    doc["extensionsRequired"] = ["KHR_draco_mesh_compression"]


def missing_node(doc):
    doc["scenes"][0]["nodes"] = [7]


def moved_to_working_folder(names):
    """An input builder: the triangle whose files named in names sit in the working folder of
    the run (the case folder's "cwd"), not beside the .gltf."""
    def build(folder):
        path = gltf(folder)
        cwd = os.path.join(os.path.dirname(folder), "cwd")
        os.makedirs(cwd, exist_ok=True)
        for name in names:
            os.replace(os.path.join(folder, name), os.path.join(cwd, name))
        return path
    return build


# name, input builder (folder -> path), output name or a builder (folder -> output path),
# exit code, stderr pattern, and optionally extra arguments
BAD_INPUTS = [
    ("truncated .glb", lambda d: glb(d, truncate), None, 1, r"in\.glb: truncated \.glb file"),
    ("wrong magic", lambda d: glb(d, wrong_magic), None, 1,
     r"in\.glb: not a binary glTF \(\.glb\) file: it does not start with the magic"),
    ("invalid JSON", lambda d: gltf(d, edit_text=lambda t: t.replace('"asset"', '"asset" x', 1)),
     None, 1, r"in\.gltf: invalid glTF: .*parse error"),
    ("accessor out of range", lambda d: gltf(d, accessor_out_of_range), None, 1,
     r"in\.gltf: accessor 0 is out of range: its 1000 elements reach byte 12000 of buffer "
     r"view 0, which has 36 bytes"),
    ("accessor offset out of range", lambda d: gltf(d, offset_out_of_range), None, 1,
     r"accessor 1 is out of range: its 3 elements reach byte 44 of buffer view 1"),
    ("buffer view outside its buffer", lambda d: gltf(d, buffer_view_outside_buffer), None, 1,
     r"buffer view 0 covers bytes 0 to 4096 of buffer 0, which has \d+ bytes"),
    ("missing buffer file", lambda d: gltf(d, delete=["in.bin"]), None, 1,
     r"in\.gltf: cannot read a file it references: .*in\.bin"),
    ("missing image, --strict", lambda d: gltf(d, delete=["red.png"]), None, 1,
     r"in\.gltf: image 0 \('red\.png'\): cannot read the image file", ["--strict"]),
    ("image only in the working folder, --strict", moved_to_working_folder(["red.png"]), None, 1,
     r"in\.gltf: image 0 \('red\.png'\): cannot read the image file", ["--strict"]),
    (".bin only in the working folder", moved_to_working_folder(["in.bin"]), None, 1,
     r"in\.gltf: cannot read a file it references: .*in\.bin"),
    ("node cycle", lambda d: gltf(d, node_cycle), None, 1, r"node 0 has more than one parent|own ancestor"),
    ("node outside the file", lambda d: gltf(d, missing_node), None, 1,
     r"scene 0: node 7 does not exist \(the file has 2\)"),
    ("required extension", lambda d: gltf(d, draco_required), None, 1,
     r"requires the glTF extension KHR_draco_mesh_compression"),
    ("missing input", lambda d: os.path.join(d, "absent.gltf"), None, 1,
     r"absent\.gltf: cannot open: No such file or directory"),
    ("unwritable output: no such folder", lambda d: gltf(d),
     lambda d: os.path.join(d, "no", "such", "folder", "out.fbx"), 3,
     r"out\.fbx: .*Unable to create file .*out\.fbx: No such file or directory"),
    ("unwritable output: a folder in the way", lambda d: gltf(d),
     lambda d: make_folder(os.path.join(d, "out", "taken.fbx")), 3,
     r"taken\.fbx: .*Unable to create file .*taken\.fbx: Is a directory"),
    ("unwritable output, embedded image: no such folder", lambda d: glb(d),
     lambda d: os.path.join(d, "no", "such", "folder", "out.fbx"), 3, r"out\.fbx|image"),
]

# arguments, exit code, pattern on stderr (usage errors) or stdout (texts)
COMMAND_LINES = [
    ([], 2, "stderr", r"expected INPUT and OUTPUT paths"),
    (["a.gltf"], 2, "stderr", r"expected INPUT and OUTPUT paths"),
    (["a.gltf", "b.fbx", "c.fbx"], 2, "stderr", r"too many paths"),
    (["a.gltf", "b.obj"], 2, "stderr", r"OUTPUT must be a file name ending in \.fbx"),
    (["a.gltf", "b.fbx", "--version", "8.0"], 2, "stderr", r"unknown FBX version '8\.0'"),
    (["a.gltf", "b.fbx", "--fps", "0"], 2, "stderr", r"invalid frame rate '0'"),
    (["a.gltf", "b.fbx", "--fps", "-24"], 2, "stderr", r"invalid frame rate '-24'"),
    (["a.gltf", "b.fbx", "--fps=nan"], 2, "stderr", r"invalid frame rate 'nan'"),
    (["a.gltf", "b.fbx", "--fps=inf"], 2, "stderr", r"invalid frame rate 'inf'"),
    (["a.gltf", "b.fbx", "--fps", "24fps"], 2, "stderr", r"invalid frame rate '24fps'"),
    (["a.gltf", "b.fbx", "--fps", "1e9"], 2, "stderr", r"invalid frame rate '1e9'"),
    (["a.gltf", "b.fbx", "--strict=yes"], 2, "stderr", r"unknown option '--strict=yes'"),
    (["a.gltf", "b.fbx", "--fps"], 2, "stderr", r"--fps needs a value"),
    (["a.gltf", "b.fbx", "--binary"], 2, "stderr", r"unknown option '--binary'"),
    (["a.gltf", "b.fbx", "--threads", "-1"], 2, "stderr", r"invalid thread count '-1'"),
    (["a.gltf", "b.fbx", "--threads=two"], 2, "stderr", r"invalid thread count 'two'"),
    (["--help"], 0, "stdout", r"usage: vkfbx-convert INPUT\.\(gltf\|glb\) OUTPUT\.fbx"),
    (["--version"], 0, "stdout", r"^vkfbx-convert \d+\.\d+\.\d+$"),
]


def make_folder(path):
    os.makedirs(path)
    return path


def listing(folder):
    """Every file below folder with its bytes (folders as None)."""
    found = {}
    for base, dirs, files in os.walk(folder):
        for name in dirs:
            found[os.path.relpath(os.path.join(base, name), folder)] = None
        for name in files:
            with open(os.path.join(base, name), "rb") as f:
                found[os.path.relpath(os.path.join(base, name), folder)] = f.read()
    return found


def run(converter, args, cwd=None):
    return subprocess.run([converter] + args, capture_output=True, text=True, timeout=120,
                          cwd=cwd)


def check_bad_input(converter, scratch, case, with_previous):
    name, make_input, output, code, pattern = case[:5]
    extra = case[5] if len(case) > 5 else []
    folder = os.path.join(scratch, re.sub(r"\W+", "_", name) + ("_prev" if with_previous else ""))
    shutil.rmtree(folder, ignore_errors=True)
    in_folder = os.path.join(folder, "in")
    out_folder = os.path.join(folder, "out")
    os.makedirs(in_folder)
    os.makedirs(out_folder)
    source = make_input(in_folder)
    target = output(folder) if output else os.path.join(out_folder, "out.fbx")
    if with_previous and os.path.isdir(os.path.dirname(target)) and not os.path.isdir(target):
        with open(target, "wb") as f:
            f.write(PREVIOUS)
    before = listing(folder)
    cwd = os.path.join(folder, "cwd")
    result = run(converter, [source, target] + extra, cwd=cwd if os.path.isdir(cwd) else None)
    problems = []
    if result.returncode != code:
        problems.append("exit code %d, expected %d" % (result.returncode, code))
    if not re.search(pattern, result.stderr):
        problems.append("stderr does not match %r" % pattern)
    if result.stdout:
        problems.append("printed a summary on stdout: %r" % result.stdout)
    after = listing(folder)
    if after != before:
        added = sorted(set(after) - set(before))
        changed = sorted(k for k in before if k in after and after[k] != before[k])
        removed = sorted(set(before) - set(after))
        problems.append("files changed: added %s, changed %s, removed %s" % (added, changed, removed))
    return problems, result.stderr.strip()


def check_good_inputs(converter, scratch):
    """The scenes the table breaks convert when unbroken."""
    problems = []
    for name, make_input in [("glb", glb), ("gltf", gltf)]:
        folder = os.path.join(scratch, "good_" + name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        target = os.path.join(folder, "out.fbx")
        result = run(converter, [make_input(folder), target])
        if result.returncode != 0 or not os.path.isfile(target):
            problems.append("valid %s: exit %d, %s" % (name, result.returncode, result.stderr.strip()))
        elif not re.match(r"^.*out\.fbx: FBX 7\.4 binary, 2 frames", result.stdout):
            problems.append("valid %s: summary %r" % (name, result.stdout))
    return problems


def texture_files(fbx_path):
    """The "FileName" strings of a binary FBX 7 file's textures and videos."""
    with open(fbx_path, "rb") as f:
        raw = f.read()
    return sorted(set(m.decode() for m in re.findall(rb"[\w/.-]+\.png", raw)))


# name, input builder, whether the image is found (in the .gltf's folder only)
MISSING_IMAGES = [
    ("missing image", lambda d: gltf(d, delete=["red.png"])),
    ("image only in the working folder", moved_to_working_folder(["red.png"])),
]


def check_missing_images(converter, scratch):
    """Without --strict an image that cannot be read beside the .gltf leaves its texture out:
    exit 0, one warning, the summary says so, and the file names no image (not even one of
    the same name in the working folder)."""
    problems = []
    for name, make_input in MISSING_IMAGES:
        folder = os.path.join(scratch, re.sub(r"\W+", "_", name) + "_converts")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(os.path.join(folder, "in"))
        source = make_input(os.path.join(folder, "in"))
        target = os.path.join(folder, "out.fbx")
        cwd = os.path.join(folder, "cwd")
        result = run(converter, [source, target], cwd=cwd if os.path.isdir(cwd) else None)
        label = name + " (converted without it)"
        warnings = re.findall(r"warning: image files that cannot be read.*red\.png", result.stderr)
        if result.returncode != 0 or not os.path.isfile(target):
            problems.append("%s: exit %d, %s" % (label, result.returncode, result.stderr.strip()))
            continue
        if len(warnings) != 1:
            problems.append("%s: %d warnings in %r" % (label, len(warnings), result.stderr))
        if not re.match(r"^.*out\.fbx: FBX 7\.4 binary, 2 frames, 1 meshes, 1 materials, "
                        r"0 textures, 0 takes, 1 missing image$", result.stdout.strip()):
            problems.append("%s: summary %r" % (label, result.stdout))
        if texture_files(target):
            problems.append("%s: the file names images %s" % (label, texture_files(target)))
        print(("FAIL " if problems else "PASS ") + label)
    return problems


def main():
    converter, scratch = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(scratch, exist_ok=True)
    failures = 0
    for problem in check_good_inputs(converter, scratch) + check_missing_images(converter, scratch):
        print("FAIL " + problem)
        failures += 1
    for case in BAD_INPUTS:
        for with_previous in (False, True):
            problems, stderr = check_bad_input(converter, scratch, case, with_previous)
            label = case[0] + (" (previous output present)" if with_previous else "")
            print(("FAIL " if problems else "PASS ") + label + ": " + stderr)
            for problem in problems:
                print("    " + problem)
            failures += bool(problems)
    for args, code, stream, pattern in COMMAND_LINES:
        result = run(converter, args)
        text = result.stderr if stream == "stderr" else result.stdout
        ok = result.returncode == code and re.search(pattern, text.strip(), re.M)
        print(("PASS " if ok else "FAIL ") + "command line %s: exit %d %s" %
              (json.dumps(args), result.returncode, text.strip().splitlines()[:1]))
        failures += not ok
    print("%d failed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
