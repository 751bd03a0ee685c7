/*
 * Sets up the colour property shared by the attribute kinds and finds an attribute's nodes by
 * querying its destination links, so it keeps no node list.
 */
#include "scene/fbxnodeattribute.h"

#include "scene/fbxnode.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxNodeAttribute);

void FbxNodeAttribute::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    Color.StaticInit(this, sColor, FbxColor3DT, sDefaultColor, forceSet);
}

int FbxNodeAttribute::GetNodeCount() const {
    return GetDstObjectCount<FbxNode>();
}

FbxNode* FbxNodeAttribute::GetNode(int index) const {
    return GetDstObject<FbxNode>(index);
}

}  // namespace vkfbx
