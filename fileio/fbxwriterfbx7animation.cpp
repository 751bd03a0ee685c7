// The animation part of FBX 7 files: which animation objects "Objects" carries and in what
// order, the "AnimationCurve" record with its keys, and the "Take" records of "Takes". Stacks,
// layers and curve nodes are a header and their properties (the generic record).
#include <algorithm>
#include <string>

#include "fileio/fbxanimcurvestore.h"
#include "fileio/fbxio.h"
#include "fileio/fbxwriterfbx7.h"
#include "fileio/fbxwriterfbx7document.h"
#include "scene/animation/fbxanimcurve.h"
#include "scene/animation/fbxanimcurvenode.h"
#include "scene/animation/fbxanimlayer.h"
#include "scene/animation/fbxanimstack.h"
#include "scene/animation/kfcurve.h"
#include "scene/fbxglobalsettings.h"
#include "scene/fbxscene.h"

namespace vkfbx {
namespace {

bool HasProgressiveClamp(const KFCurve& pCurve) {
    constexpr std::uint32_t kProgressive = KFCurveFlags::eTangentGenericTimeIndependent |
                                           KFCurveFlags::eTangentGenericClampProgressive;
    for (int i = 0; i < pCurve.KeyGetCount(); ++i) {
        if ((pCurve.KeyGetAttr(i).mFlags & kProgressive) == kProgressive) {
            return true;
        }
    }
    return false;
}

// 7.1 readers do not know progressive clamping: such keys are written as user tangents with
// the slopes the curve has there.
void ConvertProgressiveClamp(const KFCurve& pSource, KFCurve& pCopy) {
    constexpr std::uint32_t kProgressive = KFCurveFlags::eTangentGenericTimeIndependent |
                                           KFCurveFlags::eTangentGenericClampProgressive;
    pCopy.CopyFrom(pSource);
    pCopy.KeyModifyBegin();
    for (int i = 0; i < pCopy.KeyGetCount(); ++i) {
        const KFCurveKeyAttrValues& attr = pSource.KeyGetAttr(i);
        if ((attr.mFlags & kProgressive) != kProgressive) {
            continue;
        }
        double left = 0.0;
        double right = 0.0;
        pSource.KeyGetDerivatives(i, left, right);
        KFCurveKeyAttrValues user = attr;
        user.mFlags = (attr.mFlags & ~KFCurveFlags::eTangentMask) | KFCurveFlags::eTangentUser;
        user.mData[0] = static_cast<float>(right);
        pCopy.KeyAttrSet(i, user);
        if (i > 0) {
            KFCurveKeyAttrValues previous = pCopy.KeyGetAttr(i - 1);
            previous.mData[1] = static_cast<float>(left);
            pCopy.KeyAttrSet(i - 1, previous);
        }
    }
    pCopy.KeyModifyEnd();
}

// The span of all curve nodes of all layers of the stack, from an empty span; false when no
// curve of two keys or more widened it.
bool StackInterval(const FbxAnimStack& pStack, FbxTimeSpan& pSpan) {
    // The inverted span lets the first real interval set both ends. It stays inverted if nothing
    // widens it, which WriteTake checks for.
    pSpan.Set(FbxTime::Infinite(), FbxTime::MinusInfinite());
    bool found = false;
    for (int l = 0, layers = pStack.GetLayerCount(); l < layers; ++l) {
        const FbxAnimLayer& layer = *pStack.GetLayer(l);
        for (int n = 0, nodes = layer.GetCurveNodeCount(); n < nodes; ++n) {
            // The call stands left of the "or" so that it runs for each curve node, even after one
            // has been found.
            found = layer.GetCurveNode(n)->GetAnimationInterval(pSpan) || found;
        }
    }
    return found;
}

// Asks just for curve nodes, not for keys, so a stack can pass here and still have no interval.
bool HasCurveNodes(const FbxAnimStack& pStack) {
    for (int l = 0, layers = pStack.GetLayerCount(); l < layers; ++l) {
        if (pStack.GetLayer(l)->GetCurveNodeCount() > 0) {
            return true;
        }
    }
    return false;
}

std::string TakeFileName(const std::string& pName) {
    std::string file = pName + ".tak";
    std::replace_if(
        file.begin(), file.end(), [](char pChar) { return pChar == ' ' || pChar == '\t'; }, '_');
    return file;
}

}  // namespace

// The order of the Plan calls is the order of the kinds: stacks, curves, curve nodes, layers. The
// entries of pCurves must be animation curves, as they are cast unchecked; those with keys keep
// their relative order.
void FbxWriterFbx7Document::PlanAnimation(std::vector<FbxObject*>& pStacks,
                                          std::vector<FbxObject*>& pCurves,
                                          std::vector<FbxObject*>& pCurveNodes,
                                          std::vector<FbxObject*>& pLayers) {
    Plan(pStacks, ERecordKind::eAnimStack, true);
    // A curve without keys has nothing to say: it gets no record, and so no connection.
    std::vector<FbxObject*> keyed;
    keyed.reserve(pCurves.size());
    for (FbxObject* object : pCurves) {
        if (static_cast<const FbxAnimCurve*>(object)->KeyGetCount() > 0) {
            keyed.push_back(object);
        }
    }
    Plan(keyed, ERecordKind::eAnimCurve, true);
    Plan(pCurveNodes, ERecordKind::eAnimCurveNode, true);
    Plan(pLayers, ERecordKind::eAnimLayer, true);
}

void FbxWriterFbx7Document::WriteAnimCurve(const FbxObject& pObject) {
    const auto& curve = static_cast<const FbxAnimCurve&>(pObject);
    const KFCurve* keys = curve.GetKFCurve();
    WriteObjectHeader(pObject, pObject.GetTypeName());
    mStream.FieldWriteBlockBegin();
    WriteObjectPropertyBlock(pObject);
    if (keys != nullptr) {
        const FbxFormatProfile& profile = mWriter.GetProfile();
        if (!profile.mProgressiveClampKeys && HasProgressiveClamp(*keys)) {
            KFCurve converted;
            ConvertProgressiveClamp(*keys, converted);
            FbxAnimCurveStore::Store(mStream, converted, profile.mAnimationKeyVersion, false);
        } else {
            // The scene's curve outlives the section (copies made for the write are
            // destroyed only after it is closed, see FbxWriterFbx7::WriteDocument).
            FbxAnimCurveStore::Store(mStream, *keys, profile.mAnimationKeyVersion, false, true);
        }
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

// Writes the name, file name and time spans of one stack; a stack named "Default" gets no record.
void FbxWriterFbx7Document::WriteTake(const FbxObject& pObject) {
    const auto& stack = static_cast<const FbxAnimStack&>(pObject);
    const std::string name = stack.GetName();
    if (name == "Default") {
        return;
    }
    FbxTimeSpan interval;
    // A stack with curve nodes takes its span from them, one without takes the scene's timeline
    // span. The result of StackInterval can be ignored because a span that nothing widened is
    // caught by the next check.
    if (HasCurveNodes(stack)) {
        StackInterval(stack, interval);
    } else if (const FbxGlobalSettings* settings = mScene->GetGlobalSettings()) {
        interval = settings->GetTimelineDefaultTimeSpan();
    }
    // Curves with a single key each, for example, leave the stop before the start; the take then
    // runs from 0 to one second.
    if (interval.GetStop() < interval.GetStart()) {
        interval.Set(FbxTime(0), FbxTime(kFbxTicksPerSecond));
    }
    // The computed span replaces the stack's own only if both ends are at their defaults. Setting
    // just the start or just the stop is enough to keep the stack's span, and local and reference
    // times are judged separately.
    const bool localDefault = FbxProperty::HasDefaultValue(stack.LocalStart) &&
                              FbxProperty::HasDefaultValue(stack.LocalStop);
    const bool referenceDefault = FbxProperty::HasDefaultValue(stack.ReferenceStart) &&
                                  FbxProperty::HasDefaultValue(stack.ReferenceStop);
    mStream.FieldWriteBegin("Take");
    mStream.FieldWriteS(name);
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteS("FileName", TakeFileName(name));
    mStream.FieldWriteTS("LocalTime", localDefault ? interval : stack.GetLocalTimeSpan());
    mStream.FieldWriteTS("ReferenceTime",
                         referenceDefault ? interval : stack.GetReferenceTimeSpan());
    const std::string description = stack.Description.Get();
    if (!description.empty()) {
        mStream.FieldWriteS("Comments", description);
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

}  // namespace vkfbx
