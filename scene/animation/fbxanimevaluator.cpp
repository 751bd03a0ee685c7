#include "scene/animation/fbxanimevaluator.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "scene/animation/fbxanimevalclassic.h"

namespace vkfbx {

VKFBX_ABSTRACT_OBJECT_IMPLEMENT(FbxAnimEvaluator);

namespace {

// The default evaluator of each manager. Managers may live on different threads, so the map
// is locked; each evaluator removes itself when it is destroyed.
std::mutex& DefaultEvaluatorMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<const FbxManager*, FbxAnimEvaluator*>& DefaultEvaluators() {
    static std::unordered_map<const FbxManager*, FbxAnimEvaluator*> evaluators;
    return evaluators;
}

}  // namespace

FbxAnimEvaluator* FbxAnimEvaluator::GetDefaultEvaluator(FbxManager* manager) {
    if (manager == nullptr) {
        return nullptr;
    }
    {
        std::lock_guard lock(DefaultEvaluatorMutex());
        const auto found = DefaultEvaluators().find(manager);
        if (found != DefaultEvaluators().end()) {
            return found->second;
        }
    }
    // Created outside the lock: creation runs class construction, which takes its own locks.
    FbxAnimEvaluator* evaluator = FbxAnimEvalClassic::Create(manager, "");
    std::lock_guard lock(DefaultEvaluatorMutex());
    DefaultEvaluators().emplace(manager, evaluator);
    return evaluator;
}

void FbxAnimEvaluator::Destruct(bool recursive) {
    {
        std::lock_guard lock(DefaultEvaluatorMutex());
        auto& evaluators = DefaultEvaluators();
        const auto found = evaluators.find(GetFbxManager());
        if (found != evaluators.end() && found->second == this) {
            evaluators.erase(found);
        }
    }
    ParentClass::Destruct(recursive);
}

void FbxAnimEvaluator::ComputeLocalValues(FbxNode& node, FbxTime /*time*/,
                                          FbxTransform::LocalValues& values) {
    values.mT = FbxVector4(node.LclTranslation.Get());
    values.mR = FbxVector4(node.LclRotation.Get());
    values.mS = FbxVector4(node.LclScaling.Get());
}

void FbxAnimEvaluator::SetStateTime(FbxTime time) {
    // Keys change without telling the evaluator, so results at a finite time (which read the
    // curves) are not kept from one call to the next; the infinite time reads only the node
    // properties, whose changes invalidate the entries themselves.
    if (time != mStateTime || time != FbxTime::Infinite()) {
        mStateTime = time;
        ++mStateEpoch;
    }
}

bool FbxAnimEvaluator::IsFresh(const FbxNode& node, const FbxNode* parent,
                               FbxNode::EPivotSet pivotSet) const {
    const FbxNode::EvaluationCache& cache = node.mEvaluation;
    return !cache.mDirty && cache.mStamp != 0 && cache.mEvaluatorId == GetUniqueID() &&
           cache.mStateEpoch == mStateEpoch && cache.mPivotSet == pivotSet &&
           cache.mParent == parent &&
           (parent == nullptr || cache.mParentStamp == parent->mEvaluation.mStamp);
}

void FbxAnimEvaluator::Compute(FbxNode& node, FbxNode* parent, FbxNode::EPivotSet pivotSet) {
    FbxTransform::LocalValues values;
    ComputeLocalValues(node, mStateTime, values);
    const FbxTransform::LimitSwitches switches{node.TranslationActive.Get(),
                                               node.RotationActive.Get(), node.ScalingActive.Get()};
    const auto inheritType = static_cast<FbxTransform::EInheritType>(node.InheritType.Get());

    FbxNode::EvaluationCache& cache = node.mEvaluation;
    if (cache.mHasDependents) {
        // Entries computed from the former result are stale now.
        FbxNode::AdvanceHierarchyEpoch();
    }
    if (parent) {
        parent->mEvaluation.mHasDependents = true;
    }
    const FbxAMatrix* parentGlobal = parent ? &parent->mEvaluation.mGlobal : nullptr;
    const FbxTransform::ParentSplit* parentSplit = parent ? &SplitOf(*parent) : nullptr;
    const FbxVector4 parentScaling =
        parent ? parent->mEvaluation.mLocalScaling : FbxVector4(1.0, 1.0, 1.0, 0.0);
    if (pivotSet == FbxNode::eSourcePivot) {
        node.mTransform.ApplyLimits(values, switches);
        cache.mGlobal = node.mTransform.ComputeGlobal(values, inheritType, parentGlobal,
                                                      parentSplit, parentScaling);
    } else {
        const FbxTransform transform = node.TransformForPivotSet(pivotSet);
        transform.ApplyLimits(values, switches);
        cache.mGlobal =
            transform.ComputeGlobal(values, inheritType, parentGlobal, parentSplit, parentScaling);
    }
    cache.mLocalScaling = values.mS;
    cache.mEvaluatorId = GetUniqueID();
    cache.mStateEpoch = mStateEpoch;
    cache.mStamp = mNextStamp++;
    cache.mParent = parent;
    cache.mParentStamp = parent ? parent->mEvaluation.mStamp : 0;
    cache.mPivotSet = pivotSet;
    cache.mDirty = false;
    cache.mLocalValid = false;
    cache.mSplitValid = false;
}

const FbxTransform::ParentSplit& FbxAnimEvaluator::SplitOf(FbxNode& parent) {
    FbxNode::EvaluationCache& cache = parent.mEvaluation;
    if (!cache.mSplitValid) {
        cache.mSplit = FbxTransform::SplitParent(cache.mGlobal);
        cache.mSplitValid = true;
    }
    return cache.mSplit;
}

bool FbxAnimEvaluator::IsChainFresh(const FbxNode& node, FbxNode::EPivotSet pivotSet,
                                    FbxUInt64 hierarchyEpoch) const {
    return node.mEvaluation.mChainEpoch == hierarchyEpoch &&
           IsFresh(node, node.GetParent(), pivotSet);
}

void FbxAnimEvaluator::Update(FbxNode& node, FbxNode::EPivotSet pivotSet, bool forceEval) {
    const FbxUInt64 hierarchyEpoch = FbxNode::GetHierarchyEpoch();
    if (!forceEval && IsChainFresh(node, pivotSet, hierarchyEpoch)) {
        return;
    }
    // The chain from the node up to its first ancestor whose entry is fresh together with
    // those above it (or up to the topmost one). A new leaf under an evaluated parent thus
    // costs no walk. A loop of parents (links made around AddChild) is cut where it closes:
    // Brent's check costs one comparison a step.
    std::vector<FbxNode*>& chain = mChain;
    chain.assign(1, &node);
    const FbxNode* checkpoint = &node;
    std::size_t power = 1;
    FbxNode* up = node.GetParent();
    for (; up != nullptr && !IsChainFresh(*up, pivotSet, hierarchyEpoch); up = up->GetParent()) {
        if (up == checkpoint) {
            up = nullptr;
            break;
        }
        chain.push_back(up);
        if (chain.size() == power * 2) {
            power *= 2;
            checkpoint = up;
        }
    }
    FbxNode* parent = up;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        FbxNode& current = **it;
        const bool force = forceEval && &current == &node;
        if (force || !IsFresh(current, parent, pivotSet)) {
            Compute(current, parent, pivotSet);
        }
        parent = &current;
    }
    // Read after the computations: recomputing a node others depend on advances the epoch,
    // and every entry of the chain is fresh now.
    const FbxUInt64 epochNow = FbxNode::GetHierarchyEpoch();
    for (FbxNode* current : chain) {
        current->mEvaluation.mChainEpoch = epochNow;
    }
}

FbxAMatrix& FbxAnimEvaluator::GetNodeGlobalTransform(FbxNode* node, FbxTime time,
                                                     FbxNode::EPivotSet pivotSet,
                                                     bool /*applyTarget*/, bool forceEval) {
    if (node == nullptr) {
        // Nothing to evaluate; hand out a fresh identity that no node shares.
        static thread_local FbxAMatrix identity;
        identity = FbxAMatrix();
        return identity;
    }
    SetStateTime(time);
    Update(*node, pivotSet, forceEval);
    return node->mEvaluation.mGlobal;
}

FbxAMatrix& FbxAnimEvaluator::GetNodeLocalTransform(FbxNode* node, FbxTime time,
                                                    FbxNode::EPivotSet pivotSet, bool applyTarget,
                                                    bool forceEval) {
    FbxAMatrix& global = GetNodeGlobalTransform(node, time, pivotSet, applyTarget, forceEval);
    if (node == nullptr) {
        return global;
    }
    FbxNode::EvaluationCache& cache = node->mEvaluation;
    if (!cache.mLocalValid) {
        const FbxNode* parent = cache.mParent;
        cache.mLocal = parent ? parent->mEvaluation.mGlobal.Inverse() * global : global;
        cache.mLocalValid = true;
    }
    return cache.mLocal;
}

}  // namespace vkfbx
