// The file sink of the field stream. The bytes go to a temporary file beside the target, which
// replaces the target only when everything was written, synced and closed; a failed export
// therefore leaves the previous file as it was and no partial file behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct iovec;

namespace vkfbx {

class FbxFile {
public:
    FbxFile() = default;
    ~FbxFile();
    FbxFile(const FbxFile&) = delete;
    FbxFile& operator=(const FbxFile&) = delete;

    // Creates an empty temporary file in the folder of pPath. Fails when the folder cannot be
    // written, or when pPath names something other than a regular file (a folder, a device):
    // replacing such a thing with a file would destroy it.
    bool Create(const std::string& pPath);

    // Writes at the end of what was written so far.
    bool Write(const void* pData, std::size_t pSize);

    // Writes the pCount pieces of pPieces one after the other at the end, in as few system
    // calls as the system allows. The pieces' descriptions may be changed on the way.
    bool WriteVector(iovec* pPieces, int pCount);

    // Overwrites bytes that were written before.
    bool WriteAt(std::uint64_t pOffset, const void* pData, std::size_t pSize);

    // Syncs and closes the temporary file and renames it over the target; on any failure the
    // temporary file is removed and the target stays as it was.
    bool Commit();

    // Closes and removes the temporary file.
    void Discard();

    bool IsOpen() const { return mDescriptor >= 0; }

    // Why the last operation failed, e.g. "File too large".
    const std::string& GetErrorText() const { return mErrorText; }

private:
    bool Fail(int pErrno);
    bool Fail(const char* pText);

    int mDescriptor = -1;
    std::string mTargetPath;
    std::string mTemporaryPath;
    std::string mErrorText;
};

}  // namespace vkfbx
