/*
 * Walks a loaded model table by table and throws at the first index, byte range or node link that
 * does not hold. ValidateModel builds a short-lived Checker, whose Run calls one method per group
 * of objects. These lean on CheckIndex for references and CheckRange for byte extents, which
 * report through Fail, as do the checks of sizes and types. A method that follows a reference
 * checks it first, so the checks themselves can index the model. The model is not changed, and
 * returning normally is the sign of success.
 */
#include "gltfvalidation.h"

#include <cstdint>
#include <vector>

#include "conversionerror.h"

namespace vkfbxconvert {

namespace {

// Collects the context (path, object) for the messages of one model's checks.
class Checker {
public:
    Checker(const std::string& path, const tinygltf::Model& model) : mPath(path), mModel(model) {}

    // Buffer views come before accessors because CheckRange compares only against the length of
    // the view; that the view itself lies inside its buffer must already be established. The order
    // also decides which fault is reported when a file has several.
    void Run() {
        CheckBufferViews();
        CheckAccessors();
        CheckImagesAndTextures();
        CheckMaterials();
        CheckMeshes();
        CheckSkins();
        CheckNodes();
        CheckScenes();
        CheckAnimations();
    }

private:
    // Being noreturn matters to the callers: the code after a failed check uses the value just
    // tested, so control must not come back from here.
    [[noreturn]] void Fail(const std::string& what) const { ThrowBadInput(mPath + ": " + what); }

    static std::string Name(const char* kind, size_t index) {
        return std::string(kind) + " " + std::to_string(index);
    }

    // An optional field may hold -1, tinygltf's value for an absent reference; other negative
    // numbers fail even then. With a count of 3, the indices 0 to 2 pass and 3 fails. The sign is
    // tested before the cast, because a negative int would become a huge size_t.
    void CheckIndex(int index, size_t count, const std::string& owner, const char* field,
                    bool optional = true) const {
        if (index == -1 && optional)
            return;
        if (index < 0 || static_cast<size_t>(index) >= count)
            Fail(owner + ": " + field + " " + std::to_string(index) +
                 " does not exist (the file has " + std::to_string(count) + ")");
    }

    // Accessor references are treated as required, so -1 fails here. Callers with an optional
    // accessor test for -1 themselves before calling.
    void CheckAccessorIndex(int index, const std::string& owner, const char* field) const {
        CheckIndex(index, mModel.accessors.size(), owner, field, false);
    }

    void CheckBufferViews() const {
        for (size_t i = 0; i < mModel.bufferViews.size(); ++i) {
            const tinygltf::BufferView& view = mModel.bufferViews[i];
            std::string owner = Name("buffer view", i);
            CheckIndex(view.buffer, mModel.buffers.size(), owner, "buffer", false);
            // The sum is taken in 64 bits so that it cannot wrap where size_t has 32. The end is
            // exclusive: offset 100 with length 28 gives 128, which fits a buffer of exactly 128
            // bytes.
            uint64_t end = uint64_t(view.byteOffset) + view.byteLength;
            size_t available = mModel.buffers[static_cast<size_t>(view.buffer)].data.size();
            if (end > available)
                Fail(owner + " covers bytes " + std::to_string(view.byteOffset) + " to " +
                     std::to_string(end) + " of buffer " + std::to_string(view.buffer) +
                     ", which has " + std::to_string(available) + " bytes");
            // A stride of 0 stands for tightly packed data and is let through; CheckAccessors
            // replaces it with the element size.
            if (view.byteStride != 0 && (view.byteStride < 4 || view.byteStride > 252))
                Fail(owner + " has the byte stride " + std::to_string(view.byteStride) +
                     " (glTF allows 4 to 252)");
        }
    }

    // The last byte an accessor-like read touches, checked against its buffer view.
    void CheckRange(const std::string& owner, int viewIndex, size_t byteOffset, size_t count,
                    size_t elementSize, size_t stride) const {
        // The view index is checked even when there are no elements, so an empty sparse block
        // still has to name existing views.
        CheckIndex(viewIndex, mModel.bufferViews.size(), owner, "buffer view", false);
        const tinygltf::BufferView& view = mModel.bufferViews[static_cast<size_t>(viewIndex)];
        // Zero elements touch no bytes, and count - 1 below would wrap around to the largest
        // size_t.
        if (count == 0)
            return;
        // The last element needs only its own size, not a full stride. Three elements of 12 bytes
        // at offset 12 with stride 16 end at 12 + 16 * 2 + 12 = 56, so a view of 56 bytes is
        // enough. The offset counts from the start of the view, not of the buffer.
        uint64_t end = uint64_t(byteOffset) + uint64_t(stride) * (count - 1) + elementSize;
        if (end > view.byteLength)
            Fail(owner + " is out of range: its " + std::to_string(count) +
                 " elements reach byte " + std::to_string(end) + " of buffer view " +
                 std::to_string(viewIndex) + ", which has " + std::to_string(view.byteLength) +
                 " bytes");
    }

    void CheckAccessors() const {
        for (size_t i = 0; i < mModel.accessors.size(); ++i) {
            const tinygltf::Accessor& accessor = mModel.accessors[i];
            std::string owner = Name("accessor", i);
            size_t elementSize = AccessorElementSize(accessor);
            // This comes first because an element size of 0 would make the range checks below
            // meaningless.
            if (elementSize == 0)
                Fail(owner + " has an unknown type or component type");
            // An accessor may have no buffer view, in which case it has no base range to check;
            // its sparse part is still checked below.
            if (accessor.bufferView >= 0) {
                CheckIndex(accessor.bufferView, mModel.bufferViews.size(), owner, "buffer view");
                const tinygltf::BufferView& view =
                    mModel.bufferViews[static_cast<size_t>(accessor.bufferView)];
                // Interleaved attributes share a view whose stride is larger than one element; a
                // packed view advances by the element size.
                size_t stride = view.byteStride != 0 ? view.byteStride : elementSize;
                CheckRange(owner, accessor.bufferView, accessor.byteOffset, accessor.count,
                           elementSize, stride);
            }
            if (accessor.sparse.isSparse) {
                const auto& sparse = accessor.sparse;
                // The negative case is tested before the cast. Sparse elements replace existing
                // ones, so there cannot be more of them than the accessor has: 5 replacements for
                // 4 elements fail.
                if (sparse.count < 0 || static_cast<size_t>(sparse.count) > accessor.count)
                    Fail(owner + " has " + std::to_string(sparse.count) + " sparse elements for " +
                         std::to_string(accessor.count) + " elements");
                int indexType = sparse.indices.componentType;
                // Only the three unsigned integer types can hold sparse indices; 0 marks anything
                // else and is refused before it could serve as an element size.
                size_t indexSize = indexType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 1
                                   : indexType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                                   : indexType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT   ? 4
                                                                                         : 0;
                if (indexSize == 0)
                    Fail(owner + " has sparse indices of an unknown type");
                size_t count = static_cast<size_t>(sparse.count);
                // Indices and values are two parallel packed arrays, so the stride equals the
                // element size in both and the stride of the view plays no part. Four replacements
                // of a float vector with three components need 16 bytes of 32-bit indices and 48
                // bytes of values.
                CheckRange(owner + " (sparse indices)", sparse.indices.bufferView,
                           static_cast<size_t>(sparse.indices.byteOffset), count, indexSize,
                           indexSize);
                CheckRange(owner + " (sparse values)", sparse.values.bufferView,
                           static_cast<size_t>(sparse.values.byteOffset), count, elementSize,
                           elementSize);
            }
        }
    }

    // An image without a buffer view has no index to check here. A texture may lack an image or a
    // sampler, so both fields accept -1.
    void CheckImagesAndTextures() const {
        for (size_t i = 0; i < mModel.images.size(); ++i)
            if (mModel.images[i].bufferView >= 0)
                CheckIndex(mModel.images[i].bufferView, mModel.bufferViews.size(), Name("image", i),
                           "buffer view");
        for (size_t i = 0; i < mModel.textures.size(); ++i) {
            CheckIndex(mModel.textures[i].source, mModel.images.size(), Name("texture", i),
                       "image");
            CheckIndex(mModel.textures[i].sampler, mModel.samplers.size(), Name("texture", i),
                       "sampler");
        }
    }

    // Texture slots are optional: a material that leaves one unused holds -1 there and passes.
    void CheckTexture(int index, const std::string& owner, const char* field) const {
        CheckIndex(index, mModel.textures.size(), owner, field);
    }

    void CheckMaterials() const {
        for (size_t i = 0; i < mModel.materials.size(); ++i) {
            const tinygltf::Material& material = mModel.materials[i];
            std::string owner = Name("material", i);
            CheckTexture(material.pbrMetallicRoughness.baseColorTexture.index, owner,
                         "base colour texture");
            CheckTexture(material.pbrMetallicRoughness.metallicRoughnessTexture.index, owner,
                         "metallic-roughness texture");
            CheckTexture(material.normalTexture.index, owner, "normal texture");
            CheckTexture(material.occlusionTexture.index, owner, "occlusion texture");
            CheckTexture(material.emissiveTexture.index, owner, "emissive texture");
        }
    }

    void CheckMeshes() const {
        for (size_t m = 0; m < mModel.meshes.size(); ++m) {
            const tinygltf::Mesh& mesh = mModel.meshes[m];
            for (size_t p = 0; p < mesh.primitives.size(); ++p) {
                const tinygltf::Primitive& primitive = mesh.primitives[p];
                std::string owner = Name("mesh", m) + " primitive " + std::to_string(p);
                for (const auto& [name, accessor] : primitive.attributes)
                    CheckAccessorIndex(accessor, owner, ("attribute " + name).c_str());
                // A value of -1 means the primitive is drawn without indices. Any other value must
                // name an accessor, so -2 fails too.
                if (primitive.indices != -1)
                    CheckAccessorIndex(primitive.indices, owner, "indices accessor");
                CheckIndex(primitive.material, mModel.materials.size(), owner, "material");
                // Each morph target is its own map from attribute name to accessor, and its number
                // goes into the message because the same names recur from target to target.
                for (size_t t = 0; t < primitive.targets.size(); ++t)
                    for (const auto& [name, accessor] : primitive.targets[t])
                        CheckAccessorIndex(accessor, owner + " morph target " + std::to_string(t),
                                           ("attribute " + name).c_str());
            }
        }
    }

    void CheckSkins() const {
        for (size_t s = 0; s < mModel.skins.size(); ++s) {
            const tinygltf::Skin& skin = mModel.skins[s];
            std::string owner = Name("skin", s);
            // Joints are required references: MapFrames uses them directly as positions in
            // isJoint.
            for (int joint : skin.joints)
                CheckIndex(joint, mModel.nodes.size(), owner, "joint", false);
            CheckIndex(skin.skeleton, mModel.nodes.size(), owner, "skeleton");
            // Inverse bind matrices are optional, and the accessor is looked up only once its
            // index has passed.
            if (skin.inverseBindMatrices != -1) {
                CheckAccessorIndex(skin.inverseBindMatrices, owner, "inverse bind matrices");
                const tinygltf::Accessor& accessor =
                    mModel.accessors[static_cast<size_t>(skin.inverseBindMatrices)];
                // The type is pinned down so that an element can be read as 16 floats.
                if (accessor.type != TINYGLTF_TYPE_MAT4 ||
                    accessor.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
                    Fail(owner + ": the inverse bind matrices are not float 4x4 matrices");
                // Matrices pair with joints by position, so each joint needs one. Surplus matrices
                // are accepted: 22 for 20 joints pass, 19 do not.
                if (accessor.count < skin.joints.size())
                    Fail(owner + ": " + std::to_string(accessor.count) +
                         " inverse bind matrices for " + std::to_string(skin.joints.size()) +
                         " joints");
            }
        }
    }

    void CheckNodes() const {
        const size_t count = mModel.nodes.size();
        // Holds the parent of each node, with -1 for none. It is filled while the nodes are
        // visited and is complete only after the loop, which is why cycles are looked for in a
        // second pass.
        std::vector<int> parent(count, -1);
        for (size_t n = 0; n < count; ++n) {
            const tinygltf::Node& node = mModel.nodes[n];
            std::string owner = Name("node", n);
            CheckIndex(node.mesh, mModel.meshes.size(), owner, "mesh");
            CheckIndex(node.skin, mModel.skins.size(), owner, "skin");
            CheckIndex(node.camera, mModel.cameras.size(), owner, "camera");
            // An empty vector means the property is absent from the file; when present it must
            // have its full length, so that code reading it can index every component.
            if (!node.matrix.empty() && node.matrix.size() != 16)
                Fail(owner + " has a matrix of " + std::to_string(node.matrix.size()) + " numbers");
            if (!node.translation.empty() && node.translation.size() != 3)
                Fail(owner + " has a translation of " + std::to_string(node.translation.size()) +
                     " numbers");
            if (!node.rotation.empty() && node.rotation.size() != 4)
                Fail(owner + " has a rotation of " + std::to_string(node.rotation.size()) +
                     " numbers");
            if (!node.scale.empty() && node.scale.size() != 3)
                Fail(owner + " has a scale of " + std::to_string(node.scale.size()) + " numbers");
            for (int child : node.children) {
                CheckIndex(child, count, owner, "child", false);
                // If nodes 0 and 2 both list node 1, the check fails when node 2 is visited. It
                // also catches a child listed twice by the same node, and the second condition
                // catches a node listing itself.
                if (parent[static_cast<size_t>(child)] != -1 || child == static_cast<int>(n))
                    Fail("node " + std::to_string(child) + " has more than one parent");
                parent[static_cast<size_t>(child)] = static_cast<int>(n);
            }
        }
        // With at most one parent each, a cycle is a chain of parents that never ends.
        for (size_t n = 0; n < count; ++n) {
            size_t steps = 0;
            // A chain without a cycle visits each node at most once, so it takes fewer than count
            // steps. With three nodes, 2 -> 1 -> 0 ends after two; if 0 and 1 are each other's
            // parent, the walk reaches a fourth step and fails.
            for (int at = parent[n]; at != -1; at = parent[static_cast<size_t>(at)])
                if (++steps > count)
                    Fail("node " + std::to_string(n) + " is its own ancestor");
        }
    }

    void CheckScenes() const {
        for (size_t s = 0; s < mModel.scenes.size(); ++s)
            for (int node : mModel.scenes[s].nodes)
                CheckIndex(node, mModel.nodes.size(), Name("scene", s), "node", false);
        // The default scene may be absent, and ConvertedRootNodes then falls back to the first
        // scene. Naming scene 0 in a file without scenes fails.
        CheckIndex(mModel.defaultScene, mModel.scenes.size(), "the file", "default scene");
    }

    void CheckAnimations() const {
        for (size_t a = 0; a < mModel.animations.size(); ++a) {
            const tinygltf::Animation& animation = mModel.animations[a];
            std::string owner = Name("animation", a);
            for (size_t s = 0; s < animation.samplers.size(); ++s) {
                std::string sampler = owner + " sampler " + std::to_string(s);
                // A sampler needs both its input and its output accessor, so -1 is refused for
                // either.
                CheckAccessorIndex(animation.samplers[s].input, sampler, "input");
                CheckAccessorIndex(animation.samplers[s].output, sampler, "output");
            }
            for (size_t c = 0; c < animation.channels.size(); ++c) {
                std::string channel = owner + " channel " + std::to_string(c);
                // The sampler number is local to its animation, hence the count of this
                // animation's samplers rather than a table of the model.
                CheckIndex(animation.channels[c].sampler, animation.samplers.size(), channel,
                           "sampler", false);
                // A channel may have no target node, so code that follows it has to expect -1.
                CheckIndex(animation.channels[c].target_node, mModel.nodes.size(), channel,
                           "target node");
            }
        }
    }

    // Both members are references, so a Checker must not outlive the path and the model it was
    // built from.
    const std::string& mPath;
    const tinygltf::Model& mModel;
};

}  // namespace

size_t AccessorElementSize(const tinygltf::Accessor& accessor) {
    int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor.type));
    int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(accessor.componentType));
    // Unknown types give a size that is not positive; it must be caught before the casts, which
    // would turn a negative number into a huge size. A three-component float vector gives 3 * 4 =
    // 12, a float 4x4 matrix 16 * 4 = 64.
    if (components <= 0 || size <= 0)
        return 0;
    return static_cast<size_t>(components) * static_cast<size_t>(size);
}

void ValidateModel(const std::string& path, const tinygltf::Model& model) {
    Checker(path, model).Run();
}

}  // namespace vkfbxconvert
