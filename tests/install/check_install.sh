#!/usr/bin/env bash
# Installs the built library into a scratch prefix, then configures, builds and runs a
# downstream project that finds it through the CMake package and through pkg-config.
set -euo pipefail
build_dir=$1
source_dir=$(cd "$(dirname "$0")" && pwd)
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
cmake --install "$build_dir" --prefix "$scratch/prefix" >/dev/null
libdir=$(find "$scratch/prefix" -name 'libVelkorFBXNative.so' -printf '%h\n' | head -n 1)
export PKG_CONFIG_PATH="$libdir/pkgconfig"
cmake -S "$source_dir/consumer" -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$scratch/prefix" \
  -DCMAKE_C_FLAGS="${CONSUMER_C_FLAGS:-}" -DCMAKE_EXE_LINKER_FLAGS="${CONSUMER_LINK_FLAGS:-}" >/dev/null
cmake --build "$scratch/consumer" >/dev/null
soname=$(readelf -d "$libdir/libVelkorFBXNative.so" | sed -n 's/.*SONAME.*\[\(.*\)\].*/\1/p')
[ "$soname" = "libVelkorFBXNative.so.0" ] || { echo "unexpected soname '$soname'" >&2; exit 1; }
LD_LIBRARY_PATH="$libdir" "$scratch/consumer/consumer_cmake"
LD_LIBRARY_PATH="$libdir" "$scratch/consumer/consumer_pkgconfig"
# The converter is installed with the library and finds it without LD_LIBRARY_PATH.
if [ -e "$build_dir/tools/vkfbx-convert/vkfbx-convert" ]; then
  "$scratch/prefix/bin/vkfbx-convert" --version | grep -q '^vkfbx-convert ' \
    || { echo "the installed vkfbx-convert does not run" >&2; exit 1; }
fi
echo "installed package found through CMake and pkg-config"
