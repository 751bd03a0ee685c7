"""Runs inside Blender: imports FBX files one after the other with the default options (as a
user opens them) and writes what Blender made of each as JSON, for check_in_importers.py to
compare with what the glTF file describes.

usage: blender -b --factory-startup --python-exit-code 1 --python blender_probe.py -- \
           OUTPUT.json FBX TIMES [FBX TIMES ...]

TIMES: comma-separated seconds of file time ("-" for none) at which the animated state is
read. Per file: the scene's frame rate, every object (type, world matrix), armature bones
(world rest heads), meshes (world rest vertices, per polygon corner the vertex, UV after the
base colour texture's mapping, and the world normal), materials (metallic, emission, and the
images of base colour, normal map and emission), shape key values, the frames of every key
of every action, and per time the deformed world vertices, posed bone heads and shape key
values. Blender puts file time 0 on frame 1.
"""
import json
import math
import sys

import bpy
import mathutils


def principled(material):
    if material is None or not material.use_nodes:
        return None
    for node in material.node_tree.nodes:
        if node.type == "BSDF_PRINCIPLED":
            return node
    return None


def image_node(socket):
    """The image texture node feeding socket, through normal map and other helper nodes."""
    if not socket.is_linked:
        return None
    node = socket.links[0].from_node
    if node.type == "TEX_IMAGE":
        return node
    for input_ in node.inputs:
        found = image_node(input_)
        if found:
            return found
    return None


def image_name(node):
    if node is None or node.image is None:
        return None
    return bpy.path.basename(node.image.filepath or node.image.name)


def mapping_of(node):
    """The mapping node in front of an image node, as a function of UV (Blender's space)."""
    if node is None or not node.inputs["Vector"].is_linked:
        return None
    mapping = node.inputs["Vector"].links[0].from_node
    if mapping.type != "MAPPING":
        return None
    return {"type": mapping.vector_type,
            "location": list(mapping.inputs["Location"].default_value),
            "rotation": list(mapping.inputs["Rotation"].default_value),
            "scale": list(mapping.inputs["Scale"].default_value)}


def sampled_uv(mapping, uv):
    """What the image samples at uv through the mapping node."""
    if mapping is None:
        return list(uv)
    loc = mathutils.Vector(mapping["location"])
    rot = mathutils.Euler(mapping["rotation"]).to_matrix().to_4x4()
    scale = mathutils.Matrix.Diagonal(list(mapping["scale"]) + [1.0])
    m = mathutils.Matrix.Translation(loc) @ rot @ scale
    if mapping["type"] == "TEXTURE":
        m = m.inverted()
    elif mapping["type"] != "POINT":
        return None
    p = m @ mathutils.Vector((uv[0], uv[1], 0.0))
    return [p.x, p.y]


def describe_material(material):
    bsdf = principled(material)
    if bsdf is None:
        return {}
    base = image_node(bsdf.inputs["Base Color"])
    return {"metallic": bsdf.inputs["Metallic"].default_value,
            "base_colour": list(bsdf.inputs["Base Color"].default_value)[:3],
            "emission": list(bsdf.inputs["Emission"].default_value)[:3],
            "emission_strength": bsdf.inputs["Emission Strength"].default_value,
            "emission_image": image_name(image_node(bsdf.inputs["Emission"])),
            "base_image": image_name(base),
            "normal_image": image_name(image_node(bsdf.inputs["Normal"])),
            "base_mapping": mapping_of(base)}


def mesh_state(obj, evaluated):
    depsgraph = bpy.context.evaluated_depsgraph_get()
    source = obj.evaluated_get(depsgraph) if evaluated else obj
    mesh = source.to_mesh() if evaluated else obj.data
    points = [list(obj.matrix_world @ v.co) for v in mesh.vertices]
    result = {"vertices": points}
    if not evaluated:
        mesh.calc_normals_split()
        normal_matrix = obj.matrix_world.to_3x3().inverted_safe().transposed()
        uv_layer = mesh.uv_layers[0] if mesh.uv_layers else None
        materials = [describe_material(slot.material) for slot in obj.material_slots]
        corners = []
        for polygon in mesh.polygons:
            mapping = None
            if polygon.material_index < len(materials):
                mapping = materials[polygon.material_index].get("base_mapping")
            for loop_index in polygon.loop_indices:
                loop = mesh.loops[loop_index]
                uv = list(uv_layer.data[loop_index].uv) if uv_layer else None
                corners.append({"polygon": polygon.index, "vertex": loop.vertex_index,
                                "uv": uv, "sampled_uv": sampled_uv(mapping, uv) if uv else None,
                                "normal": list((normal_matrix @ loop.normal).normalized())})
        result["corners"] = corners
        result["materials"] = [slot.material.name if slot.material else None
                               for slot in obj.material_slots]
    if evaluated:
        source.to_mesh_clear()
    keys = obj.data.shape_keys.key_blocks[1:] if obj.data.shape_keys else []
    result["shape_keys"] = {k.name: k.value for k in keys}
    return result


def animated(scene, fps, seconds):
    frame = seconds * fps + 1.0
    whole = math.floor(frame)
    scene.frame_set(int(whole), subframe=frame - whole)
    state = {"meshes": {}, "bones": {}, "objects": {}}
    for obj in scene.objects:
        state["objects"][obj.name] = [list(r) for r in obj.matrix_world]
        if obj.type == "MESH":
            state["meshes"][obj.name] = mesh_state(obj, True)
        elif obj.type == "ARMATURE":
            state["bones"][obj.name] = {b.name: list(obj.matrix_world @ b.head) for b in obj.pose.bones}
    return state


def probe(path, times):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.fbx(filepath=path)
    scene = bpy.context.scene
    fps = scene.render.fps / scene.render.fps_base
    result = {"fps": fps, "objects": {}, "bones": {}, "meshes": {},
              "materials": {m.name: describe_material(m) for m in bpy.data.materials},
              "key_frames": sorted({k.co.x for action in bpy.data.actions
                                    for curve in action.fcurves for k in curve.keyframe_points})}
    for obj in scene.objects:
        result["objects"][obj.name] = {"type": obj.type,
                                       "parent": obj.parent.name if obj.parent else None,
                                       "matrix": [list(r) for r in obj.matrix_world]}
        if obj.type == "ARMATURE":
            result["bones"][obj.name] = {b.name: list(obj.matrix_world @ b.head_local)
                                         for b in obj.data.bones}
        elif obj.type == "MESH":
            result["meshes"][obj.name] = mesh_state(obj, False)
    result["samples"] = [dict(animated(scene, fps, t), time=t) for t in times]
    return result


def main():
    args = sys.argv[sys.argv.index("--") + 1:]
    output, pairs = args[0], args[1:]
    results = {}
    for path, times in zip(pairs[0::2], pairs[1::2]):
        seconds = [] if times == "-" else [float(t) for t in times.split(",")]
        try:
            results[path] = probe(path, seconds)
        except Exception as error:  # one file Blender refuses must not hide the others
            results[path] = {"error": "%s: %s" % (type(error).__name__, error)}
    with open(output, "w") as f:
        json.dump(results, f)


main()
