/*
 * Pins down how a scene behaves once it exists on a manager: what construction creates and in
 * which order, which objects count as its members, which defaults its settings carry, and how
 * poses keep their entries. The tests work on the fixture's mScene and mManager, and some create a
 * second scene on the same manager to watch ids, object counts or checks that reach across scenes.
 * Property tests rely on one shared idea: a property whose value equals its default reports
 * Modified() as false, so setters are judged by that flag as well as by the value. The pose tests
 * compare three views that must stay in step: entry index, lookup by node, and the source
 * connections of the pose's "Nodes" property.
 */
#include "scene/fbxscene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fbxmanager.h"
#include "scene/animation/fbxanimevalclassic.h"
#include "scene/fbxcamera.h"
#include "scene/fbxdocumentinfo.h"
#include "scene/fbxglobalsettings.h"
#include "scene/fbxlibrary.h"
#include "scene/fbxnode.h"
#include "scene/fbxpose.h"
#include "scene/scenefixture.h"

namespace vkfbx {
namespace {

// One property reduced to what the tests compare. The name is the full path, so a child of a
// compound reads as "Original|FileName" and can't be confused with the same child name under
// "LastSaved".
struct PropertyRow {
    std::string mName;  // hierarchical
    std::string mType;  // data type name
    FbxPropertyFlags::EFlags mFlags;
};

// Walks the object's own property chain, so the rows come out in the order the object reports
// them. Children of a compound are visited too, right after their parent where they were created
// next.
std::vector<PropertyRow> PropertiesOf(const FbxObject& object) {
    std::vector<PropertyRow> rows;
    for (FbxProperty p = object.GetFirstProperty(); p.IsValid(); p = object.GetNextProperty(p)) {
        rows.push_back({p.GetHierarchicalName(), p.GetPropertyDataType().GetName(), p.GetFlags()});
    }
    return rows;
}

// Compares row by row, so order matters as much as content.
void ExpectProperties(const FbxObject& object, const std::vector<PropertyRow>& expected) {
    const std::vector<PropertyRow> actual = PropertiesOf(object);
    // Guards the indexing below: with unequal sizes actual[i] could run past the end. A fatal
    // failure here leaves only this helper; the calling test carries on with its next statement.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].mName, expected[i].mName) << "property " << i;
        EXPECT_EQ(actual[i].mType, expected[i].mType) << expected[i].mName;
        EXPECT_EQ(actual[i].mFlags, expected[i].mFlags) << expected[i].mName;
    }
}

// Scene construction happens in a fixed order that decides the unique ids and the order
// of the scene's members, which is the order writers visit them in.
TEST_F(SceneTest, ConstructionOrderGivesIdsAndMembers) {
    // All ids below are offsets from this scene's id, so the test doesn't depend on how many
    // objects the manager made before. The sequence is scene +0, document information +1, root +2,
    // cameras +3 to +16, settings +17, evaluator +18. Creating one more object anywhere in that
    // chain shifts everything after it.
    FbxScene* scene = FbxScene::Create(mManager, "Second");
    const FbxUInt64 id = scene->GetUniqueID();

    FbxDocumentInfo* info = scene->GetDocumentInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetUniqueID(), id + 1);
    EXPECT_STREQ(info->GetName(), "");

    FbxNode* root = scene->GetRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetUniqueID(), id + 2);
    EXPECT_STREQ(root->GetName(), "RootNode");

    // Seven producer camera nodes, each followed by its camera attribute.
    FbxGlobalCameraSettings& cameras = scene->GetGlobalCameraSettings();
    // Listed by enumerator value, because the loop casts its index to EProducerCamera and uses the
    // same index here.
    const char* const names[] = {"Producer Perspective", "Producer Front", "Producer Back",
                                 "Producer Left",        "Producer Right", "Producer Top",
                                 "Producer Bottom"};
    for (int i = 0; i < FbxGlobalCameraSettings::eProducerCameraCount; ++i) {
        FbxNode* camera =
            cameras.GetProducerCamera(static_cast<FbxGlobalCameraSettings::EProducerCamera>(i));
        ASSERT_NE(camera, nullptr);
        EXPECT_STREQ(camera->GetName(), names[i]);
        // Each camera uses two ids, one for the node and one for its attribute. For i = 0 that
        // gives +3 and +4, for i = 6 it gives +15 and +16, which is why the global settings follow
        // at +17.
        EXPECT_EQ(camera->GetUniqueID(), id + 3 + 2 * i);
        ASSERT_NE(camera->GetNodeAttribute(), nullptr);
        EXPECT_EQ(camera->GetNodeAttribute()->GetAttributeType(), FbxNodeAttribute::eCamera);
        EXPECT_EQ(camera->GetNodeAttribute()->GetUniqueID(), id + 4 + 2 * i);
        EXPECT_EQ(camera->GetScene(), nullptr) << "producer cameras stay outside the scene";
    }
    EXPECT_EQ(cameras.GetDefaultCamera(), "Producer Perspective");
    EXPECT_EQ(cameras.GetDefaultViewingMode(), FbxGlobalCameraSettings::eStandard);

    FbxGlobalSettings* settings = scene->GetGlobalSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetUniqueID(), id + 17);
    EXPECT_STREQ(settings->GetName(), "GlobalSettings");

    FbxAnimEvaluator* evaluator = scene->GetAnimationEvaluator();
    ASSERT_NE(evaluator, nullptr);
    EXPECT_EQ(evaluator->GetUniqueID(), id + 18);
    EXPECT_STREQ(evaluator->GetName(), "FbxSceneEvaluator");
    EXPECT_TRUE(evaluator->Is<FbxAnimEvalClassic>());
    EXPECT_EQ(evaluator->GetAllObjectFlags(), 33u) << "the evaluator is never written";

    // Members: root node, global settings, evaluator; the document information is not one.
    ASSERT_EQ(scene->GetSrcObjectCount(), 3);
    // The index order mirrors creation order. The producer cameras were created between root and
    // settings but take no place here, because they are not connected to the scene.
    EXPECT_EQ(scene->GetSrcObject(0), root);
    EXPECT_EQ(scene->GetSrcObject(1), settings);
    EXPECT_EQ(scene->GetSrcObject(2), evaluator);
    EXPECT_EQ(scene->GetNodeCount(), 1);
    EXPECT_EQ(scene->GetNode(0), root);
    EXPECT_EQ(scene->GetPoseCount(), 0);
    EXPECT_EQ(root->GetScene(), scene);
    EXPECT_EQ(info->GetScene(), nullptr);
    scene->Destroy();
}

TEST_F(SceneTest, DocumentInformationBelongsToTheDocumentNotTheManager) {
    FbxDocumentInfo* info = mScene->GetDocumentInfo();
    // Searches every object registered with the manager by address, since the information has an
    // empty name and can't be found that way.
    for (int i = 0; i < mManager->GetObjectCount(); ++i) {
        EXPECT_NE(mManager->GetObject(i), info);
    }
    // A replacement is taken over the same way; the previous information goes.
    FbxDocumentInfo* replacement = FbxDocumentInfo::Create(mManager, "Info");
    // Counted after the replacement was created, so it includes it. Handing it to the scene takes
    // it off the manager's list, giving one less. The previous information was not on that list,
    // so its removal doesn't change the number.
    const int registered = mManager->GetObjectCount();
    mScene->SetDocumentInfo(replacement);
    EXPECT_EQ(mScene->GetDocumentInfo(), replacement);
    EXPECT_EQ(mManager->GetObjectCount(), registered - 1);
}

// Only what the export context creates in the scene is a pose of the scene: AddPose of a pose
// created in the scene is refused, and a pose made on the manager alone is not counted.
TEST_F(SceneTest, OnlyPosesCreatedInTheSceneArePosesOfTheScene) {
    FbxPose* bindPose = FbxPose::Create(mScene, "BindPose");
    ASSERT_NE(bindPose, nullptr);
    // Create already connected the pose to the scene, so there is nothing left to add and the call
    // reports false.
    EXPECT_FALSE(mScene->AddPose(bindPose));
    FbxPose* outside = FbxPose::Create(mManager, "Outside");
    ASSERT_NE(outside, nullptr);
    ASSERT_EQ(mScene->GetPoseCount(), 1);
    EXPECT_EQ(mScene->GetPose(0), bindPose);
    EXPECT_EQ(mScene->GetPose(1), nullptr);
    // Root node, global settings, evaluator and the bind pose. The pose made on the manager would
    // make it five if it had joined the scene.
    EXPECT_EQ(mScene->GetSrcObjectCount(), 4);
    EXPECT_EQ(mScene->GetNodeCount(), 1) << "producer cameras are not scene nodes";
}

TEST_F(SceneTest, TheSceneForgetsAnEvaluatorOrStackThatLeavesIt) {
    FbxNode* node = FbxNode::Create(mScene, "Node");
    node->LclTranslation.Set({0, 0, 2});
    // Destroying the evaluator directly, not through the scene, shows that the scene drops its
    // pointer when the connection goes rather than keeping a dangling one.
    mScene->GetAnimationEvaluator()->Destroy();
    EXPECT_EQ(mScene->GetAnimationEvaluator(), nullptr);
    // With no evaluator in the scene, the node falls back to the manager's default one, so
    // evaluation keeps working: a local translation of (0, 0, 2) still comes out as the global
    // translation, with 0 as the fourth component.
    EXPECT_EQ(node->GetAnimationEvaluator(), FbxAnimEvaluator::GetDefaultEvaluator(mManager));
    EXPECT_EQ(node->EvaluateGlobalTransform().GetT(), FbxVector4(0, 0, 2, 0));

    FbxAnimEvaluator* replacement = FbxAnimEvalClassic::Create(mManager, "Replacement");
    mScene->SetAnimationEvaluator(replacement);
    EXPECT_EQ(mScene->GetAnimationEvaluator(), replacement);
    EXPECT_TRUE(mScene->IsConnectedSrcObject(replacement)) << "the evaluator joins the scene";

    FbxObject* outside = FbxObject::Create(mManager, "Outside");
    // An object that isn't connected to the scene is not accepted as the current stack, so the
    // getter stays null. The scene could not notice such an object being destroyed through its own
    // connections.
    mScene->SetCurrentAnimationStackObject(outside);
    EXPECT_EQ(mScene->GetCurrentAnimationStackObject(), nullptr);
    FbxObject* member = FbxObject::Create(mScene, "Member");
    mScene->SetCurrentAnimationStackObject(member);
    EXPECT_EQ(mScene->GetCurrentAnimationStackObject(), member);
    // The member was accepted above; destroying it must clear the current stack as well, or the
    // getter would return a freed object.
    member->Destroy();
    EXPECT_EQ(mScene->GetCurrentAnimationStackObject(), nullptr);
}

TEST_F(SceneTest, DestroyingTheSceneDestroysItsMembersAndCameras) {
    // The object count serves as a leak check: the scene, its root, cameras with their attributes,
    // settings, evaluator, the added node and the pose must all be gone for it to return to this
    // value.
    const int before = mManager->GetObjectCount();
    FbxScene* scene = FbxScene::Create(mManager, "Temporary");
    FbxNode* node = FbxNode::Create(scene, "Frame");
    scene->GetRootNode()->AddChild(node);
    FbxPose::Create(scene, "BindPose")->Add(node, FbxMatrix());
    // Proves that creating the scene raises the count at all; otherwise the equality after Destroy
    // would hold without showing anything.
    EXPECT_GT(mManager->GetObjectCount(), before);
    scene->Destroy();
    EXPECT_EQ(mManager->GetObjectCount(), before);
}

// The manager's three libraries are documents of this layer's library class.
TEST_F(SceneTest, ManagerLibrariesAreSystemDocuments) {
    FbxObject* root = mManager->GetRootLibraryObject();
    FbxObject* system = mManager->GetSystemLibraryObject();
    FbxObject* user = mManager->GetUserLibraryObject();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(user, nullptr);
    EXPECT_STREQ(root->GetName(), "Fbx Libraries");
    EXPECT_STREQ(system->GetName(), "Fbx System Libraries");
    // The three spaces in the middle are part of the expected name; collapsing them to one would
    // make this comparison fail.
    EXPECT_STREQ(user->GetName(), "Fbx User   Libraries");
    for (FbxObject* library : {root, system, user}) {
        EXPECT_TRUE(library->Is<FbxLibrary>());
        EXPECT_TRUE(library->GetObjectFlags(FbxObject::eSystem));
        // A library is a document as well, but unlike a scene it starts without document
        // information.
        EXPECT_EQ(static_cast<FbxLibrary*>(library)->GetDocumentInfo(), nullptr);
    }
    // The system and user libraries hang below the root library as its sources.
    EXPECT_TRUE(root->IsConnectedSrcObject(system));
    EXPECT_TRUE(root->IsConnectedSrcObject(user));
}

TEST_F(SceneTest, DocumentPropertiesInCreationOrder) {
    const auto s = FbxPropertyFlags::eStatic;
    // The scene adds no properties of its own beyond these two, so a new property on the scene or
    // its document base fails here and has to be added to the list.
    ExpectProperties(*mScene,
                     {{"SourceObject", "object", s}, {"ActiveAnimStackName", "KString", s}});
    EXPECT_EQ(mScene->ActiveAnimStackName.Get(), "");
}

TEST_F(SceneTest, DocumentInformationDefaults) {
    FbxDocumentInfo* info = mScene->GetDocumentInfo();
    const auto s = FbxPropertyFlags::eStatic;
    // Used for the embedded URL and the thumbnail, the two entries that are marked as not to be
    // saved.
    const auto n = FbxPropertyFlags::eStatic | FbxPropertyFlags::eNotSavable;
    // The two compound parents carry no flags, although the children under them are static.
    const auto none = FbxPropertyFlags::eNone;
    ExpectProperties(*info, {{"DocumentUrl", "Url", s},
                             {"SrcDocumentUrl", "Url", s},
                             {"Original", "Compound", none},
                             {"Original|ApplicationVendor", "KString", s},
                             {"Original|ApplicationName", "KString", s},
                             {"Original|ApplicationVersion", "KString", s},
                             {"Original|DateTime_GMT", "DateTime", s},
                             {"Original|FileName", "KString", s},
                             {"LastSaved", "Compound", none},
                             {"LastSaved|ApplicationVendor", "KString", s},
                             {"LastSaved|ApplicationName", "KString", s},
                             {"LastSaved|ApplicationVersion", "KString", s},
                             {"LastSaved|DateTime_GMT", "DateTime", s},
                             {"DocumentEmbeddedUrl", "Url", n},
                             {"SceneThumbnail", "object", n}});
    // A new object must hold nothing but defaults, children of the compounds included, because the
    // walk visits them too.
    for (FbxProperty p = info->GetFirstProperty(); p.IsValid(); p = info->GetNextProperty(p)) {
        EXPECT_FALSE(p.Modified()) << p.GetHierarchicalName();
    }
    // Pointers let the loop read the object's own strings without copying them into the list.
    for (const std::string* text :
         {&info->GetTitle(), &info->GetSubject(), &info->GetAuthor(), &info->GetKeywords(),
          &info->GetRevision(), &info->GetComment()}) {
        EXPECT_TRUE(text->empty());
    }
    // The zero date is not a valid date, so it reads as an empty text.
    EXPECT_EQ(info->Original_DateTime_GMT.Get(), FbxDateTime());
    // The qualified call reaches the base class's templated Get, which converts the date to text.
    // The typed property's own Get, used on the line above, returns the date itself.
    EXPECT_EQ(info->LastSaved_DateTime_GMT.FbxProperty::Get<FbxString>(), "");
}

TEST_F(SceneTest, DocumentInformationClearEmptiesTextsAndDates) {
    FbxDocumentInfo* info = mScene->GetDocumentInfo();
    info->SetTitle("Title");
    info->SetComment("Comment");
    info->Original_ApplicationName.Set(FbxString("App"));
    info->LastSaved_DateTime_GMT.Set(FbxDateTime(1, 2, 2020, 3, 4, 5, 6));
    FbxObject* thumbnail = FbxObject::Create(mManager, "Thumbnail");
    // The thumbnail is held as a connection, not as a value, so Clear has to disconnect it besides
    // resetting texts and dates.
    info->SceneThumbnail.ConnectSrcObject(thumbnail);
    ASSERT_EQ(info->GetSceneThumbnail(), thumbnail);
    // Confirms the starting state, so that the unmodified flag after Clear is a real change.
    ASSERT_TRUE(info->LastSaved_DateTime_GMT.Modified());

    info->Clear();
    EXPECT_TRUE(info->GetTitle().empty());
    EXPECT_TRUE(info->GetComment().empty());
    EXPECT_EQ(info->GetSceneThumbnail(), nullptr);
    EXPECT_EQ(info->Original_ApplicationName.Get(), "");
    // Clear leaves the property unmodified, so its empty text is the default again and not a
    // stored override.
    EXPECT_FALSE(info->Original_ApplicationName.Modified());
    EXPECT_FALSE(info->LastSaved_DateTime_GMT.Modified());
}

// --- Global settings ---

TEST_F(SceneTest, GlobalSettingsPropertiesAndDefaults) {
    FbxGlobalSettings* g = mScene->GetGlobalSettings();
    const auto s = FbxPropertyFlags::eStatic;
    // "CurrentTimeMarker" appears without a "TimeMarker|" prefix: it is a sibling that follows the
    // compound, not a child of it.
    ExpectProperties(*g, {{"UpAxis", "Integer", s},
                          {"UpAxisSign", "Integer", s},
                          {"FrontAxis", "Integer", s},
                          {"FrontAxisSign", "Integer", s},
                          {"CoordAxis", "Integer", s},
                          {"CoordAxisSign", "Integer", s},
                          {"OriginalUpAxis", "Integer", s},
                          {"OriginalUpAxisSign", "Integer", s},
                          {"UnitScaleFactor", "Number", s},
                          {"OriginalUnitScaleFactor", "Number", s},
                          {"AmbientColor", "Color", s},
                          {"DefaultCamera", "KString", s},
                          {"TimeMode", "Enum", s},
                          {"TimeProtocol", "Enum", s},
                          {"SnapOnFrameMode", "Enum", s},
                          {"TimeSpanStart", "Time", s},
                          {"TimeSpanStop", "Time", s},
                          {"CustomFrameRate", "Number", s},
                          {"TimeMarker", "Compound", FbxPropertyFlags::eNone},
                          {"CurrentTimeMarker", "Integer", s}});
    for (FbxProperty p = g->GetFirstProperty(); p.IsValid(); p = g->GetNextProperty(p)) {
        EXPECT_FALSE(p.Modified()) << p.GetName();
    }
    // Up, front and coord default to 1, 2 and 0, each with sign +1. Read together by GetAxisSystem
    // further down, these six numbers give the Motionbuilder system.
    EXPECT_EQ(g->UpAxis.Get(), 1);
    EXPECT_EQ(g->FrontAxis.Get(), 2);
    EXPECT_EQ(g->CoordAxis.Get(), 0);
    EXPECT_EQ(g->UpAxisSign.Get(), 1);
    EXPECT_EQ(g->FrontAxisSign.Get(), 1);
    EXPECT_EQ(g->CoordAxisSign.Get(), 1);
    EXPECT_EQ(g->OriginalUpAxis.Get(), -1);
    EXPECT_EQ(g->UnitScaleFactor.Get(), 1.0);
    EXPECT_EQ(g->DefaultCamera.Get(), "Producer Perspective");
    EXPECT_EQ(g->TimeMode.Get(), 0);
    EXPECT_EQ(g->TimeProtocol.Get(), 2);
    EXPECT_EQ(g->TimeSpanStart.Get(), FbxTime(0));
    EXPECT_EQ(g->TimeSpanStop.Get(), FbxTime(141120000));
    EXPECT_EQ(g->CustomFrameRate.Get(), -1.0);
    // -1 stands for no current marker; the index returns to it when all markers are removed.
    EXPECT_EQ(g->CurrentTimeMarker.Get(), -1);
    EXPECT_EQ(g->GetAxisSystem(), FbxAxisSystem::Motionbuilder);
    EXPECT_EQ(g->GetTimeMode(), FbxTime::eFrames30) << "mode 0 reads as the global mode";
}

TEST_F(SceneTest, TimeModeEnumNamesEndWithTheOldCountMarker) {
    FbxGlobalSettings* g = mScene->GetGlobalSettings();
    // Valid indices run from 0 to 18, and index 19 reads as an empty text. The property stores the
    // index, with 3 for Frames60, so inserting or dropping a name would change what stored numbers
    // mean.
    ASSERT_EQ(g->TimeMode.GetEnumCount(), 19);
    EXPECT_STREQ(g->TimeMode.GetEnumValue(0), "Default");
    EXPECT_STREQ(g->TimeMode.GetEnumValue(3), "Frames60");
    EXPECT_STREQ(g->TimeMode.GetEnumValue(7), "Frames30_DROP");
    EXPECT_STREQ(g->TimeMode.GetEnumValue(17), "Frames5994");
    EXPECT_STREQ(g->TimeMode.GetEnumValue(18), "TimeModeCount");
    EXPECT_STREQ(g->TimeMode.GetEnumValue(19), "");
    EXPECT_STREQ(g->TimeProtocol.GetEnumValue(2), "DefaultProtocol");
    EXPECT_STREQ(g->SnapOnFrameMode.GetEnumValue(3), "SnapAndPlayOnFrame");
}

TEST_F(SceneTest, SystemUnitKeepsOnlyTheScaleFactor) {
    FbxGlobalSettings* g = mScene->GetGlobalSettings();
    // Only the scale factor has a property to go to, so the multiplier 3.0 is lost and reads back
    // as 1.0. The scale 1.0 equals the default, so the property isn't marked as modified.
    g->SetSystemUnit(FbxSystemUnit(1.0, 3.0));
    EXPECT_FALSE(g->UnitScaleFactor.Modified()) << "the default stays inherited";
    EXPECT_EQ(g->GetSystemUnit().GetMultiplier(), 1.0);

    g->SetSystemUnit(FbxSystemUnit(100.0, 2.0));
    EXPECT_TRUE(g->UnitScaleFactor.Modified());
    EXPECT_EQ(g->UnitScaleFactor.Get(), 100.0);
    EXPECT_EQ(g->GetSystemUnit().GetScaleFactor(), 100.0);
    EXPECT_EQ(g->GetSystemUnit().GetMultiplier(), 1.0);

    // The original unit lives in its own property, so setting it leaves the current unit of 100.0
    // untouched.
    g->SetOriginalSystemUnit(FbxSystemUnit(2.54));
    EXPECT_EQ(g->GetOriginalSystemUnit().GetScaleFactor(), 2.54);
    EXPECT_TRUE(g->OriginalUnitScaleFactor.Modified());
}

TEST_F(SceneTest, TimeModeSixtyFramesIsModeThree) {
    FbxGlobalSettings* g = mScene->GetGlobalSettings();
    g->SetTimeMode(FbxTime::eFrames60);
    EXPECT_EQ(g->TimeMode.Get(), 3);
    EXPECT_TRUE(g->TimeMode.Modified());
    EXPECT_EQ(g->GetTimeMode(), FbxTime::eFrames60);
    // The default mode is stored as 0, which is the property's default, so going back to it
    // removes the override left by mode 3.
    g->SetTimeMode(FbxTime::eDefaultMode);
    EXPECT_FALSE(g->TimeMode.Modified());
}

TEST_F(SceneTest, AxisSystemWritesAndReadsTheSixNumbers) {
    FbxGlobalSettings* g = mScene->GetGlobalSettings();
    g->SetAxisSystem(FbxAxisSystem::MayaZUp);  // up (2, +1), front (1, -1), coord (0, +1)
    EXPECT_EQ(g->UpAxis.Get(), 2);
    EXPECT_EQ(g->FrontAxis.Get(), 1);
    EXPECT_EQ(g->FrontAxisSign.Get(), -1);
    // MayaZUp has the same coord axis as the defaults, 0, so that number stays inherited while up
    // and front are overridden.
    EXPECT_FALSE(g->CoordAxis.Modified());
    EXPECT_EQ(g->GetAxisSystem(), FbxAxisSystem::MayaZUp);

    g->SetAxisSystem(FbxAxisSystem::Motionbuilder);
    EXPECT_FALSE(g->UpAxis.Modified()) << "back to the defaults: inherited again";

    // Out-of-range numbers are read leniently.
    g->UpAxis.Set(7);
    g->UpAxisSign.Set(-5);
    g->CoordAxisSign.Set(0);
    // Each number is repaired by itself: axis 7 is outside 0 to 2 and reads as 0, sign -5 is
    // reduced to -1, and sign 0 counts as +1. Up and coord then both name axis 0, and the read
    // doesn't resolve that clash.
    const FbxAxisSystem read = g->GetAxisSystem();
    EXPECT_EQ(read.GetUpAxis(), (FbxAxisSystem::AxisDef{0, -1}));
    EXPECT_EQ(read.GetCoorAxis(), (FbxAxisSystem::AxisDef{0, 1}));

    // Takes a whole axis system but stores its up axis and sign; for Max that is 2 and +1.
    g->SetOriginalUpAxis(FbxAxisSystem::Max);
    EXPECT_EQ(g->OriginalUpAxis.Get(), 2);
    EXPECT_EQ(g->OriginalUpAxisSign.Get(), 1);
}

TEST_F(SceneTest, GlobalSettingsSettersStoreWithEqualityCheck) {
    FbxGlobalSettings* g = mScene->GetGlobalSettings();
    // The first group sets every value to what it already is by default, so no property may become
    // modified. The second group uses different values and must be stored.
    g->SetDefaultCamera("Producer Perspective");
    g->SetAmbientColor({0.0, 0.0, 0.0});
    g->SetTimeProtocol(FbxTime::eDefaultProtocol);
    g->SetSnapOnFrameMode(FbxGlobalSettings::eNoSnap);
    g->SetCustomFrameRate(-1.0);
    g->SetTimelineDefaultTimeSpan(FbxTimeSpan(FbxTime(0), FbxTime(141120000)));
    for (FbxProperty p = g->GetFirstProperty(); p.IsValid(); p = g->GetNextProperty(p)) {
        EXPECT_FALSE(p.Modified()) << p.GetName();
    }
    g->SetDefaultCamera("Producer Top");
    g->SetTimeProtocol(FbxTime::eSMPTE);
    g->SetCustomFrameRate(12.5);
    // A negative start is kept as given, without clamping to zero.
    g->SetTimelineDefaultTimeSpan(FbxTimeSpan(FbxTime(-5), FbxTime(10)));
    EXPECT_EQ(g->GetDefaultCamera(), "Producer Top");
    EXPECT_EQ(g->GetTimeProtocol(), FbxTime::eSMPTE);
    EXPECT_EQ(g->GetCustomFrameRate(), 12.5);
    EXPECT_EQ(g->GetTimelineDefaultTimeSpan(), FbxTimeSpan(FbxTime(-5), FbxTime(10)));
}

TEST_F(SceneTest, TimeMarkersAndCurrentIndex) {
    FbxGlobalSettings* g = mScene->GetGlobalSettings();
    EXPECT_EQ(g->GetTimeMarkerCount(), 0);
    // An index is accepted only while a marker exists at it, so 0 is refused here and allowed once
    // "Start" has been added.
    EXPECT_FALSE(g->SetCurrentTimeMarker(0));
    g->AddTimeMarker({"Start", FbxTime(0), false});
    EXPECT_TRUE(g->SetCurrentTimeMarker(0));
    EXPECT_EQ(g->GetCurrentTimeMarker(), 0);
    ASSERT_NE(g->GetTimeMarker(0), nullptr);
    EXPECT_EQ(g->GetTimeMarker(0)->mName, "Start");
    EXPECT_EQ(g->GetTimeMarker(1), nullptr);
    g->RemoveAllTimeMarkers();
    EXPECT_EQ(g->GetTimeMarkerCount(), 0);
    // The current index was 0; it has to be reset along with the list, or it would point at a
    // marker that no longer exists.
    EXPECT_EQ(g->GetCurrentTimeMarker(), -1);
}

// --- Poses ---

FbxMatrix Translation(double x, double y, double z) {
    FbxAMatrix m;
    m.SetT({x, y, z, 0.0});
    return FbxMatrix(m);
}

TEST_F(SceneTest, NewPoseIsARestPose) {
    FbxPose* pose = FbxPose::Create(mScene, "BindPose");
    EXPECT_TRUE(pose->IsRestPose());
    // The type name follows the bind pose flag and not the object's name, which is "BindPose" here
    // from the start.
    EXPECT_STREQ(pose->GetTypeName(), "RestPose");
    pose->SetIsBindPose(true);
    EXPECT_STREQ(pose->GetTypeName(), "BindPose");
    pose->SetIsBindPose(false);
    EXPECT_STREQ(pose->GetTypeName(), "RestPose");
    const auto nodes = PropertiesOf(*pose);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].mName, "Nodes");
    EXPECT_EQ(nodes[0].mType, "object");
    EXPECT_EQ(nodes[0].mFlags, FbxPropertyFlags::eStatic | FbxPropertyFlags::eNotSavable);
}

TEST_F(SceneTest, PoseAddKeepsTheFirstMatrixOfANode) {
    FbxPose* pose = FbxPose::Create(mScene, "BindPose");
    FbxNode* a = FbxNode::Create(mScene, "A");
    FbxNode* b = FbxNode::Create(mScene, "B");
    EXPECT_EQ(pose->Add(a, Translation(1, 2, 3)), 0);
    EXPECT_EQ(pose->Add(b, Translation(4, 5, 6), true), 1);
    // A node has at most one entry. Adding it again returns the existing index 0 and ignores the
    // new matrix, so (1, 2, 3) remains and the count stays at 2.
    EXPECT_EQ(pose->Add(a, Translation(7, 8, 9)), 0) << "the first index both times";
    EXPECT_EQ(pose->GetCount(), 2);
    EXPECT_EQ(pose->GetMatrix(0), Translation(1, 2, 3));
    EXPECT_FALSE(pose->IsLocalMatrix(0));
    EXPECT_TRUE(pose->IsLocalMatrix(1));
    EXPECT_EQ(pose->GetNode(1), b);
    EXPECT_EQ(pose->Find(b), 1);
    // Nodes are sources of "Nodes" in entry order.
    ASSERT_EQ(pose->Nodes.GetSrcObjectCount(), 2);
    EXPECT_EQ(pose->Nodes.GetSrcObject(0), a);
    EXPECT_EQ(pose->Nodes.GetSrcObject(1), b);
    // Out of range and null.
    EXPECT_EQ(pose->Add(nullptr, FbxMatrix()), -1);
    // A bad index yields a default matrix, not an error, so callers that must tell the cases apart
    // have to compare the index with GetCount first.
    EXPECT_EQ(pose->GetMatrix(2), FbxMatrix());
    EXPECT_EQ(pose->GetMatrix(-1), FbxMatrix());
    EXPECT_FALSE(pose->IsLocalMatrix(5));
    EXPECT_EQ(pose->GetNode(2), nullptr);
    EXPECT_FALSE(pose->SetMatrix(2, FbxMatrix()));
    EXPECT_EQ(pose->Find(nullptr), -1);
}

TEST_F(SceneTest, PoseWithoutMultipleBindPoseRefusesDifferentMatrices) {
    FbxPose* pose = FbxPose::Create(mScene, "Bind");
    pose->SetIsBindPose(true);
    FbxNode* node = FbxNode::Create(mScene, "A");
    // The last argument set to false forbids holding the node with differing matrices. A repeat
    // within the tolerance returns the existing index: 5e-7 is below 1e-6 and passes, 1e-3 is
    // above it and gives -1 without adding an entry.
    EXPECT_EQ(pose->Add(node, Translation(1, 0, 0), false, false), 0);
    EXPECT_EQ(pose->Add(node, Translation(1, 0, 5e-7), false, false), 0) << "within 1e-6";
    EXPECT_EQ(pose->Add(node, Translation(1, 0, 1e-3), false, false), -1);
    EXPECT_EQ(pose->GetCount(), 1);

    // Another bind pose in another scene of the manager that holds the node differently.
    FbxScene* other = FbxScene::Create(mManager, "Other");
    FbxPose* otherPose = FbxPose::Create(other, "Bind");
    otherPose->SetIsBindPose(true);
    // The check covers bind poses in other scenes of the manager: the first pose holds the node at
    // (1, 0, 0), so (2, 0, 0) is refused. The matching matrix is then accepted at index 0, which
    // also shows that the refused call left no entry behind.
    EXPECT_EQ(otherPose->Add(node, Translation(2, 0, 0), false, false), -1);
    EXPECT_EQ(otherPose->Add(node, Translation(1, 0, 0), false, false), 0);
    // A rest pose is not checked against the bind poses.
    FbxPose* rest = FbxPose::Create(other, "Rest");
    EXPECT_EQ(rest->Add(node, Translation(3, 0, 0), false, false), 0);
    other->Destroy();
}

TEST_F(SceneTest, PoseRemoveAndNodeDestructionDropEntries) {
    FbxPose* pose = FbxPose::Create(mScene, "BindPose");
    FbxNode* nodes[3];
    for (int i = 0; i < 3; ++i) {
        nodes[i] = FbxNode::Create(mScene, "");
        pose->Add(nodes[i], Translation(i, 0, 0));
    }
    // Later entries move down by one, so nodes[1] goes from index 1 to 0, and the removed node is
    // unlinked from "Nodes" too.
    pose->Remove(0);
    ASSERT_EQ(pose->GetCount(), 2);
    EXPECT_EQ(pose->Find(nodes[1]), 0);
    EXPECT_EQ(pose->Find(nodes[0]), -1);
    EXPECT_FALSE(pose->Nodes.IsConnectedSrcObject(nodes[0]));
    // The pose notices the destruction through the connection and drops the entry itself. nodes[2]
    // then moves to index 0 and brings its own matrix along.
    nodes[1]->Destroy();
    ASSERT_EQ(pose->GetCount(), 1);
    EXPECT_EQ(pose->GetNode(0), nodes[2]);
    EXPECT_EQ(pose->GetMatrix(0), Translation(2, 0, 0));
    // A node unlinked from "Nodes" by someone else loses its entry as well.
    pose->Nodes.DisconnectSrcObject(nodes[2]);
    EXPECT_EQ(pose->GetCount(), 0);
}

// A pose of many nodes, past the sizes where its storage and its index grow, keeps entry order,
// finds every node at its index after adds, removals and destructions, and adds a node it has
// lost again at the end.
TEST_F(SceneTest, LargePoseKeepsOrderAndLookupsThroughRemovals) {
    FbxPose* pose = FbxPose::Create(mScene, "BindPose");
    constexpr int kNodes = 300;
    std::vector<FbxNode*> expected;
    for (int i = 0; i < kNodes; ++i) {
        FbxNode* node = FbxNode::Create(mScene, "");
        ASSERT_EQ(pose->Add(node, Translation(i, 0, 0)), i);
        expected.push_back(node);
    }
    for (int i = 0; i < kNodes; ++i) {
        // The second pass offers a different matrix for every node; the matrix checks further down
        // show that the first ones were kept.
        ASSERT_EQ(pose->Add(expected[i], Translation(-1, 0, 0)), i) << "a node added twice";
    }
    // Compares the pose with the expected list through all three views: node by index, index by
    // node, and connection order. The list is captured by reference, so each call sees its current
    // state. A fatal failure ends only this call, and the stage text tells which one it was.
    const auto checkAll = [&](const char* stage) {
        ASSERT_EQ(pose->GetCount(), static_cast<int>(expected.size())) << stage;
        ASSERT_EQ(pose->Nodes.GetSrcObjectCount(), static_cast<int>(expected.size())) << stage;
        for (int i = 0; i < static_cast<int>(expected.size()); ++i) {
            ASSERT_EQ(pose->GetNode(i), expected[i]) << stage << ", entry " << i;
            ASSERT_EQ(pose->Find(expected[i]), i) << stage << ", entry " << i;
            ASSERT_EQ(pose->Nodes.GetSrcObject(i), expected[i]) << stage << ", entry " << i;
        }
    };
    checkAll("after adding");
    EXPECT_EQ(pose->GetMatrix(64), Translation(64, 0, 0)) << "the first entry of a later chunk";
    EXPECT_EQ(pose->GetMatrix(kNodes - 1), Translation(kNodes - 1, 0, 0));

    // Removals at a chunk's end, at the start and in the middle; the removed nodes are gone.
    FbxNode* removed[] = {expected[63], expected[0], expected[150]};
    pose->Remove(63);
    pose->Remove(0);
    // This is the node first stored at 150: removing entries 63 and 0 has moved it down by two, to
    // 148.
    pose->Remove(148);
    std::erase(expected, removed[0]);
    std::erase(expected, removed[1]);
    std::erase(expected, removed[2]);
    for (FbxNode* node : removed) {
        EXPECT_EQ(pose->Find(node), -1);
    }
    checkAll("after removals");
    // The entry that started at 64 had two removed entries in front of it, so it is now at 62 and
    // must still carry its own matrix.
    EXPECT_EQ(pose->GetMatrix(62), Translation(64, 0, 0)) << "matrices move with their entries";

    // A destroyed node drops out; a removed node added again goes to the end.
    FbxNode* destroyed = expected[100];
    destroyed->Destroy();
    std::erase(expected, destroyed);
    EXPECT_EQ(pose->Find(destroyed), -1);
    // The expected list doesn't contain the node yet, so its size is the index the new entry must
    // get: 300 less three removed and one destroyed is 296. It also gets the new matrix, since
    // nothing of its old entry is left.
    EXPECT_EQ(pose->Add(removed[1], Translation(7, 7, 7)), static_cast<int>(expected.size()));
    expected.push_back(removed[1]);
    checkAll("after destroying and adding again");
    EXPECT_EQ(pose->GetMatrix(pose->GetCount() - 1), Translation(7, 7, 7));

    // Emptied from the end, as the skin bind pose refill does, and filled again.
    while (pose->GetCount() > 0) {
        pose->Remove(pose->GetCount() - 1);
    }
    expected.clear();
    EXPECT_EQ(pose->Find(removed[1]), -1);
    // The nodes go in against their original order, 150 before 63, so an old index surviving the
    // emptying would show up in checkAll.
    for (FbxNode* node : {removed[2], removed[0]}) {
        pose->Add(node, FbxMatrix());
        expected.push_back(node);
    }
    checkAll("after refilling");
}

}  // namespace
}  // namespace vkfbx
