/*
 * Keeps a flat list of writer formats in which the position of an entry is its writer id.
 * RegisterWriter appends a plugin's formats as one contiguous block, and CreateWriter turns an id
 * back into the plugin's own sub-id before calling its factory. The lookups by id go through Find,
 * which checks the range, so a bad id yields null, an empty span or false.
 */
#include "fileio/fbxiopluginregistry.h"

#include "core/fbxasciitext.h"
#include "fileio/fbxwriter.h"
#include "fileio/fbxwriterfbx6.h"
#include "fileio/fbxwriterfbx7.h"

namespace vkfbx {

FbxIOPluginRegistry::FbxIOPluginRegistry() {
    // The order of these calls decides the ids and the native format.
    RegisterWriter(FbxWriterFbx7::GetPluginInfo());
    RegisterWriter(FbxWriterFbx6::GetPluginInfo());
}

const FbxIOPluginRegistry& FbxIOPluginRegistry::GetDefault() {
    // C++ initializes a local static once, even if several threads make the first call together.
    static const FbxIOPluginRegistry registry;
    return registry;
}

void FbxIOPluginRegistry::RegisterWriter(const FbxWriterPluginInfo& pInfo) {
    // Read before the loop appends anything, so all formats of the plugin share the id of its
    // first one.
    const int baseID = GetWriterFormatCount();
    for (const char* description : pInfo.mDescriptions) {
        // Null texts become empty strings. The versions are only a view, so the plugin's array has
        // to outlive the registry.
        mWriters.push_back(WriterFormat{description != nullptr ? description : "",
                                        pInfo.mExtension != nullptr ? pInfo.mExtension : "",
                                        pInfo.mVersions, pInfo.mFactory, baseID, pInfo.mIsFBX});
    }
    // A plugin without descriptions adds no entry and so cannot become the native format.
    if (mNativeWriterFormat < 0 && !pInfo.mDescriptions.empty()) {
        mNativeWriterFormat = baseID;
    }
}

const FbxIOPluginRegistry::WriterFormat* FbxIOPluginRegistry::Find(int pWriterID) const {
    if (pWriterID < 0 || pWriterID >= GetWriterFormatCount()) {
        return nullptr;
    }
    // Points into the vector, so a later RegisterWriter may invalidate it.
    return &mWriters[static_cast<std::size_t>(pWriterID)];
}

std::unique_ptr<FbxWriter> FbxIOPluginRegistry::CreateWriter(FbxManager& pManager,
                                                             FbxExporter& pExporter, int pWriterID,
                                                             FbxStatus& pStatus) const {
    const WriterFormat* format = Find(pWriterID);
    if (format == nullptr || format->mFactory == nullptr) {
        return nullptr;
    }
    // For id 5 in a block that starts at 3, the factory gets sub-id 2 along with the full id.
    return format->mFactory(pManager, pExporter, pWriterID - format->mBaseID, pWriterID, pStatus);
}

int FbxIOPluginRegistry::FindWriterIDByExtension(std::string_view pExtension) const {
    for (int id = 0; id < GetWriterFormatCount(); ++id) {
        // Formats of one plugin share an extension, so the search returns the lowest id among
        // them.
        if (FbxEqualsIgnoringCase(mWriters[static_cast<std::size_t>(id)].mExtension, pExtension)) {
            return id;
        }
    }
    return -1;
}

int FbxIOPluginRegistry::FindWriterIDByDescription(std::string_view pDescription) const {
    for (int id = 0; id < GetWriterFormatCount(); ++id) {
        // Unlike the extension, the description must match exactly, including case.
        if (mWriters[static_cast<std::size_t>(id)].mDescription == pDescription) {
            return id;
        }
    }
    return -1;
}

const char* FbxIOPluginRegistry::GetWriterFormatDescription(int pWriterID) const {
    const WriterFormat* format = Find(pWriterID);
    // The text belongs to the registry entry; callers must not free it.
    return format != nullptr ? format->mDescription.c_str() : nullptr;
}

const char* FbxIOPluginRegistry::GetWriterFormatExtension(int pWriterID) const {
    const WriterFormat* format = Find(pWriterID);
    return format != nullptr ? format->mExtension.c_str() : nullptr;
}

std::span<const FbxWritableVersion> FbxIOPluginRegistry::GetWritableVersions(int pWriterID) const {
    const WriterFormat* format = Find(pWriterID);
    return format != nullptr ? format->mVersions : std::span<const FbxWritableVersion>{};
}

bool FbxIOPluginRegistry::WriterIsFBX(int pWriterID) const {
    const WriterFormat* format = Find(pWriterID);
    return format != nullptr && format->mIsFBX;
}

}  // namespace vkfbx
