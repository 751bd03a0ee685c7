// The base of animation curves: what every kind of curve answers, whatever holds its keys.
#pragma once

#include "core/fbxobject.h"
#include "core/fbxtime.h"
#include "core/fbxtimespan.h"

namespace vkfbx {

class FbxAnimCurveBase : public FbxObject {
    VKFBX_ABSTRACT_OBJECT_DECLARE(FbxAnimCurveBase, FbxObject)

    virtual int KeyGetCount() const = 0;
    // (time of the first key, time of the last key); false, leaving `span` alone, for a
    // curve of fewer than two keys.
    virtual bool GetTimeInterval(FbxTimeSpan& span) const = 0;
    // The value at `time`.
    virtual float Evaluate(FbxTime time) const = 0;

protected:
    FbxAnimCurveBase(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
};

}  // namespace vkfbx
