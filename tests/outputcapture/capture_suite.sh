#!/bin/sh
# Runs a build's test suite with every written FBX file recorded (see vkfbx_capture.c).
#   capture_suite.sh <build folder> <output folder> [ctest arguments...]
# Writes <output folder>/files.log (one line per written file) and copies of the files.
# Two builds compare with compare_captures.py. Host tests name their scratch folder after
# the build folder, so builds to compare should sit at paths of the same length.
set -eu
build=$1
out=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out/files"
rm -f "$out/files.log"
cc -O2 -shared -fPIC -o "$out/vkfbx_capture.so" "$here/vkfbx_capture.c" -ldl
VKFBX_CAPTURE_LOG=$(cd "$out" && pwd)/files.log \
VKFBX_CAPTURE_DIR=$(cd "$out/files" && pwd) \
VKFBX_CAPTURE_STRIP=$(cd "$build" && pwd):$(cd "$here/../.." && pwd) \
LD_PRELOAD=$(cd "$out" && pwd)/vkfbx_capture.so \
    ctest --test-dir "$build" --parallel 4 "$@" > "$out/ctest.log" 2>&1 || true
grep -E "tests passed|tests failed" "$out/ctest.log" || true
wc -l < "$out/files.log"
