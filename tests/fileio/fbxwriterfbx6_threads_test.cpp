// FBX 6.1 exports of different contexts share no state: the scene preparation (renaming,
// hidden objects and properties, and their undo) lives in each writer, so two scenes exported
// at the same time on two threads give exactly the files a single export gives.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "fbx6testing.h"
#include "scene/animation/fbxanimcurve.h"
#include "scene/animation/fbxanimlayer.h"
#include "scene/animation/fbxanimstack.h"
#include "scene/fbxskeleton.h"
#include "scene/geometry/fbxlayerelementmaterial.h"
#include "scene/geometry/fbxmesh.h"
#include "scene/shading/fbxfiletexture.h"
#include "scene/shading/fbxsurfacephong.h"

namespace vkfbx {
namespace {

using testing::Fbx6Scene;

// Duplicate names in both scenes, so that both preparations rename at the same time, and a
// texture and a clip, which the preparation moves and hides.
void BuildScene(Fbx6Scene& pScene, int pNodes) {
    FbxNode* parent = nullptr;
    for (int i = 0; i < pNodes; ++i) {
        FbxNode* node = pScene.AddNode(i % 3 == 0 ? "Joint" : "scene", parent);
        FbxSkeleton* bone = FbxSkeleton::Create(pScene.Scene(), "");
        bone->SetSkeletonType(i == 0 ? FbxSkeleton::eRoot : FbxSkeleton::eLimbNode);
        node->SetNodeAttribute(bone);
        node->LclTranslation.Set(FbxDouble3(i, 2.0 * i, 0.5));
        parent = i % 7 == 6 ? nullptr : node;
    }
    // A textured mesh, whose texture the preparation moves, and a keyed clip.
    FbxNode* body = pScene.AddNode("scene");
    FbxMesh* mesh = FbxMesh::Create(pScene.Scene(), "Joint");
    mesh->InitControlPoints(3);
    FbxLayerElementMaterial* materials = mesh->CreateElementMaterial();
    materials->SetMappingMode(FbxLayerElement::eByPolygon);
    materials->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    mesh->BeginPolygon(0);
    for (int corner = 0; corner < 3; ++corner) {
        mesh->AddPolygon(corner);
    }
    mesh->EndPolygon();
    body->SetNodeAttribute(mesh);
    FbxSurfacePhong* material = FbxSurfacePhong::Create(pScene.Scene(), "Joint");
    FbxFileTexture* texture = FbxFileTexture::Create(pScene.Scene(), "scene");
    texture->SetFileName("maps/joint.png");
    material->Diffuse.ConnectSrcObject(texture);
    body->AddMaterial(material);
    FbxAnimStack* stack = FbxAnimStack::Create(pScene.Scene(), "Take");
    FbxAnimLayer* layer = FbxAnimLayer::Create(pScene.Scene(), "Base Layer");
    stack->AddMember(layer);
    FbxAnimCurve* curve =
        pScene.Root()->GetChild(0)->LclTranslation.GetCurve(layer, "Lcl Translation", "X", true);
    for (int key = 0; key < pNodes / 10; ++key) {
        FbxTime time;
        time.SetSecondDouble(key * 0.5);
        curve->KeySetValue(curve->KeyAdd(time), static_cast<float>(key));
    }
}

TEST(FbxWriterFbx6Threads, ConcurrentExportsMatchASingleExport) {
    testing::ScratchFolder scratch;
    for (const int writer : {testing::kFbx6BinaryWriter, testing::kFbx6AsciiWriter}) {
        std::vector<std::string> references;
        // The file names are part of the files ("DocumentUrl"), so each thread writes where
        // its reference was written.
        for (int t = 0; t < 2; ++t) {
            Fbx6Scene scene;
            BuildScene(scene, t == 0 ? 40 : 60);
            const std::string path = scratch.File("thread" + std::to_string(t) + ".fbx");
            ASSERT_EQ(scene.Export(path, writer), "");
            references.push_back(testing::ReadBytes(path));
        }

        constexpr int kRounds = 4;
        std::vector<std::string> results(2);
        std::vector<std::string> errors(2);
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t) {
            threads.emplace_back([&, t] {
                Fbx6Scene scene;
                BuildScene(scene, t == 0 ? 40 : 60);
                const std::string path = scratch.File("thread" + std::to_string(t) + ".fbx");
                for (int round = 0; round < kRounds; ++round) {
                    const std::string error = scene.Export(path, writer);
                    if (!error.empty()) {
                        errors[t] = error;
                    }
                }
                results[t] = testing::ReadBytes(path);
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (int t = 0; t < 2; ++t) {
            EXPECT_EQ(errors[t], "") << t;
            EXPECT_EQ(results[t], references[static_cast<std::size_t>(t)]) << t;
        }
    }
}

}  // namespace
}  // namespace vkfbx
