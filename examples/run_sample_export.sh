#!/usr/bin/env bash
# Builds the library and the example host export_sample_scene, and runs it: the sample scene
# goes to every file version and encoding in OUTPUT_FOLDER (default: out/), each FBX 7 file
# with the expected scene that tests/importers/check_fbx.py checks it against. Installs the
# build's packages first when they are missing (on Debian, as root).
#
# usage: examples/run_sample_export.sh [OUTPUT_FOLDER]
set -euo pipefail
output=${1:-out}
mkdir -p "$output"
output=$(cd "$output" && pwd)
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/sample

packages=(cmake g++ make zlib1g-dev)
"$root/tools/install_packages.sh" "${packages[@]}"

# Only the library and the examples (tests, tools and benchmarks need more packages), in the
# optimised configuration that tests/run_all.sh tests.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVKFBX_BUILD_TESTS=OFF \
  -DVKFBX_BUILD_TOOLS=OFF -DVKFBX_BUILD_BENCHMARKS=OFF -DVKFBX_BUILD_EXAMPLES=ON >/dev/null
cmake --build "$build" --parallel "$(nproc 2>/dev/null || echo 2)" --target export_sample_scene \
  >/dev/null
"$build/examples/export_sample_scene" "$output" "$build/libVelkorFBXNative.so"
