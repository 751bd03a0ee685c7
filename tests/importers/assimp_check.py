#!/usr/bin/env python3
"""Checks one FBX file with assimp against an expected-scene JSON.

Usage: assimp_check.py [--assimp PROGRAM] FILE.fbx EXPECTED.json

Runs the command-line tool of Debian's assimp-utils twice, without post-processing:
`assimp export FILE.fbx OUT.json -f assjson` for meshes and materials, and
`assimp dump FILE.fbx OUT.assbin -b` for the node tree and animations, whose binary dump keeps
the exact single-precision matrices and keys (the JSON rounds them to six digits). Then it
compares all of that with the expected scene. assimp keeps the file's own axes and units, so
node matrices are compared as they are. It does rename or add some things, which the
comparison undoes:
- "Model::" and the other class prefixes are stripped from names; a "::" inside a name stays.
- Transforms with pivots, offsets, pre- or post-rotation become a chain of helper nodes named
  "<node>_$AssimpFbx$_<part>" above the node; their matrices are multiplied into the node.
  Geometric transforms become helper children ("_$AssimpFbx$_Geometric..."), which carry the
  node's meshes; those meshes are counted for the node and the helpers are reported, since the
  checked scenes never hold geometric transforms.
- Each mesh is split per material and its vertices are unrolled per polygon corner, so the
  vertex count of a mesh is not comparable; polygons, triangles, bounds and the materials used
  are.

Prints one "problem: ..." line per mismatch and ends with "RESULT PASS" or "RESULT FAIL".
Exit status 0 when the file matches, 1 when it does not, 2 when the check could not run.
"""

import json
import math
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenecheck  # noqa: E402

HELPER_MARK = "_$AssimpFbx$_"
TIMEOUT_SECONDS = 300


def run_assimp(program, args):
    """Runs assimp; returns an error text, or None when it succeeded."""
    cmd = [program] + args
    try:
        proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=TIMEOUT_SECONDS, stdin=subprocess.DEVNULL)
    except FileNotFoundError:
        return "assimp program %r not found" % program
    except subprocess.TimeoutExpired:
        return "assimp did not finish within %d s" % TIMEOUT_SECONDS
    output = proc.stdout.decode("utf-8", "replace")
    if proc.returncode != 0 or not os.path.exists(args[2]):
        errors = [line for line in output.splitlines() if "ERROR" in line]
        return "assimp could not read the file (exit %d): %s" % (
            proc.returncode, " / ".join(errors[-3:]) or output.strip()[-300:])
    return None


class AssbinError(Exception):
    pass


ASSBIN_HEADER_SIZE = 512
ASSBIN_CHUNK_SCENE = 0x1239
ASSBIN_CHUNK_NODE = 0x123C
ASSBIN_CHUNK_ANIMATION = 0x123B
ASSBIN_CHUNK_NODE_ANIM = 0x1238
ASSBIN_SCENE_FIELDS = 7  # flags and the counts of meshes, materials, animations, ...


def parse_assbin(data):
    """Node tree and animations of an uncompressed assbin dump.

    The JSON export prints matrices and keys with six significant digits, too coarse for a
    1e-4 check of rotations, so these are read from the binary dump, which holds the exact
    single-precision values. Only node and animation chunks are decoded; everything else is
    skipped by its chunk size. Returns (root node, animations): a node is a dict with name,
    transformation (16 numbers, row after row), meshes and children; an animation a dict with
    name, ticks_per_second and channels (node name -> position, rotation and scaling keys).
    """
    if not data.startswith(b"ASSIMP.binary-dump."):
        raise AssbinError("not an assbin dump")
    shortened, compressed = struct.unpack_from("<HH", data, 60)
    if shortened or compressed:
        raise AssbinError("shortened or compressed dumps are not supported")
    magic, size = struct.unpack_from("<II", data, ASSBIN_HEADER_SIZE)
    if magic != ASSBIN_CHUNK_SCENE:
        raise AssbinError("no scene chunk")
    end = ASSBIN_HEADER_SIZE + 8 + size
    node, pos = parse_assbin_node(data, ASSBIN_HEADER_SIZE + 8 + 4 * ASSBIN_SCENE_FIELDS)
    animations = []
    while pos < end:
        magic, size = struct.unpack_from("<II", data, pos)
        if magic == ASSBIN_CHUNK_ANIMATION:
            animations.append(parse_assbin_animation(data, pos + 8))
        pos += 8 + size
    return node, animations


ASSBIN_CHUNK_MESH = 0x1237
ASSBIN_MESH_POSITIONS = 0x1
ASSBIN_MESH_NORMALS = 0x2
ASSBIN_MESH_TANGENTS = 0x4
ASSBIN_MESH_TEXCOORD = 0x100
ASSBIN_MESH_COLOR = 0x10000
ASSBIN_MAX_SETS = 8


def parse_assbin_meshes(data):
    """The meshes of an uncompressed assbin dump, in scene order, as triangle lists.

    The JSON export rounds vertex data to six significant digits, too coarse for a 1e-6
    comparison, so the per-vertex arrays are read here as the exact floats assimp holds. Each
    mesh becomes a list of triangles ({"corners": [...]} with position, normal, uvs, color),
    polygons of more corners fanned into triangles.
    """
    magic, size = struct.unpack_from("<II", data, ASSBIN_HEADER_SIZE)
    if magic != ASSBIN_CHUNK_SCENE:
        raise AssbinError("no scene chunk")
    end = ASSBIN_HEADER_SIZE + 8 + size
    pos = ASSBIN_HEADER_SIZE + 8 + 4 * ASSBIN_SCENE_FIELDS
    meshes = []
    while pos < end:
        magic, size = struct.unpack_from("<II", data, pos)
        if magic == ASSBIN_CHUNK_MESH:
            meshes.append(parse_assbin_mesh(data, pos + 8, pos + 8 + size))
        pos += 8 + size
    return meshes


class Triangles(list):
    """A mesh's triangles, with the number of polygons (faces) they were fanned from."""
    faces = 0


def parse_assbin_mesh(data, pos, end):
    _types, n_vertices, n_faces, _n_bones, _material, flags = struct.unpack_from("<6I", data, pos)
    pos += 24

    def vectors(width):
        nonlocal pos
        values = struct.unpack_from("<%df" % (width * n_vertices), data, pos)
        pos += 4 * width * n_vertices
        return [list(values[i:i + width]) for i in range(0, len(values), width)]

    positions = vectors(3) if flags & ASSBIN_MESH_POSITIONS else None
    normals = vectors(3) if flags & ASSBIN_MESH_NORMALS else None
    if flags & ASSBIN_MESH_TANGENTS:
        vectors(3)  # tangents
        vectors(3)  # bitangents
    colors = []
    for n in range(ASSBIN_MAX_SETS):
        if not flags & (ASSBIN_MESH_COLOR << n):
            break
        colors.append(vectors(4))
    uvs = []
    for n in range(ASSBIN_MAX_SETS):
        if not flags & (ASSBIN_MESH_TEXCOORD << n):
            break
        (components,) = struct.unpack_from("<I", data, pos)
        pos += 4
        uvs.append([v[:max(components, 1)] for v in vectors(3)])
    wide = n_vertices >= (1 << 16)
    triangles = Triangles()
    triangles.faces = n_faces
    for _ in range(n_faces):
        (count,) = struct.unpack_from("<H", data, pos)
        pos += 2
        indices = struct.unpack_from("<%d%s" % (count, "I" if wide else "H"), data, pos)
        pos += count * (4 if wide else 2)
        for k in range(1, count - 1):
            corners = []
            for v in (indices[0], indices[k], indices[k + 1]):
                corners.append({
                    "position": positions[v] if positions else [0.0, 0.0, 0.0],
                    "normal": normals[v] if normals else None,
                    "uvs": [uv[v] for uv in uvs],
                    "color": colors[0][v] if colors else None,
                })
            triangles.append({"corners": corners})
    if pos > end:
        raise AssbinError("mesh chunk overruns its size")
    return triangles


def read_string(data, pos):
    (length,) = struct.unpack_from("<I", data, pos)
    return data[pos + 4:pos + 4 + length].decode("utf-8", "replace"), pos + 4 + length


def parse_assbin_animation(data, pos):
    name, pos = read_string(data, pos)
    duration, ticks, n_channels = struct.unpack_from("<ddI", data, pos)
    pos += 20
    channels = {}
    for _ in range(n_channels):
        magic, size = struct.unpack_from("<II", data, pos)
        if magic != ASSBIN_CHUNK_NODE_ANIM:
            raise AssbinError("expected a node animation chunk at offset %d" % pos)
        end = pos + 8 + size
        node_name, p = read_string(data, pos + 8)
        n_pos, n_rot, n_scale, _pre, _post = struct.unpack_from("<5I", data, p)
        p += 20
        keys = {}
        for kind, count, fmt in (("position", n_pos, "<d3f"), ("rotation", n_rot, "<d4f"),
                                 ("scaling", n_scale, "<d3f")):
            step = struct.calcsize(fmt)
            keys[kind] = [(k[0], k[1:]) for k in (struct.unpack_from(fmt, data, p + i * step)
                                                  for i in range(count))]
            p += count * step
        if p > end:
            raise AssbinError("animation channel %r overruns its size" % node_name)
        channels[node_name] = keys
        pos = end
    ticks = ticks or 25.0
    return {"name": name, "ticks_per_second": ticks, "seconds": duration / ticks,
            "channels": channels}


def parse_assbin_node(data, pos):
    magic, size = struct.unpack_from("<II", data, pos)
    if magic != ASSBIN_CHUNK_NODE:
        raise AssbinError("expected a node chunk at offset %d" % pos)
    end = pos + 8 + size
    pos += 8
    (length,) = struct.unpack_from("<I", data, pos)
    name = data[pos + 4:pos + 4 + length].decode("utf-8", "replace")
    pos += 4 + length
    matrix = struct.unpack_from("<16f", data, pos)
    pos += 64
    n_children, n_meshes, _n_metadata = struct.unpack_from("<III", data, pos)
    pos += 12
    meshes = list(struct.unpack_from("<%dI" % n_meshes, data, pos))
    pos += 4 * n_meshes
    children = []
    for _ in range(n_children):
        child, pos = parse_assbin_node(data, pos)
        children.append(child)
    if pos > end:
        raise AssbinError("node chunk %r overruns its size" % name)
    return {"name": name, "transformation": list(matrix), "meshes": meshes,
            "children": children}, end


def join_split_meshes(meshes, face_counts):
    """The JSON export's meshes joined to the dump's, or None when they do not add up.

    The JSON export splits every mesh of more than 65,536 unrolled vertices into parts that
    fit 16-bit indices (the dump keeps it whole); the parts follow each other in face order,
    so consecutive parts are joined until they hold the dump mesh's face count."""
    if len(meshes) == len(face_counts):
        return meshes
    joined, next_part = [], 0
    for wanted in face_counts:
        parts, faces = [], 0
        while next_part < len(meshes) and (not parts or faces < wanted):
            parts.append(meshes[next_part])
            faces += len(meshes[next_part].get("faces", []))
            next_part += 1
        if faces != wanted:
            return None
        joined.append(parts[0] if len(parts) == 1 else join_mesh_parts(parts))
    return joined if next_part == len(meshes) else None


def join_mesh_parts(parts):
    mesh = dict(parts[0], vertices=[], faces=[], bones=[])
    for key in ("normals", "texturecoords", "colors"):
        if key in parts[0]:
            mesh[key] = [] if key == "normals" else [[] for _ in parts[0][key]]
    bones = {}
    for part in parts:
        base = len(mesh["vertices"]) // 3
        mesh["vertices"] += part.get("vertices", [])
        mesh["faces"] += [[base + v for v in face] for face in part.get("faces", [])]
        if "normals" in mesh:
            mesh["normals"] += part.get("normals", [])
        for key in ("texturecoords", "colors"):
            for channel, values in zip(mesh.get(key, []), part.get(key, [])):
                channel += values
        for bone in part.get("bones", []):
            if bone["name"] not in bones:
                bones[bone["name"]] = dict(bone, weights=[])
                mesh["bones"].append(bones[bone["name"]])
            bones[bone["name"]]["weights"] += [[base + v, w] for v, w in bone.get("weights", [])]
    return mesh


def mesh_geometry(mesh_indices, triangle_lists):
    """The triangles of a node's meshes; a triangle's material is the mesh it came in, since
    assimp splits a mesh into one mesh per material."""
    triangles = []
    for group, index in enumerate(mesh_indices):
        for triangle in triangle_lists[index]:
            triangles.append(dict(triangle, material=group))
    return triangles


def mesh_summary(mesh_indices, data):
    meshes = data.get("meshes", [])
    materials = data.get("materials", [])
    polygons = triangles = 0
    lo, hi = [float("inf")] * 3, [float("-inf")] * 3
    used = []
    uv_sets = color_sets = 0
    normals = bool(mesh_indices)
    bones = {}
    weights, offsets, points = {}, {}, []
    for index in mesh_indices:
        mesh = meshes[index]
        faces = mesh.get("faces", [])
        polygons += len(faces)
        uv_sets = max(uv_sets, len(mesh.get("texturecoords", [])))
        color_sets = max(color_sets, len(mesh.get("colors", [])))
        normals = normals and bool(mesh.get("normals"))
        v = mesh.get("vertices", [])
        for bone in mesh.get("bones", []):
            bones[bone["name"]] = None
            # Weights name unrolled vertices; the comparison finds their control points by
            # position.
            entries = weights.setdefault(bone["name"], [])
            for vertex, weight in bone.get("weights", []):
                entries.append((v[3 * vertex:3 * vertex + 3], weight))
            m = bone.get("offsetmatrix")
            if m and len(m) == 16:
                # assimp prints its matrices for column vectors; the file stores row vectors.
                offsets[bone["name"]] = [m[4 * c + r] for r in range(4) for c in range(4)]
        points += [v[i:i + 3] for i in range(0, len(v) - 2, 3)]
        triangles += sum(max(0, len(f) - 2) for f in faces)
        for i in range(0, len(v) - 2, 3):
            for axis in range(3):
                lo[axis] = min(lo[axis], v[i + axis])
                hi[axis] = max(hi[axis], v[i + axis])
        name = material_name(materials[mesh["materialindex"]]) \
            if 0 <= mesh.get("materialindex", -1) < len(materials) else None
        if name is not None and name not in used:
            used.append(name)
    summary = {"polygons": polygons, "triangles": triangles, "materials": used,
               "uv_sets": uv_sets, "color_sets": color_sets, "normals": normals, "skin": bones,
               "points": points, "weights": weights, "bone_offsets": offsets}
    if lo[0] != float("inf"):
        summary["bounds"] = [lo, hi]
    return summary


def material_property(material, key):
    for prop in material.get("properties", []):
        if prop.get("key") == key:
            return prop.get("value")
    return None


def material_name(material):
    return material_property(material, "?mat.name")


# assimp's texture types: the FBX channels DiffuseColor, SpecularColor, Bump and NormalMap.
TEXTURE_SEMANTICS = {1: "diffuse", 2: "specular", 4: "emissive", 5: "bump", 6: "normal"}
MATERIAL_CAPS = {"diffuse": True, "specular": True, "shininess": True, "opacity": True,
                 "textures": {c: c for c in scenecheck.TEXTURE_CHANNELS}}


def material_summary(material):
    """Colours, shininess, opacity and the textures of the four channels (the file as the
    FBX file names it relative to itself, and the UV offset and scale)."""
    summary = {"textures": {}}
    for key, name in (("$clr.diffuse", "diffuse"), ("$clr.specular", "specular")):
        value = material_property(material, key)
        if value:
            summary[name] = value[:3]
    for key, name in (("$mat.shininess", "shininess"), ("$mat.opacity", "opacity")):
        value = material_property(material, key)
        if value is not None:
            summary[name] = value
    transforms = {}
    for prop in material.get("properties", []):
        channel = TEXTURE_SEMANTICS.get(prop.get("semantic"))
        if channel is None or prop.get("index", 0) != 0:
            continue
        if prop.get("key") == "$tex.file":
            summary["textures"][channel] = {"file": prop.get("value")}
        elif prop.get("key") == "$tex.uvtrafo":
            transforms[channel] = prop.get("value")
    for channel, value in transforms.items():
        if channel in summary["textures"] and value and len(value) >= 4:
            summary["textures"][channel].update(offset=value[0:2], scale=value[2:4])
    return summary


def build_tree(jroot, data, problems):
    """ActualNode tree under a stand-in for the FBX root node."""
    root = scenecheck.ActualNode("RootNode", scenecheck.identity(), None)
    for child in jroot.get("children", []):
        convert(child, root, scenecheck.identity(), None, data, problems)
    return root


def convert(jnode, parent, pending, pending_base, data, problems):
    name = jnode.get("name", "")
    local = scenecheck.mat_mul(pending, scenecheck.matrix_from_rows(jnode["transformation"]))
    children = jnode.get("children", [])
    if HELPER_MARK in name:
        base, part = name.split(HELPER_MARK, 1)
        if pending_base is not None and base != pending_base:
            problems.append("helper node %r interrupts the chain of %r" % (name, pending_base))
        if len(children) != 1 or jnode.get("meshes"):
            problems.append("helper node %r does not lead to exactly one node" % name)
        for child in children:
            convert(child, parent, local, base, data, problems)
        return
    if pending_base is not None and name != pending_base:
        problems.append("helper chain of %r ends at %r" % (pending_base, name))
    mesh_indices = list(jnode.get("meshes", []))
    real_children = []
    for child in children:
        child_name = child.get("name", "")
        if child_name.startswith(name + HELPER_MARK + "Geometric"):
            problems.append("node %r has a geometric transform (%s)"
                            % (name, child_name[len(name + HELPER_MARK):]))
            mesh_indices += collect_meshes(child)
        else:
            real_children.append(child)
    node = parent.add(scenecheck.ActualNode(name, local, "mesh" if mesh_indices else "node"))
    if mesh_indices:
        node.mesh = mesh_summary(mesh_indices, data)
        if "triangle_lists" in data:
            node.mesh["geometry"] = mesh_geometry(mesh_indices, data["triangle_lists"])
    for child in real_children:
        convert(child, node, scenecheck.identity(), None, data, problems)


def key_at(keys, ticks, rotation=False):
    """Value of a key list at a time: exact at keys, interpolated between, held outside."""
    if not keys:
        return None
    if ticks <= keys[0][0]:
        return keys[0][1]
    for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
        if ticks <= t1:
            f = (ticks - t0) / (t1 - t0) if t1 > t0 else 1.0
            if rotation:
                return slerp(v0, v1, f)
            return tuple(a + (b - a) * f for a, b in zip(v0, v1))
    return keys[-1][1]


def slerp(q0, q1, f):
    dot = sum(a * b for a, b in zip(q0, q1))
    if dot < 0:
        q1, dot = tuple(-c for c in q1), -dot
    if dot > 0.9995:
        q = tuple(a + (b - a) * f for a, b in zip(q0, q1))
    else:
        theta = math.acos(dot)
        w0, w1 = math.sin((1 - f) * theta), math.sin(f * theta)
        q = tuple((a * w0 + b * w1) / math.sin(theta) for a, b in zip(q0, q1))
    length = math.sqrt(sum(c * c for c in q))
    return tuple(c / length for c in q)


def quaternion_matrix(q):
    w, x, y, z = q
    return [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w), 0.0],
            [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w), 0.0],
            [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y), 0.0],
            [0.0, 0.0, 0.0, 1.0]]


def posed(jnode, animation, seconds):
    """A copy of the raw node tree with each animated node's matrix at the given time."""
    node = dict(jnode)
    channel = animation["channels"].get(jnode["name"]) if animation else None
    if channel:
        static = scenecheck.decompose(scenecheck.matrix_from_rows(jnode["transformation"]))
        ticks = seconds * animation["ticks_per_second"]
        t = key_at(channel["position"], ticks) or static[0]
        q = key_at(channel["rotation"], ticks, rotation=True)
        r = quaternion_matrix(q) if q else static[1]
        sc = key_at(channel["scaling"], ticks) or static[2]
        m = scenecheck.mat_chain(scenecheck.translation_matrix(t), r, scenecheck.scale_matrix(sc))
        node["transformation"] = [v for row in m for v in row]
    node["children"] = [posed(c, animation, seconds) for c in jnode.get("children", [])]
    return node


def collect_meshes(jnode):
    found = list(jnode.get("meshes", []))
    for child in jnode.get("children", []):
        found += collect_meshes(child)
    return found


def assimp_name(node):
    return node["names"].get("assimp", node["name"])


def type_ok(node, kind):
    # assimp has no notion of bones on nodes; it only tells whether meshes hang there.
    return (node["type"] == "mesh") == (kind == "mesh")


# Vertex counts and per-bone weight counts refer to unrolled vertices, blend shapes are in
# neither output, and UV sets have no names there. A mesh comes as one mesh per material it
# uses, in the order of the material indices, so the materials used must follow the slots.
# Per corner it gives positions, normals, UVs and colours, but no control point indices (its
# vertices are unrolled) and, for materials, only which triangles share one.
MESH_CAPS = {"polygons": True, "triangles": True, "materials": "used_in_order", "bounds": True,
             "uv_sets": "count", "normals": True, "color_sets": True, "skin": "names",
             "points": "unordered", "weights": "by_position", "bone_offsets": True,
             "geometry": {"normals": True, "uvs": True, "colors": True,
                          "materials": "partition"}}


def check(fbx_path, expected, program="assimp"):
    """Problems found; a failure to import counts as one."""
    with tempfile.TemporaryDirectory(prefix="vkfbx-assimp-") as tmp:
        json_path = os.path.join(tmp, "scene.json")
        dump_path = os.path.join(tmp, "scene.assbin")
        error = (run_assimp(program, ["export", fbx_path, json_path, "-f", "assjson"])
                 or run_assimp(program, ["dump", fbx_path, dump_path, "-b"]))
        if error:
            return [error]
        try:
            with open(json_path, encoding="utf-8") as f:
                data = json.load(f)
            with open(dump_path, "rb") as f:
                dump = f.read()
            tree, animations = parse_assbin(dump)
            data["triangle_lists"] = parse_assbin_meshes(dump)
            joined = join_split_meshes(data.get("meshes", []),
                                       [t.faces for t in data["triangle_lists"]])
            if joined is None:
                return ["assimp's dump holds %d meshes, its JSON %d"
                        % (len(data["triangle_lists"]), len(data.get("meshes", [])))]
            data["meshes"] = joined
        except (ValueError, struct.error, AssbinError) as e:
            return ["cannot read assimp's output: %s" % e]
    problems = []
    root = build_tree(tree, data, problems)
    problems += scenecheck.compare_scene(expected, root, assimp_name, type_ok, MESH_CAPS)
    materials = {material_name(m): material_summary(m) for m in data.get("materials", [])}
    problems += scenecheck.compare_materials(expected, materials, expected["tolerance"],
                                             MATERIAL_CAPS)
    worlds = world_matrices(tree)
    problems += scenecheck.compare_cameras(expected["cameras"], cameras_read(data, worlds),
                                           expected["tolerance"], CAMERA_CAPS)
    problems += scenecheck.compare_lights(expected["lights"], lights_read(data, worlds),
                                          expected["tolerance"], LIGHT_CAPS)
    problems += scenecheck.compare_images(expected["images"], embedded_images(data))
    if expected["frame_rate"] is not None:
        # Key times are in ticks, one tick per frame of the file's rate.
        chosen = animations[0] if animations else None
        key_frames = [k[0] for a in animations for c in a["channels"].values()
                      for kind in ("position", "rotation", "scaling") for k in c[kind]]
        problems += scenecheck.compare_frame_rate(
            expected, chosen["ticks_per_second"] if chosen else None, key_frames)
    if expected["animation"] is not None:
        def tree_at(stack, seconds):
            chosen = next((a for a in animations if a["name"] == stack),
                          animations[0] if animations else None)
            return build_tree(posed(tree, chosen, seconds), data, [])

        problems += scenecheck.compare_animation(
            expected, tree_at, {a["name"]: a["seconds"] for a in animations}, assimp_name,
            type_ok)
    return problems


# assimp's cameras keep the clip planes, the aspect ratio ("AspectWidth" / "AspectHeight"), the
# horizontal field of view ("FieldOfView", in radians) and the look-at and up vectors in the
# node's axes; they keep nothing of an orthographic projection, so for those only the planes,
# aspect and axes are compared.
CAMERA_CAPS = {"yfov", "aspect", "near", "far", "direction", "up"}
# Its lights keep the type, the full cone angles and, as their diffuse colour, the colour
# times "Intensity" / 100, which is compared with the expected colour times intensity.
LIGHT_CAPS = {"radiance", "inner", "outer", "direction"}


def world_matrices(tree):
    """Node name -> its world matrix (helper chains included, names without them)."""
    worlds = {}

    def walk(node, parent):
        world = scenecheck.mat_mul(parent, scenecheck.matrix_from_rows(node["transformation"]))
        if HELPER_MARK not in node["name"]:
            worlds[node["name"]] = world
        for child in node["children"]:
            walk(child, world)

    for child in tree.get("children", []):
        walk(child, scenecheck.identity())
    return worlds


def rotate(world, v):
    return [sum(world[i][j] * v[j] for j in range(3)) for i in range(3)]


def cameras_read(data, worlds):
    read = {}
    for cam in data.get("cameras", []):
        world = worlds.get(cam["name"])
        if world is None:
            continue
        aspect = cam.get("aspect", 0.0)
        got = {"near": cam.get("clipplanenear"), "far": cam.get("clipplanefar"),
               "aspect": aspect,
               "direction": rotate(world, cam.get("lookat", [0, 0, -1])),
               "up": rotate(world, cam.get("up", [0, 1, 0]))}
        if aspect:
            half = math.tan(cam.get("horizontalfov", 0.0) / 2.0) / aspect
            got["yfov"] = math.degrees(2.0 * math.atan(half))
        read[cam["name"]] = got
    return read


def lights_read(data, worlds):
    types = {1: "directional", 2: "point", 3: "spot"}
    read = {}
    for light in data.get("lights", []):
        world = worlds.get(light["name"])
        if world is None:
            continue
        got = {"type": types.get(light.get("type"), light.get("type")),
               "radiance": light.get("diffusecolor", [0, 0, 0]),
               "direction": rotate(world, light.get("direction", [0, 0, 0]))}
        if got["type"] == "spot":
            got["inner"] = math.degrees(light.get("angleinnercone", 0.0))
            got["outer"] = math.degrees(light.get("angleoutercone", 0.0))
        read[light["name"]] = got
    return read


def embedded_images(data):
    """The bytes of every image assimp kept as an embedded texture (its JSON names them by
    index only)."""
    import base64
    return [base64.b64decode(texture["data"]) for texture in data.get("textures", [])
            if isinstance(texture.get("data"), str)]


def main(argv):
    args = argv[1:]
    program = "assimp"
    if len(args) >= 2 and args[0] == "--assimp":
        program, args = args[1], args[2:]
    if len(args) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    fbx_path, expected_path = args
    try:
        expected = scenecheck.load_expected(expected_path)
    except scenecheck.ExpectationError as e:
        print("problem: expected scene: %s" % e)
        print("RESULT ERROR")
        return 2
    problems = check(fbx_path, expected, program)
    for p in problems:
        print("problem: %s" % p)
    print("RESULT %s" % ("FAIL" if problems else "PASS"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
