/*
 * Flattens one glTF mesh into a single MeshData with shared vertex arrays and one triangle list.
 * GatherMesh first picks the primitives it can convert, then finds which attributes occur in any
 * of them, and only then appends their data one after another. The order matters because each
 * array must cover all vertices, so a primitive that lacks an attribute is padded. Triangle
 * indices are shifted by the number of vertices already gathered. Unsupported content is noted and
 * skipped, while contradictory data ends in ThrowBadInput.
 */
#include "meshdata.h"

#include <algorithm>
#include <cmath>

#include "accessorreader.h"
#include "conversionerror.h"
#include "conversionstate.h"
#include "notes.h"

namespace vkfbxconvert {

namespace {

// Does not cover mode -1, an unset mode that counts as triangles; callers test for it themselves.
bool IsTriangleMode(int mode) {
    return mode == TINYGLTF_MODE_TRIANGLES || mode == TINYGLTF_MODE_TRIANGLE_STRIP ||
           mode == TINYGLTF_MODE_TRIANGLE_FAN;
}

const char* ModeName(int mode) {
    switch (mode) {
        case TINYGLTF_MODE_POINTS:
            return "point primitives";
        case TINYGLTF_MODE_LINE:
            return "line primitives";
        case TINYGLTF_MODE_LINE_LOOP:
            return "line loop primitives";
        case TINYGLTF_MODE_LINE_STRIP:
            return "line strip primitives";
        default:
            return "primitives of an unknown mode";
    }
}

// Returns -1 for a missing attribute, the value the append functions take as "absent".
int AttributeAccessor(const tinygltf::Primitive& primitive, const std::string& name) {
    auto it = primitive.attributes.find(name);
    return it == primitive.attributes.end() ? -1 : it->second;
}

// The primitive's vertex indices as a triangle list: indexed or not, strips and fans
// unrolled (strips alternate their winding so that every triangle faces the same way).
std::vector<uint32_t> TriangleList(const tinygltf::Model& model,
                                   const tinygltf::Primitive& primitive, size_t vertexCount,
                                   const std::string& where) {
    std::vector<uint32_t> indices;
    if (primitive.indices >= 0) {
        indices = ReadUnsigned(model, primitive.indices, where + " indices");
        // Checked against this primitive's own vertices. Once shifted into the shared arrays, an
        // index that is too large could silently point at a vertex of the next primitive.
        for (uint32_t index : indices)
            if (index >= vertexCount)
                ThrowBadInput(where + ": vertex index " + std::to_string(index) +
                              " is out of range (the primitive has " + std::to_string(vertexCount) +
                              " vertices)");
    } else {
        indices.resize(vertexCount);
        for (size_t i = 0; i < vertexCount; ++i)
            indices[i] = static_cast<uint32_t>(i);
    }
    if (primitive.mode == TINYGLTF_MODE_TRIANGLES || primitive.mode == -1) {
        // Drops an incomplete last triangle: 8 indices become 6.
        indices.resize(indices.size() - indices.size() % 3);
        return indices;
    }
    std::vector<uint32_t> list;
    // i is the last corner of each triangle, so fewer than three indices give no triangles.
    for (size_t i = 2; i < indices.size(); ++i) {
        uint32_t a, b, c;
        if (primitive.mode == TINYGLTF_MODE_TRIANGLE_FAN) {
            // Indices 0 1 2 3 give the triangles 0 1 2 and 0 2 3.
            a = indices[0], b = indices[i - 1], c = indices[i];
        } else if (i % 2 == 0) {
            a = indices[i - 2], b = indices[i - 1], c = indices[i];
        } else {
            // Swapping the first two corners restores the winding: strip 0 1 2 3 gives 0 1 2 and
            // then 2 1 3.
            a = indices[i - 1], b = indices[i - 2], c = indices[i];
        }
        // Winding follows the position i in the strip and not the number of triangles kept, so
        // leaving one out does not flip those after it.
        if (a == b || b == c || a == c)
            continue;  // strip joints and other degenerate links
        list.insert(list.end(), {a, b, c});
    }
    return list;
}

// Appends count elements of width values from the accessor (or fill when it is absent).
void AppendAttribute(std::vector<float>& target, const tinygltf::Model& model, int accessor,
                     int width, size_t count, float fill, const std::string& what) {
    if (accessor < 0) {
        // Padding keeps the array in step with the positions, so that vertex v still starts at v *
        // width.
        target.insert(target.end(), count * static_cast<size_t>(width), fill);
        return;
    }
    std::vector<float> values = ReadFloats(model, accessor, width, what);
    // A different element count would shift the values of every later primitive against its
    // vertices.
    if (values.size() != count * static_cast<size_t>(width))
        ThrowBadInput(what + ": " + std::to_string(values.size() / static_cast<size_t>(width)) +
                      " elements for " + std::to_string(count) + " vertices");
    target.insert(target.end(), values.begin(), values.end());
}

// Separate from AppendAttribute because the source may have three or four components while the
// target always gets four. Vertices without a colour become opaque white.
void AppendColours(std::vector<float>& target, const tinygltf::Model& model, int accessor,
                   size_t count, const std::string& what) {
    if (accessor < 0) {
        target.insert(target.end(), count * 4, 1.0f);
        return;
    }
    // The width has to be known before reading, since it decides how many components ReadFloats is
    // asked for.
    int width = ComponentCount(model.accessors[static_cast<size_t>(accessor)]);
    if (width != 3 && width != 4)
        ThrowBadInput(what + ": colours must be VEC3 or VEC4");
    std::vector<float> values = ReadFloats(model, accessor, width, what);
    if (values.size() != count * static_cast<size_t>(width))
        ThrowBadInput(what + ": colour count differs from the vertex count");
    for (size_t v = 0; v < count; ++v) {
        for (int c = 0; c < 3; ++c)
            target.push_back(values[v * static_cast<size_t>(width) + static_cast<size_t>(c)]);
        // Alpha is read only when the source has it; the stride is then 4, so it sits at v * 4 +
        // 3.
        target.push_back(width == 4 ? values[v * 4 + 3] : 1.0f);
    }
}

// Returns the position of the material in the list, adding it on first sight. Materials 5, -1, 5
// get slots 0, 1, 0; -1, a primitive without a material, takes a slot like any other.
int SlotOf(std::vector<int>& materials, int material) {
    auto it = std::find(materials.begin(), materials.end(), material);
    if (it != materials.end())
        return static_cast<int>(it - materials.begin());
    materials.push_back(material);
    return static_cast<int>(materials.size() - 1);
}

std::string TargetName(const tinygltf::Mesh& mesh, size_t target) {
    // glTF has no field for target names; exporters (Blender among them) put them in the
    // mesh's extras as "targetNames".
    if (mesh.extras.Has("targetNames")) {
        const tinygltf::Value& names = mesh.extras.Get("targetNames");
        // Tested for each target, so a list that is too short or holds a non-string falls back to
        // "target<n>" only where needed.
        if (names.IsArray() && target < names.ArrayLen() &&
            names.Get(static_cast<int>(target)).IsString())
            return names.Get(static_cast<int>(target)).Get<std::string>();
    }
    return "target" + std::to_string(target);
}

// Primitives may have fewer targets than the mesh as a whole. For those it returns -1, which makes
// AppendAttribute add zero offsets.
int TargetAccessor(const tinygltf::Primitive& primitive, size_t target, const char* name) {
    if (target >= primitive.targets.size())
        return -1;
    auto it = primitive.targets[target].find(name);
    return it == primitive.targets[target].end() ? -1 : it->second;
}

}  // namespace

MeshData GatherMesh(const tinygltf::Model& model, size_t meshIndex, Notes& notes) {
    const tinygltf::Mesh& mesh = model.meshes[meshIndex];
    std::string meshName = Describe("mesh", meshIndex, mesh.name);
    MeshData data;

    // The pointers refer into the model, which is const here, so they stay valid through both
    // passes.
    std::vector<const tinygltf::Primitive*> primitives;
    for (const tinygltf::Primitive& primitive : mesh.primitives) {
        if (!IsTriangleMode(primitive.mode) && primitive.mode != -1) {
            notes.Unsupported(ModeName(primitive.mode), meshName);
            continue;
        }
        // The position accessor sets the vertex count below, so a primitive without one cannot be
        // gathered.
        if (AttributeAccessor(primitive, "POSITION") < 0) {
            notes.Unsupported("primitives without positions", meshName);
            continue;
        }
        primitives.push_back(&primitive);
    }
    // An attribute is converted when any primitive has it.
    bool hasNormals = false, hasTangents = false, hasColours = false;
    size_t uvSets = 0, influenceSets = 0, targetCount = 0;
    for (const tinygltf::Primitive* primitive : primitives) {
        hasNormals |= AttributeAccessor(*primitive, "NORMAL") >= 0;
        hasTangents |= AttributeAccessor(*primitive, "TANGENT") >= 0;
        hasColours |= AttributeAccessor(*primitive, "COLOR_0") >= 0;
        // Goes on from the highest count so far, so the result is the largest number of
        // consecutive sets in any primitive. TEXCOORD_0 with TEXCOORD_2 but no TEXCOORD_1 counts
        // as one set.
        while (AttributeAccessor(*primitive, "TEXCOORD_" + std::to_string(uvSets)) >= 0)
            ++uvSets;
        // A set counts only when both its joints and its weights are present.
        while (AttributeAccessor(*primitive, "JOINTS_" + std::to_string(influenceSets)) >= 0 &&
               AttributeAccessor(*primitive, "WEIGHTS_" + std::to_string(influenceSets)) >= 0)
            ++influenceSets;
        targetCount = std::max(targetCount, primitive->targets.size());
        if (AttributeAccessor(*primitive, "COLOR_1") >= 0)
            notes.Unsupported("vertex colour sets after COLOR_0", meshName);
    }
    data.uvSets.resize(uvSets);
    // Each set holds four influences, so two sets give 8 per vertex.
    data.influencesPerVertex = influenceSets * 4;
    data.morphTargets.resize(targetCount);
    for (size_t t = 0; t < targetCount; ++t)
        data.morphTargets[t].name = TargetName(mesh, t);

    for (size_t p = 0; p < primitives.size(); ++p) {
        const tinygltf::Primitive& primitive = *primitives[p];
        std::string where = meshName + " primitive " + std::to_string(p);
        int positionAccessor = AttributeAccessor(primitive, "POSITION");
        // The number of positions is the vertex count that the other attributes must match.
        size_t count = model.accessors[static_cast<size_t>(positionAccessor)].count;
        // Where this primitive's vertices begin in the shared arrays. It is taken before anything
        // is appended and used for all shifts below.
        size_t first = data.vertexCount;
        AppendAttribute(data.positions, model, positionAccessor, 3, count, 0, where + " POSITION");
        // Also runs for a primitive without normals of its own, which then gets zeros.
        if (hasNormals)
            AppendAttribute(data.normals, model, AttributeAccessor(primitive, "NORMAL"), 3, count,
                            0, where + " NORMAL");
        if (hasTangents)
            AppendAttribute(data.tangents, model, AttributeAccessor(primitive, "TANGENT"), 4, count,
                            0, where + " TANGENT");
        if (hasColours)
            AppendColours(data.colours, model, AttributeAccessor(primitive, "COLOR_0"), count,
                          where + " COLOR_0");
        for (size_t s = 0; s < uvSets; ++s) {
            std::string name = "TEXCOORD_" + std::to_string(s);
            AppendAttribute(data.uvSets[s], model, AttributeAccessor(primitive, name), 2, count, 0,
                            where + " " + name);
        }
        if (influenceSets > 0) {
            for (size_t s = 0; s < influenceSets; ++s) {
                int jointAccessor = AttributeAccessor(primitive, "JOINTS_" + std::to_string(s));
                int weightAccessor = AttributeAccessor(primitive, "WEIGHTS_" + std::to_string(s));
                // A primitive that lacks this set gets joint 0 with weight 0, so its vertices have
                // no influence from it.
                std::vector<uint32_t> joints =
                    jointAccessor >= 0
                        ? ReadUnsignedVectors(model, jointAccessor, 4, where + " JOINTS")
                        : std::vector<uint32_t>(count * 4, 0);
                std::vector<float> weights =
                    weightAccessor >= 0 ? ReadFloats(model, weightAccessor, 4, where + " WEIGHTS")
                                        : std::vector<float>(count * 4, 0.0f);
                if (joints.size() != count * 4 || weights.size() != count * 4)
                    ThrowBadInput(where + ": joint or weight count differs from the vertex count");
                // Interleave per vertex: set s fills influences 4s..4s+3 of each vertex.
                if (s == 0) {
                    // Makes room for all sets of the new vertices at once, filled with zeros.
                    // Later sets only write into their own places.
                    data.joints.resize((first + count) * data.influencesPerVertex, 0);
                    data.weights.resize((first + count) * data.influencesPerVertex, 0.0f);
                }
                for (size_t v = 0; v < count; ++v)
                    for (size_t k = 0; k < 4; ++k) {
                        // With 8 influences per vertex, element 2 of set 1 for shared vertex 10
                        // goes to 10 * 8 + 4 + 2 = 86.
                        size_t at = (first + v) * data.influencesPerVertex + s * 4 + k;
                        data.joints[at] = joints[v * 4 + k];
                        data.weights[at] = weights[v * 4 + k];
                    }
            }
        }
        for (size_t t = 0; t < targetCount; ++t) {
            MorphTarget& target = data.morphTargets[t];
            std::string what = where + " morph target " + std::to_string(t);
            size_t start = target.positions.size();
            AppendAttribute(target.positions, model, TargetAccessor(primitive, t, "POSITION"), 3,
                            count, 0, what + " POSITION");
            // glTF stores targets as offsets from the base shape; adding the base turns them into
            // full positions. The base positions of this primitive must already be appended. A
            // target this primitive lacks ends up equal to the base shape.
            for (size_t i = 0; i < count * 3; ++i)
                target.positions[start + i] += data.positions[first * 3 + i];
            // Target normals are also offsets, so they need base normals to be added to. Without
            // any in the mesh, target.normals stays empty.
            if (hasNormals) {
                size_t normalStart = target.normals.size();
                AppendAttribute(target.normals, model, TargetAccessor(primitive, t, "NORMAL"), 3,
                                count, 0, what + " NORMAL");
                for (size_t i = 0; i < count * 3; ++i)
                    target.normals[normalStart + i] += data.normals[first * 3 + i];
            }
        }

        // These indices still count from the primitive's own first vertex; the loop below adds
        // first.
        std::vector<uint32_t> list = TriangleList(model, primitive, count, where);
        // Taken even when the list is empty, so a primitive without triangles still adds its
        // material to the slots.
        int slot = SlotOf(data.materials, primitive.material);
        // With first = 100, the triangle 0 1 2 is stored as 100 101 102.
        for (size_t i = 0; i + 2 < list.size(); i += 3)
            data.triangles.push_back(
                {{static_cast<int32_t>(first + list[i]), static_cast<int32_t>(first + list[i + 1]),
                  static_cast<int32_t>(first + list[i + 2])},
                 slot});
        // Advanced only after the whole primitive is appended, so that the next one starts right
        // behind it.
        data.vertexCount += count;
        // Triangle corners are stored as int32_t, which limits how many vertices a mesh may have
        // in total.
        if (data.vertexCount > static_cast<size_t>(INT32_MAX))
            ThrowBadInput(meshName + ": more vertices than the mesh calls can address");
    }
    return data;
}

}  // namespace vkfbxconvert
