/*
 * Writes encoded image bytes to disk around an export that may still fail. Add puts each image in
 * a file and records it in a shared list, Commit takes entries off that list as it renames them,
 * and the destructor deletes the files of the entries still listed. Destroying the object without
 * a Commit therefore undoes the Adds, also when an exception unwinds.
 */
#include "imagefiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "conversionerror.h"

namespace vkfbxconvert {

namespace {

// Works byte by byte, so a two-byte UTF-8 letter becomes two underscores; an empty name stays
// empty, which Add relies on.
std::string SafeName(const std::string& name) {
    std::string safe;
    for (char c : name) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
        safe += keep ? c : '_';
    }
    return safe.substr(0, 64);
}

// A declared JPEG or PNG type wins; with another type or none, the leading bytes decide.
std::string Extension(const std::string& mimeType, const std::vector<unsigned char>& bytes) {
    if (mimeType == "image/jpeg")
        return ".jpg";
    if (mimeType == "image/png")
        return ".png";
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return ".jpg";
    if (bytes.size() >= 4 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' &&
        bytes[3] == 'G')
        return ".png";
    return ".bin";
}

}  // namespace

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // Normalizing is purely textual: from /work, "out/../a.fbx" gives "/work/a.fbx", and symbolic
    // links are not resolved.
    return error ? path : absolute.lexically_normal().string();
}

ImageFiles::ImageFiles(const std::string& outputPath, bool embedded) : mEmbedded(embedded) {
    std::filesystem::path output(AbsolutePath(outputPath));
    mFolder = output.parent_path().string();
    mStem = output.stem().string();
}

ImageFiles::~ImageFiles() {
    // Files go before the folder, which can be removed only once it is empty.
    for (const File& file : mFiles)
        std::remove(file.temporary.c_str());
    if (!mStaging.empty())
        std::remove(mStaging.c_str());  // only when empty: never anything it did not write
}

std::string ImageFiles::Add(const std::vector<unsigned char>& bytes, const std::string& name,
                            size_t index, const std::string& mimeType) {
    std::string base = SafeName(name);
    if (base.empty())
        base = "image" + std::to_string(index);
    std::string extension = Extension(mimeType, bytes);
    // With output /out/car.fbx, a PNG named "red paint" becomes /out/car_red_paint.png.
    std::string final = mFolder + "/" + mStem + "_" + base + extension;
    // Two images with the same name must not overwrite each other.
    for (size_t n = 2;; ++n) {
        bool taken = false;
        for (const File& file : mFiles)
            taken |= file.final == final;
        if (!taken)
            break;
        final = mFolder + "/" + mStem + "_" + base + "_" + std::to_string(n) + extension;
    }
    std::string temporary = final + ".vkfbx-tmp";
    if (mEmbedded) {
        // Read by the export under the name the file records, then removed.
        if (mStaging.empty()) {
            std::string staging = mFolder + "/" + mStem + ".vkfbx-images";
            std::error_code error;
            // A folder that already exists is not an error here.
            std::filesystem::create_directory(staging, error);
            if (error)
                throw ConversionError(eExitExportFailed,
                                      staging + ": cannot make the folder: " + error.message());
            mStaging = staging;
        }
        // Swaps the folder and keeps the rest: /out/car_a.png becomes
        // /out/car.vkfbx-images/car_a.png.
        final = mStaging + final.substr(mFolder.size());
        temporary = final;
    }
    std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
    if (!stream)
        throw ConversionError(eExitExportFailed,
                              final + ": cannot write the image: " + std::strerror(errno));
    // Listed before writing, so that a file left half written by a failure is still removed.
    mFiles.push_back({temporary, final});
    stream.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late failure such as a full disk shows in the check below.
    stream.close();
    if (!stream)
        throw ConversionError(eExitExportFailed,
                              final + ": cannot write the image: " + std::strerror(errno));
    return final;
}

void ImageFiles::Commit() {
    if (mEmbedded)
        return;  // the FBX file holds the images; the destructor removes the staged copies
    while (!mFiles.empty()) {
        const File& file = mFiles.back();
        if (std::rename(file.temporary.c_str(), file.final.c_str()) != 0)
            throw ConversionError(eExitExportFailed,
                                  file.final + ": cannot write the image: " + std::strerror(errno));
        // Dropped only after its rename; if a later one fails, the destructor deletes just the
        // files not yet renamed.
        mFiles.pop_back();
    }
}

}  // namespace vkfbxconvert
