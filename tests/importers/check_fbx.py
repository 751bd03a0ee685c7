#!/usr/bin/env python3
"""Opens FBX files with independent importers and compares them with their expected scenes.

Usage: check_fbx.py [-j JOBS] [--only blender|assimp|threejs] PATH...

Each PATH is an .fbx file or a folder searched recursively for .fbx files. Every FOO.fbx needs
a sibling FOO.expected.json (layout in README.md). For every file:
- binary files must end with a complete footer (importers accept files cut after the last
  record, so this is checked here);
- assimp reads every FBX 7.1 to 7.5 file, binary and ASCII (assimp_check.py);
- Blender reads binary FBX 7.1 to 7.5 files (blender_check.py); it refuses ASCII;
- three.js's FBXLoader, run by Node, reads the ASCII files (threejs_check.py), so that they too
  have a second reader, and the binary files whose expectation lists it in "also_run".
Files older than 7.1 are reported as skipped: the importers read 7.1 and later.

Prints one line per file and check (PASS, FAIL with the problems indented below, or SKIP
with the reason), then a summary line. Exit status 1 when any check failed.

A missing importer fails the run, unless VKFBX_IMPORTERS_OPTIONAL=1 is set, which turns its
checks into skips (for machines that cannot install it; CI installs both with
install_importers.sh). VKFBX_BLENDER and VKFBX_ASSIMP name other programs than "blender" and
"assimp" on PATH; VKFBX_THREE the folder whose node_modules holds three.js (build/threejs).
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import assimp_check  # noqa: E402
import scenecheck  # noqa: E402
import threejs_check  # noqa: E402

BINARY_MAGIC = b"Kaydara FBX Binary  \x00\x1a\x00"
FOOTER_MAGIC = bytes.fromhex("f85a8c6adef5d97eece90ce3758f290b")
FOOTER_TAIL = 4 + 4 + 120 + 16  # section offset, version, reserved, magic
BLENDER_TIMEOUT_SECONDS = 900
OLDEST_READABLE = 7100


def shown_path(path):
    rel = os.path.relpath(path)
    return path if rel.startswith("..") else rel


class Result:
    def __init__(self, check, path, status, details=()):
        self.check, self.path, self.status = check, path, status
        self.details = list(details)


def file_info(path):
    """(binary, version) of an FBX file; version None when it cannot be told."""
    with open(path, "rb") as f:
        head = f.read(8192)
    if head.startswith(BINARY_MAGIC) and len(head) >= 27:
        return True, struct.unpack_from("<I", head, 23)[0]
    text = head.decode("utf-8", "replace")
    match = re.search(r"FBXVersion:\s*(\d+)", text)
    if match:
        return False, int(match.group(1))
    match = re.search(r"^; FBX (\d+)\.(\d+)\.(\d+) project file", text, re.M)
    if match:
        major, minor, rev = map(int, match.groups())
        return False, major * 1000 + minor * 100 + rev
    return False, None


def check_footer(path, version):
    """Problems with the end of a binary file (empty when its footer is complete)."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 27 + FOOTER_TAIL or not data.endswith(FOOTER_MAGIC):
        return ["the file does not end with the binary footer (truncated?)"]
    footer_version = struct.unpack_from("<I", data, len(data) - FOOTER_TAIL + 4)[0]
    if footer_version != version:
        return ["footer version %d differs from header version %d" % (footer_version, version)]
    return []


def parse_check_output(output):
    lines = output.splitlines()
    problems = [line[len("problem: "):] for line in lines if line.startswith("problem: ")]
    results = [line.split()[1] for line in lines if line.startswith("RESULT ")]
    return problems, (results[-1] if results else None)


def run_blender(program, fbx, expected_path):
    cmd = [program, "-b", "--factory-startup", "--python-exit-code", "2",
           "-P", os.path.join(HERE, "blender_check.py"), "--", os.path.abspath(fbx),
           os.path.abspath(expected_path)]
    try:
        proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              stdin=subprocess.DEVNULL, timeout=BLENDER_TIMEOUT_SECONDS)
    except subprocess.TimeoutExpired:
        return ["Blender did not finish within %d s" % BLENDER_TIMEOUT_SECONDS]
    output = proc.stdout.decode("utf-8", "replace")
    problems, result = parse_check_output(output)
    if proc.returncode == 0 and result == "PASS":
        return []
    if not problems:
        tail = [line for line in output.splitlines() if line.strip()][-8:]
        problems = ["Blender exited with %d without a result; its last lines:" % proc.returncode]
        problems += ["  " + line for line in tail]
    return problems


def check_one(check, fbx, expected_path, programs):
    rel = shown_path(fbx)
    if check == "footer":
        binary, version = file_info(fbx)
        problems = check_footer(fbx, version)
    elif check == "assimp":
        try:
            expected = scenecheck.load_expected(expected_path)
        except scenecheck.ExpectationError as e:
            return Result(check, rel, "FAIL", ["expected scene: %s" % e])
        problems = assimp_check.check(fbx, expected, programs["assimp"])
    elif check == "threejs":
        try:
            expected = scenecheck.load_expected(expected_path)
        except scenecheck.ExpectationError as e:
            return Result(check, rel, "FAIL", ["expected scene: %s" % e])
        problems = threejs_check.check(fbx, expected, programs["threejs"])
    else:
        problems = run_blender(programs["blender"], fbx, expected_path)
    return Result(check, rel, "FAIL" if problems else "PASS", problems)


def plan(files, only, programs, optional):
    """Splits the work into checks to run and results known without running anything."""
    jobs, known = [], []
    missing = {}
    for name in ("assimp", "blender"):
        if only in (None, name) and shutil.which(programs[name]) is None:
            missing[name] = programs[name]
    if only in (None, "threejs"):
        if shutil.which("node") is None:
            missing["threejs"] = "node"
        elif not threejs_check.installed(programs["threejs"]):
            missing["threejs"] = "three.js (in %s)" % programs["threejs"]
    for fbx in files:
        rel = shown_path(fbx)
        expected_path = fbx[:-len(".fbx")] + ".expected.json"
        if not os.path.exists(expected_path):
            known.append(Result("expected", rel, "FAIL",
                                ["no %s beside it" % os.path.basename(expected_path)]))
            continue
        try:
            loaded = scenecheck.load_expected(expected_path)
            skips, also_run = loaded["skip"], loaded["also_run"]
        except scenecheck.ExpectationError as e:
            known.append(Result("expected", rel, "FAIL", ["expected scene: %s" % e]))
            continue
        binary, version = file_info(fbx)
        if version is None:
            known.append(Result("format", rel, "FAIL",
                                ["neither a binary FBX header nor an FBXVersion record"]))
            continue
        if binary and only is None:
            jobs.append(("footer", fbx, expected_path))
        for check in ("assimp", "blender", "threejs"):
            if only not in (None, check):
                continue
            if check == "threejs" and binary and check not in also_run:
                continue  # Blender and assimp both read the binary files
            if version < OLDEST_READABLE:
                known.append(Result(check, rel, "SKIP",
                                    ["FBX %d: %s reads only 7.1 and later" % (version, check)]))
            elif check in skips:
                known.append(Result(check, rel, "SKIP", [skips[check]]))
            elif check == "blender" and not binary:
                known.append(Result(check, rel, "SKIP",
                                    ["Blender's importer reads binary FBX only"]))
            elif check in missing:
                if optional:
                    known.append(Result(check, rel, "SKIP",
                                        ["%s is not installed (VKFBX_IMPORTERS_OPTIONAL=1)"
                                         % missing[check]]))
                else:
                    known.append(Result(check, rel, "FAIL", [
                        "%s is not installed: run tests/importers/install_importers.sh as root, "
                        "or set VKFBX_IMPORTERS_OPTIONAL=1 to skip its checks" % missing[check]]))
            else:
                jobs.append((check, fbx, expected_path))
    return jobs, known


def find_files(paths):
    files = []
    for path in paths:
        if os.path.isdir(path):
            for folder, _, names in os.walk(path):
                files += [os.path.join(folder, n) for n in names if n.lower().endswith(".fbx")]
        elif os.path.isfile(path) and path.lower().endswith(".fbx"):
            files.append(path)
        elif os.path.isfile(path):
            raise FileNotFoundError("%s is not an .fbx file" % path)
        else:
            raise FileNotFoundError(path)
    return sorted(set(files))


def report(result):
    line = "%-4s %-7s %s" % (result.status, result.check, result.path)
    if result.status == "SKIP" and result.details:
        print("%s: %s" % (line, result.details[0]))
    else:
        print(line)
        for d in result.details:
            print("       " + d)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("paths", nargs="+", help=".fbx files or folders holding them")
    parser.add_argument("-j", "--jobs", type=int, default=min(4, os.cpu_count() or 1))
    parser.add_argument("--only", choices=("blender", "assimp", "threejs"))
    args = parser.parse_args(argv[1:])
    programs = {"blender": os.environ.get("VKFBX_BLENDER", "blender"),
                "assimp": os.environ.get("VKFBX_ASSIMP", "assimp"),
                "threejs": threejs_check.three_dir()}
    optional = os.environ.get("VKFBX_IMPORTERS_OPTIONAL") == "1"
    try:
        files = find_files(args.paths)
    except FileNotFoundError as e:
        print("cannot check %s" % e, file=sys.stderr)
        return 2
    if not files:
        print("no .fbx files found in %s" % ", ".join(args.paths), file=sys.stderr)
        return 2

    jobs, results = plan(files, args.only, programs, optional)
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = [pool.submit(check_one, c, f, e, programs) for c, f, e in jobs]
        results += [f.result() for f in futures]

    order = {"expected": 0, "format": 0, "footer": 1, "assimp": 2, "blender": 3, "threejs": 4}
    results.sort(key=lambda r: (r.path, order[r.check]))
    for r in results:
        report(r)
    counts = {s: sum(1 for r in results if r.status == s) for s in ("PASS", "FAIL", "SKIP")}
    print("importers: %d passed, %d failed, %d skipped"
          % (counts["PASS"], counts["FAIL"], counts["SKIP"]))
    return 1 if counts["FAIL"] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
