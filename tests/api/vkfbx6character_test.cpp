// A character built through the C calls and exported as FBX 6.1, binary and ASCII, read back
// with the project's record reader: every value the host sent must be in the record tree
// where the 6.1 form keeps it (models with their bones and mesh inside, the pose), and every
// name a record refers to must name an object of the file. No importer on Debian reads 6.1,
// so the record tree is the check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "VelkorFBXNative.h"
#include "fbx6testing.h"
#include "fbxreader.h"
#include "scratchfolder.h"

namespace vkfbx {
namespace {

using reader::Record;
using testing::ExpectConsistentNames;
using testing::FindObject;
using testing::FindProperty60;
using testing::NumbersOf;
using testing::PropertyNumbers;
using testing::TextsOf;

constexpr int kFbx61 = 0;  // the version index of FBX 6.1

// One row per frame, in the order the frames are created. Character keeps the nodes in the same
// order, so index 0 is Hips, 1 Spine, 2 Head and 3 Body throughout.
struct Frame {
    const char* mName;
    // A parent has to stand above its children, since its node is looked up while the table is
    // still being walked.
    int mParent;  // index into the table, -1 for the root
    float mTranslation[3];
    float mRotation[3];
    float mScale[3];
};

// Hips, Spine and Head are bones; Body carries the mesh.
constexpr Frame kFrames[] = {
    {"Hips", -1, {0.0f, 95.5f, 0.25f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}},
    {"Spine", 0, {0.0f, 12.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}},
    {"Head", 1, {0.0f, 20.0f, -1.5f}, {0.0f, 10.0f, 2.5f}, {1.0f, 1.0f, 1.0f}},
    {"Body", -1, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 1.0f}},
};

// The coordinates are sums of powers of two, so they are exact as float and as double and can be
// compared with == after the round trip.
constexpr float kPoints[4][3] = {
    {0.0f, 0.0f, 0.0f}, {1.5f, 0.0f, 0.125f}, {0.0f, 2.0f, -0.25f}, {1.5f, 2.0f, 7.25f}};
// The second normal is not of unit length, so the comparison would also notice an export that
// normalizes.
constexpr float kNormals[4][3] = {
    {0.0f, 0.0f, 1.0f}, {0.0f, 0.5f, 0.5f}, {1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}};
constexpr float kUVs[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
// The y translation that takes each bone back to the origin: Hips stands at 95.5, and Spine at
// 95.5 + 12 = 107.5.
constexpr float kInverseBindY[2] = {-95.5f, -107.5f};
constexpr float kColors[4][4] = {{1.0f, 0.0f, 0.0f, 1.0f},
                                 {0.0f, 1.0f, 0.0f, 0.5f},
                                 {0.0f, 0.0f, 1.0f, 1.0f},
                                 {0.25f, 0.25f, 0.25f, 1.0f}};

// Widening a float to double loses nothing, so the result can be compared exactly with numbers
// read from the file. The caller vouches for pCount readable values.
std::vector<double> Widened(const float* pValues, int pCount) {
    return std::vector<double>(pValues, pValues + pCount);
}

// Joins the rows into the flat list that the file keeps: four points give twelve numbers, x, y, z
// of point 0 first.
std::vector<double> Flattened(const float (*pRows)[3], int pRows_) {
    std::vector<double> values;
    for (int i = 0; i < pRows_; ++i) {
        values.insert(values.end(), pRows[i], pRows[i] + 3);
    }
    return values;
}

// Builds the whole test scene in its constructor, in the order a host would: frames, bones, mesh,
// materials, skin, blend shape and clips. Export then writes it to the path given at the start.
// The object owns the context and disposes of it at the end.
class Character {
public:
    Character(const std::string& pPath, bool pAscii) {
        mContext = VkFbxCreateContext();
        const char* error = nullptr;
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow. The error text is streamed when the call has failed, after the call has
        // filled it.
        EXPECT_TRUE(VkFbxInitializeContext(mContext, pPath.c_str(), kFbx61, pAscii ? 1 : 0, 0,
                                           &error, 1.0f))
            << error;
        for (const Frame& frame : kFrames) {
            VkFbxNode* parent =
                frame.mParent < 0 ? VkFbxGetSceneRootNode(mContext) : mNodes[frame.mParent];
            mNodes.push_back(VkFbxExportSingleFrame(
                mContext, parent, frame.mName, frame.mName, frame.mTranslation[0],
                frame.mTranslation[1], frame.mTranslation[2], frame.mRotation[0],
                frame.mRotation[1], frame.mRotation[2], frame.mScale[0], frame.mScale[1],
                frame.mScale[2]));
        }
        // Neither call names Spine. The first test still expects it as a "LimbNode", so the call
        // for Head has to mark the frames on its path up to Hips as well.
        VkFbxSetJointsNode_CastToBone(mContext, mNodes[0], 100.0f);
        VkFbxSetJointsNode_BoneInPath(mContext, mNodes[2], 100.0f);

        VkFbxMesh* mesh = VkFbxMeshCreateMesh(mContext, mNodes[3]);
        // The count comes first: the loop below fills points 0 to 3 of the four made here.
        VkFbxMeshInitControlPoints(mesh, 4);
        for (int i = 0; i < 4; ++i) {
            VkFbxMeshSetControlPoint(mesh, i, kPoints[i][0], kPoints[i][1], kPoints[i][2]);
        }
        // The elements have to exist before the loop below can add values to them.
        VkFbxMeshCreateElementNormal(mesh);
        VkFbxMeshCreateElementVertexColor(mesh);
        VkFbxMeshCreateElementMaterial(mesh);
        VkFbxMeshCreateDiffuseUV(mesh, 0);
        // The values are added in the order of the control points, one of each kind per point. The
        // mesh test compares the written lists with the tables as a whole, so this order counts.
        for (int i = 0; i < 4; ++i) {
            VkFbxMeshElementNormalAdd(mesh, 0, kNormals[i][0], kNormals[i][1], kNormals[i][2]);
            VkFbxMeshElementVertexColorAdd(mesh, 0, kColors[i][0], kColors[i][1], kColors[i][2],
                                           kColors[i][3]);
            VkFbxMeshElementUVAdd(mesh, 0, kUVs[i][0], kUVs[i][1]);
        }
        // The second argument is the material index of the triangle, the last three are its
        // control points. Both triangles share the edge between points 1 and 2.
        VkFbxMeshAddPolygon(mesh, 0, 0, 1, 2);
        VkFbxMeshAddPolygon(mesh, 1, 2, 1, 3);

        // Triangle 0 wears "Skin" with a diffuse and a normal-map texture, triangle 1 the
        // untextured "Cloth".
        VkFbxPrepareMaterials(mContext, 2, 2);
        // The numbers checked later, 0.75, 0.5, 0.25 and 30, are exact in binary. A value such as
        // 0.1f would not equal the double 0.1 after widening.
        VkFbxMaterial* skin =
            VkFbxCreateMaterial(mContext, "Skin", 0.75f, 0.5f, 0.25f, 0.1f, 0.1f, 0.1f, 0.0f, 0.0f,
                                0.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 30.0f, 0.25f);
        VkFbxMaterial* cloth =
            VkFbxCreateMaterial(mContext, "Cloth", 0.2f, 0.4f, 0.6f, 0.2f, 0.2f, 0.2f, 0.0f, 0.0f,
                                0.0f, 0.2f, 0.2f, 0.2f, 0.0f, 0.0f, 0.0f, 20.0f, 0.0f);
        VkFbxTexture* diffuse = VkFbxCreateTexture(mContext, "maps/skin.png");
        VkFbxTexture* normalMap = VkFbxCreateTexture(mContext, "maps/skin_n.png");
        // The first argument picks the role: the tests look for the texture of slot 0 in
        // "LayerElementTexture" and for that of slot 1 in "LayerElementNormalMapTextures".
        VkFbxLinkTexture(0, diffuse, skin, 0.0f, 0.0f, 1.0f, 1.0f);
        VkFbxLinkTexture(1, normalMap, skin, 0.0f, 0.0f, 1.0f, 1.0f);
        // The order of these two calls gives Skin index 0 and Cloth index 1, the indexes the
        // triangles were given above.
        VkFbxAddMaterialToFrame(mNodes[3], skin);
        VkFbxAddMaterialToFrame(mNodes[3], cloth);

        // Body is skinned to Hips (points 0, 1) and Spine (points 1, 3); its blend shape
        // channel lifts point 3 by 1 and turns its normal.
        VkFbxClusterArray* clusters = VkFbxMeshCreateClusterArray(2);
        // The order of adding numbers the clusters: 0 follows Hips and 1 follows Spine. The weight
        // calls and the bind matrix loop below use these numbers.
        VkFbxMeshAddCluster(clusters, VkFbxMeshCreateCluster(mContext, mNodes[0]));
        VkFbxMeshAddCluster(clusters, VkFbxMeshCreateCluster(mContext, mNodes[1]));
        // The arguments after the array are cluster, point and weight. Point 1 is shared, and its
        // weights 0.75 and 0.25 add up to 1; point 2 gets none.
        VkFbxMeshSetBoneWeight(clusters, 0, 0, 1.0f);
        VkFbxMeshSetBoneWeight(clusters, 0, 1, 0.75f);
        VkFbxMeshSetBoneWeight(clusters, 1, 1, 0.25f);
        VkFbxMeshSetBoneWeight(clusters, 1, 3, 1.0f);
        VkFbxSkinContext* skinContext = VkFbxMeshCreateSkinContext(mContext, mNodes[3]);
        for (int bone = 0; bone < 2; ++bone) {
            float inverseBind[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            // Element 13 is the y translation, as the matrix keeps its translation in elements 12
            // to 14. The rest stays identity, since neither Hips nor its parent is turned and the
            // test checks no more than elements 0 and 13.
            inverseBind[13] = kInverseBindY[bone];
            VkFbxMeshSkinAddCluster(skinContext, clusters, bone, inverseBind);
        }
        VkFbxMeshAddDeformer(skinContext, mesh);
        // The skin is on the mesh by now, so the two working handles can go; the clusters
        // themselves are still expected in the exported file.
        VkFbxMeshDisposeSkinContext(&skinContext);
        VkFbxMeshDisposeClusterArray(&clusters);

        VkFbxMorphContext* morph = VkFbxMorphCreateContext();
        VkFbxMorphInitializeContext(mContext, morph, mNodes[3]);
        VkFbxMorphAddBlendShapeChannel(mContext, morph, "SmileChannel");
        VkFbxMorphAddBlendShapeChannelShape(mContext, morph, "Smile", 100.0f);
        // The target starts as a copy of the mesh's points, so after the next call it differs from
        // the mesh at point 3 alone. Setting the vertex before the copy would lose the change.
        VkFbxMorphCopyBlendShapeControlPoints(morph);
        // The z of point 3 goes from 7.25 to 8.25, which the file is expected to hold as the
        // difference (0, 0, 1).
        VkFbxMorphSetBlendShapeVertex(morph, 3, kPoints[3][0], kPoints[3][1], kPoints[3][2] + 1.0f);
        VkFbxMorphCopyBlendShapeControlPointsNormal(morph);
        VkFbxMorphSetBlendShapeVertexNormal(morph, 3, 0.0f, 0.0f, 1.0f);
        VkFbxMorphDisposeContext(&morph);

        // A clip "Walk" that moves Hips up and turns Spine, and a clip "Default", which is no
        // take of the file.
        VkFbxAnimContext* animation = VkFbxAnimCreateContext(0);
        // The stack prepared last is the one that receives the curves below, so "Walk cycle" has
        // to come second for the keys to land in it.
        VkFbxAnimPrepareStackAndLayer(mContext, animation, "Default");
        VkFbxAnimPrepareStackAndLayer(mContext, animation, "Walk cycle");
        // Loading the curves selects the node that the following key calls write to, so it is
        // repeated for each frame before its keys.
        VkFbxAnimLoadCurves(mNodes[0], animation);
        VkFbxAnimBeginKeyModify(animation);
        // Time in seconds, then x, y and z. Only y changes: 95.5, 97 and back to 95.5, so the y
        // channel is the one the take test reads.
        VkFbxAnimAddTranslationKey(animation, 0.0f, 0.0f, 95.5f, 0.25f);
        VkFbxAnimAddTranslationKey(animation, 0.5f, 0.0f, 97.0f, 0.25f);
        VkFbxAnimAddTranslationKey(animation, 1.5f, 0.0f, 95.5f, 0.25f);
        VkFbxAnimEndKeyModify(animation);
        VkFbxAnimLoadCurves(mNodes[1], animation);
        VkFbxAnimBeginKeyModify(animation);
        // These keys lie within the span of the Hips keys, so they do not widen the take. The y
        // angle goes from 0 to 30 between 0.25 and 1 second.
        VkFbxAnimAddRotationKey(animation, 0.25f, 5.0f, 0.0f, 0.0f);
        VkFbxAnimAddRotationKey(animation, 1.0f, 5.0f, 30.0f, 0.0f);
        VkFbxAnimEndKeyModify(animation);
        // Head gets curves but no key: it has nothing to animate in the take.
        VkFbxAnimLoadCurves(mNodes[2], animation);
        VkFbxAnimBeginKeyModify(animation);
        VkFbxAnimEndKeyModify(animation);
        VkFbxAnimLoadCurves(mNodes[3], animation);
        // The blend shape has to be built before this point. Its one channel is index 0 in the
        // next call.
        EXPECT_EQ(VkFbxAnimGetCurrentBlendShapeChannelCount(animation, mNodes[3]), 1);
        VkFbxAnimBeginBlendShapeAnimCurve(animation, 0);
        VkFbxAnimAddBlendShapeKeyframe(animation, 0.0f, 0.0f);
        VkFbxAnimAddBlendShapeKeyframe(animation, 1.0f, 100.0f);
        VkFbxAnimEndBlendShapeAnimCurve(animation);
        // The curves outlive this handle: Export runs later and still has to write them.
        VkFbxAnimDisposeContext(&animation);
    }
    ~Character() { VkFbxDisposeContext(&mContext); }
    // A copy would hold the same context, and the two destructors would dispose of it twice.
    Character(const Character&) = delete;
    Character& operator=(const Character&) = delete;

    // Records a failure with the library's own error text and also returns the result, so that the
    // caller can check it as well.
    bool Export() {
        const bool exported = VkFbxExportScene(mContext);
        EXPECT_TRUE(exported) << VkFbxGetExportErrorText(mContext);
        return exported;
    }

private:
    VkFbxContext* mContext = nullptr;
    std::vector<VkFbxNode*> mNodes;
};

// Looks up a child that the test requires. A missing one is recorded as a failure under its name
// and gives null, and a null parent is accepted, so calls can be nested: Child(Child(a, "B"), "C")
// reports both levels instead of crashing on the first.
const Record* Child(const Record* pRecord, const char* pName) {
    EXPECT_NE(pRecord, nullptr);
    const Record* child = pRecord != nullptr ? pRecord->Find(pName) : nullptr;
    EXPECT_NE(child, nullptr) << pName;
    return child;
}

// Runs each test once per encoding; the parameter is true for ASCII and false for binary. Every
// call of ExportCharacter builds and writes the character anew, so no test depends on another.
class Fbx6CharacterTest : public ::testing::TestWithParam<bool> {
protected:
    reader::File ExportCharacter() {
        const std::string path = mScratch.File("character.fbx");
        Character character(path, GetParam());
        EXPECT_TRUE(character.Export());
        // The file is read while the character still exists, so Export alone has to leave a
        // complete file behind, without help from the disposal of the context.
        return testing::ReadBack(path);
    }
    testing::ScratchFolder mScratch;
};

TEST_P(Fbx6CharacterTest, FramesCarryTheHostsTransformsAndBones) {
    const reader::File file = ExportCharacter();
    EXPECT_EQ(file.mVersion, 6100u);
    ExpectConsistentNames(file);
    // "Definitions" starts with the models, then the materials, textures and videos.
    std::vector<std::string> types;
    for (const Record* type : file.Find("Definitions")->FindAll("ObjectType")) {
        types.push_back(type->mValues.at(0).Text());
    }
    // Guards the slice of four below, which would run past the end of a shorter list.
    ASSERT_GE(types.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(types.begin(), types.begin() + 4),
              (std::vector<std::string>{"Model", "Material", "Texture", "Video"}));
    for (const Frame& frame : kFrames) {
        // Names the frame in the failure output, as the checks are the same for the four rows.
        SCOPED_TRACE(frame.mName);
        const Record* model = FindObject(file, std::string("Model::") + frame.mName);
        ASSERT_NE(model, nullptr);
        // The values are compared even where they are zero or one, so the transform of Body, for
        // example, must be written out and not left to a default.
        EXPECT_EQ(PropertyNumbers(*model, "Lcl Translation"), Widened(frame.mTranslation, 3));
        EXPECT_EQ(PropertyNumbers(*model, "Lcl Rotation"), Widened(frame.mRotation, 3));
        EXPECT_EQ(PropertyNumbers(*model, "Lcl Scaling"), Widened(frame.mScale, 3));
    }
    // Spine is in the list although the host never marked it directly; see the two bone calls in
    // Character.
    for (const char* bone : {"Model::Hips", "Model::Spine", "Model::Head"}) {
        const Record* model = FindObject(file, bone);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->mValues.at(1).Text(), "LimbNode");
        EXPECT_EQ(TextsOf(*Child(model, "TypeFlags")), std::vector<std::string>{"Skeleton"});
        EXPECT_NE(model->Find("NodeAttributeName"), nullptr);
    }
    // Parents as the host gave them.
    std::vector<std::vector<std::string>> links;
    for (const Record& c : file.Find("Connections")->mChildren) {
        links.push_back(TextsOf(c));
    }
    // Order counts here as well as content: the two frames under the root come first, then Spine
    // and Head. The table order differs, with Body last.
    const std::vector<std::vector<std::string>> expected = {
        {"OO", "Model::Hips", "Model::Scene"},
        {"OO", "Model::Body", "Model::Scene"},
        {"OO", "Model::Spine", "Model::Hips"},
        {"OO", "Model::Head", "Model::Spine"},
    };
    // The frame links come first; the material and texture links follow them.
    ASSERT_GE(links.size(), expected.size());
    EXPECT_EQ(std::vector<std::vector<std::string>>(
                  links.begin(), links.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);

    // The pose holds every frame's global matrix: Head's translation is the sum along its
    // chain only where no rotation turns it, so check the root and the mesh frame.
    const Record* pose = FindObject(file, "Pose::BindPose");
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(Child(pose, "NbPoseNodes")->mValues.at(0).mInt, 4);
    const std::vector<const Record*> entries = pose->FindAll("PoseNode");
    // The entries follow the table, so 0 is Hips and 3 is Body; the check guards both indexes.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(Child(entries[0], "Node")->mValues.at(0).Text(), "Model::Hips");
    const std::vector<double> hips = NumbersOf(Child(entries[0], "Matrix"));
    ASSERT_EQ(hips.size(), 16u);
    // Elements 12 to 15 are the last row of the matrix. Hips hangs on the root, so its global
    // translation is its local one: 0, 95.5, 0.25.
    EXPECT_EQ(std::vector<double>(hips.begin() + 12, hips.end()),
              (std::vector<double>{0.0, 95.5, 0.25, 1.0}));
    const std::vector<double> body = NumbersOf(Child(entries[3], "Matrix"));
    ASSERT_EQ(body.size(), 16u);
    // Element 5 is row 1, column 1. Body has no rotation and no parent frame, so its scale of 2
    // appears there unchanged.
    EXPECT_EQ(body[5], 2.0);  // the y scale of Body
}

TEST_P(Fbx6CharacterTest, TheMeshCarriesTheHostsVerticesTrianglesAndElements) {
    const reader::File file = ExportCharacter();
    const Record* body = FindObject(file, "Model::Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mValues.at(1).Text(), "Mesh");
    // Names are unique across all kinds in the 6.1 form: the mesh named like its frame gets
    // the counter.
    EXPECT_EQ(Child(body, "NodeAttributeName")->mValues.at(0).Text(), "Geometry::Body_ncl1_1");
    // Twelve numbers in control point order, as the host set them, with no scale of the frame
    // applied.
    EXPECT_EQ(NumbersOf(Child(body, "Vertices")), Flattened(kPoints, 4));
    // The last index of a polygon is stored as -(index) - 1 to mark its end: triangle 0, 1, 2
    // becomes 0, 1, -3, and triangle 2, 1, 3 becomes 2, 1, -4.
    EXPECT_EQ(NumbersOf(Child(body, "PolygonVertexIndex")),
              (std::vector<double>{0, 1, -3, 2, 1, -4}));
    EXPECT_EQ(NumbersOf(Child(Child(body, "LayerElementNormal"), "Normals")),
              Flattened(kNormals, 4));
    std::vector<double> colors;
    for (const auto& color : kColors) {
        // An array of four floats decays to a pointer, so color and color + 4 bound one row; the
        // UV loop below does the same with two.
        colors.insert(colors.end(), color, color + 4);
    }
    EXPECT_EQ(NumbersOf(Child(Child(body, "LayerElementColor"), "Colors")), colors);
    const Record* uv = Child(body, "LayerElementUV");
    // The UV element was created with index 0, which shows in its name.
    EXPECT_EQ(Child(uv, "Name")->mValues.at(0).Text(), "UV0");
    std::vector<double> uvs;
    for (const auto& value : kUVs) {
        uvs.insert(uvs.end(), value, value + 2);
    }
    EXPECT_EQ(NumbersOf(Child(uv, "UV")), uvs);
    // One material index per triangle, in the order the polygons were added.
    EXPECT_EQ(NumbersOf(Child(Child(body, "LayerElementMaterial"), "Materials")),
              (std::vector<double>{0, 1}));
    // The mesh is no object of its own.
    EXPECT_EQ(FindObject(file, "Geometry::Body"), nullptr);
}

TEST_P(Fbx6CharacterTest, MaterialsAndTexturesTravelAsRecordsAndTextureElements) {
    const reader::File file = ExportCharacter();
    ExpectConsistentNames(file);
    const Record* skin = FindObject(file, "Material::Skin");
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(Child(skin, "Version")->mValues.at(0).mInt, 102);
    EXPECT_EQ(Child(skin, "ShadingModel")->mValues.at(0).Text(), "phong");
    // The values older readers read, next to the channels.
    EXPECT_EQ(PropertyNumbers(*skin, "Diffuse"), (std::vector<double>{0.75, 0.5, 0.25}));
    EXPECT_EQ(PropertyNumbers(*skin, "DiffuseColor"), (std::vector<double>{0.75, 0.5, 0.25}));
    // The last argument given for Skin, 0.25.
    EXPECT_EQ(PropertyNumbers(*skin, "TransparencyFactor"), (std::vector<double>{0.25}));
    // Checks that a single number is there without fixing its value.
    EXPECT_EQ(PropertyNumbers(*skin, "Opacity").size(), 1u);
    EXPECT_EQ(PropertyNumbers(*skin, "Shininess"), (std::vector<double>{30.0}));
    ASSERT_NE(FindObject(file, "Material::Cloth"), nullptr);

    const Record* objects = file.Find("Objects");
    std::vector<const Record*> textures = objects->FindAll("Texture");
    // Guards textures[0] and textures[1] below.
    ASSERT_EQ(textures.size(), 2u);
    std::vector<std::string> fileNames;
    for (const Record* texture : textures) {
        fileNames.push_back(Child(texture, "FileName")->mValues.at(0).Text());
        EXPECT_EQ(Child(texture, "Version")->mValues.at(0).mInt, 202);
    }
    // A search is used because the stored path may have a folder in front. "maps/skin.png" does
    // not occur in "maps/skin_n.png", so the two lines also check the order of the textures.
    EXPECT_NE(fileNames[0].find("maps/skin.png"), std::string::npos) << fileNames[0];
    EXPECT_NE(fileNames[1].find("maps/skin_n.png"), std::string::npos) << fileNames[1];
    // One video for each of the two textures.
    EXPECT_EQ(objects->FindAll("Video").size(), 2u);

    // Triangle 0 shows the diffuse texture (the first texture of the node), triangle 1 none.
    const Record* body = FindObject(file, "Model::Body");
    ASSERT_NE(body, nullptr);
    const Record* diffuse = Child(body, "LayerElementTexture");
    EXPECT_EQ(Child(diffuse, "MappingInformationType")->mValues.at(0).Text(), "ByPolygon");
    EXPECT_EQ(Child(diffuse, "ReferenceInformationType")->mValues.at(0).Text(), "IndexToDirect");
    EXPECT_EQ(Child(diffuse, "BlendMode")->mValues.at(0).Text(), "Normal");
    EXPECT_EQ(Child(diffuse, "TextureAlpha")->mValues.at(0).mReal, 1.0);
    // One entry per triangle: triangle 0 wears Skin and shows texture 0, triangle 1 wears Cloth
    // and gets -1, which stands for no texture.
    EXPECT_EQ(NumbersOf(Child(diffuse, "TextureId")), (std::vector<double>{0, -1}));
    const Record* normalMap = Child(body, "LayerElementNormalMapTextures");
    // The index counts through the textures of the node, not those of this element, so the normal
    // map is 1 here.
    EXPECT_EQ(NumbersOf(Child(normalMap, "TextureId")), (std::vector<double>{1, -1}));

    // The textures hang on the node for the write; nothing links them to the channels.
    std::vector<std::vector<std::string>> links;
    for (const Record& c : file.Find("Connections")->mChildren) {
        links.push_back(TextsOf(c));
        // "OP" links an object to a property. None may occur, as the textures are linked to the
        // model itself.
        EXPECT_NE(links.back().at(0), "OP") << links.back().at(1);
    }
    // The name comes from the record because the host gave file paths, not texture names.
    const std::string diffuseName = textures[0]->mValues.at(0).Text();
    EXPECT_NE(std::find(links.begin(), links.end(),
                        std::vector<std::string>{"OO", diffuseName, "Model::Body"}),
              links.end());
    EXPECT_NE(std::find(links.begin(), links.end(),
                        std::vector<std::string>{"OO", "Material::Skin", "Model::Body"}),
              links.end());
}

TEST_P(Fbx6CharacterTest, SkinAndBlendShapeCarryTheHostsWeightsMatricesAndTargets) {
    const reader::File file = ExportCharacter();
    ExpectConsistentNames(file);
    ASSERT_NE(FindObject(file, "Deformer::Skin Body"), nullptr);
    // One row per cluster, with the points and weights set in Character and the matching bind
    // translation.
    const struct {
        const char* mName;
        std::vector<double> mIndexes;
        std::vector<double> mWeights;
        double mInverseBindY;
    } expected[] = {{"SubDeformer::HipsCluster", {0, 1}, {1.0, 0.75}, kInverseBindY[0]},
                    {"SubDeformer::SpineCluster", {1, 3}, {0.25, 1.0}, kInverseBindY[1]}};
    for (const auto& cluster : expected) {
        SCOPED_TRACE(cluster.mName);
        const Record* record = FindObject(file, cluster.mName);
        ASSERT_NE(record, nullptr);
        // The weights are exact in binary and compared with ==; the matrix below gets a small
        // tolerance for rounding.
        EXPECT_EQ(NumbersOf(Child(record, "Indexes")), cluster.mIndexes);
        EXPECT_EQ(NumbersOf(Child(record, "Weights")), cluster.mWeights);
        // "Transform" is the inverse bind matrix the host gave.
        const std::vector<double> transform = NumbersOf(Child(record, "Transform"));
        ASSERT_EQ(transform.size(), 16u);
        EXPECT_NEAR(transform[13], cluster.mInverseBindY, 1e-9);
        EXPECT_NEAR(transform[0], 1.0, 1e-12);
    }
    const Record* body = FindObject(file, "Model::Body");
    ASSERT_NE(body, nullptr);
    const Record* shape = Child(body, "Shape");
    // The record is named after the target shape, not after its channel "SmileChannel".
    EXPECT_EQ(shape->mValues.at(0).Text(), "Smile");
    // The shape lists just the points that differ from the mesh. Points 0, 1 and 2 were copied
    // unchanged and drop out.
    EXPECT_EQ(NumbersOf(Child(shape, "Indexes")), (std::vector<double>{3}));
    // Differences from the mesh, not positions: 8.25 - 7.25 = 1 in z for point 3.
    EXPECT_EQ(NumbersOf(Child(shape, "Vertices")), (std::vector<double>{0, 0, 1}));
    // The mesh normal of point 3 is (0, -1, 0), the target's (0, 0, 1).
    EXPECT_EQ(NumbersOf(Child(shape, "Normals")), (std::vector<double>{0, 1, 1}));
    // The blend shape and its channel are no objects of the 6.1 form.
    EXPECT_EQ(FindObject(file, "Deformer::BodyBlendShape"), nullptr);
    EXPECT_EQ(FindObject(file, "SubDeformer::SmileChannel"), nullptr);
}

// A character value: 'C' in binary, a bare word in ASCII.
std::string CharacterOf(const reader::Value& pValue) {
    // The two encodings deliver a letter differently: as a number holding its code or as text.
    // Both become a string, so KeysOf can check them the same way.
    return pValue.mType == 'C' ? std::string(1, static_cast<char>(pValue.mInt)) : pValue.mBytes;
}

// The values of a "Key" list: per key its time, value and letters 'U', 'a', 'n'.
struct Key {
    std::int64_t mTime;
    double mValue;
};
// Cuts the flat value list into groups of five, so 15 values give 3 keys, and checks the three
// letters of each group on the way. A null channel or a missing list records a failure and gives
// an empty result; callers check the count before they index into it.
std::vector<Key> KeysOf(const Record* pChannel) {
    std::vector<Key> keys;
    const Record* list = pChannel != nullptr ? pChannel->Find("Key") : nullptr;
    EXPECT_NE(list, nullptr);
    if (list == nullptr) {
        return keys;
    }
    const std::vector<reader::Value>& values = list->mValues;
    EXPECT_EQ(values.size() % 5, 0u);
    // The bound i + 4 keeps an incomplete last group from being read; the check above has already
    // reported it.
    for (std::size_t i = 0; i + 4 < values.size(); i += 5) {
        keys.push_back({values[i].mInt, values[i + 1].mReal});
        EXPECT_EQ(CharacterOf(values[i + 2]), "U");
        EXPECT_EQ(CharacterOf(values[i + 3]), "a");
        EXPECT_EQ(CharacterOf(values[i + 4]), "n");
    }
    return keys;
}

// Searches the direct "Channel" children for one with the given name and returns the first match.
// A null parent or a missing name records a failure and gives null, which KeysOf and this function
// accept, so lookups can be nested.
const Record* ChannelNamed(const Record* pParent, const std::string& pName) {
    EXPECT_NE(pParent, nullptr);
    if (pParent != nullptr) {
        for (const Record* channel : pParent->FindAll("Channel")) {
            if (channel->mValues.at(0).Text() == pName) {
                return channel;
            }
        }
    }
    ADD_FAILURE() << "no channel " << pName;
    return nullptr;
}

// The time unit of FBX files. It divides evenly by 2 and by 4, so the key times used here, such as
// a quarter second at 11546539500 ticks, are whole numbers.
constexpr std::int64_t kTicksPerSecond = 46186158000;

TEST_P(Fbx6CharacterTest, ClipsAreTakesWithLegacyKeyLists) {
    const reader::File file = ExportCharacter();
    const Record* takes = file.Find("Takes");
    ASSERT_NE(takes, nullptr);
    // "Default" writes no take.
    const std::vector<const Record*> takeRecords = takes->FindAll("Take");
    ASSERT_EQ(takeRecords.size(), 1u);
    const Record* take = takeRecords[0];
    EXPECT_EQ(take->mValues.at(0).Text(), "Walk cycle");
    // The file name is built from the clip name, with the space turned into an underscore.
    EXPECT_EQ(Child(take, "FileName")->mValues.at(0).Text(), "Walk_cycle.tak");
    // The span of the keys: 0 to 1.5 seconds, in the file's ticks.
    const std::vector<double> local = NumbersOf(Child(take, "LocalTime"));
    // Guards the two values read below. The ticks are compared as integers, the vector serves for
    // the size and for comparing spans.
    ASSERT_EQ(local.size(), 2u);
    EXPECT_EQ(Child(take, "LocalTime")->mValues.at(0).mInt, 0);
    // Multiplied before dividing, as 3 / 2 alone would be 1 in integers: 69279237000 ticks. The
    // last Hips key sets this end; Spine and Body finish at 1 second.
    EXPECT_EQ(Child(take, "LocalTime")->mValues.at(1).mInt, kTicksPerSecond * 3 / 2);
    EXPECT_EQ(NumbersOf(Child(take, "ReferenceTime")), local);

    // Only the keyed frames have records.
    std::vector<std::string> animated;
    for (const Record* model : take->FindAll("Model")) {
        animated.push_back(model->mValues.at(0).Text());
    }
    // Head is absent because its curves got no key, and Body is present through its blend shape
    // weight. The lookups by index 0, 1 and 2 below rely on this order.
    EXPECT_EQ(animated, (std::vector<std::string>{"Model::Hips", "Model::Spine", "Model::Body"}));

    const Record* hips = take->FindAll("Model")[0];
    EXPECT_EQ(Child(hips, "Version")->mValues.at(0).mReal, 1.1);
    const Record* transform = ChannelNamed(hips, "Transform");
    // Translation, rotation, scaling: the order readers of the form expect.
    std::vector<std::string> parts;
    for (const Record* part : transform->FindAll("Channel")) {
        parts.push_back(part->mValues.at(0).Text());
    }
    EXPECT_EQ(parts, (std::vector<std::string>{"T", "R", "S"}));
    const Record* translation = ChannelNamed(transform, "T");
    ASSERT_NE(translation, nullptr);
    // The translation channel carries 1 here and the rotation channel further down carries 2.
    EXPECT_EQ(Child(translation, "LayerType")->mValues.at(0).mInt, 1);
    const Record* y = ChannelNamed(translation, "Y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(Child(y, "KeyVer")->mValues.at(0).mInt, 4005);
    // The count stored next to the list has to agree with the number of keys read from it.
    EXPECT_EQ(Child(y, "KeyCount")->mValues.at(0).mInt, 3);
    const std::vector<Key> keys = KeysOf(y);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].mTime, 0);
    EXPECT_EQ(keys[1].mTime, kTicksPerSecond / 2);
    EXPECT_EQ(keys[2].mTime, kTicksPerSecond * 3 / 2);
    EXPECT_EQ(keys[0].mValue, 95.5);
    EXPECT_EQ(keys[1].mValue, 97.0);
    EXPECT_EQ(keys[2].mValue, 95.5);
    EXPECT_NE(y->Find("Color"), nullptr);

    const Record* spine = take->FindAll("Model")[1];
    const Record* rotation = ChannelNamed(ChannelNamed(spine, "Transform"), "R");
    ASSERT_NE(rotation, nullptr);
    EXPECT_EQ(Child(rotation, "LayerType")->mValues.at(0).mInt, 2);
    // The y angle is the one that changes. Its first key lies at a quarter second, so the times
    // are those of the keys and not shifted to the start of the take.
    const std::vector<Key> turn = KeysOf(ChannelNamed(rotation, "Y"));
    ASSERT_EQ(turn.size(), 2u);
    EXPECT_EQ(turn[0].mTime, kTicksPerSecond / 4);
    EXPECT_EQ(turn[1].mValue, 30.0);

    // The blend shape weight curve is a channel of the mesh, named after its target.
    const Record* body = take->FindAll("Model")[2];
    // The channel hangs directly on the model, beside "Transform" and not inside it.
    const Record* smile = ChannelNamed(body, "Smile");
    ASSERT_NE(smile, nullptr);
    const std::vector<Key> weights = KeysOf(smile);
    ASSERT_EQ(weights.size(), 2u);
    // The weight reaches 100 at 1 second, as the host set it.
    EXPECT_EQ(weights[1].mTime, kTicksPerSecond);
    EXPECT_EQ(weights[1].mValue, 100.0);

    // The animated property is flagged so in the model ("A+"); one that could be animated but
    // is not keeps "A".
    const Record* hipsModel = FindObject(file, "Model::Hips");
    ASSERT_NE(hipsModel, nullptr);
    const Record* animatedTranslation = FindProperty60(*hipsModel, "Lcl Translation");
    ASSERT_NE(animatedTranslation, nullptr);
    // Value 2 of a property record holds its flags, after the name and the type.
    EXPECT_EQ(animatedTranslation->mValues.at(2).Text(), "A+");
    const Record* visibility = FindProperty60(*hipsModel, "Visibility");
    ASSERT_NE(visibility, nullptr);
    EXPECT_EQ(visibility->mValues.at(2).Text(), "A");

    // No animation object is an object of the file.
    for (const Record& record : file.Find("Objects")->mChildren) {
        EXPECT_EQ(record.mName.find("Animation"), std::string::npos) << record.mName;
    }
    // The parameter is false for binary. There the second section ends with a record that has its
    // own "Takes", and this summary has to agree with the take in name and span.
    if (!GetParam()) {
        const Record* summaryTakes = file.mSections.at(1).mRecords.back().Find("Takes");
        ASSERT_NE(summaryTakes, nullptr);
        const Record* summaryTake = Child(summaryTakes, "Take");
        EXPECT_EQ(summaryTake->mValues.at(0).Text(), "Walk cycle");
        EXPECT_EQ(NumbersOf(Child(summaryTake, "LocalTime")), local);
    }
}

// A mesh of one triangle names its texture for the whole mesh ("AllSame", one index), as
// readers of the form expect of a single polygon; two triangles name theirs by polygon.
TEST_P(Fbx6CharacterTest, AOneTriangleMeshNamesItsTextureForTheWholeMesh) {
    // Builds its own small scene, because the character's mesh has two triangles and so takes the
    // "ByPolygon" form.
    const std::string path = mScratch.File("one_triangle.fbx");
    VkFbxContext* context = VkFbxCreateContext();
    ASSERT_TRUE(VkFbxInitializeContext(context, path.c_str(), kFbx61, GetParam() ? 1 : 0, 0,
                                       nullptr, 1.0f));
    VkFbxNode* frame = VkFbxExportSingleFrame(context, VkFbxGetSceneRootNode(context), "Patch",
                                              "Patch", 0, 0, 0, 0, 0, 0, 1, 1, 1);
    VkFbxMesh* mesh = VkFbxMeshCreateMesh(context, frame);
    VkFbxMeshInitControlPoints(mesh, 3);
    VkFbxMeshCreateElementMaterial(mesh);
    VkFbxMeshCreateDiffuseUV(mesh, 0);
    for (int i = 0; i < 3; ++i) {
        // Gives the points (0, 0), (1, 1) and (2, 0); the i % 2 keeps them off one line, so the
        // triangle has an area.
        VkFbxMeshSetControlPoint(mesh, i, static_cast<float>(i), static_cast<float>(i % 2), 0);
        VkFbxMeshElementUVAdd(mesh, 0, static_cast<float>(i), 0);
    }
    VkFbxMeshAddPolygon(mesh, 0, 0, 1, 2);
    VkFbxMaterial* material =
        VkFbxCreateMaterial(context, "Paint", 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0);
    VkFbxLinkTexture(0, VkFbxCreateTexture(context, "maps/paint.png"), material, 0, 0, 1, 1);
    VkFbxAddMaterialToFrame(frame, material);
    ASSERT_TRUE(VkFbxExportScene(context)) << VkFbxGetExportErrorText(context);
    // The context is no longer needed once the file is written; the rest of the test works on the
    // file alone.
    VkFbxDisposeContext(&context);

    const reader::File file = testing::ReadBack(path);
    ExpectConsistentNames(file);
    const Record* texture = Child(FindObject(file, "Model::Patch"), "LayerElementTexture");
    EXPECT_EQ(Child(texture, "MappingInformationType")->mValues.at(0).Text(), "AllSame");
    // A single index stands for the whole mesh, where the two-triangle mesh has one entry per
    // polygon.
    EXPECT_EQ(NumbersOf(Child(texture, "TextureId")), (std::vector<double>{0}));
}

// Runs the tests above for both encodings. The function turns the parameter into the suffix of the
// test name, so a failure shows whether the binary or the ASCII file was at fault.
INSTANTIATE_TEST_SUITE_P(Encodings, Fbx6CharacterTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& pInfo) {
                             return std::string(pInfo.param ? "ascii" : "binary");
                         });

}  // namespace
}  // namespace vkfbx
