/*
 * Registers a take's description and its four time properties, then answers span and layer queries
 * straight from those properties and the connected source objects, with no copy kept here.
 */
#include "scene/animation/fbxanimstack.h"

#include "scene/animation/fbxanimlayer.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxAnimStack);

void FbxAnimStack::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    // One default-constructed time serves all four properties, so each span starts and stops at
    // the same instant by default.
    const FbxTime zero;
    Description.StaticInit(this, "Description", FbxStringDT, FbxString(), forceSet);
    LocalStart.StaticInit(this, "LocalStart", FbxTimeDT, zero, forceSet);
    LocalStop.StaticInit(this, "LocalStop", FbxTimeDT, zero, forceSet);
    ReferenceStart.StaticInit(this, "ReferenceStart", FbxTimeDT, zero, forceSet);
    ReferenceStop.StaticInit(this, "ReferenceStop", FbxTimeDT, zero, forceSet);
}

FbxTimeSpan FbxAnimStack::GetLocalTimeSpan() const {
    return FbxTimeSpan(LocalStart.Get(), LocalStop.Get());
}

FbxTimeSpan FbxAnimStack::GetReferenceTimeSpan() const {
    return FbxTimeSpan(ReferenceStart.Get(), ReferenceStop.Get());
}

int FbxAnimStack::GetLayerCount() const {
    return GetSrcObjectCount<FbxAnimLayer>();
}

FbxAnimLayer* FbxAnimStack::GetLayer(int index) const {
    // Only negative indices are stopped here; one past the last layer goes on to GetSrcObject.
    return index >= 0 ? GetSrcObject<FbxAnimLayer>(index) : nullptr;
}

}  // namespace vkfbx
