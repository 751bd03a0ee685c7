// The "TypeFlags" field of node attribute bodies, the same in both file forms.
#pragma once

#include <string>
#include <vector>

namespace vkfbx {

class FbxIO;

// One "TypeFlags" field holding pFlags in order; nothing for no flags.
void FbxWriteTypeFlags(FbxIO& pStream, const std::vector<std::string>& pFlags);

}  // namespace vkfbx
