// The material, texture and video classes: their property tables and defaults, the setters'
// translations into enumeration indices, and the file name synchronisation of textures and
// videos.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/fbxnode.h"
#include "scene/geometry/fbxlayer.h"
#include "scene/geometry/fbxlayerelementmaterial.h"
#include "scene/geometry/fbxlayerelementtexture.h"
#include "scene/geometry/fbxmesh.h"
#include "scene/shading/fbxfiletexture.h"
#include "scene/shading/fbxsurfacephong.h"
#include "scene/shading/fbxvideo.h"
#include "scenefixture.h"

namespace vkfbx {
namespace {

using ShadingTest = SceneTest;

// Checks how the shading objects behave inside the scene that the fixture builds anew for each
// test, so no state carries over between tests. Rows of expected name, data type and animatable
// flag go to ExpectTable, which looks each property up and then uses PropertyNamesAfter to compare
// the creation order. The setter tests write through a typed setter and read the raw property
// index as well as the getter, so both directions of a translation are covered. The later tests
// connect textures, videos, materials and meshes and run the scene-wide connect passes, mostly
// twice, to show that a repeat adds nothing.
struct PropertyRow {
    const char* mName;
    const char* mDataType;
    bool mAnimatable;
};

// The built-in properties an object adds after those of FbxObject, in creation order.
std::vector<std::string> PropertyNamesAfter(const FbxObject& pObject, const char* pFirst) {
    std::vector<std::string> names;
    bool started = false;
    for (FbxProperty p = pObject.GetFirstProperty(); p.IsValid(); p = pObject.GetNextProperty(p)) {
        // The flag latches at the first match, so pFirst itself is in the result. If the name is
        // never met the list stays empty, which ExpectTable reports as a mismatch.
        started = started || p.GetName() == pFirst;
        if (started) {
            names.push_back(p.GetName());
        }
    }
    return names;
}

// pRows must not be empty, because its first row marks where the order comparison begins. The
// object must be freshly created: a property that has already been set would fail the Modified
// check.
void ExpectTable(const FbxObject& pObject, const std::vector<PropertyRow>& pRows) {
    std::vector<std::string> expected;
    for (const PropertyRow& row : pRows) {
        expected.push_back(row.mName);
        const FbxProperty property = pObject.FindProperty(row.mName);
        // A fatal failure returns from this helper alone. The order comparison below is then
        // skipped, but the calling test carries on with its own checks.
        ASSERT_TRUE(property.IsValid()) << row.mName;
        // Wrapping the expected name in std::string makes this a comparison of characters rather
        // than of pointers.
        EXPECT_EQ(property.GetPropertyDataType().GetName(), std::string(row.mDataType))
            << row.mName;
        EXPECT_EQ(property.GetFlag(FbxPropertyFlags::eAnimatable), row.mAnimatable) << row.mName;
        EXPECT_TRUE(property.GetFlag(FbxPropertyFlags::eStatic)) << row.mName;
        EXPECT_FALSE(property.Modified()) << row.mName;
    }
    // The whole tail is compared, so a missing, swapped or additional property fails even when
    // each listed row passed above. Properties ahead of the first row are not looked at.
    EXPECT_EQ(PropertyNamesAfter(pObject, pRows.front().mName), expected);
}

TEST_F(ShadingTest, PhongMaterialHasTheMaterialLambertAndPhongTablesInOrder) {
    FbxSurfacePhong* phong = FbxSurfacePhong::Create(mScene, "Skin");
    ASSERT_NE(phong, nullptr);
    // The rows must follow creation order and run to the object's last property. A property added
    // anywhere after ShadingModel needs a row at the matching place.
    ExpectTable(*phong, {
                            {"ShadingModel", "KString", false},
                            {"MultiLayer", "Bool", false},
                            {"EmissiveColor", "Color", true},
                            {"EmissiveFactor", "Number", true},
                            {"AmbientColor", "Color", true},
                            {"AmbientFactor", "Number", true},
                            {"DiffuseColor", "Color", true},
                            {"DiffuseFactor", "Number", true},
                            {"Bump", "Vector", false},
                            {"NormalMap", "Vector", false},
                            {"BumpFactor", "Number", false},
                            {"TransparentColor", "Color", true},
                            {"TransparencyFactor", "Number", true},
                            {"DisplacementColor", "Color", false},
                            {"DisplacementFactor", "Number", false},
                            {"VectorDisplacementColor", "Color", false},
                            {"VectorDisplacementFactor", "Number", false},
                            {"SpecularColor", "Color", true},
                            {"SpecularFactor", "Number", true},
                            {"ShininessExponent", "Number", true},
                            {"ReflectionColor", "Color", true},
                            {"ReflectionFactor", "Number", true},
                        });
    // These are exact comparisons of doubles, so the defaults must be the double values 0.8 and
    // 0.2, not floats widened to double.
    EXPECT_EQ(phong->Diffuse.Get(), FbxDouble3(0.8, 0.8, 0.8));
    EXPECT_EQ(phong->Ambient.Get(), FbxDouble3(0.2, 0.2, 0.2));
    EXPECT_EQ(phong->Specular.Get(), FbxDouble3(0.2, 0.2, 0.2));
    EXPECT_EQ(phong->Shininess.Get(), 20.0);
    EXPECT_EQ(phong->TransparencyFactor.Get(), 0.0);
    EXPECT_EQ(phong->ShadingModel.Get(), "Unknown");
    // The object was created as plain "Skin"; the prefix appears when the name is asked for with
    // its name space.
    EXPECT_EQ(std::string(phong->GetNameWithNameSpacePrefix()), "Material::Skin");
    EXPECT_EQ(std::string(phong->GetRuntimeClassId().GetFbxFileTypeName(true)), "Material");
}

TEST_F(ShadingTest, SettingTheShadingModelModifiesOnlyThatMaterial) {
    // Two materials of the same class show that a stored value belongs to one object: b must still
    // answer with the class default after a is changed.
    FbxSurfacePhong* a = FbxSurfacePhong::Create(mScene, "A");
    FbxSurfacePhong* b = FbxSurfacePhong::Create(mScene, "B");
    a->ShadingModel.Set(FbxString("Phong"));
    EXPECT_TRUE(a->ShadingModel.Modified());
    EXPECT_EQ(a->ShadingModel.Get(), "Phong");
    EXPECT_FALSE(b->ShadingModel.Modified());
    EXPECT_EQ(b->ShadingModel.Get(), "Unknown");
    // A float-widened 0.8 is not the default 0.8.
    b->Diffuse.Set(FbxDouble3(0.8f, 0.8f, 0.8f));
    EXPECT_TRUE(b->Diffuse.Modified());
    // 20 is exact as a float, so widening gives the default 20.0 again, and storing a value equal
    // to the default does not count as a modification. By contrast 0.8f widens to about
    // 0.800000012, which differs from 0.8.
    b->Shininess.Set(static_cast<double>(20.0f));
    EXPECT_FALSE(b->Shininess.Modified());
}

TEST_F(ShadingTest, FileTextureHasTheTextureTableThenItsOwn) {
    FbxFileTexture* texture = FbxFileTexture::Create(mScene, "/img/a.png");
    ASSERT_NE(texture, nullptr);
    ExpectTable(*texture, {
                              {"TextureTypeUse", "Enum", false},
                              {"Texture alpha", "Number", true},
                              {"CurrentMappingType", "Enum", false},
                              {"WrapModeU", "Enum", false},
                              {"WrapModeV", "Enum", false},
                              {"UVSwap", "Bool", false},
                              {"PremultiplyAlpha", "Bool", false},
                              {"Translation", "Vector", true},
                              {"Rotation", "Vector", true},
                              {"Scaling", "Vector", true},
                              {"TextureRotationPivot", "Vector", false},
                              {"TextureScalingPivot", "Vector", false},
                              {"CurrentTextureBlendMode", "Enum", false},
                              {"UVSet", "KString", false},
                              {"UseMaterial", "Bool", false},
                              {"UseMipMap", "Bool", false},
                          });
    // The position in this list is the integer the property stores, so the order matters as much
    // as the wording. TextureUsesMapToTheirEnumerationIndices relies on the same numbering.
    const std::vector<std::string> uses = {"Color",      "Spherical Reflection Map",
                                           "Sphere Map", "Shadow Map",
                                           "Light Map",  "Bump Map (NormalMap)"};
    // Stops the test before the loop could ask for an entry that does not exist.
    ASSERT_EQ(texture->TextureTypeUse.GetEnumCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(texture->TextureTypeUse.GetEnumValue(i), uses[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(texture->CurrentMappingType.GetEnumCount(), 11);
    EXPECT_EQ(texture->CurrentTextureBlendMode.Get(), 1);
    EXPECT_TRUE(texture->PremultiplyAlpha.Get());
    EXPECT_EQ(texture->UVSet.Get(), "default");
    EXPECT_EQ(texture->Scaling.Get(), FbxDouble3(1, 1, 1));
    EXPECT_EQ(texture->GetMappingType(), FbxTexture::eUV);
    EXPECT_EQ(std::string(texture->GetTextureType()), "TextureVideoClip");
    EXPECT_EQ(texture->GetUVScaling(), FbxDouble2(1, 1));
    EXPECT_EQ(texture->GetUVTranslation(), FbxDouble2(0, 0));
    EXPECT_EQ(texture->GetAlphaSource(), FbxTexture::eNone);
    EXPECT_EQ(std::string(texture->GetNameWithNameSpacePrefix()), "Texture::/img/a.png");
}

TEST_F(ShadingTest, TextureUsesMapToTheirEnumerationIndices) {
    FbxFileTexture* texture = FbxFileTexture::Create(mScene, "t");
    // The pairs are spelled out because the stored index follows the property's list of names, for
    // example 1 for eSphericalReflectionMap and 5 for eBumpNormalMap.
    const struct {
        FbxTexture::ETextureUse mUse;
        int mIndex;
    } cases[] = {
        {FbxTexture::eStandard, 0},
        {FbxTexture::eShadowMap, 3},
        {FbxTexture::eLightMap, 4},
        {FbxTexture::eSphericalReflectionMap, 1},
        {FbxTexture::eSphereReflectionMap, 2},
        {FbxTexture::eBumpNormalMap, 5},
    };
    for (const auto& c : cases) {
        texture->SetTextureUse(c.mUse);
        EXPECT_EQ(texture->TextureTypeUse.Get(), c.mIndex) << c.mUse;
        EXPECT_EQ(texture->GetTextureUse(), c.mUse) << c.mUse;
        // Index 0 is the default, so eStandard, which runs first on the untouched texture, must
        // leave the property unmodified. The other cases store 1 to 5 and must mark it.
        EXPECT_EQ(texture->TextureTypeUse.Modified(), c.mIndex != 0) << c.mUse;
    }
    // The entries run from 0 to 5, so 6 is one past the end and the getter must fall back to
    // eStandard. The loop left eBumpNormalMap set, so the answer cannot be a leftover.
    texture->TextureTypeUse.Set(6);
    EXPECT_EQ(texture->GetTextureUse(), FbxTexture::eStandard);
}

TEST_F(ShadingTest, MappingTypesMapToTheirIndicesAndBack) {
    FbxFileTexture* texture = FbxFileTexture::Create(mScene, "t");
    texture->SetMappingType(FbxTexture::eUV);
    EXPECT_EQ(texture->CurrentMappingType.Get(), 0);
    EXPECT_FALSE(texture->CurrentMappingType.Modified());
    EXPECT_EQ(texture->GetMappingType(), FbxTexture::eUV);

    // For ePlanar the type alone does not decide the index: normal X gives 2, Y gives 3 and Z
    // gives 1. The other types are tried with normal X.
    const struct {
        FbxTexture::EMappingType mType;
        FbxTexture::EPlanarMappingNormal mNormal;
        int mIndex;
    } cases[] = {
        {FbxTexture::eNull, FbxTexture::ePlanarNormalX, 10},
        {FbxTexture::ePlanar, FbxTexture::ePlanarNormalX, 2},
        {FbxTexture::ePlanar, FbxTexture::ePlanarNormalY, 3},
        {FbxTexture::ePlanar, FbxTexture::ePlanarNormalZ, 1},
        {FbxTexture::eSpherical, FbxTexture::ePlanarNormalX, 4},
        {FbxTexture::eCylindrical, FbxTexture::ePlanarNormalX, 5},
        {FbxTexture::eBox, FbxTexture::ePlanarNormalX, 8},
        {FbxTexture::eFace, FbxTexture::ePlanarNormalX, 9},
        {FbxTexture::eEnvironment, FbxTexture::ePlanarNormalX, 6},
    };
    for (const auto& c : cases) {
        // The normal goes in before the type, so that it is already in place when the planar index
        // is chosen. With normal Y, ePlanar must end up as 3.
        texture->SetPlanarMappingNormal(c.mNormal);
        texture->SetMappingType(c.mType);
        EXPECT_EQ(texture->CurrentMappingType.Get(), c.mIndex) << c.mType;
        // The way back drops the normal: indices 1, 2 and 3 all read as ePlanar.
        EXPECT_EQ(texture->GetMappingType(), c.mType) << c.mType;
    }
    // A store of the index itself sets the type back; an index without type gives eNull.
    texture->CurrentMappingType.Set(5);
    // The loop ended on eEnvironment, so this answer has to come from the index just stored and
    // not from a type remembered by the setter.
    EXPECT_EQ(texture->GetMappingType(), FbxTexture::eCylindrical);
    // 7 lies within the eleven entries, but no mapping type in the cases above produces it.
    texture->CurrentMappingType.Set(7);
    EXPECT_EQ(texture->GetMappingType(), FbxTexture::eNull);
    texture->CurrentMappingType.Set(0);
    EXPECT_EQ(texture->GetMappingType(), FbxTexture::eUV);
}

TEST_F(ShadingTest, PlacementSettersFillTheThirdComponentAndKeepDefaultsInherited) {
    FbxFileTexture* texture = FbxFileTexture::Create(mScene, "t");
    texture->SetScale(2, 3);
    EXPECT_EQ(texture->Scaling.Get(), FbxDouble3(2, 3, 1));
    texture->SetTranslation(0.25, -0.5);
    EXPECT_EQ(texture->Translation.Get(), FbxDouble3(0.25, -0.5, 0));
    texture->SetRotation(1, 2, 3);
    EXPECT_EQ(texture->Rotation.Get(), FbxDouble3(1, 2, 3));
    // Going back to the default values must also clear the modified state. This depends on the
    // filled-in component: (1, 1) becomes (1, 1, 1), which equals the default, while a third
    // component of 0 would leave Scaling modified.
    texture->SetScale(1, 1);
    texture->SetTranslation(0, 0);
    EXPECT_FALSE(texture->Scaling.Modified());
    EXPECT_FALSE(texture->Translation.Modified());
    // The two-valued enumeration is kept in the Bool property UseMaterial, with eModelMaterial
    // stored as true.
    texture->SetMaterialUse(FbxFileTexture::eModelMaterial);
    EXPECT_TRUE(texture->UseMaterial.Get());
    EXPECT_TRUE(texture->UseMaterial.Modified());
    EXPECT_EQ(texture->GetMaterialUse(), FbxFileTexture::eModelMaterial);
    texture->SetMaterialUse(FbxFileTexture::eDefaultMaterial);
    EXPECT_EQ(texture->GetMaterialUse(), FbxFileTexture::eDefaultMaterial);
    texture->SetSwapUV(true);
    EXPECT_TRUE(texture->GetSwapUV());
}

TEST_F(ShadingTest, EmptyFileNamesAreRefused) {
    FbxFileTexture* texture = FbxFileTexture::Create(mScene, "t");
    // A valid name goes in first, so that the check after the two refused calls can show it was
    // left untouched.
    EXPECT_TRUE(texture->SetFileName("/a.png"));
    EXPECT_FALSE(texture->SetFileName(""));
    EXPECT_FALSE(texture->SetFileName(nullptr));
    EXPECT_STREQ(texture->GetFileName(), "/a.png");
    EXPECT_FALSE(texture->SetRelativeFileName(""));
    EXPECT_STREQ(texture->GetRelativeFileName(), "");
    FbxVideo* video = FbxVideo::Create(mScene, "v");
    EXPECT_FALSE(video->SetFileName(""));
    EXPECT_FALSE(video->Path.Modified());
}

TEST_F(ShadingTest, ConnectingAVideoGivesTheTextureItsNames) {
    FbxFileTexture* texture = FbxFileTexture::Create(mScene, "t");
    texture->SetFileName("/old.png");
    // The video is created on the manager and not in the scene, so that its joining the scene
    // through the connection can be observed below.
    FbxVideo* video = FbxVideo::Create(mManager, "Clip1");
    video->SetFileName("a.png");
    video->SetRelativeFileName("rel/a.png");
    EXPECT_STREQ(texture->GetFileName(), "/old.png");  // not connected yet
    // Connecting copies from the video to the texture, replacing the "/old.png" the texture
    // already had. The media name comes from the video's object name, not from its file name.
    ASSERT_TRUE(texture->ConnectSrcObject(video));
    EXPECT_STREQ(texture->GetFileName(), "a.png");
    EXPECT_STREQ(texture->GetRelativeFileName(), "rel/a.png");
    EXPECT_STREQ(texture->GetMediaName(), "Clip1");
    EXPECT_EQ(texture->GetVideo(), video);
    // The video joined the texture's scene.
    EXPECT_EQ(video->GetDocumentObject(), mScene);
    EXPECT_EQ(mScene->GetVideoCount(), 1);
}

TEST_F(ShadingTest, FileNamesStayInStepBetweenTextureAndVideo) {
    FbxFileTexture* texture = FbxFileTexture::Create(mScene, "t");
    FbxVideo* video = FbxVideo::Create(mManager, "v");
    texture->ConnectSrcObject(video);
    // Once connected, a change on either side must reach the other. The file name is tried from
    // the texture first and the relative name from the video first, so each is covered in both
    // directions.
    texture->SetFileName("/b.png");
    EXPECT_EQ(video->GetFileName(), "/b.png");
    video->SetFileName("/c.png");
    EXPECT_STREQ(texture->GetFileName(), "/c.png");
    video->SetRelativeFileName("c.png");
    EXPECT_STREQ(texture->GetRelativeFileName(), "c.png");
    texture->SetRelativeFileName("d/c.png");
    EXPECT_EQ(video->GetRelativeFileName(), "d/c.png");
}

TEST_F(ShadingTest, ConnectVideosCreatesOneVideoPerImageOnce) {
    FbxFileTexture* a = FbxFileTexture::Create(mScene, "/img/a.png");
    a->SetFileName("/img/a.png");
    FbxFileTexture* named = FbxFileTexture::Create(mScene, "/img/b.png");
    named->SetFileName("/img/b.png");
    named->SetMediaName("Video::Shared");
    // This texture never gets a file name, so ConnectVideos must leave it without a video. That is
    // why two videos are expected for three textures.
    FbxFileTexture* empty = FbxFileTexture::Create(mScene, "");

    mScene->ConnectVideos();
    ASSERT_EQ(mScene->GetVideoCount(), 2);
    FbxVideo* first = a->GetVideo();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "/img/a.png");
    EXPECT_EQ(first->GetFileName(), "/img/a.png");
    // The texture had no media name set; the pass writes the new video's name back into it.
    EXPECT_STREQ(a->GetMediaName(), "/img/a.png");
    ASSERT_NE(named->GetVideo(), nullptr);
    // A media name that is already set names the video, and it is taken whole, with its "Video::"
    // part.
    EXPECT_STREQ(named->GetVideo()->GetName(), "Video::Shared");
    EXPECT_EQ(empty->GetVideo(), nullptr);

    // A second pass must keep the videos already connected: the count stays at 2 and the pointer
    // is the same.
    mScene->ConnectVideos();
    EXPECT_EQ(mScene->GetVideoCount(), 2);
    EXPECT_EQ(a->GetVideo(), first);
}

// Copies the index array into a vector, so that a test can compare the whole sequence at once and
// a failure prints it.
std::vector<int> Indices(const FbxLayerElement& pElement) {
    std::vector<int> indices;
    for (int i = 0; i < pElement.GetIndexArray().GetCount(); ++i) {
        indices.push_back(pElement.GetIndexArray().GetAt(i));
    }
    return indices;
}

TEST_F(ShadingTest, ConnectMaterialsDropsElementsOfUnusedMeshes) {
    // The mesh is never set as a node's attribute, which is what makes it unused here.
    FbxMesh* unused = FbxMesh::Create(mScene, "Unused");
    // Creating the element also gives the mesh its layer 0, which the next lines use.
    ASSERT_NE(unused->CreateElementMaterial(), nullptr);
    FbxLayer* layer = unused->GetLayer(0);
    layer->SetTextures(FbxLayerElement::eTextureDiffuse,
                       static_cast<FbxLayerElementTexture*>(
                           layer->CreateLayerElementOfType(FbxLayerElement::eTextureDiffuse)));
    ASSERT_NE(layer->GetTextures(FbxLayerElement::eTextureDiffuse), nullptr);
    mScene->ConnectMaterials();
    // The two passes divide the work: ConnectMaterials drops the material element and leaves the
    // texture element, which goes when ConnectTextures runs.
    EXPECT_EQ(layer->GetMaterials(), nullptr);
    EXPECT_NE(layer->GetTextures(FbxLayerElement::eTextureDiffuse), nullptr);
    mScene->ConnectTextures();
    EXPECT_EQ(layer->GetTextures(FbxLayerElement::eTextureDiffuse), nullptr);
}

TEST_F(ShadingTest, ConnectMaterialsTurnsDirectReferencesIntoLeadingIndices) {
    FbxNode* node = FbxNode::Create(mScene, "Node");
    FbxMesh* mesh = FbxMesh::Create(mScene, "Mesh");
    node->SetNodeAttribute(mesh);
    node->AddMaterial(FbxSurfacePhong::Create(mScene, "A"));
    node->AddMaterial(FbxSurfacePhong::Create(mScene, "B"));
    FbxLayerElementMaterial* direct = mesh->CreateElementMaterial();
    direct->SetMappingMode(FbxLayerElement::eByPolygon);
    // Direct mode is what makes ConnectMaterials rewrite this element; the switch to
    // eIndexToDirect keeps a later pass from doing it again.
    direct->SetReferenceMode(FbxLayerElement::eDirect);
    direct->GetIndexArray().Add(1);
    mScene->ConnectMaterials();
    EXPECT_EQ(direct->GetReferenceMode(), FbxLayerElement::eIndexToDirect);
    // The array started as {1}. Indices 0 and 1, matching the node's two materials, are put in
    // front of it, giving {0, 1, 1}.
    EXPECT_EQ(Indices(*direct), (std::vector<int>{0, 1, 1}));
    // Already in index form: nothing changes, and the node keeps its two materials.
    mScene->ConnectMaterials();
    // Adding the leading indices a second time would have given {0, 1, 0, 1, 1}.
    EXPECT_EQ(Indices(*direct), (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(node->GetMaterialCount(), 2);
}

TEST_F(ShadingTest, ConnectTexturesLinksTheTexturesOfUsedMeshesToTheirNodes) {
    FbxNode* node = FbxNode::Create(mScene, "Node");
    FbxMesh* mesh = FbxMesh::Create(mScene, "Mesh");
    node->SetNodeAttribute(mesh);
    // No element has been created on this mesh yet, so the layer has to be made explicitly before
    // GetLayer(0) is used.
    mesh->CreateLayer();
    FbxLayer* layer = mesh->GetLayer(0);
    auto* element = static_cast<FbxLayerElementTexture*>(
        layer->CreateLayerElementOfType(FbxLayerElement::eTextureBump));
    FbxFileTexture* a = FbxFileTexture::Create(mScene, "a");
    FbxFileTexture* b = FbxFileTexture::Create(mScene, "b");
    element->GetDirectArray().Add(a);
    element->GetDirectArray().Add(b);
    // With two textures in the direct array the valid indices are 0 and 1: this one names b, and
    // the 2 that follows names nothing.
    element->GetIndexArray().Add(1);
    element->GetIndexArray().Add(2);
    mScene->ConnectTextures();
    // No index refers to a, yet it must be connected too: the links follow the direct array, not
    // the indices.
    EXPECT_TRUE(node->IsConnectedSrcObject(a));
    EXPECT_TRUE(node->IsConnectedSrcObject(b));
    // An index past the two textures is cleared.
    EXPECT_EQ(Indices(*element), (std::vector<int>{1, -1}));
    mScene->ConnectTextures();
    // The repeated pass must not connect the same textures to the node again, so the count stays
    // at 2 instead of 4.
    EXPECT_EQ(node->GetSrcObjectCount<FbxFileTexture>(), 2);
}

}  // namespace
}  // namespace vkfbx
