"""Checks one binary FBX file with Blender's own FBX importer against an expected-scene JSON.

Run inside Blender:
    blender -b --factory-startup --python-exit-code 1 -P blender_check.py -- FILE.fbx EXPECTED.json

The file is imported into an empty scene with the importer's default options, as a user
would open it. The comparison then undoes what the importer documents that it does:
- Axes and units: the top-level objects get the conversion from the file's axis system
  (GlobalSettings "UpAxis", "FrontAxis", "CoordAxis" with signs) to Blender's Z up, -Y front,
  and the scale "UnitScaleFactor" / 100 (file centimetres to Blender metres). Every node is
  taken back into the file's space with the conversion computed from the expected scene's
  axes and unit, so a file whose GlobalSettings are wrong fails here.
- Bones: nodes of type "LimbNode" become bones of an armature, and so does a null with bones
  above and below it. A null that parents bones becomes the armature object itself; bones
  with any other parent (the scene root included) get a new armature object named
  "Armature", which is not in the file and is dissolved. Objects under a bone are parented to
  the bone; Blender places them at the bone's tail and compensates, which the check undoes by
  the bone's length. An armature's rest pose cannot hold scale, so a bone's scale is not
  compared (assimp checks it). A skinned mesh is moved under the armature of its bones,
  keeping its place in the world; the expectation is moved likewise.
- Object rotations are kept as single-precision Euler angles and compared within 0.001
  degrees at least.
- Animation: file time 0 is frame 1; samples are read after setting the scene to their frame.
- Names: the class prefix is removed ("Model::Hips" becomes "Hips"; a "::" inside the name
  stays), names longer than 63 bytes are cut to 55 bytes plus "_" and 7 hex digits of their
  SHA-1, an empty name becomes "Object", and repeated names get ".001", ".002"...
- ASCII files and files older than 7.1 are refused by the importer.

Prints one "problem: ..." line per mismatch and ends with "RESULT PASS" or "RESULT FAIL".
Exit status 0 when the file matches, 1 when it does not, 2 when the check could not run.
"""

import hashlib
import math
import os
import re
import sys

import bpy
import mathutils

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenecheck  # noqa: E402

MAX_NAME_BYTES = 63
# Blender keeps an object's rotation as three single-precision Euler angles, rebuilt from the
# imported matrix; near a pitch of +-90 degrees that loses up to about 1e-3 degrees.
OBJECT_ROTATION_TOLERANCE = 1e-3


def blender_name(name):
    """The name Blender's FBX importer gives an object, bone or material called `name`."""
    raw = name.encode("utf-8")
    if not raw:
        return "Object"
    if len(raw) <= MAX_NAME_BYTES:
        return name
    digest = hashlib.sha1(raw).hexdigest()[:7]
    n = 55
    short = raw[:n].decode("utf-8", "replace") + "_" + digest
    while len(short.encode()) > MAX_NAME_BYTES:
        n -= 1
        short = raw[:n].decode("utf-8", "replace") + "_" + digest
    return short


DUPLICATE_SUFFIX = re.compile(r"\.\d{3}$")


def base_name(name):
    """Blender renames repeats "Dup", "Dup.001", ...; matching goes by the name before that."""
    return DUPLICATE_SUFFIX.sub("", name)


def to_list(matrix):
    return [[float(matrix[i][j]) for j in range(4)] for i in range(4)]


def conversion(expected):
    """The matrix the importer puts in front of top-level objects (file space -> Blender)."""
    scale = expected["scene"]["unit"] / 100.0 / blender_unit_factor()
    axes = scenecheck.axis_conversion_to_blender(expected["scene"])
    return scenecheck.mat_mul(scenecheck.scale_matrix((scale, scale, scale)), axes)


def blender_unit_factor():
    units = bpy.context.scene.unit_settings
    return 1.0 if units.system == "NONE" else units.scale_length


def vertex_group_weights(obj):
    """Vertex group name -> {vertex index: weight}, every entry Blender stored."""
    groups = {g.index: g.name for g in obj.vertex_groups}
    weights = {name: {} for name in groups.values()}
    for v in obj.data.vertices:
        for e in v.groups:
            if e.group in groups:
                weights[groups[e.group]][v.index] = e.weight
    return weights


def mesh_summary(obj):
    me = obj.data
    summary = {
        "vertices": len(me.vertices),
        "polygons": len(me.polygons),
        "triangles": sum(max(0, len(p.vertices) - 2) for p in me.polygons),
        "materials": [slot.material.name if slot.material else None
                      for slot in obj.material_slots],
    }
    groups = {g.index: g.name for g in obj.vertex_groups}
    influenced = {name: 0 for name in groups.values()}
    for v in me.vertices:
        for e in v.groups:
            if e.weight > 0 and e.group in groups:
                influenced[groups[e.group]] += 1
    armatures = [m.object for m in obj.modifiers if m.type == "ARMATURE" and m.object]
    summary.update({
        "uv_sets": [layer.name for layer in me.uv_layers],
        "normals": bool(me.has_custom_normals),
        "color_sets": len(me.color_attributes),
        "skin": {name: n for name, n in influenced.items() if n},
        "skinned_by": armatures[0].name if armatures else None,
        "shapes": [k.name for k in me.shape_keys.key_blocks[1:]] if me.shape_keys else [],
        # Shape key values are 0 to 1; files and expectations give percent.
        "shape_weights": {k.name: k.value * 100.0 for k in me.shape_keys.key_blocks[1:]}
        if me.shape_keys else {},
        # The values as the importer set them (0 to 1), without animation.
        "shape_values": {k.name: k.value for k in me.shape_keys.key_blocks[1:]}
        if me.shape_keys else {},
        # Per vertex, in control point order (Blender keeps one vertex per control point).
        "points": [list(v.co) for v in me.vertices],
        "weights": vertex_group_weights(obj),
        "shape_points": {k.name: [list(d.co) for d in k.data]
                         for k in me.shape_keys.key_blocks[1:]} if me.shape_keys else {},
    })
    summary["geometry"] = mesh_geometry(me, len(obj.material_slots) > 0)
    if len(me.vertices):
        cos = [v.co for v in me.vertices]
        summary["bounds"] = [[min(c[i] for c in cos) for i in range(3)],
                             [max(c[i] for c in cos) for i in range(3)]]
    return summary


def corner_color(attribute, loop, vertex):
    """A colour attribute's value at a corner: byte colours as the importer stored them
    (sRGB, no conversion), float colours as they are."""
    item = attribute.data[loop if attribute.domain == "CORNER" else vertex]
    return list(item.color_srgb if attribute.data_type == "BYTE_COLOR" else item.color)


def mesh_geometry(me, has_materials):
    """The mesh's triangles corner by corner (polygons of more corners fanned), with the
    control point, position, normal (the custom split normals the file gave), UVs of every
    layer in order, the first colour attribute and the polygon's material index. Blender
    clamps the indices to the material slots, so without slots they tell nothing and are
    left out (None)."""
    me.calc_normals_split()
    colors = me.color_attributes[0] if len(me.color_attributes) else None
    triangles = []
    for polygon in me.polygons:
        loops = list(range(polygon.loop_start, polygon.loop_start + polygon.loop_total))
        for k in range(1, len(loops) - 1):
            corners = []
            for loop in (loops[0], loops[k], loops[k + 1]):
                vertex = me.loops[loop].vertex_index
                corners.append({
                    "index": vertex,
                    "position": list(me.vertices[vertex].co),
                    "normal": list(me.loops[loop].normal) if me.has_custom_normals else None,
                    "uvs": [list(layer.data[loop].uv) for layer in me.uv_layers],
                    "color": corner_color(colors, loop, vertex) if colors else None,
                })
            triangles.append({"corners": corners,
                              "material": polygon.material_index if has_materials else None})
    return triangles


def world_points(obj, to_file):
    """The vertices as the modifiers (the armature's skinning) leave them, in the file's world
    space."""
    evaluated = obj.evaluated_get(bpy.context.evaluated_depsgraph_get())
    mesh = evaluated.to_mesh()
    world = scenecheck.mat_mul(to_file, to_list(obj.matrix_world))
    points = [scenecheck.transform_point(world, list(v.co)) for v in mesh.vertices]
    evaluated.to_mesh_clear()
    return points


def build_tree(expected):
    """ActualNode tree in file space under a stand-in for the FBX root node.

    Local matrices are taken from what Blender stores per object and bone (its basis and rest
    matrices) rather than from world matrices, which Blender keeps in single precision: going
    through them would amplify rounding under non-uniformly scaled parents.
    """
    to_file = scenecheck.mat_inverse(conversion(expected))
    nodes = {}  # key -> ActualNode
    parent_of = {}

    for obj in bpy.data.objects:
        key = ("object", obj.name)
        kind = {"EMPTY": "empty", "MESH": "mesh", "ARMATURE": "armature"}.get(
            obj.type, obj.type.lower())
        # The importer names an armature it had to add "Armature"; a null that parents bones
        # keeps its own name. The matcher only dissolves a helper that no expected node names.
        helper = obj.type == "ARMATURE" and base_name(obj.name) == "Armature"
        local = scenecheck.mat_mul(to_list(obj.matrix_parent_inverse), to_list(obj.matrix_basis))
        if obj.type in POST_ROTATIONS:
            local = scenecheck.mat_mul(local, to_list(POST_ROTATIONS[obj.type]))
        node = scenecheck.ActualNode(base_name(obj.name), local, kind, helper=helper)
        node.rotation_tolerance = OBJECT_ROTATION_TOLERANCE
        if obj.type == "MESH":
            node.mesh = mesh_summary(obj)
            node.mesh["world_points"] = world_points(obj, to_file)
        nodes[key] = node
        if obj.parent is None:
            parent_of[key] = None
            node.local = scenecheck.mat_mul(to_file, node.local)
        elif obj.parent_type == "BONE" and obj.parent_bone:
            parent_of[key] = ("bone", obj.parent.name, obj.parent_bone)
            # Blender attaches to the bone's tail, FBX to the bone's own origin.
            bone = obj.parent.data.bones[obj.parent_bone]
            tail = scenecheck.translation_matrix((0.0, bone.length, 0.0))
            node.local = scenecheck.mat_mul(tail, node.local)
        else:
            parent_of[key] = ("object", obj.parent.name)
        if obj.type == "ARMATURE":
            for bone in obj.data.bones:
                bkey = ("bone", obj.name, bone.name)
                rest = to_list(bone.matrix_local)  # armature space
                if bone.parent:
                    rest = scenecheck.mat_mul(
                        scenecheck.mat_inverse(to_list(bone.parent.matrix_local)), rest)
                    parent_of[bkey] = ("bone", obj.name, bone.parent.name)
                else:
                    parent_of[bkey] = key
                # Rest pose and whatever pose the importer set on top of it.
                local = scenecheck.mat_mul(rest, to_list(obj.pose.bones[bone.name].matrix_basis))
                bnode = scenecheck.ActualNode(base_name(bone.name), local, "bone")
                bnode.check_scale = False
                nodes[bkey] = bnode

    root = scenecheck.ActualNode("(root)", scenecheck.identity(), None)
    for key in sorted(nodes):
        parent = parent_of[key]
        (root if parent is None else nodes[parent]).add(nodes[key])
    return root


def action_stack(action):
    """The stack of an action named "object|stack|layer" or "object|stack"; None otherwise."""
    parts = action.name.split("|")
    return parts[1] if len(parts) >= 2 else None


class Poser:
    """Plays one animation stack at a time.

    The importer makes one action per animated object (or armature) and stack and leaves the
    last stack's actions assigned. Made right after the import, before anything is evaluated,
    the poser takes the actions off, so that the scene shows its static transforms (bones in
    their rest pose). Choosing a stack first puts every object and pose bone back to that
    state, then gives each object its action of that stack (or none).
    """

    def __init__(self):
        self.objects = {o.name: o.matrix_basis.copy() for o in bpy.data.objects}
        self.keys = {}
        for key in bpy.data.shape_keys:
            if key.animation_data is not None:
                key.animation_data.action = None
            self.keys[key.name] = {b.name: b.value for b in key.key_blocks}
        self.bones = {}
        for o in bpy.data.objects:
            if o.animation_data is not None:
                o.animation_data.action = None
            if o.pose:
                for b in o.pose.bones:
                    b.matrix_basis = mathutils.Matrix.Identity(4)
                    self.bones[(o.name, b.name)] = b.matrix_basis.copy()
        self.current = None

    def choose(self, stack):
        if stack is None or stack == self.current:
            return
        self.current = stack
        for o in bpy.data.objects:
            if o.name in self.objects:
                o.matrix_basis = self.objects[o.name]
            if o.pose:
                for b in o.pose.bones:
                    b.matrix_basis = self.bones.get((o.name, b.name), b.matrix_basis)
            self.assign(o, o.name, stack)
        # Shape key weights are animated on the meshes' key blocks, named after the key.
        for key in bpy.data.shape_keys:
            for block in key.key_blocks:
                block.value = self.keys.get(key.name, {}).get(block.name, block.value)
            self.assign(key, key.name, stack)

    @staticmethod
    def assign(owner, name, stack):
        action = next((a for a in bpy.data.actions
                       if a.name.split("|")[0] == name and action_stack(a) == stack), None)
        if action is not None:
            if owner.animation_data is None:
                owner.animation_data_create()
            owner.animation_data.action = action
        elif owner.animation_data is not None:
            owner.animation_data.action = None

    def tree_at(self, expected, stack, seconds):
        """The tree posed at a time of a stack of the file's animation.

        The importer puts file time 0 on frame 1 and converts with the scene's (whole) frame
        rate.
        """
        self.choose(stack)
        scene = bpy.context.scene
        frame = 1.0 + seconds * scene.render.fps
        whole = int(math.floor(frame))
        scene.frame_set(whole, subframe=frame - whole)
        bpy.context.view_layer.update()
        return build_tree(expected)


def stack_lengths():
    """Animation stacks seen through the actions' names, with the span of their keys in
    seconds."""
    fps = bpy.context.scene.render.fps / bpy.context.scene.render.fps_base
    ranges = {}
    for a in bpy.data.actions:
        stack = action_stack(a)
        if stack is None:
            continue
        start, end = a.frame_range
        low, high = ranges.get(stack, (start, end))
        ranges[stack] = (min(low, start), max(high, end))
    return {stack: (high - low) / fps for stack, (low, high) in ranges.items()}


def type_ok(node, kind):
    allowed = {"mesh": {"mesh"}, "bone": {"bone"}, "null": {"empty", "armature"},
               "camera": {"camera"}, "light": {"light"}}
    return kind in allowed[node["type"]] or (kind == "bone" and becomes_bone(node))


def becomes_bone(node):
    """Blender turns a null between bones (a bone above it and one below) into a bone too."""
    def has_bone_below(n):
        return any(c["type"] == "bone" or has_bone_below(c) for c in n["children"])

    above, p = False, node["parent"]
    while p is not None and not above:
        above, p = p["type"] == "bone", p["parent"]
    return node["type"] == "null" and above and has_bone_below(node)


# Blender keeps the control points and the polygons as they are in the file. It clamps
# material indices to the material slots when it validates the mesh, so the indices are
# compared only on meshes whose node has materials.
MESH_CAPS = {"vertices": True, "polygons": True, "triangles": True, "materials": "ordered",
             "bounds": True, "uv_sets": "names", "normals": True, "color_sets": True,
             "skin": "counts", "shapes": True, "points": "ordered", "weights": "by_index",
             "shape_points": True, "shape_values": True, "world_points": True,
             "geometry": {"indices": True, "normals": True, "uvs": True, "colors": True,
                          "materials": "index"}}


def expected_name(node):
    """Name to look for: repeats are told apart by transform, so ".001" suffixes go."""
    return base_name(node["names"].get("blender", blender_name(node["name"])))


def reparent_skinned_meshes(expected):
    """Moves skinned meshes in the expectation to where Blender puts them.

    Blender parents a skinned mesh to the armature of its bones, which sits at the first
    non-bone ancestor of those bones (the ancestor itself when it is a null, else an added
    "Armature" under it that the matcher dissolves). The mesh keeps its place in the world.
    """
    by_name = {}
    for n in expected["nodes"]:
        by_name.setdefault(n["name"], n)

    def world(n):
        return scenecheck.mat_mul(world(n["parent"]), n["local"]) if n["parent"] else n["local"]

    moves = []
    for n in expected["nodes"]:
        skin = (n["mesh"] or {}).get("skin")
        bone = by_name.get(next(iter(skin))) if skin else None
        if bone is None or bone["type"] != "bone":
            continue
        target = bone
        while target is not None and target["type"] == "bone":
            target = target["parent"]
        if target is not n["parent"]:
            moves.append((n, target, world(n)))
    for n, target, n_world in moves:
        if n["parent"] is not None:
            n["parent"]["children"].remove(n)
        n["parent"] = target
        if target is not None:
            target["children"].append(n)
            n["local"] = scenecheck.mat_mul(scenecheck.mat_inverse(world(target)), n_world)
        else:
            n["local"] = n_world
        n["has_pivots"] = True  # compare and report the moved node by its matrix


def check_refusal(fbx_path, text):
    """A correct file that Blender is known to refuse: the check holds while it still does."""
    try:
        result = bpy.ops.import_scene.fbx(filepath=fbx_path)
    except Exception as e:
        if text in str(e):
            return []
        return ["Blender's FBX importer failed without %r: %s"
                % (text, str(e).strip().splitlines()[-1])]
    return ["Blender's FBX importer now reads the file (%s): check it as usual instead"
            % ", ".join(sorted(result))]


def check(fbx_path, expected):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    if "blender" in expected["refused_by"]:
        return check_refusal(fbx_path, expected["refused_by"]["blender"])
    try:
        result = bpy.ops.import_scene.fbx(filepath=fbx_path)
    except Exception as e:  # the importer raises on files it cannot make sense of
        return ["Blender's FBX importer failed: %s" % str(e).strip().splitlines()[-1]]
    if result != {"FINISHED"}:
        return ["Blender's FBX importer refused the file (%s; its reason is printed above)"
                % ", ".join(sorted(result))]
    poser = Poser()
    bpy.context.view_layer.update()
    problems = []
    if expected["frame_rate"] is not None:
        render = bpy.context.scene.render
        # File time 0 is frame 1. The importer places keys with the whole rate it gives the
        # scene (fps), so only whole rates come out on whole frames.
        key_frames = [k.co[0] - 1.0 for a in bpy.data.actions for c in a.fcurves
                      for k in c.keyframe_points]
        problems += scenecheck.compare_frame_rate(expected, render.fps / render.fps_base,
                                                  key_frames)
    reparent_skinned_meshes(expected)
    root = build_tree(expected)
    # Names of materials, bones (vertex groups) and shape keys are renamed like node names.
    for node in expected["nodes"]:
        mesh = node["mesh"] or {}
        for key in ("materials", "shapes"):
            if key in mesh:
                mesh[key] = [blender_name(m) for m in mesh[key]]
        if "skin" in mesh:
            mesh["skin"] = {blender_name(b): n for b, n in mesh["skin"].items()}
    problems += scenecheck.compare_scene(expected, root, expected_name, type_ok, MESH_CAPS)
    if expected["animation"] is not None:
        problems += scenecheck.compare_animation(
            expected, lambda stack, seconds: poser.tree_at(expected, stack, seconds),
            stack_lengths(), expected_name, type_ok)
    problems += scenecheck.compare_cameras(expected["cameras"], cameras_read(expected),
                                           expected["tolerance"], CAMERA_CAPS)
    problems += scenecheck.compare_lights(expected["lights"], lights_read(expected),
                                          expected["tolerance"], LIGHT_CAPS)
    problems += scenecheck.compare_images(expected["images"], packed_images())
    folder = os.path.dirname(fbx_path)
    materials = {m.name: material_summary(m, folder) for m in bpy.data.materials}
    problems += scenecheck.compare_materials(
        dict(expected, materials=[dict(m, name=blender_name(m["name"]))
                                  for m in expected["materials"]]),
        materials, expected["tolerance"], MATERIAL_CAPS)
    return problems


# The importer turns a camera's and a light's object so that Blender's view axis (-Z) lies
# along the file's (+X for cameras, -Y for lights): its object matrix is the node's matrix
# times the inverse of these rotations, which the comparison of the node's transform undoes.
POST_ROTATIONS = {"CAMERA": mathutils.Matrix.Rotation(math.pi / 2.0, 4, "Y"),
                  "LIGHT": mathutils.Matrix.Rotation(math.pi / 2.0, 4, "X")}
# Blender keeps a camera's lens, film and clip planes; an orthographic camera keeps only its
# scale (the view's larger extent, read from "OrthoZoom" in metres), its aspect being the
# render's: the height is taken from the scale with the expected aspect.
CAMERA_CAPS = {"projection", "yfov", "height", "aspect", "near", "far", "direction", "up"}
# Lights: "Intensity" / 100 as the energy, the colour, the outer angle as the spot size and
# 1 - inner / outer as the blend.
LIGHT_CAPS = {"color", "intensity", "inner", "outer", "direction"}


def file_direction(expected, obj, local):
    """The object's axis `local` in the world, taken back into the file's axes."""
    to_file = scenecheck.mat_inverse(conversion(expected))
    world = obj.matrix_world.to_3x3() @ mathutils.Vector(local)
    return [sum(to_file[i][j] * world[j] for j in range(3)) for i in range(3)]


def cameras_read(expected):
    scale = expected["scene"]["unit"] / 100.0 / blender_unit_factor()
    aspects = {c["node"]: c["aspect"] for c in expected["cameras"]}
    read = {}
    for obj in bpy.data.objects:
        if obj.type != "CAMERA":
            continue
        cam = obj.data
        name = base_name(obj.name)
        got = {"near": cam.clip_start / scale, "far": cam.clip_end / scale,
               "direction": file_direction(expected, obj, (0, 0, -1)),
               "up": file_direction(expected, obj, (0, 1, 0))}
        if cam.type == "ORTHO":
            got["projection"] = "orthographic"
            aspect = aspects.get(name, 1.0)
            got["height"] = cam.ortho_scale * 100.0 / expected["scene"]["unit"] / max(aspect, 1.0)
            got["aspect"] = aspect
        else:
            got["projection"] = "perspective"
            got["yfov"] = math.degrees(cam.angle_y)
            got["aspect"] = cam.sensor_width / cam.sensor_height
        read[name] = got
    return read


def lights_read(expected):
    types = {"POINT": "point", "SUN": "directional", "SPOT": "spot"}
    read = {}
    for obj in bpy.data.objects:
        if obj.type != "LIGHT":
            continue
        light = obj.data
        got = {"type": types.get(light.type, light.type), "color": list(light.color),
               "intensity": light.energy,
               "direction": file_direction(expected, obj, (0, 0, -1))}
        if light.type == "SPOT":
            got["outer"] = math.degrees(light.spot_size)
            got["inner"] = got["outer"] * (1.0 - light.spot_blend)
        read[base_name(obj.name)] = got
    return read


def packed_images():
    """Image file base name -> the bytes Blender packed from the file's "Content"."""
    return {os.path.basename(image.filepath): bytes(image.packed_file.data)
            for image in bpy.data.images if image.packed_file is not None}


# The importer builds a Principled BSDF from the material: its base colour is "DiffuseColor",
# its roughness 1 - sqrt(shininess) / 10 from the "Shininess" value, its alpha
# 1 - "TransparencyFactor" (or "Opacity" when that factor is 0 or 1). It reads no specular
# colour (only "SpecularFactor"), and puts normal maps and bump maps into one normal-map
# slot.
MATERIAL_CAPS = {"diffuse": True, "shininess": True, "opacity": True, "metallic": True,
                 "textures": {"diffuse": "base_color", "specular": "specular",
                              "normal": "normal_map", "bump": "normal_map",
                              "emissive": "emission"}}
TEXTURE_SLOTS = {"base_color": "base_color_texture", "specular": "specular_texture",
                 "normal_map": "normalmap_texture", "emission": "emission_color_texture"}


def material_summary(material, folder):
    """What the material shows; image paths relative to `folder`, the FBX file's."""
    from bpy_extras import node_shader_utils
    wrap = node_shader_utils.PrincipledBSDFWrapper(material, is_readonly=True)
    summary = {"diffuse": list(wrap.base_color)[:3],
               "shininess": (10.0 * (1.0 - wrap.roughness)) ** 2,
               "opacity": wrap.alpha, "metallic": wrap.metallic, "textures": {}}
    for slot, attribute in TEXTURE_SLOTS.items():
        texture = getattr(wrap, attribute)
        if texture is None or texture.image is None:
            continue
        # The mapping node holds the texture's translation and the inverse of its scale.
        summary["textures"][slot] = {
            "file": os.path.relpath(bpy.path.abspath(texture.image.filepath), folder),
            "offset": list(texture.translation)[:2],
            "scale": [1.0 / v if v else 0.0 for v in list(texture.scale)[:2]],
        }
    return summary


def main():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    fbx_path, expected_path = argv
    try:
        expected = scenecheck.load_expected(expected_path)
    except scenecheck.ExpectationError as e:
        print("problem: expected scene: %s" % e)
        print("RESULT ERROR")
        return 2
    problems = check(os.path.abspath(fbx_path), expected)
    for p in problems:
        print("problem: %s" % p)
    print("RESULT %s" % ("FAIL" if problems else "PASS"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.stdout.flush()
    code = main()
    sys.stdout.flush()
    sys.exit(code)
