/*
 * Writes a node's shading and culling modes as stream fields, after two local helpers have turned
 * them into a character and a text.
 */
#include "fileio/fbxmodelshadingfields.h"

#include "fileio/fbxio.h"
#include "scene/fbxnode.h"

namespace vkfbx {
namespace {

// 0 for hard shading and unknown modes, which write no "Shading" field.
char ShadingCharacter(FbxNode::EShadingMode pMode) {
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

const char* CullingText(int pCullingType) {
    switch (pCullingType) {
        case 1:
            return "CullingOnCCW";
        case 2:
            return "CullingOnCW";
        default:
            return "CullingOff";
    }
}

}  // namespace

void FbxWriteModelShadingFields(FbxIO& pStream, const FbxNode& pNode) {
    // A zero character counts as false, so the field is left out for modes without a letter.
    if (const char shading = ShadingCharacter(pNode.GetShadingMode())) {
        pStream.FieldWriteCH("Shading", shading);
    }
    // Written in every case, since CullingText falls back to "CullingOff" and never returns null.
    pStream.FieldWriteS("Culling", CullingText(static_cast<int>(pNode.GetCullingType())));
}

}  // namespace vkfbx
