// Animation objects built on the object model, written as FBX 7 and read back with the record
// reader: the curve record forms (key format, data words in both encodings, extrapolation),
// the object order of the animation records, and what the write does to the scene around it
// (the "Animation" option, the "Base Layer" of a stack without one), undone afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/fbxmanager.h"
#include "fbx7testing.h"
#include "fileio/fbxexporter.h"
#include "fileio/fbxiosettings.h"
#include "scene/animation/fbxanimcurve.h"
#include "scene/animation/fbxanimcurvenode.h"
#include "scene/animation/fbxanimlayer.h"
#include "scene/animation/fbxanimstack.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"

namespace vkfbx {
namespace {

using Record = reader::Record;
using testing::ScratchFolder;

// One second is 46186158000 ticks, so whole seconds passed here read back as exact multiples of
// that number in the KeyTime and LocalTime checks.
FbxTime Seconds(double seconds) {
    FbxTime time;
    time.SetSecondDouble(seconds);
    return time;
}

// Fixture with one animated node: stack "Take One" holds layer "Base Layer", and the X translation
// curve has keys at 0, 1 and 2 seconds with the values 0, 10 and 20. The manager owns the objects;
// the pointers below are borrowed and end with it.
class AnimatedScene {
public:
    // mManager is declared before mScene, so it is initialized first; swapping the two
    // declarations would create the scene from an uninitialized pointer.
    AnimatedScene() : mManager(FbxManager::Create()), mScene(FbxScene::Create(mManager, "")) {
        mNode = FbxNode::Create(mScene, "Mover");
        mScene->GetRootNode()->AddChild(mNode);
        mStack = FbxAnimStack::Create(mScene, "Take One");
        mLayer = FbxAnimLayer::Create(mScene, "Base Layer");
        mStack->AddMember(mLayer);
        // The last argument asks for the curve to be made when the channel has none. Y and Z are
        // left without curves, which the record order test relies on.
        mCurve = mNode->LclTranslation.GetCurve(mLayer, "Lcl Translation", "X", true);
        mCurve->KeyModifyBegin();
        for (int i = 0; i < 3; ++i) {
            const int index = mCurve->KeyAdd(Seconds(i));
            mCurve->KeySet(index, Seconds(i), 10.0f * i);
        }
        mCurve->KeyModifyEnd();
    }
    // Destroying the manager takes the scene and its objects with it. A copy of the fixture would
    // destroy the same manager a second time, hence the deleted copy operations.
    ~AnimatedScene() { mManager->Destroy(); }
    AnimatedScene(const AnimatedScene&) = delete;
    AnimatedScene& operator=(const AnimatedScene&) = delete;

    // pWriter picks the encoding: 0 is binary, 1 is ASCII. The scene stays alive between calls, so
    // a test can export, change it and export again.
    reader::File ExportAndRead(const std::string& pPath, const char* pVersion, int pWriter,
                               FbxIOSettings* pSettings = nullptr) {
        return testing::ExportAndReadScene(*mScene, pPath, pVersion, pWriter, pSettings);
    }

    FbxManager* mManager;
    FbxScene* mScene;
    FbxNode* mNode = nullptr;
    FbxAnimStack* mStack = nullptr;
    FbxAnimLayer* mLayer = nullptr;
    FbxAnimCurve* mCurve = nullptr;
};

// The records point into pFile, so the file must outlive the result. A file without "Objects"
// gives an empty list, which turns into a failed size check instead of a null access.
std::vector<const Record*> Objects(const reader::File& pFile, const char* pName) {
    const Record* objects = pFile.Find("Objects");
    return objects != nullptr ? objects->FindAll(pName) : std::vector<const Record*>();
}

// Checks that a key's packed 32-bit data words survive the write bit for bit, whether the format
// stores them as floats or prints them as integers.
TEST(FbxWriterFbx7AnimationTest, DataWordsAreStoredUnchangedInEveryForm) {
    struct Case {
        const char* mVersion;
        int mWriter;
        std::int64_t mKeyVer;
        char mArrayType;  // binary type code, or '*' for ASCII arrays
    };
    // FBX201100 expects key version 4007 and the later versions 4009; the binary files store a
    // float array in both cases.
    const Case cases[] = {{"FBX201100", 0, 4007, 'f'},
                          {"FBX201100", 1, 4007, '*'},
                          {"FBX201400", 0, 4009, 'f'},
                          {"FBX201400", 1, 4009, '*'},
                          {"FBX201600", 0, 4009, 'f'}};
    ScratchFolder folder;
    AnimatedScene scene;
    const std::uint32_t weightWord = 0x0D050D05u;  // 3333 in each half
    float weightAsFloat;
    // Copies the bits, not the number: a cast would turn 218434821 into the nearest float, which
    // has another bit pattern.
    std::memcpy(&weightAsFloat, &weightWord, sizeof weightAsFloat);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mVersion) + (c.mWriter ? " ascii" : " binary"));
        const reader::File file =
            scene.ExportAndRead(folder.File("words.fbx"), c.mVersion, c.mWriter);
        const std::vector<const Record*> curves = Objects(file, "AnimationCurve");
        ASSERT_EQ(curves.size(), 1u);
        const Record& curve = *curves[0];
        EXPECT_EQ(curve.Find("KeyVer")->mValues[0].mInt, c.mKeyVer);
        const reader::Value& words = curve.Find("KeyAttrDataFloat")->mValues[0];
        EXPECT_EQ(words.mType, c.mArrayType);
        // Twelve is three keys with four words apiece; index 2 below is the third word of the
        // first key, the one holding the two weights.
        ASSERT_EQ(words.mReals.size(), 12u);  // three keys, one run each
        // ASCII with key version 4009 prints the word as an integer: 3333 * 65536 + 3333 =
        // 218434821, which a double holds exactly. The other forms give the same bits read as a
        // float, so that branch narrows to float before comparing.
        if (c.mWriter == 1 && c.mKeyVer == 4009) {
            EXPECT_TRUE(words.mIsInteger || !words.mInts.empty());
            EXPECT_EQ(words.mReals[2], 218434821.0);
        } else {
            EXPECT_EQ(static_cast<float>(words.mReals[2]), weightAsFloat);
        }
        EXPECT_EQ(curve.Find("KeyAttrFlags")->mValues[0].mReals,
                  (std::vector<double>{8456, 8456, 8456}));
        // The three keys have equal flags and still get a count of 1 each; merging equal keys into
        // one run would give a single 3 here.
        EXPECT_EQ(curve.Find("KeyAttrRefCount")->mValues[0].mReals, (std::vector<double>{1, 1, 1}));
        EXPECT_EQ(curve.Find("KeyTime")->mValues[0].mReals,
                  (std::vector<double>{0, 46186158000.0, 92372316000.0}));
        EXPECT_EQ(curve.Find("Pre-Extrapolation"), nullptr);
        EXPECT_EQ(curve.Find("Post-Extrapolation"), nullptr);
    }
}

TEST(FbxWriterFbx7AnimationTest, DefaultIsTheChannelsValueWhenTheCurveWasMade) {
    ScratchFolder folder;
    AnimatedScene scene;
    // Three different values, so that a default taken from the wrong channel shows up as 10 or 30
    // instead of the 20 expected for Y.
    scene.mNode->LclRotation.Set(FbxDouble3(10.0, 20.0, 30.0));
    FbxAnimCurve* curve =
        scene.mNode->LclRotation.GetCurve(scene.mLayer, "Lcl Rotation", "Y", true);
    ASSERT_NE(curve, nullptr);
    for (int i = 0; i < 2; ++i) {
        const int index = curve->KeyAdd(Seconds(i));
        curve->KeySet(index, Seconds(i), 45.0f * i);
    }
    // The node's value changes after the curve was made: the curve keeps the one it started from.
    scene.mNode->LclRotation.Set(FbxDouble3(0.0, 0.0, 0.0));
    for (const int writer : {0, 1}) {
        SCOPED_TRACE(writer ? "ascii" : "binary");
        const reader::File file =
            scene.ExportAndRead(folder.File("default.fbx"), "FBX201400", writer);
        std::vector<double> defaults;
        for (const Record* record : Objects(file, "AnimationCurve")) {
            // Collected in file order, so the comparison below also fixes the order of the two
            // curves.
            defaults.push_back(record->Find("Default")->mValues.at(0).mReal);
        }
        // The translation X curve of the fixture, made at translation 0, then rotation Y.
        EXPECT_EQ(defaults, (std::vector<double>{0.0, 20.0}));
    }
}

TEST(FbxWriterFbx7AnimationTest, ExtrapolationOtherThanConstantIsWritten) {
    ScratchFolder folder;
    AnimatedScene scene;
    scene.mCurve->SetPostExtrapolation(2, 2);
    // Type 1 is the constant form, so no record is expected for it; type 2 with count 2 on the
    // other side comes back as "R" with a repetition of 2.
    scene.mCurve->SetPreExtrapolation(1, 0);
    const reader::File file = scene.ExportAndRead(folder.File("extrapolation.fbx"), "FBX201400", 1);
    const Record& curve = *Objects(file, "AnimationCurve").at(0);
    EXPECT_EQ(curve.Find("Pre-Extrapolation"), nullptr);
    const Record* post = curve.Find("Post-Extrapolation");
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->Find("Type")->mValues[0].mBytes, "R");
    EXPECT_EQ(post->Find("Repetition")->mValues[0].mInt, 2);
}

TEST(FbxWriterFbx7AnimationTest, AnimationRecordsFollowTheirOrderAndSkipEmptyCurves) {
    ScratchFolder folder;
    AnimatedScene scene;
    const reader::File file = scene.ExportAndRead(folder.File("order.fbx"), "FBX201400", 0);
    std::vector<std::string> names;
    for (const Record& record : file.Find("Objects")->mChildren) {
        // rfind with start position 0 can match at the front alone, so this is a prefix test.
        if (record.mName.rfind("Animation", 0) == 0) {
            names.push_back(record.mName);
        }
    }
    // Y and Z were never made; X's curve node has all three channels.
    EXPECT_EQ(names, (std::vector<std::string>{"AnimationStack", "AnimationCurve",
                                               "AnimationCurveNode", "AnimationLayer"}));
    EXPECT_EQ(testing::PNames(*Objects(file, "AnimationCurveNode")[0]),
              (std::vector<std::string>{"d|X", "d|Y", "d|Z"}));
    // A curve made but never keyed: no record, and no link naming it.
    FbxAnimCurve* empty =
        scene.mNode->LclTranslation.GetCurve(scene.mLayer, "Lcl Translation", "Y", true);
    ASSERT_NE(empty, nullptr);
    const reader::File again = scene.ExportAndRead(folder.File("order.fbx"), "FBX201400", 0);
    EXPECT_EQ(Objects(again, "AnimationCurve").size(), 1u);
    // Every link starts at a record of the file (the curve node's channel links included).
    std::vector<std::int64_t> ids{0};
    for (const Record& record : again.Find("Objects")->mChildren) {
        // The first value of an object record is its id. The list starts with 0 because links to
        // the scene's root use that id without a record of their own.
        ids.push_back(record.mValues.at(0).mInt);
    }
    int channelLinks = 0;
    for (const Record& c : again.Find("Connections")->mChildren) {
        // A link holds its kind, the source id, the destination id and, for property links, the
        // property name; value 1 is therefore the source.
        EXPECT_NE(std::find(ids.begin(), ids.end(), c.mValues.at(1).mInt), ids.end());
        // Adds 1 for a property link whose name starts with "d|". The keyed X curve gives one; the
        // keyless Y curve must not add a second.
        channelLinks += c.mValues.size() == 4 && c.mValues[3].Text().rfind("d|", 0) == 0;
    }
    EXPECT_EQ(channelLinks, 1);
    const Record* take = again.Find("Takes")->Find("Take");
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(take->mValues[0].mBytes, "Take One");
    EXPECT_EQ(take->Find("FileName")->mValues[0].mBytes, "Take_One.tak");
    // The second value is the end of the span: the last key at 2 seconds, 2 * 46186158000 ticks.
    EXPECT_EQ(take->Find("LocalTime")->mValues[1].mInt, 92372316000);
}

TEST(FbxWriterFbx7AnimationTest, WithoutTheAnimationOptionNothingAnimatedIsWritten) {
    ScratchFolder folder;
    AnimatedScene scene;
    FbxIOSettings* settings = FbxIOSettings::Create(scene.mManager, "IOSRoot");
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|Animation", false);
    const reader::File file =
        scene.ExportAndRead(folder.File("no_animation.fbx"), "FBX201400", 0, settings);
    for (const Record& record : file.Find("Objects")->mChildren) {
        EXPECT_NE(record.mName.rfind("Animation", 0), 0u) << record.mName;
    }
    EXPECT_EQ(file.Find("Takes"), nullptr);
    // Savable again afterwards, and written by the next export.
    EXPECT_TRUE(scene.mStack->GetObjectFlags(FbxObject::eSavable));
    // If the export left the flag cleared, the second export below would lose the curve as well.
    EXPECT_TRUE(scene.mCurve->GetObjectFlags(FbxObject::eSavable));
    const reader::File again = scene.ExportAndRead(folder.File("no_animation.fbx"), "FBX201400", 0);
    EXPECT_EQ(Objects(again, "AnimationCurve").size(), 1u);
}

TEST(FbxWriterFbx7AnimationTest, StackWithoutLayerGetsABaseLayerForTheWrite) {
    ScratchFolder folder;
    AnimatedScene scene;
    FbxAnimStack* bare = FbxAnimStack::Create(scene.mScene, "Bare");
    // Counted after "Bare" is made and before the export, so a temporary layer left behind would
    // make the final count one too high.
    const int objects = scene.mManager->GetObjectCount();
    const reader::File file = scene.ExportAndRead(folder.File("bare.fbx"), "FBX201400", 0);
    EXPECT_EQ(Objects(file, "AnimationLayer").size(), 2u);
    // The added layer is linked to the bare stack.
    std::int64_t bareId = -1;
    for (const Record* stack : Objects(file, "AnimationStack")) {
        if (stack->mValues[1].Text() == "AnimStack::Bare") {
            bareId = stack->mValues[0].mInt;
        }
    }
    int links = 0;
    for (const Record& c : file.Find("Connections")->mChildren) {
        // Counts object links that end at the bare stack. Should its record be missing, bareId
        // stays -1, no link matches and the check fails.
        links += c.mValues.at(0).mBytes == "OO" && c.mValues.at(2).mInt == bareId;
    }
    EXPECT_EQ(links, 1);
    // The take of a stack without curves: the timeline's default span, not its own keys.
    for (const Record* take : file.Find("Takes")->FindAll("Take")) {
        if (take->mValues[0].mBytes == "Bare") {
            // The default span ends at one second, which differs from the 2 seconds of the keyed
            // stack, so a span taken from the wrong stack would be noticed.
            EXPECT_EQ(take->Find("LocalTime")->mValues[1].mInt, 46186158000);
        }
    }
    EXPECT_EQ(bare->GetLayerCount(), 0);
    EXPECT_EQ(scene.mManager->GetObjectCount(), objects);
}

}  // namespace
}  // namespace vkfbx
