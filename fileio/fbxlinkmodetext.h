// The "Mode" field of cluster "Deformer" records, the same in both file forms.
#pragma once

#include "scene/geometry/fbxcluster.h"

namespace vkfbx {

// "Additive" or "Total1"; null for the normalized mode, which writes no "Mode" field.
const char* FbxLinkModeText(FbxCluster::ELinkMode pMode);

}  // namespace vkfbx
