// FBX 6.1 and 7.1 files keep a blend shape channel as two things of its mesh that readers
// pair by name (7.1: in its "Geometry" record; 6.1: in its "Model" record and its take): a "Shape"
// record named after the channel's first target and a weight property of that name (its value and,
// with a clip, its curve). Channels whose targets share a name, or are named like a property the
// mesh already has, must still reach the file whole: each target's moves, weight and curve under
// one name of its own. Built through the calls, read back with the record reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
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

// A record's numbers, stored as one array (7.1) or as a list of values (6.1).
std::vector<double> Numbers(const reader::Record& pRecord) {
    if (pRecord.mValues.size() == 1 && pRecord.mValues[0].IsArray()) {
        return pRecord.mValues[0].mReals;
    }
    std::vector<double> numbers;
    for (const reader::Value& value : pRecord.mValues) {
        numbers.push_back(value.mReal);
    }
    return numbers;
}

// A "Shape" record: the lift of point 1 under its name.
void ReadShape(const reader::Record& pShape, std::map<std::string, Written>& pByName) {
    Written& written = pByName[pShape.mValues[0].Text()];
    ++written.mShapes;
    const reader::Record* indexes = pShape.Find("Indexes");
    const reader::Record* vertices = pShape.Find("Vertices");
    if (indexes == nullptr || vertices == nullptr) {
        ADD_FAILURE() << "a \"Shape\" without moves";
        return;
    }
    EXPECT_EQ(Numbers(*indexes), (std::vector<double>{1.0}));
    const std::vector<double> moves = Numbers(*vertices);
    ASSERT_EQ(moves.size(), 3u);
    written.mLift = moves[1];
}

char CharOf(const reader::Value& pValue) {
    if (pValue.mType == 'C') {
        return static_cast<char>(pValue.mInt);
    }
    return pValue.mType == 'W' && pValue.mBytes.size() == 1 ? pValue.mBytes[0] : '\0';
}

// The values of a 6.1 "Key" list: per key its time, its value and its interpolation
// ('L'; 'C' with 's' or 'n'; 'U' with 'a' and 'c' or 'n').
std::vector<double> KeyValues(const reader::Record& pKey) {
    std::vector<double> values;
    const std::vector<reader::Value>& v = pKey.mValues;
    for (std::size_t i = 0; i + 2 < v.size();) {
        values.push_back(v[i + 1].mReal);
        const char interpolation = CharOf(v[i + 2]);
        if (interpolation == 'L') {
            i += 3;
        } else if (interpolation == 'C' ||
                   (interpolation == 'U' && i + 3 < v.size() && CharOf(v[i + 3]) == 'a')) {
            i += interpolation == 'C' ? 4 : 5;
        } else {
            ADD_FAILURE() << "a key of a form this reader does not know";
            break;
        }
    }
    return values;
}

// FBX 6.1: the mesh's model holds the "Shape" records and, with its node's properties, the
// weights; the take holds a "Channel" per animated weight under the model.
std::map<std::string, Written> ReadBack61(const reader::File& pFile) {
    std::map<std::string, Written> byName;
    const reader::Record* objects = pFile.Find("Objects");
    if (objects == nullptr) {
        ADD_FAILURE() << "no objects";
        return byName;
    }
    std::string model;
    for (const reader::Record& record : objects->mChildren) {
        if (record.mName != "Model" || record.mValues.size() < 2 ||
            record.mValues[1].Text() != "Mesh") {
            continue;
        }
        model = record.mValues[0].Text();
        for (const reader::Record& child : record.mChildren) {
            if (child.mName == "Shape") {
                ReadShape(child, byName);
            }
        }
        for (const reader::Record* p : record.Find("Properties60")->FindAll("Property")) {
            const auto found = byName.find(p->mValues.at(0).Text());
            if (found != byName.end()) {
                ++found->second.mProperties;
                found->second.mWeight = p->mValues.at(3).mReal;
            }
        }
    }
    if (const reader::Record* takes = pFile.Find("Takes")) {
        for (const reader::Record* take : takes->FindAll("Take")) {
            for (const reader::Record* animated : take->FindAll("Model")) {
                if (animated->mValues[0].Text() != model) {
                    continue;
                }
                for (const reader::Record* channel : animated->FindAll("Channel")) {
                    const auto found = byName.find(channel->mValues[0].Text());
                    const reader::Record* key = channel->Find("Key");
                    if (found != byName.end() && key != nullptr) {
                        EXPECT_TRUE(found->second.mKeys.empty()) << "two curves";
                        found->second.mKeys = KeyValues(*key);
                    }
                }
            }
        }
    }
    return byName;
}

std::map<std::string, Written> ReadBack(const std::string& pPath) {
    reader::File file;
    std::string error;
    EXPECT_TRUE(reader::ReadFile(pPath, file, error)) << error;
    if (file.mVersion < 7000) {
        return ReadBack61(file);
    }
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
                    ReadShape(child, byName);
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
        // Where 6.1 writes other names (empty: the same).
        std::vector<std::string> mWrittenNames61 = {};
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
        // 6.1 writes the mesh's properties together with its node's.
        {"a target named like a property of the mesh's node",
         {{"Visibility", 55.0f, 1.0f, {20.0f, 80.0f}}},
         true,
         {"Visibility"},
         {"Visibility 2"}},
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
    // Version indexes: 0 is FBX 6.1, 1 FBX 7.1.
    for (const auto& c : cases) {
        for (const auto& [version, ascii] :
             {std::pair<int32_t, int32_t>{1, 0}, {1, 1}, {0, 0}, {0, 1}}) {
            SCOPED_TRACE(std::string(c.mLabel) + (version == 0 ? ", 6.1" : ", 7.1") +
                         (ascii ? ", ASCII" : ", binary"));
            const std::string path =
                (std::filesystem::temp_directory_path() / "vkfbx_legacy_target_names.fbx").string();
            VkFbxContext* context = VkFbxCreateContext();
            const char* error = nullptr;
            ASSERT_TRUE(
                VkFbxInitializeContext(context, path.c_str(), version, ascii, 0, &error, 1.0f));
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
            const std::vector<std::string>& names =
                version == 0 && !c.mWrittenNames61.empty() ? c.mWrittenNames61 : c.mWrittenNames;
            for (std::size_t i = 0; i < c.mChannels.size(); ++i) {
                SCOPED_TRACE(names[i]);
                const auto found = written.find(names[i]);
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
