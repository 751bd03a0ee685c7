// NaN and infinite floats from the host, value by value: what each call does with them, and
// that the file written afterwards holds finite numbers only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <system_error>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "VelkorFBXNative.h"
#include "api/vkfbxcontext.h"
#include "api/vkfbxdeformercontexts.h"
#include "api/vkfbxhandles.h"
#include "fbxreader.h"
#include "scene/fbxscene.h"
#include "scene/geometry/fbxblendshapechannel.h"
#include "scene/geometry/fbxcluster.h"
#include "scene/geometry/fbxshape.h"
#include "scene/geometry/fbxskin.h"
#include "scene/shading/fbxfiletexture.h"
#include "scene/shading/fbxsurfacephong.h"

namespace vkfbx {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class NonFiniteTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / "vkfbx_nonfinite";
        std::filesystem::create_directories(folder);
        // ctest runs every case as its own process at the same time: one file per case and
        // process.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        mPath = (folder / (name + "-" + std::to_string(getpid()) + ".fbx")).string();
        mContext = VkFbxCreateContext();
        ASSERT_TRUE(VkFbxInitializeContext(mContext, mPath.c_str(), 4, 0, 0, nullptr, 1.0f));
    }
    void TearDown() override {
        VkFbxDisposeContext(&mContext);
        std::error_code ignored;
        std::filesystem::remove(mPath, ignored);
    }

    // The elements of the array pArray of the first record pRecord below "Objects" that has
    // it, searched depth first.
    static const reader::Record* FindDeep(const reader::Record& pFrom, const std::string& pName) {
        for (const reader::Record& child : pFrom.mChildren) {
            if (child.mName == pName) {
                return &child;
            }
            if (const reader::Record* found = FindDeep(child, pName)) {
                return found;
            }
        }
        return nullptr;
    }
    std::vector<double> Array(const reader::File& pFile, const std::string& pName) {
        const reader::Record* objects = pFile.Find("Objects");
        const reader::Record* record = objects != nullptr ? FindDeep(*objects, pName) : nullptr;
        if (record == nullptr || record->mValues.empty()) {
            ADD_FAILURE() << "no array " << pName;
            return {};
        }
        return record->mValues[0].mReals;
    }

    VkFbxContext* mContext = nullptr;
    std::string mPath;
};

// Positions, normals, UVs and tangents keep one value per control point: a non-finite
// component is stored as 0 and the other components as given.
TEST_F(NonFiniteTest, MeshValuesStoreZeroForEachNonFiniteComponent) {
    VkFbxNode* frame = VkFbxExportSingleFrame(mContext, VkFbxGetSceneRootNode(mContext), nullptr,
                                              "mesh", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    VkFbxMesh* mesh = VkFbxMeshCreateMesh(mContext, frame);
    ASSERT_NE(mesh, nullptr);
    VkFbxMeshInitControlPoints(mesh, 3);
    VkFbxMeshCreateElementNormal(mesh);
    VkFbxMeshCreateElementTangent(mesh);
    VkFbxMeshCreateDiffuseUV(mesh, 0);
    VkFbxMeshSetControlPoint(mesh, 0, kNaN, 2, 3);
    VkFbxMeshSetControlPoint(mesh, 1, 4, kInf, 6);
    VkFbxMeshSetControlPoint(mesh, 2, 7, 8, -kInf);
    VkFbxMeshElementNormalAdd(mesh, 0, kNaN, 1, 0);
    VkFbxMeshElementNormalAdd(mesh, 0, 0, -kInf, 0);
    VkFbxMeshElementNormalAdd(mesh, 0, 0, 0, 1);
    VkFbxMeshElementTangentAdd(mesh, 0, 1, 0, 0, kNaN);
    VkFbxMeshElementTangentAdd(mesh, 0, kInf, 0, 0, 1);
    VkFbxMeshElementTangentAdd(mesh, 0, 1, 0, 0, 1);
    VkFbxMeshElementUVAdd(mesh, 0, kNaN, 0.5f);
    VkFbxMeshElementUVAdd(mesh, 0, 0.25f, kInf);
    VkFbxMeshElementUVAdd(mesh, 0, 1, 1);
    VkFbxMeshAddPolygon(mesh, -1, 0, 1, 2);
    ASSERT_TRUE(VkFbxExportScene(mContext)) << VkFbxGetExportErrorText(mContext);

    reader::File file;
    std::string error;
    ASSERT_TRUE(reader::ReadFile(mPath, file, error)) << error;
    EXPECT_EQ(Array(file, "Vertices"), (std::vector<double>{0, 2, 3, 4, 0, 6, 7, 8, 0}));
    // Normals and tangents are written per polygon corner: corners 0, 1, 2 are points 0, 1, 2.
    EXPECT_EQ(Array(file, "Normals"), (std::vector<double>{0, 1, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Array(file, "UV"), (std::vector<double>{0, 0.5, 0.25, 0, 1, 1}));
    const std::vector<double> tangents = Array(file, "Tangents");
    for (const double value : tangents) {
        EXPECT_TRUE(std::isfinite(value));
    }
    ASSERT_GE(tangents.size(), 6u);
    EXPECT_EQ(tangents[0], 1.0);
}

// Every real number of the records below pFrom, depth first.
void CollectReals(const reader::Record& pFrom, std::vector<double>& pReals) {
    for (const reader::Record& child : pFrom.mChildren) {
        for (const reader::Value& value : child.mValues) {
            pReals.insert(pReals.end(), value.mReals.begin(), value.mReals.end());
        }
        CollectReals(child, pReals);
    }
}

// A morph vertex or normal, a bone weight or a bone matrix with a non-finite component is
// ignored: the target keeps the mesh's value there, the cluster gets no such influence and
// no bind matrices, and the file holds finite numbers only.
TEST_F(NonFiniteTest, MorphAndSkinValuesThatAreNotFiniteAreIgnored) {
    VkFbxNode* frame = VkFbxExportSingleFrame(mContext, VkFbxGetSceneRootNode(mContext), nullptr,
                                              "body", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    VkFbxNode* bone =
        VkFbxExportSingleFrame(mContext, frame, nullptr, "bone", 0, 1, 0, 0, 0, 0, 1, 1, 1);
    VkFbxMesh* mesh = VkFbxMeshCreateMesh(mContext, frame);
    VkFbxMeshInitControlPoints(mesh, 3);
    VkFbxMeshCreateElementNormal(mesh);
    for (int i = 0; i < 3; ++i) {
        VkFbxMeshSetControlPoint(mesh, i, static_cast<float>(i), 0, 0);
        VkFbxMeshElementNormalAdd(mesh, 0, 0, 0, 1);
    }
    VkFbxMeshAddPolygon(mesh, -1, 0, 1, 2);

    VkFbxMorphContext* morph = VkFbxMorphCreateContext();
    VkFbxMorphInitializeContext(mContext, morph, frame);
    VkFbxMorphAddBlendShapeChannel(mContext, morph, "Puff");
    VkFbxMorphAddBlendShapeChannelShape(mContext, morph, "Puff", 100.0f);
    VkFbxMorphCopyBlendShapeControlPoints(morph);
    VkFbxMorphCopyBlendShapeControlPointsNormal(morph);
    VkFbxMorphSetBlendShapeVertex(morph, 0, kInf, 0, 0);
    VkFbxMorphSetBlendShapeVertex(morph, 1, 1, kNaN, 0);
    VkFbxMorphSetBlendShapeVertex(morph, 2, 2, 1, 0);
    VkFbxMorphSetBlendShapeVertexNormal(morph, 2, 0, -kInf, 0);
    const FbxShape* shape = morph->pShape;
    EXPECT_EQ(shape->GetControlPointAt(0), FbxVector4(0, 0, 0, 0));
    EXPECT_EQ(shape->GetControlPointAt(1), FbxVector4(1, 0, 0, 0));
    EXPECT_EQ(shape->GetControlPointAt(2), FbxVector4(2, 1, 0, 0));
    EXPECT_EQ(shape->GetElementNormal(0)->GetDirectArray().GetAt(2), FbxVector4(0, 0, 1, 0));
    VkFbxMorphDisposeContext(&morph);

    VkFbxClusterArray* clusters = VkFbxMeshCreateClusterArray(1);
    VkFbxMeshAddCluster(clusters, VkFbxMeshCreateCluster(mContext, bone));
    VkFbxMeshSetBoneWeight(clusters, 0, 0, kNaN);
    VkFbxMeshSetBoneWeight(clusters, 0, 1, 0.5f);
    VkFbxMeshSetBoneWeight(clusters, 0, 2, -kInf);
    VkFbxSkinContext* skin = VkFbxMeshCreateSkinContext(mContext, frame);
    const float broken[16] = {1, 0, 0, 0, 0, kNaN, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    VkFbxMeshSkinAddCluster(skin, clusters, 0, broken);
    EXPECT_EQ(skin->pSkin->GetClusterCount(), 0);
    const FbxCluster* cluster = skin->pSkin->GetScene()->GetSrcObject<FbxCluster>(0);
    ASSERT_NE(cluster, nullptr);
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 1);
    EXPECT_EQ(cluster->GetControlPointIndices()[0], 1);
    EXPECT_EQ(cluster->GetControlPointWeights()[0], 0.5);
    VkFbxMeshDisposeSkinContext(&skin);
    VkFbxMeshDisposeClusterArray(&clusters);
    ASSERT_TRUE(VkFbxExportScene(mContext)) << VkFbxGetExportErrorText(mContext);

    reader::File file;
    std::string error;
    ASSERT_TRUE(reader::ReadFile(mPath, file, error)) << error;
    std::vector<double> reals;
    CollectReals(*file.Find("Objects"), reals);
    ASSERT_FALSE(reals.empty());
    for (const double value : reals) {
        EXPECT_TRUE(std::isfinite(value)) << value;
    }
}

// A target's full weight places it on its channel, so a target with a NaN or infinite one is
// refused: it becomes the latest shape (the vertex calls after it change it, not the target
// before), but no channel holds it and no file has it. Both encodings, 7 and 6.1 (where the
// weights are the shape's "FullWeights" and the target sits in its geometry).
TEST_F(NonFiniteTest, TargetsWithNonFiniteFullWeightsAreRefused) {
    struct Case {
        int mVersionIndex;
        int mAscii;
    };
    for (const Case& format : {Case{4, 0}, Case{4, 1}, Case{0, 0}, Case{0, 1}}) {
        SCOPED_TRACE(std::to_string(format.mVersionIndex) + (format.mAscii ? " ascii" : " binary"));
        VkFbxDisposeContext(&mContext);
        mContext = VkFbxCreateContext();
        ASSERT_TRUE(VkFbxInitializeContext(mContext, mPath.c_str(), format.mVersionIndex,
                                           format.mAscii, 0, nullptr, 1.0f));
        VkFbxNode* frame = VkFbxExportSingleFrame(mContext, VkFbxGetSceneRootNode(mContext),
                                                  nullptr, "face", 0, 0, 0, 0, 0, 0, 1, 1, 1);
        VkFbxMesh* mesh = VkFbxMeshCreateMesh(mContext, frame);
        VkFbxMeshInitControlPoints(mesh, 3);
        for (int i = 0; i < 3; ++i) {
            VkFbxMeshSetControlPoint(mesh, i, static_cast<float>(i), 0, 0);
        }
        VkFbxMeshAddPolygon(mesh, -1, 0, 1, 2);
        VkFbxMorphContext* morph = VkFbxMorphCreateContext();
        VkFbxMorphInitializeContext(mContext, morph, frame);
        VkFbxMorphAddBlendShapeChannel(mContext, morph, "Smile");
        VkFbxMorphAddBlendShapeChannelShape(mContext, morph, "Half", 50.0f);
        VkFbxMorphCopyBlendShapeControlPoints(morph);
        VkFbxMorphSetBlendShapeVertex(morph, 1, 1, 2.5f, 0);
        const FbxShape* half = morph->pShape;
        for (const float bad : {kNaN, kInf, -kInf}) {
            VkFbxMorphAddBlendShapeChannelShape(mContext, morph, "Bad", bad);
            EXPECT_NE(morph->pShape, half);
            VkFbxMorphCopyBlendShapeControlPoints(morph);
            VkFbxMorphSetBlendShapeVertex(morph, 1, 1, 9.25f, 0);
        }
        VkFbxMorphAddBlendShapeChannelShape(mContext, morph, "Full", 100.0f);
        VkFbxMorphCopyBlendShapeControlPoints(morph);
        VkFbxMorphSetBlendShapeVertex(morph, 1, 1, 4.75f, 0);
        const FbxBlendShapeChannel& channel = *morph->pChannel;
        ASSERT_EQ(channel.GetTargetShapeCount(), 2);
        ASSERT_EQ(channel.GetTargetShapeFullWeightsCount(), 2);
        EXPECT_EQ(channel.GetTargetShapeFullWeights()[0], 50.0);
        EXPECT_EQ(channel.GetTargetShapeFullWeights()[1], 100.0);
        EXPECT_EQ(channel.GetTargetShape(0), half);
        EXPECT_EQ(half->GetControlPointAt(1), FbxVector4(1, 2.5, 0, 0));
        VkFbxMorphDisposeContext(&morph);
        ASSERT_TRUE(VkFbxExportScene(mContext)) << VkFbxGetExportErrorText(mContext);

        reader::File file;
        std::string error;
        ASSERT_TRUE(reader::ReadFile(mPath, file, error)) << error;
        std::vector<double> reals;
        CollectReals(*file.Find("Objects"), reals);
        for (const double value : reals) {
            EXPECT_TRUE(std::isfinite(value)) << value;
        }
        // The refused targets' moves (y 9.25) are nowhere in the file; in FBX 7 both
        // targets' are, with their weights.
        EXPECT_EQ(std::count(reals.begin(), reals.end(), 9.25), 0);
        if (format.mVersionIndex != 0) {
            EXPECT_EQ(Array(file, "FullWeights"), (std::vector<double>{50.0, 100.0}));
            EXPECT_EQ(std::count(reals.begin(), reals.end(), 2.5), 1);
            EXPECT_EQ(std::count(reals.begin(), reals.end(), 4.75), 1);
        }
    }
}

TEST_F(NonFiniteTest, MaterialAndTextureValuesStoreZeroOrTheUnitScale) {
    VkFbxPrepareMaterials(mContext, std::numeric_limits<int32_t>::max(),
                          std::numeric_limits<int32_t>::max());
    // A wild count reserves a bounded amount of room.
    EXPECT_LE(mContext->pMaterials->capacity(), 65536u);
    EXPECT_LE(mContext->pTextures->capacity(), 65536u);
    VkFbxMaterial* material =
        VkFbxCreateMaterial(mContext, "m", kNaN, 0.5f, kInf, -kInf, 0.1f, 0.1f, 0, 0, kNaN, 0.2f,
                            0.2f, 0.2f, 0, 0, 0, kNaN, kInf);
    ASSERT_NE(material, nullptr);
    const FbxSurfacePhong& phong = *FromHandle(material);
    EXPECT_EQ(phong.Diffuse.Get(), FbxDouble3(0, 0.5f, 0));
    EXPECT_EQ(phong.Ambient.Get(), FbxDouble3(0, 0.1f, 0.1f));
    EXPECT_EQ(phong.Emissive.Get(), FbxDouble3(0, 0, 0));
    EXPECT_EQ(phong.Shininess.Get(), 0.0);
    EXPECT_EQ(phong.TransparencyFactor.Get(), 0.0);

    VkFbxTexture* texture = VkFbxCreateTexture(mContext, "t.png");
    VkFbxLinkTexture(0, texture, material, kNaN, 0.5f, kInf, kNaN);
    const FbxFileTexture& file = *FromHandle(texture);
    EXPECT_EQ(file.GetTranslationU(), 0.0);
    EXPECT_EQ(file.GetTranslationV(), 0.5);
    EXPECT_EQ(file.GetScaleU(), 1.0);
    EXPECT_EQ(file.GetScaleV(), 1.0);
    ASSERT_TRUE(VkFbxExportScene(mContext)) << VkFbxGetExportErrorText(mContext);
}

// Keys live at their times, so a key that cannot be placed or valued is refused alone: a NaN
// or infinite time or value, or a time beyond what a file's key times can hold.
TEST_F(NonFiniteTest, KeysWithNonFiniteTimesOrValuesAreRefused) {
    VkFbxNode* frame = VkFbxExportSingleFrame(mContext, VkFbxGetSceneRootNode(mContext), nullptr,
                                              "animated", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    VkFbxAnimContext* anim = VkFbxAnimCreateContext(1);
    VkFbxAnimPrepareStackAndLayer(mContext, anim, "Take");
    VkFbxAnimLoadCurves(frame, anim);
    VkFbxAnimBeginKeyModify(anim);
    VkFbxAnimAddTranslationKey(anim, 0.0f, 1, 2, 3);
    VkFbxAnimAddTranslationKey(anim, 1.0f, 4, 5, 6);
    for (const float bad : {kNaN, kInf, -kInf}) {
        VkFbxAnimAddTranslationKey(anim, bad, 7, 8, 9);
        VkFbxAnimAddTranslationKey(anim, 2.0f, bad, 8, 9);
        VkFbxAnimAddTranslationKey(anim, 2.0f, 7, 8, bad);
        VkFbxAnimAddRotationKey(anim, 2.0f, 7, bad, 9);
        VkFbxAnimAddScalingKey(anim, bad, 1, 1, 1);
        // A valued key at the same time as an existing one must not take a bad value either.
        VkFbxAnimAddTranslationKey(anim, 1.0f, bad, bad, bad);
    }
    VkFbxAnimAddTranslationKey(anim, 1e9f, 7, 8, 9);  // Beyond a file's time range.
    VkFbxAnimAddTranslationKey(anim, -1e9f, 7, 8, 9);
    VkFbxAnimEndKeyModify(anim);
    ASSERT_TRUE(VkFbxExportScene(mContext)) << VkFbxGetExportErrorText(mContext);
    VkFbxAnimDisposeContext(&anim);

    reader::File file;
    std::string error;
    ASSERT_TRUE(reader::ReadFile(mPath, file, error)) << error;
    const reader::Record* objects = file.Find("Objects");
    ASSERT_NE(objects, nullptr);
    int curves = 0;
    for (const reader::Record* curve : objects->FindAll("AnimationCurve")) {
        const reader::Record* times = curve->Find("KeyTime");
        const reader::Record* values = curve->Find("KeyValueFloat");
        ASSERT_TRUE(times != nullptr && values != nullptr);
        const std::vector<double>& v = values->mValues[0].mReals;
        // Three translation curves hold the two good keys; rotation and scaling none.
        if (v.size() == 2) {
            ++curves;
            EXPECT_EQ(times->mValues[0].mInts, (std::vector<std::int64_t>{0, 46186158000}));
            EXPECT_TRUE(v[0] >= 1 && v[0] <= 3 && v[1] >= 4 && v[1] <= 6) << v[0] << " " << v[1];
        } else {
            for (const double value : v) {
                EXPECT_TRUE(std::isfinite(value));
            }
            EXPECT_LE(v.size(), 1u);
        }
    }
    EXPECT_EQ(curves, 3);
}

}  // namespace
}  // namespace vkfbx
