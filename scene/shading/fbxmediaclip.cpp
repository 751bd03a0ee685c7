/*
 * Sets up the properties of a media clip and stores its two paths in them. ConstructProperties
 * gives each property its name, type and default; the setters then write "Path" and "RelPath"
 * independently of each other.
 */
#include "scene/shading/fbxmediaclip.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxMediaClip);

void FbxMediaClip::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    Path.StaticInit(this, sPath, FbxXRefUrlDT, FbxString(), forceSet);
    RelPath.StaticInit(this, sRelPath, FbxXRefUrlDT, FbxString(), forceSet);
    Color.StaticInit(this, "Color", FbxColor3DT, FbxDouble3(0.8, 0.8, 0.8), forceSet);
    ClipIn.StaticInit(this, "ClipIn", FbxTimeDT, FbxTime(0), forceSet);
    ClipOut.StaticInit(this, "ClipOut", FbxTimeDT, FbxTime(0), forceSet);
    Offset.StaticInit(this, "Offset", FbxTimeDT, FbxTime(0), forceSet);
    PlaySpeed.StaticInit(this, "PlaySpeed", FbxDoubleDT, 0.0, forceSet);
    FreeRunning.StaticInit(this, "FreeRunning", FbxBoolDT, false, forceSet);
    Loop.StaticInit(this, "Loop", FbxBoolDT, false, forceSet);
    Mute.StaticInit(this, "Mute", FbxBoolDT, false, forceSet);
    AccessMode.StaticInit(this, "AccessMode", FbxEnumDT, 0, forceSet);
    // The names go in only when forceSet is true. Their order matters: the default 0 set above
    // stands for "Disk", the first one added.
    if (forceSet) {
        AccessMode.AddEnumValue("Disk");
        AccessMode.AddEnumValue("Memory");
        AccessMode.AddEnumValue("DiskAsync");
    }
}

bool FbxMediaClip::SetFileName(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        return false;
    }
    // An equal path skips the write but still returns true, so false means only a null or empty
    // argument.
    if (Path.Get() != path) {
        Path.Set(FbxString(path));
    }
    return true;
}

bool FbxMediaClip::SetRelativeFileName(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        return false;
    }
    if (RelPath.Get() != path) {
        RelPath.Set(FbxString(path));
    }
    return true;
}

}  // namespace vkfbx
