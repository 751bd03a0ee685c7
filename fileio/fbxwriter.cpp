#include "fileio/fbxwriter.h"

#include "fileio/fbxiosettings.h"

namespace vkfbx {

FbxWriter::FbxWriter(FbxManager& pManager, int pID, FbxStatus& pStatus)
    : mManager(pManager), mStatus(pStatus), mWriterID(pID) {}

FbxWriter::~FbxWriter() = default;

bool FbxWriter::SetFileExportVersion(const std::string& pVersion) {
    mFileExportVersion = pVersion;
    return true;
}

bool FbxWriter::GetBoolOption(const char* pPath, bool pDefault) const {
    return mIOSettings != nullptr ? mIOSettings->GetBoolProp(pPath, pDefault) : pDefault;
}

int FbxWriter::GetIntOption(const char* pPath, int pDefault) const {
    return mIOSettings != nullptr ? mIOSettings->GetIntProp(pPath, pDefault) : pDefault;
}

unsigned FbxWriter::GetCacheSizeOption() const {
    constexpr int kLargestCacheKiB = 64 * 1024;
    const int kib = GetIntOption("Export|AdvOptGrp|Cache|CacheSize", 8);
    return kib > 0 && kib <= kLargestCacheKiB ? static_cast<unsigned>(kib) : 0u;
}

}  // namespace vkfbx
