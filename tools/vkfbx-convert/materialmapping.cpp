#include "materialmapping.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <tuple>

#include "conversionstate.h"
#include "imagefiles.h"
#include "notes.h"
#include "progress.h"

namespace vkfbxconvert {

namespace {

// Texture slots of VkFbxLinkTexture.
constexpr int32_t kDiffuseSlot = 0;
constexpr int32_t kNormalMapSlot = 1;
constexpr int32_t kSpecularSlot = 2;
constexpr int32_t kEmissiveSlot = 4;

// Reflectance of dielectrics at normal incidence, the specular colour of a non-metal.
constexpr float kDielectricSpecular = 0.04f;
// Phong exponents above this add nothing visible and overflow some importers' ranges.
constexpr float kMaxShininess = 1024.0f;

// Identifies an FBX texture by its image and its placement. Two glTF textures with the same image,
// offset and scale share one FBX texture; the same image at two scales gives two.
struct TextureKey {
    int image;
    float offsetU, offsetV, scaleU, scaleV;
    // Compares the fields in order, image first, which gives std::map the strict ordering it
    // needs. Every field must take part, or textures placed differently would be merged.
    bool operator<(const TextureKey& other) const {
        return std::tie(image, offsetU, offsetV, scaleU, scaleV) <
               std::tie(other.image, other.offsetU, other.offsetV, other.scaleU, other.scaleV);
    }
};

// One texture a material samples: its channel, the glTF texture, the UV set it reads and the
// KHR_texture_transform on that set.
struct TextureUse {
    int32_t slot;
    int texture;
    int uvSet;
    UvTransform transform;
    bool rotated;
};

// The texture transform of a texture reference, in glTF UV space: translation, then rotation,
// then scale applied to the coordinates in the reverse order (uv' = T R S uv), with glTF's
// rotation sense (counter-clockwise in the image, whose V runs down). Also the UV set it
// reads, which the extension may override.
UvTransform TextureTransform(const tinygltf::ExtensionMap& extensions, int& uvSet, bool& rotated) {
    rotated = false;
    auto it = extensions.find("KHR_texture_transform");
    if (it == extensions.end())
        return UvTransform{};
    const tinygltf::Value& transform = it->second;
    double offset[2] = {0, 0}, scale[2] = {1, 1}, rotation = 0;
    auto readPair = [&](const char* name, double* out) {
        if (!transform.Has(name))
            return;
        const tinygltf::Value& pair = transform.Get(name);
        if (pair.IsArray() && pair.ArrayLen() == 2)
            for (int i = 0; i < 2; ++i)
                if (pair.Get(i).IsNumber() && std::isfinite(pair.Get(i).GetNumberAsDouble()))
                    out[i] = pair.Get(i).GetNumberAsDouble();
    };
    readPair("offset", offset);
    readPair("scale", scale);
    if (transform.Has("rotation") && transform.Get("rotation").IsNumber() &&
        std::isfinite(transform.Get("rotation").GetNumberAsDouble()))
        rotation = transform.Get("rotation").GetNumberAsDouble();
    if (transform.Has("texCoord") && transform.Get("texCoord").IsInt())
        uvSet = transform.Get("texCoord").GetNumberAsInt();
    rotated = rotation != 0;
    double c = std::cos(rotation), s = std::sin(rotation);
    return UvTransform{
        {c * scale[0], s * scale[1], offset[0], -s * scale[0], c * scale[1], offset[1]}};
}

class MaterialBuilder {
public:
    MaterialBuilder(ConversionState& state, ImageFiles& images) : mState(state), mImages(images) {}

    void Build() {
        const tinygltf::Model& model = mState.model;
        VkFbxPrepareMaterials(mState.context, static_cast<int32_t>(model.materials.size() + 1),
                              static_cast<int32_t>(model.images.size()));
        mImagePaths.assign(model.images.size(), std::string());
        mState.materials.resize(model.materials.size(), nullptr);
        mState.uvBakes.assign(model.materials.size(), {});
        for (size_t m = 0; m < model.materials.size(); ++m)
            mState.materials[m] = BuildMaterial(m);
        for (bool missing : mState.missingImages)
            mState.missingImageCount += missing;
    }

private:
    VkFbxMaterial* BuildMaterial(size_t index) {
        const tinygltf::Material& material = mState.model.materials[index];
        const auto& pbr = material.pbrMetallicRoughness;
        std::string where = Describe("material", index, material.name);
        float base[4];
        for (int i = 0; i < 4; ++i)
            base[i] = pbr.baseColorFactor.size() == 4
                          ? static_cast<float>(pbr.baseColorFactor[static_cast<size_t>(i)])
                          : 1.0f;
        float emissive[3] = {0, 0, 0};
        float strength = EmissiveStrength(material);
        for (int i = 0; i < 3 && material.emissiveFactor.size() == 3; ++i)
            emissive[i] =
                static_cast<float>(material.emissiveFactor[static_cast<size_t>(i)]) * strength;
        PhongValues phong = PhongFromPbr(base, static_cast<float>(pbr.metallicFactor),
                                         static_cast<float>(pbr.roughnessFactor), emissive,
                                         material.alphaMode == "BLEND");
        std::string name =
            material.name.empty() ? "material" + std::to_string(index) : material.name;

        std::vector<TextureUse> uses;
        Use(uses, kDiffuseSlot, pbr.baseColorTexture.index, pbr.baseColorTexture.texCoord,
            pbr.baseColorTexture.extensions, where);
        Use(uses, kNormalMapSlot, material.normalTexture.index, material.normalTexture.texCoord,
            material.normalTexture.extensions, where);
        Use(uses, kSpecularSlot, pbr.metallicRoughnessTexture.index,
            pbr.metallicRoughnessTexture.texCoord, pbr.metallicRoughnessTexture.extensions, where);
        // glTF's emission is factor times texture: the map goes to the emissive channel with
        // the factor as the colour. Without the map the factor alone would glow where the map
        // is dark, so a map that cannot be written leaves the emission black.
        if (material.emissiveTexture.index >= 0 &&
            !Use(uses, kEmissiveSlot, material.emissiveTexture.index,
                 material.emissiveTexture.texCoord, material.emissiveTexture.extensions, where)) {
            mState.notes.Unsupported("emissive textures that cannot be written (emission black)",
                                     where);
            std::fill(std::begin(phong.emissive), std::end(phong.emissive), 0.0f);
        }
        std::map<int, UvTransform> bakes = Bakes(uses, where);

        VkFbxMaterial* result = CreateMaterial(name, phong);
        ++mState.materialCount;
        for (const TextureUse& use : uses) {
            auto baked = bakes.find(use.uvSet);
            Link(use, baked != bakes.end(), result, where);
        }
        for (const auto& [set, transform] : bakes)
            if (!transform.IsIdentity())
                mState.uvBakes[index][set] = transform;
        if (material.occlusionTexture.index >= 0)
            mState.notes.Unsupported("occlusion textures", where);
        if (material.alphaMode == "MASK")
            mState.notes.Unsupported("alpha masks (alphaMode MASK)", where);
        return result;
    }

    // Adds the texture reference to uses when it can be written: it names an image that was
    // read.
    bool Use(std::vector<TextureUse>& uses, int32_t slot, int textureIndex, int texCoord,
             const tinygltf::ExtensionMap& extensions, const std::string& where) {
        if (textureIndex < 0)
            return false;
        const tinygltf::Texture& texture = mState.model.textures[static_cast<size_t>(textureIndex)];
        if (texture.source < 0) {
            mState.notes.Unsupported("textures without an image (or with an image extension)",
                                     where);
            return false;
        }
        if (mState.missingImages[static_cast<size_t>(texture.source)])
            return false;
        TextureUse use{slot, textureIndex, texCoord, {}, false};
        use.transform = TextureTransform(extensions, use.uvSet, use.rotated);
        uses.push_back(use);
        return true;
    }

    // The UV sets whose every written texture has the same transform: the transform goes
    // into the mesh's texture coordinates (exact for every reader), the textures get identity
    // placement. On the other sets each texture keeps its own transform as its placement.
    std::map<int, UvTransform> Bakes(const std::vector<TextureUse>& uses,
                                     const std::string& where) {
        std::map<int, UvTransform> bakes;
        std::map<int, bool> shared;
        for (const TextureUse& use : uses) {
            auto [it, first] = bakes.try_emplace(use.uvSet, use.transform);
            auto [same, unused] = shared.try_emplace(use.uvSet, true);
            if (!first && !(it->second == use.transform))
                same->second = false;
        }
        for (auto it = bakes.begin(); it != bakes.end();) {
            if (shared[it->first]) {
                ++it;
                continue;
            }
            mState.notes.Unsupported(
                "texture transforms that differ between textures of one UV set (kept as "
                "texture placement)",
                where);
            it = bakes.erase(it);
        }
        return bakes;
    }

    // Returns 1 when the extension or its value is missing or is not a number, so that multiplying
    // by it leaves the emissive factor unchanged.
    static float EmissiveStrength(const tinygltf::Material& material) {
        auto it = material.extensions.find("KHR_materials_emissive_strength");
        if (it == material.extensions.end() || !it->second.Has("emissiveStrength"))
            return 1.0f;
        const tinygltf::Value& value = it->second.Get("emissiveStrength");
        return value.IsNumber() ? static_cast<float>(value.GetNumberAsDouble()) : 1.0f;
    }

    VkFbxMaterial* CreateMaterial(const std::string& name, const PhongValues& p) {
        return VkFbxCreateMaterial(mState.context, name.c_str(), p.diffuse[0], p.diffuse[1],
                                   p.diffuse[2], p.ambient[0], p.ambient[1], p.ambient[2],
                                   p.emissive[0], p.emissive[1], p.emissive[2], p.specular[0],
                                   p.specular[1], p.specular[2], p.reflection[0], p.reflection[1],
                                   p.reflection[2], p.shininess, p.transparency);
    }

    void Link(const TextureUse& use, bool baked, VkFbxMaterial* material,
              const std::string& where) {
        const tinygltf::Texture& texture = mState.model.textures[static_cast<size_t>(use.texture)];
        TextureKey key{texture.source, 0.0f, 0.0f, 1.0f, 1.0f};
        if (!baked)
            key = Placement(texture.source, use, where);
        auto found = mTextures.find(key);
        VkFbxTexture* fbxTexture = found != mTextures.end() ? found->second : nullptr;
        if (fbxTexture == nullptr) {
            std::string path = ImagePath(static_cast<size_t>(texture.source));
            fbxTexture = VkFbxCreateTexture(mState.context, path.c_str());
            mTextures[key] = fbxTexture;
            ++mState.textureCount;
        }
        VkFbxLinkTexture(use.slot, fbxTexture, material, key.offsetU, key.offsetV, key.scaleU,
                         key.scaleV);
    }

    // A texture transform kept as the texture's placement, in the form Blender's importer
    // reads it: it samples scale * (uv - translation) in FBX's UV space, whose V runs the
    // other way (the mesh calls get 1 - v). glTF's u' = o + s u is there u' = s (u + o / s);
    // v' = o + s v becomes v' = (1 - o - s) + s v. Rotation cannot be kept and is reported.
    TextureKey Placement(int image, const TextureUse& use, const std::string& where) {
        TextureKey key{image, 0.0f, 0.0f, 1.0f, 1.0f};
        if (use.transform.IsIdentity())
            return key;
        if (use.rotated)
            mState.notes.Unsupported(
                "texture rotations (KHR_texture_transform) of textures "
                "whose transform cannot go into the UVs",
                where);
        const auto& m = use.transform.m;
        double scaleU = std::hypot(m[0], m[3]), scaleV = std::hypot(m[1], m[4]);
        double offsetV = 1.0 - m[5] - scaleV;
        key.scaleU = static_cast<float>(scaleU);
        key.scaleV = static_cast<float>(scaleV);
        key.offsetU = scaleU != 0 ? static_cast<float>(-m[2] / scaleU) : 0.0f;
        key.offsetV = scaleV != 0 ? static_cast<float>(-offsetV / scaleV) : 0.0f;
        return key;
    }

    // Works out each image's path once and keeps it. Without the cache, an embedded image used at
    // two placements would be added to mImages twice.
    std::string ImagePath(size_t index) {
        if (!mImagePaths[index].empty())
            return mImagePaths[index];
        const tinygltf::Image& image = mState.model.images[index];
        // External means a non-empty URI that is not a data URI, with no buffer view. Searching
        // backwards from position 0 tests only the start of the string.
        bool external =
            image.bufferView < 0 && !image.uri.empty() && image.uri.rfind("data:", 0) != 0;
        if (external) {
            // A relative URI is relative to the glTF file, not to the working folder, so it is
            // joined to the input's folder.
            std::filesystem::path folder =
                std::filesystem::path(AbsolutePath(mState.options.inputPath)).parent_path();
            mImagePaths[index] = (folder / UriDecoded(image.uri)).lexically_normal().string();
        } else {
            mImagePaths[index] = mImages.Add(image.image, image.name, index, image.mimeType);
        }
        return mImagePaths[index];
    }

    // Turns percent escapes into bytes, so "my%20map.png" becomes "my map.png". A '%' without two
    // hex digits after it is copied as it stands.
    static std::string UriDecoded(const std::string& uri) {
        std::string decoded;
        for (size_t i = 0; i < uri.size(); ++i) {
            // The casts matter because std::isxdigit is undefined for negative values, which a
            // plain char above 127 can have.
            if (uri[i] == '%' && i + 2 < uri.size() &&
                std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
                // Both characters were checked to be hex digits, so std::stoi cannot throw here.
                decoded += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                decoded += uri[i];
            }
        }
        return decoded;
    }

    ConversionState& mState;
    ImageFiles& mImages;
    // Indexed by glTF image.
    std::vector<std::string> mImagePaths;
    std::map<TextureKey, VkFbxTexture*> mTextures;
};

}  // namespace

// Computes in plain numbers and touches no context, so the default material can use it too. Only
// the emissive colour and the base colour go through unclamped.
PhongValues PhongFromPbr(const float base[4], float metallic, float roughness,
                         const float emissive[3], bool blended) {
    PhongValues p{};
    metallic = std::clamp(metallic, 0.0f, 1.0f);
    roughness = std::clamp(roughness, 0.0f, 1.0f);
    // For a base channel of 0.8 the specular channel is 0.04 at metallic 0, 0.42 at 0.5 and 0.8 at
    // 1. The diffuse colour stays the base colour whatever the metallic value.
    for (int i = 0; i < 3; ++i) {
        p.diffuse[i] = base[i];
        p.ambient[i] = 0.0f;
        p.emissive[i] = emissive[i];
        // Metals reflect in their own colour, dielectrics at about 4 % in white.
        p.specular[i] = kDielectricSpecular + (base[i] - kDielectricSpecular) * metallic;
        p.reflection[i] = 0.0f;
    }
    // The Blinn-Phong exponent whose highlight matches a microfacet lobe of width
    // alpha = roughness^2: 2 / alpha^2 - 2.
    float alpha = roughness * roughness;
    // Roughness 0 would divide by zero, so it takes the maximum directly. Roughness 0.5 gives
    // alpha 0.25 and exponent 30; roughness 1 gives 0; roughness 0.2 gives about 1248, which the
    // next line cuts to 1024.
    float exponent = alpha > 0 ? 2.0f / (alpha * alpha) - 2.0f : kMaxShininess;
    p.shininess = std::clamp(exponent, 0.0f, kMaxShininess);
    // Transparency is the opposite of alpha: 0.25 becomes 0.75. Without blending alpha is ignored
    // and the material is opaque.
    p.transparency = blended ? 1.0f - std::clamp(base[3], 0.0f, 1.0f) : 0.0f;
    return p;
}

void MapMaterials(ConversionState& state, ImageFiles& images) {
    state.progress.Begin("materials");
    MaterialBuilder(state, images).Build();
}

void AttachMaterials(ConversionState& state, VkFbxNode* frame, const std::vector<int>& slots) {
    for (int slot : slots) {
        // The pointer is kept in state, so later slots and frames reuse the material and it is
        // counted once.
        if (slot < 0 && state.defaultMaterial == nullptr) {
            // glTF's default material: white, fully rough, not metallic.
            const float white[4] = {1, 1, 1, 1};
            const float black[3] = {0, 0, 0};
            PhongValues p = PhongFromPbr(white, 1.0f, 1.0f, black, false);
            state.defaultMaterial = VkFbxCreateMaterial(
                state.context, "default", p.diffuse[0], p.diffuse[1], p.diffuse[2], p.ambient[0],
                p.ambient[1], p.ambient[2], p.emissive[0], p.emissive[1], p.emissive[2],
                p.specular[0], p.specular[1], p.specular[2], p.reflection[0], p.reflection[1],
                p.reflection[2], p.shininess, p.transparency);
            ++state.materialCount;
        }
        VkFbxMaterial* material =
            slot < 0 ? state.defaultMaterial : state.materials[static_cast<size_t>(slot)];
        // Adds one entry per slot without looking for repeats, because skipping one would shift
        // the material index of the slots after it.
        VkFbxAddMaterialToFrame(frame, material);
    }
    VkFbxSetFrameShadingModeToTextureShading(frame);
}

}  // namespace vkfbxconvert
