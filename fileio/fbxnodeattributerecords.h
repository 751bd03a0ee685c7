// The records of node attributes, shared by both writers: one row per attribute kind the
// library writes, with where its "TypeFlags" come from and which body follows them. A kind
// without a row is written with its properties only (and as a null in 6.1 node records).
//
// A new kind of node attribute is a new row here, its body in each writer's switch on mBody,
// and its scene class.
#pragma once

#include "scene/fbxnodeattribute.h"

namespace vkfbx {

class FbxIO;

struct FbxNodeAttributeRecord {
    enum ETypeFlags {
        eNoFlags,
        eOwnFlags,   // The attribute's own flags ("Null").
        eNodeFlags,  // The flags of the node holding it; none without node.
    };
    enum EBody {
        eNoBody,
        eMeshBody,   // Control points, polygons and layer elements.
        eShapeBody,  // A blend shape target's points and normals.
        eCameraBody, // The camera's placement and display fields (fbxcameralightfields.h).
        eLightBody,  // The light's geometry version (fbxcameralightfields.h).
    };

    FbxNodeAttribute::EType mType;
    ETypeFlags mTypeFlags;
    EBody mBody;
    bool mKnown;  // Written as its kind (6.1 node records name it); false for the default row.
};

// The row of a kind; kinds the library does not write give a row of no flags, no body and
// mKnown false.
const FbxNodeAttributeRecord& FbxNodeAttributeRecordOf(FbxNodeAttribute::EType pType);

// The "TypeFlags" field of pAttribute as its row says; a skeleton of a type outside the
// known ones has none.
void FbxWriteAttributeTypeFlags(FbxIO& pStream, const FbxNodeAttribute& pAttribute);

}  // namespace vkfbx
