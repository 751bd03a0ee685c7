#!/usr/bin/env python3
"""Writes small FBX 7.4 and 7.5 test scenes, binary and ASCII, with their expected-scene JSON.

These files exist only to develop and test the importer checks (blender_check.py,
assimp_check.py, check_fbx.py) independently of the library's own writer: each scene is
described once as data, turned into a tree of FBX records, and that tree is encoded both as
binary (32-bit record headers up to 7.4, 64-bit from 7.5) and as ASCII. The expected JSON is
derived from the same description, so an importer that reads either file must report exactly
what it says.

Usage: make_fixture.py OUTPUT_FOLDER
Writes <scene>.bin.fbx, <scene>.ascii.fbx and a <name>.expected.json beside each.
Output is deterministic (fixed creation time and ids).
"""

import json
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenecheck  # noqa: E402  (matrix helpers for the bind matrices of skins)

DEFAULT_VERSION = 7400
CREATOR = "importer-check fixture generator"
CREATION = (2024, 1, 2, 3, 4, 5, 6)  # year, month, day, hour, minute, second, millisecond
FOOTER_MAGIC = bytes.fromhex("f85a8c6adef5d97eece90ce3758f290b")
COMPRESS_MIN_BYTES = 64  # compress larger arrays so both array encodings get exercised


# ----------------------------------------------------------------------------------------
# Record tree


class Rec:
    """One FBX record: a name, typed values and, when children is not None, a block."""

    def __init__(self, name, values=(), children=None):
        self.name = name
        self.values = list(values)
        self.children = children


def I(v):  # noqa: E743 - one-letter constructors mirror the FBX type codes
    return ("I", int(v))


def L(v):
    return ("L", int(v))


def D(v):
    return ("D", float(v))


def S(v):
    return ("S", v)


def C(v):
    return ("C", v)


def R(v):
    return ("R", bytes(v))


def ArrD(v):
    return ("d", [float(x) for x in v])


def ArrI(v):
    return ("i", [int(x) for x in v])


def ArrL(v):
    return ("l", [int(x) for x in v])


def ArrF(v):
    return ("f", [float(x) for x in v])


def P(name, type_name, label, flags, *values):
    """A Properties70 "P" record; values are already typed."""
    return Rec("P", [S(name), S(type_name), S(label), S(flags)] + list(values))


def P3(name, xyz):
    return P(name, name, "", "A", D(xyz[0]), D(xyz[1]), D(xyz[2]))


# ----------------------------------------------------------------------------------------
# Binary encoding (32-bit record layout, as used by 7.1 to 7.4)


def binary_string(text):
    """Object names are stored as "name\\x00\\x01Class" instead of "Class::name"."""
    raw = text.encode("utf-8") if isinstance(text, str) else bytes(text)
    head, sep, tail = raw.partition(b"::")
    if sep:
        return tail + b"\x00\x01" + head
    return raw


def encode_value(kind, value):
    if kind == "I":
        return b"I" + struct.pack("<i", value)
    if kind == "L":
        return b"L" + struct.pack("<q", value)
    if kind == "D":
        return b"D" + struct.pack("<d", value)
    if kind == "C":
        return b"C" + value.encode("ascii")
    if kind == "S":
        data = binary_string(value)
        return b"S" + struct.pack("<I", len(data)) + data
    if kind == "R":
        return b"R" + struct.pack("<I", len(value)) + value
    if kind in ARRAY_FORMATS:
        fmt = "<%d%s" % (len(value), ARRAY_FORMATS[kind])
        raw = struct.pack(fmt, *value)
        if len(raw) >= COMPRESS_MIN_BYTES:
            data, encoding = zlib.compress(raw, 1), 1
        else:
            data, encoding = raw, 0
        return kind.encode() + struct.pack("<III", len(value), encoding, len(data)) + data
    raise ValueError("unknown value kind %r" % kind)


ARRAY_FORMATS = {"d": "d", "f": "f", "i": "i", "l": "q"}


def record_layout(version):
    """Record header format and null record: 32-bit fields up to 7.4, 64-bit from 7.5."""
    return ("<QQQB", b"\0" * 25) if version >= 7500 else ("<IIIB", b"\0" * 13)


def encode_record(rec, offset, version):
    """Encodes rec starting at absolute file offset `offset`."""
    header_format, null_record = record_layout(version)
    props = b"".join(encode_value(k, v) for k, v in rec.values)
    name = rec.name.encode("ascii")
    header_size = struct.calcsize(header_format) + len(name)
    body = b""
    if rec.children is not None:
        pos = offset + header_size + len(props)
        for child in rec.children:
            data = encode_record(child, pos, version)
            body += data
            pos += len(data)
        body += null_record
    end = offset + header_size + len(props) + len(body)
    header = struct.pack(header_format, end, len(rec.values), len(props), len(name))
    return header + name + props + body


def encode_binary(records, version):
    out = bytearray(b"Kaydara FBX Binary  \x00\x1a\x00" + struct.pack("<I", version))
    for rec in records:
        out += encode_record(rec, len(out), version)
    out += record_layout(version)[1]
    out += bytes(range(0x10, 0x20))  # footer code: importers do not verify it
    out += b"\0" * (16 - len(out) % 16)
    out += struct.pack("<II", 0, version) + b"\0" * 120 + FOOTER_MAGIC
    return bytes(out)


# ----------------------------------------------------------------------------------------
# ASCII encoding


def ascii_number(kind, value):
    if kind == "f":
        return format(value, ".7g")
    if kind in ("D", "d"):
        text = format(value, ".15g")
        return text
    return str(value)


def ascii_string(text):
    return '"' + text.replace('"', "&quot;").replace("\n", "&lf;").replace("\r", "&cr;") + '"'


def ascii_values(rec, depth):
    parts = []
    for i, (kind, value) in enumerate(rec.values):
        if kind == "S":
            parts.append((", " if i else "") + ascii_string(value))
        elif kind == "C":
            parts.append(("," if i else "") + value)
        elif kind == "R":
            import base64

            parts.append(("," if i else "") + '"' + base64.b64encode(value).decode() + '"')
        elif kind in ARRAY_FORMATS:
            tabs = "\t" * (depth + 1)
            elems = ",".join(ascii_number(kind, x) for x in value)
            parts.append(("," if i else "") + "*%d {\n%sa: %s\n%s} " % (
                len(value), tabs, elems, "\t" * depth))
        else:
            parts.append(("," if i else "") + ascii_number(kind, value))
    return "".join(parts)


def encode_ascii_record(rec, depth):
    tabs = "\t" * depth
    line = tabs + rec.name + ": " + ascii_values(rec, depth)
    if rec.children is None:
        return line + "\n"
    text = line + " {\n"
    for child in rec.children:
        text += encode_ascii_record(child, depth + 1)
    return text + tabs + "}\n"


def encode_ascii(records, version):
    major, minor, rev = version // 1000, version % 1000 // 100, version % 100
    text = "; FBX %d.%d.%d project file\n" % (major, minor, rev)
    text += "; ----------------------------------------------------\n\n"
    for rec in records:
        text += encode_ascii_record(rec, 0)
        text += "\n"
    return text.encode("utf-8")


# ----------------------------------------------------------------------------------------
# Scene description -> records


class Node:
    def __init__(self, name, parent=None, t=(0, 0, 0), r=(0, 0, 0), s=(1, 1, 1), kind="null",
                 mesh=None, material=None, pivots=None, extra=None):
        self.name, self.parent = name, parent
        # {"pre_rotation": xyz, "rotation_pivot": xyz, ...}: the further transform properties
        self.pivots = pivots or {}
        # Mesh attributes: "normals", "colors" (per control point), "uv_sets" [(name, uvs)],
        # "skin" [(bone name, [(index, weight)])], "shapes" [(name, [(index, offset)])]
        self.extra = extra or {}
        self.t, self.r, self.s = t, r, s
        self.kind = kind  # "null", "mesh" or "bone"
        self.mesh = mesh  # (vertices, triangles) for kind "mesh"
        self.material = material  # (name, diffuse rgb) or None


PIVOT_PROPERTIES = {
    "pre_rotation": "PreRotation", "post_rotation": "PostRotation",
    "rotation_offset": "RotationOffset", "rotation_pivot": "RotationPivot",
    "scaling_offset": "ScalingOffset", "scaling_pivot": "ScalingPivot",
}


class Scene:
    def __init__(self, name, nodes, up=(1, 1), front=(2, 1), coord=(0, 1), unit=1.0,
                 animation=None, version=DEFAULT_VERSION, skip=None):
        self.name, self.nodes, self.version = name, nodes, version
        # {importer: reason} for readers that read this scene differently by design
        self.skip = skip or {}
        self.up, self.front, self.coord, self.unit = up, front, coord, unit
        # {"stack": name, "curves": [(node, "T"|"R"|"S", axis, [(seconds, value), ...])]}
        self.animation = animation


KTIME_PER_SECOND = 46186158000
TIME_MODE_30_FPS = 6
CURVE_PROPERTIES = {"T": "Lcl Translation", "R": "Lcl Rotation", "S": "Lcl Scaling"}
LINEAR_KEY_FLAGS = 0x104  # linear interpolation, automatic tangents


def animation_records(scene, ids, new_id, counts):
    anim = scene.animation
    objects, links = [], []
    stack_id, layer_id = new_id(), new_id()
    times = sorted({t for *_, keys in anim["curves"] for t, _ in keys})
    start, stop = (int(round(t * KTIME_PER_SECOND)) for t in (times[0], times[-1]))
    objects.append(Rec("AnimationStack", [L(stack_id), S("AnimStack::" + anim["stack"]), S("")], [
        Rec("Properties70", [], [
            P("LocalStart", "KTime", "Time", "", L(start)),
            P("LocalStop", "KTime", "Time", "", L(stop)),
            P("ReferenceStart", "KTime", "Time", "", L(start)),
            P("ReferenceStop", "KTime", "Time", "", L(stop))])]))
    objects.append(Rec("AnimationLayer", [L(layer_id), S("AnimLayer::BaseLayer"), S("")], []))
    counts["AnimationStack"] += 1
    counts["AnimationLayer"] += 1
    links.append(Rec("C", [S("OO"), L(layer_id), L(stack_id)]))
    curve_nodes = {}
    for node_name, prop, axis, keys in anim["curves"]:
        node = next(n for n in scene.nodes if n.name == node_name)
        if (node_name, prop) not in curve_nodes:
            cn_id = new_id()
            curve_nodes[(node_name, prop)] = cn_id
            static = {"T": node.t, "R": node.r, "S": node.s}[prop]
            objects.append(Rec("AnimationCurveNode", [L(cn_id), S("AnimCurveNode::" + prop),
                                                      S("")], [
                Rec("Properties70", [], [P("d|" + "XYZ"[i], "Number", "", "A", D(static[i]))
                                         for i in range(3)])]))
            counts["AnimationCurveNode"] += 1
            links.append(Rec("C", [S("OO"), L(cn_id), L(layer_id)]))
            links.append(Rec("C", [S("OP"), L(cn_id), L(ids[node_name]),
                                   S(CURVE_PROPERTIES[prop])]))
        curve_id = new_id()
        objects.append(Rec("AnimationCurve", [L(curve_id), S("AnimCurve::"), S("")], [
            Rec("Default", [D(keys[0][1])]),
            Rec("KeyVer", [I(4008)]),
            Rec("KeyTime", [ArrL([int(round(t * KTIME_PER_SECOND)) for t, _ in keys])]),
            Rec("KeyValueFloat", [ArrF([v for _, v in keys])]),
            Rec("KeyAttrFlags", [ArrI([LINEAR_KEY_FLAGS])]),
            Rec("KeyAttrDataFloat", [ArrF([0, 0, 0, 0])]),
            Rec("KeyAttrRefCount", [ArrI([len(keys)])])]))
        counts["AnimationCurve"] += 1
        links.append(Rec("C", [S("OP"), L(curve_id), L(curve_nodes[(node_name, prop)]),
                               S("d|" + "XYZ"[axis])]))
    return objects, links


def curve_value(keys, t):
    """Linear interpolation of a key list at time t, held constant outside it."""
    if t <= keys[0][0]:
        return keys[0][1]
    for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
        if t <= t1:
            return v0 + (v1 - v0) * (t - t0) / (t1 - t0)
    return keys[-1][1]


def expected_animation(scene):
    anim = scene.animation
    times = sorted({t for *_, keys in anim["curves"] for t, _ in keys})
    animated = []
    for node_name, *_ in anim["curves"]:
        if node_name not in animated:
            animated.append(node_name)
    samples = []
    for t in times:
        nodes = {}
        for name in animated:
            node = next(n for n in scene.nodes if n.name == name)
            values = {"T": list(node.t), "R": list(node.r), "S": list(node.s)}
            for node_name, prop, axis, keys in anim["curves"]:
                if node_name == name:
                    # Key values are stored as single-precision floats.
                    values[prop][axis] = struct.unpack("<f", struct.pack(
                        "<f", curve_value(keys, t)))[0]
            nodes[name] = {"translation": values["T"], "rotation": values["R"],
                           "scale": values["S"]}
        samples.append({"time": t, "nodes": nodes})
    return {"stack": anim["stack"], "samples": samples}


def tetrahedron():
    vertices = [(0, 0, 0), (10, 0, 0), (0, 10, 0), (0, 0, 10)]
    triangles = [(0, 2, 1), (0, 1, 3), (0, 3, 2), (1, 2, 3)]
    return vertices, triangles


def box():
    vertices = [(x, y, z) for x in (-1, 1) for y in (-1, 1) for z in (-1, 1)]
    quads = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    triangles = []
    for a, b, c, d in quads:
        triangles += [(a, b, c), (a, c, d)]
    return vertices, triangles


def header_extension():
    y, mo, d, h, mi, s, ms = CREATION
    stamp = Rec("CreationTimeStamp", [], [
        Rec("Version", [I(1000)]), Rec("Year", [I(y)]), Rec("Month", [I(mo)]),
        Rec("Day", [I(d)]), Rec("Hour", [I(h)]), Rec("Minute", [I(mi)]),
        Rec("Second", [I(s)]), Rec("Millisecond", [I(ms)])])
    return stamp


def layer_element(kind, index, name, values_name, values, mapping="ByVertice"):
    return Rec(kind, [I(index)], [
        Rec("Version", [I(101)]), Rec("Name", [S(name)]),
        Rec("MappingInformationType", [S(mapping)]),
        Rec("ReferenceInformationType", [S("Direct")]),
        Rec(values_name, [ArrD(values)])])


def layer(index, entries):
    return Rec("Layer", [I(index)], [Rec("Version", [I(100)])] + [
        Rec("LayerElement", [], [Rec("Type", [S(kind)]), Rec("TypedIndex", [I(typed)])])
        for kind, typed in entries])


def fbx_matrix(m):
    """16 doubles as FBX stores a matrix: column after column, translation last."""
    return [m[r][c] for c in range(4) for r in range(4)]


def world_matrix(scene, node):
    m = scenecheck.local_matrix(scenecheck.parse_node(expected_node(node), 0))
    parent = next((n for n in scene.nodes if n.name == node.parent), None)
    return scenecheck.mat_mul(world_matrix(scene, parent), m) if parent else m


# The material property each texture channel of the expected scene links to.
CHANNEL_PROPERTIES = {"diffuse": "DiffuseColor", "normal": "NormalMap",
                      "specular": "SpecularColor", "bump": "Bump"}


def shading_properties(shading):
    """The Phong values beyond the diffuse colour: specular colour, shininess, transparency
    (over a white transparent colour) and the "Shininess" and "Opacity" that readers take
    from older files."""
    props = []
    if "specular" in shading:
        props.append(P("SpecularColor", "Color", "", "A", *[D(c) for c in shading["specular"]]))
    if "shininess" in shading:
        props += [P("ShininessExponent", "Number", "", "A", D(shading["shininess"])),
                  P("Shininess", "double", "Number", "", D(shading["shininess"]))]
    if "transparency" in shading:
        props += [P("TransparentColor", "Color", "", "A", D(1), D(1), D(1)),
                  P("TransparencyFactor", "Number", "", "A", D(shading["transparency"])),
                  P("Opacity", "double", "Number", "", D(1 - shading["transparency"]))]
    return props


def texture_records(material_id, channel, texture, new_id, counts):
    """A video and a texture for an image (file relative to the FBX file, offset, scale),
    linked to the material's channel."""
    path, offset, scale = texture
    video_id, texture_id = new_id(), new_id()
    name = "/textures/" + path
    objects = [
        Rec("Video", [L(video_id), S("Video::" + name), S("Clip")], [
            Rec("Type", [S("Clip")]),
            Rec("Properties70", [], [P("Path", "KString", "XRefUrl", "", S(name))]),
            Rec("UseMipMap", [I(0)]), Rec("Filename", [S(name)]),
            Rec("RelativeFilename", [S(path)])]),
        Rec("Texture", [L(texture_id), S("Texture::" + name), S("")], [
            Rec("Type", [S("TextureVideoClip")]), Rec("Version", [I(202)]),
            Rec("TextureName", [S("Texture::" + name)]),
            Rec("Properties70", [], [
                P("Translation", "Vector", "", "A", D(offset[0]), D(offset[1]), D(0)),
                P("Scaling", "Vector", "", "A", D(scale[0]), D(scale[1]), D(1))]),
            Rec("Media", [S("Video::" + name)]), Rec("FileName", [S(name)]),
            Rec("RelativeFilename", [S(path)])]),
    ]
    counts["Video"] += 1
    counts["Texture"] += 1
    links = [Rec("C", [S("OO"), L(video_id), L(texture_id)]),
             Rec("C", [S("OP"), L(texture_id), L(material_id), S(CHANNEL_PROPERTIES[channel])])]
    return objects, links


def mesh_records(scene, node, node_id, ids, new_id, counts):
    """Geometry, its layer elements, material, skin and blend shape records of a mesh node."""
    objects, links = [], []
    geom_id = new_id()
    vertices, triangles = node.mesh
    index = []
    for tri in triangles:
        index += [tri[0], tri[1], -tri[2] - 1]
    geom = [
        Rec("Vertices", [ArrD([c for v in vertices for c in v])]),
        Rec("PolygonVertexIndex", [ArrI(index)]),
        Rec("GeometryVersion", [I(124)]),
    ]
    layers = [[]]
    extra = node.extra
    if "normals" in extra:
        geom.append(layer_element("LayerElementNormal", 0, "", "Normals",
                                  [c for n in extra["normals"] for c in n]))
        layers[0].append(("LayerElementNormal", 0))
    if "colors" in extra:
        geom.append(layer_element("LayerElementColor", 0, "", "Colors",
                                  [c for col in extra["colors"] for c in col]))
        layers[0].append(("LayerElementColor", 0))
    for i, (uv_name, uvs) in enumerate(extra.get("uv_sets", [])):
        geom.append(layer_element("LayerElementUV", i, uv_name, "UV",
                                  [c for uv in uvs for c in uv]))
        if i >= len(layers):
            layers.append([])
        layers[i].append(("LayerElementUV", i))
    if node.material:
        geom.append(Rec("LayerElementMaterial", [I(0)], [
            Rec("Version", [I(101)]), Rec("Name", [S("")]),
            Rec("MappingInformationType", [S("AllSame")]),
            Rec("ReferenceInformationType", [S("IndexToDirect")]),
            Rec("Materials", [ArrI([0])])]))
        layers[0].append(("LayerElementMaterial", 0))
    geom += [layer(i, entries) for i, entries in enumerate(layers)]
    objects.append(Rec("Geometry", [L(geom_id), S("Geometry::" + node.name), S("Mesh")], geom))
    counts["Geometry"] += 1
    links.append(Rec("C", [S("OO"), L(geom_id), L(node_id)]))

    if node.material:
        mat_id = new_id()
        mat_name, diffuse = node.material[:2]
        shading = node.material[2] if len(node.material) > 2 else {}
        objects.append(Rec("Material", [L(mat_id), S("Material::" + mat_name), S("")], [
            Rec("Version", [I(102)]), Rec("ShadingModel", [S("phong")]),
            Rec("MultiLayer", [I(0)]),
            Rec("Properties70", [], [
                P("DiffuseColor", "Color", "", "A", *[D(c) for c in diffuse])]
                + shading_properties(shading))]))
        counts["Material"] += 1
        links.append(Rec("C", [S("OO"), L(mat_id), L(node_id)]))
        for channel, texture in sorted(shading.get("textures", {}).items()):
            texture_objects, texture_links = texture_records(mat_id, channel, texture, new_id,
                                                             counts)
            objects += texture_objects
            links += texture_links

    if "skin" in extra:
        skin_id = new_id()
        objects.append(Rec("Deformer", [L(skin_id), S("Deformer::"), S("Skin")], [
            Rec("Version", [I(101)]), Rec("Link_DeformAcuracy", [D(50)])]))
        counts["Deformer"] += 1
        links.append(Rec("C", [S("OO"), L(skin_id), L(geom_id)]))
        mesh_world = world_matrix(scene, node)
        for bone_name, weights in extra["skin"]:
            bone = next(n for n in scene.nodes if n.name == bone_name)
            cluster_id = new_id()
            objects.append(Rec("Deformer", [L(cluster_id), S("SubDeformer::"), S("Cluster")], [
                Rec("Version", [I(100)]), Rec("UserData", [S(""), S("")]),
                Rec("Indexes", [ArrI([i for i, _ in weights])]),
                Rec("Weights", [ArrD([w for _, w in weights])]),
                # "Transform" is the mesh's bind matrix relative to the bone's.
                Rec("Transform", [ArrD(fbx_matrix(scenecheck.mat_mul(
                    scenecheck.mat_inverse(world_matrix(scene, bone)), mesh_world)))]),
                Rec("TransformLink", [ArrD(fbx_matrix(world_matrix(scene, bone)))])]))
            counts["Deformer"] += 1
            links.append(Rec("C", [S("OO"), L(cluster_id), L(skin_id)]))
            links.append(Rec("C", [S("OO"), L(ids[bone_name]), L(cluster_id)]))

    if "shapes" in extra:
        blend_id = new_id()
        objects.append(Rec("Deformer", [L(blend_id), S("Deformer::" + node.name), S("BlendShape")],
                           [Rec("Version", [I(100)])]))
        counts["Deformer"] += 1
        links.append(Rec("C", [S("OO"), L(blend_id), L(geom_id)]))
        for shape_name, offsets in extra["shapes"]:
            channel_id, shape_id = new_id(), new_id()
            objects.append(Rec("Deformer", [L(channel_id), S("SubDeformer::" + shape_name),
                                            S("BlendShapeChannel")], [
                Rec("Version", [I(100)]), Rec("DeformPercent", [D(0)]),
                Rec("FullWeights", [ArrD([100])])]))
            objects.append(Rec("Geometry", [L(shape_id), S("Geometry::" + shape_name),
                                            S("Shape")], [
                Rec("Version", [I(100)]),
                Rec("Indexes", [ArrI([i for i, _ in offsets])]),
                Rec("Vertices", [ArrD([c for _, d in offsets for c in d])]),
                Rec("Normals", [ArrD([0.0] * (3 * len(offsets)))])]))
            counts["Deformer"] += 1
            counts["Geometry"] += 1
            links.append(Rec("C", [S("OO"), L(shape_id), L(channel_id)]))
            links.append(Rec("C", [S("OO"), L(channel_id), L(blend_id)]))
    return objects, links


def build_records(scene, binary):
    next_id = [1000000]

    def new_id():
        next_id[0] += 1
        return next_id[0]

    node_ids = [new_id() for _ in scene.nodes]
    ids = {}  # parents are given by name; a repeated name refers to its first node
    for node, node_id in zip(scene.nodes, node_ids):
        ids.setdefault(node.name, node_id)

    header = [Rec("FBXHeaderVersion", [I(1003)]), Rec("FBXVersion", [I(scene.version)])]
    if binary:
        header.append(Rec("EncryptionType", [I(0)]))
    header += [header_extension(), Rec("Creator", [S(CREATOR)])]
    records = [Rec("FBXHeaderExtension", [], header)]
    if binary:
        created = "%04d-%02d-%02d %02d:%02d:%02d:%03d" % CREATION
        records += [Rec("FileId", [R(range(16))]), Rec("CreationTime", [S(created)]),
                    Rec("Creator", [S(CREATOR)])]

    records.append(Rec("GlobalSettings", [], [
        Rec("Version", [I(1000)]),
        Rec("Properties70", [], [
            P("UpAxis", "int", "Integer", "", I(scene.up[0])),
            P("UpAxisSign", "int", "Integer", "", I(scene.up[1])),
            P("FrontAxis", "int", "Integer", "", I(scene.front[0])),
            P("FrontAxisSign", "int", "Integer", "", I(scene.front[1])),
            P("CoordAxis", "int", "Integer", "", I(scene.coord[0])),
            P("CoordAxisSign", "int", "Integer", "", I(scene.coord[1])),
            P("OriginalUpAxis", "int", "Integer", "", I(-1)),
            P("OriginalUpAxisSign", "int", "Integer", "", I(1)),
            P("UnitScaleFactor", "double", "Number", "", D(scene.unit)),
            P("OriginalUnitScaleFactor", "double", "Number", "", D(scene.unit)),
            P("TimeMode", "enum", "", "", I(TIME_MODE_30_FPS)),
        ])]))
    records.append(Rec("Documents", [], [
        Rec("Count", [I(1)]),
        Rec("Document", [L(999), S("Scene"), S("Scene")], [Rec("RootNode", [L(0)])])]))
    records.append(Rec("References", [], []))

    objects, connections = [], []
    counts = {"Model": 0, "Geometry": 0, "Material": 0, "Video": 0, "Texture": 0,
              "NodeAttribute": 0, "Deformer": 0,
              "AnimationStack": 0, "AnimationLayer": 0, "AnimationCurveNode": 0,
              "AnimationCurve": 0}
    for node, node_id in zip(scene.nodes, node_ids):
        parent_id = ids[node.parent] if node.parent else 0
        type_name = {"null": "Null", "mesh": "Mesh", "bone": "LimbNode"}[node.kind]
        props = []
        if tuple(node.t) != (0, 0, 0):
            props.append(P3("Lcl Translation", node.t))
        if tuple(node.r) != (0, 0, 0):
            props.append(P3("Lcl Rotation", node.r))
        if tuple(node.s) != (1, 1, 1):
            props.append(P3("Lcl Scaling", node.s))
        if node.pivots:
            # Pre- and post-rotation only count while rotation is active.
            props.append(P("RotationActive", "bool", "", "", I(1)))
            for key, value in sorted(node.pivots.items()):
                name = PIVOT_PROPERTIES[key]
                props.append(P(name, "Vector3D", "Vector", "", *[D(v) for v in value]))
        body = [Rec("Version", [I(232)])]
        if props:
            body.append(Rec("Properties70", [], props))
        body += [Rec("Shading", [C("Y")]), Rec("Culling", [S("CullingOff")])]
        objects.append(Rec("Model", [L(node_id), S("Model::" + node.name), S(type_name)], body))
        counts["Model"] += 1
        connections.append(Rec("C", [S("OO"), L(node_id), L(parent_id)]))

        if node.kind == "bone":
            attr_id = new_id()
            objects.append(Rec("NodeAttribute", [L(attr_id), S("NodeAttribute::"), S("LimbNode")],
                               [Rec("TypeFlags", [S("Skeleton")])]))
            counts["NodeAttribute"] += 1
            connections.append(Rec("C", [S("OO"), L(attr_id), L(node_id)]))
        if node.kind == "mesh":
            mesh_objects, mesh_links = mesh_records(scene, node, node_id, ids, new_id, counts)
            objects += mesh_objects
            connections += mesh_links

    if scene.animation:
        anim_objects, anim_links = animation_records(scene, ids, new_id, counts)
        objects += anim_objects
        connections += anim_links

    definitions = [Rec("Version", [I(100)]), Rec("Count", [I(1 + sum(counts.values()))]),
                   Rec("ObjectType", [S("GlobalSettings")], [Rec("Count", [I(1)])])]
    for kind, count in counts.items():
        if count:
            definitions.append(Rec("ObjectType", [S(kind)], [Rec("Count", [I(count)])]))
    records.append(Rec("Definitions", [], definitions))
    records.append(Rec("Objects", [], objects))
    records.append(Rec("Connections", [], connections))
    records.append(Rec("Takes", [], [Rec("Current", [S("")])]))
    return records


AXIS_NAMES = "XYZ"


def axis_text(axis):
    index, sign = axis
    return ("+" if sign > 0 else "-") + AXIS_NAMES[index]


def expected_geometry(node):
    """The mesh's values per control point and its triangles, as the file holds them."""
    vertices, triangles = node.mesh
    extra = node.extra
    geometry = {"positions": [list(map(float, v)) for v in vertices],
                "triangles": [list(t) for t in triangles]}
    if "normals" in extra:
        geometry["normals"] = [list(n) for n in extra["normals"]]
    if "uv_sets" in extra:
        geometry["uvs"] = {name: [list(uv) for uv in uvs] for name, uvs in extra["uv_sets"]}
    if "colors" in extra:
        geometry["colors"] = [list(c) for c in extra["colors"]]
    if node.material:
        geometry["triangle_materials"] = [0] * len(triangles)
    return geometry


def expected_node(node, scene=None):
    """The node's expectation; its skin and shape values need the scene (for matrices)."""
    entry = {
        "name": node.name,
        "parent": node.parent,
        "type": node.kind,
        "translation": list(node.t),
        "rotation": list(node.r),
        "scale": list(node.s),
    }
    for key, value in sorted(node.pivots.items()):
        entry[key] = list(value)
    if node.kind == "mesh":
        vertices, triangles = node.mesh
        mesh = {"vertices": len(vertices), "polygons": len(triangles),
                "triangles": len(triangles),
                "bounds": [[min(v[i] for v in vertices) for i in range(3)],
                           [max(v[i] for v in vertices) for i in range(3)]]}
        if node.material:
            mesh["materials"] = [node.material[0]]
        extra = node.extra
        if "uv_sets" in extra:
            mesh["uv_sets"] = [name for name, _ in extra["uv_sets"]]
        if "normals" in extra:
            mesh["normals"] = True
        if "colors" in extra:
            mesh["color_sets"] = 1
        if "skin" in extra:
            mesh["skin"] = {bone: sum(1 for _, w in weights if w > 0)
                            for bone, weights in extra["skin"]}
        if "skin" in extra and scene is not None:
            mesh["weights"] = {bone: [[i, w] for i, w in weights]
                               for bone, weights in extra["skin"]}
            mesh_world = world_matrix(scene, node)
            mesh["bone_offsets"] = {
                bone: fbx_matrix(scenecheck.mat_mul(
                    scenecheck.mat_inverse(world_matrix(scene, by_name(scene, bone))),
                    mesh_world))
                for bone, _ in extra["skin"]}
        if "skin" in extra or "shapes" in extra:
            mesh["points"] = [list(v) for v in vertices]
        if "shapes" in extra:
            mesh["shapes"] = [name for name, _ in extra["shapes"]]
            mesh["shape_points"] = {
                name: [[i] + [c + d for c, d in zip(vertices[i], offset)] for i, offset in offsets]
                for name, offsets in extra["shapes"]}
        mesh["geometry"] = expected_geometry(node)
        entry["mesh"] = mesh
    return entry


def by_name(scene, name):
    return next(n for n in scene.nodes if n.name == name)


def expected_material(material):
    entry = {"name": material[0], "diffuse": list(material[1])}
    shading = material[2] if len(material) > 2 else {}
    if "specular" in shading:
        entry["specular"] = list(shading["specular"])
    if "shininess" in shading:
        entry["shininess"] = shading["shininess"]
    if "transparency" in shading:
        entry["opacity"] = 1 - shading["transparency"]
    if "textures" in shading:
        entry["textures"] = {channel: {"file": path, "offset": list(offset),
                                       "scale": list(scale)}
                             for channel, (path, offset, scale) in shading["textures"].items()}
    return entry


def expected_json(scene):
    nodes = [expected_node(node, scene) for node in scene.nodes]
    result = {
        "scene": {"up_axis": axis_text(scene.up), "front_axis": axis_text(scene.front),
                  "coord_axis": axis_text(scene.coord), "unit_scale_factor": scene.unit},
        "nodes": nodes,
    }
    if scene.animation:
        result["animation"] = expected_animation(scene)
    materials = [expected_material(n.material) for n in scene.nodes if n.material]
    if materials:
        result["materials"] = materials
    if scene.skip:
        result["skip"] = dict(scene.skip)
    return result


# Scenes that three.js's loader reads differently by design (seen with three 0.187).
SKIP_THREEJS_SCALE = {"threejs": "three.js's FBXLoader hands a parent's non-uniform scale on to a rotated child (node 'Tetra' reads with scale (4, 0.25, 1)); three.js transforms cannot shear"}


def scenes():
    tetra, cube = tetrahedron(), box()
    basic_nodes = [
        Node("Root", None, t=(1, 2, 3), r=(10, 20, 30)),
        Node("Arm", "Root", t=(4, -5, 6), r=(-30, 45, 60), s=(2, 0.5, 1.5)),
        Node("Tetra", "Arm", t=(0, 10, 0), r=(0, 0, 90), kind="mesh", mesh=tetra,
             material=("Red", (1.0, 0.0, 0.0))),
        Node("Crate", None, t=(-20, 0, 7.25), r=(170, -80, 95.5), s=(3, 3, 3), kind="mesh",
             mesh=cube, material=("Wood", (0.5, 0.25, 0.125))),
    ]
    skeleton_nodes = [
        Node("Rig", None, t=(0, 0, 5)),
        Node("Hips", "Rig", t=(0, 100, 0), kind="bone"),
        Node("Spine", "Hips", t=(0, 10, 0), r=(5, 0, 0), kind="bone"),
        # A plain node between bones, which Blender turns into a bone as well.
        Node("Twist", "Spine", t=(0, 4, 0), r=(0, 15, 0)),
        Node("Head", "Twist", t=(0, 16, 0), r=(0, 10, -15), s=(1.25, 1.25, 1.25), kind="bone"),
        Node("Hat", "Head", t=(0, 5, 0), r=(0, 30, 0), kind="mesh", mesh=tetra),
        Node("Tail", None, t=(0, 50, -10), r=(-90, 0, 0), kind="bone"),
        Node("TailTip", "Tail", t=(0, 15, 0), r=(20, 0, 0), kind="bone"),
    ]
    pivot_nodes = [
        Node("Hinge", None, t=(5, 0, 0), r=(0, 30, 0),
             pivots={"pre_rotation": (-90, 0, 0), "rotation_pivot": (1, 2, 3)}),
        Node("Door", "Hinge", t=(0, 0, 40), r=(0, 0, 12.5), s=(1, 2, 1),
             pivots={"rotation_offset": (0, 1, 0), "scaling_pivot": (0.5, 0, 0),
                     "pre_rotation": (0, 0, 45)}),
        Node("Handle", "Door", t=(2, 3, 4), kind="mesh", mesh=tetra),
    ]
    # Names importers treat specially: a "::" inside the name, a namespace colon, a space,
    # repeats, more than 63 bytes, non-ASCII, a leading class prefix, empty, "RootNode".
    name_nodes = [
        Node("ns::Cube", None, t=(1, 0, 0)),
        Node("Maya:Joint", "ns::Cube", t=(0, 1, 0)),
        Node("Space Name", None, r=(0, 0, 45)),
        Node("Dup", None, t=(1, 1, 1)),
        Node("Dup", None, t=(2, 2, 2)),
        Node("Long" * 20, None, s=(2, 2, 2)),
        Node("\u00fcml\u00e4ut", None, t=(0, 0, 9)),
        Node("Model::Nested", None, t=(0, 8, 0)),
        Node("", None, t=(3, 3, 3)),
        Node("RootNode", None, t=(4, 4, 4)),
    ]
    body_vertices, body_triangles = cube
    body = {
        "normals": [tuple(c / 3 ** 0.5 for c in v) for v in body_vertices],
        "colors": [((x + 1) / 2, (y + 1) / 2, (z + 1) / 2, 1.0) for x, y, z in body_vertices],
        "uv_sets": [("UV0", [((x + 1) / 2, (y + 1) / 2) for x, y, _ in body_vertices]),
                    ("UV1", [((z + 1) / 2, (x + 1) / 2) for x, _, z in body_vertices])],
        "skin": [("Hips", [(0, 1.0), (1, 1.0), (2, 0.5), (3, 0.5)]),
                 ("Spine", [(2, 0.5), (3, 0.5), (4, 1.0), (5, 1.0), (6, 1.0), (7, 1.0)])],
        "shapes": [("Smile", [(6, (0, 0.5, 0)), (7, (0, 0.5, 0))]),
                   ("Blink", [(0, (0.25, 0, 0))])],
    }
    skinned_nodes = skeleton_nodes[:3] + [
        Node("Body", "Rig", t=(0, 100, 0), s=(10, 10, 10), kind="mesh", mesh=cube,
             material=("Skin", (0.9, 0.7, 0.6)), extra=body)]
    animated_nodes = [
        Node("Mover", None, t=(0, 0, 0), r=(0, 0, 0)),
        Node("Swing", "Mover", t=(0, 10, 0), r=(10, 0, 0), s=(1, 2, 1)),
        Node("Pelvis", None, t=(0, 90, 0), kind="bone"),
        Node("Thigh", "Pelvis", t=(5, -10, 0), kind="bone"),
    ]
    walk = {"stack": "Walk", "curves": [
        ("Mover", "T", 0, [(0.0, 0.0), (0.5, 15.0), (1.0, 40.0)]),
        ("Mover", "T", 2, [(0.0, 0.0), (1.0, -8.5)]),
        ("Swing", "R", 0, [(0.0, 10.0), (0.5, 55.0), (1.0, -20.0)]),
        ("Swing", "R", 1, [(0.5, 0.0), (1.0, 33.0)]),
        ("Swing", "S", 2, [(0.0, 1.0), (1.0, 1.5)]),
        ("Thigh", "R", 2, [(0.0, 0.0), (0.5, 30.0), (1.0, -15.0)]),
        ("Pelvis", "T", 1, [(0.0, 90.0), (0.5, 88.0), (1.0, 90.0)]),
    ]}
    # The same, with the skinned mesh beside the rig instead of inside it.
    apart_nodes = skinned_nodes[:3] + [
        Node("Body", None, t=(0, 100, 5), s=(10, 10, 10), kind="mesh", mesh=cube,
             material=("Skin", (0.9, 0.7, 0.6)), extra=body)]
    # Two textured Phong materials: each channel's image, offset and scale.
    textured_nodes = [
        Node("Panel", None, t=(0, 0, 0), kind="mesh", mesh=cube, material=(
            "Painted", (0.75, 0.5, 0.25), {
                "specular": (0.25, 0.125, 0.5), "shininess": 30.0, "transparency": 0.25,
                "textures": {"diffuse": ("tex/paint \u00e9.png", (0.25, 0.5), (2.0, 4.0)),
                             "specular": ("spec.png", (0.0, 0.0), (1.0, 1.0)),
                             "normal": ("tex/normal.png", (0.0, 0.125), (0.5, 0.5))}})),
        Node("Stud", "Panel", t=(0, 5, 0), kind="mesh", mesh=tetra, material=(
            "Chrome", (0.5, 0.5, 0.5), {
                "specular": (1.0, 1.0, 1.0), "shininess": 90.0,
                "textures": {"bump": ("tex/bump.png", (0.5, 0.0), (1.0, 2.0))}})),
    ]
    return [
        Scene("animated", animated_nodes, animation=walk),
        Scene("textured", textured_nodes),
        Scene("skinned_apart", apart_nodes),
        Scene("basic", basic_nodes, skip=SKIP_THREEJS_SCALE),
        Scene("skinned", skinned_nodes),
        Scene("skinned_7500", skinned_nodes, version=7500),
        Scene("names", name_nodes),
        Scene("pivots", pivot_nodes),
        Scene("skeleton", skeleton_nodes),
        # Blender's own convention: Z up, -Y front, metres.
        Scene("zup_metres", basic_nodes, up=(2, 1), front=(1, -1), coord=(0, 1), unit=100.0,
              skip=SKIP_THREEJS_SCALE),
    ]


def write_scene(scene, folder):
    expected = expected_json(scene)
    for encoding, binary in (("bin", True), ("ascii", False)):
        records = build_records(scene, binary)
        data = (encode_binary(records, scene.version) if binary
                else encode_ascii(records, scene.version))
        base = os.path.join(folder, "%s.%s" % (scene.name, encoding))
        with open(base + ".fbx", "wb") as f:
            f.write(data)
        with open(base + ".expected.json", "w") as f:
            json.dump(expected, f, indent=2)
            f.write("\n")


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    os.makedirs(argv[1], exist_ok=True)
    for scene in scenes():
        write_scene(scene, argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
