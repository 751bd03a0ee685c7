// The animation calls: one stack with a "Base Layer" per clip, the translation, rotation and
// scaling curves of each animated frame with their keys, the Euler filter over the rotation
// curves, and the weight curves of blend shape channels.
#include <array>
#include <cmath>
#include <initializer_list>
#include <new>

#include "VelkorFBXNative.h"
#include "api/vkfbxanimcontext.h"
#include "api/vkfbxcontext.h"
#include "api/vkfbxhandles.h"
#include "core/fbxtime.h"
#include "scene/animation/fbxanimcurve.h"
#include "scene/animation/fbxanimcurvefilterunroll.h"
#include "scene/animation/fbxanimlayer.h"
#include "scene/animation/fbxanimstack.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"
#include "scene/geometry/fbxblendshape.h"
#include "scene/geometry/fbxblendshapechannel.h"
#include "scene/geometry/fbxmesh.h"

using namespace vkfbx;

// The calls pass state to one another through the context, so their order matters. Preparing a
// stack sets the current layer, loading a frame's curves on that layer sets the nine curve
// pointers, and the begin, key, end and filter calls then act on whatever those pointers hold.
// Blend shapes follow a second path: the channel count query selects the mesh and its deformer,
// the name match lets the host find a channel index, and the begin call selects the weight curve
// that receives keys. A null context makes a call return without effect.
VkFbxAnimContext::VkFbxAnimContext() = default;
// Defined here because the header only forward-declares the filter, and unique_ptr needs the
// complete type to delete it.
VkFbxAnimContext::~VkFbxAnimContext() = default;

namespace {

// Both key paths check the range before coming here. The float is widened as it is: 0.1f becomes
// about 0.1000000015, so its key sits roughly 69 ticks past a tenth of a second, and equal floats
// give equal times.
FbxTime TimeOf(float pSeconds) {
    FbxTime time;
    time.SetSecondDouble(static_cast<double>(pSeconds));
    return time;
}

// Rebuilt from the context on each call, so it reflects the frame loaded last. Entries are null
// until curves are loaded, and callers must test each one.
std::array<FbxAnimCurve*, 9> TransformCurves(const VkFbxAnimContext& pContext) {
    return {pContext.pScalingCurveX,     pContext.pScalingCurveY,     pContext.pScalingCurveZ,
            pContext.pRotationCurveX,    pContext.pRotationCurveY,    pContext.pRotationCurveZ,
            pContext.pTranslationCurveX, pContext.pTranslationCurveY, pContext.pTranslationCurveZ};
}

// One key as the host hands it over: cubic interpolation, automatic tangents, no weights
// beyond the default third, no velocity. A key already at that exact time takes the value.
// That is the attribute KeyAdd gives a key it adds or reuses, so only the value is set.
void AddKey(FbxAnimCurve* pCurve, FbxTime pTime, float pValue) {
    if (pCurve != nullptr) {
        pCurve->KeyAddValue(pTime, pValue);
    }
}

// Key times a file can hold: its tick counts (46,186,158,000 per second) must fit 64 bits,
// which ends a little under 2e8 seconds; beyond 1e8 seconds (three years) nothing is keyed.
constexpr double kMaxKeySeconds = 1e8;

// A key is placed by its time, so a bad key is refused alone and the others stay where they
// are: NaN or infinite times and values have no place on a curve, nor times out of range.
bool IsPlaceableKey(float pTime, std::initializer_list<float> pValues) {
    // The finite test is needed for NaN, which would pass the range test because every comparison
    // with it is false. Negative times are accepted down to the same limit. At 1e8 seconds the
    // tick count is about 4.6e18, half of what a signed 64-bit value holds.
    if (!std::isfinite(pTime) || std::fabs(static_cast<double>(pTime)) > kMaxKeySeconds) {
        return false;
    }
    for (const float value : pValues) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

// The three axes are checked together: (1, 2, NaN) at 0.5 seconds keys no axis, rather than X and
// Y alone. The time is converted once, so all three keys share the same tick.
void AddKeys(FbxAnimCurve* pX, FbxAnimCurve* pY, FbxAnimCurve* pZ, float pTime, float pValueX,
             float pValueY, float pValueZ) {
    if (!IsPlaceableKey(pTime, {pValueX, pValueY, pValueZ})) {
        return;
    }
    const FbxTime time = TimeOf(pTime);
    AddKey(pX, time, pValueX);
    AddKey(pY, time, pValueY);
    AddKey(pZ, time, pValueZ);
}

// The property's own name serves as the curve name, and the final true asks for the curve to be
// created when the layer has none yet.
FbxAnimCurve* LoadCurve(FbxProperty& pProperty, FbxAnimLayer* pLayer, const char* pChannel) {
    return pProperty.GetCurve(pLayer, pProperty.GetNameAsCStr(), pChannel, true);
}

}  // namespace

extern "C" {

VKFBX_API VkFbxAnimContext* VkFbxAnimCreateContext(int32_t pUseEulerFilter) {
    try {
        auto* context = new (std::nothrow) VkFbxAnimContext;
        if (context != nullptr && pUseEulerFilter != 0) {
            // If this allocation fails the context is still returned, and
            // VkFbxAnimApplyEulerFilter then does nothing, as if the filter had not been
            // requested.
            context->pEulerFilter.reset(new (std::nothrow) FbxAnimCurveFilterUnroll);
        }
        return context;
    } catch (...) {
        return nullptr;
    }
}

// Takes the address of the host's pointer so it can be nulled; a second call then deletes null,
// which is harmless. Stack, layer and curves stay with the scene.
VKFBX_API void VkFbxAnimDisposeContext(VkFbxAnimContext** ppAnimContext) {
    if (ppAnimContext == nullptr) {
        return;
    }
    delete *ppAnimContext;
    *ppAnimContext = nullptr;
}

// Each call starts a new clip and makes it current. Curve pointers from the previous clip are left
// in place, so curves must be loaded again before keys are added to the new one.
VKFBX_API void VkFbxAnimPrepareStackAndLayer(VkFbxContext* pContext, VkFbxAnimContext* pAnimContext,
                                             const char* pTakeName) {
    if (pContext == nullptr || pAnimContext == nullptr || pTakeName == nullptr ||
        pContext->pScene == nullptr) {
        return;
    }
    try {
        FbxScene* scene = pContext->pScene;
        FbxAnimStack* stack = FbxAnimStack::Create(scene, pTakeName);
        FbxAnimLayer* layer = FbxAnimLayer::Create(scene, "Base Layer");
        // The context changes only once both objects exist, so a failure leaves the previous clip
        // current.
        if (stack == nullptr || layer == nullptr) {
            return;
        }
        stack->AddMember(layer);
        pAnimContext->pAnimStack = stack;
        pAnimContext->pAnimLayer = layer;
    } catch (...) {
    }
}

VKFBX_API void VkFbxAnimLoadCurves(VkFbxNode* pFrameNode, VkFbxAnimContext* pAnimContext) {
    FbxNode* node = FromHandle(pFrameNode);
    if (node == nullptr || pAnimContext == nullptr) {
        return;
    }
    try {
        FbxAnimLayer* layer = pAnimContext->pAnimLayer;
        // Curves of a node of another scene would tie the objects of two managers together.
        if (layer != nullptr && node->GetScene() != layer->GetScene()) {
            return;
        }
        VkFbxAnimContext& c = *pAnimContext;
        // The scene's root is no frame of the file (no model record holds it), so curves on
        // it would link to nothing; the key calls after it change no curve either.
        const FbxScene* scene = node->GetScene();
        if (scene != nullptr && node == scene->GetRootNode()) {
            for (FbxAnimCurve** curve :
                 {&c.pScalingCurveX, &c.pScalingCurveY, &c.pScalingCurveZ, &c.pRotationCurveX,
                  &c.pRotationCurveY, &c.pRotationCurveZ, &c.pTranslationCurveX,
                  &c.pTranslationCurveY, &c.pTranslationCurveZ}) {
                *curve = nullptr;
            }
            return;
        }
        c.pScalingCurveX = LoadCurve(node->LclScaling, layer, "X");
        c.pScalingCurveY = LoadCurve(node->LclScaling, layer, "Y");
        c.pScalingCurveZ = LoadCurve(node->LclScaling, layer, "Z");
        c.pRotationCurveX = LoadCurve(node->LclRotation, layer, "X");
        c.pRotationCurveY = LoadCurve(node->LclRotation, layer, "Y");
        c.pRotationCurveZ = LoadCurve(node->LclRotation, layer, "Z");
        c.pTranslationCurveX = LoadCurve(node->LclTranslation, layer, "X");
        c.pTranslationCurveY = LoadCurve(node->LclTranslation, layer, "Y");
        c.pTranslationCurveZ = LoadCurve(node->LclTranslation, layer, "Z");
    } catch (...) {
    }
}

// Opens the loaded curves for a batch of keys; VkFbxAnimEndKeyModify must follow before another
// frame is loaded.
VKFBX_API void VkFbxAnimBeginKeyModify(VkFbxAnimContext* pAnimContext) {
    if (pAnimContext == nullptr) {
        return;
    }
    for (FbxAnimCurve* curve : TransformCurves(*pAnimContext)) {
        if (curve != nullptr) {
            curve->KeyModifyBegin();
        }
    }
}

// Closes the curves the context holds now. If another frame were loaded in between, its unopened
// curves would be closed and the first frame's left open.
VKFBX_API void VkFbxAnimEndKeyModify(VkFbxAnimContext* pAnimContext) {
    if (pAnimContext == nullptr) {
        return;
    }
    try {
        for (FbxAnimCurve* curve : TransformCurves(*pAnimContext)) {
            if (curve != nullptr) {
                curve->KeyModifyEnd();
            }
        }
    } catch (...) {
    }
}

// Time is in seconds and the values are stored as given, with no conversion.
VKFBX_API void VkFbxAnimAddScalingKey(VkFbxAnimContext* pAnimContext, float pTime, float pX,
                                      float pY, float pZ) {
    if (pAnimContext == nullptr) {
        return;
    }
    try {
        AddKeys(pAnimContext->pScalingCurveX, pAnimContext->pScalingCurveY,
                pAnimContext->pScalingCurveZ, pTime, pX, pY, pZ);
    } catch (...) {
    }
}

// Angles are keyed as given, so 179 followed by -179 is stored as a step of 358 degrees for a turn
// of 2, until the Euler filter runs.
VKFBX_API void VkFbxAnimAddRotationKey(VkFbxAnimContext* pAnimContext, float pTime, float pX,
                                       float pY, float pZ) {
    if (pAnimContext == nullptr) {
        return;
    }
    try {
        AddKeys(pAnimContext->pRotationCurveX, pAnimContext->pRotationCurveY,
                pAnimContext->pRotationCurveZ, pTime, pX, pY, pZ);
    } catch (...) {
    }
}

VKFBX_API void VkFbxAnimAddTranslationKey(VkFbxAnimContext* pAnimContext, float pTime, float pX,
                                          float pY, float pZ) {
    if (pAnimContext == nullptr) {
        return;
    }
    try {
        AddKeys(pAnimContext->pTranslationCurveX, pAnimContext->pTranslationCurveY,
                pAnimContext->pTranslationCurveZ, pTime, pX, pY, pZ);
    } catch (...) {
    }
}

// Run this after the frame's rotation keys are in, since it works on the keys already on the
// curves.
VKFBX_API void VkFbxAnimApplyEulerFilter(VkFbxAnimContext* pAnimContext, float pFilterPrecision) {
    if (pAnimContext == nullptr || pAnimContext->pEulerFilter == nullptr) {
        return;
    }
    try {
        FbxAnimCurve* curves[3] = {pAnimContext->pRotationCurveX, pAnimContext->pRotationCurveY,
                                   pAnimContext->pRotationCurveZ};
        FbxAnimCurveFilterUnroll& filter = *pAnimContext->pEulerFilter;
        // The filter object is reused for every frame. Reset comes first because it restores
        // default settings and would otherwise discard the tolerance.
        filter.Reset();
        filter.SetQualityTolerance(static_cast<double>(pFilterPrecision));
        // The curves go in together, in X, Y, Z order, because the three angles describe one
        // rotation.
        filter.Apply(curves, 3);
    } catch (...) {
    }
}

// More than a query: it also selects the mesh and blend shape that the match and begin calls use,
// so it must run first for each frame.
VKFBX_API int32_t VkFbxAnimGetCurrentBlendShapeChannelCount(VkFbxAnimContext* pAnimContext,
                                                            VkFbxNode* pFrameNode) {
    FbxNode* node = FromHandle(pFrameNode);
    if (pAnimContext == nullptr || node == nullptr) {
        return 0;
    }
    try {
        FbxMesh* mesh = node->GetMesh();
        // Stored even when null, so a frame without a mesh makes the begin call return early.
        pAnimContext->pBlendShapeMesh = mesh;
        // The channels asked about next are this mesh's: a blend shape of a frame queried
        // before must not answer for it.
        pAnimContext->pBlendShape = nullptr;
        if (mesh == nullptr || mesh->GetDeformerCount(FbxDeformer::eBlendShape) <= 0) {
            return 0;
        }
        // The type filter in GetDeformer is what makes the static_cast valid. Only the first blend
        // shape is used.
        auto* blendShape =
            static_cast<FbxBlendShape*>(mesh->GetDeformer(0, FbxDeformer::eBlendShape));
        pAnimContext->pBlendShape = blendShape;
        return blendShape != nullptr ? blendShape->GetBlendShapeChannelCount() : 0;
    } catch (...) {
        return 0;
    }
}

// Meant for indices from 0 up to the count last returned; a null channel counts as no match.
VKFBX_API bool VkFbxAnimIsBlendShapeChannelMatch(VkFbxAnimContext* pAnimContext,
                                                 int32_t pChannelIndex, const char* pChannelName) {
    if (pAnimContext == nullptr || pAnimContext->pBlendShape == nullptr ||
        pChannelName == nullptr) {
        return false;
    }
    try {
        const FbxBlendShapeChannel* channel =
            pAnimContext->pBlendShape->GetBlendShapeChannel(pChannelIndex);
        return channel != nullptr && channel->GetNameOnly() == pChannelName;
    } catch (...) {
        return false;
    }
}

VKFBX_API void VkFbxAnimBeginBlendShapeAnimCurve(VkFbxAnimContext* pAnimContext,
                                                 int32_t pChannelIndex) {
    if (pAnimContext == nullptr || pAnimContext->pBlendShapeMesh == nullptr ||
        pAnimContext->pAnimLayer == nullptr) {
        return;
    }
    try {
        FbxMesh* mesh = pAnimContext->pBlendShapeMesh;
        FbxAnimLayer* layer = pAnimContext->pAnimLayer;
        FbxAnimCurve* curve = nullptr;
        // A mesh of another export context would tie the objects of two managers together.
        if (mesh->GetScene() == layer->GetScene()) {
            // Deformer index 0 is the same first blend shape the count query selected, so the
            // channel index means the same in both calls.
            FbxProperty weight = mesh->GetShapeChannelProperty(0, pChannelIndex);
            // The channel name is null because the weight is a single number with no X, Y or Z
            // parts.
            curve = weight.GetCurve(layer, FbxBlendShapeChannel::sDeformPercent, nullptr, true);
        }
        // Stored even when null, so that after a failed begin the following keys are dropped
        // instead of landing on the previous channel's curve.
        pAnimContext->pBlendShapeCurve = curve;
        if (curve != nullptr) {
            curve->KeyModifyBegin();
        }
    } catch (...) {
    }
}

// The curve pointer stays set until the next begin call replaces it, so call this once per begin.
VKFBX_API void VkFbxAnimEndBlendShapeAnimCurve(VkFbxAnimContext* pAnimContext) {
    if (pAnimContext == nullptr || pAnimContext->pBlendShapeCurve == nullptr) {
        return;
    }
    try {
        pAnimContext->pBlendShapeCurve->KeyModifyEnd();
    } catch (...) {
    }
}

// The value is a deform percentage stored unscaled, so half weight is passed as 50.
VKFBX_API void VkFbxAnimAddBlendShapeKeyframe(VkFbxAnimContext* pAnimContext, float pTime,
                                              float pValue) {
    if (pAnimContext == nullptr || pAnimContext->pBlendShapeCurve == nullptr ||
        !IsPlaceableKey(pTime, {pValue})) {
        return;
    }
    try {
        FbxAnimCurve* curve = pAnimContext->pBlendShapeCurve;
        const int index = curve->KeyAdd(TimeOf(pTime));
        if (index >= 0) {
            // Unlike AddKey, only value and interpolation are set; tangents and weights stay as
            // KeyAdd left them.
            curve->KeySetValue(index, pValue);
            curve->KeySetInterpolation(index, FbxAnimCurve::eInterpolationCubic);
        }
    } catch (...) {
    }
}

}  // extern "C"
