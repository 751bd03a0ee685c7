// The material and texture calls seen from inside: the values they leave on materials and
// textures, the links to material channels and frames, the context's lists, and the handling
// of null and foreign handles.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "VelkorFBXNative.h"
#include "api/vkfbxcontext.h"
#include "api/vkfbxhandles.h"
#include "scene/fbxnode.h"
#include "scene/fbxscene.h"
#include "scene/shading/fbxfiletexture.h"
#include "scene/shading/fbxsurfacephong.h"

namespace vkfbx {
namespace {

// Makes materials and textures through the exported calls and reads the resulting scene objects
// back through their handles. A texture reaches a material by a slot number that selects one of
// the material's channels, while its placement is stored on the texture itself and so is shared by
// every material that uses it. Materials are then attached to frames by index. The fixture opens
// one context per test, and a few tests open a second or an uninitialised one to show which calls
// are refused. None of these tests writes the scene out.
VkFbxContext* OpenContext() {
    VkFbxContext* context = VkFbxCreateContext();
    const std::string path =
        (std::filesystem::temp_directory_path() / "vkfbx_materials_api.fbx").string();
    const char* error = nullptr;
    // A function that returns a value cannot use the fatal assertions, so a failed initialisation
    // is reported here and the context is returned all the same.
    EXPECT_TRUE(VkFbxInitializeContext(context, path.c_str(), 4, 0, 0, &error, 1.0f)) << error;
    return context;
}

class MaterialCalls : public ::testing::Test {
protected:
    void SetUp() override { mContext = OpenContext(); }
    void TearDown() override { VkFbxDisposeContext(&mContext); }

    // Sets only the red part of the diffuse colour; all other colour values are 0, shininess is 20
    // and transparency 0. A test that needs other values calls VkFbxCreateMaterial directly.
    VkFbxMaterial* Material(const char* pName, float pDiffuse = 1.0f) {
        return VkFbxCreateMaterial(mContext, pName, pDiffuse, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 20.0f, 0.0f);
    }
    VkFbxNode* Frame(const char* pName) {
        // The name doubles as the frame path, and the transform is the identity.
        return VkFbxExportSingleFrame(mContext, VkFbxGetSceneRootNode(mContext), pName, pName, 0,
                                      0, 0, 0, 0, 0, 1, 1, 1);
    }

    VkFbxContext* mContext = nullptr;
};

TEST_F(MaterialCalls, CreateMaterialStoresWhatDiffersFromTheDefaults) {
    FbxSurfacePhong* red = FromHandle(Material("Red"));
    ASSERT_NE(red, nullptr);
    EXPECT_TRUE(red->Diffuse.Modified());
    // The default argument 1.0f gives pure red.
    EXPECT_EQ(red->Diffuse.Get(), FbxDouble3(1, 0, 0));
    // Black differs from the 0.2 defaults; 20 and 0 equal theirs.
    EXPECT_TRUE(red->Ambient.Modified());
    EXPECT_TRUE(red->Specular.Modified());
    // Emissive and reflection are passed as black too, but black is already their default, so
    // nothing is stored.
    EXPECT_FALSE(red->Emissive.Modified());
    EXPECT_FALSE(red->Reflection.Modified());
    EXPECT_FALSE(red->Shininess.Modified());
    EXPECT_FALSE(red->TransparencyFactor.Modified());
    EXPECT_EQ(red->ShadingModel.Get(), "Phong");
    // The shading model is marked as changed on every material made this way, even though no
    // parameter asks for it.
    EXPECT_TRUE(red->ShadingModel.Modified());
    for (const FbxProperty* factor :
         {&red->DiffuseFactor, &red->AmbientFactor, &red->EmissiveFactor, &red->SpecularFactor}) {
        // The call has no parameters for these four factors and must leave them at their defaults.
        EXPECT_FALSE(factor->Modified()) << factor->GetName();
    }
    // A black reflection colour reflects nothing, so its factor is 0 rather than 1.
    EXPECT_TRUE(red->ReflectionFactor.Modified());
    EXPECT_EQ(red->ReflectionFactor.Get(), 0.0);
    EXPECT_FALSE(red->TransparentColor.Modified());
    EXPECT_EQ(red->GetScene(), mContext->pScene);

    // Every parameter lands in its own channel, widened from float.
    FbxSurfacePhong* all = FromHandle(VkFbxCreateMaterial(
        mContext, "rig:Body Skin", 0.8f, 0.7f, 0.6f, 0.2f, 0.1f, 0.05f, 0.3f, 0.4f, 0.5f, 0.9f,
        0.25f, 0.125f, 0.5f, 0.75f, 1.0f, 64.0f, 0.25f));
    ASSERT_NE(all, nullptr);
    // The colon and the space stay in the name; it is not split at a namespace or cleaned up.
    EXPECT_STREQ(all->GetName(), "rig:Body Skin");
    EXPECT_EQ(all->Diffuse.Get(), FbxDouble3(0.8f, 0.7f, 0.6f));
    // Guards the comparison above, which would also hold if both sides had been rounded to the
    // nearer double 0.8.
    EXPECT_NE(all->Diffuse.Get()[0], 0.8);  // 0.800000011920929
    EXPECT_EQ(all->Ambient.Get(), FbxDouble3(0.2f, 0.1f, 0.05f));
    EXPECT_EQ(all->Emissive.Get(), FbxDouble3(0.3f, 0.4f, 0.5f));
    EXPECT_EQ(all->Specular.Get(), FbxDouble3(0.9f, 0.25f, 0.125f));
    EXPECT_EQ(all->Reflection.Get(), FbxDouble3(0.5f, 0.75f, 1.0f));
    // A reflection colour keeps the default factor 1.
    EXPECT_FALSE(all->ReflectionFactor.Modified());
    EXPECT_EQ(all->Shininess.Get(), 64.0);
    // 0.25 is exact as a float, so the plain double literal can be compared directly.
    EXPECT_EQ(all->TransparencyFactor.Get(), 0.25);
    // A transparent material is transparent through a white colour; an opaque one keeps the
    // default black.
    EXPECT_EQ(all->TransparentColor.Get(), FbxDouble3(1, 1, 1));
    EXPECT_FALSE(red->TransparentColor.Modified());
}

TEST_F(MaterialCalls, CreateTextureNamesTheTextureByItsPath) {
    // The accented letter is written as its two UTF-8 bytes, so the test does not depend on the
    // source file's encoding. The bytes must arrive unchanged in both the name and the file name.
    const char* path = "/data/out/tex/skin diffuse \xc3\xa9.png";
    FbxFileTexture* texture = FromHandle(VkFbxCreateTexture(mContext, path));
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), path);
    EXPECT_STREQ(texture->GetFileName(), path);
    EXPECT_EQ(texture->GetMappingType(), FbxTexture::eUV);
    EXPECT_EQ(texture->GetTextureUse(), FbxTexture::eStandard);
    EXPECT_EQ(texture->GetMaterialUse(), FbxFileTexture::eModelMaterial);
    // Only "UseMaterial" differs from the class defaults.
    for (FbxProperty p = texture->GetFirstProperty(); p.IsValid();
         p = texture->GetNextProperty(p)) {
        // Walks all properties and requires the changed flag to be set for exactly this one, so a
        // value stored needlessly on any other property fails the test by name.
        EXPECT_EQ(p.Modified(), p.GetName() == "UseMaterial") << p.GetName();
    }
    FbxFileTexture* same = FromHandle(VkFbxCreateTexture(mContext, path));
    // Asking twice for one path makes two textures; there is no lookup by path.
    EXPECT_NE(same, texture);
    EXPECT_STREQ(same->GetName(), path);

    FbxFileTexture* empty = FromHandle(VkFbxCreateTexture(mContext, ""));
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty->GetName(), "");
    EXPECT_STREQ(empty->GetFileName(), "");
    // A null path still gives a texture, whereas a null material name is refused.
    ASSERT_NE(VkFbxCreateTexture(mContext, nullptr), nullptr);
}

TEST_F(MaterialCalls, LinkTextureConnectsTheSlotsChannelAndSetsThePlacement) {
    // Slots 0 to 4 each have a channel. 5, 7 and -1 stand for numbers past either end, which must
    // link nothing and do no harm.
    const struct {
        int mSlot;
        const char* mChannel;  // null: no link
    } cases[] = {
        {0, "DiffuseColor"}, {1, "NormalMap"}, {2, "SpecularColor"}, {3, "Bump"},
        {4, "EmissiveColor"}, {5, nullptr},    {7, nullptr},          {-1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mSlot);
        // A new material and texture for each case keep links from earlier slots out of the count.
        VkFbxMaterial* handle = Material("M");
        VkFbxTexture* textureHandle = VkFbxCreateTexture(mContext, "/t.png");
        VkFbxLinkTexture(c.mSlot, textureHandle, handle, 0.25f, 0.5f, 2.0f, 3.0f);
        FbxSurfacePhong* material = FromHandle(handle);
        FbxFileTexture* texture = FromHandle(textureHandle);
        // The placement is set even when the slot has no channel, since these checks run for every
        // case. The two offsets fill x and y and leave z at 0; the scale leaves z at 1.
        EXPECT_EQ(texture->Translation.Get(), FbxDouble3(0.25, 0.5, 0));
        EXPECT_EQ(texture->Scaling.Get(), FbxDouble3(2, 3, 1));
        int links = 0;
        for (FbxProperty p = material->GetFirstProperty(); p.IsValid();
             p = material->GetNextProperty(p)) {
            const int count = p.GetSrcObjectCount();
            // Links are added up over every property, so a texture connected to the right channel
            // and to a second one as well would be noticed.
            links += count;
            if (count != 0) {
                // Reached only when a link was found, which for a slot without a channel is
                // already an error.
                ASSERT_NE(c.mChannel, nullptr);
                EXPECT_EQ(p.GetName(), c.mChannel);
                EXPECT_EQ(p.GetSrcObject(0), texture);
            }
        }
        EXPECT_EQ(links, c.mChannel != nullptr ? 1 : 0);
    }
}

TEST_F(MaterialCalls, ATextureLinkedTwiceKeepsTheLastPlacement) {
    VkFbxMaterial* a = Material("A");
    VkFbxMaterial* b = Material("B");
    VkFbxTexture* texture = VkFbxCreateTexture(mContext, "/t.png");
    VkFbxLinkTexture(0, texture, a, 0.5f, 0.5f, 4.0f, 4.0f);
    VkFbxLinkTexture(0, texture, b, 0.0f, 0.0f, 1.0f, 1.0f);
    // The second call passes 0 and 1, the default placement, and this replaces the 0.5 and 4 of
    // the first call also for material A. Values equal to the defaults count as unmodified again.
    EXPECT_FALSE(FromHandle(texture)->Translation.Modified());
    EXPECT_FALSE(FromHandle(texture)->Scaling.Modified());
    // Only the placement is overwritten; the link to the first material remains.
    EXPECT_EQ(FromHandle(a)->Diffuse.GetSrcObject(0), FromHandle(texture));
    EXPECT_EQ(FromHandle(b)->Diffuse.GetSrcObject(0), FromHandle(texture));
    // Each call is a link of its own.
    VkFbxLinkTexture(0, texture, b, 0.0f, 0.0f, 1.0f, 1.0f);
    // Repeating a link does not merge it with the existing one, so the same texture is now
    // connected twice.
    EXPECT_EQ(FromHandle(b)->Diffuse.GetSrcObjectCount(), 2);
}

TEST_F(MaterialCalls, MaterialsAttachToFramesInOrder) {
    VkFbxNode* frame = Frame("Mesh");
    VkFbxMaterial* a = Material("A");
    VkFbxMaterial* b = Material("B");
    EXPECT_EQ(VkFbxAddMaterialToFrame(frame, a), 0);
    EXPECT_EQ(VkFbxAddMaterialToFrame(frame, b), 1);
    // The result is the index of the new entry. Adding A again gives 2 rather than its earlier
    // index 0, so a caller must keep the index that belongs to each call.
    EXPECT_EQ(VkFbxAddMaterialToFrame(frame, a), 2);
    FbxNode* node = FromHandle(frame);
    ASSERT_EQ(node->GetMaterialCount(), 3);
    EXPECT_EQ(node->GetMaterial(0), FromHandle(a));
    EXPECT_EQ(node->GetMaterial(1), FromHandle(b));
    EXPECT_EQ(node->GetMaterial(2), FromHandle(a));
    EXPECT_EQ(VkFbxAddMaterialToFrame(frame, nullptr), 0);
    EXPECT_EQ(VkFbxAddMaterialToFrame(nullptr, a), 0);
    // A refused call returns 0, which is also the index of a first material, so only the unchanged
    // count shows that nothing was added.
    EXPECT_EQ(node->GetMaterialCount(), 3);

    EXPECT_EQ(node->GetShadingMode(), FbxNode::eLightShading);
    VkFbxSetFrameShadingModeToTextureShading(frame);
    EXPECT_EQ(node->GetShadingMode(), FbxNode::eTextureShading);
    // There is nothing to compare after a null frame; the call just has to return.
    VkFbxSetFrameShadingModeToTextureShading(nullptr);
}

TEST_F(MaterialCalls, HandlesOfAnotherContextAreNotLinked) {
    VkFbxContext* other = OpenContext();
    VkFbxMaterial* foreignMaterial = VkFbxCreateMaterial(other, "F", 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                                         0, 0, 0, 0, 0, 0, 20, 0);
    VkFbxTexture* foreignTexture = VkFbxCreateTexture(other, "/f.png");
    VkFbxNode* frame = Frame("Mesh");
    VkFbxMaterial* own = Material("Own");
    VkFbxTexture* ownTexture = VkFbxCreateTexture(mContext, "/o.png");
    EXPECT_EQ(VkFbxAddMaterialToFrame(frame, foreignMaterial), 0);
    EXPECT_EQ(FromHandle(frame)->GetMaterialCount(), 0);
    // The link is tried in both directions, a foreign texture on an own material and the reverse,
    // and each must be refused.
    VkFbxLinkTexture(0, foreignTexture, own, 0.5f, 0.5f, 2, 2);
    VkFbxLinkTexture(0, ownTexture, foreignMaterial, 0.5f, 0.5f, 2, 2);
    EXPECT_EQ(FromHandle(own)->Diffuse.GetSrcObjectCount(), 0);
    EXPECT_EQ(FromHandle(foreignMaterial)->Diffuse.GetSrcObjectCount(), 0);
    // The offset 0.5 would have marked the property as changed, so a refused link must stop before
    // the placement is written.
    EXPECT_FALSE(FromHandle(foreignTexture)->Translation.Modified());
    VkFbxDisposeContext(&other);
}

TEST_F(MaterialCalls, NullAndUninitialisedContextsCreateNothing) {
    EXPECT_EQ(VkFbxCreateMaterial(nullptr, "M", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20,
                                  0),
              nullptr);
    EXPECT_EQ(VkFbxCreateMaterial(mContext, nullptr, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  20, 0),
              nullptr);
    EXPECT_EQ(VkFbxCreateTexture(nullptr, "/t.png"), nullptr);
    // Created but never initialised, so it has no scene in which to make anything.
    VkFbxContext* blank = VkFbxCreateContext();
    EXPECT_EQ(VkFbxCreateTexture(blank, "/t.png"), nullptr);
    EXPECT_EQ(VkFbxCreateMaterial(blank, "M", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0),
              nullptr);
    VkFbxPrepareMaterials(blank, 2, 2);
    VkFbxPrepareMaterials(nullptr, 2, 2);
    VkFbxDisposeContext(&blank);
    // With one handle null there is nothing to link, and the call must simply return.
    VkFbxLinkTexture(0, nullptr, Material("M"), 0, 0, 1, 1);
    VkFbxLinkTexture(0, VkFbxCreateTexture(mContext, "/t.png"), nullptr, 0.5f, 0, 1, 1);
}

TEST_F(MaterialCalls, PreparedListsRecordWhatIsCreatedAfterwards) {
    Material("Before");
    // Materials can be created before any list exists; the list pointers stay null until they are
    // prepared.
    EXPECT_EQ(mContext->pMaterials, nullptr);
    VkFbxPrepareMaterials(mContext, 0, 0);
    ASSERT_NE(mContext->pMaterials, nullptr);
    ASSERT_NE(mContext->pTextures, nullptr);
    // Lists prepared with size 0 exist but reserve no room, and still grow when something is
    // created.
    EXPECT_EQ(mContext->pMaterials->capacity(), 0u);
    VkFbxMaterial* a = Material("A");
    VkFbxTexture* t = VkFbxCreateTexture(mContext, "/t.png");
    // "Before" is missing because the list only records what is made after the preparation.
    EXPECT_EQ(*mContext->pMaterials, std::vector<FbxSurfacePhong*>{FromHandle(a)});
    EXPECT_EQ(*mContext->pTextures, std::vector<FbxFileTexture*>{FromHandle(t)});

    // A second preparation starts new lists with the room asked for.
    VkFbxPrepareMaterials(mContext, 5, 3);
    EXPECT_TRUE(mContext->pMaterials->empty());
    // A vector may reserve more than it is asked for, so only the lower bound is checked.
    EXPECT_GE(mContext->pMaterials->capacity(), 5u);
    EXPECT_GE(mContext->pTextures->capacity(), 3u);
    // The third material of the scene, after "Before" and "A", but the only one in the new list.
    Material("B");
    EXPECT_EQ(mContext->pMaterials->size(), 1u);
    // The materials stay in the scene whatever the lists hold.
    EXPECT_EQ(mContext->pScene->GetMaterialCount(), 3);
}

}  // namespace
}  // namespace vkfbx
