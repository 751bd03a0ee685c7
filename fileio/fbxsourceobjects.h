// The source objects of an object (or of one of its properties) in connection order, read
// straight from its connection point. The writers walk the members of documents with tens of
// thousands of objects; this skips building a criterion and a filtered view per step.
#pragma once

#include "core/fbxconnectionpoint.h"
#include "core/fbxobject.h"
#include "core/fbxproperty.h"
#include "core/fbxpropertypage.h"

namespace vkfbx {

class FbxSourceObjects {
public:
    explicit FbxSourceObjects(const FbxProperty& pProperty)
        : mPoint(pProperty.IsValid() ? pProperty.GetHandle().GetPage()->GetConnectionPoint(
                                           pProperty.GetHandle().GetId())
                                     : nullptr) {}
    explicit FbxSourceObjects(const FbxObject& pObject) : FbxSourceObjects(pObject.RootProperty) {}

    // Sources of any kind; object sources are those whose point is an object's root.
    int GetSourceCount() const { return mPoint != nullptr ? mPoint->GetSrcCount() : 0; }
    // The object whose root is source pIndex, or null when that source is a plain property.
    FbxObject* GetObjectAt(int pIndex) const {
        const FbxConnectionPoint* source = mPoint->GetSrc(pIndex);
        return source != nullptr && source->IsRoot() ? source->GetObject() : nullptr;
    }

    // Calls pVisit for every source object, in connection order.
    template <class F>
    void ForEach(F&& pVisit) const {
        for (int i = 0, count = GetSourceCount(); i < count; ++i) {
            if (FbxObject* object = GetObjectAt(i)) {
                pVisit(*object);
            }
        }
    }

private:
    const FbxConnectionPoint* mPoint;
};

}  // namespace vkfbx
