// The legacy view of a curve node: a tree of named channels, each with at most one KFCurve,
// in the form that FBX 6.1 files store animation ("Channel" blocks). Built on demand from an
// FbxAnimCurveNode (GetKFCurveNode); curves of the animation curves are borrowed, curves made
// for channels without one are owned by the view.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vkfbx {

class KFCurve;

class KFCurveNode {
public:
    // What the channel animates; the store form names transform channels "T", "R", "S".
    enum EDataType { eNumber, eTranslation, eLclRotation, eScaling };

    KFCurveNode(std::string name, EDataType dataType, int layerType = 0, int layerId = 0);
    ~KFCurveNode();
    KFCurveNode(const KFCurveNode&) = delete;
    KFCurveNode& operator=(const KFCurveNode&) = delete;

    const std::string& GetName() const { return mName; }
    EDataType GetDataType() const { return mDataType; }
    // The name the store form writes: "T", "R" or "S" for the transform types, else the name.
    std::string GetStoreName() const;
    int GetLayerType() const { return mLayerType; }
    int GetLayerId() const { return mLayerId; }

    // The node's own curve; null when it has none (transform nodes keep theirs in children).
    KFCurve* GetCurve() const { return mCurve; }
    // Sets the curve, owned by the view or borrowed; an owned former curve is freed.
    void SetCurve(KFCurve* curve, bool owned);
    bool OwnsCurve() const { return mOwnsCurve; }

    int GetChildCount() const { return static_cast<int>(mChildren.size()); }
    KFCurveNode* GetChild(int index) const {
        return mChildren[static_cast<std::size_t>(index)].get();
    }
    KFCurveNode& AddChild(std::string name, EDataType dataType, int layerType = 0);

    // Drops the children and the curve: borrowed curves are let go, owned ones freed.
    void Clear();

private:
    std::string mName;
    EDataType mDataType;
    int mLayerType;
    int mLayerId;
    KFCurve* mCurve = nullptr;
    bool mOwnsCurve = false;
    std::vector<std::unique_ptr<KFCurveNode>> mChildren;
};

}  // namespace vkfbx
