// Evaluates node transforms and keeps the results: one evaluation state (a time) per
// evaluator, and per node the last global matrix with what it was computed from.
#pragma once

#include <vector>

#include "core/fbxamatrix.h"
#include "core/fbxobject.h"
#include "core/fbxtime.h"
#include "scene/fbxnode.h"
#include "scene/fbxtransform.h"

namespace vkfbx {

class FbxAnimEvaluator : public FbxObject {
    VKFBX_ABSTRACT_OBJECT_DECLARE(FbxAnimEvaluator, FbxObject)

    // The node's global matrix at `time`. At the infinite time a cached matrix is returned
    // while the node, its ancestors and the hierarchy between them are unchanged since it was
    // computed; a finite time recomputes the node and its ancestors from the curves on every
    // call. `forceEval` recomputes the node itself. The
    // reference stays valid until the node is destroyed. `applyTarget` aims at a look-at
    // target, which no node of this library has: it changes nothing.
    FbxAMatrix& GetNodeGlobalTransform(FbxNode* node, FbxTime time = FbxTime::Infinite(),
                                       FbxNode::EPivotSet pivotSet = FbxNode::eSourcePivot,
                                       bool applyTarget = false, bool forceEval = false);
    // The global matrix relative to the parent's (the global one for a node without parent).
    FbxAMatrix& GetNodeLocalTransform(FbxNode* node, FbxTime time = FbxTime::Infinite(),
                                      FbxNode::EPivotSet pivotSet = FbxNode::eSourcePivot,
                                      bool applyTarget = false, bool forceEval = false);

    // Forgets every cached result; the next evaluation of any node recomputes it.
    void Reset() { ++mStateEpoch; }
    // The time of the evaluation state.
    FbxTime GetStateTime() const { return mStateTime; }

    // The evaluator of nodes outside any scene: one per manager, created on first use and
    // destroyed with the manager's other objects. Null for a null manager.
    static FbxAnimEvaluator* GetDefaultEvaluator(FbxManager* manager);

protected:
    FbxAnimEvaluator(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
    void Destruct(bool recursive) override;

    // The local translation, rotation and scaling of `node` at `time`. This reads the
    // node's properties; an evaluator that plays animation overrides it for finite times.
    virtual void ComputeLocalValues(FbxNode& node, FbxTime time, FbxTransform::LocalValues& values);

private:
    // Brings the cache entries of `node` and its ancestors up to date, top down.
    void Update(FbxNode& node, FbxNode::EPivotSet pivotSet, bool forceEval);
    bool IsFresh(const FbxNode& node, const FbxNode* parent, FbxNode::EPivotSet pivotSet) const;
    // Fresh, and so are all its ancestors' entries: nothing they depend on changed since.
    bool IsChainFresh(const FbxNode& node, FbxNode::EPivotSet pivotSet,
                      FbxUInt64 hierarchyEpoch) const;
    void Compute(FbxNode& node, FbxNode* parent, FbxNode::EPivotSet pivotSet);
    // The split of the parent's current global matrix, made on first use after each
    // computation of the parent.
    static const FbxTransform::ParentSplit& SplitOf(FbxNode& parent);
    void SetStateTime(FbxTime time);

    FbxTime mStateTime = FbxTime::Infinite();
    // Bumped whenever every cached entry becomes invalid (a new time, Reset).
    FbxUInt64 mStateEpoch = 1;
    FbxUInt64 mNextStamp = 1;
    // Scratch list of Update, kept to spare an allocation per evaluation.
    std::vector<FbxNode*> mChain;
};

}  // namespace vkfbx
