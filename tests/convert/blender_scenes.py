"""Builds glTF test scenes with Blender's own glTF exporter, headless.

usage: blender -b --factory-startup --python-exit-code 1 --python blender_scenes.py -- \
           OUTPUT_FOLDER [SCENE...]

Scenes (all by default), each written as OUTPUT_FOLDER/SCENE.glb:
  character   a skinned character: a body mesh bound to a four-bone armature, walking
  morph       a grid with two shape keys whose weights are animated
  materials   a mesh with two materials: one with base colour and normal map images, one
              with plain metallic, roughness and emissive values
  sample      all of the above in one scene: the bundled sample of examples/sample_scene/
  moved_rig   the character with its armature object moved, turned and scaled, and the body
              offset inside it (the rig a newcomer makes and moves before exporting)
  cameras     a perspective and an orthographic camera and a point, sun and spot light
              under a turned parent, beside the textured mesh of materials

Everything is built from numbers in this file, so the scenes are the same on every run.
"""
import math
import os
import sys

import bpy

FPS = 24  # the glTF keys are sampled at Blender's frames; the converter resamples them


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.frame_start = 1
    scene.frame_end = 25
    return scene


def link(obj):
    bpy.context.scene.collection.objects.link(obj)
    return obj


def body_mesh(name, rings=10, around=12, height=1.8, radius=0.25):
    """A closed tube standing on the origin: rings of vertices from 0 to height."""
    vertices = []
    for r in range(rings + 1):
        z = height * r / rings
        bulge = radius * (1.0 + 0.15 * math.sin(math.pi * r / rings))
        for a in range(around):
            angle = 2 * math.pi * a / around
            vertices.append((bulge * math.cos(angle), bulge * math.sin(angle), z))
    faces = []
    for r in range(rings):
        for a in range(around):
            b = (a + 1) % around
            faces.append((r * around + a, r * around + b, (r + 1) * around + b, (r + 1) * around + a))
    bottom = len(vertices)
    vertices.append((0, 0, 0))
    top = len(vertices)
    vertices.append((0, 0, height))
    for a in range(around):
        b = (a + 1) % around
        faces.append((bottom, b, a))
        faces.append((top, rings * around + a, rings * around + b))
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata(vertices, [], faces)
    mesh.update()
    uv = mesh.uv_layers.new(name="UVMap")
    for loop in mesh.loops:
        x, y, z = mesh.vertices[loop.vertex_index].co
        uv.data[loop.index].uv = (0.5 + math.atan2(y, x) / (2 * math.pi), z / height)
    return link(bpy.data.objects.new(name, mesh))


BONES = [  # name, parent, head, tail
    ("Hips", None, (0, 0, 0.8), (0, 0, 1.0)),
    ("Spine", "Hips", (0, 0, 1.0), (0, 0, 1.35)),
    ("Head", "Spine", (0, 0, 1.35), (0, 0, 1.8)),
    ("Leg", "Hips", (0, 0, 0.8), (0, 0, 0.0)),
]


def armature(name="Rig"):
    data = bpy.data.armatures.new(name)
    rig = link(bpy.data.objects.new(name, data))
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="EDIT")
    for bone_name, parent, head, tail in BONES:
        bone = data.edit_bones.new(bone_name)
        bone.head, bone.tail = head, tail
        if parent:
            bone.parent = data.edit_bones[parent]
    bpy.ops.object.mode_set(mode="OBJECT")
    return rig


def bind(body, rig):
    """Weights that blend between neighbouring bones by height, up to two per vertex."""
    groups = {name: body.vertex_groups.new(name=name) for name, _, _, _ in BONES}
    for vertex in body.data.vertices:
        z = vertex.co.z
        if z < 0.8:
            t = min(1.0, (0.8 - z) / 0.3)
            weights = {"Leg": t, "Hips": 1 - t}
        elif z < 1.2:
            t = (z - 0.8) / 0.4
            weights = {"Hips": 1 - t, "Spine": t}
        else:
            t = min(1.0, (z - 1.2) / 0.3)
            weights = {"Spine": 1 - t, "Head": t}
        for name, weight in weights.items():
            if weight > 0:
                groups[name].add([vertex.index], weight, "REPLACE")
    body.parent = rig
    modifier = body.modifiers.new("Armature", "ARMATURE")
    modifier.object = rig


def animate_walk(rig):
    rig.animation_data_create()
    action = bpy.data.actions.new("Walk")
    rig.animation_data.action = action
    keys = {  # bone: [(frame, location, euler degrees)]
        "Hips": [(1, (0, 0, 0), (0, 0, 0)), (13, (0.1, 0.05, 0.2), (0, 0, 25)),
                 (25, (0, 0, 0), (0, 0, 0))],
        "Spine": [(1, None, (0, 0, 0)), (7, None, (20, 0, 10)), (19, None, (-15, 5, -10)),
                  (25, None, (0, 0, 0))],
        "Head": [(1, None, (0, 0, 0)), (13, None, (0, 30, 0)), (25, None, (0, 0, 0))],
        "Leg": [(1, None, (30, 0, 0)), (13, None, (-30, 0, 0)), (25, None, (30, 0, 0))],
    }
    for bone_name, bone_keys in keys.items():
        pose_bone = rig.pose.bones[bone_name]
        pose_bone.rotation_mode = "XYZ"
        for frame, location, rotation in bone_keys:
            if location is not None:
                pose_bone.location = location
                pose_bone.keyframe_insert("location", frame=frame)
            pose_bone.rotation_euler = [math.radians(a) for a in rotation]
            pose_bone.keyframe_insert("rotation_euler", frame=frame)


def add_shape_keys(obj, keys):
    """keys: name -> function(co) giving the moved position. Weights animated over time."""
    obj.shape_key_add(name="Basis")
    for name, move in keys.items():
        key = obj.shape_key_add(name=name)
        for i, vertex in enumerate(obj.data.vertices):
            key.data[i].co = move(vertex.co)
    shape_keys = obj.data.shape_keys
    shape_keys.animation_data_create()
    shape_keys.animation_data.action = bpy.data.actions.new(obj.name + "Morph")
    for index, name in enumerate(keys):
        block = shape_keys.key_blocks[name]
        for frame, value in [(1, 0.0), (9 + 4 * index, 1.0), (25, 0.0)]:
            block.value = value
            block.keyframe_insert("value", frame=frame)


def grid(name, size=1.0, cells=6):
    vertices = [(size * (i / cells - 0.5), size * (j / cells - 0.5), 0)
                for j in range(cells + 1) for i in range(cells + 1)]
    faces = [(j * (cells + 1) + i, j * (cells + 1) + i + 1, (j + 1) * (cells + 1) + i + 1,
              (j + 1) * (cells + 1) + i) for j in range(cells) for i in range(cells)]
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata(vertices, [], faces)
    mesh.update()
    return link(bpy.data.objects.new(name, mesh))


def checker_image(name, colour_a, colour_b, size=16):
    image = bpy.data.images.new(name, size, size)
    pixels = []
    for y in range(size):
        for x in range(size):
            pixels += list(colour_a if (x // 4 + y // 4) % 2 == 0 else colour_b) + [1.0]
    image.pixels = pixels
    image.pack()
    return image


def material(name, base=(0.8, 0.8, 0.8, 1), metallic=0.0, roughness=0.5, emissive=None,
             base_image=None, normal_image=None):
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    nodes, links = mat.node_tree.nodes, mat.node_tree.links
    bsdf = nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = base
    bsdf.inputs["Metallic"].default_value = metallic
    bsdf.inputs["Roughness"].default_value = roughness
    if emissive:
        bsdf.inputs["Emission"].default_value = list(emissive) + [1.0]
        bsdf.inputs["Emission Strength"].default_value = 1.0
    if base_image:
        texture = nodes.new("ShaderNodeTexImage")
        texture.image = base_image
        links.new(texture.outputs["Color"], bsdf.inputs["Base Color"])
    if normal_image:
        texture = nodes.new("ShaderNodeTexImage")
        texture.image = normal_image
        texture.image.colorspace_settings.name = "Non-Color"
        normal_map = nodes.new("ShaderNodeNormalMap")
        links.new(texture.outputs["Color"], normal_map.inputs["Color"])
        links.new(normal_map.outputs["Normal"], bsdf.inputs["Normal"])
    return mat


def assign_two_materials(obj, first, second, split):
    """first on faces whose centre lies above split (z), second below."""
    obj.data.materials.append(first)
    obj.data.materials.append(second)
    for polygon in obj.data.polygons:
        polygon.material_index = 0 if polygon.center.z >= split else 1


def build_character(textured=False, morphed=False):
    rig = armature()
    body = body_mesh("Body")
    if morphed:
        add_shape_keys(body, {"Belly": lambda co: (co.x * (1.4 if 0.9 < co.z < 1.3 else 1.0),
                                                   co.y * (1.4 if 0.9 < co.z < 1.3 else 1.0), co.z)})
    bind(body, rig)
    animate_walk(rig)
    if textured:
        skin = material("Skin", base_image=checker_image("SkinColour", (0.9, 0.6, 0.5), (0.7, 0.4, 0.3)),
                        normal_image=checker_image("SkinNormal", (0.5, 0.5, 1.0), (0.55, 0.5, 0.95)),
                        roughness=0.7)
        cloth = material("Cloth", base=(0.1, 0.2, 0.6, 1), metallic=0.0, roughness=0.9)
        assign_two_materials(body, skin, cloth, 0.8)
    else:
        body.data.materials.append(material("Skin", base=(0.9, 0.6, 0.5, 1), roughness=0.7))
    return rig, body


def build_morph():
    sheet = grid("Sheet")
    sheet.location = (0.5, 0, 0.25)
    sheet.rotation_euler = (math.radians(30), 0, 0)
    add_shape_keys(sheet, {
        "Dome": lambda co: (co.x, co.y, 0.4 - (co.x * co.x + co.y * co.y)),
        "Twist": lambda co: (co.x * math.cos(co.y) - co.y * math.sin(co.y),
                             co.x * math.sin(co.y) + co.y * math.cos(co.y), 0.1 * co.x),
    })
    sheet.data.materials.append(material("Sheet", base=(0.3, 0.8, 0.3, 1)))
    return sheet


def build_materials():
    obj = body_mesh("Statue", rings=4, around=8, height=1.0, radius=0.3)
    obj.location = (-0.8, 0.2, 0)
    obj.rotation_euler = (0, 0, math.radians(40))
    obj.scale = (1.5, 1.5, 1.5)
    stone = material("Stone", base_image=checker_image("StoneColour", (0.6, 0.6, 0.6), (0.3, 0.3, 0.3)),
                     normal_image=checker_image("StoneNormal", (0.5, 0.5, 1.0), (0.45, 0.55, 0.97)),
                     roughness=0.8)
    gold = material("Gold", base=(1.0, 0.75, 0.2, 1), metallic=1.0, roughness=0.25,
                    emissive=(0.2, 0.1, 0.0))
    assign_two_materials(obj, stone, gold, 0.5)
    return obj


def build_cameras():
    """A perspective and an orthographic camera and the three light types, under turned and
    moved parents, beside a textured statue (whose images the embedding scene stores)."""
    rig = link(bpy.data.objects.new("Rig", None))
    rig.location = (1.0, -2.0, 0.5)
    rig.rotation_euler = (math.radians(10), math.radians(-20), math.radians(35))
    cameras = [("Lens", "PERSP"), ("Plan", "ORTHO")]
    for i, (name, kind) in enumerate(cameras):
        data = bpy.data.cameras.new(name + "Data")
        data.type = kind
        data.lens = 40.0
        data.sensor_fit = "VERTICAL"
        data.sensor_height = 24.0
        data.ortho_scale = 6.0
        data.clip_start = 0.25 + i
        data.clip_end = 80.0 + 10 * i
        cam = link(bpy.data.objects.new(name, data))
        cam.parent = rig
        cam.location = (0.5 * i, 1.0, 2.0)
        cam.rotation_euler = (math.radians(70 + 10 * i), math.radians(5), math.radians(-30 * i))
    for i, kind in enumerate(("POINT", "SUN", "SPOT")):
        data = bpy.data.lights.new(kind.title() + "Data", kind)
        data.color = (1.0, 0.8 - 0.2 * i, 0.5 + 0.2 * i)
        data.energy = 50.0 if kind != "SUN" else 3.0
        if kind == "SPOT":
            data.spot_size = math.radians(60)
            data.spot_blend = 0.25
        light = link(bpy.data.objects.new(kind.title(), data))
        light.parent = rig if i != 1 else None
        light.location = (2.0 * i, -1.0, 3.0)
        light.rotation_euler = (math.radians(30 * i), math.radians(-40), math.radians(15))
    build_materials()


def build_moved_rig():
    rig, body = build_character()
    rig.location = (1.0, -0.5, 0.25)
    rig.rotation_euler = (0, 0, math.radians(35))
    rig.scale = (1.25, 1.25, 1.25)
    body.location = (0.2, 0.1, 0.0)
    return rig, body


def export(path):
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", export_animations=True,
                              export_skins=True, export_morph=True, export_morph_normal=True,
                              export_apply=False, export_yup=True, export_materials="EXPORT",
                              export_image_format="AUTO", export_cameras=True,
                              export_lights=True)


SCENES = {
    "character": lambda: build_character(),
    "morph": lambda: build_morph(),
    "materials": lambda: build_materials(),
    "cameras": lambda: build_cameras(),
    "sample": lambda: (build_character(textured=True, morphed=True), build_morph()),
    "moved_rig": lambda: build_moved_rig(),
}


def main():
    args = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if not args:
        print(__doc__)
        sys.exit(2)
    folder = os.path.abspath(args[0])
    os.makedirs(folder, exist_ok=True)
    for name in args[1:] or ["character", "morph", "materials", "cameras"]:
        reset()
        SCENES[name]()
        export(os.path.join(folder, name + ".glb"))
        print("wrote " + os.path.join(folder, name + ".glb"))


main()
