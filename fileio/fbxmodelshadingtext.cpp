/*
 * Translates shading modes and culling types into the characters and texts of model records. Both
 * functions are plain lookups without state, and their default branches catch values that have no
 * entry of their own.
 */
#include "fileio/fbxmodelshadingtext.h"

namespace vkfbx {

char FbxShadingCharacter(FbxNode::EShadingMode pMode) {
    switch (pMode) {
        case FbxNode::eWireFrame:
            return 'W';
        case FbxNode::eFlatShading:
            return 'F';
        case FbxNode::eLightShading:
            return 'Y';
        case FbxNode::eTextureShading:
            return 'T';
        case FbxNode::eFullShading:
            return 'U';
        default:
            return 0;
    }
}

const char* FbxCullingText(int pCullingType) {
    switch (pCullingType) {
        case 1:
            return "CullingOnCCW";
        case 2:
            return "CullingOnCW";
        default:
            return "CullingOff";
    }
}

}  // namespace vkfbx
