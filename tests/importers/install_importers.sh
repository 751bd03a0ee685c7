#!/usr/bin/env bash
# Installs the independent FBX importers that tests/importers/check_fbx.py runs: assimp's
# command-line tool (Debian package assimp-utils), Blender (package blender, whose data
# package carries the FBX importer add-on), Node with the npm package three (whose FBXLoader
# reads the ASCII files), plus python3. Installs only what is missing; needs root on Debian for
# the Debian packages. Blender needs none of its recommended packages to import headless, but
# its glTF add-on (which the converter checks run) imports numpy, which Debian's Blender does
# not pull in: python3-numpy is installed with it.
# three.js goes into build/threejs of the repository (VKFBX_THREE names another folder).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
three_version=0.187.0
three_dir=${VKFBX_THREE:-$root/build/threejs}

packages=(python3 python3-numpy assimp-utils blender nodejs)
"$root/tools/install_packages.sh" "${packages[@]}"
# Debian ships npm apart from nodejs; other builds of nodejs bring it along.
command -v npm >/dev/null || "$root/tools/install_packages.sh" npm

installed_three() {
  node -e "process.stdout.write(require('$three_dir/node_modules/three/package.json').version)" \
    2>/dev/null || true
}
if [ "$(installed_three)" != "$three_version" ]; then
  mkdir -p "$three_dir"
  npm install --prefix "$three_dir" --no-audit --no-fund --loglevel=error "three@$three_version"
fi

# Fail here, not in the middle of the checks, when an importer cannot start.
assimp version >/dev/null
blender -b --factory-startup --python-exit-code 1 \
  --python-expr "import io_scene_fbx.import_fbx" >/dev/null
node -e "import('$three_dir/node_modules/three/examples/jsm/loaders/FBXLoader.js')" >/dev/null
echo "importers ready: $(assimp version 2>/dev/null | grep -i -m1 'version' || echo assimp)," \
  "$(blender --version 2>/dev/null | head -n1), three.js $(installed_three) on node $(node --version)"
