// The writer registry: maps writer ids to the formats the library writes and creates the
// writer of an id. Ids are given in registration order, one per format of a plugin; the FBX 7
// writer comes first (ids 0 to 2, the native format), the FBX 6 writer next (ids 3 to 5).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/fbxfileversion.h"

namespace vkfbx {

class FbxExporter;
class FbxManager;
class FbxStatus;
class FbxWriter;

// Creates the writer of format pSubID of a plugin (0 binary, 1 ASCII, 2 encrypted) under the
// writer id pID; null for a sub-id the plugin does not have.
using FbxWriterFactory = std::unique_ptr<FbxWriter> (*)(FbxManager& pManager,
                                                        FbxExporter& pExporter, int pSubID, int pID,
                                                        FbxStatus& pStatus);

// What one writer plugin registers: one format per description, with sub-ids in list order.
struct FbxWriterPluginInfo {
    std::span<const char* const> mDescriptions;     // e.g. "FBX binary (*.fbx)", per sub-id.
    const char* mExtension;                         // File extension without dot, e.g. "fbx".
    std::span<const FbxWritableVersion> mVersions;  // Writable version strings, newest first.
    FbxWriterFactory mFactory;                      // Null: the formats exist but are not written.
    bool mIsFBX;                                    // The formats are FBX.
};

class FbxIOPluginRegistry {
public:
    // One registry entry per writer id.
    struct WriterFormat {
        std::string mDescription;
        std::string mExtension;
        std::span<const FbxWritableVersion> mVersions;
        FbxWriterFactory mFactory;
        int mBaseID;  // Id of the plugin's first format; the sub-id is the distance to it.
        bool mIsFBX;
    };

    // A registry with the library's two writers registered.
    FbxIOPluginRegistry();

    // The process-wide registry of the library's writers. It is built on first use and never
    // changed afterwards, so every thread may read it.
    static const FbxIOPluginRegistry& GetDefault();

    // Appends one entry per description of pInfo; the first becomes the native format.
    void RegisterWriter(const FbxWriterPluginInfo& pInfo);

    // The writer of pWriterID; null for a negative or unregistered id or an entry without
    // factory.
    std::unique_ptr<FbxWriter> CreateWriter(FbxManager& pManager, FbxExporter& pExporter,
                                            int pWriterID, FbxStatus& pStatus) const;

    // The first id whose extension equals pExtension (case-insensitive, without dot); -1.
    int FindWriterIDByExtension(std::string_view pExtension) const;
    // The id whose description equals pDescription; -1 when none.
    int FindWriterIDByDescription(std::string_view pDescription) const;
    int GetWriterFormatCount() const { return static_cast<int>(mWriters.size()); }
    // Null for an id out of range.
    const char* GetWriterFormatDescription(int pWriterID) const;
    const char* GetWriterFormatExtension(int pWriterID) const;
    // Empty for an id out of range.
    std::span<const FbxWritableVersion> GetWritableVersions(int pWriterID) const;
    bool WriterIsFBX(int pWriterID) const;
    // The id of the first registered format; -1 when nothing is registered.
    int GetNativeWriterFormat() const { return mNativeWriterFormat; }

private:
    const WriterFormat* Find(int pWriterID) const;

    std::vector<WriterFormat> mWriters;
    int mNativeWriterFormat = -1;
};

}  // namespace vkfbx
