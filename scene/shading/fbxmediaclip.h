// The base of media objects that hold a file: its path, the path relative to the file being
// written, and play settings that nothing on the export road changes.
#pragma once

#include <string>

#include "core/fbxobject.h"
#include "core/fbxvectortemplate.h"

namespace vkfbx {

class FbxMediaClip : public FbxObject {
    VKFBX_OBJECT_DECLARE(FbxMediaClip, FbxObject)

    static constexpr const char* sPath = "Path";
    static constexpr const char* sRelPath = "RelPath";

    // Sets "Path" when pPath differs from it; false for a null or empty path.
    virtual bool SetFileName(const char* path);
    // Sets "RelPath" likewise.
    virtual bool SetRelativeFileName(const char* path);
    std::string GetFileName() const { return Path.Get(); }
    std::string GetRelativeFileName() const { return RelPath.Get(); }

    // None animatable; all eStatic.
    FbxPropertyT<FbxString> Path;       // "Path" ("XRefUrl"): ""
    FbxPropertyT<FbxString> RelPath;    // "RelPath" ("XRefUrl"): ""
    FbxPropertyT<FbxDouble3> Color;     // "Color" ("Color"): 0.8, 0.8, 0.8
    FbxPropertyT<FbxTime> ClipIn;       // "ClipIn" ("Time"): 0
    FbxPropertyT<FbxTime> ClipOut;      // "ClipOut" ("Time"): 0
    FbxPropertyT<FbxTime> Offset;       // "Offset" ("Time"): 0
    FbxPropertyT<FbxDouble> PlaySpeed;  // "PlaySpeed" ("Number"): 0
    FbxPropertyT<FbxBool> FreeRunning;  // "FreeRunning" ("Bool"): false
    FbxPropertyT<FbxBool> Loop;         // "Loop" ("Bool"): false
    FbxPropertyT<FbxBool> Mute;         // "Mute" ("Bool"): false
    FbxPropertyT<FbxEnum> AccessMode;   // "AccessMode" ("Enum"; "Disk", "Memory", "DiskAsync"): 0

protected:
    FbxMediaClip(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
    void ConstructProperties(bool forceSet) override;
};

}  // namespace vkfbx
