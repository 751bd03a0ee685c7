/*
 * Flattens one glTF mesh into a single MeshData whose vertex arrays run across its primitives.
 * GatherMesh first picks the primitives it can convert and fixes which attributes, UV sets,
 * influences and morph targets the whole mesh has. It then appends one primitive at a time,
 * filling in what that primitive lacks, so the arrays stay in step. Triangle lists stay relative
 * to the primitive until the end, when its first vertex is added. Helpers that take only a start
 * index work on everything from there to the end of the array, so they must run before the next
 * primitive is appended.
 */
#include "meshdata.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "accessorreader.h"
#include "conversionerror.h"
#include "conversionstate.h"
#include "notes.h"

namespace vkfbxconvert {

namespace {

// Mode -1, a primitive with no mode set, is not covered here. GatherMesh lets it through
// separately and TriangleList reads it as plain triangles.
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

// Returns -1 for a missing attribute, which AppendAttribute and AppendColours take as the order to
// write fill values.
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
        // Later code uses these indices to address the vertex arrays without checking again, so a
        // bad one has to stop the conversion here.
        for (uint32_t index : indices)
            if (index >= vertexCount)
                ThrowBadInput(where + ": vertex index " + std::to_string(index) +
                              " is out of range (the primitive has " + std::to_string(vertexCount) +
                              " vertices)");
    } else {
        // Without indices the vertices are used in stored order: 0, 1, 2 and so on.
        indices.resize(vertexCount);
        for (size_t i = 0; i < vertexCount; ++i)
            indices[i] = static_cast<uint32_t>(i);
    }
    if (primitive.mode == TINYGLTF_MODE_TRIANGLES || primitive.mode == -1) {
        // Drops an incomplete last triangle: 8 indices keep 6 and give two triangles.
        indices.resize(indices.size() - indices.size() % 3);
        return indices;
    }
    std::vector<uint32_t> list;
    // Each index from the third on closes one triangle, so fewer than three indices give an empty
    // list. A fan 0 1 2 3 gives (0, 1, 2) and (0, 2, 3).
    for (size_t i = 2; i < indices.size(); ++i) {
        uint32_t a, b, c;
        if (primitive.mode == TINYGLTF_MODE_TRIANGLE_FAN) {
            a = indices[0], b = indices[i - 1], c = indices[i];
        } else if (i % 2 == 0) {
            a = indices[i - 2], b = indices[i - 1], c = indices[i];
        } else {
            // Odd steps swap the first two corners: a strip 0 1 2 3 gives (0, 1, 2) at i = 2 and
            // (2, 1, 3) at i = 3.
            a = indices[i - 1], b = indices[i - 2], c = indices[i];
        }
        // The winding depends on i and not on the number of triangles kept, so skipping a link
        // here does not flip the ones after it.
        if (a == b || b == c || a == c)
            continue;  // strip joints and other degenerate links
        list.insert(list.end(), {a, b, c});
    }
    return list;
}

// Appends count elements of width values from the accessor (or fill when it is absent).
void AppendAttribute(std::vector<float>& target, const tinygltf::Model& model, int accessor,
                     int width, size_t count, float fill, const std::string& what) {
    // The fill keeps the array at width values per vertex for the whole mesh when another
    // primitive has the attribute and this one lacks it.
    if (accessor < 0) {
        target.insert(target.end(), count * static_cast<size_t>(width), fill);
        return;
    }
    std::vector<float> values = ReadFloats(model, accessor, width, what);
    // One element too few or too many would shift the values of every primitive appended later, so
    // a mismatch is an error.
    if (values.size() != count * static_cast<size_t>(width))
        ThrowBadInput(what + ": " + std::to_string(values.size() / static_cast<size_t>(width)) +
                      " elements for " + std::to_string(count) + " vertices");
    target.insert(target.end(), values.begin(), values.end());
}

// Writes four floats per vertex whatever the source holds. A primitive without colours gets opaque
// white, which leaves the material colour unchanged where the two are multiplied.
void AppendColours(std::vector<float>& target, const tinygltf::Model& model, int accessor,
                   size_t count, const std::string& what) {
    if (accessor < 0) {
        target.insert(target.end(), count * 4, 1.0f);
        return;
    }
    // Colours may have three or four components, so the width comes from the accessor and cannot
    // be fixed by the caller as for the other attributes.
    int width = ComponentCount(model.accessors[static_cast<size_t>(accessor)]);
    if (width != 3 && width != 4)
        ThrowBadInput(what + ": colours must be VEC3 or VEC4");
    std::vector<float> values = ReadFloats(model, accessor, width, what);
    if (values.size() != count * static_cast<size_t>(width))
        ThrowBadInput(what + ": colour count differs from the vertex count");
    for (size_t v = 0; v < count; ++v) {
        for (int c = 0; c < 3; ++c)
            target.push_back(values[v * static_cast<size_t>(width) + static_cast<size_t>(c)]);
        // A VEC3 colour gets alpha 1: (0.2, 0.4, 0.6) is stored as (0.2, 0.4, 0.6, 1).
        target.push_back(width == 4 ? values[v * 4 + 3] : 1.0f);
    }
}

// Slots are numbered in order of first use. Primitives with materials 5, -1, 5 get slots 0, 1, 0
// and leave materials as {5, -1}; -1, no material, takes a slot like any other value.
int SlotOf(std::vector<int>& materials, int material) {
    auto it = std::find(materials.begin(), materials.end(), material);
    if (it != materials.end())
        return static_cast<int>(it - materials.begin());
    materials.push_back(material);
    return static_cast<int>(materials.size() - 1);
}

// Declared ahead because TargetName calls it before its definition.
int TargetAccessor(const tinygltf::Primitive& primitive, size_t target, const char* name);

// A shape's name: the mesh's extras.targetNames (glTF has no field for target names;
// exporters, Blender among them, put them there), else the name of the target's POSITION
// accessor (where other exporters keep it), else target<n>.
std::string TargetName(const tinygltf::Model& model, const tinygltf::Mesh& mesh, size_t target) {
    if (mesh.extras.Has("targetNames")) {
        const tinygltf::Value& names = mesh.extras.Get("targetNames");
        // Checked for each target on its own: a list that is too short, or an entry that is empty
        // or not a string, sends only that target on to the next source.
        if (names.IsArray() && target < names.ArrayLen() &&
            names.Get(static_cast<int>(target)).IsString() &&
            !names.Get(static_cast<int>(target)).Get<std::string>().empty())
            return names.Get(static_cast<int>(target)).Get<std::string>();
    }
    // The first primitive whose accessor has a name decides. This looks at all primitives of the
    // mesh, including those GatherMesh leaves out.
    for (const tinygltf::Primitive& primitive : mesh.primitives) {
        int accessor = TargetAccessor(primitive, target, "POSITION");
        if (accessor >= 0 && !model.accessors[static_cast<size_t>(accessor)].name.empty())
            return model.accessors[static_cast<size_t>(accessor)].name;
    }
    return "target" + std::to_string(target);
}

// Primitives may have fewer targets than the mesh's largest count. The -1 returned for those
// becomes zero offsets in AppendAttribute, so the primitive stays still in that shape.
int TargetAccessor(const tinygltf::Primitive& primitive, size_t target, const char* name) {
    if (target >= primitive.targets.size())
        return -1;
    auto it = primitive.targets[target].find(name);
    return it == primitive.targets[target].end() ? -1 : it->second;
}

// Array segment [first, ...) of width values per vertex rebuilt as the vertices newToOld
// names (indices relative to first).
template <typename T>
void Regather(std::vector<T>& values, size_t first, size_t width,
              const std::vector<uint32_t>& newToOld) {
    // An empty array means that the mesh lacks the attribute, and it has to stay empty.
    if (values.empty())
        return;
    // The old values are copied out first because the same array is then cut back and refilled.
    // With newToOld {0, 2, 2} the segment becomes old vertex 0 followed by old vertex 2 twice;
    // vertices not named are dropped.
    std::vector<T> segment(values.begin() + static_cast<std::ptrdiff_t>(first * width),
                           values.end());
    values.resize(first * width);
    for (uint32_t old : newToOld)
        values.insert(values.end(), segment.begin() + static_cast<std::ptrdiff_t>(old * width),
                      segment.begin() + static_cast<std::ptrdiff_t>((old + 1) * width));
}

// The unit normal of triangle (a, b, c) of the positions, counter-clockwise front; zero for
// a degenerate triangle.
std::array<float, 3> FaceNormal(const std::vector<float>& positions, size_t a, size_t b, size_t c) {
    // The edges and cross product are computed in double to limit rounding on small triangles far
    // from the origin. Corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give (0, 0, 1).
    double e1[3], e2[3];
    for (size_t i = 0; i < 3; ++i) {
        e1[i] = double(positions[b * 3 + i]) - positions[a * 3 + i];
        e2[i] = double(positions[c * 3 + i]) - positions[a * 3 + i];
    }
    double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                   e1[0] * e2[1] - e1[1] * e2[0]};
    double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Written as a negated comparison so that a NaN length also ends up here, where length <= 0
    // would let it pass.
    if (!(length > 0) || !std::isfinite(length))
        return {0, 0, 0};
    return {static_cast<float>(n[0] / length), static_cast<float>(n[1] / length),
            static_cast<float>(n[2] / length)};
}

// Normals this close count as one direction: faces of one plane share their vertices.
constexpr float kSameNormal = 1e-6f;

// Compares component by component. The caller passes the normals of all shapes at once, so two
// corners match only if they agree in the rest shape and in every morph target.
bool SameNormals(const float* a, const float* b, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (std::fabs(a[i] - b[i]) > kSameNormal)
            return false;
    return true;
}

// glTF shades a primitive without normals flat. The mesh holds one normal per control point,
// so a vertex is split into one copy per distinct face normal among the triangles using it
// (in the rest shape and in every morph target); the copies carry all its other values.
// Tangents of such a primitive are ignored, as glTF asks. Works on the primitive's vertices
// [first, first + count) of data and rewrites list (its triangles, relative to first);
// returns the new vertex count.
size_t SplitForFlatNormals(MeshData& data, size_t first, size_t count,
                           std::vector<uint32_t>& list) {
    // Shape 0 is the rest shape and shape s is morph target s - 1. With two targets each copy
    // holds 9 floats: the rest normal, then one normal per target.
    const size_t shapes = 1 + data.morphTargets.size();
    const size_t width = shapes * 3;
    auto positionsOf = [&](size_t shape) -> const std::vector<float>& {
        return shape == 0 ? data.positions : data.morphTargets[shape - 1].positions;
    };
    // The copies of an old vertex form a list: firstCopy[old], then nextCopy[copy]; each copy
    // has the normals of every shape (width floats) in newNormals.
    constexpr uint32_t kNone = UINT32_MAX;
    // Copies are made only when a triangle asks for one, so vertices that no triangle uses
    // disappear from the result.
    std::vector<uint32_t> firstCopy(count, kNone);
    std::vector<uint32_t> nextCopy;
    std::vector<uint32_t> newToOld;
    std::vector<float> newNormals;
    std::vector<float> normals(width);
    // The corner indices still name old vertices when the face normals are computed, and the
    // positions are not rearranged until this loop ends. Both are needed for FaceNormal to read
    // the right points.
    for (size_t t = 0; t + 2 < list.size(); t += 3) {
        bool degenerate = false;
        for (size_t shape = 0; shape < shapes; ++shape) {
            std::array<float, 3> n = FaceNormal(positionsOf(shape), first + list[t],
                                                first + list[t + 1], first + list[t + 2]);
            degenerate |= n[0] == 0 && n[1] == 0 && n[2] == 0;
            std::copy(n.begin(), n.end(), normals.begin() + static_cast<std::ptrdiff_t>(shape * 3));
        }
        for (size_t k = 0; k < 3; ++k) {
            uint32_t old = list[t + k];
            // A degenerate triangle shows nothing: any copy of its vertices will do.
            uint32_t copy = firstCopy[old];
            // Searches only the copies of this one vertex. A cube with 8 shared corners ends with
            // 24 vertices, because three face directions meet at each corner, while the two
            // triangles of a face share their copies.
            while (copy != kNone && !degenerate &&
                   !SameNormals(&newNormals[copy * width], normals.data(), width))
                copy = nextCopy[copy];
            if (copy == kNone) {
                copy = static_cast<uint32_t>(newToOld.size());
                newToOld.push_back(old);
                newNormals.insert(newNormals.end(), normals.begin(), normals.end());
                // The new copy goes to the head of its vertex's list. nextCopy, newToOld and
                // newNormals grow together, so the number of a copy addresses all three.
                nextCopy.push_back(firstCopy[old]);
                firstCopy[old] = copy;
            }
            list[t + k] = copy;
        }
    }
    // From here the arrays change to the new vertex order. Any per-vertex array added to MeshData
    // needs the same treatment, or its values would belong to the wrong vertices.
    Regather(data.positions, first, 3, newToOld);
    Regather(data.tangents, first, 4, newToOld);
    Regather(data.colours, first, 4, newToOld);
    for (std::vector<float>& set : data.uvSets)
        Regather(set, first, 2, newToOld);
    Regather(data.joints, first, data.influencesPerVertex, newToOld);
    Regather(data.weights, first, data.influencesPerVertex, newToOld);
    for (MorphTarget& target : data.morphTargets) {
        Regather(target.positions, first, 3, newToOld);
        // Normals are not rearranged but cut back to the earlier primitives and rebuilt below from
        // the face normals.
        target.normals.resize(first * 3);
    }
    data.normals.resize(first * 3);
    // The tangents were still rearranged above so that their count matches the new vertices; only
    // their values are cleared.
    if (!data.tangents.empty())
        std::fill(data.tangents.begin() + static_cast<std::ptrdiff_t>(first * 4),
                  data.tangents.end(), 0.0f);
    // Floats 0 to 2 of a copy are its rest normal and floats 3(t + 1) to 3(t + 1) + 2 its normal
    // in target t. These are full normals and not offsets, the form GatherMesh also stores for
    // other primitives.
    for (size_t copy = 0; copy < newToOld.size(); ++copy) {
        const float* n = &newNormals[copy * width];
        data.normals.insert(data.normals.end(), n, n + 3);
        for (size_t t = 0; t < data.morphTargets.size(); ++t)
            data.morphTargets[t].normals.insert(data.morphTargets[t].normals.end(), n + (t + 1) * 3,
                                                n + (t + 2) * 3);
    }
    return newToOld.size();
}

// Applies a texture transform to the primitive's glTF texture coordinates in place.
void TransformUvs(std::vector<float>& uvs, size_t first, const UvTransform& transform) {
    // The matrix is two rows of three: u' = m0 u + m1 v + m2 and v' = m3 u + m4 v + m5. With scale
    // 2 and offset 0.5 in u, 0.25 becomes 1.
    const auto& m = transform.m;
    for (size_t i = first * 2; i + 1 < uvs.size(); i += 2) {
        // Both coordinates are read before either is written, since the second row needs the old
        // u.
        double u = uvs[i], v = uvs[i + 1];
        uvs[i] = static_cast<float>(m[0] * u + m[1] * v + m[2]);
        uvs[i + 1] = static_cast<float>(m[3] * u + m[4] * v + m[5]);
    }
}

}  // namespace

// Works in two passes, because the layout of the arrays must be known for the whole mesh before
// the first vertex is written. uvBakes is indexed by glTF material, then by UV set. Attributes
// that do not fit the vertex count end in ThrowBadInput, while kinds of primitive that cannot be
// converted are noted and skipped.
MeshData GatherMesh(const tinygltf::Model& model, size_t meshIndex, Notes& notes,
                    const std::vector<std::map<int, UvTransform>>& uvBakes) {
    const tinygltf::Mesh& mesh = model.meshes[meshIndex];
    std::string meshName = Describe("mesh", meshIndex, mesh.name);
    MeshData data;

    std::vector<const tinygltf::Primitive*> primitives;
    for (const tinygltf::Primitive& primitive : mesh.primitives) {
        if (!IsTriangleMode(primitive.mode) && primitive.mode != -1) {
            notes.Unsupported(ModeName(primitive.mode), meshName);
            continue;
        }
        if (AttributeAccessor(primitive, "POSITION") < 0) {
            notes.Unsupported("primitives without positions", meshName);
            continue;
        }
        primitives.push_back(&primitive);
    }
    // An attribute is converted when any primitive has it.
    bool hasNormals = false, hasTangents = false, hasColours = false;
    size_t uvSets = 0, influenceSets = 0, targetCount = 0;
    // Primitives without normals get flat ones, so every mesh with triangles has normals.
    hasNormals = !primitives.empty();
    for (const tinygltf::Primitive* primitive : primitives) {
        hasTangents |= AttributeAccessor(*primitive, "TANGENT") >= 0;
        hasColours |= AttributeAccessor(*primitive, "COLOR_0") >= 0;
        // The count carries on from the previous primitives and stops at a gap: a primitive with
        // TEXCOORD_0 followed by one with TEXCOORD_0 and TEXCOORD_1 gives 2, while a lone
        // primitive with sets 0 and 2 gives 1.
        while (AttributeAccessor(*primitive, "TEXCOORD_" + std::to_string(uvSets)) >= 0)
            ++uvSets;
        // An influence set counts only if the primitive has both its joints and its weights.
        while (AttributeAccessor(*primitive, "JOINTS_" + std::to_string(influenceSets)) >= 0 &&
               AttributeAccessor(*primitive, "WEIGHTS_" + std::to_string(influenceSets)) >= 0)
            ++influenceSets;
        targetCount = std::max(targetCount, primitive->targets.size());
        if (AttributeAccessor(*primitive, "COLOR_1") >= 0)
            notes.Unsupported("vertex colour sets after COLOR_0", meshName);
    }
    data.uvSets.resize(uvSets);
    // Each set holds four influences, so two sets give every vertex of the mesh eight, also in
    // primitives that have fewer.
    data.influencesPerVertex = influenceSets * 4;
    data.morphTargets.resize(targetCount);
    for (size_t t = 0; t < targetCount; ++t)
        data.morphTargets[t].name = TargetName(model, mesh, t);

    // p counts the primitives that were kept, so the number in error messages can be lower than
    // the index in the glTF file.
    for (size_t p = 0; p < primitives.size(); ++p) {
        const tinygltf::Primitive& primitive = *primitives[p];
        std::string where = meshName + " primitive " + std::to_string(p);
        int positionAccessor = AttributeAccessor(primitive, "POSITION");
        // The POSITION accessor sets the vertex count that the primitive's other attributes are
        // checked against.
        size_t count = model.accessors[static_cast<size_t>(positionAccessor)].count;
        // Taken before anything is appended: it is where this primitive starts in every per-vertex
        // array.
        size_t first = data.vertexCount;
        AppendAttribute(data.positions, model, positionAccessor, 3, count, 0, where + " POSITION");
        // A primitive without normals gets zeros for now, which SplitForFlatNormals replaces
        // below.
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
                // A primitive without this set gets joint 0 with weight 0, which has no influence.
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
                    // Room for all sets is made once, at the first one, and the later sets write
                    // into it. Influences left unwritten would read as joint 0 with weight 0.
                    data.joints.resize((first + count) * data.influencesPerVertex, 0);
                    data.weights.resize((first + count) * data.influencesPerVertex, 0.0f);
                }
                for (size_t v = 0; v < count; ++v)
                    for (size_t k = 0; k < 4; ++k) {
                        // With 8 influences per vertex, influence 2 of set 1 on vertex 10 lands at
                        // 10 * 8 + 4 + 2 = 86.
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
            // glTF stores morph targets as offsets, and the base is added here to get full
            // positions: base 2 and offset 0.5 give 2.5. The base positions must therefore be
            // appended first, and a primitive without this target gets its rest shape.
            for (size_t i = 0; i < count * 3; ++i)
                target.positions[start + i] += data.positions[first * 3 + i];
            if (hasNormals) {
                size_t normalStart = target.normals.size();
                AppendAttribute(target.normals, model, TargetAccessor(primitive, t, "NORMAL"), 3,
                                count, 0, what + " NORMAL");
                // The same sum for normals, which is not normalized again here. For a primitive
                // without normals the split below discards these values.
                for (size_t i = 0; i < count * 3; ++i)
                    target.normals[normalStart + i] += data.normals[first * 3 + i];
            }
        }

        // The indices are checked against the original vertex count, so this has to come before
        // the split, which changes both the count and the list.
        std::vector<uint32_t> list = TriangleList(model, primitive, count, where);
        if (AttributeAccessor(primitive, "NORMAL") < 0)
            count = SplitForFlatNormals(data, first, count, list);
        // Each primitive has its own copy of the coordinates by now, so primitives that share an
        // accessor but use different materials can be transformed differently. Primitives without
        // a material, and sets the mesh lacks, are passed over.
        if (primitive.material >= 0 && static_cast<size_t>(primitive.material) < uvBakes.size())
            for (const auto& [set, transform] : uvBakes[static_cast<size_t>(primitive.material)])
                if (set >= 0 && static_cast<size_t>(set) < data.uvSets.size())
                    TransformUvs(data.uvSets[static_cast<size_t>(set)], first, transform);
        // The slot is taken even when the primitive's triangle list turns out empty.
        int slot = SlotOf(data.materials, primitive.material);
        // Adding first turns indices relative to the primitive into indices into the whole mesh.
        for (size_t i = 0; i + 2 < list.size(); i += 3)
            data.triangles.push_back(
                {{static_cast<int32_t>(first + list[i]), static_cast<int32_t>(first + list[i + 1]),
                  static_cast<int32_t>(first + list[i + 2])},
                 slot});
        // count is the number after any split, so the next primitive's first matches the length of
        // the arrays.
        data.vertexCount += count;
        // Triangles hold 32-bit signed indices. A mesh that outgrows them fails here, before any
        // index cut short by the casts above can reach the caller.
        if (data.vertexCount > static_cast<size_t>(INT32_MAX))
            ThrowBadInput(meshName + ": more vertices than the mesh calls can address");
    }
    return data;
}

}  // namespace vkfbxconvert
