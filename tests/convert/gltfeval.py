"""What a glTF 2.0 file describes, evaluated straight from its JSON and buffers: node world
matrices at rest and at any time of an animation, skinned and morphed vertex positions, joint
positions, flat normals and texture coordinates as textures sample them. The importer checks
compare what the importers make of the converted FBX file with these numbers.

Written from the glTF rules alone (no code shared with the converter): accessors (normalised
integers included), TRS and matrix nodes, STEP and LINEAR samplers (spherical for rotations),
skins (joint world matrix times inverse bind matrix, the mesh node's own transform ignored),
morph targets with the mesh's or node's weights, KHR_texture_transform.
"""
import json
import math
import os
import struct

import gltfmath as gm

COMPONENTS = {5120: ("b", 1, 127.0), 5121: ("B", 1, 255.0), 5122: ("h", 2, 32767.0),
              5123: ("H", 2, 65535.0), 5125: ("I", 4, None), 5126: ("f", 4, None)}
WIDTHS = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}


class Gltf:
    def __init__(self, path):
        with open(path, "rb") as f:
            raw = f.read()
        folder = os.path.dirname(os.path.abspath(path))
        binary = None
        if raw[:4] == b"glTF":
            json_length = struct.unpack_from("<I", raw, 12)[0]
            self.doc = json.loads(raw[20:20 + json_length])
            at = 20 + json_length
            if at < len(raw):
                length = struct.unpack_from("<I", raw, at)[0]
                binary = raw[at + 8:at + 8 + length]
        else:
            self.doc = json.loads(raw)
        self.buffers = []
        for buffer in self.doc.get("buffers", []):
            if "uri" not in buffer:
                self.buffers.append(binary)
            else:
                with open(os.path.join(folder, buffer["uri"]), "rb") as f:
                    self.buffers.append(f.read())
        self.nodes = self.doc.get("nodes", [])
        self.parents = {c: p for p, n in enumerate(self.nodes) for c in n.get("children", [])}

    def accessor(self, index):
        """The accessor's elements as lists of floats (normalised integers converted)."""
        accessor = self.doc["accessors"][index]
        code, size, norm = COMPONENTS[accessor["componentType"]]
        width = WIDTHS[accessor["type"]]
        view = self.doc["bufferViews"][accessor["bufferView"]]
        data = self.buffers[view["buffer"]]
        stride = view.get("byteStride", size * width)
        start = view.get("byteOffset", 0) + accessor.get("byteOffset", 0)
        normalized = accessor.get("normalized", False) and norm is not None
        result = []
        for e in range(accessor["count"]):
            values = struct.unpack_from("<%d%s" % (width, code), data, start + e * stride)
            if normalized:
                values = [max(v / norm, -1.0) for v in values]
            result.append([float(v) for v in values])
        return result

    # -- animation ----------------------------------------------------------------------

    def sample(self, animation, sampler_index, t):
        sampler = animation["samplers"][sampler_index]
        times = [v[0] for v in self.accessor(sampler["input"])]
        values = self.accessor(sampler["output"])
        interpolation = sampler.get("interpolation", "LINEAR")
        if interpolation == "CUBICSPLINE":
            raise ValueError("CUBICSPLINE samplers are not evaluated here")
        if len(values) != len(times):  # weights: several values per key
            per_key = len(values) // len(times)
            values = [sum(values[k * per_key:(k + 1) * per_key], []) for k in range(len(times))]
        if t <= times[0]:
            return values[0]
        if t >= times[-1]:
            return values[-1]
        k = max(i for i in range(len(times)) if times[i] <= t)
        if interpolation == "STEP":
            return values[k]
        s = (t - times[k]) / (times[k + 1] - times[k])
        return values[k], values[k + 1], s

    def local_at(self, index, animation=None, t=0.0):
        """The node's local matrix and morph weights at time t of animation (None: at rest)."""
        node = self.nodes[index]
        if "matrix" in node:
            return gm.from_column_major(node["matrix"]), node.get("weights")
        trs = {"translation": list(node.get("translation", (0, 0, 0))),
               "rotation": list(node.get("rotation", (0, 0, 0, 1))),
               "scale": list(node.get("scale", (1, 1, 1))), "weights": node.get("weights")}
        if trs["weights"] is None and "mesh" in node:
            trs["weights"] = self.doc["meshes"][node["mesh"]].get("weights")
        for channel in (animation or {}).get("channels", []):
            if channel["target"].get("node") != index:
                continue
            path = channel["target"]["path"]
            sampled = self.sample(animation, channel["sampler"], t)
            if isinstance(sampled, tuple):
                a, b, s = sampled
                sampled = slerp(a, b, s) if path == "rotation" else [x + (y - x) * s for x, y in zip(a, b)]
            trs[path] = sampled
        return gm.trs(trs["translation"], trs["rotation"], trs["scale"]), trs["weights"]

    def world(self, index, animation=None, t=0.0):
        matrix = self.local_at(index, animation, t)[0]
        while index in self.parents:
            index = self.parents[index]
            matrix = gm.multiply(self.local_at(index, animation, t)[0], matrix)
        return matrix

    def animation(self, index=0):
        return self.doc["animations"][index] if self.doc.get("animations") else None

    # -- meshes ---------------------------------------------------------------------------

    def primitives(self, mesh_index):
        return [p for p in self.doc["meshes"][mesh_index]["primitives"] if p.get("mode", 4) == 4]

    def triangles(self, primitive):
        count = len(self.accessor(primitive["attributes"]["POSITION"]))
        if "indices" in primitive:
            indices = [int(v[0]) for v in self.accessor(primitive["indices"])]
        else:
            indices = list(range(count))
        return [indices[i:i + 3] for i in range(0, len(indices) - 2, 3)]

    def morphed_positions(self, primitive, weights):
        positions = self.accessor(primitive["attributes"]["POSITION"])
        for w, target in zip(weights or [], primitive.get("targets", [])):
            if w and "POSITION" in target:
                offsets = self.accessor(target["POSITION"])
                positions = [[p + w * d for p, d in zip(pos, off)] for pos, off in zip(positions, offsets)]
        return positions

    def world_positions(self, node_index, primitive, animation=None, t=0.0):
        """The primitive's vertices in world space: skinned when the node has a skin (its own
        transform then ignored), else through the node's world matrix; morphed by the node's
        weights at that time."""
        node = self.nodes[node_index]
        weights = self.local_at(node_index, animation, t)[1]
        positions = self.morphed_positions(primitive, weights)
        if "skin" not in node:
            world = self.world(node_index, animation, t)
            return [gm.transform_point(world, p) for p in positions]
        skin = self.doc["skins"][node["skin"]]
        joints_m = [gm.multiply(self.world(j, animation, t), ibm)
                    for j, ibm in zip(skin["joints"], self.inverse_binds(skin))]
        joints = self.accessor(primitive["attributes"]["JOINTS_0"])
        weights_ = self.accessor(primitive["attributes"]["WEIGHTS_0"])
        result = []
        for p, js, ws in zip(positions, joints, weights_):
            point = [0.0, 0.0, 0.0]
            for j, w in zip(js, ws):
                if w:
                    q = gm.transform_point(joints_m[int(j)], p)
                    point = [a + w * b for a, b in zip(point, q)]
            result.append(point)
        return result

    def inverse_binds(self, skin):
        if "inverseBindMatrices" not in skin:
            return [gm.identity() for _ in skin["joints"]]
        return [gm.from_column_major(m) for m in self.accessor(skin["inverseBindMatrices"])]

    def bind_globals(self, skin):
        """Each joint's global matrix at binding: the inverse of its inverse bind matrix."""
        return {j: gm.invert_affine(ibm) for j, ibm in zip(skin["joints"], self.inverse_binds(skin))}

    def texture_transform(self, texture_info):
        """The affine map (2x3 rows) a texture reference applies to glTF UVs."""
        ext = texture_info.get("extensions", {}).get("KHR_texture_transform")
        if not ext:
            return [[1, 0, 0], [0, 1, 0]]
        ox, oy = ext.get("offset", (0, 0))
        sx, sy = ext.get("scale", (1, 1))
        r = ext.get("rotation", 0)
        c, s = math.cos(r), math.sin(r)
        return [[c * sx, s * sy, ox], [-s * sx, c * sy, oy]]


def slerp(a, b, s):
    dot = sum(x * y for x, y in zip(a, b))
    if dot < 0:
        b, dot = [-x for x in b], -dot
    if dot > 0.9995:
        q = [x + (y - x) * s for x, y in zip(a, b)]
    else:
        angle = math.acos(min(1.0, dot))
        wa, wb = math.sin((1 - s) * angle) / math.sin(angle), math.sin(s * angle) / math.sin(angle)
        q = [wa * x + wb * y for x, y in zip(a, b)]
    n = math.sqrt(sum(x * x for x in q))
    return [x / n for x in q]


def apply_uv(transform, uv):
    u, v = uv
    return [transform[0][0] * u + transform[0][1] * v + transform[0][2],
            transform[1][0] * u + transform[1][1] * v + transform[1][2]]


def face_normal(a, b, c):
    e1 = [b[i] - a[i] for i in range(3)]
    e2 = [c[i] - a[i] for i in range(3)]
    n = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]]
    length = math.sqrt(sum(x * x for x in n))
    return [x / length for x in n] if length else [0.0, 0.0, 0.0]
