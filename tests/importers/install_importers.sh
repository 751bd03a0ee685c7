#!/usr/bin/env bash
# Installs the independent FBX importers that tests/importers/check_fbx.py runs: assimp's
# command-line tool (Debian package assimp-utils) and Blender (package blender, whose data
# package carries the FBX importer add-on), plus python3. Installs only what is missing; needs
# root on Debian. Blender needs none of its recommended packages to import headless.
set -euo pipefail

packages=(python3 assimp-utils blender)
"$(dirname "$0")/../../tools/install_packages.sh" "${packages[@]}"

# Fail here, not in the middle of the checks, when an importer cannot start.
assimp version >/dev/null
blender -b --factory-startup --python-exit-code 1 \
  --python-expr "import io_scene_fbx.import_fbx" >/dev/null
echo "importers ready: $(assimp version 2>/dev/null | grep -i -m1 'version' || echo assimp)," \
  "$(blender --version 2>/dev/null | head -n1)"
