/*
 * Maps a cluster's link mode to its field text; callers must check for null before writing it.
 */
#include "fileio/fbxlinkmodetext.h"

namespace vkfbx {

const char* FbxLinkModeText(FbxCluster::ELinkMode pMode) {
    switch (pMode) {
        case FbxCluster::eAdditive:
            return "Additive";
        case FbxCluster::eTotalOne:
            return "Total1";
        default:
            return nullptr;
    }
}

}  // namespace vkfbx
