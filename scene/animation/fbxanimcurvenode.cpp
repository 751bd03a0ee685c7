/*
 * Gives an animated property one channel per component, connects curves to those channels and
 * finds them again by node name and channel index. A channel is a child property of the compound
 * "d" and is also listed in mChannels, whose order defines the index used throughout. Curves hang
 * on a channel as source objects, and curve nodes can contain further curve nodes, which searches
 * and interval queries descend into. On request the same data is presented as a KFCurveNode tree
 * that borrows the keys of the connected curves and is refilled each time it is asked for.
 */
#include "scene/animation/fbxanimcurvenode.h"

#include <cstring>

#include "scene/animation/fbxanimcurve.h"
#include "scene/animation/kfcurve.h"
#include "scene/animation/kfcurvenode.h"
#include "scene/fbxscene.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxAnimCurveNode);

namespace {

// Indexed by the flat element number of a 4x4 matrix, written as one hexadecimal digit: row 2,
// column 3 is element 11, named "B".
constexpr const char* kChannelNames16[] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                           "8", "9", "A", "B", "C", "D", "E", "F"};
constexpr const char* kChannelNamesXYZW[] = {"X", "Y", "Z", "W"};

// The first match wins, and a name counts as much as a type. A quaternion property whose node is
// named "R" is therefore classed as a rotation, since that test comes before the quaternion one.
int TransformKindOf(const FbxDataType& dataType, const std::string& nodeName) {
    using K = FbxAnimCurveNode::ETransformKind;
    if (dataType == FbxLocalTranslationDT || nodeName == "T") {
        return K::eTranslation;
    }
    if (dataType == FbxLocalRotationDT || nodeName == "R") {
        return K::eRotation;
    }
    if (dataType == FbxLocalQuaternionDT) {
        return K::eQuaternion;
    }
    if (dataType == FbxLocalScalingDT || nodeName == "S") {
        return K::eScaling;
    }
    return K::eNotTransform;
}

bool IsEmpty(const char* text) {
    return text == nullptr || *text == '\0';
}

}  // namespace

FbxAnimCurveNode::FbxAnimCurveNode(FbxManager& manager, const char* name)
    : FbxObject(manager, name) {}

FbxAnimCurveNode::~FbxAnimCurveNode() = default;

void FbxAnimCurveNode::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    // AddChannel looks up and creates channels under this compound, so it has to exist before the
    // first channel is added.
    Channels = FbxProperty::Create(this, FbxCompoundDT, "d");
    Channels.ModifyFlag(FbxPropertyFlags::eStatic, true);
}

void FbxAnimCurveNode::Destruct(bool recursive) {
    // The view goes first because it may still hold KFCurves borrowed from connected curves.
    ReleaseKFCurveNode();
    ParentClass::Destruct(recursive);
}

std::string FbxAnimCurveNode::CurveNodeNameFor(const char* propertyName) {
    const std::string name = propertyName ? propertyName : "";
    if (name == "Lcl Translation") {
        return "T";
    }
    if (name == "Lcl Rotation") {
        return "R";
    }
    if (name == "Lcl Scaling") {
        return "S";
    }
    return name;
}

FbxAnimCurveNode* FbxAnimCurveNode::CreateTypedCurveNode(const FbxProperty& property,
                                                         FbxScene* scene) {
    if (!property.IsValid() || scene == nullptr) {
        return nullptr;
    }
    // The mapped name is also what TransformKindOf sees, so "Lcl Rotation" arrives there as "R".
    const std::string name = CurveNodeNameFor(property.GetNameAsCStr());
    FbxAnimCurveNode* node = FbxAnimCurveNode::Create(scene, name.c_str());
    if (node == nullptr) {
        return nullptr;
    }
    const FbxDataType dataType = property.GetPropertyDataType();
    node->mTransformKind = TransformKindOf(dataType, name);
    switch (dataType.GetType()) {
        case eFbxDouble2: {
            const FbxDouble2 value = property.Get<FbxDouble2>();
            for (int i = 0; i < 2; ++i) {
                node->AddChannel(kChannelNamesXYZW[i], FbxDoubleDT, value[i]);
            }
            break;
        }
        case eFbxDouble3: {
            const FbxDouble3 value = property.Get<FbxDouble3>();
            // A rotation of (10, 20, 30) gives X = 10, Y = 20 and Z = 30.
            for (int i = 0; i < 3; ++i) {
                node->AddChannel(kChannelNamesXYZW[i], FbxDoubleDT, value[i]);
            }
            break;
        }
        case eFbxDouble4: {
            const FbxDouble4 value = property.Get<FbxDouble4>();
            for (int i = 0; i < 4; ++i) {
                node->AddChannel(kChannelNamesXYZW[i], FbxDoubleDT, value[i]);
            }
            break;
        }
        case eFbxDouble4x4: {
            const FbxDouble4x4 value = property.Get<FbxDouble4x4>();
            for (int i = 0; i < 16; ++i) {
                // Walks the matrix row by row: i = 6 reads value[1][2] and goes to channel "6".
                node->AddChannel(kChannelNames16[i], FbxDoubleDT, value[i / 4][i % 4]);
            }
            break;
        }
        default:
            // Any other type gets a single channel, read as a double and named after the property
            // itself, not after the mapped node name.
            node->AddChannel(property.GetNameAsCStr(), dataType, property.Get<double>());
            break;
    }
    return node;
}

// A rejected or failed channel is not listed, so the indices of existing channels never shift.
FbxProperty FbxAnimCurveNode::AddChannel(const char* name, const FbxDataType& dataType,
                                         double value) {
    if (IsEmpty(name) || Channels.Find(name).IsValid()) {
        return FbxProperty();
    }
    FbxProperty channel = FbxProperty::Create(Channels, dataType, name, "", false);
    if (!channel.IsValid()) {
        return channel;
    }
    channel.ModifyFlag(FbxPropertyFlags::eAnimatable, true);
    channel.Set(&value, eFbxDouble, false);
    // The position in this list becomes the channel's index.
    mChannels.push_back(channel);
    return channel;
}

int FbxAnimCurveNode::GetChannelIndex(const char* name) const {
    // The answer is 0 even when the node has no channels, so a result of 0 does not prove that a
    // channel exists.
    if (IsEmpty(name)) {
        return 0;
    }
    for (std::size_t i = 0; i < mChannels.size(); ++i) {
        if (std::strcmp(mChannels[i].GetNameAsCStr(), name) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

FbxProperty FbxAnimCurveNode::GetChannel(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < mChannels.size()
               ? mChannels[static_cast<std::size_t>(index)]
               : FbxProperty();
}

FbxProperty FbxAnimCurveNode::GetChannel(const char* name) const {
    if (name == nullptr) {
        return GetChannel(0);
    }
    // Caught here because GetChannelIndex would turn an empty name into 0 and so return the first
    // channel.
    if (*name == '\0') {
        return FbxProperty();
    }
    return GetChannel(GetChannelIndex(name));
}

double FbxAnimCurveNode::GetChannelValue(int index) const {
    const FbxProperty channel = GetChannel(index);
    return channel.IsValid() ? channel.Get<double>() : 0.0;
}

// Searches depth first, testing this node before the ones it contains. Both "Lcl Rotation" and "R"
// find a node named "R". The unmapped name can be handed down because each level maps it again.
const FbxAnimCurveNode* FbxAnimCurveNode::Find(const char* name) const {
    const std::string wanted = CurveNodeNameFor(name);
    if (wanted == GetName()) {
        return this;
    }
    for (int i = 0, count = GetSrcObjectCount<FbxAnimCurveNode>(); i < count; ++i) {
        if (const FbxAnimCurveNode* found = GetSrcObject<FbxAnimCurveNode>(i)->Find(name)) {
            return found;
        }
    }
    return nullptr;
}

FbxAnimCurveNode* FbxAnimCurveNode::Find(const char* name) {
    // as_const selects the const overload; without it this function would call itself forever.
    // Casting the result back is legitimate since the search began from a non-const node.
    return const_cast<FbxAnimCurveNode*>(std::as_const(*this).Find(name));
}

// A null node name skips the search, while an empty string is searched for like any other name.
FbxAnimCurve* FbxAnimCurveNode::GetCurve(int channel, int index, const char* nodeName) const {
    const FbxAnimCurveNode* node = nodeName ? Find(nodeName) : this;
    if (node == nullptr) {
        return nullptr;
    }
    const FbxProperty property = node->GetChannel(channel);
    return property.IsValid() ? property.GetSrcObject<FbxAnimCurve>(index) : nullptr;
}

int FbxAnimCurveNode::GetCurveCount(int channel, const char* nodeName) const {
    const FbxAnimCurveNode* node = nodeName ? Find(nodeName) : this;
    if (node == nullptr) {
        return 0;
    }
    const FbxProperty property = node->GetChannel(channel);
    return property.IsValid() ? property.GetSrcObjectCount<FbxAnimCurve>() : 0;
}

FbxAnimCurve* FbxAnimCurveNode::CreateCurve(const char* nodeName, const char* channel) {
    if (IsEmpty(nodeName)) {
        return nullptr;
    }
    FbxAnimCurveNode* node = Find(nodeName);
    if (node == nullptr) {
        return nullptr;
    }
    // An empty channel name also ends up as channel 0, through GetChannelIndex.
    const int index = channel == nullptr ? 0 : node->GetChannelIndex(channel);
    // The other overload repeats the search from the found node, which matches itself at once
    // because Find tests the node before its children.
    return index < 0 ? nullptr : node->CreateCurve(nodeName, index);
}

FbxAnimCurve* FbxAnimCurveNode::CreateCurve(const char* nodeName, int channel) {
    if (IsEmpty(nodeName)) {
        return nullptr;
    }
    FbxAnimCurveNode* node = Find(nodeName);
    // Node, channel and scene are all checked before the curve is created, so a failed check
    // leaves no unconnected curve behind in the scene.
    if (node == nullptr || !node->GetChannel(channel).IsValid()) {
        return nullptr;
    }
    FbxScene* scene = node->GetScene();
    if (scene == nullptr) {
        return nullptr;
    }
    FbxAnimCurve* curve = FbxAnimCurve::Create(scene, "");
    if (curve == nullptr) {
        return nullptr;
    }
    // The curve's own default first: once connected, SetValue writes the channel instead.
    curve->SetValue(static_cast<float>(node->GetChannelValue(channel)));
    node->ConnectToChannel(curve, channel);
    return curve;
}

// A channel can hold several curves, which GetCurve reaches by index, but GetAnimationInterval and
// the KFCurveNode view use only the first.
bool FbxAnimCurveNode::ConnectToChannel(FbxAnimCurve* curve, int channel) {
    FbxProperty property = GetChannel(channel);
    return curve != nullptr && property.IsValid() && property.ConnectSrcObject(curve);
}

bool FbxAnimCurveNode::GetAnimationInterval(FbxTimeSpan& span) const {
    bool widened = false;
    for (int i = 0, count = GetSrcObjectCount<FbxAnimCurveNode>(); i < count; ++i) {
        // The recursive call stands left of the || so that it runs for each contained node; the
        // other way round, the first success would skip the rest.
        widened = GetSrcObject<FbxAnimCurveNode>(i)->GetAnimationInterval(span) || widened;
    }
    for (const FbxProperty& channel : mChannels) {
        const FbxAnimCurve* curve = channel.GetSrcObject<FbxAnimCurve>(0);
        FbxTimeSpan curveSpan;
        if (curve != nullptr && curve->GetTimeInterval(curveSpan)) {
            // The caller's initial span takes part in the union: starting from 0 s to 2 s, a curve
            // with keys from 1 s to 5 s gives 0 s to 5 s.
            span.UnionAssignment(curveSpan);
            widened = true;
        }
    }
    return widened;
}

// The returned node stays owned by this object and is the same one until ReleaseKFCurveNode. Its
// contents are cleared and rebuilt on each call, so children or curves taken from it should not be
// kept across calls. An existing view is refilled even with noCreate set.
KFCurveNode* FbxAnimCurveNode::GetKFCurveNode(bool noCreate) {
    if (!mKFCurveNode) {
        if (noCreate) {
            return nullptr;
        }
        KFCurveNode::EDataType dataType = KFCurveNode::eNumber;
        switch (mTransformKind) {
            case eTranslation:
                dataType = KFCurveNode::eTranslation;
                break;
            case eRotation:
            // Quaternions share the rotation type here, but the transform kind passed to the
            // constructor below still tells them apart.
            case eQuaternion:
                dataType = KFCurveNode::eLclRotation;
                break;
            case eScaling:
                dataType = KFCurveNode::eScaling;
                break;
            default:
                break;
        }
        mKFCurveNode = std::make_unique<KFCurveNode>(GetName(), dataType, mTransformKind, 0);
    }
    RefillKFCurveNode();
    return mKFCurveNode.get();
}

// Requires mKFCurveNode to exist, which GetKFCurveNode ensures.
void FbxAnimCurveNode::RefillKFCurveNode() {
    KFCurveNode& view = *mKFCurveNode;
    view.Clear();
    // A channel's curve in the view: the KFCurve of its first animation curve (borrowed), or
    // an empty one of the view's own; either way holding the channel's value as default.
    const auto attach = [this](KFCurveNode& target, int channel) {
        FbxAnimCurve* curve = GetCurve(channel);
        KFCurve* keys = curve ? curve->GetKFCurve() : nullptr;
        // Tells the view whether it must free the curve: true only for the empty one made here,
        // false for keys that belong to an animation curve.
        const bool owned = keys == nullptr;
        if (owned) {
            keys = new KFCurve;
        }
        // Goes to the KFCurve directly because SetValue on a connected animation curve would write
        // the channel property instead. A borrowed curve's own stored value changes as a result.
        keys->SetValue(static_cast<float>(GetChannelValue(channel)));
        target.SetCurve(keys, owned);
    };
    // A single channel puts its curve on the root itself. X, Y and Z instead give three children
    // with a curve each, and a node without channels leaves the view empty.
    if (mChannels.size() == 1) {
        attach(view, 0);
        return;
    }
    for (std::size_t i = 0; i < mChannels.size(); ++i) {
        KFCurveNode& child = view.AddChild(mChannels[i].GetNameAsCStr(), KFCurveNode::eNumber, 0);
        attach(child, static_cast<int>(i));
    }
}

void FbxAnimCurveNode::ReleaseKFCurveNode() {
    mKFCurveNode.reset();
}

}  // namespace vkfbx
