// What a node is: the base of skeletons, nulls, meshes and the other attribute kinds. An
// attribute is a source object of the nodes that use it; several nodes may share one.
#pragma once

#include "core/fbxobject.h"
#include "core/fbxproperty.h"

namespace vkfbx {

class FbxNode;

class FbxNodeAttribute : public FbxObject {
    VKFBX_OBJECT_DECLARE(FbxNodeAttribute, FbxObject)

    // The kinds of attribute; the values are fixed by the writers' dispatch.
    enum EType {
        eUnknown,
        eNull,
        eMarker,
        eSkeleton,
        eMesh,
        eNurbs,
        ePatch,
        eCamera,
        eCameraStereo,
        eCameraSwitcher,
        eLight,
        eOpticalReference,
        eOpticalMarker,
        eNurbsCurve,
        eTrimNurbsSurface,
        eBoundary,
        eNurbsSurface,
        eShape,
        eLODGroup,
        eSubDiv,
        eCachedEffect,
        eLine
    };

    static constexpr const char* sColor = "Color";
    static constexpr FbxDouble3 sDefaultColor{0.8, 0.8, 0.8};

    virtual EType GetAttributeType() const { return eUnknown; }

    // The nodes that use this attribute (its destination objects of class FbxNode), in link
    // order; GetNode is null out of range.
    int GetNodeCount() const;
    FbxNode* GetNode(int index = 0) const;

    // "Color" ("Color", eStatic): (0.8, 0.8, 0.8).
    FbxPropertyT<FbxDouble3> Color;

protected:
    FbxNodeAttribute(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
    void ConstructProperties(bool forceSet) override;
};

}  // namespace vkfbx
