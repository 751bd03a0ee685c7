// The base of the exporter: an object of the manager that holds a target file name and the
// status of the last operation. Such objects are services, never written into files.
#pragma once

#include <string>

#include "core/fbxobject.h"
#include "core/fbxstatus.h"

namespace vkfbx {

class FbxIOBase : public FbxObject {
    VKFBX_OBJECT_DECLARE(FbxIOBase, FbxObject);

public:
    // The target file name as given to Initialize; empty before.
    const std::string& GetFileName() const { return mFileName; }

    // The outcome of the last operation; the writer and its field stream write into it.
    FbxStatus& GetStatus() { return mStatus; }
    const FbxStatus& GetStatus() const { return mStatus; }

protected:
    FbxIOBase(FbxManager& pManager, const char* pName);
    void Construct(const FbxObject* pFrom) override;

    void SetFileName(const char* pFileName) { mFileName = pFileName != nullptr ? pFileName : ""; }

private:
    std::string mFileName;
    FbxStatus mStatus;
};

}  // namespace vkfbx
