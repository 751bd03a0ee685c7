#!/usr/bin/env python3
"""Tests the importer checks themselves, before any file of the library is checked with them.

0. The comparison spots shear and tiny rotations, and composes Euler angles in FBX order; the
   camera, light and embedded-image comparisons fail, naming the value, on a table of wrong
   readouts and pass within the tolerance.
1. The committed fixtures are exactly what make_fixture.py writes.
2. Every fixture passes every check that applies to it.
3. A table of broken files and wrong expectations: each must give the stated result for each
   check (a failure must also name the right problem), which shows that the checks can fail
   and do so for the right reason, and that values within the tolerance still pass.
4. A missing importer fails the run unless VKFBX_IMPORTERS_OPTIONAL=1.
The geometry cases show that positions, normals, UVs, colours, winding and material indices
are compared corner by corner at 1e-6 by every importer that reads them.

Usage: selftest.py [-j JOBS]      Exit status 1 when any case misbehaves.
"""

import copy
import filecmp
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")
CHECK = [sys.executable, os.path.join(HERE, "check_fbx.py")]
LINE = re.compile(r"^(PASS|FAIL|SKIP) +(\S+) +(.+?\.(?:fbx|json))(?:: (.*))?$")


def run_check(paths, jobs, env=None):
    proc = subprocess.run(CHECK + ["-j", str(jobs)] + paths, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, env=env, stdin=subprocess.DEVNULL)
    output = proc.stdout.decode("utf-8", "replace")
    results = {}  # (file base name, check) -> (status, text of reason and details)
    last = None
    for line in output.splitlines():
        match = LINE.match(line)
        if match:
            status, check, path, reason = match.groups()
            last = (os.path.basename(path), check)
            results[last] = [status, reason or ""]
        elif line.startswith("       ") and last:
            results[last][1] += "\n" + line.strip()
    return proc.returncode, results, output


def load_fixture_expected(name):
    with open(os.path.join(FIXTURES, name + ".expected.json")) as f:
        return json.load(f)


def node(expected, name):
    return next(n for n in expected["nodes"] if n["name"] == name)


def edit(fixture, change):
    """A case from a fixture file with its expectation changed by `change(expected)`."""
    def make(folder, case):
        shutil.copy(os.path.join(FIXTURES, fixture + ".fbx"), os.path.join(folder, case + ".fbx"))
        expected = copy.deepcopy(load_fixture_expected(fixture))
        change(expected)
        with open(os.path.join(folder, case + ".expected.json"), "w") as f:
            json.dump(expected, f)
    return make


def set_value(node_name, key, value):
    def change(expected):
        node(expected, node_name)[key] = value
    return change


def shift(node_name, key, index, delta):
    def change(expected):
        n = node(expected, node_name)
        n[key] = list(n.get(key, [1, 1, 1] if key == "scale" else [0, 0, 0]))
        n[key][index] += delta
    return change


def damage(fixture, transform, with_expected=True):
    """A case whose file bytes are changed by `transform(data)`."""
    def make(folder, case):
        with open(os.path.join(FIXTURES, fixture + ".fbx"), "rb") as f:
            data = f.read()
        with open(os.path.join(folder, case + ".fbx"), "wb") as f:
            f.write(transform(data))
        if with_expected:
            shutil.copy(os.path.join(FIXTURES, fixture + ".expected.json"),
                        os.path.join(folder, case + ".expected.json"))
    return make


def replace_doubles(old, new):
    """A file transform that overwrites the raw doubles `old` (found once) with `new`."""
    def transform(data):
        before, after = struct.pack("<%dd" % len(old), *old), struct.pack("<%dd" % len(new), *new)
        assert data.count(before) == 1, "the doubles to replace must occur exactly once"
        return data.replace(before, after)
    return transform


def mesh_value(node_name, change_mesh):
    def change(expected):
        change_mesh(node(expected, node_name)["mesh"])
    return change


def as_version(version):
    def transform(data):
        data = bytearray(data)
        struct.pack_into("<I", data, 23, version)
        struct.pack_into("<I", data, len(data) - 140, version)  # footer version field
        return bytes(data)
    return transform


def remove_node(name):
    def change(expected):
        expected["nodes"] = [n for n in expected["nodes"] if n["name"] != name]
    return change


def equivalent_euler(name):
    """The same orientation written as the other XYZ Euler solution."""
    def change(expected):
        n = node(expected, name)
        x, y, z = n["rotation"]
        n["rotation"] = [x + 180, 180 - y, z - 180]
    return change


def chain(*changes):
    def change(expected):
        for c in changes:
            c(expected)
    return change


def set_mesh(name, key, value):
    def change(expected):
        node(expected, name)["mesh"][key] = value
    return change


def set_scene(key, value):
    def change(expected):
        expected.setdefault("scene", {})[key] = value
    return change


def set_material(name, key, value):
    def change(expected):
        next(m for m in expected["materials"] if m["name"] == name)[key] = value
    return change


def edit_geometry(mesh_node, change):
    """A change to the expected geometry of one mesh node."""
    def apply(expected):
        change(node(expected, mesh_node)["mesh"]["geometry"])
    return apply


def geometry_value(key, index, component, delta, uv_set=None):
    def change(geometry):
        values = geometry[key][uv_set] if uv_set else geometry[key]
        values[index][component] += delta
    return change


def set_texture(material, channel, key, value):
    def change(expected):
        textures = next(m for m in expected["materials"] if m["name"] == material)["textures"]
        textures[channel][key] = value
    return change


def move_texture(material, channel, to):
    def change(expected):
        textures = next(m for m in expected["materials"] if m["name"] == material)["textures"]
        textures[to] = textures.pop(channel)
    return change


def replace_p_doubles(old, new):
    """A binary file transform that overwrites the typed 'D' values `old` of one "P" record
    (found once) with `new`."""
    def pack(values):
        return b"".join(b"D" + struct.pack("<d", v) for v in values)

    def transform(data):
        assert data.count(pack(old)) == 1, "the values to replace must occur exactly once"
        return data.replace(pack(old), pack(new))
    return transform


def fails_in_both(text):
    return {"assimp": ("FAIL", text), "blender": ("FAIL", text)}


# case name: (maker, {check: expected status, or (status, text the reason must contain)})
# Checks left out of a case are not looked at.
CASES = {
    "translation_swapped": (edit("basic.bin", set_value("Arm", "translation", [4, 6, -5])),
                            fails_in_both("node 'Arm': translation")),
    "translation_within_tolerance": (edit("basic.bin", shift("Root", "translation", 0, 5e-5)),
                                     {"assimp": "PASS", "blender": "PASS"}),
    "translation_beyond_tolerance": (edit("basic.bin", shift("Root", "translation", 0, 3e-4)),
                                     fails_in_both("node 'Root': translation")),
    "translation_large_relative": (edit("skeleton.bin", shift("Hips", "translation", 1, 5e-3)),
                                   {"assimp": "PASS", "blender": "PASS"}),
    "rotation_off": (edit("basic.bin", shift("Crate", "rotation", 2, 0.01)),
                     fails_in_both("node 'Crate': rotation")),
    "rotation_off_in_ascii": (edit("basic.ascii", shift("Arm", "rotation", 0, 3e-4)),
                              {"assimp": ("FAIL", "node 'Arm': rotation")}),
    "rotation_beyond_assimp_tolerance": (edit("basic.bin", shift("Arm", "rotation", 0, 3e-4)),
                                         {"assimp": ("FAIL", "node 'Arm': rotation"),
                                          "blender": "PASS"}),
    "rotation_other_euler_solution": (edit("basic.bin", equivalent_euler("Crate")),
                                      {"assimp": "PASS", "blender": "PASS"}),
    "scale_off": (edit("basic.bin", set_value("Arm", "scale", [2, 0.5, 1.6])),
                  fails_in_both("node 'Arm': scale")),
    "mirrored": (edit("basic.bin", set_value("Crate", "scale", [3, 3, -3])),
                 fails_in_both("node 'Crate'")),
    "wrong_parent": (edit("basic.bin", set_value("Tetra", "parent", "Root")),
                     fails_in_both("node 'Tetra' missing under 'Root' (found under 'Arm')")),
    "renamed": (edit("basic.bin", set_value("Crate", "name", "Box")),
                fails_in_both("node 'Box' missing")),
    "node_not_expected": (edit("basic.bin", remove_node("Crate")),
                          fails_in_both("unexpected node 'Crate'")),
    "triangles_off": (edit("basic.bin", set_mesh("Tetra", "triangles", 5)),
                      fails_in_both("mesh triangles 4, expected 5")),
    "vertices_off": (edit("basic.bin", set_mesh("Crate", "vertices", 9)),
                     {"assimp": "PASS", "blender": ("FAIL", "mesh vertices 8, expected 9")}),
    "bounds_off": (edit("basic.bin", set_mesh("Crate", "bounds", [[-1, -1, -1], [1, 1, 2]])),
                   fails_in_both("mesh bounds")),
    "material_named_wrong": (edit("basic.bin", set_mesh("Tetra", "materials", ["Blue"])),
                             fails_in_both("mesh materials")),
    "diffuse_off": (edit("basic.bin", set_material("Red", "diffuse", [0, 1, 0])),
                    fails_in_both("material 'Red': diffuse")),
    # Phong values and textures. Blender reads no specular colour and shows normal and bump
    # maps in one slot, so only assimp can notice those.
    # Blender takes the reflection factor for metalness (the fixture's materials keep 1).
    "metallic_off": (edit("textured.bin", set_material("Painted", "metallic", 0.25)),
                     {"assimp": "PASS", "blender": ("FAIL", "material 'Painted': metallic")}),
    "specular_off": (edit("textured.bin", set_material("Chrome", "specular", [1, 0.9, 1])),
                     {"assimp": ("FAIL", "material 'Chrome': specular"), "blender": "PASS"}),
    "shininess_off": (edit("textured.bin", set_material("Painted", "shininess", 31)),
                      fails_in_both("material 'Painted': shininess")),
    "opacity_off": (edit("textured.bin", set_material("Painted", "opacity", 1.0)),
                    fails_in_both("material 'Painted': opacity")),
    "opacity_within_tolerance": (edit("textured.bin", chain(
        lambda e: e.update(tolerance=1e-6), set_material("Painted", "opacity", 0.75 + 5e-7))),
        {"assimp": "PASS", "blender": "PASS"}),
    "opacity_beyond_tolerance": (edit("textured.bin", chain(
        lambda e: e.update(tolerance=1e-6), set_material("Painted", "opacity", 0.75 + 3e-6))),
        fails_in_both("material 'Painted': opacity")),
    "texture_file_wrong": (edit("textured.bin", set_texture("Painted", "diffuse", "file",
                                                            "tex/other.png")),
                           fails_in_both("material 'Painted': diffuse texture")),
    "texture_folder_wrong": (edit("textured.bin", set_texture("Chrome", "bump", "file",
                                                              "bump.png")),
                             fails_in_both("material 'Chrome': bump texture 'tex/bump.png'")),
    "texture_channel_wrong": (edit("textured.bin", move_texture("Painted", "normal", "bump")),
                              {"assimp": ("FAIL", "material 'Painted': unexpected normal texture"),
                               "blender": "PASS"}),
    "texture_missing_from_expectation": (edit("textured.bin", lambda e: e["materials"][0][
        "textures"].pop("specular")), fails_in_both("unexpected specular texture")),
    # three.js's ASCII parser leaves "Vector" properties as text, so it cannot see texture
    # offsets and scales there; the check leaves them out for it rather than fail a right file.
    "texture_offset_off": (edit("textured.ascii", set_texture("Painted", "diffuse", "offset",
                                                              [0.25, 0.75])),
                           {"assimp": ("FAIL", "diffuse texture offset (0.25, 0.5)"),
                            "threejs": "PASS"}),
    "texture_file_wrong_in_ascii": (edit("textured.ascii", set_texture("Chrome", "bump", "file",
                                                                       "tex/other.png")),
                                    {"assimp": ("FAIL", "material 'Chrome': bump texture"),
                                     "threejs": ("FAIL", "material 'Chrome': bump texture")}),
    "texture_channel_wrong_in_ascii": (edit("textured.ascii", move_texture("Painted", "normal",
                                                                           "bump")),
                                       {"threejs": ("FAIL", "unexpected normal texture")}),
    "shininess_off_in_ascii": (edit("textured.ascii", set_material("Chrome", "shininess", 89.5)),
                               {"assimp": ("FAIL", "material 'Chrome': shininess"),
                                "threejs": ("FAIL", "material 'Chrome': shininess")}),
    "opacity_off_in_ascii": (edit("textured.ascii", set_material("Painted", "opacity", 0.7)),
                             {"threejs": ("FAIL", "material 'Painted': opacity 0.75")}),
    "specular_off_in_ascii": (edit("textured.ascii", set_material("Painted", "specular",
                                                                  [0.25, 0.125, 0.52])),
                              {"threejs": ("FAIL", "material 'Painted': specular")}),
    "texture_scale_off_in_file": (damage("textured.bin", replace_p_doubles((2, 4, 1),
                                                                           (2, 4.5, 1))),
                                  fails_in_both("diffuse texture scale (2, 4.5)")),
    "texture_link_dropped_in_file": (damage("textured.bin", lambda d: d.replace(
        b"SpecularColor", b"SpecularColoR")),
        {"assimp": ("FAIL", "no specular texture"), "blender": ("FAIL", "no specular texture")}),
    "mesh_expected_as_null": (edit("basic.bin", chain(set_value("Crate", "type", "null"),
                                                      lambda e: node(e, "Crate").pop("mesh"))),
                              fails_in_both("node 'Crate': imported as mesh")),
    # Wrong scene axes or unit change how Blender places the top-level nodes; assimp keeps
    # the file's space, so only Blender can notice.
    "axes_wrong": (edit("basic.bin", chain(set_scene("up_axis", "+Z"),
                                           set_scene("front_axis", "-Y"))),
                   {"assimp": "PASS", "blender": ("FAIL", "node 'Root'")}),
    "unit_wrong": (edit("basic.bin", set_scene("unit_scale_factor", 100.0)),
                   {"assimp": "PASS", "blender": ("FAIL", "node 'Root': scale")}),
    "bone_expected_as_null": (edit("skeleton.bin", set_value("Hips", "type", "null")),
                              {"assimp": "PASS",
                               "blender": ("FAIL", "node 'Hips': imported as bone")}),
    "bone_translation_off": (edit("skeleton.bin", set_value("Head", "translation", [0, 21, 0])),
                             fails_in_both("node 'Head': translation")),
    "under_bone_rotation_off": (edit("skeleton.bin", shift("Hat", "rotation", 1, 1.0)),
                                fails_in_both("node 'Hat': rotation")),
    "pre_rotation_not_expected": (edit("pivots.bin", lambda e: node(e, "Door").pop("pre_rotation")),
                                  fails_in_both("node 'Door'")),
    "duplicate_names_swapped": (edit("names.bin", lambda e: [
        n.update(translation=[3 - v for v in n["translation"]])
        for n in e["nodes"] if n["name"] == "Dup"]),
        {"assimp": "PASS", "blender": "PASS"}),
    "duplicate_name_off": (edit("names.bin", lambda e: node(e, "Dup").update(
        translation=[2, 2, 2.5])),
        fails_in_both("node 'Dup'")),
    "importer_name_override": (edit("names.bin", set_value("Space Name", "names",
                                                           {"blender": "Other"})),
                               {"assimp": "PASS",
                                "blender": ("FAIL", "node 'Space Name' missing")}),
    "uv_set_renamed": (edit("skinned.bin", set_mesh("Body", "uv_sets", ["UV0", "map1"])),
                       {"assimp": "PASS", "blender": ("FAIL", "mesh UV sets ['UV0', 'UV1']")}),
    "uv_set_missing": (edit("skinned.bin", set_mesh("Body", "uv_sets", ["UV0"])),
                       {"assimp": ("FAIL", "mesh 2 UV sets, expected 1"),
                        "blender": ("FAIL", "mesh UV sets")}),
    "no_normals_expected": (edit("skinned.bin", set_mesh("Body", "normals", False)),
                            fails_in_both("mesh normals True, expected False")),
    "colour_sets_off": (edit("skinned.bin", set_mesh("Body", "color_sets", 2)),
                        fails_in_both("mesh colour sets 1, expected 2")),
    "skin_weight_count_off": (edit("skinned.bin",
                                   set_mesh("Body", "skin", {"Hips": 4, "Spine": 5})),
                              {"assimp": "PASS", "blender": ("FAIL", "mesh skin weights")}),
    "skin_bone_missing": (edit("skinned.bin", set_mesh("Body", "skin", {"Hips": 4})),
                          {"assimp": ("FAIL", "skin bones ['Hips', 'Spine'], expected ['Hips']"),
                           "blender": ("FAIL", "mesh skin weights")}),
    "shape_missing": (edit("skinned.bin", set_mesh("Body", "shapes", ["Smile"])),
                      {"assimp": "PASS", "blender": ("FAIL", "mesh shapes ['Smile', 'Blink']")}),
    # Bone weights, rest positions, shape keys and bind offsets, value by value.
    "weight_off_in_file": (damage("skinned.bin", replace_doubles((1, 1, 0.5, 0.5),
                                                                 (1, 1, 0.5, 0.25))),
                           fails_in_both("weight of 'Hips' on point 3 is 0.25, expected 0.5")),
    "weight_off_in_ascii": (damage("skinned.ascii", lambda d: d.replace(
        b"a: 1,1,0.5,0.5", b"a: 1,1,0.5,0.4999")),
        {"assimp": ("FAIL", "weight of 'Hips' on point 3 is 0.4999")}),
    "weight_within_tolerance": (edit("skinned.bin", mesh_value("Body", lambda m: m["weights"][
        "Hips"][2].__setitem__(1, 0.5 + 4e-7))), {"assimp": "PASS", "blender": "PASS"}),
    "weight_beyond_tolerance": (edit("skinned.bin", mesh_value("Body", lambda m: m["weights"][
        "Spine"][1].__setitem__(1, 0.5 + 3e-6))),
        fails_in_both("weight of 'Spine' on point 3 is 0.5, expected 0.500003")),
    "weight_not_in_file": (edit("skinned.bin", mesh_value("Body", lambda m: m["weights"][
        "Hips"].append([7, 0.25]))),
        fails_in_both("weight of 'Hips' on point 7 missing")),
    "rest_point_off": (edit("skinned.bin", mesh_value("Body", lambda m: m["points"][5].__setitem__(
        2, m["points"][5][2] + 1e-3))),
        {"assimp": ("FAIL", "vertices at no expected point"),
         "blender": ("FAIL", "rest positions: point 5")}),
    "shape_offset_off_in_file": (damage("skinned.bin", replace_doubles((0.25, 0, 0),
                                                                       (0.25, 0, 3e-5))),
                                 {"assimp": "PASS",
                                  "blender": ("FAIL", "shape key 'Blink': point 0")}),
    "shape_point_within_tolerance": (edit("skinned.bin", mesh_value(
        "Body", lambda m: m["shape_points"]["Smile"][0].__setitem__(2, 1.5 + 5e-6))),
        {"assimp": "PASS", "blender": "PASS"}),
    "shape_point_unmoved": (edit("skinned.bin", mesh_value(
        "Body", lambda m: m["shape_points"]["Smile"].pop())),
        {"assimp": "PASS", "blender": ("FAIL", "shape key 'Smile': point 7")}),
    "bone_offset_off": (edit("skinned.bin", mesh_value(
        "Body", lambda m: m["bone_offsets"]["Spine"].__setitem__(13, -9.9))),
        {"assimp": ("FAIL", "offset matrix of bone 'Spine'"), "blender": "PASS"}),
    # Geometry, corner by corner, at 1e-6 relative.
    "geometry_position_off": (edit("skinned.bin", edit_geometry("Body", geometry_value(
        "positions", 6, 1, 2e-6))), fails_in_both("mesh geometry triangle")),
    "geometry_position_within_tolerance": (edit("skinned.bin", edit_geometry("Body", geometry_value(
        "positions", 6, 1, 5e-7))), {"assimp": "PASS", "blender": "PASS"}),
    "geometry_normal_off": (edit("skinned.bin", edit_geometry("Body", geometry_value(
        "normals", 2, 0, 1e-5))), fails_in_both("normal")),
    "geometry_uv_off": (edit("skinned.bin", edit_geometry("Body", geometry_value(
        "uvs", 3, 0, 1e-5, uv_set="UV1"))), fails_in_both("UV set 1")),
    "geometry_alpha_off": (edit("skinned.bin", edit_geometry("Body", geometry_value(
        "colors", 4, 3, -0.01))), fails_in_both("colour")),
    "geometry_winding_reversed": (edit("skinned.bin", edit_geometry(
        "Body", lambda g: g["triangles"][0].reverse())),
        fails_in_both("triangle 0 at")),
    "geometry_material_off": (edit("skinned.bin", edit_geometry(
        "Body", lambda g: g["triangle_materials"].__setitem__(3, 1))),
        {"assimp": ("FAIL", "materials 0 and 1 share one group"),
         "blender": ("FAIL", "triangle 3: material index 0, expected 1")}),
    "geometry_position_off_ascii": (edit("skinned.ascii", edit_geometry("Body", geometry_value(
        "positions", 1, 2, -3e-6))), {"assimp": ("FAIL", "mesh geometry triangle"),
                                      "threejs": ("FAIL", "mesh geometry triangle")}),
    "geometry_colour_off_ascii": (edit("skinned.ascii", edit_geometry("Body", geometry_value(
        "colors", 5, 1, 1e-5))), {"assimp": ("FAIL", "colour"), "threejs": ("FAIL", "colour")}),
    "geometry_uv_off_ascii": (edit("skinned.ascii", edit_geometry("Body", geometry_value(
        "uvs", 0, 1, 2e-6, uv_set="UV0"))), {"threejs": ("FAIL", "UV set 0")}),
    "geometry_material_off_ascii": (edit("skinned.ascii", edit_geometry(
        "Body", lambda g: g["triangle_materials"].__setitem__(0, 2))),
        {"threejs": ("FAIL", "triangle 0: material index 0, expected 2")}),
    "geometry_normal_off_ascii": (edit("skinned.ascii", edit_geometry("Body", geometry_value(
        "normals", 7, 2, -1e-5))), {"threejs": ("FAIL", "normal")}),
    "refusal_expected_but_read": (edit("skinned.bin", lambda e: e.update(
        refused_by={"blender": "blen_read_shape"})),
        {"assimp": "PASS", "blender": ("FAIL", "now reads the file")}),
    "animation_value_off": (edit("animated.bin", lambda e: e["animation"]["samples"][1]["nodes"][
        "Mover"].update(translation=[16, 0, -4.25])),
        fails_in_both("at 0.5 s: node 'Mover': translation (15, 0, -4.25)")),
    "animation_bone_off": (edit("animated.bin", lambda e: e["animation"]["samples"][2]["nodes"][
        "Thigh"].update(rotation=[0, 0, -14])),
        fails_in_both("at 1 s: node 'Thigh': rotation")),
    "animation_in_ascii_off": (edit("animated.ascii", lambda e: e["animation"]["samples"][2][
        "nodes"]["Swing"].update(scale=[1, 2, 1.4])),
        {"assimp": ("FAIL", "at 1 s: node 'Swing': scale")}),
    "animation_stack_renamed": (edit("animated.bin", lambda e: e["animation"].update(stack="Run")),
                                fails_in_both("animation stack 'Run' missing")),
    # Clips as a list: each stack is looked for, played and timed on its own.
    "animation_clip_length": (edit("animated.bin", lambda e: e.update(
        animation=[dict(e["animation"], length=1.0)])), {"assimp": "PASS", "blender": "PASS"}),
    "animation_clip_length_off": (edit("animated.bin", lambda e: e.update(
        animation=[dict(e["animation"], length=1.25)])),
        fails_in_both("animation stack 'Walk' lasts 1 s, expected 1.25 s")),
    # The scene's frame rate, and the keys on its whole frames (the fixture runs at 30 fps).
    "frame_rate": (edit("animated.bin", lambda e: e.update(frame_rate=30)),
                   {"assimp": "PASS", "blender": "PASS"}),
    "frame_rate_off": (edit("animated.bin", lambda e: e.update(frame_rate=24)),
                       fails_in_both("scene frame rate 30, expected 24")),
    "animation_second_clip_missing": (edit("animated.bin", lambda e: e.update(
        animation=[e["animation"], {"stack": "Run", "samples": []}])),
        fails_in_both("animation stack 'Run' missing")),
    # Shape key weights are read from Blender's key blocks (assimp shows none).
    "shape_weight_off": (edit("skinned.bin", lambda e: e.update(animation={"samples": [
        {"time": 0, "nodes": {"Body": {"shape_weights": {"Smile": 30}}}}]})),
        {"assimp": "PASS", "blender": ("FAIL", "node 'Body': shape 'Smile' weight 0, expected 30")}),
    # Rest values of the shape keys (0 to 1; the fixture's channels are at 0).
    "shape_values": (edit("skinned.bin", set_mesh("Body", "shape_values", {"Smile": 0, "Blink": 0})),
                     {"assimp": "PASS", "blender": "PASS"}),
    "shape_value_off": (edit("skinned.bin", set_mesh("Body", "shape_values", {"Smile": 0.5})),
                        {"assimp": "PASS",
                         "blender": ("FAIL", "shape 'Smile' value 0, expected 0.5")}),
    # The skinned mesh in the world: Rig (0, 0, 5) times Body (0, 100, 0) scaled 10.
    "world_points": (edit("skinned.bin", mesh_value("Body", lambda m: m.update(world_points=[
        [10 * x, 10 * y + 100, 10 * z + 5] for x, y, z in m["points"]]))),
        {"assimp": "PASS", "blender": "PASS"}),
    "world_point_off": (edit("skinned.bin", mesh_value("Body", lambda m: m.update(world_points=[
        [10 * x, 10 * y + 100, 10 * z + 5 + (i == 3)] for i, (x, y, z) in enumerate(
            m["points"])]))),
        {"assimp": "PASS", "blender": ("FAIL", "deformed vertex 3 in the world")}),
    "shape_weight_unknown": (edit("skinned.bin", lambda e: e.update(animation={"samples": [
        {"time": 0, "nodes": {"Body": {"shape_weights": {"Frown": 0}}}}]})),
        {"assimp": "PASS", "blender": ("FAIL", "shape 'Frown' missing")}),
    "skinned_apart_translation_off": (edit("skinned_apart.bin", set_value(
        "Body", "translation", [0, 100, 6])), fails_in_both("node 'Body'")),
    "v7500_translation_off": (edit("skinned_7500.bin",
                                   set_value("Spine", "translation", [0, 11, 0])),
                              fails_in_both("node 'Spine': translation")),
    "v7500_truncated": (damage("skinned_7500.bin", lambda d: d[:len(d) * 2 // 3]),
                        {"footer": "FAIL", "assimp": "FAIL", "blender": "FAIL"}),
    "truncated_binary": (damage("basic.bin", lambda d: d[:len(d) // 2]),
                         {"footer": ("FAIL", "does not end with the binary footer"),
                          "assimp": ("FAIL", "assimp could not read the file"),
                          "blender": ("FAIL", "Blender's FBX importer")}),
    "truncated_footer": (damage("basic.bin", lambda d: d[:-100]),
                         {"footer": ("FAIL", "does not end with the binary footer")}),
    "truncated_ascii": (damage("basic.ascii", lambda d: d[:len(d) // 2]),
                        {"assimp": ("FAIL", "assimp could not read the file")}),
    "corrupted_binary": (damage("basic.bin", lambda d: d[:200] + bytes(range(256)) * 4 + d[1224:]),
                         {"footer": "PASS", "assimp": "FAIL", "blender": "FAIL"}),
    "not_fbx": (damage("basic.ascii", lambda d: b"just some text\n"),
                {"format": ("FAIL", "neither a binary FBX header")}),
    "no_expected": (damage("basic.bin", lambda d: d, with_expected=False),
                    {"expected": ("FAIL", "no no_expected.expected.json beside it")}),
    "expected_with_typo": (edit("basic.bin", set_value("Root", "translaton", [1, 2, 3])),
                           {"expected": ("FAIL", "unknown keys: translaton")}),
    "fbx_6100": (damage("basic.bin", as_version(6100)),
                 {"footer": "PASS", "assimp": ("SKIP", "reads only 7.1 and later"),
                  "blender": ("SKIP", "reads only 7.1 and later")}),
    "skipped_by_expectation": (edit("basic.bin", lambda e: e.update(skip={"blender": "why not"})),
                               {"assimp": "PASS", "blender": ("SKIP", "why not")}),
    # three.js reads binary files too when the expectation asks for it, and compares them.
    "threejs_on_binary": (edit("skinned.bin", lambda e: e.update(also_run=["threejs"])),
                          {"assimp": "PASS", "blender": "PASS", "threejs": "PASS"}),
    "threejs_on_binary_position_off": (edit("skinned.bin", chain(
        lambda e: e.update(also_run=["threejs"]),
        edit_geometry("Body", geometry_value("positions", 6, 1, 2e-6)))),
        {"threejs": ("FAIL", "mesh geometry triangle")}),
    "also_run_unknown_importer": (edit("basic.bin", lambda e: e.update(also_run=["maya"])),
                                  {"expected": ("FAIL", "also_run must list importers")}),
    # A normal tolerance loosens the normals only.
    "geometry_normal_within_normal_tolerance": (edit("skinned.bin", edit_geometry("Body", chain(
        geometry_value("normals", 2, 0, 1e-5), lambda g: g.update(normal_tolerance=1e-4)))),
        {"assimp": "PASS", "blender": "PASS"}),
    "geometry_normal_beyond_normal_tolerance": (edit("skinned.bin", edit_geometry("Body", chain(
        geometry_value("normals", 2, 0, 3e-4), lambda g: g.update(normal_tolerance=1e-4)))),
        fails_in_both("normal")),
    "geometry_position_off_despite_normal_tolerance": (edit("skinned.bin", edit_geometry(
        "Body", chain(geometry_value("positions", 6, 1, 2e-6),
                      lambda g: g.update(normal_tolerance=1e-3)))),
        fails_in_both("mesh geometry triangle")),
}


def expect(results, case, wanted, failures):
    for check, want in wanted.items():
        status, text = (want, "") if isinstance(want, str) else want
        got = results.get((case + ".fbx", check)) or results.get(
            (case + ".expected.json", check))
        if got is None:
            failures.append("%s: no %s result" % (case, check))
        elif got[0] != status or text not in got[1]:
            failures.append("%s: %s gave %s %r, wanted %s containing %r"
                            % (case, check, got[0], got[1], status, text))


def check_fixtures_current(tmp, failures):
    fresh = os.path.join(tmp, "fresh")
    subprocess.run([sys.executable, os.path.join(HERE, "make_fixture.py"), fresh], check=True)
    names = sorted(os.listdir(fresh))
    if names != sorted(os.listdir(FIXTURES)):
        failures.append("fixtures: committed files differ from make_fixture.py's set")
    for name in names:
        if not filecmp.cmp(os.path.join(fresh, name), os.path.join(FIXTURES, name), shallow=False):
            failures.append("fixtures: %s differs from make_fixture.py's output" % name)
    return fresh


def check_fixtures_pass(fresh, jobs, failures):
    code, results, output = run_check([fresh], jobs)
    if code != 0:
        failures.append("fixtures: check_fbx.py exited %d:\n%s" % (code, output))
    for name in sorted(os.listdir(fresh)):
        if not name.endswith(".fbx"):
            continue
        case = name[:-4]
        wanted = {"assimp": "PASS"}
        if name.endswith(".bin.fbx"):
            wanted.update(footer="PASS", blender="PASS")
        else:
            with open(os.path.join(fresh, case + ".expected.json")) as f:
                skipped = "threejs" in json.load(f).get("skip", {})
            wanted["threejs"] = "SKIP" if skipped else "PASS"
        expect(results, case, wanted, failures)


def check_cases(tmp, jobs, failures):
    folder = os.path.join(tmp, "cases")
    os.makedirs(folder)
    for case, (make, _) in CASES.items():
        make(folder, case)
    code, results, output = run_check([folder], jobs)
    if code != 1:
        failures.append("cases: check_fbx.py exited %d, wanted 1" % code)
    for case, (_, wanted) in CASES.items():
        expect(results, case, wanted, failures)


def check_missing_importer(jobs, failures):
    one = [os.path.join(FIXTURES, "basic.bin.fbx")]
    env = dict(os.environ, VKFBX_BLENDER="/nonexistent/blender")
    env.pop("VKFBX_IMPORTERS_OPTIONAL", None)
    code, results, _ = run_check(one, jobs, env)
    if code != 1:
        failures.append("missing importer: exit %d, wanted 1" % code)
    expect(results, "basic.bin", {"blender": ("FAIL", "is not installed"), "assimp": "PASS"},
           failures)
    env["VKFBX_IMPORTERS_OPTIONAL"] = "1"
    code, results, _ = run_check(one, jobs, env)
    if code != 0:
        failures.append("optional missing importer: exit %d, wanted 0" % code)
    expect(results, "basic.bin", {"blender": ("SKIP", "is not installed"), "assimp": "PASS"},
           failures)


def check_comparison(failures):
    """The comparison itself on matrices no importer produces from these fixtures."""
    sys.path.insert(0, HERE)
    import scenecheck

    def expected_node(**values):
        return scenecheck.parse_expected({"nodes": [dict(name="N", **values)]})["nodes"][0]

    def actual(matrix):
        return scenecheck.ActualNode("N", matrix, None)

    node = expected_node(translation=[1, 2, 3], rotation=[10, 20, 30], scale=[2, 3, 4])
    exact = [row[:] for row in node["local"]]
    # Tilt the third axis towards the first, keeping its length: scales, mirroring and the
    # rotation (taken from the first two axes) stay as they were; only shear tells.
    sheared = [row[:] for row in exact]
    c0, c2 = scenecheck.column(exact, 0), scenecheck.column(exact, 2)
    len0, len2 = (math.sqrt(sum(v * v for v in c)) for c in (c0, c2))
    tilt = math.radians(0.1)
    for i in range(3):
        sheared[i][2] = c2[i] * math.cos(tilt) + c0[i] / len0 * len2 * math.sin(tilt)
    cases = [
        ("exact matrix", exact, ""),
        ("sheared matrix", sheared, "sheared"),
        ("0.0005 degrees about Z", scenecheck.mat_mul(exact, scenecheck.euler_matrix(
            [0, 0, 5e-4])), "rotation"),
    ]
    for label, matrix, wanted in cases:
        problems = scenecheck.compare_transform(node, actual(matrix), 1e-4)
        if wanted and not any(wanted in p for p in problems) or not wanted and problems:
            failures.append("comparison, %s: %s" % (label, problems or "no problem found"))
    # X then Y then Z, as FBX's default rotation order applies them.
    r = scenecheck.euler_matrix([90, 0, 90])
    if any(abs(a - b) > 1e-12 for a, b in zip([r[0][0], r[0][1], r[0][2]], [0, 0, 1])):
        failures.append("comparison: euler_matrix([90, 0, 90]) row 0 is %s" % r[0])


def check_camera_light_image_comparison(failures):
    """The camera, light and embedded-image comparisons on readouts made up here: what an
    importer reads as expected passes, each wrong value fails naming it, and values within
    the tolerance pass."""
    import hashlib
    sys.path.insert(0, HERE)
    import scenecheck

    expected = scenecheck.parse_expected({
        "nodes": [{"name": "Cam", "type": "camera"}, {"name": "Spot", "type": "light"}],
        "cameras": [{"node": "Cam", "projection": "perspective", "yfov": 50, "aspect": 1.5,
                     "near": 0.5, "far": 500, "direction": [1, 0, 0], "up": [0, 1, 0]}],
        "lights": [{"node": "Spot", "type": "spot", "color": [1, 0.5, 0.25], "intensity": 2,
                    "inner": 20, "outer": 40, "direction": [0, -1, 0]}],
        "images": [{"file": "a.png", "bytes_sha256": hashlib.sha256(b"abc").hexdigest(),
                    "size": 3}]})
    camera = {"projection": "perspective", "yfov": 50, "aspect": 1.5, "near": 0.5, "far": 500,
              "direction": [2, 0, 0], "up": [0, 1, 0]}
    light = {"type": "spot", "color": [1, 0.5, 0.25], "intensity": 2, "radiance": [2, 1, 0.5],
             "inner": 20, "outer": 40, "direction": [0, -3, 0]}
    camera_caps = {"projection", "yfov", "aspect", "near", "far", "direction", "up"}
    light_caps = {"color", "intensity", "radiance", "inner", "outer", "direction"}
    cases = [
        ("as expected", {}, {}, {"a.png": b"abc"}, ""),
        ("within tolerance", {"yfov": 50.00001}, {"outer": 40.00001}, {"a.png": b"abc"}, ""),
        ("field of view", {"yfov": 50.01}, {}, {"a.png": b"abc"}, "yfov"),
        ("projection", {"projection": "orthographic"}, {}, {"a.png": b"abc"}, "projection"),
        ("far plane", {"far": 501}, {}, {"a.png": b"abc"}, "far"),
        ("camera direction", {"direction": [0, 0, -1]}, {}, {"a.png": b"abc"}, "direction"),
        ("camera up", {"up": [1, 0, 0]}, {}, {"a.png": b"abc"}, "up"),
        ("light type", {}, {"type": "point"}, {"a.png": b"abc"}, "type"),
        ("light colour", {}, {"color": [1, 0.5, 0.3]}, {"a.png": b"abc"}, "color"),
        ("intensity", {}, {"intensity": 2.1}, {"a.png": b"abc"}, "intensity"),
        ("radiance", {}, {"radiance": [2, 1, 0.6]}, {"a.png": b"abc"}, "colour times"),
        ("inner cone", {}, {"inner": 21}, {"a.png": b"abc"}, "inner"),
        ("light direction", {}, {"direction": [0, 1, 0]}, {"a.png": b"abc"}, "direction"),
        ("image bytes", {}, {}, {"a.png": b"abd"}, "embedded bytes differ"),
        ("no image", {}, {}, {}, "no embedded bytes"),
        ("unnamed image list", {}, {}, [b"xyz", b"abc"], ""),
    ]
    for label, camera_change, light_change, images, wanted in cases:
        problems = (scenecheck.compare_cameras(expected["cameras"],
                                               {"Cam": dict(camera, **camera_change)}, 1e-4,
                                               camera_caps)
                    + scenecheck.compare_lights(expected["lights"],
                                                {"Spot": dict(light, **light_change)}, 1e-4,
                                                light_caps)
                    + scenecheck.compare_images(expected["images"], images))
        if wanted and not any(wanted in p for p in problems) or not wanted and problems:
            failures.append("camera/light/image comparison, %s: %s"
                            % (label, problems or "no problem found"))
    for label, data in (("camera without node", {"nodes": [], "cameras": [
                            {"node": "X", "projection": "perspective", "yfov": 1, "aspect": 1,
                             "near": 1, "far": 2, "direction": [1, 0, 0], "up": [0, 1, 0]}]}),
                        ("light of no type", {"nodes": [{"name": "L"}], "lights": [
                            {"node": "L", "type": "area", "color": [1, 1, 1], "intensity": 1,
                             "direction": [0, -1, 0]}]})):
        try:
            scenecheck.parse_expected(data)
            failures.append("expectation %s was accepted" % label)
        except scenecheck.ExpectationError:
            pass


def main(argv):
    jobs = int(argv[argv.index("-j") + 1]) if "-j" in argv else min(4, os.cpu_count() or 1)
    failures = []
    check_comparison(failures)
    check_camera_light_image_comparison(failures)
    with tempfile.TemporaryDirectory(prefix="vkfbx-importers-") as tmp:
        fresh = check_fixtures_current(tmp, failures)
        check_fixtures_pass(fresh, jobs, failures)
        check_cases(tmp, jobs, failures)
        check_missing_importer(jobs, failures)
    for f in failures:
        print("FAILED " + f)
    if failures:
        print("importer harness self-test failed")
        return 1
    print("importer harness self-test passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
