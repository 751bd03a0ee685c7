// Reads one FBX file with three.js's FBXLoader under Node and prints what it made of it as
// JSON: the object tree (names, kinds, local matrices row after row) and, for meshes, their
// triangles corner by corner.
//
// Usage: node threejs_read.mjs THREE_DIR FILE.fbx
// THREE_DIR is the folder whose node_modules holds the npm package "three".
import { resolveObjectURL } from 'node:buffer';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [threeDir, file] = process.argv.slice(2);
// The loader sizes a camera from the browser window before it looks at the file's
// "AspectWidth" and "AspectHeight"; Node has no window, so it gets a stand-in whose size the
// file's values then replace.
globalThis.window ??= { innerWidth: 1, innerHeight: 1 };
const moduleUrl = (relative) => pathToFileURL(join(threeDir, 'node_modules', 'three', relative)).href;
const THREE = await import(moduleUrl('build/three.module.js'));
const { FBXLoader } = await import(moduleUrl('examples/jsm/loaders/FBXLoader.js'));

// Vertex colours as the file holds them: no conversion to a linear working space.
THREE.ColorManagement.enabled = false;

// The loader replaces a group's material index that names no material of the node by a
// default; the index it read from the file is kept beside it.
const addGroup = THREE.BufferGeometry.prototype.addGroup;
THREE.BufferGeometry.prototype.addGroup = function (start, count, materialIndex = 0) {
    addGroup.call(this, start, count, materialIndex);
    this.groups[this.groups.length - 1].fileMaterialIndex = materialIndex;
};

// Images are not loaded (Node has no DOM to decode them, and textures are not compared here):
// every texture comes back empty, named by its file.
THREE.TextureLoader.prototype.load = function (url) {
    const texture = new THREE.Texture();
    texture.name = url;
    return texture;
};

// Node has no image decoding: a texture keeps the path the loader asked for instead of pixels.
// An image embedded in the file reaches the loader as a blob or data URL; its bytes are kept
// (base64) for the comparison with the source image.
const pendingImages = [];
THREE.TextureLoader.prototype.load = function (url) {
    const texture = new THREE.Texture();
    texture.userData.file = url;
    if (url.startsWith('blob:')) {
        const blob = resolveObjectURL(url);
        if (blob) {
            pendingImages.push(blob.arrayBuffer().then((bytes) => {
                texture.userData.embedded = Buffer.from(bytes).toString('base64');
            }));
        }
    } else if (url.startsWith('data:')) {
        texture.userData.embedded = url.slice(url.indexOf(',') + 1);
    }
    return texture;
};

// Warnings of the loader go to stderr, keeping stdout for the JSON.
console.warn = (...args) => process.stderr.write(args.join(' ') + '\n');
console.log = console.warn;

function rows(matrix) {
    const e = matrix.elements; // column-major
    return [0, 1, 2, 3].flatMap((r) => [e[r], e[4 + r], e[8 + r], e[12 + r]]);
}

function attributeAt(geometry, name, index) {
    const attribute = geometry.getAttribute(name);
    if (!attribute) {
        return null;
    }
    const values = [];
    for (let c = 0; c < attribute.itemSize; ++c) {
        values.push(attribute.array[index * attribute.itemSize + c]);
    }
    return values;
}

function triangles(geometry) {
    const position = geometry.getAttribute('position');
    if (!position) {
        return [];
    }
    const uvNames = ['uv', 'uv1', 'uv2', 'uv3'].filter((n) => geometry.getAttribute(n));
    // Without groups the whole mesh takes the node's first material (the loader makes none for
    // a mesh of one material, as "AllSame" mapping gives).
    const materialOf = new Array(position.count / 3).fill(geometry.groups.length ? null : 0);
    for (const group of geometry.groups) {
        for (let v = group.start; v < group.start + group.count; v += 3) {
            materialOf[v / 3] = group.fileMaterialIndex ?? group.materialIndex;
        }
    }
    const vertexIndex = (v) => (geometry.index ? geometry.index.array[v] : v);
    const count = geometry.index ? geometry.index.count : position.count;
    const result = [];
    for (let v = 0; v + 2 < count; v += 3) {
        const corners = [v, v + 1, v + 2].map((corner) => {
            const i = vertexIndex(corner);
            return {
                position: attributeAt(geometry, 'position', i),
                normal: attributeAt(geometry, 'normal', i),
                uvs: uvNames.map((n) => attributeAt(geometry, n, i)),
                color: attributeAt(geometry, 'color', i),
            };
        });
        result.push({ corners, material: materialOf[v / 3] });
    }
    return result;
}

function materialsOf(object) {
    return Array.isArray(object.material) ? object.material : [object.material];
}

// The texture slots of the loader's Phong material by FBX channel; offset and repeat are
// reported only when the loader read them as numbers.
const TEXTURE_SLOTS = {
    diffuse: 'map', normal: 'normalMap', specular: 'specularMap', bump: 'bumpMap', emissive: 'emissiveMap',
};

function pair(vector) {
    return typeof vector.x === 'number' && typeof vector.y === 'number' ? [vector.x, vector.y] : null;
}

function describeMaterial(material) {
    const textures = {};
    for (const [channel, slot] of Object.entries(TEXTURE_SLOTS)) {
        const texture = material[slot];
        if (texture) {
            textures[channel] = { file: texture.userData.file ?? null, offset: pair(texture.offset), scale: pair(texture.repeat), embedded: texture.userData.embedded ?? null };
        }
    }
    return {
        name: material.name,
        diffuse: material.color ? material.color.toArray() : null,
        specular: material.specular ? material.specular.toArray() : null,
        shininess: material.shininess ?? null,
        opacity: material.opacity,
        textures,
    };
}

// Cameras as the loader made them (the field of view is vertical, in degrees, after the lens
// of "FocalLength" on a 35 mm film); lights with their colour as the loader keeps it.
function describeCamera(object) {
    if (!object.isPerspectiveCamera) {
        return null;
    }
    return { fov: object.fov, aspect: object.aspect, near: object.near, far: object.far };
}

function describeLight(object) {
    if (!object.isLight) {
        return null;
    }
    const color = object.color.clone();
    return {
        type: object.isSpotLight ? 'spot' : object.isDirectionalLight ? 'directional' : object.isPointLight ? 'point' : object.type,
        color: color.toArray(),
        intensity: object.intensity,
        angle: object.isSpotLight ? object.angle : null,
        penumbra: object.isSpotLight ? object.penumbra : null,
    };
}

function describe(object) {
    object.updateMatrix();
    return {
        camera: describeCamera(object),
        light: describeLight(object),
        name: object.name,
        kind: object.isSkinnedMesh || object.isMesh ? 'mesh' : object.isBone ? 'bone' : object.type,
        matrix: rows(object.matrix),
        mesh: object.isMesh ? { triangles: triangles(object.geometry), materials: materialsOf(object).map((m) => m.name) } : null,
        children: object.children.map(describe),
    };
}

const bytes = readFileSync(file);
const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
const scene = new FBXLoader().parse(buffer, '');
// The loader returns its own unnamed root group, except that a file whose only top-level node
// is a group (a null) comes back as that node itself; the tree then gets a root above it.
const described = describe(scene);
const root = scene.name === '' ? described : { name: '', kind: 'Group', matrix: null, mesh: null, children: [described] };
await Promise.all(pendingImages);
const materials = new Map();
scene.traverse((object) => {
    if (object.isMesh) {
        for (const material of materialsOf(object)) {
            materials.set(material.uuid, describeMaterial(material));
        }
    }
});
process.stdout.write(JSON.stringify({ root, animations: scene.animations.map((a) => a.name), materials: [...materials.values()] }));
