// Whole FBX 6.1 files written from scenes built through the object model and read back with
// the record reader, binary and ASCII: sections and their order, definitions, "Model" records
// with their attributes inside, poses, connections by name, unique names, "Version5", the
// binary extension section, failures, and a scene that is exactly as before after each
// export.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "childprocess.h"
#include "core/fbxmatrix.h"
#include "fbx6testing.h"
#include "fileio/fbxtimecode.h"
#include "fileio/fbxwriterfbx6.h"
#include "scene/fbxdocumentinfo.h"
#include "scene/fbxglobalsettings.h"
#include "scene/fbxnull.h"
#include "scene/fbxpose.h"
#include "scene/fbxskeleton.h"

namespace vkfbx {
namespace {

using testing::ChildNames;
using testing::ExpectConsistentNames;
using testing::Fbx6Scene;
using testing::FindObject;
using testing::FindProperty60;
using testing::IntOf;
using testing::kFbx6AsciiWriter;
using testing::kFbx6BinaryWriter;
using testing::kFbx7AsciiWriter;
using testing::kFbx7BinaryWriter;
using testing::NumbersOf;
using testing::PropertyNumbers;
using testing::ReadBack;
using testing::ReadBytes;
using testing::SavablePropertyNames;
using testing::ScratchFolder;
using testing::TextOf;
using testing::TextsOf;
using testing::TopLevelNames;
using Record = reader::Record;

// Ticks a second of the times in the file.
constexpr std::int64_t kFbxLegacyTicksPerSecond = 46186158000;

// One row for each file encoding the tests loop over. The label goes into SCOPED_TRACE, so a
// failure inside a loop says which encoding it came from. mBinary is read only by the empty scene
// test, where the binary form has three more top-level records than the ASCII one.
struct Encoding {
    const char* mLabel;
    int mWriter;
    bool mBinary;
};
constexpr Encoding kEncodings[] = {{"binary", kFbx6BinaryWriter, true},
                                   {"ascii", kFbx6AsciiWriter, false}};

// The "Connect" records as lists of their texts.
std::vector<std::vector<std::string>> ConnectionsOf(const reader::File& pFile) {
    // A file with no "Connections" section gives the same empty list as a section with no records.
    // A test that needs to tell the two apart has to look up the section itself, as the empty
    // scene test does.
    std::vector<std::vector<std::string>> connections;
    if (const Record* section = pFile.Find("Connections")) {
        for (const Record& c : section->mChildren) {
            connections.push_back(TextsOf(c));
        }
    }
    return connections;
}

// The names of the "Property" records of an object, in order, with their flag texts.
std::vector<std::pair<std::string, std::string>> PropertiesWithFlags(const Record& pObject) {
    // Value 0 of a "Property" record is its name and value 2 its flag text; value 1, the type, is
    // skipped. A record with fewer than three values makes at() throw, which fails the test
    // instead of comparing wrong data. An object without a "Properties60" block gives an empty
    // list.
    std::vector<std::pair<std::string, std::string>> properties;
    if (const Record* block = pObject.Find("Properties60")) {
        for (const Record& p : block->mChildren) {
            properties.emplace_back(p.mValues.at(0).Text(), p.mValues.at(2).Text());
        }
    }
    return properties;
}

// Creates the skeleton in the scene and hangs it on the node. The default empty name is deliberate
// input for some tests: a nameless attribute has to be given a name for the write, while a named
// one such as "HipsBone" can be looked for in the file directly.
FbxSkeleton* AddSkeleton(Fbx6Scene& pScene, FbxNode* pNode, FbxSkeleton::EType pType,
                         const char* pName = "") {
    FbxSkeleton* skeleton = FbxSkeleton::Create(pScene.Scene(), pName);
    skeleton->SetSkeletonType(pType);
    pNode->SetNodeAttribute(skeleton);
    return skeleton;
}

// --- Sections ----------------------------------------------------------------------------------

TEST(FbxWriterFbx6, EmptySceneHasEverySectionInOrder) {
    // Pins the smallest possible file, so a section that is added, dropped or moved shows up here
    // first. The scene is built anew for each encoding, so neither export can influence the other.
    ScratchFolder scratch;
    for (const Encoding& encoding : kEncodings) {
        SCOPED_TRACE(encoding.mLabel);
        Fbx6Scene scene;
        const reader::File file = scene.ExportAndRead(scratch.File("empty.fbx"), encoding.mWriter);
        EXPECT_EQ(file.mVersion, 6100u);
        EXPECT_FALSE(file.mLargeLayout);

        // The expected order is put together in steps because the binary form has "FileId",
        // "CreationTime" and "Creator" as top-level records directly after the header extension,
        // and the ASCII form does not. That makes eleven names for binary and eight for ASCII.
        std::vector<std::string> expected = {"FBXHeaderExtension"};
        if (encoding.mBinary) {
            expected.insert(expected.end(), {"FileId", "CreationTime", "Creator"});
        }
        expected.insert(expected.end(), {"Document", "References", "Definitions", "Objects",
                                         "Connections", "Takes", "Version5"});
        EXPECT_EQ(TopLevelNames(file), expected);

        const Record* document = file.Find("Document");
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(ChildNames(*document), std::vector<std::string>{"Name"});
        const Record* references = file.Find("References");
        ASSERT_NE(references, nullptr);
        // A record with an empty block and a record with no block both have no children, so
        // mHasBlock is needed to prove that the braces or their binary counterpart were written.
        EXPECT_TRUE(references->mHasBlock);
        EXPECT_TRUE(references->mChildren.empty());

        // The root node is no object of the file; the document info and the settings are.
        const Record* definitions = file.Find("Definitions");
        ASSERT_NE(definitions, nullptr);
        EXPECT_EQ(IntOf(definitions->Find("Version")), 100);
        // The total has to agree with the types listed below it: one "SceneInfo" and one
        // "GlobalSettings" make 2. Counting the root node would give 3.
        EXPECT_EQ(IntOf(definitions->Find("Count")), 2);
        std::vector<std::string> types;
        for (const Record* type : definitions->FindAll("ObjectType")) {
            types.push_back(TextOf(type));
            EXPECT_EQ(IntOf(type->Find("Count")), 1);
        }
        EXPECT_EQ(types, (std::vector<std::string>{"SceneInfo", "GlobalSettings"}));

        const Record* objects = file.Find("Objects");
        ASSERT_NE(objects, nullptr);
        EXPECT_EQ(ChildNames(*objects), (std::vector<std::string>{"SceneInfo", "GlobalSettings"}));
        const Record* sceneInfo = objects->Find("SceneInfo");
        EXPECT_EQ(TextsOf(*sceneInfo),
                  (std::vector<std::string>{"SceneInfo::GlobalInfo", "UserData"}));
        EXPECT_EQ(ChildNames(*sceneInfo),
                  (std::vector<std::string>{"Type", "Version", "MetaData", "Properties60"}));
        const Record* settings = objects->Find("GlobalSettings");
        EXPECT_EQ(IntOf(settings->Find("Version")), 1000);
        // Every savable property, with the time markers left to "Version5".
        std::vector<std::string> settingsProperties;
        for (const auto& [name, flags] : PropertiesWithFlags(*settings)) {
            settingsProperties.push_back(name);
        }
        std::vector<std::string> expectedSettings =
            SavablePropertyNames(*scene.Scene()->GetGlobalSettings());
        // The expected names come from the live settings object, so a new savable property is
        // picked up without touching this test. Erasing the two marker names leaves the others in
        // their order, and the comparison therefore checks the order of the written properties
        // too.
        std::erase(expectedSettings, "TimeMarker");
        std::erase(expectedSettings, "CurrentTimeMarker");
        EXPECT_EQ(settingsProperties, expectedSettings);

        const Record* connections = file.Find("Connections");
        ASSERT_NE(connections, nullptr);
        EXPECT_TRUE(connections->mChildren.empty());
        const Record* takes = file.Find("Takes");
        ASSERT_NE(takes, nullptr);
        // With no animation in the scene, "Takes" is still written and holds nothing but the
        // record for the current take.
        EXPECT_EQ(ChildNames(*takes), std::vector<std::string>{"Current"});

        const Record* version5 = file.Find("Version5");
        ASSERT_NE(version5, nullptr);
        EXPECT_EQ(ChildNames(*version5),
                  (std::vector<std::string>{"AmbientRenderSettings", "FogOptions", "Settings",
                                            "RendererSetting"}));
    }
}

// The binary form appends a second section, with its own header records and footer, after the
// normal document. The same scene is then written as ASCII to show that this section belongs to
// the binary form alone.
TEST(FbxWriterFbx6, BinaryFilesEndWithASummarySectionAndASecondFooter) {
    ScratchFolder scratch;
    Fbx6Scene scene;
    FbxNode* hips = scene.AddNode("Hips");
    scene.AddNode("Spine", scene.AddNode("Pelvis", hips));
    // The summary's "Template" value is expected to be 1 with this specially named node in the
    // scene. The node is also an ordinary model, so it raises the model count from 3 to 4.
    scene.AddNode("Template:~fbxexport~");

    const reader::File binary = scene.ExportAndRead(scratch.File("b.fbx"), kFbx6BinaryWriter);
    ASSERT_EQ(binary.mSections.size(), 2u);
    EXPECT_EQ(binary.mSections[0].mFooter.mVersion, 6100u);
    EXPECT_EQ(binary.mSections[1].mFooter.mVersion, 6100u);
    // The second footer measures from its section's start to the offset field, which follows
    // the 16-byte code and its padding.
    const reader::Footer& second = binary.mSections[1].mFooter;
    // A worked case: for a section starting at 1000, a footer code at 1205 and 11 bytes of
    // padding, the field holds 1205 + 16 + 11 - 1000 = 232. The value is relative to the section,
    // so a writer that stored the absolute position 1232 would fail here. The first footer keeps 0
    // in the same field.
    EXPECT_EQ(second.mSectionOffset,
              second.mOffset + 16 + second.mPadding - binary.mSections[1].mStart);
    EXPECT_EQ(binary.mSections[0].mFooter.mSectionOffset, 0u);
    EXPECT_EQ(TopLevelNames(binary, 1),
              (std::vector<std::string>{"FileId", "CreationTime", "Creator", "Summary"}));
    // The names checked just above put "Summary" last in the section, which is why back() is the
    // record wanted here.
    const Record& summary = binary.mSections[1].mRecords.back();
    EXPECT_EQ(ChildNames(summary),
              (std::vector<std::string>{"Version", "Template", "PasswordProtection", "ContentCount",
                                        "SceneInfo", "Takes"}));
    EXPECT_EQ(IntOf(summary.Find("Version")), 101);
    EXPECT_EQ(IntOf(summary.Find("Template")), 1);
    EXPECT_EQ(IntOf(summary.Find("PasswordProtection")), 0);
    const Record* content = summary.Find("ContentCount");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(TextOf(content->Find("Version")), "100");
    // Every descendant of the root: Hips, Pelvis, Spine and the template marker.
    EXPECT_EQ(IntOf(content->Find("Model")), 4);
    const Record* takes = summary.Find("Takes");
    ASSERT_NE(takes, nullptr);
    EXPECT_EQ(IntOf(takes->Find("Version")), 101);

    // Exporting the same scene object a second time also relies on the first export having left it
    // usable.
    const reader::File ascii = scene.ExportAndRead(scratch.File("a.fbx"), kFbx6AsciiWriter);
    ASSERT_EQ(ascii.mSections.size(), 1u);
    EXPECT_EQ(ascii.Find("Summary"), nullptr);
}

// --- Models ------------------------------------------------------------------------------------

TEST(FbxWriterFbx6, FramesAreModelsWithTheirAttributesInside) {
    // Covers the four cases a node can be in: a root skeleton, a limb skeleton, a null and no
    // attribute. Attribute names differ from the node names, so a mix-up between "Model::" and
    // "NodeAttribute::" names cannot go unnoticed.
    ScratchFolder scratch;
    for (const Encoding& encoding : kEncodings) {
        SCOPED_TRACE(encoding.mLabel);
        Fbx6Scene scene;
        FbxNode* hips = scene.AddNode("Hips");
        FbxSkeleton* hipsBone = AddSkeleton(scene, hips, FbxSkeleton::eRoot, "HipsBone");
        // The three components differ from each other, and one is negative, so swapped axes or a
        // lost sign would show. They are also exact in binary floating point, which allows the
        // plain equality used below.
        hips->LclTranslation.Set(FbxDouble3(1.5, -2.25, 3.0));
        hips->LclRotation.Set(FbxDouble3(10.0, 20.0, 30.0));
        FbxNode* spine = scene.AddNode("Spine", hips);
        AddSkeleton(scene, spine, FbxSkeleton::eLimbNode, "SpineBone");
        spine->LclScaling.Set(FbxDouble3(2.0, 2.0, 0.5));
        FbxNode* locator = scene.AddNode("Locator", spine);
        locator->SetNodeAttribute(FbxNull::Create(scene.Scene(), "LocatorNull"));
        FbxNode* plain = scene.AddNode("Plain");
        plain->SetShadingMode(FbxNode::eWireFrame);

        const reader::File file = scene.ExportAndRead(scratch.File("frames.fbx"), encoding.mWriter);
        ExpectConsistentNames(file);
        // The expected child list also fixes the order within "Objects": the models come before
        // the scene info and the settings.
        const Record* objects = file.Find("Objects");
        ASSERT_NE(objects, nullptr);
        // The attributes are inside their models: no record of their own.
        EXPECT_EQ(ChildNames(*objects),
                  (std::vector<std::string>{"Model", "Model", "Model", "Model", "SceneInfo",
                                            "GlobalSettings"}));

        const Record* hipsModel = FindObject(file, "Model::Hips");
        ASSERT_NE(hipsModel, nullptr);
        EXPECT_EQ(TextOf(hipsModel, 1), "Root");
        EXPECT_EQ(
            ChildNames(*hipsModel),
            (std::vector<std::string>{"Version", "Properties60", "MultiLayer", "MultiTake",
                                      "Shading", "Culling", "TypeFlags", "NodeAttributeName"}));
        EXPECT_EQ(IntOf(hipsModel->Find("Version")), 232);
        EXPECT_EQ(IntOf(hipsModel->Find("MultiLayer")), 0);
        EXPECT_EQ(IntOf(hipsModel->Find("MultiTake")), 0);
        EXPECT_EQ(TextOf(hipsModel->Find("Culling")), "CullingOff");
        // The skeleton type decides the flags. A root skeleton is expected to carry three of them,
        // while the limb further down carries only "Skeleton", although both are the same class of
        // attribute.
        EXPECT_EQ(TextsOf(*hipsModel->Find("TypeFlags")),
                  (std::vector<std::string>{"Null", "Skeleton", "Root"}));
        EXPECT_EQ(TextOf(hipsModel->Find("NodeAttributeName")), "NodeAttribute::HipsBone");
        EXPECT_EQ(PropertyNumbers(*hipsModel, "Lcl Translation"),
                  (std::vector<double>{1.5, -2.25, 3.0}));
        EXPECT_EQ(PropertyNumbers(*hipsModel, "Lcl Rotation"),
                  (std::vector<double>{10.0, 20.0, 30.0}));
        // The scaling of this node was never set, so this checks that an untouched property is
        // still written with its default of 1 on each axis.
        EXPECT_EQ(PropertyNumbers(*hipsModel, "Lcl Scaling"), (std::vector<double>{1.0, 1.0, 1.0}));
        const Record* translation = FindProperty60(*hipsModel, "Lcl Translation");
        ASSERT_NE(translation, nullptr);
        EXPECT_EQ(TextOf(translation, 1), "Lcl Translation");
        EXPECT_EQ(TextOf(translation, 2), "A");

        // Every savable node property, then every savable attribute property flagged "N".
        std::vector<std::pair<std::string, std::string>> properties =
            PropertiesWithFlags(*hipsModel);
        std::vector<std::string> nodeNames = SavablePropertyNames(*hips);
        // The model record is expected to lack this one property even though the node lists it as
        // savable, so it has to go before the sizes and positions are compared.
        std::erase(nodeNames, "Visibility Inheritance");
        const std::vector<std::string> attributeNames = SavablePropertyNames(*hipsBone);
        // This has to be an ASSERT: the loop below indexes both name lists by the position in the
        // file, and with a different size it would read past the end of one of them.
        ASSERT_EQ(properties.size(), nodeNames.size() + attributeNames.size());
        // Positions below nodeNames.size() belong to the node, the rest to the attribute. With 3
        // node names and 2 attribute names, position 3 would be compared with attributeNames[0]
        // and position 4 with attributeNames[1].
        for (std::size_t i = 0; i < properties.size(); ++i) {
            const bool ofAttribute = i >= nodeNames.size();
            EXPECT_EQ(properties[i].first,
                      ofAttribute ? attributeNames[i - nodeNames.size()] : nodeNames[i]);
            // The check works in both directions: an attribute property without "N" fails, and so
            // does a node property with it. Since both kinds share one block, the flag is what
            // tells a reader where a property belongs.
            EXPECT_EQ(properties[i].second.find('N') != std::string::npos, ofAttribute)
                << properties[i].first;
        }

        const Record* spineModel = FindObject(file, "Model::Spine");
        ASSERT_NE(spineModel, nullptr);
        EXPECT_EQ(TextOf(spineModel, 1), "LimbNode");
        EXPECT_EQ(TextsOf(*spineModel->Find("TypeFlags")), std::vector<std::string>{"Skeleton"});
        EXPECT_EQ(PropertyNumbers(*spineModel, "Lcl Scaling"),
                  (std::vector<double>{2.0, 2.0, 0.5}));

        const Record* locatorModel = FindObject(file, "Model::Locator");
        ASSERT_NE(locatorModel, nullptr);
        EXPECT_EQ(TextOf(locatorModel, 1), "Null");
        EXPECT_EQ(TextsOf(*locatorModel->Find("TypeFlags")), std::vector<std::string>{"Null"});
        EXPECT_EQ(TextOf(locatorModel->Find("NodeAttributeName")), "NodeAttribute::LocatorNull");

        // No attribute: flagged as a null, and no attribute to name.
        const Record* plainModel = FindObject(file, "Model::Plain");
        ASSERT_NE(plainModel, nullptr);
        EXPECT_EQ(TextsOf(*plainModel->Find("TypeFlags")), std::vector<std::string>{"Null"});
        EXPECT_EQ(plainModel->Find("NodeAttributeName"), nullptr);
        const Record* shading = plainModel->Find("Shading");
        ASSERT_NE(shading, nullptr);
        // The shading letter can come back from the reader as a character code in mInt or as text
        // in mBytes, so either form of W is accepted.
        EXPECT_EQ(shading->mValues.at(0).mInt == 'W' || shading->mValues.at(0).mBytes == "W", true);

        // Children to parents, top-level nodes to the root; no attribute links.
        EXPECT_EQ(ConnectionsOf(file), (std::vector<std::vector<std::string>>{
                                           {"OO", "Model::Hips", "Model::Scene"},
                                           {"OO", "Model::Plain", "Model::Scene"},
                                           {"OO", "Model::Spine", "Model::Hips"},
                                           {"OO", "Model::Locator", "Model::Spine"},
                                       }));
    }
}

// An attribute that sits on a node is written inside that node's model, so only a loose one needs
// a record of its own. Both attributes here are nameless, which exercises the two ways of finding
// a name: from the owning node, or from the attribute's position in the scene.
TEST(FbxWriterFbx6, AttributesWithoutNodeAreObjectsOfTheirOwnAndGetNames) {
    ScratchFolder scratch;
    Fbx6Scene scene;
    FbxNode* arm = scene.AddNode("Arm");
    AddSkeleton(scene, arm, FbxSkeleton::eLimbNode);  // nameless: named after its node
    FbxNull* loose = FbxNull::Create(scene.Scene(), "");
    // The index counts from zero in order of creation. The skeleton made first is attribute 0 and
    // the loose null is attribute 1, so the generated name ends in "NodeAttribute 1".
    const int looseIndex = 1;  // the second attribute of the scene

    const reader::File file = scene.ExportAndRead(scratch.File("loose.fbx"));
    ExpectConsistentNames(file);
    // The skeleton takes its node's name; that name is taken by the node, so it gets the
    // counter.
    EXPECT_EQ(TextOf(FindObject(file, "Model::Arm")->Find("NodeAttributeName")),
              "NodeAttribute::Arm_ncl1_1");
    const std::string looseName = "NodeAttribute::NodeAttribute " + std::to_string(looseIndex);
    const Record* looseRecord = FindObject(file, looseName);
    ASSERT_NE(looseRecord, nullptr);
    EXPECT_EQ(looseRecord->mName, "NodeAttribute");
    EXPECT_EQ(TextOf(looseRecord, 1), "Null");
    EXPECT_EQ(TextsOf(*looseRecord->Find("TypeFlags")), std::vector<std::string>{"Null"});

    // The names given for the write are taken back.
    EXPECT_STREQ(arm->GetNodeAttribute()->GetName(), "");
    EXPECT_STREQ(loose->GetName(), "");
}

// The option governs only attributes that would be records of their own. One of each kind is in
// the scene, so the test shows that the loose null disappears while the skeleton on the node is
// unaffected.
TEST(FbxWriterFbx6, WithoutTheModelOptionAttributesOfTheirOwnAreLeftOut) {
    ScratchFolder scratch;
    Fbx6Scene scene;
    FbxNull::Create(scene.Scene(), "Loose");
    FbxNode* hips = scene.AddNode("Hips");
    AddSkeleton(scene, hips, FbxSkeleton::eRoot, "HipsBone");
    FbxIOSettings* settings = FbxIOSettings::Create(scene.Manager(), "IOSRoot");
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|Model", false);
    // Export returns an empty string for success and the error text otherwise, so comparing with
    // "" prints the reason when it fails. The file is read back separately because the settings
    // have to be handed in here.
    ASSERT_EQ(scene.Export(scratch.File("nomodel.fbx"), kFbx6BinaryWriter, "", settings), "");
    const reader::File file = ReadBack(scratch.File("nomodel.fbx"));
    ExpectConsistentNames(file);
    EXPECT_EQ(FindObject(file, "NodeAttribute::Loose"), nullptr);
    // Skeletons still carry their flags inside their models.
    EXPECT_EQ(TextsOf(*FindObject(file, "Model::Hips")->Find("TypeFlags")),
              (std::vector<std::string>{"Null", "Skeleton", "Root"}));
}

// --- Names -------------------------------------------------------------------------------------

TEST(FbxWriterFbx6, NamesAreMadeUniqueWithoutClashingWithNamesOfTheScene) {
    // Connections in this format refer to objects by name, so two models with one name would make
    // a link ambiguous. The test checks that the new names differ both from each other and from
    // names that already exist in the scene.
    ScratchFolder scratch;
    for (const Encoding& encoding : kEncodings) {
        SCOPED_TRACE(encoding.mLabel);
        Fbx6Scene scene;
        // The second Arm would become Arm_ncl1_1, which the third node already is.
        std::vector<FbxNode*> nodes;
        // The order matters, because suffix numbers are handed out in the order of the nodes. The
        // ready-made names "Arm_ncl1_1" and "Scene_ncl1_1" stand after the nodes that would want
        // them, so the writer has to know about later names before it renames earlier nodes.
        for (const char* name : {"Arm", "Arm", "Arm_ncl1_1", "Arm", "scene", "SCENE",
                                 "Scene_ncl1_1", "chr:Leg", "chr:Leg"}) {
            nodes.push_back(scene.AddNode(name));
        }
        const reader::File file = scene.ExportAndRead(scratch.File("names.fbx"), encoding.mWriter);
        ExpectConsistentNames(file);
        std::vector<std::string> models;
        for (const Record* model : file.Find("Objects")->FindAll("Model")) {
            models.push_back(TextOf(model));
        }
        // The second Arm skips number 1, owned by the third node, and gets 2; the fourth then gets
        // 3. "scene" and "SCENE" are renamed although they match the root's "Scene" only when case
        // is ignored, and their numbers run on from 1 to 2. "scene_ncl1_1" may stand beside
        // "Scene_ncl1_1", as they differ in case. The second "chr:Leg" gets its suffix after the
        // whole name, colon included.
        EXPECT_EQ(models, (std::vector<std::string>{
                              "Model::Arm", "Model::Arm_ncl1_2", "Model::Arm_ncl1_1",
                              "Model::Arm_ncl1_3", "Model::scene_ncl1_1", "Model::SCENE_ncl1_2",
                              "Model::Scene_ncl1_1", "Model::chr:Leg", "Model::chr:Leg_ncl1_1"}));
        // Only the root is "Model::Scene".
        for (const std::vector<std::string>& connect : ConnectionsOf(file)) {
            // Each node was added directly under the root, so the third text, the parent, has to
            // be the root's name. A node that kept the name "scene" could be confused with it.
            EXPECT_EQ(connect.at(2), "Model::Scene");
        }
        // The scene keeps its own names.
        const char* original[] = {"Arm",   "Arm",          "Arm_ncl1_1", "Arm",    "scene",
                                  "SCENE", "Scene_ncl1_1", "chr:Leg",    "chr:Leg"};
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            EXPECT_STREQ(nodes[i]->GetName(), original[i]);
            // The part before the colon in "chr:Leg" must not end up as a namespace of the node
            // once the export is done.
            EXPECT_EQ(nodes[i]->GetNameSpaceOnly(), "");
        }
    }
}

// --- Poses -------------------------------------------------------------------------------------

TEST(FbxWriterFbx6, PoseEntriesNameTheirModelsAndCarryTheirMatrices) {
    // Pose entries refer to nodes by name, so they have to use the names given for the write and
    // not those in the scene. Two nodes called "Bone" make the difference visible.
    ScratchFolder scratch;
    for (const Encoding& encoding : kEncodings) {
        SCOPED_TRACE(encoding.mLabel);
        Fbx6Scene scene;
        FbxNode* first = scene.AddNode("Bone");
        FbxNode* second = scene.AddNode("Bone", first);
        FbxPose* bind = FbxPose::Create(scene.Scene(), "BindPose");
        bind->SetIsBindPose(true);
        FbxAMatrix moved;
        moved.SetT(FbxVector4(4.0, 5.0, 6.0));
        bind->Add(first, FbxMatrix(moved));
        bind->Add(second, FbxMatrix());
        bind->Add(scene.Root(), FbxMatrix());  // the root is no model: left out
        scene.Scene()->AddPose(bind);
        FbxPose* rest = FbxPose::Create(scene.Scene(), "RestPose");
        rest->SetIsBindPose(false);
        // The third argument marks the matrix as local. This entry is expected to have a "Local"
        // record of 1, whereas the entries of the bind pose, added without it, have no such
        // record.
        rest->Add(second, FbxMatrix(moved), true);
        scene.Scene()->AddPose(rest);

        const reader::File file = scene.ExportAndRead(scratch.File("pose.fbx"), encoding.mWriter);
        ExpectConsistentNames(file);
        const Record* bindRecord = FindObject(file, "Pose::BindPose");
        ASSERT_NE(bindRecord, nullptr);
        EXPECT_EQ(TextOf(bindRecord->Find("Type")), "BindPose");
        EXPECT_EQ(IntOf(bindRecord->Find("Version")), 100);
        // Three entries were added but the one for the root is dropped, so the count has to be
        // taken after that filtering. A count of 3 with two records would mislead a reader.
        EXPECT_EQ(IntOf(bindRecord->Find("NbPoseNodes")), 2);
        const std::vector<const Record*> entries = bindRecord->FindAll("PoseNode");
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(TextOf(entries[0]->Find("Node")), "Model::Bone");
        EXPECT_EQ(TextOf(entries[1]->Find("Node")), "Model::Bone_ncl1_1");
        const std::vector<double> matrix = NumbersOf(entries[0]->Find("Matrix"));
        const FbxMatrix expected{moved};
        ASSERT_EQ(matrix.size(), 16u);
        for (int i = 0; i < 16; ++i) {
            EXPECT_DOUBLE_EQ(matrix[static_cast<std::size_t>(i)], expected.Buffer()[i]) << i;
        }
        // The translation sits in the fourth row, so its x value is at 3 * 4 + 0 = 12. This pins
        // the row order on its own, without going through the buffer the loop compares with.
        EXPECT_EQ(matrix[12], 4.0);
        EXPECT_EQ(entries[0]->Find("Local"), nullptr);

        const Record* restRecord = FindObject(file, "Pose::RestPose");
        ASSERT_NE(restRecord, nullptr);
        EXPECT_EQ(TextOf(restRecord->Find("Type")), "RestPose");
        const Record* restEntry = restRecord->Find("PoseNode");
        ASSERT_NE(restEntry, nullptr);
        EXPECT_EQ(TextOf(restEntry->Find("Node")), "Model::Bone_ncl1_1");
        EXPECT_EQ(IntOf(restEntry->Find("Local")), 1);
    }
}

// --- Version5 ----------------------------------------------------------------------------------

TEST(FbxWriterFbx6, Version5CarriesTheSceneSettingsInTheFileTimeBase) {
    // The times chosen are 1 and 3.5 seconds: a whole second alone would not show whether the
    // remainder below a second is converted as well.
    ScratchFolder scratch;
    for (const Encoding& encoding : kEncodings) {
        SCOPED_TRACE(encoding.mLabel);
        Fbx6Scene scene;
        FbxGlobalSettings* settings = scene.Scene()->GetGlobalSettings();
        settings->SetAmbientColor(FbxDouble3(0.25, 0.5, 0.75));
        settings->SetTimeMode(FbxTime::eFrames60);
        FbxTime start;
        start.SetSecondDouble(1.0);
        FbxTime stop;
        stop.SetSecondDouble(3.5);
        settings->SetTimelineDefaultTimeSpan(FbxTimeSpan(start, stop));
        // The marker reuses the stop time and has its loop flag set, so its "Time" must equal
        // "TimeLineStopTime" and its "Loop" must be 1. As the only marker it has index 0, which
        // the next line makes current.
        settings->AddTimeMarker({"Jump", stop, true});
        settings->SetCurrentTimeMarker(0);

        const reader::File file = scene.ExportAndRead(scratch.File("v5.fbx"), encoding.mWriter);
        const Record* version5 = file.Find("Version5");
        ASSERT_NE(version5, nullptr);
        const Record* ambient = version5->Find("AmbientRenderSettings");
        ASSERT_NE(ambient, nullptr);
        EXPECT_EQ(IntOf(ambient->Find("Version")), 101);
        // The setting has three components but the file holds four numbers; the last is expected
        // to be 1.0.
        EXPECT_EQ(NumbersOf(ambient->Find("AmbientLightColor")),
                  (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
        const Record* fog = version5->Find("FogOptions");
        ASSERT_NE(fog, nullptr);
        EXPECT_EQ(ChildNames(*fog), (std::vector<std::string>{"FlogEnable", "FogMode", "FogDensity",
                                                              "FogStart", "FogEnd", "FogColor"}));
        const Record* timing = version5->Find("Settings");
        ASSERT_NE(timing, nullptr);
        // The time mode is written as the text of its rate, not as the number of the enum value.
        EXPECT_EQ(TextOf(timing->Find("FrameRate")), "60");
        EXPECT_EQ(IntOf(timing->Find("ReferenceTimeIndex")), 0);
        const Record* marker = timing->Find("TimeMarker");
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(TextOf(marker), "Jump");
        // For 3.5 seconds this is 138,558,474,000 + 23,093,079,000 = 161,651,553,000. The half is
        // exact because the ticks per second are an even number.
        EXPECT_EQ(IntOf(marker->Find("Time")),
                  3 * kFbxLegacyTicksPerSecond + kFbxLegacyTicksPerSecond / 2);
        EXPECT_EQ(IntOf(marker->Find("Loop")), 1);
        // Times of the 6.1 form count 46,186,158,000 ticks a second, these too.
        EXPECT_EQ(IntOf(timing->Find("TimeLineStartTime")), kFbxLegacyTicksPerSecond);
        EXPECT_EQ(IntOf(timing->Find("TimeLineStopTime")),
                  3 * kFbxLegacyTicksPerSecond + kFbxLegacyTicksPerSecond / 2);
        const Record* renderer = version5->Find("RendererSetting");
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(TextOf(renderer->Find("DefaultCamera")), settings->GetDefaultCamera());

        // The markers were left out of the settings' properties for the write only.
        const Record* settingsRecord = file.Find("Objects")->Find("GlobalSettings");
        ASSERT_NE(settingsRecord, nullptr);
        EXPECT_EQ(FindProperty60(*settingsRecord, "CurrentTimeMarker"), nullptr);
        EXPECT_EQ(FindProperty60(*settingsRecord, "TimeMarker"), nullptr);
        // A flag left on after the export would change which properties of the live settings
        // object count as savable, and a later export could then lose the markers.
        EXPECT_FALSE(settings->CurrentTimeMarker.GetFlag(FbxPropertyFlags::eNotSavable));
        EXPECT_FALSE(settings->TimeMarkerProperty.GetFlag(FbxPropertyFlags::eNotSavable));
    }
}

// --- The scene after the export --------------------------------------------------------------

// A scene with duplicate and nameless objects, which the preparation changes most.
void BuildScene(Fbx6Scene& pScene) {
    // The names are picked to clash. The hips skeleton is nameless; two nodes and one skeleton are
    // called "Leg"; the second leg's skeleton is nameless as well; and "scene" collides with the
    // root. The pose points at the second "Leg", a node that has to be renamed, and the time
    // marker brings in the properties that are held back during the write.
    FbxNode* hips = pScene.AddNode("Hips");
    AddSkeleton(pScene, hips, FbxSkeleton::eRoot);
    hips->LclTranslation.Set(FbxDouble3(0.0, 90.0, 0.0));
    FbxNode* leg = pScene.AddNode("Leg", hips);
    AddSkeleton(pScene, leg, FbxSkeleton::eLimbNode, "Leg");
    FbxNode* otherLeg = pScene.AddNode("Leg", hips);
    AddSkeleton(pScene, otherLeg, FbxSkeleton::eLimbNode);
    pScene.AddNode("scene", otherLeg);
    FbxPose* pose = FbxPose::Create(pScene.Scene(), "BindPose");
    pose->SetIsBindPose(true);
    pose->Add(hips, FbxMatrix());
    pose->Add(otherLeg, FbxMatrix());
    pScene.Scene()->AddPose(pose);
    pScene.Scene()->GetGlobalSettings()->AddTimeMarker({"Start", FbxTime(0), false});
}

TEST(FbxWriterFbx6, ExportsLeaveTheSceneAsItWas) {
    ScratchFolder scratch;
    Fbx6Scene scene;
    BuildScene(scene);
    // The object pointers are part of the state, so an object that was replaced, added, removed or
    // moved makes the comparison fail, even if its name is unchanged. Properties are recorded by
    // full name and flags, not by value.
    const auto snapshot = [&] {
        std::vector<std::tuple<FbxObject*, std::string, std::string, FbxUInt>> state;
        std::vector<std::pair<std::string, FbxPropertyFlags::EFlags>> properties;
        for (int i = 0, count = scene.Scene()->GetSrcObjectCount(); i < count; ++i) {
            FbxObject* object = scene.Scene()->GetSrcObject(i);
            state.emplace_back(object, object->GetName(), object->GetNameSpaceOnly(),
                               object->GetAllObjectFlags());
            for (FbxProperty p = object->GetFirstProperty(); p.IsValid();
                 p = object->GetNextProperty(p)) {
                properties.emplace_back(p.GetHierarchicalName(), p.GetFlags());
            }
        }
        return std::make_pair(state, properties);
    };
    const auto original = snapshot();
    // The state is compared after each export and not just at the end, so a failure tells which
    // encoding left something behind.
    ASSERT_EQ(scene.Export(scratch.File("one.fbx"), kFbx6BinaryWriter), "");
    EXPECT_EQ(snapshot(), original);
    ASSERT_EQ(scene.Export(scratch.File("two.fbx"), kFbx6AsciiWriter), "");
    EXPECT_EQ(snapshot(), original);
}

// Compares whole files byte for byte, which catches leftovers the snapshot does not record, such
// as a counter that keeps running. It holds only if the files contain nothing that varies between
// two exports, creation time included.
TEST(FbxWriterFbx6, RepeatedAndMixedExportsWriteWhatSingleExportsWould) {
    ScratchFolder scratch;
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ascii");
        const int six = binary ? kFbx6BinaryWriter : kFbx6AsciiWriter;
        const int seven = binary ? kFbx7BinaryWriter : kFbx7AsciiWriter;
        const std::string sixPath = scratch.File("six.fbx");
        const std::string sevenPath = scratch.File("seven.fbx");

        // The reference: each version exported once from a fresh scene.
        std::string sixAlone;
        std::string sevenAlone;
        {
            Fbx6Scene scene;
            BuildScene(scene);
            ASSERT_EQ(scene.Export(sixPath, six), "");
            // The bytes are kept in memory because the later exports write to the same path again.
            sixAlone = ReadBytes(sixPath);
        }
        {
            Fbx6Scene scene;
            BuildScene(scene);
            ASSERT_EQ(scene.Export(sevenPath, seven, "FBX201400"), "");
            sevenAlone = ReadBytes(sevenPath);
        }
        // Without this, two empty results would compare equal and the checks below would pass
        // without having compared anything.
        ASSERT_FALSE(sixAlone.empty());

        // 6.1, 6.1 again, 7.4, then 6.1 once more, from one scene.
        Fbx6Scene scene;
        BuildScene(scene);
        ASSERT_EQ(scene.Export(sixPath, six), "");
        EXPECT_EQ(ReadBytes(sixPath), sixAlone);
        ASSERT_EQ(scene.Export(sixPath, six), "");
        EXPECT_EQ(ReadBytes(sixPath), sixAlone);
        // The 7.4 export stands between two 6.1 exports on purpose: it would show changes left by
        // the 6.1 writer, and the 6.1 export after it would show changes left by this one.
        ASSERT_EQ(scene.Export(sevenPath, seven, "FBX201400"), "");
        EXPECT_EQ(ReadBytes(sevenPath), sevenAlone);
        ASSERT_EQ(scene.Export(sixPath, six), "");
        EXPECT_EQ(ReadBytes(sixPath), sixAlone);
    }
}

// --- Failures ----------------------------------------------------------------------------------

TEST(FbxWriterFbx6, AStreamErrorFailsTheExportWithTheStreamsReason) {
    // Provokes a real write error in the middle of the file and checks three things: the reason
    // reaches the caller, the scene gets its names back, and a file already at the destination
    // survives.
    ScratchFolder scratch;
    const std::string path = scratch.File("full.fbx");
    {
        std::ofstream previous(path, std::ios::binary);
        previous << "previous";
    }
    // The limit is 49,152 bytes. It is set up for a child process so that it does not hold for the
    // tests that run afterwards.
    const auto limitFileSize = [] { return testing::LimitFileSize(48 * 1024); };
    const std::string result = testing::RunInChild(limitFileSize, [&] {
        Fbx6Scene scene;
        FbxNode* parent = nullptr;
        for (int i = 0; i < 500; ++i) {
            // Nodes whose number is a multiple of ten start a new chain and the nine after them
            // each hang below the one before, so no chain is deeper than ten. With 500 nodes, a
            // little over 98 bytes each is enough to pass the limit.
            parent = scene.AddNode(("Node" + std::to_string(i)).c_str(), i % 10 ? parent : nullptr);
        }
        const std::string error = scene.Export(path, kFbx6BinaryWriter);
        // The scene is given back whatever stopped the write.
        const bool restored = std::string(scene.Scene()->GetNode(2)->GetName()) == "Node1";
        // The outcome travels back as one text because the checks are made in the parent, outside
        // the child. Node index 2 is used for the restore check since index 0 is the root and
        // index 1 is "Node0". A good result reads "failed|", then the error, then "|restored".
        return (error.empty() ? std::string("exported") : "failed|" + error) +
               (restored ? "|restored" : "|changed");
    });
    // Looking backwards from position 0 can only match at the very start, so this tests for a
    // prefix. The whole text is printed on failure, as it is the only thing known about the
    // child's run.
    EXPECT_EQ(result.rfind("failed|", 0), 0u) << result;
    EXPECT_NE(result.find("File too large"), std::string::npos) << result;
    EXPECT_NE(result.find("|restored"), std::string::npos) << result;
    // The old content has to be intact, so a failed export may neither truncate the destination
    // nor leave a partial file in its place.
    EXPECT_EQ(ReadBytes(path), "previous");
}

}  // namespace
}  // namespace vkfbx
