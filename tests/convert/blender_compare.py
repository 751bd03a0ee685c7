"""Runs inside Blender: imports a glTF file and the FBX file converted from it, each into an
empty scene, and compares what Blender made of them.

usage: blender -b --factory-startup --python-exit-code 1 --python blender_compare.py -- \
           GLTF FBX [--fps N] [--embedded]

Compared, each within the tolerance named below:
- objects: the same names and kinds, the same world matrices (TRANSFORM); a camera or light
  (which the converter puts on a child frame of its node's frame) in place of its parent;
- cameras and lights: projection, vertical field of view, orthographic scale, clip
  planes; light type, colour, energy, spot size and blend (CAMERA_LIGHT, relative);
- armature bones: the same names and rest head positions in world space (TRANSFORM);
- meshes: vertex count, world-space rest positions (POSITION), per vertex the bone weights
  (WEIGHT), shape key names and their world-space positions (POSITION), material slot names,
  base colour, emission, alpha (COLOUR) and the image names of the base colour and normal
  map textures;
- animation: at times where glTF's Blender frames and the converter's sampling frames meet,
  every deformed mesh vertex in world space (ANIMATED), the posed bone heads (ANIMATED) and
  the shape key values (KEY_VALUE).
Prints one line per problem and exits 1 when there is any.
"""
import math
import os
import sys

import bpy
import mathutils
import numpy

# Debian's Blender 3.4 glTF importer still uses numpy.bool, which Debian's numpy 1.24 no longer
# has; it was only ever an alias of bool.
if not hasattr(numpy, "bool"):
    numpy.bool = bool

TRANSFORM = 1e-4   # metres, and matrix elements
POSITION = 1e-4    # metres
WEIGHT = 1e-4
COLOUR = 1e-3      # the converter passes floats; Blender stores floats
ANIMATED = 1e-4    # metres: keys on frames both sides have, through Euler angles and back
KEY_VALUE = 1e-3
CAMERA_LIGHT = 1e-4  # relative: fields of view (degrees), planes (metres), colours, energies
FBX_STEM = None


def import_scene(path):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    if path.lower().endswith((".glb", ".gltf")):
        bpy.ops.import_scene.gltf(filepath=path)
        frame_offset = 0.0
    else:
        bpy.ops.import_scene.fbx(filepath=path)
        frame_offset = 1.0  # Blender's FBX importer puts file time 0 on frame 1
    scene = bpy.context.scene
    fps = scene.render.fps / scene.render.fps_base
    return scene, fps, frame_offset


def world_vertices(obj, evaluated=False):
    if evaluated:
        depsgraph = bpy.context.evaluated_depsgraph_get()
        evaluated_obj = obj.evaluated_get(depsgraph)
        mesh = evaluated_obj.to_mesh()
        points = [tuple(obj.matrix_world @ v.co) for v in mesh.vertices]
        evaluated_obj.to_mesh_clear()
        return points
    return [tuple(obj.matrix_world @ v.co) for v in obj.data.vertices]


def principled(material):
    if material is None or not material.use_nodes:
        return None
    for node in material.node_tree.nodes:
        if node.type == "BSDF_PRINCIPLED":
            return node
    return None


def linked_image(socket):
    """Name of the image file feeding socket, through a normal map node if there is one."""
    if not socket.is_linked:
        return None
    node = socket.links[0].from_node
    if node.type == "NORMAL_MAP":
        return linked_image(node.inputs["Color"])
    if node.type == "TEX_IMAGE" and node.image:
        return os.path.basename(node.image.filepath or node.image.name)
    for input_ in node.inputs:  # through mix / separate nodes the importers insert
        found = linked_image(input_)
        if found:
            return found
    return None


def describe_material(material):
    bsdf = principled(material)
    if bsdf is None:
        return {"name": material.name if material else None}
    emission = list(bsdf.inputs["Emission"].default_value)[:3]
    strength = bsdf.inputs["Emission Strength"].default_value
    return {"name": material.name,
            "base": list(bsdf.inputs["Base Color"].default_value)[:3],
            "base_image": linked_image(bsdf.inputs["Base Color"]),
            "normal_image": linked_image(bsdf.inputs["Normal"]),
            "emission": [c * strength for c in emission],
            "alpha": bsdf.inputs["Alpha"].default_value}


def camera_or_light(obj):
    """What a camera or light object shows: the projection, the vertical field of view or
    the orthographic scale and the clip planes; the light type, colour, energy and cone."""
    data = obj.data
    if obj.type == "CAMERA":
        shown = {"projection": data.type, "near": data.clip_start, "far": data.clip_end}
        if data.type == "ORTHO":
            shown["ortho_scale"] = data.ortho_scale
        else:
            # The view's vertical angle, whichever sensor side Blender fits. (The glTF importer
            # keeps a camera's aspect ratio in the render settings, not in the camera.)
            if data.sensor_fit == "VERTICAL":
                shown["yfov"] = math.degrees(2 * math.atan(data.sensor_height / (2 * data.lens)))
            else:
                shown["yfov"] = math.degrees(data.angle_y)
        return shown
    shown = {"kind": data.type, "color": list(data.color), "energy": data.energy}
    if data.type == "SPOT":
        shown["spot_size"] = math.degrees(data.spot_size)
        shown["spot_blend"] = data.spot_blend
    return shown


def snapshot(scene, fold_attribute_children=False):
    """Objects by name. The converter puts each camera and light on a child frame of its
    node's frame (turned to the FBX axes); with fold_attribute_children such a child takes
    its parent's name and place in the listing, as the glTF importer's single object does."""
    objects = {}
    folded = set()
    if fold_attribute_children:
        for obj in scene.objects:
            if obj.type in ("CAMERA", "LIGHT") and obj.parent is not None:
                folded.add(obj.parent.name)
    for obj in scene.objects:
        if obj.name in folded:
            continue
        name = obj.name
        if fold_attribute_children and obj.type in ("CAMERA", "LIGHT") and obj.parent is not None:
            name = obj.parent.name
        entry = {"type": obj.type, "matrix": [list(row) for row in obj.matrix_world]}
        if obj.type in ("CAMERA", "LIGHT"):
            entry["shown"] = camera_or_light(obj)
        if obj.type == "ARMATURE":
            entry["bones"] = {b.name: tuple(obj.matrix_world @ b.head_local) for b in obj.data.bones}
        if obj.type == "MESH":
            mesh = obj.data
            names = {g.index: g.name for g in obj.vertex_groups}
            entry["vertices"] = world_vertices(obj)
            entry["weights"] = [{names[g.group]: g.weight for g in v.groups if g.weight > 0}
                                for v in mesh.vertices]
            keys = mesh.shape_keys.key_blocks[1:] if mesh.shape_keys else []
            entry["shapes"] = {k.name: [tuple(obj.matrix_world @ p.co) for p in k.data] for k in keys}
            entry["materials"] = [describe_material(slot.material) for slot in obj.material_slots]
        objects[name] = entry
    return objects


def animated_state(scene, fps, offset, seconds):
    frame = seconds * fps + offset
    whole = math.floor(frame)
    scene.frame_set(int(whole), subframe=frame - whole)
    state = {}
    for obj in scene.objects:
        if obj.type == "MESH":
            keys = obj.data.shape_keys.key_blocks[1:] if obj.data.shape_keys else []
            state[obj.name] = {"vertices": world_vertices(obj, evaluated=True),
                               "keys": {k.name: k.value for k in keys}}
        elif obj.type == "ARMATURE":
            state[obj.name] = {"bones": {b.name: tuple(obj.matrix_world @ b.head) for b in obj.pose.bones}}
    return state


def distance(a, b):
    return math.sqrt(sum((x - y) ** 2 for x, y in zip(a, b)))


def pair_vertices(a, b):
    """Index pairs of two vertex lists: by index when the importers kept the order, else by
    sorting on the coordinates."""
    if len(a) == len(b) and all(distance(p, q) <= POSITION for p, q in zip(a, b)):
        return list(zip(range(len(a)), range(len(b))))
    order_a = sorted(range(len(a)), key=lambda i: tuple(round(c, 3) for c in a[i]))
    order_b = sorted(range(len(b)), key=lambda i: tuple(round(c, 3) for c in b[i]))
    return list(zip(order_a, order_b))


class Report:
    def __init__(self):
        self.problems = []
        self.checked = 0
        self.worst = {}

    def near(self, what, kind, actual, expected, tolerance):
        self.checked += 1
        difference = actual if expected is None else abs(actual - expected)
        self.worst[kind] = max(self.worst.get(kind, 0.0), difference)
        if difference > tolerance:
            self.problems.append("%s: differs by %.6g (tolerance %g)" % (what, difference, tolerance))

    def same(self, what, actual, expected):
        self.checked += 1
        if actual != expected:
            self.problems.append("%s: %r, glTF gives %r" % (what, actual, expected))


def axis_change(f, g):
    """The local change of basis C with F = G C: the two importers convert glTF's and FBX's
    Y-up axes to Blender's Z-up in different places (the glTF importer in the mesh data, the
    FBX importer in the object matrix), so the same placement can give different object
    matrices. C must be one axis permutation, the same for every object."""
    return mathutils.Matrix(g).inverted_safe() @ mathutils.Matrix(f)


def compare_static(report, fbx, gltf):
    report.same("objects", sorted(fbx), sorted(gltf))
    common = sorted(set(fbx) & set(gltf))
    changes = {name: axis_change(fbx[name]["matrix"], gltf[name]["matrix"]) for name in common}
    reference = None
    for name in common:
        change = changes[name]
        if "shown" in gltf[name]:
            # Both importers turn cameras and lights to Blender's view axis themselves: their
            # world matrices must agree as they are.
            worst = max(abs(change[r][c] - (r == c)) for r in range(4) for c in range(4))
            report.near(name + " world matrix", "transform", worst, None, TRANSFORM)
            continue
        # Rounded to an axis permutation, it must be exact; and equal for all objects.
        rounded = mathutils.Matrix([[round(change[r][c]) for c in range(4)] for r in range(4)])
        worst = max(abs(change[r][c] - rounded[r][c]) for r in range(4) for c in range(4))
        report.near(name + " world matrix (up to the axis change)", "transform", worst, None, TRANSFORM)
        if reference is None:
            reference = rounded
        report.same(name + " axis change", [list(r) for r in rounded], [list(r) for r in reference])
    for name in common:
        f, g = fbx[name], gltf[name]
        report.same(name + " type", f["type"], g["type"])
        if "shown" in g and "shown" in f:
            report.same(name + " kind", f["shown"].get("projection", f["shown"].get("kind")),
                        g["shown"].get("projection", g["shown"].get("kind")))
            for key, value in g["shown"].items():
                if key in ("projection", "kind") or key not in f["shown"]:
                    report.same("%s %s" % (name, key), key in f["shown"], True)
                    continue
                got = f["shown"][key]
                if isinstance(value, list):
                    for c in range(3):
                        report.near("%s %s" % (name, key), "camera_light", got[c], value[c],
                                    CAMERA_LIGHT * max(1.0, abs(value[c])))
                else:
                    report.near("%s %s" % (name, key), "camera_light", got, value,
                                CAMERA_LIGHT * max(1.0, abs(value)))
        if "bones" in g and "bones" in f:
            report.same(name + " bones", sorted(f["bones"]), sorted(g["bones"]))
            for bone in set(f["bones"]) & set(g["bones"]):
                report.near("%s bone %s rest head" % (name, bone), "transform",
                            distance(f["bones"][bone], g["bones"][bone]), None, TRANSFORM)
        if g["type"] != "MESH" or f["type"] != "MESH":
            continue
        report.same(name + " vertex count", len(f["vertices"]), len(g["vertices"]))
        pairs = pair_vertices(f["vertices"], g["vertices"])
        for i, j in pairs:
            report.near("%s vertex %d position" % (name, j), "position",
                        distance(f["vertices"][i], g["vertices"][j]), None, POSITION)
            fw, gw = f["weights"][i], g["weights"][j]
            report.same("%s vertex %d weighted bones" % (name, j), sorted(fw), sorted(gw))
            for bone in set(fw) & set(gw):
                report.near("%s vertex %d weight of %s" % (name, j, bone), "weight", fw[bone], gw[bone], WEIGHT)
        report.same(name + " shape keys", sorted(f["shapes"]), sorted(g["shapes"]))
        for key in set(f["shapes"]) & set(g["shapes"]):
            for i, j in pairs:
                report.near("%s shape %s vertex %d" % (name, key, j), "position",
                            distance(f["shapes"][key][i], g["shapes"][key][j]), None, POSITION)
        report.same(name + " material slots", [m["name"] for m in f["materials"]],
                    [m["name"] for m in g["materials"]])
        for fm, gm in zip(f["materials"], g["materials"]):
            if "base" not in gm or "base" not in fm:
                continue
            label = "%s material %s" % (name, gm["name"])
            for c in range(3):
                # A linked texture replaces the colour value, which then means nothing.
                if gm["base_image"] is None:
                    report.near(label + " base colour", "colour", fm["base"][c], gm["base"][c], COLOUR)
                report.near(label + " emission", "colour", fm["emission"][c], gm["emission"][c], COLOUR)
            report.near(label + " alpha", "colour", fm["alpha"], gm["alpha"], COLOUR)
            for image in ("base_image", "normal_image"):
                report.same(label + " " + image, image_stem(fm[image], FBX_STEM), image_stem(gm[image]))


def packed_images(prefix=None):
    """Image stem -> the bytes Blender holds packed (read from the imported file itself)."""
    return {image_stem(image.filepath or image.name, prefix): bytes(image.packed_file.data)
            for image in bpy.data.images if image.packed_file is not None}


def image_stem(name, prefix=None):
    """Image names without folder and extension; the converter writes embedded images as
    OUTPUT_NAME.EXT, so without the "OUTPUT_" prefix."""
    if name is None:
        return None
    stem = os.path.splitext(os.path.basename(name))[0]
    if prefix and stem.startswith(prefix + "_"):
        stem = stem[len(prefix) + 1:]
    return stem


def motion(states):
    """How far any vertex or bone head moves from its place at the first sample time."""
    largest = 0.0
    for state in states[1:]:
        for name, now in state.items():
            first = states[0][name]
            for key in ("vertices", ):
                if key in now and len(now[key]) == len(first[key]):
                    largest = max([largest] + [distance(p, q) for p, q in zip(now[key], first[key])])
            for bone, head in now.get("bones", {}).items():
                largest = max(largest, distance(head, first["bones"][bone]))
    return largest


def compare_animated(report, fbx_states, gltf_states, times, animated):
    # Samples of an animated scene that show no motion would compare nothing.
    report.checked += 1
    moved = motion(gltf_states)
    report.worst["glTF motion"] = moved
    if animated and moved < 0.01:
        report.problems.append("the glTF import does not move at the sample times (%.3g m)" % moved)
    for seconds, f_state, g_state in zip(times, fbx_states, gltf_states):
        for name in sorted(set(f_state) & set(g_state)):
            f, g = f_state[name], g_state[name]
            label = "t=%.3f s %s" % (seconds, name)
            if "vertices" in g:
                pairs = list(zip(range(len(f["vertices"])), range(len(g["vertices"]))))
                if len(f["vertices"]) == len(g["vertices"]):
                    for i, j in pairs:
                        report.near("%s vertex %d" % (label, j), "animated",
                                    distance(f["vertices"][i], g["vertices"][j]), None, ANIMATED)
                for key in set(f["keys"]) & set(g["keys"]):
                    report.near("%s shape key %s value" % (label, key), "key value",
                                f["keys"][key], g["keys"][key], KEY_VALUE)
            if "bones" in g:
                for bone in set(f["bones"]) & set(g["bones"]):
                    report.near("%s bone %s head" % (label, bone), "animated",
                                distance(f["bones"][bone], g["bones"][bone]), None, ANIMATED)


def main():
    args = sys.argv[sys.argv.index("--") + 1:]
    gltf_path, fbx_path = args[0], args[1]
    global FBX_STEM
    FBX_STEM = os.path.splitext(os.path.basename(fbx_path))[0]
    sample_fps = int(args[args.index("--fps") + 1]) if "--fps" in args else 30
    # Times where Blender's 24 fps glTF keys and the converter's frames meet: multiples of
    # 1/gcd-rate seconds within the first second.
    step = 1.0 / math.gcd(24, sample_fps)
    times = [k * step for k in range(int(1.0 / step) + 1)]

    scene, fps, offset = import_scene(gltf_path)
    gltf = snapshot(scene)
    gltf_images = packed_images()
    animated = len(bpy.data.actions) > 0
    gltf_states = [animated_state(scene, fps, offset, t) for t in times]
    scene, fps, offset = import_scene(fbx_path)
    fbx = snapshot(scene, fold_attribute_children=True)
    fbx_states = [animated_state(scene, fps, offset, t) for t in times]

    report = Report()
    if "--embedded" in args:
        # Every image of the FBX file must come from the file itself, byte for byte the
        # glTF's image of the same name.
        fbx_images = packed_images(FBX_STEM)
        report.same("images held in the FBX file", sorted(fbx_images), sorted(gltf_images))
        for stem in set(fbx_images) & set(gltf_images):
            report.same(stem + " embedded bytes", fbx_images[stem] == gltf_images[stem], True)
    compare_static(report, fbx, gltf)
    compare_animated(report, fbx_states, gltf_states, times, animated)
    for problem in report.problems[:60]:
        print("PROBLEM " + problem)
    if len(report.problems) > 60:
        print("PROBLEM ... and %d more" % (len(report.problems) - 60))
    print("COMPARED %s: %d values, %d problems; largest differences: %s" % (
        os.path.basename(gltf_path), report.checked, len(report.problems),
        ", ".join("%s %.3g" % kv for kv in sorted(report.worst.items()))))
    sys.exit(1 if report.problems else 0)


main()
