// What a file header records beyond the stream's own state: the file version chosen by the
// writer and the optional default render resolution.
#pragma once

#include <string>

namespace vkfbx {

struct FbxDefaultRenderResolution {
    bool mIsOK = false;           // True when a resolution was set; nothing is written otherwise.
    std::string mCameraName;      // Name of the camera the resolution belongs to.
    std::string mResolutionMode;  // Resolution mode text.
    double mResolutionW = 0.0;    // Width in pixels.
    double mResolutionH = 0.0;    // Height in pixels.
};

struct FbxIOFileHeaderInfo {
    int mFileVersion = 0;                                 // File version number, e.g. 6100.
    FbxDefaultRenderResolution mDefaultRenderResolution;  // Written as "CurrentCameraResolution".
};

}  // namespace vkfbx
