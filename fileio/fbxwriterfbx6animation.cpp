// The "Takes" section of FBX 6.1 files: one "Take" per animation stack (but "Default"), with
// its time spans and, per animated object, a record holding the legacy "Channel" blocks of
// its curve nodes on the stack's first layer. The animation objects themselves are no objects
// of the 6.1 form (the preparation hides them).
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/fbxclasstable.h"
#include "fileio/fbxanimcurvestore.h"
#include "fileio/fbxio.h"
#include "fileio/fbxsourceobjects.h"
#include "fileio/fbxwriterfbx6document.h"
#include "scene/animation/fbxanimcurve.h"
#include "scene/animation/fbxanimcurvenode.h"
#include "scene/animation/fbxanimlayer.h"
#include "scene/animation/fbxanimstack.h"
#include "scene/fbxnode.h"
#include "scene/fbxnodeattribute.h"
#include "scene/fbxscene.h"

namespace vkfbx {
namespace {

// The index order is also the order in which WriteChannels puts these inside the "Transform"
// channel.
constexpr const char* kTransformProperties[] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"};

bool IsOf(const FbxObject& pObject, EFbxBuiltInClass pClass) {
    const FbxClassId classId = FbxGetBuiltInClassId(pClass);
    // A built-in class without a valid id matches no object, so searches for it find nothing.
    return classId.IsValid() && pObject.GetRuntimeClassId().Is(classId);
}

// The take's file name: the name with ".tak", blanks and tabs made underscores.
std::string TakeFileName(const std::string& pName) {
    // The suffix is added before the replacement, so "Walk Fast" becomes "Walk_Fast.tak".
    std::string fileName = pName + ".tak";
    std::replace_if(
        fileName.begin(), fileName.end(), [](char pChar) { return pChar == ' ' || pChar == '\t'; },
        '_');
    return fileName;
}

// Channels without a curve are passed over. A curve node whose curves are all empty has no keys,
// and cannot by itself earn its object a record.
bool HasKeys(const FbxAnimCurveNode& pCurveNode) {
    for (unsigned c = 0; c < pCurveNode.GetChannelsCount(); ++c) {
        const FbxAnimCurve* curve = pCurveNode.GetCurve(static_cast<int>(c));
        if (curve != nullptr && curve->KeyGetCount() > 0) {
            return true;
        }
    }
    return false;
}

// A span from 0 to 0 counts as not set, and CollectTakes computes one instead. An empty span at
// another time, such as 5 to 5, is kept.
bool IsZero(const FbxTimeSpan& pSpan) {
    return pSpan.GetStart().Get() == 0 && pSpan.GetStop().Get() == 0;
}

}  // namespace

// The curve nodes of one layer, by the object whose property they animate.
class FbxWriterFbx6Document::LayerCurves {
public:
    // Turns the layer's list of curve nodes into an index by animated object, so that later
    // lookups need not scan the whole layer. A curve node that drives several properties gets one
    // entry for each of them.
    explicit LayerCurves(const FbxAnimLayer& pLayer) {
        for (int i = 0, count = pLayer.GetCurveNodeCount(); i < count; ++i) {
            FbxAnimCurveNode* curveNode = pLayer.GetCurveNode(i);
            for (int d = 0, destinations = curveNode->GetDstPropertyCount(); d < destinations;
                 ++d) {
                const FbxProperty property = curveNode->GetDstProperty(d);
                // A destination property without an owning object is left out, as no record could
                // be written for it.
                if (const FbxObject* owner = property.GetFbxObject()) {
                    mByObject[owner].push_back({property.GetHierarchicalName(), curveNode});
                }
            }
        }
    }

    // The curve node of pObject's property pName; null when it has none on the layer.
    FbxAnimCurveNode* Find(const FbxObject& pObject, const std::string& pName) const {
        const auto found = mByObject.find(&pObject);
        if (found == mByObject.end()) {
            return nullptr;
        }
        // The names compared are hierarchical ones, as stored by the constructor. When two curve
        // nodes drive the same property, the first in layer order is used.
        for (const Entry& entry : found->second) {
            if (entry.mProperty == pName) {
                return entry.mCurveNode;
            }
        }
        return nullptr;
    }

    // True even when the curve nodes hold no keys, unlike HasKeys.
    bool HasAny(const FbxObject& pObject) const { return mByObject.count(&pObject) != 0; }

    // Some curve node of pObject on the layer has a curve with keys.
    bool HasKeys(const FbxObject& pObject) const {
        const auto found = mByObject.find(&pObject);
        if (found == mByObject.end()) {
            return false;
        }
        // The name is qualified because the member HasKeys hides the free function of the same
        // name.
        return std::any_of(found->second.begin(), found->second.end(),
                           [](const Entry& pEntry) { return vkfbx::HasKeys(*pEntry.mCurveNode); });
    }

    // Widens pSpan by the key spans of pObject's curves.
    void WidenInterval(const FbxObject& pObject, FbxTimeSpan& pSpan) const {
        const auto found = mByObject.find(&pObject);
        if (found != mByObject.end()) {
            for (const Entry& entry : found->second) {
                entry.mCurveNode->GetAnimationInterval(pSpan);
            }
        }
    }

private:
    struct Entry {
        std::string mProperty;
        FbxAnimCurveNode* mCurveNode;
    };
    // Keys and curve nodes are borrowed pointers into the scene. The index is therefore built
    // where it is needed and must not outlive the objects or a change of their connections.
    std::unordered_map<const FbxObject*, std::vector<Entry>> mByObject;
};

// Fills mTakes, which WriteTakesSection and WriteSummaryTakes both read, so it has to run before
// them. Settling the spans once here keeps the two lists in agreement, and clearing first lets a
// repeated call start without duplicates.
void FbxWriterFbx6Document::CollectTakes() {
    mTakes.clear();
    if (mScene == nullptr) {
        return;
    }
    FbxSourceObjects(*mScene).ForEach([&](FbxObject& pObject) {
        if (!IsOf(pObject, EFbxBuiltInClass::eAnimStack)) {
            return;
        }
        // The cast relies on the class test just above.
        auto& stack = static_cast<FbxAnimStack&>(pObject);
        if (std::string(stack.GetName()) == "Default") {
            return;
        }
        Take take;
        take.mStack = &stack;
        take.mName = stack.GetName();
        take.mDescription = stack.Description.Get();
        take.mLocal = stack.GetLocalTimeSpan();
        take.mReference = stack.GetReferenceTimeSpan();
        // Each span is replaced on its own: with a local span of 0 to 0 and a reference span of 0
        // to 2 seconds, only the local one is computed. AnimationInterval indexes the layer and
        // visits every node, so it runs at most once per stack and not at all when both spans are
        // set.
        if (IsZero(take.mLocal) || IsZero(take.mReference)) {
            const FbxTimeSpan computed = AnimationInterval(stack);
            if (IsZero(take.mLocal)) {
                take.mLocal = computed;
            }
            if (IsZero(take.mReference)) {
                take.mReference = computed;
            }
        }
        mTakes.push_back(std::move(take));
    });
}

FbxTimeSpan FbxWriterFbx6Document::AnimationInterval(const FbxAnimStack& pStack) const {
    // The span starts inverted, so the first key span sets both ends and later ones can only widen
    // it. Keys over 1 to 3 seconds and 2 to 5 seconds give 1 to 5 seconds.
    FbxTimeSpan span(FbxTime::Infinite(), FbxTime::MinusInfinite());
    const FbxAnimLayer* layer = pStack.GetLayer(0);
    if (layer != nullptr && mScene != nullptr) {
        const LayerCurves curves(*layer);
        // Nodes and their attributes are the only objects asked. A layer that animates just a
        // material leaves the span inverted and gets the fallback below.
        for (int i = 0, count = mScene->GetNodeCount(); i < count; ++i) {
            const FbxNode* node = mScene->GetNode(i);
            curves.WidenInterval(*node, span);
            if (const FbxNodeAttribute* attribute = node->GetNodeAttribute()) {
                curves.WidenInterval(*attribute, span);
            }
        }
    }
    // Still inverted means that no key was found, or that there was no layer or scene. The take
    // then gets 0 to 1 second rather than infinite ends.
    if (span.GetStop() < span.GetStart()) {
        FbxTime second;
        second.SetSecondDouble(1.0);
        span = FbxTimeSpan(FbxTime(0), second);
    }
    return span;
}

// Needs a scene and the takes gathered by CollectTakes; WriteSummaryTakes, in contrast, also works
// without a scene.
void FbxWriterFbx6Document::WriteTakesSection() {
    mStream.WriteComments("Takes and animation section");
    mStream.WriteComments(std::string(52, '-'));
    mStream.WriteComments("");
    mStream.FieldWriteBegin("Takes");
    mStream.FieldWriteBlockBegin();
    // The active stack's name is written as it stands, even if it is "Default", which has no
    // "Take" record.
    mStream.FieldWriteS("Current", mScene->ActiveAnimStackName.Get());
    for (const Take& take : mTakes) {
        // A failure ends the loop but not the method, so the block and field opened above are
        // still closed in pairs.
        if (Failed()) {
            break;
        }
        WriteTake(take);
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx6Document::WriteTake(const Take& pTake) {
    mStream.FieldWriteBegin("Take");
    // The name is a value of the "Take" field itself and so comes before its block.
    mStream.FieldWriteS(pTake.mName);
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteS("FileName", TakeFileName(pTake.mName));
    mStream.FieldWriteTS("LocalTime", pTake.mLocal);
    mStream.FieldWriteTS("ReferenceTime", pTake.mReference);
    if (!pTake.mDescription.empty()) {
        mStream.FieldWriteS("Comments", pTake.mDescription);
    }
    // A stack without layer has no animation to write.
    if (const FbxAnimLayer* layer = pTake.mStack->GetLayer(0)) {
        // One index serves the model, texture and material records of this take.
        const LayerCurves curves(*layer);
        mStream.WriteComments("");
        mStream.WriteComments("Models animation");
        mStream.WriteComments(std::string(52, '-'));
        for (int i = 0, count = mScene->GetNodeCount(); i < count; ++i) {
            FbxNode* node = mScene->GetNode(i);
            const FbxNodeAttribute* attribute = node->GetNodeAttribute();
            // The root node gets no record even when it is animated. A node that has no keys
            // itself is still written when its attribute has some, because the attribute's
            // channels go into the node's "Model" record.
            if (node == mRootNode ||
                !(curves.HasKeys(*node) || (attribute != nullptr && curves.HasKeys(*attribute)))) {
                continue;
            }
            WriteAnimatedObject("Model", *node, attribute, curves);
        }
        // These headings are written whether or not any record follows them.
        mStream.WriteComments("Generic nodes animation");
        mStream.WriteComments("Textures animation");
        WriteAnimatedObjectsOf(EFbxBuiltInClass::eTexture, "Texture", curves);
        mStream.WriteComments("Materials animation");
        mStream.WriteComments("");
        WriteAnimatedObjectsOf(EFbxBuiltInClass::eSurfaceMaterial, "Material", curves);
        mStream.WriteComments("Constraints animation");
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx6Document::WriteAnimatedObjectsOf(EFbxBuiltInClass pClass, const char* pRecord,
                                                   const LayerCurves& pCurves) {
    FbxSourceObjects(*mScene).ForEach([&](FbxObject& pObject) {
        // Objects whose curves are all empty are dropped here. Those that pass have no attribute
        // to merge, hence the null argument.
        if (IsOf(pObject, pClass) && pCurves.HasKeys(pObject)) {
            WriteAnimatedObject(pRecord, pObject, nullptr, pCurves);
        }
    });
}

// Puts up to two objects into one record under the name of the first: the channels of pObject come
// first, then those of pAttribute. For a node this places its transform ahead of, say, an animated
// property of its camera.
void FbxWriterFbx6Document::WriteAnimatedObject(const char* pRecord, const FbxObject& pObject,
                                                const FbxObject* pAttribute,
                                                const LayerCurves& pCurves) {
    mStream.FieldWriteBegin(pRecord);
    mStream.FieldWriteS(pObject.GetNameWithNameSpacePrefix());
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteD("Version", 1.1);
    WriteChannels(pObject, pCurves);
    if (pAttribute != nullptr) {
        WriteChannels(*pAttribute, pCurves);
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxWriterFbx6Document::WriteChannels(const FbxObject& pObject, const LayerCurves& pCurves) {
    // Typical for a record in which only the node or only the attribute is animated; leaving here
    // saves a walk over all properties.
    if (!pCurves.HasAny(pObject)) {
        return;
    }
    FbxAnimCurveNode* transform[3] = {};
    for (int i = 0; i < 3; ++i) {
        transform[i] = pCurves.Find(pObject, kTransformProperties[i]);
    }
    // One animated transform property is enough for the block, and empty slots are skipped: with
    // rotation alone, the block holds a single channel. Keys are not checked again, so a curve
    // node without keys is written too once its object has been chosen.
    if (transform[0] != nullptr || transform[1] != nullptr || transform[2] != nullptr) {
        mStream.FieldWriteBegin("Channel");
        mStream.FieldWriteS("Transform");
        mStream.FieldWriteBlockBegin();
        for (FbxAnimCurveNode* curveNode : transform) {
            if (curveNode != nullptr) {
                WriteLegacyChannel(*curveNode);
            }
        }
        mStream.FieldWriteBlockEnd();
        mStream.FieldWriteEnd();
    }
    // Walking the properties instead of the index makes the channels follow the object's property
    // order, not the order of connections on the layer.
    for (FbxProperty property = pObject.GetFirstProperty(); property.IsValid();
         property = pObject.GetNextProperty(property)) {
        const std::string name = property.GetHierarchicalName();
        // These were written in the "Transform" block and would otherwise appear twice.
        if (name == kTransformProperties[0] || name == kTransformProperties[1] ||
            name == kTransformProperties[2]) {
            continue;
        }
        if (FbxAnimCurveNode* curveNode = pCurves.Find(pObject, name)) {
            WriteLegacyChannel(*curveNode);
        }
    }
}

// Borrows the legacy form of the curve node just long enough to store it. The release must come
// after the store, since the legacy pointer is not to be used beyond it, and it happens even when
// no legacy form was returned.
void FbxWriterFbx6Document::WriteLegacyChannel(FbxAnimCurveNode& pCurveNode) {
    if (const KFCurveNode* legacy = pCurveNode.GetKFCurveNode()) {
        FbxAnimCurveStore::StoreCurveNode(mStream, *legacy);
    }
    pCurveNode.ReleaseKFCurveNode();
}

// Writes the short list of takes: names, comments and spans, without file names or channels.
// Without a scene, "Current" is an empty string and CollectTakes has left no takes to list.
void FbxWriterFbx6Document::WriteSummaryTakes() {
    mStream.FieldWriteBegin("Takes");
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteI("Version", 101);
    mStream.FieldWriteS("Current",
                        mScene != nullptr ? mScene->ActiveAnimStackName.Get() : std::string());
    for (const Take& take : mTakes) {
        mStream.FieldWriteBegin("Take");
        mStream.FieldWriteS(take.mName);
        mStream.FieldWriteBlockBegin();
        // As in WriteTake, an empty description leaves the field out, but here the comment goes
        // before the spans instead of after them.
        if (!take.mDescription.empty()) {
            mStream.FieldWriteS("Comments", take.mDescription);
        }
        mStream.FieldWriteTS("LocalTime", take.mLocal);
        mStream.FieldWriteTS("ReferenceTime", take.mReference);
        mStream.FieldWriteBlockEnd();
        mStream.FieldWriteEnd();
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

}  // namespace vkfbx
