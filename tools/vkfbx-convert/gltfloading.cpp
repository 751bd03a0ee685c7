#include "gltfloading.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>

#include "conversionerror.h"
#include "gltfvalidation.h"
#include "imagefiles.h"
#include "notes.h"

namespace vkfbxconvert {

namespace {

// Extensions whose absence from this tool changes nothing the FBX file can hold, or that the
// mapping reads itself. A file that requires any other extension cannot be converted
// faithfully and is refused, as the glTF format asks of loaders.
const std::set<std::string> kUnderstoodExtensions = {
    "KHR_materials_emissive_strength",
    "KHR_mesh_quantization",
    "KHR_texture_transform",
    "KHR_materials_unlit",
    "KHR_lights_punctual",
};

// Keeps the image's encoded bytes: the converter copies them to files and never needs pixels.
bool KeepEncodedImage(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                      const unsigned char* bytes, int size, void*) {
    image->image.assign(bytes, bytes + size);
    image->as_is = true;
    return true;
}

std::vector<unsigned char> ReadWholeFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary | std::ios::ate);
    if (!stream)
        ThrowBadInput(path + ": cannot open: " + std::strerror(errno));
    std::streamoff size = stream.tellg();
    if (size < 0)
        ThrowBadInput(path + ": cannot read: " + std::strerror(errno));
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    stream.seekg(0);
    if (!stream.read(reinterpret_cast<char*>(bytes.data()), size))
        ThrowBadInput(path + ": cannot read: " + std::strerror(errno));
    return bytes;
}

bool StartsWithGlbMagic(const std::vector<unsigned char>& bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
}

bool HasGlbExtension(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string ending = path.substr(path.size() - 4);
    for (char& c : ending)
        c = static_cast<char>(c | 0x20);
    return ending == ".glb";
}

uint32_t ReadLittleEndian32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The container checks tinygltf makes too, with messages that say what a user can act on.
void CheckGlbContainer(const std::string& path, const std::vector<unsigned char>& bytes) {
    if (!StartsWithGlbMagic(bytes))
        ThrowBadInput(path +
                      ": not a binary glTF (.glb) file: it does not start with the "
                      "magic \"glTF\"");
    if (bytes.size() < 20)
        ThrowBadInput(path + ": truncated .glb file: " + std::to_string(bytes.size()) +
                      " bytes, shorter than its header");
    uint32_t version = ReadLittleEndian32(bytes.data() + 4);
    if (version != 2)
        ThrowBadInput(path + ": unsupported .glb container version " + std::to_string(version) +
                      " (glTF 2.0 files have version 2)");
    uint32_t declaredLength = ReadLittleEndian32(bytes.data() + 8);
    if (declaredLength > bytes.size())
        ThrowBadInput(path + ": truncated .glb file: its header declares " +
                      std::to_string(declaredLength) + " bytes, the file has " +
                      std::to_string(bytes.size()));
    uint32_t jsonLength = ReadLittleEndian32(bytes.data() + 12);
    if (uint64_t(jsonLength) + 20 > declaredLength)
        ThrowBadInput(path + ": truncated .glb file: its JSON chunk of " +
                      std::to_string(jsonLength) + " bytes does not fit in the file");
}

// File access for tinygltf that finds the files a .gltf names only where the .gltf is.
// tinygltf's own looks in the working folder as well, which silently takes an unrelated file
// of the same name when the right one is missing, and expands shell syntax ("~", "$VAR") in
// names taken from the file.
struct GltfFolder {
    std::string prefix;  // the absolute folder of the .gltf, with a closing '/'
};

bool FileExistsInGltfFolder(const std::string& path, void* userData) {
    const GltfFolder& folder = *static_cast<const GltfFolder*>(userData);
    return path.compare(0, folder.prefix.size(), folder.prefix) == 0 &&
           tinygltf::FileExists(path, nullptr);
}

std::string ExpandNothing(const std::string& path, void*) {
    return path;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string FirstLines(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    for (char& c : text)
        if (c == '\n')
            c = ';';
    return text;
}

void CheckRequiredExtensions(const std::string& path, const tinygltf::Model& model) {
    for (const std::string& extension : model.extensionsRequired)
        if (!kUnderstoodExtensions.count(extension))
            ThrowBadInput(path + ": requires the glTF extension " + extension +
                          ", which vkfbx-convert cannot convert");
}

void NoteUsedExtensions(const tinygltf::Model& model, Notes& notes) {
    for (const std::string& extension : model.extensionsUsed)
        if (!kUnderstoodExtensions.count(extension))
            notes.Unsupported("extension " + extension, "the whole file");
}

// tinygltf only warns when an external image cannot be read and keeps its uri. Strict runs
// refuse the file; otherwise the image is listed as missing and its textures are left out,
// which the summary and a note say.
std::vector<bool> CheckImagesWereRead(const std::string& path, const tinygltf::Model& model,
                                      bool strict, Notes& notes) {
    std::vector<bool> missing(model.images.size(), false);
    for (size_t i = 0; i < model.images.size(); ++i) {
        const tinygltf::Image& image = model.images[i];
        if (image.bufferView >= 0)
            continue;  // inside a buffer: checked with the buffers
        if (!image.image.empty())
            continue;
        std::string what = "image " + std::to_string(i) + " ('" + image.uri + "')";
        if (strict)
            ThrowBadInput(path + ": " + what + ": cannot read the image file");
        missing[i] = true;
        notes.Missing("image files that cannot be read (their textures left out)", what);
    }
    return missing;
}

}  // namespace

std::vector<bool> LoadGltf(const std::string& path, tinygltf::Model& model, bool strict,
                           Notes& notes) {
    std::vector<unsigned char> bytes = ReadWholeFile(path);
    // The contents decide the kind, so that a .glb renamed to .gltf still loads; a file named
    // .glb must be one.
    bool binary = StartsWithGlbMagic(bytes) || HasGlbExtension(path);
    if (binary)
        CheckGlbContainer(path, bytes);
    if (bytes.empty())
        ThrowBadInput(path + ": the file is empty");
    if (bytes.size() > std::numeric_limits<unsigned int>::max())
        ThrowBadInput(path + ": files over 4 GiB are not supported");

    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&KeepEncodedImage, nullptr);
    std::string folder = AbsolutePath(FolderOf(path));
    GltfFolder gltfFolder{folder.back() == '/' ? folder : folder + "/"};
    loader.SetFsCallbacks({&FileExistsInGltfFolder, &ExpandNothing, &tinygltf::ReadWholeFile,
                           &tinygltf::WriteWholeFile, &gltfFolder});
    std::string error;
    std::string warning;
    bool loaded = false;
    if (binary) {
        loaded = loader.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(),
                                             static_cast<unsigned int>(bytes.size()), folder);
    } else {
        std::string json(bytes.begin(), bytes.end());
        bytes = {};
        loaded = loader.LoadASCIIFromString(&model, &error, &warning, json.data(),
                                            static_cast<unsigned int>(json.size()), folder);
    }
    if (!loaded) {
        if (error.empty())
            error = warning;
        // tinygltf reports files it could not read among its parse errors; they are a
        // different fault for the user, who must supply the file rather than repair one.
        bool missingFile = error.find("File not found") != std::string::npos ||
                           error.find("File read error") != std::string::npos;
        ThrowBadInput(path +
                      (missingFile ? ": cannot read a file it references: " : ": invalid glTF: ") +
                      FirstLines(error));
    }
    if (model.asset.version.rfind("2.", 0) != 0)
        ThrowBadInput(path + ": unsupported glTF version '" + model.asset.version +
                      "' (vkfbx-convert reads glTF 2.x)");
    CheckRequiredExtensions(path, model);
    std::vector<bool> missingImages = CheckImagesWereRead(path, model, strict, notes);
    ValidateModel(path, model);
    NoteUsedExtensions(model, notes);
    return missingImages;
}

}  // namespace vkfbxconvert
