// The record forms of animation keys read back with the record reader: the legacy "Channel"
// block of a curve node's legacy view with the key list of FBX 6.1 (key format 4005), in both
// encodings, and the key list's forms of interpolations and tangents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fbxmanager.h"
#include "fbx7testing.h"
#include "fileio/fbxanimcurvestore.h"
#include "scene/animation/fbxanimcurve.h"
#include "scene/animation/fbxanimcurvenode.h"
#include "scene/animation/fbxanimlayer.h"
#include "scene/animation/kfcurve.h"
#include "scene/animation/kfcurvenode.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"

namespace vkfbx {
namespace {

using Record = reader::Record;
using testing::ScratchFolder;

FbxTime Seconds(double seconds) {
    FbxTime time;
    time.SetSecondDouble(seconds);
    return time;
}

std::vector<std::string> Names(const Record& pRecord) {
    return testing::ChildNames(pRecord);
}

// The text of a 'C' value (binary) or bare word (ASCII).
std::string Character(const reader::Value& pValue) {
    return pValue.mType == 'C' ? std::string(1, static_cast<char>(pValue.mInt)) : pValue.mBytes;
}

// Sets up a scene with one rotated node and one animation layer. Curves are left to the tests,
// because each needs keys of its own.
class AnimCurveStoreTest : public ::testing::Test {
protected:
    AnimCurveStoreTest() : mManager(FbxManager::Create()), mScene(FbxScene::Create(mManager, "")) {
        mNode = FbxNode::Create(mScene, "Arm");
        // The three angles differ, and each is 10 times its axis number, so the rotation test can
        // compute the expected default as 10.0 * (axis + 1) and notice swapped axes.
        mNode->LclRotation.Set(FbxDouble3(10, 20, 30));
        mLayer = FbxAnimLayer::Create(mScene, "Base Layer");
    }
    ~AnimCurveStoreTest() override { mManager->Destroy(); }

    // Writes pView's block as the only body record of an otherwise complete 6100 file and reads
    // that file back. pView is captured by reference, which holds because WriteRecordsFile runs
    // the callback before it returns.
    reader::File Store(const std::string& pPath, bool pBinary, KFCurveNode& pView) {
        return testing::WriteRecordsFile(pPath, pBinary, 6100, [&](FbxIO& pStream) {
            FbxAnimCurveStore::StoreCurveNode(pStream, pView);
        });
    }

    FbxManager* mManager;
    FbxScene* mScene;
    FbxNode* mNode;
    FbxAnimLayer* mLayer;
};

TEST_F(AnimCurveStoreTest, RotationCurveNodeStoresAsChannelR) {
    // Asking for the Y curve with true as last argument creates it, and the layer then has the
    // curve node that is fetched below at index 0.
    FbxAnimCurve* y = mNode->LclRotation.GetCurve(mLayer, "Lcl Rotation", "Y", true);
    for (int i = 0; i < 2; ++i) {
        const int index = y->KeyAdd(Seconds(i));
        // Gives value 5 at 0 s and 10 at 1 s. No interpolation or tangent is passed, so the marks
        // checked at the end are those of a key's defaults.
        y->KeySet(index, Seconds(i), 5.0f * (i + 1));
    }
    FbxAnimCurveNode* node = mLayer->GetCurveNode(0);
    ScratchFolder folder;
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ascii");
        const reader::File file =
            Store(folder.File("channel.fbx"), binary, *node->GetKFCurveNode());
        const std::vector<const Record*> body = testing::BodyRecords(file);
        // BodyRecords has already dropped the header records, so just the stored block may remain.
        // The assertion stops the test before body[0] is read from an empty list.
        ASSERT_EQ(body.size(), 1u);
        const Record& channel = *body[0];
        EXPECT_EQ(channel.mName, "Channel");
        EXPECT_EQ(channel.mValues.at(0).Text(), "R");
        EXPECT_EQ(Names(channel),
                  (std::vector<std::string>{"Channel", "Channel", "Channel", "LayerType"}));
        EXPECT_EQ(channel.Find("LayerType")->mValues.at(0).mInt, 2);
        const std::vector<const Record*> axes = channel.FindAll("Channel");
        const char* const names[3] = {"X", "Y", "Z"};
        for (int axis = 0; axis < 3; ++axis) {
            const Record& a = *axes[static_cast<std::size_t>(axis)];
            EXPECT_EQ(a.mValues.at(0).Text(), names[axis]);
            // The channel's value as default; only Y has keys.
            EXPECT_EQ(a.Find("Default")->mValues.at(0).mReal, 10.0 * (axis + 1));
            const std::vector<double> color{1, 1, 1};
            ASSERT_NE(a.Find("Color"), nullptr);
            std::vector<double> got;
            for (const reader::Value& v : a.Find("Color")->mValues) {
                got.push_back(v.mReal);
            }
            EXPECT_EQ(got, color);
            // X and Z have no keys, and for them the key records must be left out altogether, not
            // written with a count of zero.
            if (axis != 1) {
                EXPECT_EQ(Names(a), (std::vector<std::string>{"Default", "Color"}));
                continue;
            }
            EXPECT_EQ(Names(a),
                      (std::vector<std::string>{"Default", "KeyVer", "KeyCount", "Key", "Color"}));
            EXPECT_EQ(a.Find("KeyVer")->mValues.at(0).mInt, 4005);
            EXPECT_EQ(a.Find("KeyCount")->mValues.at(0).mInt, 2);
            // Per key: time, value, 'U' (cubic), 'a' (automatic, no data), 'n' (not clamped).
            const std::vector<reader::Value>& key = a.Find("Key")->mValues;
            // Two keys of five values each: the first fills indices 0 to 4, the second 5 to 9. A
            // key with tangent data would be longer and shift the indices used below.
            ASSERT_EQ(key.size(), 10u);
            EXPECT_EQ(key[0].mInt, 0);
            // Times are stored as integer ticks, and one second is 46186158000 of them.
            EXPECT_EQ(key[5].mInt, 46186158000);
            EXPECT_EQ(key[1].mReal, 5.0);
            EXPECT_EQ(key[6].mReal, 10.0);
            // 2 and 7 are the positions of the interpolation mark in each key (0 + 2 and 5 + 2).
            // The tangent mark and the clamp mark follow directly.
            for (const std::size_t first : {std::size_t{2}, std::size_t{7}}) {
                EXPECT_EQ(Character(key[first]), "U");
                EXPECT_EQ(Character(key[first + 1]), "a");
                EXPECT_EQ(Character(key[first + 2]), "n");
            }
        }
    }
}

// Each extrapolation mode has its letter in the legacy block; the last mode has one only from
// the latest key version and is spelt as constant before.
TEST_F(AnimCurveStoreTest, EachExtrapolationModeHasItsCharacter) {
    // Mode 5 is tried at 4008 and 4009, the two sides of the version where its letter changes from
    // 'C' to 'A'. Mode 0 gives the digit '0', not a zero byte.
    const struct {
        int mMode;
        int mKeyVersion;
        char mCharacter;
    } cases[] = {
        {1, 4005, 'C'}, {2, 4005, 'R'}, {3, 4005, 'M'}, {4, 4005, 'K'},
        {5, 4005, 'C'}, {5, 4008, 'C'}, {5, 4009, 'A'}, {0, 4009, '0'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FbxAnimCurveStore::ExtrapolationCharacter(c.mMode, c.mKeyVersion), c.mCharacter)
            << c.mMode << " " << c.mKeyVersion;
    }
}

TEST_F(AnimCurveStoreTest, KeyListSpellsEachInterpolation) {
    FbxAnimCurve* curve = FbxAnimCurve::Create(mScene, "");
    // Adds a key and fills it at the index that KeyAdd returned. pData0 is tangent data and stays
    // 0 except for the cubic user key, which passes 0.5.
    const auto key = [&](double pSeconds, float pValue, FbxAnimCurve::EInterpolationType pType,
                         FbxAnimCurve::ETangentMode pTangent, float pData0 = 0.0f) {
        const int index = curve->KeyAdd(Seconds(pSeconds));
        curve->KeySet(index, Seconds(pSeconds), pValue, pType, pTangent, pData0, 0.0f);
    };
    // On constant keys the tangent argument selects the kind of step instead of a slope:
    // eTangentAuto is written as 'n' and eTangentUser as 's'. The linear key gets no second mark,
    // whatever its tangent mode.
    key(0, 1, FbxAnimCurve::eInterpolationConstant, FbxAnimCurve::eTangentAuto);
    key(1, 2, FbxAnimCurve::eInterpolationConstant, FbxAnimCurve::eTangentUser);
    key(2, 3, FbxAnimCurve::eInterpolationLinear, FbxAnimCurve::eTangentAuto);
    key(3, 4, FbxAnimCurve::eInterpolationCubic, FbxAnimCurve::eTangentUser, 0.5f);
    // This view stands alone with a curve of its own, so its block carries the keys directly under
    // "Weight" instead of in nested X, Y and Z channels.
    KFCurveNode view("Weight", KFCurveNode::eNumber);
    view.SetCurve(curve->GetKFCurve(), false);
    ScratchFolder folder;
    // ASCII is needed here: the filter below picks the marks by the bare-word type 'W', while a
    // binary file holds them as 'C' values.
    const reader::File file = Store(folder.File("list.fbx"), false, view);
    const Record& channel = *testing::BodyRecords(file).at(0);
    EXPECT_EQ(channel.mValues.at(0).Text(), "Weight");
    EXPECT_EQ(channel.Find("LayerType"), nullptr);
    const std::vector<reader::Value>& values = channel.Find("Key")->mValues;
    std::vector<std::string> marks;
    for (const reader::Value& value : values) {
        // Times, values and slopes are numbers and are skipped, so the list shows only the marks,
        // key after key.
        if (value.mType == 'W') {
            marks.push_back(value.mBytes);
        }
    }
    // Constant next ('n') and standard ('s'), linear, cubic user ('s') with its slopes and the
    // weight mark 'n' (no weighted side).
    EXPECT_EQ(marks, (std::vector<std::string>{"C", "n", "C", "s", "L", "U", "s", "n"}));
    // The curve belongs to the FbxAnimCurve in the scene, so the local view lets go of it before
    // the view goes out of scope.
    view.SetCurve(nullptr, false);
}

}  // namespace
}  // namespace vkfbx
