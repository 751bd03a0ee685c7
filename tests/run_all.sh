#!/usr/bin/env bash
# Installs what the build needs (on Debian, as root, only what is missing), then configures,
# builds and tests three configurations: release, address + undefined behaviour sanitizers,
# thread sanitizer (thread tests only) and the fuzz targets (clang); then installs three
# independent FBX importers (Blender, assimp and three.js's FBXLoader under Node) and has them
# read the files that the release build's sample export and host tests wrote. Exits non-zero
# on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)

packages=(cmake g++ make pkg-config binutils python3 zlib1g-dev libdeflate-dev libisal-dev
          libgtest-dev
          libgmock-dev libbenchmark-dev locales libtinygltf-dev clang libclang-rt-dev
          clang-format-14)
"$root/tools/install_packages.sh" "${packages[@]}"
# Sources formatted with the pinned clang-format, parameters named by the house rule
# (seconds each).
tools/check_format.sh
python3 tools/check_parameter_names.py

configure_and_build() {
  local dir=$1; shift
  cmake -S "$root" -B "$root/build/$dir" "$@"
  cmake --build "$root/build/$dir" --parallel "$jobs"
}

configure_and_build release -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Files the importer checks read at the end: written afresh by this run's tests. Each folder
# is named once here; a new one is a new line.
sample_out=$root/build/release/examples/sample_out
importer_folders=(
  "$root/build/release/tests/host/host_frames.out/importers"
  "$root/build/release/tests/host/host_mesh.out/importers"
  "$root/build/release/tests/host/host_materials.out/importers"
  "$root/build/release/tests/api/character"
  "$root/build/release/tests/host/host_animation.out/importers"
  "$root/build/release/tests/api/animation_importers"
  "$root/build/release/tests/host/host_nonfinite.out/importers"
  "$root/build/release/tests/host/host_threaded_mesh.out/importers"
  "$root/build/release/tests/host/host_frame_rate.out/importers"
  "$root/build/release/tests/host/host_skin.out/importers"
  "$root/build/release/tests/host/host_morph.out/importers"
  "$root/build/release/tests/host/host_cameras.out/importers"
  "$root/build/release/tests/host/host_export_options.out/importers"
)
rm -rf "$sample_out" "${importer_folders[@]}"
ctest --test-dir "$root/build/release" --output-on-failure --parallel "$jobs" --timeout 900

configure_and_build sanitize -DCMAKE_BUILD_TYPE=Debug "-DVKFBX_SANITIZE=address;undefined" \
  -DVKFBX_BUILD_BENCHMARKS=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build/sanitize" --output-on-failure --parallel "$jobs" --timeout 1800

# The thread sanitizer runs only the tests labelled "threads": build just those.
cmake -S "$root" -B "$root/build/tsan" -DCMAKE_BUILD_TYPE=Debug -DVKFBX_SANITIZE=thread \
  -DVKFBX_BUILD_BENCHMARKS=OFF -DVKFBX_BUILD_EXAMPLES=OFF
cmake --build "$root/build/tsan" --parallel "$jobs" --target vkfbx_thread_tests
TSAN_OPTIONS=halt_on_error=1 \
  ctest --test-dir "$root/build/tsan" --output-on-failure --parallel "$jobs" -L threads \
  --no-tests=ignore --timeout 1800

# The fuzz targets (clang, libFuzzer, address + undefined behaviour sanitizers): the kept
# inputs and crash reproducers once, then a bounded fuzzing run of each target.
cmake -S "$root" -B "$root/build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVKFBX_BUILD_FUZZERS=ON \
  "-DVKFBX_SANITIZE=address;undefined" -DVKFBX_FUZZ_SECONDS=60 -DVKFBX_BUILD_TESTS=OFF \
  -DVKFBX_BUILD_BENCHMARKS=OFF -DVKFBX_BUILD_EXAMPLES=OFF
cmake --build "$root/build/fuzz" --parallel "$jobs" --target fuzz_api fuzz_fieldstream
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build/fuzz" --output-on-failure --parallel "$jobs" -L fuzz --timeout 900

# What Blender, assimp and three.js read must be the scene that was exported: names, parent
# links, node types, local transforms and mesh geometry corner by corner. assimp reads binary
# and ASCII, Blender binary only, three.js (under Node) the ASCII files and the binary files
# that ask for it (the mesh compressed in chunks on several threads).
tests/importers/install_importers.sh
# fbxdump shows the files of other writers: Blender's and assimp's, written here and now.
python3 tests/importers/check_fbxdump_foreign.py "$root/build/release/tools/fbxdump/fbxdump" \
  "$root/build/release/fbxdump_foreign"
# The harness first proves on its own broken files that it notices what it is there to notice.
python3 tests/importers/selftest.py
python3 tests/importers/check_fbx.py -j "$jobs" "$sample_out"/sample_fbx7*.fbx \
  "${importer_folders[@]}"

# vkfbx-convert end to end: glTF scenes written by Blender's own glTF exporter (whose add-on
# needs python3-numpy), converted to FBX 7.4 and re-imported next to the glTF by Blender.
python3 tests/convert/compare_in_blender.py "$root/build/release/tools/vkfbx-convert/vkfbx-convert" \
  "$root/build/release/tests/convert/blender"
# vkfbx-convert on a table of glTF cases the tests write (skins under moved frames, texture
# transforms, emission, flat shading, default morph weights, frame rates, names, missing
# files), opened in Blender, assimp and three.js and compared with what the glTF describes.
python3 tests/convert/check_in_importers.py "$root/build/release/tools/vkfbx-convert/vkfbx-convert" \
  "$root/build/release/tools/fbxdump/fbxdump" "$root/build/release/tests/convert/importer_cases"

echo "all tests passed"
