// The animation of one property in one layer: a channel per component of the property (the
// children of the compound "d": d|X, d|Y, d|Z, or one channel named like a scalar property),
// each driven by the curves connected to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/fbxobject.h"
#include "core/fbxtimespan.h"

namespace vkfbx {

class FbxAnimCurve;
class FbxScene;
class KFCurveNode;

class FbxAnimCurveNode : public FbxObject {
    VKFBX_OBJECT_DECLARE(FbxAnimCurveNode, FbxObject)

    // What the animated property is, by its data type (or the curve node's name).
    enum ETransformKind {
        eNotTransform = 0,
        eTranslation = 1,
        eRotation = 2,
        eScaling = 3,
        eQuaternion = 4,
    };

    // The compound whose children are the channels.
    FbxProperty Channels;

    // "T", "R" and "S" for "Lcl Translation", "Lcl Rotation" and "Lcl Scaling", otherwise
    // the property name itself.
    static std::string CurveNodeNameFor(const char* propertyName);

    // A curve node in `scene` for `property`: named by CurveNodeNameFor, with one channel per
    // component holding the property's current value. Null for an invalid property or
    // scene.
    static FbxAnimCurveNode* CreateTypedCurveNode(const FbxProperty& property, FbxScene* scene);

    int GetTransformKind() const { return mTransformKind; }

    // Adds a channel of `dataType` named `name` holding `value`; invalid when the name is
    // taken or empty.
    FbxProperty AddChannel(const char* name, const FbxDataType& dataType, double value);
    unsigned GetChannelsCount() const { return static_cast<unsigned>(mChannels.size()); }
    // 0 for a null or empty name; the channel's position, or -1 when there is none.
    int GetChannelIndex(const char* name) const;
    // The channel at `index`; invalid out of range.
    FbxProperty GetChannel(int index) const;
    // The channel named `name` (null: the first one; empty: none).
    FbxProperty GetChannel(const char* name) const;
    // The channel's value (0 for a channel that does not exist).
    double GetChannelValue(int index) const;

    // This node when its name, or that of a curve node it contains, is the curve node name
    // of `name` (CurveNodeNameFor); null otherwise.
    const FbxAnimCurveNode* Find(const char* name) const;
    FbxAnimCurveNode* Find(const char* name);

    // The index-th curve of channel `channel` of Find(nodeName) (this node when nodeName is
    // null); null when there is none.
    FbxAnimCurve* GetCurve(int channel, int index = 0, const char* nodeName = nullptr) const;
    int GetCurveCount(int channel, const char* nodeName = nullptr) const;

    // A new curve with an empty name in this node's scene, connected to the channel
    // `channel` (null: the first) of Find(nodeName), with the channel's value as its default.
    // Null for an empty node name, no matching node or no such channel.
    FbxAnimCurve* CreateCurve(const char* nodeName, const char* channel);
    FbxAnimCurve* CreateCurve(const char* nodeName, int channel);
    // Connects `curve` to channel `channel`; false for a null curve or a bad channel.
    bool ConnectToChannel(FbxAnimCurve* curve, int channel);

    // Widens `span` by the key spans of the curves of this node's channels (the first curve
    // of each, when it has two keys or more) and of the curve nodes it contains. True when
    // any curve widened it.
    bool GetAnimationInterval(FbxTimeSpan& span) const;

    // The legacy view (see KFCurveNode), built on the first call and refilled from the
    // channels on each call. With `noCreate` a missing view is not made (null).
    KFCurveNode* GetKFCurveNode(bool noCreate = false);
    // Lets the view go: curves of animation curves are detached, the ones it made freed.
    void ReleaseKFCurveNode();

protected:
    FbxAnimCurveNode(FbxManager& manager, const char* name);
    ~FbxAnimCurveNode() override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;

private:
    void RefillKFCurveNode();

    std::vector<FbxProperty> mChannels;  // the children of "d", in order
    int mTransformKind = eNotTransform;
    std::unique_ptr<KFCurveNode> mKFCurveNode;
};

}  // namespace vkfbx
