// The "Material", "Video" and "Texture" records of FBX 7 files, written from scenes built
// through the object model and read back with the record reader: record fields, the legacy
// material values, the videos made for the images, relative file names, definitions and the
// links between textures, materials and nodes, in every file version and both encodings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "childprocess.h"
#include "core/fbxmanager.h"
#include "fbx7testing.h"
#include "fileio/fbxexporter.h"
#include "fileio/fbxpathutils.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"
#include "scene/shading/fbxfiletexture.h"
#include "scene/shading/fbxsurfacephong.h"
#include "scene/shading/fbxvideo.h"

namespace vkfbx {
namespace {

using testing::Fbx7FileKind;
using testing::FindP;
using testing::kFbx7AsciiWriter;
using testing::kFbx7BinaryWriter;
using testing::kFbx7FileKinds;
using testing::KindLabel;
using testing::ObjectTable;
using testing::PNames;
using testing::ScratchFolder;
using Record = reader::Record;

// A null record gives an empty list, so the result of Find or FindP can be passed in unchecked. A
// record without values gives the same empty list.
std::vector<std::string> Texts(const Record* pRecord) {
    std::vector<std::string> texts;
    if (pRecord != nullptr) {
        for (const reader::Value& value : pRecord->mValues) {
            texts.push_back(value.Text());
        }
    }
    return texts;
}

std::string Text(const Record* pRecord) {
    const std::vector<std::string> texts = Texts(pRecord);
    return texts.empty() ? std::string("<none>") : texts.front();
}

// Collects the real-number side of the values from index pFrom on. A null record, or a pFrom at or
// past the end, gives an empty list.
std::vector<double> Numbers(const Record* pRecord, std::size_t pFrom = 0) {
    std::vector<double> numbers;
    if (pRecord != nullptr) {
        for (std::size_t i = pFrom; i < pRecord->mValues.size(); ++i) {
            numbers.push_back(pRecord->mValues[i].mReal);
        }
    }
    return numbers;
}

// The value of a "P" record (everything after name, type, label and flags).
std::vector<double> PValue(const Record& pObject, const std::string& pName) {
    const Record* p = FindP(pObject, pName);
    // A function that returns a value cannot use the fatal ASSERT macros, so a missing property is
    // reported by name and the function goes on. Numbers then gets null and returns an empty list,
    // so a caller's comparison with real numbers fails as well.
    EXPECT_NE(p, nullptr) << pName;
    // For the record "Diffuse", "Vector3D", "Vector", "", 1, 0, 0 this skips the four leading
    // texts and returns 1, 0, 0.
    return Numbers(p, 4);
}

// The shared scene, with textures of image files.
class SceneExport : public testing::Fbx7Scene {
public:
    // The path serves both as the object's name and as its file name. That is why the tests look
    // up records as "Texture::" or "Video::" followed by the path.
    FbxFileTexture* AddTexture(const std::string& pPath) {
        FbxFileTexture* texture = FbxFileTexture::Create(Scene(), pPath.c_str());
        texture->SetFileName(pPath.c_str());
        return texture;
    }
};

// One entry of the "Connections" record. The defaulted comparison covers all four fields, so
// comparing two lists of links also checks their order.
struct Link {
    std::string mKind;
    std::int64_t mSource;
    std::int64_t mDestination;
    std::string mProperty;  // "OP": the destination property
    bool operator==(const Link&) const = default;
};

// Lets a failed comparison print links in readable form instead of raw bytes; the test library
// finds the operator because it lives in the namespace of Link.
std::ostream& operator<<(std::ostream& pOut, const Link& pLink) {
    return pOut << pLink.mKind << " " << pLink.mSource << " -> " << pLink.mDestination << " "
                << pLink.mProperty;
}

// Keeps the order of the file, which the tests compare too. A file without a "Connections" record
// gives an empty list.
std::vector<Link> LinksOf(const reader::File& pFile) {
    std::vector<Link> links;
    if (const Record* connections = pFile.Find("Connections")) {
        for (const Record& c : connections->mChildren) {
            const std::string kind = c.mValues.at(0).Text();
            // The fourth value is read for "OP" links alone. The bounds-checked at(3) would throw
            // on an "OO" link that has just three values, so other kinds get an empty property.
            links.push_back({kind, c.mValues.at(1).mInt, c.mValues.at(2).mInt,
                             kind == "OP" ? c.mValues.at(3).Text() : std::string()});
        }
    }
    return links;
}

// Maps a type name to its "ObjectType" record. The pointers lead into pFile, so the file must
// outlive the map. If a type name came twice, the later record would replace the earlier one.
std::map<std::string, const Record*> DefinitionsOf(const reader::File& pFile) {
    std::map<std::string, const Record*> types;
    if (const Record* definitions = pFile.Find("Definitions")) {
        for (const Record* type : definitions->FindAll("ObjectType")) {
            types[Text(type)] = type;
        }
    }
    return types;
}

// Sets ShadingModel and Diffuse explicitly, so "ShadingModel" and "DiffuseColor" count as changed
// and show up among the written properties of the material.
FbxSurfacePhong* AddPhong(FbxScene& pScene, const char* pName, const FbxDouble3& pDiffuse) {
    FbxSurfacePhong* material = FbxSurfacePhong::Create(&pScene, pName);
    material->ShadingModel.Set(FbxString("Phong"));
    material->Diffuse.Set(pDiffuse);
    return material;
}

// --- Materials ---------------------------------------------------------------------------------

TEST(FbxWriterFbx7Materials, PhongMaterialsCarryTheirFieldsAndLegacyValues) {
    ScratchFolder scratch;
    SceneExport scene;
    FbxSurfacePhong* red = AddPhong(*scene.Scene(), "Red", FbxDouble3(1, 0, 0));
    red->Ambient.Set(FbxDouble3(0, 0, 0));
    // The legacy "Emissive" is the colour times its factor: (0.5, 0.25, 0) times 2 gives (1, 0.5,
    // 0), which is expected below.
    red->Emissive.Set(FbxDouble3(0.5, 0.25, 0));
    red->EmissiveFactor.Set(2.0);
    red->Specular.Set(FbxDouble3(0.5, 0.5, 0.5));
    red->SpecularFactor.Set(0.5);
    red->Shininess.Set(42.0);
    // Set although the transparent colour is left alone, to show that the factor by itself does
    // not lower the opacity.
    red->TransparencyFactor.Set(0.75);
    FbxSurfacePhong* see = AddPhong(*scene.Scene(), "See", FbxDouble3(0, 1, 0));
    // The components average 0.5. With the factor 0.5 set next, the legacy "Opacity" comes to 1 -
    // 0.5 * 0.5 = 0.75.
    see->TransparentColor.Set(FbxDouble3(1, 0.5, 0));
    see->TransparencyFactor.Set(0.5);
    see->MultiLayer.Set(true);
    // One scene is exported again for every version and encoding. Legacy values left behind in a
    // material by one pass would show up in the property lists of the next.
    for (const Fbx7FileKind& kind : kFbx7FileKinds) {
        SCOPED_TRACE(KindLabel(kind));
        const reader::File file =
            scene.ExportAndRead(scratch.File("phong.fbx"), kind.mVersionString, kind.mWriter);
        const ObjectTable objects(file);
        const Record* record = objects.Named("Material::Red");
        // Stops the test here, because the checks that follow dereference the record.
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mName, "Material");
        EXPECT_EQ(Texts(record).at(2), "");
        // The comparison covers the order of the child records as well as their presence.
        EXPECT_EQ(
            testing::ChildNames(*record),
            (std::vector<std::string>{"Version", "ShadingModel", "MultiLayer", "Properties70"}));
        EXPECT_EQ(record->Find("Version")->mValues.at(0).mInt, 102);
        // The model was set as "Phong"; the file holds it in lower case.
        EXPECT_EQ(Text(record->Find("ShadingModel")), "phong");
        EXPECT_EQ(record->Find("MultiLayer")->mValues.at(0).mInt, 0);
        // The channels the material changed, then the legacy values in their order.
        EXPECT_EQ(PNames(*record),
                  (std::vector<std::string>{"ShadingModel", "EmissiveColor", "EmissiveFactor",
                                            "AmbientColor", "DiffuseColor", "TransparencyFactor",
                                            "SpecularColor", "SpecularFactor", "ShininessExponent",
                                            "Emissive", "Ambient", "Diffuse", "Specular",
                                            "Shininess", "Opacity", "Reflectivity"}));
        // Seven values are the four leading texts and three components. The size is asserted first
        // because the next check takes iterators up to the fourth element.
        const std::vector<std::string> diffuseTexts = Texts(FindP(*record, "Diffuse"));
        ASSERT_EQ(diffuseTexts.size(), 7u);
        EXPECT_EQ(std::vector<std::string>(diffuseTexts.begin(), diffuseTexts.begin() + 4),
                  (std::vector<std::string>{"Diffuse", "Vector3D", "Vector", ""}));
        EXPECT_EQ(PValue(*record, "Diffuse"), (std::vector<double>{1, 0, 0}));
        EXPECT_EQ(Texts(FindP(*record, "Opacity")).at(1), "double");
        EXPECT_EQ(PValue(*record, "Emissive"), (std::vector<double>{1.0, 0.5, 0.0}));
        EXPECT_EQ(PValue(*record, "Ambient"), (std::vector<double>{0, 0, 0}));
        // The specular colour 0.5 times the specular factor 0.5 gives 0.25 in each component.
        EXPECT_EQ(PValue(*record, "Specular"), (std::vector<double>{0.25, 0.25, 0.25}));
        // The exponent goes over unscaled: 42 is set on the material and 42 is expected under the
        // legacy name.
        EXPECT_EQ(PValue(*record, "Shininess"), std::vector<double>{42.0});
        // A black transparent colour makes the transparency factor count for nothing.
        EXPECT_EQ(PValue(*record, "Opacity"), std::vector<double>{1.0});
        // The material sets no reflection values, yet the property is still written, with 0.
        EXPECT_EQ(PValue(*record, "Reflectivity"), std::vector<double>{0.0});

        const Record* see = objects.Named("Material::See");
        ASSERT_NE(see, nullptr);
        EXPECT_EQ(see->Find("MultiLayer")->mValues.at(0).mInt, 1);
        EXPECT_DOUBLE_EQ(PValue(*see, "Opacity").at(0), 1.0 - 0.5 * 0.5);
        // Default channels reach the legacy values too.
        EXPECT_EQ(PValue(*see, "Specular"), (std::vector<double>{0.2, 0.2, 0.2}));
        // This material sets no shininess, so the 20 comes from the default of the channel.
        EXPECT_EQ(PValue(*see, "Shininess"), std::vector<double>{20.0});
    }
}

// The reflection colour below averages 0.5, and the expected value is 0.5 * factor * factor.
// Factor 0.5 gives 0.5 * 0.25 = 0.125, and factor 2 gives 0.5 * 4 = 2, so the result is not
// clamped to 1.
TEST(FbxWriterFbx7Materials, ReflectivityAppliesTheFactorTwice) {
    ScratchFolder scratch;
    const struct {
        double mFactor;
        double mReflectivity;
    } cases[] = {{1.0, 0.5}, {0.5, 0.125}, {0.0, 0.0}, {2.0, 2.0}};
    for (const auto& testCase : cases) {
        // A fresh scene for each case keeps one material "M" in the file, so the lookup by name is
        // unambiguous.
        SceneExport scene;
        FbxSurfacePhong* material = AddPhong(*scene.Scene(), "M", FbxDouble3(1, 1, 1));
        material->Reflection.Set(FbxDouble3(0.25, 0.5, 0.75));
        material->ReflectionFactor.Set(testCase.mFactor);
        const reader::File file = scene.ExportAndRead(scratch.File("reflect.fbx"));
        const ObjectTable objects(file);
        ASSERT_NE(objects.Named("Material::M"), nullptr);
        EXPECT_DOUBLE_EQ(PValue(*objects.Named("Material::M"), "Reflectivity").at(0),
                         testCase.mReflectivity)
            << testCase.mFactor;
    }
}

// The legacy values follow the class of the material. A Lambert material has no specular,
// shininess or reflection values to derive, and a plain surface material gets none at all.
TEST(FbxWriterFbx7Materials, LambertAndPlainMaterialsGetFewerLegacyValues) {
    ScratchFolder scratch;
    SceneExport scene;
    FbxSurfaceLambert* lambert = FbxSurfaceLambert::Create(scene.Scene(), "Matte");
    lambert->Diffuse.Set(FbxDouble3(0.5, 0.5, 0.5));
    FbxSurfaceMaterial::Create(scene.Scene(), "Plain");
    const reader::File file = scene.ExportAndRead(scratch.File("lambert.fbx"));
    const ObjectTable objects(file);
    const Record* matte = objects.Named("Material::Matte");
    ASSERT_NE(matte, nullptr);
    // The shading model was not set on this material, and the record then says "unknown".
    EXPECT_EQ(Text(matte->Find("ShadingModel")), "unknown");
    EXPECT_EQ(PNames(*matte), (std::vector<std::string>{"DiffuseColor", "Emissive", "Ambient",
                                                        "Diffuse", "Opacity"}));
    const Record* plain = objects.Named("Material::Plain");
    ASSERT_NE(plain, nullptr);
    // With neither changed properties nor legacy values, the whole property block is left out
    // instead of being written empty.
    EXPECT_EQ(plain->Find("Properties70"), nullptr);
}

// The writer needs the legacy values in the file but must leave the scene as it found it. The test
// checks the material after an export and then compares a second export with the first.
TEST(FbxWriterFbx7Materials, LegacyValuesExistOnlyDuringTheWrite) {
    ScratchFolder scratch;
    SceneExport scene;
    FbxSurfacePhong* material = AddPhong(*scene.Scene(), "M", FbxDouble3(1, 0, 0));
    // A property of a legacy name that the host made is written as it is and kept.
    FbxProperty own = FbxProperty::Create(material, FbxDoubleDT, "Shininess");
    own.ModifyFlag(FbxPropertyFlags::eUserDefined, true);
    // The value 7 differs from the default of 20 that the legacy value would have here, so the
    // file shows which of the two was written.
    own.Set(7.0);
    // An image, whose video the first export makes and the second must not make again.
    material->Diffuse.ConnectSrcObject(scene.AddTexture(scratch.File("img.png")));
    const std::string path = scratch.File("twice.fbx");
    const reader::File file = scene.ExportAndRead(path);
    // Read now, because the second export overwrites the same path.
    const std::string first = testing::ReadBytes(path);
    const ObjectTable objects(file);
    // "Shininess" is missing from this list on purpose: the host made that property, so the
    // clean-up after the write must not remove it.
    for (const char* name :
         {"Emissive", "Ambient", "Diffuse", "Specular", "Opacity", "Reflectivity"}) {
        EXPECT_FALSE(material->FindProperty(name).IsValid()) << name;
    }
    ASSERT_TRUE(material->FindProperty("Shininess").IsValid());
    EXPECT_EQ(material->FindProperty("Shininess").Get<double>(), 7.0);
    EXPECT_EQ(PValue(*objects.Named("Material::M"), "Shininess"), std::vector<double>{7.0});
    // The second export of the same scene writes the same bytes.
    ASSERT_NE(objects.Named("Video::" + scratch.File("img.png")), nullptr);
    scene.ExportAndRead(path);
    // The video made by the first export stays in the scene, and the second export has to reuse
    // it. A second video would change the count here and the bytes compared below.
    EXPECT_EQ(scene.Scene()->GetVideoCount(), 1);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole files.
    EXPECT_TRUE(testing::ReadBytes(path) == first);
}

// --- Textures and videos -----------------------------------------------------------------------

TEST(FbxWriterFbx7Materials, TexturesGetAVideoEachAndRelativeFileNames) {
    ScratchFolder scratch;
    const std::string out = scratch.Path() + "/data/out";
    // The folders of the exported scenes are created here, but the image and its "tex" folder are
    // not. The relative names are therefore worked out without the image being on disk.
    std::filesystem::create_directories(out + "/sub");
    std::filesystem::create_directories(scratch.Path() + "/data/Out");
    const std::string image = out + "/tex/a.png";
    // The relative name is counted from the folder of the exported file. From out/sub one step up
    // reaches out, which gives "../tex/a.png"; from out itself no step is needed.
    const struct {
        std::string mFile;
        std::string mRelative;
    } cases[] = {
        {out + "/scene.fbx", "tex/a.png"},
        {out + "/sub/scene.fbx", "../tex/a.png"},
        // "Out" and "out" are two folders.
        {scratch.Path() + "/data/Out/scene.fbx", "../out/tex/a.png"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.mFile);
        SceneExport scene;
        FbxFileTexture* texture = scene.AddTexture(image);
        // Changes one property of the texture, so the property list checked below has exactly one
        // entry, "UseMaterial".
        texture->SetMaterialUse(FbxFileTexture::eModelMaterial);
        const reader::File file = scene.ExportAndRead(testCase.mFile);
        const ObjectTable objects(file);

        const Record* video = objects.Named("Video::" + image);
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->mName, "Video");
        EXPECT_EQ(Texts(video).at(2), "Clip");
        EXPECT_EQ(testing::ChildNames(*video),
                  (std::vector<std::string>{"Type", "Properties70", "UseMipMap", "Filename",
                                            "RelativeFilename"}));
        EXPECT_EQ(Text(video->Find("Type")), "Clip");
        EXPECT_EQ(video->Find("UseMipMap")->mValues.at(0).mInt, 0);
        EXPECT_EQ(Text(video->Find("Filename")), image);
        EXPECT_EQ(Text(video->Find("RelativeFilename")), testCase.mRelative);
        EXPECT_EQ(Texts(FindP(*video, "Path")),
                  (std::vector<std::string>{"Path", "KString", "XRefUrl", "", image}));
        // Index 4 is the first value after name, type, label and flags.
        EXPECT_EQ(Texts(FindP(*video, "RelPath")).at(4), testCase.mRelative);

        const Record* record = objects.Named("Texture::" + image);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mName, "Texture");
        EXPECT_EQ(
            testing::ChildNames(*record),
            (std::vector<std::string>{"Type", "Version", "TextureName", "Properties70", "Media",
                                      "FileName", "RelativeFilename", "ModelUVTranslation",
                                      "ModelUVScaling", "Texture_Alpha_Source", "Cropping"}));
        EXPECT_EQ(Text(record->Find("Type")), "TextureVideoClip");
        EXPECT_EQ(record->Find("Version")->mValues.at(0).mInt, 202);
        EXPECT_EQ(Text(record->Find("TextureName")), "Texture::" + image);
        EXPECT_EQ(PNames(*record), std::vector<std::string>{"UseMaterial"});
        // "Media" refers to the video by its prefixed name; the link by id stands in "Connections"
        // and is checked at the end of the loop.
        EXPECT_EQ(Text(record->Find("Media")), "Video::" + image);
        EXPECT_EQ(Text(record->Find("FileName")), image);
        EXPECT_EQ(Text(record->Find("RelativeFilename")), testCase.mRelative);
        EXPECT_EQ(Numbers(record->Find("ModelUVTranslation")), (std::vector<double>{0, 0}));
        EXPECT_EQ(Numbers(record->Find("ModelUVScaling")), (std::vector<double>{1, 1}));
        EXPECT_EQ(Text(record->Find("Texture_Alpha_Source")), "None");
        EXPECT_EQ(Numbers(record->Find("Cropping")), (std::vector<double>{0, 0, 0, 0}));

        // Videos come before the textures that show them, and each links to its texture.
        EXPECT_EQ(objects.Records().front(), video);
        // The texture is connected to no material, so the link from the video is the whole list.
        EXPECT_EQ(LinksOf(file), (std::vector<Link>{{"OO", objects.IdOf("Video::" + image),
                                                     objects.IdOf("Texture::" + image), ""}}));
    }
}

// The working folder belongs to the whole process. The change is made in a child process so that
// the other tests keep theirs.
TEST(FbxWriterFbx7Materials, ARelativeImagePathIsTakenFromTheWorkingFolder) {
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.Path() + "/work/sub");
    const std::string result = testing::RunInChild(
        [&] { return chdir((scratch.Path() + "/work").c_str()) == 0; },
        [&] {
            // The scene is built and exported after the folder change. The outcome travels back as
            // one string, which the parent process compares.
            SceneExport scene;
            scene.AddTexture("tex/a.png");
            const reader::File file = scene.ExportAndRead(scratch.Path() + "/work/sub/s.fbx");
            const ObjectTable objects(file);
            const Record* texture = objects.Named("Texture::tex/a.png");
            const Record* video = objects.Named("Video::tex/a.png");
            // Returns a marker text instead of dereferencing null, so the comparison in the parent
            // fails with a readable message.
            if (texture == nullptr || video == nullptr) {
                return std::string("records missing");
            }
            // The image is work/tex/a.png and the file is work/sub/s.fbx, so the relative form
            // goes up one folder: "../tex/a.png".
            return Text(video->Find("Filename")) + "|" + Text(video->Find("RelativeFilename")) +
                   "|" + Text(texture->Find("FileName")) + "|" +
                   Text(texture->Find("RelativeFilename"));
        });
    // The path as given, and relative to the file's folder as seen from the working folder.
    EXPECT_EQ(result, "tex/a.png|../tex/a.png|tex/a.png|../tex/a.png");
}

TEST(FbxWriterFbx7Materials, ATextureWithoutFileGetsNoVideo) {
    ScratchFolder scratch;
    SceneExport scene;
    // The name is empty and no file name is set, so the record is taken below by position and not
    // by name.
    FbxFileTexture::Create(scene.Scene(), "");
    const reader::File file = scene.ExportAndRead(scratch.File("nofile.fbx"));
    const ObjectTable objects(file);
    ASSERT_EQ(objects.Records().size(), 1u);
    const Record* texture = objects.Records().front();
    EXPECT_EQ(Text(texture->Find("Media")), "");
    EXPECT_EQ(Text(texture->Find("FileName")), "");
    EXPECT_EQ(Text(texture->Find("RelativeFilename")), "");
    EXPECT_EQ(DefinitionsOf(file).count("Video"), 0u);
    EXPECT_TRUE(LinksOf(file).empty());
}

// A record name is the type prefix plus the object's name, so a video named "Video::Shared" is
// written as "Video::Video::Shared". The "Media" field carries the prefix once.
TEST(FbxWriterFbx7Materials, MediaNamesLoseTheirOwnPrefix) {
    ScratchFolder scratch;
    SceneExport scene;
    FbxFileTexture* texture = scene.AddTexture(scratch.File("a.png"));
    texture->SetMediaName("Video::Shared");
    const reader::File file = scene.ExportAndRead(scratch.File("media.fbx"));
    const ObjectTable objects(file);
    EXPECT_NE(objects.Named("Video::Video::Shared"), nullptr);
    ASSERT_NE(objects.Named("Texture::" + scratch.File("a.png")), nullptr);
    EXPECT_EQ(Text(objects.Named("Texture::" + scratch.File("a.png"))->Find("Media")),
              "Video::Shared");
}

// --- The textured scene ------------------------------------------------------------------------

// Two materials on two nodes, three textures shared between them on the four channels.
struct TexturedScene {
    // The order of the calls matters, because the expected record and link lists follow it: body
    // is created before metal, and First before Second.
    explicit TexturedScene(const std::string& pFolder) {
        FbxScene& s = *scene.Scene();
        body = AddPhong(s, "Body Skin", FbxDouble3(1, 0.5, 0.25));
        metal = AddPhong(s, "rig:Metal", FbxDouble3(0.1, 0.2, 0.3));
        // The space and the two UTF-8 bytes of an accented letter check that such paths come
        // through both encodings unchanged.
        diffuse = scene.AddTexture(pFolder + "/tex/skin diffuse \xc3\xa9.png");
        normal = scene.AddTexture(pFolder + "/tex/normal.png");
        specular = scene.AddTexture(pFolder + "/spec.png");
        // The setters take two components, while the file holds three. The third is expected as 0
        // for the translation and 1 for the scale.
        diffuse->SetTranslation(0.25, 0.5);
        diffuse->SetScale(2, 3);
        body->Diffuse.ConnectSrcObject(diffuse);
        body->NormalMap.ConnectSrcObject(normal);
        body->Specular.ConnectSrcObject(specular);
        metal->Diffuse.ConnectSrcObject(diffuse);
        metal->Bump.ConnectSrcObject(normal);
        first = scene.AddNode("First");
        second = scene.AddNode("Second");
        // Metal goes first although body was created first, so the material list of this node
        // differs from the creation order and the links show which of the two is followed.
        first->AddMaterial(metal);
        first->AddMaterial(body);
        second->AddMaterial(body);
    }
    // Declared ahead of the pointers and built before the constructor body runs, which already
    // uses it. The objects behind the pointers are created in this scene, so they are valid no
    // longer than it is.
    SceneExport scene;
    FbxSurfacePhong* body;
    FbxSurfacePhong* metal;
    FbxFileTexture* diffuse;
    FbxFileTexture* normal;
    FbxFileTexture* specular;
    FbxNode* first;
    FbxNode* second;
};

TEST(FbxWriterFbx7Materials, TexturedSceneRecordsAndLinksInEveryVersionAndEncoding) {
    ScratchFolder scratch;
    TexturedScene textured(scratch.Path());
    // The names are the full image paths, because AddTexture uses the path as the name.
    const std::string diffusePath = textured.diffuse->GetName();
    const std::string normalPath = textured.normal->GetName();
    const std::string specularPath = textured.specular->GetName();
    for (const Fbx7FileKind& kind : kFbx7FileKinds) {
        SCOPED_TRACE(KindLabel(kind));
        const reader::File file = textured.scene.ExportAndRead(scratch.File("textured.fbx"),
                                                               kind.mVersionString, kind.mWriter);
        const ObjectTable objects(file);
        EXPECT_EQ(objects.NamesOf("Material"),
                  (std::vector<std::string>{"Material::Body Skin", "Material::rig:Metal"}));
        // The materials use the textures through five connections, but there are three images and
        // so three videos.
        EXPECT_EQ(objects.NamesOf("Video"),
                  (std::vector<std::string>{"Video::" + diffusePath, "Video::" + normalPath,
                                            "Video::" + specularPath}));
        EXPECT_EQ(objects.NamesOf("Texture"),
                  (std::vector<std::string>{"Texture::" + diffusePath, "Texture::" + normalPath,
                                            "Texture::" + specularPath}));
        const Record* diffuse = objects.Named("Texture::" + diffusePath);
        ASSERT_NE(diffuse, nullptr);
        EXPECT_EQ(PValue(*diffuse, "Translation"), (std::vector<double>{0.25, 0.5, 0}));
        EXPECT_EQ(PValue(*diffuse, "Scaling"), (std::vector<double>{2, 3, 1}));
        EXPECT_EQ(Text(diffuse->Find("RelativeFilename")), "tex/skin diffuse \xc3\xa9.png");
        EXPECT_EQ(Text(objects.Named("Texture::" + specularPath)->Find("RelativeFilename")),
                  "spec.png");

        // Record order: materials (step 6), then videos (8), then textures (9).
        std::vector<std::string> kinds;
        // Collapses runs of the same record type. If a type came back after another one, it would
        // appear twice in the list, so the check also proves that the records of a type stand
        // together.
        for (const Record* record : objects.Records()) {
            if (kinds.empty() || kinds.back() != record->mName) {
                kinds.push_back(record->mName);
            }
        }
        EXPECT_EQ(kinds, (std::vector<std::string>{"Model", "Material", "Video", "Texture"}));

        const std::map<std::string, const Record*> types = DefinitionsOf(file);
        for (const auto& [type, count, templateClass] :
             {std::tuple{"Material", 2, "FbxSurfacePhong"}, std::tuple{"Video", 3, "FbxVideo"},
              std::tuple{"Texture", 3, "FbxFileTexture"}}) {
            ASSERT_EQ(types.count(type), 1u) << type;
            EXPECT_EQ(types.at(type)->Find("Count")->mValues.at(0).mInt, count) << type;
            const Record* propertyTemplate = types.at(type)->Find("PropertyTemplate");
            ASSERT_NE(propertyTemplate, nullptr) << type;
            EXPECT_EQ(Text(propertyTemplate), templateClass);
        }
        // The material template holds the class defaults, no legacy value.
        const std::vector<std::string> materialTemplate =
            PNames(*types.at("Material")->Find("PropertyTemplate"));
        EXPECT_EQ(materialTemplate.size(), 22u);
        // "Diffuse" is the legacy name; the channel itself is called "DiffuseColor".
        EXPECT_EQ(std::count(materialTemplate.begin(), materialTemplate.end(), "Diffuse"), 0);

        // Ids are looked up again in every file, so the test does not depend on particular id
        // values.
        const std::int64_t first = objects.IdOf("Model::First");
        const std::int64_t second = objects.IdOf("Model::Second");
        const std::int64_t body = objects.IdOf("Material::Body Skin");
        const std::int64_t metal = objects.IdOf("Material::rig:Metal");
        const std::int64_t diffuseId = objects.IdOf("Texture::" + diffusePath);
        const std::int64_t normalId = objects.IdOf("Texture::" + normalPath);
        const std::int64_t specularId = objects.IdOf("Texture::" + specularPath);
        // The destination 0 stands for the root node. The links into body keep the order in which
        // the constructor connected them, and the property is the name in the file: the member
        // Diffuse appears as "DiffuseColor".
        const std::vector<Link> expected = {
            // The root node's children, then the links into each member in creation order:
            // textures into material channels, videos into textures, and each node's
            // materials in the order of its material list.
            {"OO", first, 0, ""},
            {"OO", second, 0, ""},
            {"OP", diffuseId, body, "DiffuseColor"},
            {"OP", normalId, body, "NormalMap"},
            {"OP", specularId, body, "SpecularColor"},
            {"OP", diffuseId, metal, "DiffuseColor"},
            {"OP", normalId, metal, "Bump"},
            {"OO", objects.IdOf("Video::" + diffusePath), diffuseId, ""},
            {"OO", objects.IdOf("Video::" + normalPath), normalId, ""},
            {"OO", objects.IdOf("Video::" + specularPath), specularId, ""},
            {"OO", metal, first, ""},
            {"OO", body, first, ""},
            {"OO", body, second, ""},
        };
        EXPECT_EQ(LinksOf(file), expected);
    }
    // However often it is written, one video per image.
    EXPECT_EQ(textured.scene.Scene()->GetVideoCount(), 3);
}

}  // namespace
}  // namespace vkfbx
