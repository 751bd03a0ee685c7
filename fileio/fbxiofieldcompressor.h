// Which deflate encoder writes the zlib streams of compressed binary arrays.
#pragma once

namespace vkfbx {

// zlib is the default: every reader's inflater has met its streams for years, while some
// readers have mis-decoded streams of other encoders, so libdeflate (faster, see
// FbxIOFieldLibdeflate) and ISA-L (fastest, chunked and threaded like zlib, see
// FbxIOFieldIsal) are for hosts that know their readers. The values are the ones of the C
// interface.
enum EFbxIOFieldCompressor {
    eZlibCompressor = 0,
    eLibdeflateCompressor = 1,
    eIsalCompressor = 2,
};

}  // namespace vkfbx
