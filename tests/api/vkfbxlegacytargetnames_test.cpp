// FBX 7.1 files keep a blend shape channel as two things of its mesh's "Geometry" record that
// readers pair by name: a "Shape" record named after the channel's first target and a weight
// property of that name (its value and, with a clip, its curve). Channels whose targets share
// a name, or are named like a property the mesh already has, must still reach the file whole:
// each target's moves, weight and curve under one name of its own. Built through the calls,
// read back with the record reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "VelkorFBXNative.h"
#include "api/vkfbxdeformercontexts.h"
#include "fbxreader.h"
#include "scene/geometry/fbxblendshape.h"
#include "scene/geometry/fbxblendshapechannel.h"
#include "scene/geometry/fbxshape.h"

namespace vkfbx {
namespace {

// One channel as the host sends it: its target's name, its weight, how far its target moves
// point 1 up, and the two keys of its weight curve.
struct Channel {
    const char* mTarget;
    float mPercent;
    float mLift;
    float mKeys[2];
};

// What the file says about one name: the "Shape" record's lift of point 1, the weight
// property's value and the keys of the curve connected to it.
struct Written {
    int mShapes = 0;
    double mLift = 0.0;
    int mProperties = 0;
    double mWeight = -1.0;
    std::vector<double> mKeys;
};

std::map<std::string, Written> ReadBack(const std::string& pPath) {
    reader::File file;
    std::string error;
    EXPECT_TRUE(reader::ReadFile(pPath, file, error)) << error;
    std::map<std::string, Written> byName;
    const reader::Record* objects = file.Find("Objects");
    const reader::Record* connections = file.Find("Connections");
    if (objects == nullptr || connections == nullptr) {
        ADD_FAILURE() << "no objects or connections";
        return byName;
    }
    std::int64_t mesh = 0;
    std::map<std::int64_t, std::vector<double>> curveKeys;
    for (const reader::Record& record : objects->mChildren) {
        if (record.mName == "AnimationCurve") {
            curveKeys[record.mValues[0].mInt] = record.Find("KeyValueFloat")->mValues[0].mReals;
        } else if (record.mName == "Geometry" && record.mValues[2].Text() == "Mesh") {
            mesh = record.mValues[0].mInt;
            for (const reader::Record& child : record.mChildren) {
                if (child.mName == "Shape") {
                    Written& written = byName[child.mValues[0].Text()];
                    ++written.mShapes;
                    const reader::Record* indexes = child.Find("Indexes");
                    const reader::Record* vertices = child.Find("Vertices");
                    if (indexes == nullptr || vertices == nullptr) {
                        ADD_FAILURE() << "a \"Shape\" without moves";
                        continue;
                    }
                    EXPECT_EQ(indexes->mValues[0].mInts, (std::vector<std::int64_t>{1}));
                    written.mLift = vertices->mValues[0].mReals.at(1);
                }
            }
            for (const reader::Record& p : record.Find("Properties70")->mChildren) {
                const auto found = byName.find(p.mValues.at(0).Text());
                if (found != byName.end()) {
                    ++found->second.mProperties;
                    found->second.mWeight = p.mValues.at(4).mReal;
                }
            }
        }
    }
    // curve -> curve node -> the mesh's property of the curve node's connection.
    std::map<std::int64_t, std::int64_t> curveOfNode;
    for (const reader::Record& c : connections->mChildren) {
        if (c.mValues.size() == 4 && curveKeys.contains(c.mValues[1].mInt)) {
            curveOfNode[c.mValues[2].mInt] = c.mValues[1].mInt;
        }
    }
    for (const reader::Record& c : connections->mChildren) {
        if (c.mValues.size() == 4 && c.mValues[0].Text() == "OP" && c.mValues[2].mInt == mesh &&
            curveOfNode.contains(c.mValues[1].mInt)) {
            byName[c.mValues[3].Text()].mKeys = curveKeys[curveOfNode[c.mValues[1].mInt]];
        }
    }
    return byName;
}

TEST(LegacyTargetNames, EveryChannelKeepsItsMovesWeightAndCurveUnderItsOwnName) {
    const struct {
        const char* mLabel;
        std::vector<Channel> mChannels;
        bool mAnimated;
        std::vector<std::string> mWrittenNames;  // One per channel, in order.
    } cases[] = {
        {"two targets of one name",
         {{"Smile", 30.0f, 1.0f, {0.0f, 100.0f}}, {"Smile", 70.0f, 2.0f, {50.0f, 25.0f}}},
         true,
         {"Smile", "Smile 2"}},
        // A made name never takes a name the host gave.
        {"a third named like the second would be",
         {{"Smile", 10.0f, 1.0f, {0.0f, 10.0f}},
          {"Smile", 20.0f, 2.0f, {0.0f, 20.0f}},
          {"Smile 2", 40.0f, 3.0f, {0.0f, 40.0f}}},
         true,
         {"Smile", "Smile 3", "Smile 2"}},
        // "Color" is a property every mesh has: the weight must not land in it.
        {"a target named like a property of the mesh",
         {{"Color", 60.0f, 1.0f, {10.0f, 90.0f}}},
         true,
         {"Color 2"}},
        // A property without name can have no curve.
        {"targets without name",
         {{"", 15.0f, 1.0f, {0.0f, 15.0f}},
          {"", 35.0f, 2.0f, {0.0f, 35.0f}},
          {"Shape", 45.0f, 3.0f, {0.0f, 45.0f}}},
         true,
         {"Shape 2", "Shape 3", "Shape"}},
        {"two targets of one name without a clip",
         {{"Blink", 25.0f, 1.0f, {}}, {"Blink", 75.0f, 2.0f, {}}},
         false,
         {"Blink", "Blink 2"}},
    };
    for (const auto& c : cases) {
        for (const int32_t ascii : {0, 1}) {
            SCOPED_TRACE(std::string(c.mLabel) + (ascii ? ", ASCII" : ", binary"));
            const std::string path =
                (std::filesystem::temp_directory_path() / "vkfbx_legacy_target_names.fbx").string();
            VkFbxContext* context = VkFbxCreateContext();
            const char* error = nullptr;
            ASSERT_TRUE(VkFbxInitializeContext(context, path.c_str(), 1, ascii, 0, &error, 1.0f));
            VkFbxNode* head = VkFbxExportSingleFrame(context, VkFbxGetSceneRootNode(context),
                                                     nullptr, "Head", 0, 0, 0, 0, 0, 0, 1, 1, 1);
            VkFbxMesh* mesh = VkFbxMeshCreateMesh(context, head);
            VkFbxMeshInitControlPoints(mesh, 3);
            VkFbxMeshSetControlPoint(mesh, 0, 0, 0, 0);
            VkFbxMeshSetControlPoint(mesh, 1, 1, 0, 0);
            VkFbxMeshSetControlPoint(mesh, 2, 0, 1, 0);
            VkFbxMeshAddPolygon(mesh, 0, 0, 1, 2);
            VkFbxMorphContext* morph = VkFbxMorphCreateContext();
            VkFbxMorphInitializeContext(context, morph, head);
            for (const Channel& channel : c.mChannels) {
                VkFbxMorphAddBlendShapeChannel(context, morph, "Channel");
                VkFbxMorphAddBlendShapeChannelShape(context, morph, channel.mTarget, 100.0f);
                VkFbxMorphCopyBlendShapeControlPoints(morph);
                VkFbxMorphSetBlendShapeVertex(morph, 1, 1.0f, channel.mLift, 0.0f);
                ASSERT_TRUE(
                    VkFbxMorphSetBlendShapeChannelDeformPercent(context, morph, channel.mPercent));
            }
            VkFbxAnimContext* anim = VkFbxAnimCreateContext(0);
            if (c.mAnimated) {
                VkFbxAnimPrepareStackAndLayer(context, anim, "Talk");
                ASSERT_EQ(VkFbxAnimGetCurrentBlendShapeChannelCount(anim, head),
                          static_cast<int32_t>(c.mChannels.size()));
                for (std::size_t i = 0; i < c.mChannels.size(); ++i) {
                    VkFbxAnimBeginBlendShapeAnimCurve(anim, static_cast<int32_t>(i));
                    VkFbxAnimAddBlendShapeKeyframe(anim, 0.0f, c.mChannels[i].mKeys[0]);
                    VkFbxAnimAddBlendShapeKeyframe(anim, 1.0f, c.mChannels[i].mKeys[1]);
                    VkFbxAnimEndBlendShapeAnimCurve(anim);
                }
            }
            ASSERT_TRUE(VkFbxExportScene(context)) << VkFbxGetExportErrorText(context);

            const std::map<std::string, Written> written = ReadBack(path);
            for (std::size_t i = 0; i < c.mChannels.size(); ++i) {
                SCOPED_TRACE(c.mWrittenNames[i]);
                const auto found = written.find(c.mWrittenNames[i]);
                ASSERT_NE(found, written.end());
                const Channel& channel = c.mChannels[i];
                EXPECT_EQ(found->second.mShapes, 1);
                EXPECT_EQ(found->second.mLift, channel.mLift);
                EXPECT_EQ(found->second.mProperties, 1);
                EXPECT_EQ(found->second.mWeight, channel.mPercent);
                const std::vector<double> keys =
                    c.mAnimated ? std::vector<double>{channel.mKeys[0], channel.mKeys[1]}
                                : std::vector<double>{};
                EXPECT_EQ(found->second.mKeys, keys);
            }
            // The scene is the host's again: the targets have the names it gave them.
            const FbxBlendShape& blendShape = *morph->pBlendShape;
            ASSERT_EQ(blendShape.GetBlendShapeChannelCount(), static_cast<int>(c.mChannels.size()));
            for (int i = 0; i < blendShape.GetBlendShapeChannelCount(); ++i) {
                EXPECT_STREQ(blendShape.GetBlendShapeChannel(i)->GetTargetShape(0)->GetName(),
                             c.mChannels[static_cast<std::size_t>(i)].mTarget);
            }
            VkFbxAnimDisposeContext(&anim);
            VkFbxMorphDisposeContext(&morph);
            VkFbxDisposeContext(&context);
            std::filesystem::remove(path);
        }
    }
}

}  // namespace
}  // namespace vkfbx
