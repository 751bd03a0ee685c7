// The images stored inside a glTF file (in a buffer or a data URI), written next to the FBX
// file so that its file textures have something to point at. They are written under
// temporary names first and renamed only once the FBX file is written, so that a failed
// conversion leaves nothing behind. When the FBX file embeds its images, they are written
// instead into the folder OUTPUT-STEM.vkfbx-images next to it, for the export to read, and
// removed with that folder afterwards whatever the outcome.
#pragma once

#include <string>
#include <vector>

namespace vkfbxconvert {

class ImageFiles {
public:
    // outputPath: the FBX file; images go into its folder, named after its stem.
    ImageFiles(const std::string& outputPath, bool embedded);
    ~ImageFiles();  // removes whatever was not committed
    ImageFiles(const ImageFiles&) = delete;
    ImageFiles& operator=(const ImageFiles&) = delete;

    // Writes the bytes to a temporary file and returns the absolute path the image will have
    // after Commit: OUTPUT-STEM_NAME.EXT, NAME made of the image's name (letters, digits, '-'
    // and '_' kept, anything else '_') or "image<index>". Throws ConversionError
    // (eExitExportFailed) when the file cannot be written.
    std::string Add(const std::vector<unsigned char>& bytes, const std::string& name, size_t index,
                    const std::string& mimeType);
    // Renames every temporary file to its final name. Throws on failure.
    void Commit();
    size_t Count() const { return mFiles.size(); }

private:
    struct File {
        std::string temporary;
        std::string final;
    };
    std::string mFolder;
    std::string mStem;
    bool mEmbedded = false;
    std::string mStaging;  // embedded: the folder the images are read from, once made
    std::vector<File> mFiles;
};

// The absolute form of path (relative paths are taken from the working folder).
std::string AbsolutePath(const std::string& path);

}  // namespace vkfbxconvert
