// Whole FBX 7 files written from scenes built through the object model and read back with the
// record reader: section order, definitions and templates, property blocks, model, attribute
// and pose records, connections, names, ids and reproducible bytes, in binary and ASCII for
// every written file version.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "childprocess.h"
#include "core/fbxdatatypes.h"
#include "core/fbxmanager.h"
#include "core/fbxmatrix.h"
#include "core/fbxobject.h"
#include "fbx7testing.h"
#include "fileio/fbxexporter.h"
#include "fileio/fbxiosettings.h"
#include "fileio/fbxobjectids.h"
#include "scene/fbxdocumentinfo.h"
#include "scene/fbxglobalsettings.h"
#include "scene/fbxnode.h"
#include "scene/fbxnull.h"
#include "scene/fbxpose.h"
#include "scene/fbxscene.h"
#include "scene/fbxskeleton.h"

namespace vkfbx {
namespace {

using testing::ChildNames;
using testing::Fbx7FileKind;
using testing::FindP;
using testing::IntOf;
using testing::kFbx7AsciiWriter;
using testing::kFbx7BinaryWriter;
using testing::kFbx7FileKinds;
using testing::KindLabel;
using testing::LimitFileSize;
using testing::ObjectTable;
using testing::PNames;
using testing::RunInChild;
using testing::SavablePropertyNames;
using testing::ScratchFolder;
using testing::TextOf;
using testing::TextsOf;
using Record = reader::Record;
using SceneExport = testing::Fbx7Scene;

// Integer of a value in either encoding.
std::int64_t IntOf(const reader::Value& pValue) {
    // The record overload of this name comes in through the using declaration above. This one lets
    // a bare value from mValues be read the same way.
    return pValue.mInt;
}

// One connection reduced to what the tests compare. The property names that some kinds carry are
// dropped, and an id of 0 stands for the scene's root node, which has no record of its own.
struct Link {
    std::string mKind;
    std::int64_t mSource;
    std::int64_t mDestination;
    // Memberwise equality is what lets whole link lists be compared with EXPECT_EQ and a single
    // link be looked up with std::find.
    bool operator==(const Link&) const = default;
};

// Links come back in file order, since several tests check the order as well as the content. A
// file without the section gives an empty list, so a caller that loops over the result needs its
// own check that there is something to loop over.
std::vector<Link> LinksOf(const reader::File& pFile) {
    std::vector<Link> links;
    if (const Record* connections = pFile.Find("Connections")) {
        for (const Record& c : connections->mChildren) {
            EXPECT_EQ(c.mName, "C");
            const std::string kind = c.mValues.at(0).Text();
            // A property source puts its property name right after the source id, which moves the
            // destination along by one. "OO", 5, 7 has its destination at index 2, while "PO", 5,
            // "Size", 7 has it at index 3.
            const std::size_t destination = (kind == "PO" || kind == "PP") ? 3 : 2;
            links.push_back({kind, c.mValues.at(1).mInt, c.mValues.at(destination).mInt});
        }
    }
    return links;
}

// Repeated sections stay in the list, so comparing it with an expected list catches a section
// written twice as well as one that is missing or out of place.
std::vector<std::string> TopLevelNames(const reader::File& pFile) {
    std::vector<std::string> names;
    for (const Record& record : pFile.Records()) {
        names.push_back(record.mName);
    }
    return names;
}

// --- Sections ----------------------------------------------------------------------------------

TEST(FbxWriterFbx7Document, EmptySceneHasEverySectionInOrder) {
    ScratchFolder scratch;
    for (const Fbx7FileKind& kind : kFbx7FileKinds) {
        SCOPED_TRACE(KindLabel(kind));
        // A new scene for each file kind keeps one export from influencing the next. The path can
        // be reused because each file is read back before the next one replaces it.
        SceneExport scene;
        const reader::File file =
            scene.ExportAndRead(scratch.File("empty.fbx"), kind.mVersionString, kind.mWriter);
        EXPECT_EQ(file.mVersion, static_cast<std::uint32_t>(kind.mFileVersion));

        std::vector<std::string> expected = {"FBXHeaderExtension"};
        // Three of the top-level records are expected in binary files alone, and their place is
        // between the header extension and the global settings.
        if (kind.mWriter == kFbx7BinaryWriter) {
            expected.insert(expected.end(), {"FileId", "CreationTime", "Creator"});
        }
        expected.insert(expected.end(), {"GlobalSettings", "Documents", "References", "Definitions",
                                         "Objects", "Connections", "Takes"});
        EXPECT_EQ(TopLevelNames(file), expected);

        const Record* header = file.Find("FBXHeaderExtension");
        ASSERT_NE(header, nullptr);
        // back() on an empty vector is undefined, so the test has to stop here if the header
        // extension has no children.
        ASSERT_FALSE(header->mChildren.empty());
        const Record& sceneInfo = header->mChildren.back();
        EXPECT_EQ(sceneInfo.mName, "SceneInfo");
        EXPECT_EQ(TextsOf(sceneInfo),
                  (std::vector<std::string>{"SceneInfo::GlobalInfo", "UserData"}));
        EXPECT_EQ(ChildNames(sceneInfo),
                  (std::vector<std::string>{"Type", "Version", "MetaData", "Properties70"}));
        const Record* metaData = sceneInfo.Find("MetaData");
        ASSERT_NE(metaData, nullptr);
        EXPECT_EQ(ChildNames(*metaData),
                  (std::vector<std::string>{"Version", "Title", "Subject", "Author", "Keywords",
                                            "Revision", "Comment"}));
        // The document info has no template: every savable property is there.
        EXPECT_EQ(PNames(sceneInfo), SavablePropertyNames(*scene.Scene()->GetDocumentInfo()));

        const Record* settings = file.Find("GlobalSettings");
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(IntOf(settings->Find("Version")), 1000);
        // Like the document info, the global settings are expected in full. Their entry in the
        // definitions holds just a count and no template, so a reader could not fill in an omitted
        // value.
        EXPECT_EQ(PNames(*settings), SavablePropertyNames(*scene.Scene()->GetGlobalSettings()));

        const Record* documents = file.Find("Documents");
        ASSERT_NE(documents, nullptr);
        EXPECT_EQ(IntOf(documents->Find("Count")), 1);
        const Record* document = documents->Find("Document");
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(document->mValues.size(), 3u);
        // The document's id must not be 0, because 0 is the number the root node goes by, as the
        // RootNode record below shows.
        EXPECT_GT(IntOf(document->mValues[0]), 0);
        EXPECT_EQ(document->mValues[2].Text(), "Scene");
        EXPECT_EQ(IntOf(document->Find("RootNode")), 0);
        EXPECT_EQ(PNames(*document),
                  (std::vector<std::string>{"SourceObject", "ActiveAnimStackName"}));

        const Record* references = file.Find("References");
        ASSERT_NE(references, nullptr);
        // An empty section still has to open a block. Checking the children alone would also
        // accept a bare record name with nothing after it.
        EXPECT_TRUE(references->mHasBlock);
        EXPECT_TRUE(references->mChildren.empty());

        const Record* definitions = file.Find("Definitions");
        ASSERT_NE(definitions, nullptr);
        EXPECT_EQ(ChildNames(*definitions),
                  (std::vector<std::string>{"Version", "Count", "ObjectType"}));
        EXPECT_EQ(IntOf(definitions->Find("Version")), 100);
        // The global settings are counted here although their record stands outside "Objects", so
        // even an empty scene has a count of 1.
        EXPECT_EQ(IntOf(definitions->Find("Count")), 1);
        const Record* type = definitions->Find("ObjectType");
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(TextOf(type), "GlobalSettings");
        EXPECT_EQ(ChildNames(*type), std::vector<std::string>{"Count"});
        EXPECT_EQ(IntOf(type->Find("Count")), 1);

        for (const char* empty : {"Objects", "Connections"}) {
            const Record* section = file.Find(empty);
            ASSERT_NE(section, nullptr) << empty;
            EXPECT_TRUE(section->mHasBlock) << empty;
            EXPECT_TRUE(section->mChildren.empty()) << empty;
        }
        const Record* takes = file.Find("Takes");
        ASSERT_NE(takes, nullptr);
        EXPECT_EQ(ChildNames(*takes), std::vector<std::string>{"Current"});
        EXPECT_EQ(TextOf(takes->Find("Current")), "");
    }
}

TEST(FbxWriterFbx7Document, AsciiSectionsCarryTheirComments) {
    ScratchFolder scratch;
    SceneExport scene;
    // One node is enough to give the connections section a link, and with it a link comment to
    // search for.
    FbxNode* hips = scene.AddNode("Hips");
    (void)hips;
    const std::string path = scratch.File("comments.fbx");
    scene.Export(path, "FBX201400", kFbx7AsciiWriter);
    // The comments are looked for in the raw text of the file, not through the record reader.
    const std::string text = testing::ReadBytes(path);
    // A rule is a semicolon followed by 66 dashes. The takes section is checked separately below
    // because its rule has 52 dashes and its title has no space after the semicolon.
    const std::string rule = ";" + std::string(66, '-') + "\n";
    for (const char* title : {" Documents Description", " Document References",
                              " Object definitions", " Object properties", " Object connections"}) {
        // The newline in front ties the title to the start of a line, and the extra one at the end
        // requires an empty line between the rule and the section.
        EXPECT_NE(text.find("\n;" + std::string(title) + "\n" + rule + "\n"), std::string::npos)
            << title;
    }
    EXPECT_NE(text.find(";Takes section\n;" + std::string(52, '-') + "\n\nTakes: "),
              std::string::npos);
    // The link comment names the source first and then the destination, each with its class. The
    // root node appears by name here although the link itself refers to it as 0.
    EXPECT_NE(text.find("\t;Model::Hips, Model::RootNode\n\tC: \"OO\","), std::string::npos);
    // The comments come before the sections they name.
    EXPECT_LT(text.find("; Object definitions"), text.find("Definitions: "));
    // A title that is not found gives npos, the largest possible position, so a missing comment
    // fails this comparison too.
    EXPECT_LT(text.find("; Object connections"), text.find("Connections: "));
}

// --- Definitions and property blocks --------------------------------------------------------

TEST(FbxWriterFbx7Document, NodeTemplateHoldsTheNodePropertyTableInOrder) {
    ScratchFolder scratch;
    SceneExport scene;
    FbxNode* a = scene.AddNode("A");
    // The second node makes the expected model count 2, which tells a real count apart from a
    // fixed 1.
    scene.AddNode("B", a);
    const reader::File file = scene.ExportAndRead(scratch.File("template.fbx"));

    const Record* definitions = file.Find("Definitions");
    ASSERT_NE(definitions, nullptr);
    // The section's own count has to equal the sum over its object types, so each type is added up
    // while the model entry is being looked for.
    std::int64_t sum = 0;
    const Record* model = nullptr;
    for (const Record* type : definitions->FindAll("ObjectType")) {
        sum += IntOf(type->Find("Count"));
        if (TextOf(type) == "Model") {
            model = type;
        }
    }
    EXPECT_EQ(IntOf(definitions->Find("Count")), sum);
    ASSERT_NE(model, nullptr);
    // A and B are counted but the root node is not, since it gets no record.
    EXPECT_EQ(IntOf(model->Find("Count")), 2);
    const Record* propertyTemplate = model->Find("PropertyTemplate");
    ASSERT_NE(propertyTemplate, nullptr);
    EXPECT_EQ(TextOf(propertyTemplate), "FbxNode");
    // The expected names are taken from a live node, so the template is compared with the class's
    // property table itself and not with a list that would have to be kept in step by hand.
    std::vector<std::string> expected = SavablePropertyNames(*a);
    EXPECT_EQ(PNames(*propertyTemplate), expected);
    // Two lists that were short in the same way would still be equal, so a minimum length is
    // required. It also keeps the front() call below off an empty list.
    ASSERT_GE(expected.size(), 71u);
    EXPECT_EQ(expected.front(), "QuaternionInterpolate");
    // Class defaults, not the values the nodes had when they were written.
    const Record* scalingMax = FindP(*propertyTemplate, "ScalingMax");
    ASSERT_NE(scalingMax, nullptr);
    // A property record starts with four texts: name, type, label and flags. Index 1 is therefore
    // the type name, index 3 the flags, and the numbers begin at index 4.
    EXPECT_EQ(TextsOf(*scalingMax).at(1), "Vector3D");
    EXPECT_EQ(scalingMax->mValues.at(4).mReal, 1.0);
    const Record* translation = FindP(*propertyTemplate, "Lcl Translation");
    ASSERT_NE(translation, nullptr);
    EXPECT_EQ(TextsOf(*translation).at(3), "A");
}

// Three nodes probe the comparison with the template from different sides: a changed value, a
// changed flag on an unchanged value, and a value that was changed and then put back.
TEST(FbxWriterFbx7Document, NodesWriteOnlyWhatDiffersFromTheTemplate) {
    ScratchFolder scratch;
    SceneExport scene;
    FbxNode* moved = scene.AddNode("Moved");
    moved->LclTranslation.Set(FbxDouble3(1, 2, 3));
    FbxNode* locked = scene.AddNode("Locked");
    // A lock keeps a default value in the file.
    locked->FindProperty("Lcl Rotation").ModifyFlag(FbxPropertyFlags::eLockedAll, true);
    FbxNode* reset = scene.AddNode("Reset");
    reset->LclScaling.Set(FbxDouble3(2, 2, 2));
    // Setting the default again must remove the property from the file. What counts is the value
    // at the time of writing, not whether Set was ever called.
    reset->LclScaling.Set(FbxDouble3(1, 1, 1));

    // The same scene is exported once per file kind, so an export that left changed properties
    // behind would show up as a different property list in a later round.
    for (const Fbx7FileKind& kind : kFbx7FileKinds) {
        SCOPED_TRACE(KindLabel(kind));
        const reader::File file =
            scene.ExportAndRead(scratch.File("modified.fbx"), kind.mVersionString, kind.mWriter);
        const ObjectTable objects(file);
        // Copying the (default) limits into the properties leaves "ScalingMax" at the limits'
        // maximum (0, 0, 0), which differs from the class default (1, 1, 1).
        const Record* movedRecord = objects.Named("Model::Moved");
        ASSERT_NE(movedRecord, nullptr);
        EXPECT_EQ(PNames(*movedRecord),
                  (std::vector<std::string>{"ScalingMax", "Lcl Translation"}));
        const Record* translation = FindP(*movedRecord, "Lcl Translation");
        ASSERT_NE(translation, nullptr);
        // Four texts and the three components of the vector make seven values.
        ASSERT_EQ(translation->mValues.size(), 7u);
        EXPECT_EQ(TextsOf(*translation).at(1), "Lcl Translation");
        EXPECT_EQ(TextsOf(*translation).at(2), "");
        EXPECT_EQ(TextsOf(*translation).at(3), "A");
        // Small whole numbers are exact in a double and survive the ASCII form unchanged, so they
        // can be compared without a tolerance.
        EXPECT_EQ(translation->mValues[4].mReal, 1.0);
        EXPECT_EQ(translation->mValues[5].mReal, 2.0);
        EXPECT_EQ(translation->mValues[6].mReal, 3.0);

        const Record* lockedRecord = objects.Named("Model::Locked");
        ASSERT_NE(lockedRecord, nullptr);
        EXPECT_EQ(PNames(*lockedRecord), (std::vector<std::string>{"ScalingMax", "Lcl Rotation"}));
        // The lock adds an L to the A that an unlocked transform property carries, as the
        // translation of the first node shows.
        EXPECT_EQ(TextsOf(*FindP(*lockedRecord, "Lcl Rotation")).at(3), "AL");

        const Record* resetRecord = objects.Named("Model::Reset");
        ASSERT_NE(resetRecord, nullptr);
        // Only the entry that every node here has remains. The scaling itself is back at (1, 1, 1)
        // and is left out.
        EXPECT_EQ(PNames(*resetRecord), std::vector<std::string>{"ScalingMax"});
    }
}

TEST(FbxWriterFbx7Document, ModelRecordsCarryVersionShadingAndCulling) {
    ScratchFolder scratch;
    SceneExport scene;
    // This node keeps its initial shading and culling, so its row in the table below states the
    // defaults, "Y" and "CullingOff".
    scene.AddNode("Light");
    scene.AddNode("Textured")->SetShadingMode(FbxNode::eTextureShading);
    scene.AddNode("Hard")->SetShadingMode(FbxNode::eHardShading);
    FbxNode* culled = scene.AddNode("Culled");
    culled->SetShadingMode(FbxNode::eWireFrame);
    culled->SetCullingType(FbxNode::eCullingOnCW);
    const reader::File file = scene.ExportAndRead(scratch.File("models.fbx"));
    const ObjectTable objects(file);

    // One expected model record. The shading is given as a string so that a null pointer can say
    // that no record is expected, and just its first character is compared.
    struct ModelCase {
        const char* mName;
        const char* mShading;  // null: no "Shading" record
        const char* mCulling;
    };
    const ModelCase cases[] = {
        {"Model::Light", "Y", "CullingOff"},
        {"Model::Textured", "T", "CullingOff"},
        {"Model::Hard", nullptr, "CullingOff"},
        {"Model::Culled", "W", "CullingOnCW"},
    };
    for (const ModelCase& testCase : cases) {
        const Record* model = objects.Named(testCase.mName);
        ASSERT_NE(model, nullptr) << testCase.mName;
        EXPECT_EQ(model->mName, "Model");
        // The third value of a model record is its class text. A node without an attribute is
        // expected to be written as "Null".
        EXPECT_EQ(TextOf(model, 2), "Null") << testCase.mName;
        EXPECT_EQ(IntOf(model->Find("Version")), 232);
        const Record* shading = model->Find("Shading");
        // Hard shading is expressed by leaving the record out, so its presence would be the error
        // here.
        if (testCase.mShading == nullptr) {
            EXPECT_EQ(shading, nullptr) << testCase.mName;
        } else {
            ASSERT_NE(shading, nullptr) << testCase.mName;
            EXPECT_EQ(shading->mValues.at(0).mType, 'C');
            // The shading is a one-character value whose code the reader keeps as an integer. For
            // "T" both sides are 84.
            EXPECT_EQ(shading->mValues.at(0).mInt, testCase.mShading[0]) << testCase.mName;
        }
        EXPECT_EQ(TextOf(model->Find("Culling")), testCase.mCulling) << testCase.mName;
        std::vector<std::string> names = ChildNames(*model);
        // Other records may stand in between, but the version has to open the model and the
        // culling has to close it.
        EXPECT_EQ(names.back(), "Culling");
        EXPECT_EQ(names.front(), "Version");
    }
}

// --- Node attributes ---------------------------------------------------------------------------

TEST(FbxWriterFbx7Document, SkeletonsAreNamedAndFlaggedByTheirType) {
    ScratchFolder scratch;
    SceneExport scene;
    // The type name is checked twice, as the class text of the attribute and as that of the model
    // that holds it. The flags are compared as a whole list, order included.
    struct SkeletonCase {
        const char* mName;
        FbxSkeleton::EType mType;
        double mSize;
        const char* mTypeName;
        std::vector<std::string> mFlags;
    };
    // The file keeps less than the object does: an effector is written exactly like a root, and a
    // limb and a limb node share their flags and differ just in the type name.
    const std::vector<SkeletonCase> cases = {
        {"Root", FbxSkeleton::eRoot, 100.0, "Root", {"Null", "Skeleton", "Root"}},
        {"Limb", FbxSkeleton::eLimb, 100.0, "Limb", {"Skeleton"}},
        {"Joint", FbxSkeleton::eLimbNode, 2.5, "LimbNode", {"Skeleton"}},
        {"Tip", FbxSkeleton::eEffector, 100.0, "Root", {"Null", "Skeleton", "Root"}},
    };
    FbxNode* parent = nullptr;
    for (const SkeletonCase& testCase : cases) {
        FbxNode* node = scene.AddNode(testCase.mName, parent);
        // The attribute gets the same name as its node. The two records are told apart by the
        // class in front, so "NodeAttribute::Tip" and "Model::Tip" can both be looked up.
        FbxSkeleton* skeleton = FbxSkeleton::Create(scene.Scene(), testCase.mName);
        skeleton->SetSkeletonType(testCase.mType);
        // The size is set on every skeleton, also where it is 100, so a missing entry below shows
        // that the value decides and not the call.
        skeleton->Size.Set(testCase.mSize);
        node->SetNodeAttribute(skeleton);
        // Each node becomes the parent of the next, which makes the four cases one chain from Root
        // down to Tip.
        parent = node;
    }
    const reader::File file = scene.ExportAndRead(scratch.File("skeletons.fbx"));
    const ObjectTable objects(file);
    for (const SkeletonCase& testCase : cases) {
        SCOPED_TRACE(testCase.mName);
        const Record* attribute = objects.Named(std::string("NodeAttribute::") + testCase.mName);
        ASSERT_NE(attribute, nullptr);
        EXPECT_EQ(attribute->mName, "NodeAttribute");
        EXPECT_EQ(TextOf(attribute, 2), testCase.mTypeName);
        const Record* flags = attribute->Find("TypeFlags");
        ASSERT_NE(flags, nullptr);
        EXPECT_EQ(TextsOf(*flags), testCase.mFlags);
        // The flags have to come last, after the property block if there is one.
        EXPECT_EQ(ChildNames(*attribute).back(), "TypeFlags");
        // "Size" only when it differs from 100.
        const Record* size = FindP(*attribute, "Size");
        if (testCase.mSize == 100.0) {
            EXPECT_EQ(size, nullptr);
        } else {
            ASSERT_NE(size, nullptr);
            EXPECT_EQ(TextsOf(*size).at(1), "double");
            EXPECT_EQ(TextsOf(*size).at(2), "Number");
            // 2.5 has an exact binary form, so it comes back as the same double.
            EXPECT_EQ(size->mValues.at(4).mReal, testCase.mSize);
        }
        const Record* model = objects.Named(std::string("Model::") + testCase.mName);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(TextOf(model, 2), testCase.mTypeName);
    }
    // Attributes come before the models, and the definitions count both.
    EXPECT_EQ(objects.Records().front()->mName, "NodeAttribute");
    const Record* definitions = file.Find("Definitions");
    std::map<std::string, std::int64_t> counts;
    for (const Record* type : definitions->FindAll("ObjectType")) {
        counts[TextOf(type)] = IntOf(type->Find("Count"));
    }
    // Indexing the map creates a 0 for a type that is not defined, so a missing type fails as 0
    // against 4.
    EXPECT_EQ(counts["NodeAttribute"], 4);
    EXPECT_EQ(counts["Model"], 4);
}

// The two nulls differ in their look alone, so any other difference between their records would
// come from the writer.
TEST(FbxWriterFbx7Document, NullsWriteTheirLookWhenChanged) {
    ScratchFolder scratch;
    SceneExport scene;
    FbxNode* plain = scene.AddNode("Plain");
    plain->SetNodeAttribute(FbxNull::Create(scene.Scene(), "Plain"));
    FbxNode* hidden = scene.AddNode("Hidden");
    FbxNull* none = FbxNull::Create(scene.Scene(), "Hidden");
    none->Look.Set(FbxNull::eNone);
    hidden->SetNodeAttribute(none);
    const reader::File file = scene.ExportAndRead(scratch.File("nulls.fbx"));
    const ObjectTable objects(file);

    const Record* plainAttribute = objects.Named("NodeAttribute::Plain");
    ASSERT_NE(plainAttribute, nullptr);
    EXPECT_EQ(TextOf(plainAttribute, 2), "Null");
    // With nothing changed there is no property block at all, not even an empty one, and the flags
    // are the attribute's only child.
    EXPECT_EQ(ChildNames(*plainAttribute), std::vector<std::string>{"TypeFlags"});
    EXPECT_EQ(TextsOf(*plainAttribute->Find("TypeFlags")), std::vector<std::string>{"Null"});

    const Record* hiddenAttribute = objects.Named("NodeAttribute::Hidden");
    ASSERT_NE(hiddenAttribute, nullptr);
    EXPECT_EQ(PNames(*hiddenAttribute), std::vector<std::string>{"Look"});
    const Record* look = FindP(*hiddenAttribute, "Look");
    EXPECT_EQ(TextsOf(*look).at(1), "enum");
    // An enumeration is stored as its number, which for eNone is 0.
    EXPECT_EQ(look->mValues.at(4).mInt, 0);
    // Changing the look does not touch the class text of the model.
    EXPECT_EQ(TextOf(objects.Named("Model::Hidden"), 2), "Null");
}

// Leaving out a record has consequences in two other sections: its links must go too, and the
// definitions must not count it. The test checks all three places.
TEST(FbxWriterFbx7Document, WithoutTheModelOptionAttributesAndTheirLinksAreLeftOut) {
    ScratchFolder scratch;
    SceneExport scene;
    FbxNode* node = scene.AddNode("Joint");
    FbxSkeleton* skeleton = FbxSkeleton::Create(scene.Scene(), "Joint");
    skeleton->SetSkeletonType(FbxSkeleton::eLimbNode);
    node->SetNodeAttribute(skeleton);
    FbxIOSettings* settings = FbxIOSettings::Create(scene.Manager(), "IOSRoot");
    settings->SetBoolProp("Export|AdvOptGrp|Fbx|Model", false);
    const reader::File file =
        scene.ExportAndRead(scratch.File("nomodel.fbx"), "FBX201400", kFbx7BinaryWriter, settings);
    const ObjectTable objects(file);
    // One record for a scene with a node and a skeleton means that the skeleton is gone and the
    // node stays.
    ASSERT_EQ(objects.Records().size(), 1u);
    EXPECT_EQ(objects.Records().front()->mName, "Model");
    // The joint's link to the root is the whole list. A link from the skeleton to the joint would
    // refer to an id that no record in the file has.
    EXPECT_EQ(LinksOf(file), (std::vector<Link>{{"OO", objects.IdOf("Model::Joint"), 0}}));
    for (const Record* type : file.Find("Definitions")->FindAll("ObjectType")) {
        EXPECT_NE(TextOf(type), "NodeAttribute");
    }
}

// --- Connections -------------------------------------------------------------------------------

TEST(FbxWriterFbx7Document, ChildrenLinkToParentsAndTopLevelNodesToTheRoot) {
    ScratchFolder scratch;
    SceneExport scene;
    FbxNode* hips = scene.AddNode("Hips");
    FbxNode* spine = scene.AddNode("Spine", hips);
    // Prop is created after Spine but hangs directly below the root, so the expected order of
    // links is not simply the order of creation.
    FbxNode* prop = scene.AddNode("Prop");
    FbxNode* head = scene.AddNode("Head", spine);
    FbxSkeleton* bone = FbxSkeleton::Create(scene.Scene(), "Spine");
    bone->SetSkeletonType(FbxSkeleton::eLimbNode);
    // The attribute is attached after Head became a child of Spine, so of Spine's two links the
    // one from Head has to come first.
    spine->SetNodeAttribute(bone);
    (void)prop;
    (void)head;
    for (const Fbx7FileKind& kind : kFbx7FileKinds) {
        SCOPED_TRACE(KindLabel(kind));
        const reader::File file =
            scene.ExportAndRead(scratch.File("links.fbx"), kind.mVersionString, kind.mWriter);
        const ObjectTable objects(file);
        // The ids are looked up in each file anew, so the expected links are built from the
        // numbers that this file gives its records.
        const std::int64_t hipsId = objects.IdOf("Model::Hips");
        const std::int64_t spineId = objects.IdOf("Model::Spine");
        const std::int64_t propId = objects.IdOf("Model::Prop");
        const std::int64_t headId = objects.IdOf("Model::Head");
        const std::int64_t boneId = objects.IdOf("NodeAttribute::Spine");
        // The root node's children first, then each node's sources in creation order.
        EXPECT_EQ(LinksOf(file), (std::vector<Link>{{"OO", hipsId, 0},
                                                    {"OO", propId, 0},
                                                    {"OO", spineId, hipsId},
                                                    {"OO", headId, spineId},
                                                    {"OO", boneId, spineId}}));
    }
}

// Three kinds of reference lead to objects that the file does not carry: a connected object, a
// child node from another scene and a pose entry. None of them may leave an id behind that a
// reader cannot resolve.
TEST(FbxWriterFbx7Document, NoLinkNamesAnObjectWithoutRecord) {
    ScratchFolder scratch;
    SceneExport scene;
    FbxNode* hips = scene.AddNode("Hips");
    // A savable object of a class that has no record of its own, hung below a node.
    FbxDocumentInfo* stray = FbxDocumentInfo::Create(scene.Scene(), "Stray");
    hips->ConnectSrcObject(stray);
    // A node of another scene in the same manager, linked below a node of this one.
    FbxScene* other = FbxScene::Create(scene.Manager(), "Other");
    FbxNode* foreign = FbxNode::Create(other, "Foreign");
    hips->AddChild(foreign);
    // A pose entry of a node that the file does not carry.
    FbxPose* pose = FbxPose::Create(scene.Scene(), "BindPose");
    pose->Add(hips, FbxMatrix());
    pose->Add(foreign, FbxMatrix());

    const reader::File file = scene.ExportAndRead(scratch.File("dangling.fbx"));
    const ObjectTable objects(file);
    // The root node is a valid end of a link although it has no record, so its 0 has to be in the
    // set from the start.
    std::set<std::int64_t> ids = {0};
    for (const Record* record : objects.Records()) {
        ids.insert(record->mValues.at(0).mInt);
    }
    const std::vector<Link> links = LinksOf(file);
    // Without this check a file with no links at all would pass the loop below.
    EXPECT_FALSE(links.empty());
    for (const Link& link : links) {
        EXPECT_TRUE(ids.count(link.mSource)) << link.mKind << " " << link.mSource;
        EXPECT_TRUE(ids.count(link.mDestination)) << link.mKind << " " << link.mDestination;
    }
    EXPECT_EQ(objects.Named("SceneInfo::Stray"), nullptr);

    const Record* poseRecord = objects.Named("Pose::BindPose");
    ASSERT_NE(poseRecord, nullptr);
    // The pose holds two entries, but the number has to be that of the entries written. With 2
    // here, a reader would expect one more than the file contains.
    EXPECT_EQ(IntOf(poseRecord->Find("NbPoseNodes")), 1);
    const auto entries = poseRecord->FindAll("PoseNode");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(IntOf(entries[0]->Find("Node")), objects.IdOf("Model::Hips"));

    // The definitions count exactly the records of "Objects" (and "GlobalSettings").
    std::map<std::string, std::int64_t> counted;
    std::int64_t total = 0;
    for (const Record* type : file.Find("Definitions")->FindAll("ObjectType")) {
        counted[TextOf(type)] = IntOf(type->Find("Count"));
        total += counted[TextOf(type)];
    }
    // The global settings have their own top-level section and so never turn up among the objects.
    // Their count of 1 is entered by hand.
    std::map<std::string, std::int64_t> written = {{"GlobalSettings", 1}};
    for (const Record* record : objects.Records()) {
        ++written[record->mName];
    }
    // Comparing the maps in full catches a type that is defined without having records as well as
    // records whose type is not defined.
    EXPECT_EQ(counted, written);
    EXPECT_EQ(IntOf(file.Find("Definitions")->Find("Count")), total);
}

// --- Poses -------------------------------------------------------------------------------------

FbxMatrix NumberedMatrix(double pBase) {
    FbxMatrix matrix;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Each element gets its own number, so a swapped or transposed element shows. With
            // base 100, row 2, column 1 becomes 109, while row 1, column 2 becomes 106.
            matrix.Set(row, column, pBase + row * 4 + column);
        }
    }
    return matrix;
}

TEST(FbxWriterFbx7Document, RestPoseHasOneEntryPerNodeWithLocalFlags) {
    ScratchFolder scratch;
    for (const Fbx7FileKind& kind : kFbx7FileKinds) {
        SCOPED_TRACE(KindLabel(kind));
        SceneExport scene;
        // The name has no influence on the kind of pose. This one is called "BindPose" and must
        // still be written as a rest pose, because it was never marked as a bind pose.
        FbxPose* pose = FbxPose::Create(scene.Scene(), "BindPose");
        std::vector<FbxNode*> nodes;
        FbxNode* parent = nullptr;
        for (const char* name : {"Hips", "Spine", "Head"}) {
            parent = scene.AddNode(name, parent);
            nodes.push_back(parent);
            // The node is already in the list at this point, so the bases are 100, 200 and 300.
            // The check below arrives at the same numbers from the index as (i + 1) * 100.
            pose->Add(parent, NumberedMatrix(static_cast<double>(nodes.size()) * 100.0));
        }
        const reader::File file =
            scene.ExportAndRead(scratch.File("pose.fbx"), kind.mVersionString, kind.mWriter);
        const ObjectTable objects(file);
        const Record* record = objects.Named("Pose::BindPose");
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mName, "Pose");
        EXPECT_EQ(TextOf(record, 2), "RestPose");
        EXPECT_EQ(ChildNames(*record),
                  (std::vector<std::string>{"Type", "Version", "NbPoseNodes", "PoseNode",
                                            "PoseNode", "PoseNode"}));
        EXPECT_EQ(TextOf(record->Find("Type")), "RestPose");
        EXPECT_EQ(IntOf(record->Find("Version")), 100);
        EXPECT_EQ(IntOf(record->Find("NbPoseNodes")), 3);
        const auto entries = record->FindAll("PoseNode");
        ASSERT_EQ(entries.size(), 3u);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(ChildNames(*entries[i]),
                      (std::vector<std::string>{"Node", "Matrix", "Local"}));
            EXPECT_EQ(IntOf(entries[i]->Find("Node")),
                      objects.IdOf("Model::" + std::string(nodes[i]->GetName())));
            // The matrices were added without asking for local ones, so the flag is written as 0
            // and not left out.
            EXPECT_EQ(IntOf(entries[i]->Find("Local")), 0);
            const Record* matrix = entries[i]->Find("Matrix");
            ASSERT_NE(matrix, nullptr);
            // The matrix is a single array value, not sixteen separate numbers.
            ASSERT_EQ(matrix->mValues.size(), 1u);
            const std::vector<double>& values = matrix->mValues[0].mReals;
            ASSERT_EQ(values.size(), 16u);
            // The elements are expected row by row. Element 9 of the second entry is row 2, column
            // 1, which was set to 200 + 2 * 4 + 1 = 209.
            for (int element = 0; element < 16; ++element) {
                EXPECT_EQ(values[static_cast<std::size_t>(element)],
                          static_cast<double>(i + 1) * 100.0 + element);
            }
        }
        // The pose's "Nodes" links are not savable and never appear.
        for (const Link& link : LinksOf(file)) {
            EXPECT_EQ(link.mKind, "OO");
        }
    }
}

TEST(FbxWriterFbx7Document, BindPosesAndEmptyPoses) {
    ScratchFolder scratch;
    SceneExport scene;
    FbxNode* hips = scene.AddNode("Hips");
    FbxPose* bind = FbxPose::Create(scene.Scene(), "Skin");
    // This mark is what turns the pose into a bind pose. It changes the class text, the "Type"
    // record and the form of the entries.
    bind->SetIsBindPose(true);
    bind->Add(hips, NumberedMatrix(1.0));
    // A pose without entries still has to get its record, with a count of 0.
    FbxPose* empty = FbxPose::Create(scene.Scene(), "Nothing");
    (void)empty;
    const reader::File file = scene.ExportAndRead(scratch.File("bind.fbx"));
    const ObjectTable objects(file);

    const Record* bindRecord = objects.Named("Pose::Skin");
    ASSERT_NE(bindRecord, nullptr);
    EXPECT_EQ(TextOf(bindRecord, 2), "BindPose");
    EXPECT_EQ(TextOf(bindRecord->Find("Type")), "BindPose");
    const auto entries = bindRecord->FindAll("PoseNode");
    ASSERT_EQ(entries.size(), 1u);
    // Unlike the entries of a rest pose, those of a bind pose have no "Local" record.
    EXPECT_EQ(ChildNames(*entries[0]), (std::vector<std::string>{"Node", "Matrix"}));

    const Record* emptyRecord = objects.Named("Pose::Nothing");
    ASSERT_NE(emptyRecord, nullptr);
    EXPECT_EQ(IntOf(emptyRecord->Find("NbPoseNodes")), 0);
    EXPECT_TRUE(emptyRecord->FindAll("PoseNode").empty());
    // Poses follow the models.
    EXPECT_EQ(objects.Records().back()->mName, "Pose");
}

// --- Names, ids, bytes -------------------------------------------------------------------------

TEST(FbxWriterFbx7Document, NamesAreKeptByteForByte) {
    ScratchFolder scratch;
    // The names aim at characters with a meaning in the format: "::" also separates class and
    // name, a quote ends an ASCII string, and semicolons and commas start comments and divide
    // values there. The bytes FF 80 are not valid UTF-8, so any conversion of the text would alter
    // them.
    const std::vector<std::string> names = {
        "Left Arm", "ns::inner",        "a::b::c", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xFF\x80",
        "quote\"d", "semi;colon,comma",
    };
    for (const Fbx7FileKind& kind : kFbx7FileKinds) {
        SCOPED_TRACE(KindLabel(kind));
        SceneExport scene;
        for (const std::string& name : names) {
            scene.AddNode(name.c_str());
        }
        const reader::File file =
            scene.ExportAndRead(scratch.File("names.fbx"), kind.mVersionString, kind.mWriter);
        const ObjectTable objects(file);
        for (const std::string& name : names) {
            // The lookup uses the unchanged bytes, so a name that was cut at "::" or escaped and
            // not restored is not found.
            EXPECT_NE(objects.Named("Model::" + name), nullptr) << name;
        }
    }
}

TEST(FbxWriterFbx7Document, IdsAreSmallPositiveUniqueAndIndependentOfEarlierObjects) {
    ScratchFolder scratch;
    // Both scenes go through exactly this sequence. Their files may therefore differ in nothing
    // that depends on the order of creation within the scene.
    const auto build = [](SceneExport& pScene) {
        FbxNode* hips = pScene.AddNode("Hips");
        FbxSkeleton* bone = FbxSkeleton::Create(pScene.Scene(), "Hips");
        hips->SetNodeAttribute(bone);
        pScene.AddNode("Spine", hips);
        FbxPose* pose = FbxPose::Create(pScene.Scene(), "BindPose");
        pose->Add(hips, FbxMatrix());
    };
    SceneExport first;
    build(first);
    const reader::File firstFile = first.ExportAndRead(scratch.File("first.fbx"));

    // The same calls after many other objects exist in the process.
    SceneExport filler;
    // The first scene is still alive as well. A number taken from a process-wide counter would by
    // now be more than 1000 higher than in the first file.
    for (int i = 0; i < 1000; ++i) {
        filler.AddNode("filler");
    }
    SceneExport second;
    build(second);
    const reader::File secondFile = second.ExportAndRead(scratch.File("second.fbx"));

    const ObjectTable firstObjects(firstFile);
    const ObjectTable secondObjects(secondFile);
    std::set<std::int64_t> ids;
    for (const Record* record : firstObjects.Records()) {
        const std::int64_t id = record->mValues.at(0).mInt;
        EXPECT_GT(id, 0);
        EXPECT_LT(id, FbxObjectIds::kIdLimit);
        // Counted from the scene, so no address or process-wide count shows through.
        EXPECT_LT(id, 1000);
        // insert reports false when the id is already there, which is how a duplicate shows.
        EXPECT_TRUE(ids.insert(id).second) << "duplicate id " << id;
    }
    const std::int64_t documentId =
        IntOf(firstFile.Find("Documents")->Find("Document")->mValues.at(0));
    // The document has an id but no record among the objects, so its number has to be checked
    // against theirs separately.
    EXPECT_FALSE(ids.count(documentId));
    EXPECT_NE(documentId, 0);
    // The loop indexes both lists with one counter, so the test has to stop if they differ in
    // length.
    ASSERT_EQ(firstObjects.Records().size(), secondObjects.Records().size());
    for (std::size_t i = 0; i < firstObjects.Records().size(); ++i) {
        EXPECT_EQ(firstObjects.Records()[i]->mValues.at(0).mInt,
                  secondObjects.Records()[i]->mValues.at(0).mInt);
    }
}

// Another context creating objects on another thread takes process-wide unique ids in between
// this scene's objects; the file's ids must not depend on that.
TEST(FbxWriterFbx7Document, IdsDoNotDependOnObjectsCreatedMeanwhileElsewhere) {
    ScratchFolder scratch;
    // The callback runs before each node and again before each skeleton, which puts foreign
    // objects between every pair of objects that a bone consists of.
    const auto build = [](SceneExport& pScene, const std::function<void()>& pMeanwhile) {
        FbxPose* pose = FbxPose::Create(pScene.Scene(), "BindPose");
        FbxNode* parent = nullptr;
        for (int i = 0; i < 5; ++i) {
            pMeanwhile();
            parent = pScene.AddNode(("Bone" + std::to_string(i)).c_str(), parent);
            pMeanwhile();
            FbxSkeleton* bone = FbxSkeleton::Create(pScene.Scene(), "");
            parent->SetNodeAttribute(bone);
            pose->Add(parent, FbxMatrix());
        }
    };
    SceneExport quiet;
    // The baseline runs the same steps with a callback that does nothing.
    build(quiet, [] {});
    const reader::File quietFile = quiet.ExportAndRead(scratch.File("quiet.fbx"));

    SceneExport busy;
    SceneExport elsewhere;
    int created = 0;
    // The calls create 1, 2, 3, 1, 2, 3 and so on nodes, 19 over the ten calls. The uneven gaps
    // matter: ids shifted by a constant could be corrected by subtracting the first one, but these
    // cannot. Everything happens on one thread, so the result is the same on each run.
    build(busy, [&] {
        for (int i = 0; i <= created % 3; ++i) {
            elsewhere.AddNode("other");
        }
        ++created;
    });
    const reader::File busyFile = busy.ExportAndRead(scratch.File("busy.fbx"));

    const ObjectTable quietObjects(quietFile);
    const ObjectTable busyObjects(busyFile);
    ASSERT_EQ(quietObjects.Records().size(), busyObjects.Records().size());
    for (std::size_t i = 0; i < quietObjects.Records().size(); ++i) {
        EXPECT_EQ(quietObjects.Records()[i]->mValues.at(0).mInt,
                  busyObjects.Records()[i]->mValues.at(0).mInt);
    }
    const Record* quietLinks = quietFile.Find("Connections");
    const Record* busyLinks = busyFile.Find("Connections");
    ASSERT_NE(quietLinks, nullptr);
    ASSERT_NE(busyLinks, nullptr);
    ASSERT_EQ(quietLinks->mChildren.size(), busyLinks->mChildren.size());
    for (std::size_t i = 0; i < quietLinks->mChildren.size(); ++i) {
        // The links are compared position by position, so both the ids at their ends and the order
        // in which they are written must be unaffected.
        EXPECT_EQ(quietLinks->mChildren[i].mValues.at(1).mInt,
                  busyLinks->mChildren[i].mValues.at(1).mInt);
        EXPECT_EQ(quietLinks->mChildren[i].mValues.at(2).mInt,
                  busyLinks->mChildren[i].mValues.at(2).mInt);
    }
}

TEST(FbxWriterFbx7Document, ObjectsCreatedBeforeTheSceneGetIdsBelowTheLimit) {
    // The manager is created directly here because the test needs an object that is older than the
    // scene.
    FbxManager* manager = FbxManager::Create();
    FbxObject* early = FbxObject::Create(manager, "Early");
    FbxScene* scene = FbxScene::Create(manager, "");
    FbxObject* late = FbxObject::Create(scene, "Late");
    // The ids are asked for directly, without writing a file, since the older object does not
    // belong to the scene.
    const FbxObjectIds ids(*scene, scene->GetRootNode());
    EXPECT_EQ(ids.GetId(*scene->GetRootNode()), 0);
    // Counting starts at the scene itself, which gets 1, so the objects created after it lie above
    // that.
    EXPECT_EQ(ids.GetId(*scene), 1);
    EXPECT_GT(ids.GetId(*late), 1);
    // Counted from the scene, an older object would come out at zero or below and could collide
    // with the root's 0. It has to get a number above that of the later object instead.
    EXPECT_GT(ids.GetId(*early), ids.GetId(*late));
    EXPECT_LT(ids.GetId(*early), FbxObjectIds::kIdLimit);
    manager->Destroy();
}

TEST(FbxWriterFbx7Document, SameCallsGiveTheSameBytes) {
    ScratchFolder scratch;
    const auto build = [](SceneExport& pScene) {
        FbxPose* pose = FbxPose::Create(pScene.Scene(), "BindPose");
        FbxNode* parent = nullptr;
        for (int i = 0; i < 20; ++i) {
            parent = pScene.AddNode(("Bone" + std::to_string(i)).c_str(), parent);
            // The three components differ for every bone but the first, so a mixed-up component or
            // node changes the bytes.
            parent->LclTranslation.Set(FbxDouble3(i, 0.5 * i, -i));
            FbxSkeleton* bone = FbxSkeleton::Create(pScene.Scene(), parent->GetName());
            bone->SetSkeletonType(i == 0 ? FbxSkeleton::eRoot : FbxSkeleton::eLimbNode);
            parent->SetNodeAttribute(bone);
            pose->Add(parent, NumberedMatrix(i));
        }
    };
    for (const Fbx7FileKind& kind : kFbx7FileKinds) {
        SCOPED_TRACE(KindLabel(kind));
        std::string bytes[2];
        for (int run = 0; run < 2; ++run) {
            // Each run builds its own scene, so addresses and process-wide counters may differ
            // between the two. Anything in the file that came from them would break the equality.
            SceneExport scene;
            build(scene);
            // The file name is part of the document info, so both runs write the same path.
            const std::string path = scratch.File("same.fbx");
            scene.Export(path, kind.mVersionString, kind.mWriter);
            bytes[run] = testing::ReadBytes(path);
        }
        // Two empty results would be equal as well, so there has to be some content.
        EXPECT_FALSE(bytes[0].empty());
        // The comparison sits inside EXPECT_TRUE so that a failure prints the short message and
        // not two whole files of binary data.
        EXPECT_TRUE(bytes[0] == bytes[1]) << "the two files differ";
    }
}

TEST(FbxWriterFbx7Document, UnknownClassesAreWrittenAsGenericRecords) {
    ScratchFolder scratch;
    SceneExport scene;
    // The object is of the base class itself, which has no record type of its own in the file.
    FbxObject* thing = FbxObject::Create(scene.Scene(), "Thing");
    FbxProperty weight = FbxProperty::Create(thing, FbxDoubleDT, "Weight");
    weight.ModifyFlag(FbxPropertyFlags::eUserDefined, true);
    weight.Set(0.5);
    // The link to a node gives the generic record something to be connected to, and the end of the
    // test checks that this link is written.
    scene.AddNode("Holder")->ConnectSrcObject(thing);
    const reader::File file = scene.ExportAndRead(scratch.File("generic.fbx"));
    const ObjectTable objects(file);
    // A generic record has no class in front of its name, so it is looked up by the name alone.
    const Record* record = objects.Named("Thing");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mName, "Object");
    EXPECT_EQ(objects.Records().back(), record);
    EXPECT_EQ(PNames(*record), std::vector<std::string>{"Weight"});
    const std::vector<Link> links = LinksOf(file);
    // The list also holds the link from the node to the root, so the wanted one is searched for
    // without regard to its position.
    EXPECT_NE(std::find(links.begin(), links.end(),
                        Link{"OO", record->mValues.at(0).mInt, objects.IdOf("Model::Holder")}),
              links.end());
}

// --- Failures --------------------------------------------------------------------------------

TEST(FbxWriterFbx7Document, AFailingSectionEndsTheExportWithTheStreamsReason) {
    ScratchFolder scratch;
    const std::string path = scratch.File("full.fbx");
    {
        // The path starts out with known contents, to see afterwards whether the failed export
        // touched them. The inner block closes the stream, so the text is on disk before the
        // export begins.
        std::ofstream previous(path, std::ios::binary);
        previous << "previous";
    }
    // The header and the definitions fit; the objects of 3000 nodes do not.
    const auto limitFileSize = [] { return LimitFileSize(48 * 1024); };
    // A file size limit applies to a whole process, so the export runs in a child and the other
    // tests keep their own limits. The outcome comes back as one string, which the checks below
    // take apart.
    const std::string result = RunInChild(limitFileSize, [&] {
        SceneExport scene;
        FbxNode* parent = nullptr;
        for (int i = 0; i < 3000; ++i) {
            // Every tenth node starts a new chain below the root, which gives 300 chains of ten
            // nodes. Node10 is at the top and Node11 hangs below it.
            parent = scene.AddNode(("Node" + std::to_string(i)).c_str(), i % 10 ? parent : nullptr);
            // Moving the nodes makes them differ from the template, so the translations have to be
            // written and take up space.
            parent->LclTranslation.Set(FbxDouble3(i, i, i));
        }
        FbxExporter* exporter = FbxExporter::Create(scene.Scene(), "");
        exporter->Initialize(path.c_str(), kFbx7BinaryWriter, nullptr);
        exporter->SetFileExportVersion("FBX201400");
        const bool exported = exporter->Export(scene.Scene());
        // The status is read after the export, and the bar separates it from the result so that
        // both can be checked in one string.
        return std::string(exported ? "exported" : "failed") + "|" +
               exporter->GetStatus().GetErrorString();
    });
    // Searching backwards from position 0 can match at the start alone, which makes this a test
    // for the prefix. The whole string is printed on failure because it holds the reason.
    EXPECT_EQ(result.rfind("failed|", 0), 0u) << result;
    // This is the system's own text for exceeding the size limit. It has to arrive in the
    // exporter's status, not be replaced by a general message.
    EXPECT_NE(result.find("File too large"), std::string::npos) << result;
    // A failed export must leave the earlier file in place with its contents unchanged.
    EXPECT_EQ(testing::ReadBytes(path), "previous");
}

}  // namespace
}  // namespace vkfbx
