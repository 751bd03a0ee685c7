#!/usr/bin/env bash
# Builds the library and vkfbx-convert, then converts the bundled sample scene
# (examples/sample_scene/sample.glb: a skinned, morphed, textured, animated character) to
# every FBX version and encoding in OUTPUT_FOLDER (default: out/), printing each file's name,
# size and conversion time. Installs the build's packages first when they are missing (on
# Debian, as root).
#
# usage: examples/run_sample_export.sh [OUTPUT_FOLDER]
set -euo pipefail
output=${1:-out}
mkdir -p "$output"
output=$(cd "$output" && pwd)
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/sample

packages=(cmake g++ make pkg-config zlib1g-dev libdeflate-dev libisal-dev libtinygltf-dev)
"$root/tools/install_packages.sh" "${packages[@]}"

# Only the library and the tools (tests and benchmarks need more packages), in the optimised
# configuration that tests/run_all.sh tests.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVKFBX_BUILD_TESTS=OFF \
  -DVKFBX_BUILD_TOOLS=ON -DVKFBX_BUILD_BENCHMARKS=OFF -DVKFBX_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc 2>/dev/null || echo 2)" --target vkfbx-convert fbxdump \
  >/dev/null

convert=$build/tools/vkfbx-convert/vkfbx-convert
sample=$root/examples/sample_scene/sample.glb
echo "Sample scene: $sample ($(stat -c %s "$sample") bytes), into $output"
notes=$(mktemp)
trap 'rm -f "$notes"' EXIT
for version in 6.1 7.1 7.2 7.3 7.4 7.5; do
  for encoding in binary ascii; do
    name=sample_fbx${version/./}_$encoding.fbx
    flags=(--version "$version")
    [ "$encoding" = ascii ] && flags+=(--ascii)
    start=$(date +%s%N)
    "$convert" "$sample" "$output/$name" "${flags[@]}" >/dev/null 2>"$notes"
    end=$(date +%s%N)
    printf '%-28s %10d bytes %9.1f ms\n' "$name" "$(stat -c %s "$output/$name")" \
      "$(( (end - start) / 1000 ))e-3"
  done
done
# The sample's images are stored in the .glb; the converter writes them next to each file.
images=("$output"/sample_fbx*_*.png)
echo "${#images[@]} images next to them, e.g. $(basename "${images[0]}")"
# What the converter reported as not converted (the same for every file).
cat "$notes"
