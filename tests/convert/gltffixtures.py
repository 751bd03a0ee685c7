"""Small glTF 2.0 scenes written byte by byte, for the converter tests.

Each builder returns a glTF document (a dict) and its binary buffer; write_gltf and write_glb
store them as .gltf + .bin or as one .glb. The scenes are small on purpose: each shows the
faults one test is after, and the tests compute what the FBX file must hold from the same
numbers.
"""
import base64
import json
import math
import os
import struct
import zlib

FLOAT, UNSIGNED_SHORT, UNSIGNED_INT, UNSIGNED_BYTE = 5126, 5123, 5125, 5121


class Buffer:
    """Collects binary data and the buffer views and accessors describing it."""

    def __init__(self, doc):
        self.doc = doc
        self.data = bytearray()
        doc.setdefault("bufferViews", [])
        doc.setdefault("accessors", [])

    def view(self, payload, target=None):
        while len(self.data) % 4:
            self.data.append(0)
        view = {"buffer": 0, "byteOffset": len(self.data), "byteLength": len(payload)}
        if target:
            view["target"] = target
        self.data += payload
        self.doc["bufferViews"].append(view)
        return len(self.doc["bufferViews"]) - 1

    def accessor(self, values, kind, component=FLOAT, with_bounds=False, normalized=False):
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}[kind]
        code = {FLOAT: "f", UNSIGNED_SHORT: "H", UNSIGNED_INT: "I", UNSIGNED_BYTE: "B"}[component]
        flat = [v for element in values for v in (element if width > 1 else [element])]
        payload = struct.pack("<%d%s" % (len(flat), code), *flat)
        accessor = {"bufferView": self.view(payload), "componentType": component,
                    "count": len(values), "type": kind}
        if normalized:
            accessor["normalized"] = True
        if with_bounds:
            accessor["min"] = [min(e[i] for e in values) for i in range(width)]
            accessor["max"] = [max(e[i] for e in values) for i in range(width)]
        self.doc["accessors"].append(accessor)
        return len(self.doc["accessors"]) - 1


def new_document():
    return {"asset": {"version": "2.0", "generator": "vkfbx-convert tests"}, "scene": 0,
            "scenes": [{"nodes": []}], "nodes": []}


def quaternion(axis, degrees):
    """Unit quaternion (x, y, z, w) of a rotation about axis by degrees."""
    length = math.sqrt(sum(a * a for a in axis))
    half = math.radians(degrees) / 2
    s = math.sin(half) / length
    return [axis[0] * s, axis[1] * s, axis[2] * s, math.cos(half)]


def png_bytes(width=2, height=2, rgb=(255, 0, 0)):
    """A valid RGB PNG of one colour."""
    row = b"\x00" + bytes(rgb) * width
    raw = row * height

    def chunk(tag, body):
        return (struct.pack(">I", len(body)) + tag + body +
                struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) +
            chunk(b"IEND", b""))


def triangle_scene(image="external"):
    """One textured triangle under a small node hierarchy: the input of the bad-input table.

    image: "external" (a PNG file beside the .gltf), "embedded" (in the buffer) or None."""
    doc = new_document()
    buf = Buffer(doc)
    positions = buf.accessor([[0, 0, 0], [1, 0, 0], [0, 1, 0]], "VEC3", with_bounds=True)
    uvs = buf.accessor([[0, 0], [1, 0], [0, 1]], "VEC2")
    indices = buf.accessor([0, 1, 2], "SCALAR", UNSIGNED_SHORT)
    doc["meshes"] = [{"name": "Tri", "primitives": [
        {"attributes": {"POSITION": positions, "TEXCOORD_0": uvs}, "indices": indices,
         "material": 0}]}]
    doc["materials"] = [{"name": "Red", "pbrMetallicRoughness": {
        "baseColorFactor": [1, 0, 0, 1]}}]
    if image:
        doc["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {"index": 0}
        doc["textures"] = [{"source": 0}]
        if image == "external":
            doc["images"] = [{"uri": "red.png"}]
        else:
            doc["images"] = [{"name": "red", "mimeType": "image/png",
                              "bufferView": buf.view(png_bytes())}]
    doc["nodes"] = [
        {"name": "Root", "children": [1], "translation": [1, 2, 3]},
        {"name": "Tri", "mesh": 0, "rotation": quaternion([0, 1, 0], 30)},
    ]
    doc["scenes"][0]["nodes"] = [0]
    return doc, buf.data


def transforms_scene():
    """Nodes that exercise every way glTF states a local transform: TRS parts alone and
    together, a matrix with rotation, scale and translation, a mirroring matrix, rotations near
    the gimbal lock, and joints of a skin (which become bones)."""
    doc = new_document()
    buf = Buffer(doc)

    def matrix_of(t, q, s):
        x, y, z, w = q
        r = [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
             [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
             [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]
        columns = []
        for c in range(3):
            columns += [r[0][c] * s[c], r[1][c] * s[c], r[2][c] * s[c], 0]
        return columns + [t[0], t[1], t[2], 1]

    doc["nodes"] = [
        {"name": "Root", "children": [1, 2, 3, 4, 5], "translation": [0.5, -1.25, 2]},
        {"name": "Rotated", "rotation": quaternion([1, 2, 3], 70)},
        {"name": "Scaled", "scale": [2, 0.5, 1.5], "translation": [0, 1, 0]},
        {"name": "FromMatrix",
         "matrix": matrix_of([3, 4, 5], quaternion([0, 0, 1], 45), [1, 2, 3])},
        {"name": "Mirrored", "matrix": matrix_of([0, 0, 1], quaternion([1, 0, 0], 20), [-1, 1, 1])},
        {"name": "NearLock", "rotation": quaternion([0, 1, 0], 89.99), "children": [6]},
        {"name": "Hips", "translation": [0, 1, 0], "children": [7]},
        {"name": "Spine", "translation": [0, 0.5, 0], "rotation": quaternion([0, 0, 1], -15)},
    ]
    doc["scenes"][0]["nodes"] = [0]
    identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]
    doc["skins"] = [{"joints": [6, 7],
                     "inverseBindMatrices": buf.accessor([identity, identity], "MAT4")}]
    return doc, buf.data


def write_gltf(folder, name, doc, data, embed_buffer=False):
    """doc as NAME.gltf with its buffer as NAME.bin (or as a data URI); returns the path."""
    doc = json.loads(json.dumps(doc))
    if embed_buffer:
        uri = "data:application/octet-stream;base64," + base64.b64encode(bytes(data)).decode()
    else:
        uri = name + ".bin"
        with open(os.path.join(folder, uri), "wb") as out:
            out.write(data)
    doc["buffers"] = [{"byteLength": len(data), "uri": uri}]
    path = os.path.join(folder, name + ".gltf")
    with open(path, "w") as out:
        json.dump(doc, out, indent=1)
    return path


def glb_bytes(doc, data):
    doc = json.loads(json.dumps(doc))
    doc["buffers"] = [{"byteLength": len(data)}]
    text = json.dumps(doc).encode()
    text += b" " * (-len(text) % 4)
    binary = bytes(data) + b"\x00" * (-len(data) % 4)
    length = 12 + 8 + len(text) + 8 + len(binary)
    return (struct.pack("<4sII", b"glTF", 2, length) + struct.pack("<I4s", len(text), b"JSON") +
            text + struct.pack("<I4s", len(binary), b"BIN\x00") + binary)


def write_glb(folder, name, doc, data):
    path = os.path.join(folder, name + ".glb")
    with open(path, "wb") as out:
        out.write(glb_bytes(doc, data))
    return path


def mesh_scene():
    """One mesh of four primitives: an indexed triangle list with every vertex attribute
    (normals, two UV sets, tangents, normalised-byte colours), a non-indexed triangle strip of
    another material without colours, a line primitive (not convertible: reported) and an
    indexed triangle fan of the first material.
    Returns the document, its buffer and what the FBX mesh must hold."""
    doc = new_document()
    buf = Buffer(doc)
    a_positions = [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]]
    a_normals = [[0, 0, 1]] * 4
    a_uv0 = [[0, 0], [1, 0], [1, 1], [0, 1]]
    a_uv1 = [[0.25, 0.5], [0.75, 0.5], [0.75, 0.25], [0.25, 0.25]]
    a_tangents = [[1, 0, 0, 1], [1, 0, 0, 1], [1, 0, 0, -1], [1, 0, 0, -1]]
    a_colours = [[255, 0, 0], [0, 255, 0], [0, 0, 255], [255, 255, 255]]
    a_indices = [0, 1, 2, 0, 2, 3]
    b_positions = [[2, 0, 0], [3, 0, 0], [2, 1, 0], [3, 1, 0], [2, 2, 0]]
    b_normals = [[0, 0, 1]] * 5
    b_uv0 = [[0, 0]] * 5
    prim_a = {"attributes": {"POSITION": buf.accessor(a_positions, "VEC3", with_bounds=True),
                             "NORMAL": buf.accessor(a_normals, "VEC3"),
                             "TEXCOORD_0": buf.accessor(a_uv0, "VEC2"),
                             "TEXCOORD_1": buf.accessor(a_uv1, "VEC2"),
                             "TANGENT": buf.accessor(a_tangents, "VEC4"),
                             "COLOR_0": buf.accessor(a_colours, "VEC3", UNSIGNED_BYTE, normalized=True)},
              "indices": buf.accessor(a_indices, "SCALAR", UNSIGNED_INT), "material": 0}
    prim_b = {"attributes": {"POSITION": buf.accessor(b_positions, "VEC3", with_bounds=True),
                             "NORMAL": buf.accessor(b_normals, "VEC3"),
                             "TEXCOORD_0": buf.accessor(b_uv0, "VEC2")},
              "mode": 5, "material": 1}
    prim_c = {"attributes": {"POSITION": buf.accessor([[0, 0, 0], [0, 0, 1]], "VEC3", with_bounds=True)},
              "mode": 1}
    d_positions = [[5, 0, 0], [6, 0, 0], [6, 1, 0], [5, 1, 0]]
    prim_d = {"attributes": {"POSITION": buf.accessor(d_positions, "VEC3", with_bounds=True),
                             "NORMAL": buf.accessor([[0, 0, 1]] * 4, "VEC3"),
                             "TEXCOORD_0": buf.accessor([[0.5, 0.5]] * 4, "VEC2")},
              "indices": buf.accessor([3, 0, 1, 2], "SCALAR", UNSIGNED_SHORT), "mode": 6, "material": 0}
    doc["meshes"] = [{"name": "Panel", "primitives": [prim_a, prim_b, prim_c, prim_d]}]
    doc["materials"] = [{"name": "Front"}, {"name": "Back"}]
    doc["nodes"] = [{"name": "Panel", "mesh": 0, "translation": [0, 0, -1]}]
    doc["scenes"][0]["nodes"] = [0]
    # The strip 0 1 2 3 4 gives (0 1 2), (2 1 3) (every other one turned), (2 3 4).
    strip = [(4, 5, 6), (6, 5, 7), (6, 7, 8)]
    # The indexed fan 3 0 1 2 (after the strip's 9 vertices) gives (3 0 1) and (3 1 2).
    fan = [(12, 9, 10), (12, 10, 11)]
    expected = {
        "positions": a_positions + b_positions + d_positions,
        "triangles": [tuple(a_indices[i:i + 3]) for i in range(0, 6, 3)] + strip + fan,
        "materials": [0, 0, 1, 1, 1, 0, 0],
        "normals": a_normals + b_normals + [[0, 0, 1]] * 4,
        "uv": [a_uv0 + b_uv0 + [[0.5, 0.5]] * 4, a_uv1 + [[0, 0]] * 9],
        "tangents": a_tangents + [[0, 0, 0, 0]] * 9,
        "colours": [[c / 255 for c in rgb] + [1] for rgb in a_colours] + [[1, 1, 1, 1]] * 9,
    }
    return doc, buf.data, expected


def animated_scene():
    """Animation of every interpolation glTF has, a skin and a morph target:
    - Mover: translation STEP (x = 0, 1, 2 at 0, 0.5, 1 s); rotation LINEAR about Z from 0 to
      170 degrees and on the short way to 190 (-170) degrees, across the +-180 wrap; scale
      CUBICSPLINE from 1 to 2 in half a second with out-tangent 3 and in-tangent 0;
    - Blob: a triangle with one morph target "Bump" (vertex 2 up by 0.5), weight LINEAR 0 to 1;
    - Skinned: a triangle bound to BoneA (at y = 1) and BoneB (at y = 2) with the weights
      below and inverse bind matrices that undo the bones' placements."""
    doc = new_document()
    buf = Buffer(doc)
    times = buf.accessor([0.0, 0.5, 1.0], "SCALAR")
    two_times = buf.accessor([0.0, 1.0], "SCALAR")
    half_second = buf.accessor([0.0, 0.5], "SCALAR")
    steps = buf.accessor([[0, 0, 0], [1, 0, 0], [2, 0, 0]], "VEC3")
    turns = buf.accessor([quaternion([0, 0, 1], 0), quaternion([0, 0, 1], 170),
                          quaternion([0, 0, 1], 190)], "VEC4")
    # CUBICSPLINE: per key in-tangent, value, out-tangent.
    cubic = buf.accessor([[0, 0, 0], [1, 1, 1], [3, 3, 3], [0, 0, 0], [2, 2, 2], [0, 0, 0]], "VEC3")
    weights = buf.accessor([0.0, 1.0], "SCALAR")
    triangle = [[0, 0, 0], [1, 0, 0], [0, 1, 0]]
    blob_positions = buf.accessor(triangle, "VEC3", with_bounds=True)
    bump = buf.accessor([[0, 0, 0], [0, 0, 0], [0, 0, 0.5]], "VEC3", with_bounds=True)
    skinned_positions = buf.accessor([[0, 1, 0], [1, 1.5, 0], [0, 2, 0]], "VEC3", with_bounds=True)
    joints = buf.accessor([[0, 0, 0, 0], [0, 1, 0, 0], [1, 0, 0, 0]], "VEC4", UNSIGNED_SHORT)
    joint_weights = buf.accessor([[1, 0, 0, 0], [0.25, 0.75, 0, 0], [1, 0, 0, 0]], "VEC4")
    inverse_binds = buf.accessor([[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1],
                                  [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -2, 0, 1]], "MAT4")
    doc["meshes"] = [
        {"name": "Blob", "primitives": [{"attributes": {"POSITION": blob_positions},
                                         "targets": [{"POSITION": bump}]}],
         "extras": {"targetNames": ["Bump"]}},
        {"name": "Skinned", "primitives": [{"attributes": {
            "POSITION": skinned_positions, "JOINTS_0": joints, "WEIGHTS_0": joint_weights}}]},
    ]
    doc["skins"] = [{"joints": [3, 4], "inverseBindMatrices": inverse_binds}]
    doc["nodes"] = [
        {"name": "Mover"},
        {"name": "Blob", "mesh": 0, "translation": [3, 0, 0]},
        {"name": "Skinned", "mesh": 1, "skin": 0},
        {"name": "BoneA", "translation": [0, 1, 0], "children": [4]},
        {"name": "BoneB", "translation": [0, 1, 0]},
    ]
    doc["scenes"][0]["nodes"] = [0, 1, 2, 3]
    doc["animations"] = [{"name": "Everything", "samplers": [
        {"input": times, "output": steps, "interpolation": "STEP"},
        {"input": times, "output": turns, "interpolation": "LINEAR"},
        {"input": half_second, "output": cubic, "interpolation": "CUBICSPLINE"},
        {"input": two_times, "output": weights, "interpolation": "LINEAR"},
    ], "channels": [
        {"sampler": 0, "target": {"node": 0, "path": "translation"}},
        {"sampler": 1, "target": {"node": 0, "path": "rotation"}},
        {"sampler": 2, "target": {"node": 0, "path": "scale"}},
        {"sampler": 3, "target": {"node": 1, "path": "weights"}},
    ]}]
    return doc, buf.data


# -- Scenes of the importer case table (check_in_importers.py) ---------------------------------

def _ribbon(buf, place, rings=4, length=1.6, width=0.2):
    """A ribbon of quads along y from 0 to length (placed by place, a point -> point map),
    each ring weighted between joints 0 and 1 by its height. Returns the primitive."""
    positions, joints, weights, indices = [], [], [], []
    for r in range(rings + 1):
        s = r / rings
        for x in (-width, width):
            positions.append(place([x, length * s, 0.05 * r]))
            joints.append([0, 1, 0, 0])
            weights.append([1 - s, s, 0, 0])
    for r in range(rings):
        a = 2 * r
        indices += [a, a + 1, a + 3, a, a + 3, a + 2]
    return {"attributes": {"POSITION": buf.accessor(positions, "VEC3", with_bounds=True),
                           "JOINTS_0": buf.accessor(joints, "VEC4", UNSIGNED_SHORT),
                           "WEIGHTS_0": buf.accessor(weights, "VEC4")},
            "indices": buf.accessor(indices, "SCALAR", UNSIGNED_SHORT)}


def skinned_scene(holder=True, outer=False):
    """Two joints (Hips, Spine) bound at rest to a ribbon mesh whose own node is moved (glTF
    ignores the transform of a skinned mesh's node). holder: the joints hang under a frame
    that is translated, rotated and scaled; otherwise they sit at the scene root. outer: that
    frame hangs under another moved frame. The Spine turns and the Hips move over one second
    (LINEAR keys)."""
    import gltfmath as gm
    doc = new_document()
    buf = Buffer(doc)
    holder_trs = {"translation": [1.0, 0.5, -0.25], "rotation": quaternion([1, 1, 0], 30),
                  "scale": [1.5, 1.5, 1.5]}
    nodes = [{"name": "Body", "mesh": 0, "skin": 0, "translation": [-2, 0, 1],
              "rotation": quaternion([0, 1, 0], 45)},
             {"name": "Hips", "translation": [0, 1, 0], "children": [2]},
             {"name": "Spine", "translation": [0, 0.5, 0], "rotation": quaternion([0, 0, 1], 20)}]
    roots = [0]
    outer_trs = {"translation": [0, 2, 0], "rotation": quaternion([0, 1, 0], -60)}
    if holder:
        nodes.append(dict({"name": "Holder", "children": [1]}, **holder_trs))
        if outer:
            nodes.append(dict({"name": "Outer", "children": [3]}, **outer_trs))
        roots.append(len(nodes) - 1)
    else:
        roots.append(1)
    doc["nodes"] = nodes
    doc["scenes"][0]["nodes"] = roots
    holder_m = gm.trs(holder_trs["translation"], holder_trs["rotation"], holder_trs["scale"]) \
        if holder else gm.identity()
    if outer:
        holder_m = gm.multiply(gm.trs(outer_trs["translation"], outer_trs["rotation"]), holder_m)
    hips = gm.multiply(holder_m, gm.gltf_local(nodes[1]))
    spine = gm.multiply(hips, gm.gltf_local(nodes[2]))
    # Bound at rest: the ribbon lies along the bones in world space.
    doc["meshes"] = [{"name": "Ribbon", "primitives": [
        _ribbon(buf, lambda p: gm.transform_point(hips, p))]}]
    doc["skins"] = [{"joints": [1, 2], "inverseBindMatrices": buf.accessor(
        [gm.to_column_major(gm.invert_affine(hips)), gm.to_column_major(gm.invert_affine(spine))],
        "MAT4")}]
    times = buf.accessor([0.0, 0.5, 1.0], "SCALAR", with_bounds=False)
    turns = buf.accessor([quaternion([0, 0, 1], 20), quaternion([1, 0, 1], 60),
                          quaternion([0, 1, 0], -30)], "VEC4")
    moves = buf.accessor([[0, 1, 0], [0.3, 1.2, 0], [0, 1, 0.4]], "VEC3")
    doc["animations"] = [{"name": "Sway", "samplers": [
        {"input": times, "output": turns}, {"input": times, "output": moves}],
        "channels": [{"sampler": 0, "target": {"node": 2, "path": "rotation"}},
                     {"sampler": 1, "target": {"node": 1, "path": "translation"}}]}]
    return doc, buf.data


def _textured_quads(buf, uvs, component=FLOAT, normalized=False):
    """Two quads side by side (four triangles) with the given per-vertex UVs (6 vertices)."""
    positions = [[0, 0, 0], [1, 0, 0], [2, 0, 0], [0, 1, 0], [1, 1, 0], [2, 1, 0]]
    return {"attributes": {"POSITION": buf.accessor(positions, "VEC3", with_bounds=True),
                           "NORMAL": buf.accessor([[0, 0, 1]] * 6, "VEC3"),
                           "TEXCOORD_0": buf.accessor(uvs, "VEC2", component, normalized=normalized)},
            "indices": buf.accessor([0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4], "SCALAR", UNSIGNED_SHORT),
            "material": 0}


def _embedded_image(doc, buf, name, rgb):
    doc.setdefault("images", []).append({"name": name, "mimeType": "image/png",
                                         "bufferView": buf.view(png_bytes(rgb=rgb))})
    doc.setdefault("textures", []).append({"source": len(doc["images"]) - 1})
    return len(doc["textures"]) - 1


def texture_transform_scene(kind):
    """A textured mesh whose textures carry KHR_texture_transform.
    kind "quantized": UVs as normalised unsigned shorts (KHR_mesh_quantization) with the
    offset and scale that undo the quantization, shared by the base colour and normal maps;
    "tiled": float UVs, both maps repeated 4 x 3 times, turned and shifted;
    "differing": base colour and normal map on one UV set with different transforms."""
    doc = new_document()
    buf = Buffer(doc)
    extensions = ["KHR_texture_transform"]
    if kind == "quantized":
        # UVs 0.1..0.9 in 16 bits: stored (uv - 0.1) / 0.8 * 65535.
        wanted = [[0.1, 0.9], [0.5, 0.9], [0.9, 0.9], [0.1, 0.3], [0.5, 0.3], [0.9, 0.1]]
        stored = [[round((u - 0.1) / 0.8 * 65535), round((v - 0.1) / 0.8 * 65535)] for u, v in wanted]
        primitive = _textured_quads(buf, stored, UNSIGNED_SHORT, normalized=True)
        transforms = [{"offset": [0.1, 0.1], "scale": [0.8, 0.8]}] * 2
        extensions.append("KHR_mesh_quantization")
        doc["extensionsRequired"] = ["KHR_mesh_quantization"]
    else:
        uvs = [[0, 1], [0.5, 1], [1, 1], [0, 0], [0.5, 0], [1, 0.25]]
        primitive = _textured_quads(buf, uvs)
        if kind == "tiled":
            transforms = [{"offset": [0.25, 0.5], "scale": [4, 3], "rotation": 0.5}] * 2
        else:
            transforms = [{"offset": [0.25, 0.5], "scale": [4, 3]}, {"scale": [2, 2]}]
    doc["extensionsUsed"] = extensions
    base = {"index": _embedded_image(doc, buf, "albedo", (200, 40, 40))}
    normal = {"index": _embedded_image(doc, buf, "bumps", (128, 128, 255))}
    for info, transform in zip((base, normal), transforms):
        if transform:
            info["extensions"] = {"KHR_texture_transform": transform}
    doc["materials"] = [{"name": "Painted", "pbrMetallicRoughness": {"baseColorTexture": base},
                         "normalTexture": normal}]
    doc["meshes"] = [{"name": "Panel", "primitives": [primitive]}]
    doc["nodes"] = [{"name": "Panel", "mesh": 0, "translation": [0, 0, 0.5]}]
    doc["scenes"][0]["nodes"] = [0]
    return doc, buf.data


def emissive_scene():
    """A panel whose material glows by an emissive map (factor 1, 1, 1), beside a plain one."""
    doc = new_document()
    buf = Buffer(doc)
    primitive = _textured_quads(buf, [[0, 0], [0.5, 0], [1, 0], [0, 1], [0.5, 1], [1, 1]])
    glow = _embedded_image(doc, buf, "glow", (255, 200, 0))
    doc["materials"] = [{"name": "Lamp", "emissiveFactor": [1, 1, 1],
                         "emissiveTexture": {"index": glow},
                         "pbrMetallicRoughness": {"baseColorFactor": [0.2, 0.2, 0.2, 1],
                                                  "metallicFactor": 0}}]
    doc["meshes"] = [{"name": "Lamp", "primitives": [primitive]}]
    doc["nodes"] = [{"name": "Lamp", "mesh": 0}]
    doc["scenes"][0]["nodes"] = [0]
    return doc, buf.data


def flat_box_scene():
    """A box of eight shared corners and twelve triangles without normals: glTF shades it
    flat, so every corner takes its face's normal."""
    doc = new_document()
    buf = Buffer(doc)
    corners = [[x, y, z] for z in (0, 1) for y in (0, 1) for x in (0, 1)]
    faces = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    indices = []
    for a, b, c, d in faces:
        indices += [a, b, c, a, c, d]
    doc["meshes"] = [{"name": "Box", "primitives": [{
        "attributes": {"POSITION": buf.accessor([[0.5 * v for v in p] for p in corners], "VEC3",
                                                with_bounds=True)},
        "indices": buf.accessor(indices, "SCALAR", UNSIGNED_SHORT)}]}]
    doc["nodes"] = [{"name": "Box", "mesh": 0, "rotation": quaternion([0, 1, 0], 30)}]
    doc["scenes"][0]["nodes"] = [0]
    return doc, buf.data


def default_weights_scene():
    """A triangle pair with two morph targets applied by default weights 0.5 and 0.25 (the
    mesh's weights; no animation)."""
    doc = new_document()
    buf = Buffer(doc)
    positions = [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]]
    up = [[0, 0, 0], [0, 0, 0], [0, 0, 1], [0, 0, 1]]
    out = [[-0.5, 0, 0], [0.5, 0, 0], [0, 0, 0], [0, 0, 0]]
    doc["meshes"] = [{"name": "Flap", "weights": [0.5, 0.25], "primitives": [{
        "attributes": {"POSITION": buf.accessor(positions, "VEC3", with_bounds=True)},
        "indices": buf.accessor([0, 1, 2, 0, 2, 3], "SCALAR", UNSIGNED_SHORT),
        "targets": [{"POSITION": buf.accessor(up, "VEC3", with_bounds=True)},
                    {"POSITION": buf.accessor(out, "VEC3", with_bounds=True)}]}],
        "extras": {"targetNames": ["Lift", "Widen"]}}]
    doc["nodes"] = [{"name": "Flap", "mesh": 0}]
    doc["scenes"][0]["nodes"] = [0]
    return doc, buf.data


def clip_scene():
    """A cube node moving and turning over one second (LINEAR keys at 0, 0.5 and 1 s)."""
    doc = new_document()
    buf = Buffer(doc)
    times = buf.accessor([0.0, 0.5, 1.0], "SCALAR")
    moves = buf.accessor([[0, 0, 0], [1, 0.5, 0], [2, 0, -1]], "VEC3")
    turns = buf.accessor([quaternion([0, 1, 0], 0), quaternion([0, 1, 0], 90),
                          quaternion([0, 1, 0], 120)], "VEC4")
    doc["nodes"] = [{"name": "Mover", "children": [1]}, {"name": "Marker", "translation": [0, 1, 0]}]
    doc["scenes"][0]["nodes"] = [0]
    doc["animations"] = [{"name": "Slide", "samplers": [
        {"input": times, "output": moves}, {"input": times, "output": turns}],
        "channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}},
                     {"sampler": 1, "target": {"node": 0, "path": "rotation"}}]}]
    return doc, buf.data


def unnamed_scene():
    """Nodes without names: one with a named mesh, one with an unnamed mesh, one without."""
    doc = new_document()
    buf = Buffer(doc)

    def triangle():
        return [{"attributes": {"POSITION": buf.accessor([[0, 0, 0], [1, 0, 0], [0, 1, 0]], "VEC3",
                                                          with_bounds=True)}}]
    doc["meshes"] = [{"name": "Crate", "primitives": triangle()}, {"primitives": triangle()}]
    doc["nodes"] = [{"children": [1, 2]}, {"mesh": 0, "translation": [2, 0, 0]},
                    {"mesh": 1, "translation": [-2, 0, 0]}]
    doc["scenes"][0]["nodes"] = [0]
    return doc, buf.data
