#!/usr/bin/env bash
# Rebuilds examples/sample_scene/sample.glb, the bundled sample scene that
# examples/run_sample_export.sh converts: a small skinned, morphed, textured, animated
# character (and a morphing sheet beside it), made by Blender's own glTF exporter from the
# numbers in tests/convert/blender_scenes.py. Needs Blender 3.4 and python3-numpy (installed
# when missing, on Debian, as root).
#
# usage: examples/sample_scene/make_sample_scene.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/install_packages.sh blender python3-numpy
blender -b --factory-startup --python-exit-code 1 --python tests/convert/blender_scenes.py -- \
  examples/sample_scene sample >/dev/null
size=$(stat -c %s examples/sample_scene/sample.glb)
[ "$size" -lt 1048576 ] || { echo "sample.glb is $size bytes, over 1 MB" >&2; exit 1; }
echo "examples/sample_scene/sample.glb: $size bytes"
