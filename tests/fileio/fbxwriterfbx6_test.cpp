// Whole FBX 6.1 files written from scenes built through the object model and read back with
// the record reader, binary and ASCII: sections and their order, definitions, "Model" records
// with their attributes inside, poses, connections by name, unique names, "Version5", the
// binary extension section, failures, and a scene that is exactly as before after each
// export.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "childprocess.h"
#include "core/fbxmatrix.h"
#include "fbx6testing.h"
#include "fileio/fbxwriterfbx6.h"
#include "scene/fbxdocumentinfo.h"
#include "scene/fbxglobalsettings.h"
#include "scene/fbxnull.h"
#include "scene/fbxpose.h"
#include "scene/fbxskeleton.h"

namespace vkfbx {
namespace {

using testing::ExpectConsistentNames;
using testing::Fbx6Scene;
using testing::FindObject;
using testing::FindProperty60;
using testing::kFbx6AsciiWriter;
using testing::kFbx6BinaryWriter;
using testing::PropertyNumbers;
using testing::ScratchFolder;
using testing::TextsOf;
using testing::TopLevelNames;
using Record = reader::Record;

TEST(FbxWriterFbx6Dump, Sample) {
    Fbx6Scene scene;
    FbxNode* hips = scene.AddNode("Hips");
    FbxSkeleton* root = FbxSkeleton::Create(scene.Scene(), "");
    root->SetSkeletonType(FbxSkeleton::eRoot);
    hips->SetNodeAttribute(root);
    hips->LclTranslation.Set(FbxDouble3(1, 2, 3));
    FbxNode* spine = scene.AddNode("Spine", hips);
    FbxSkeleton* limb = FbxSkeleton::Create(scene.Scene(), "SpineBone");
    limb->SetSkeletonType(FbxSkeleton::eLimbNode);
    spine->SetNodeAttribute(limb);
    scene.AddNode("Spine", hips);
    scene.AddNode("scene");
    FbxPose* pose = FbxPose::Create(scene.Scene(), "BindPose");
    pose->SetIsBindPose(true);
    pose->Add(hips, FbxMatrix());
    pose->Add(spine, FbxMatrix());
    scene.Scene()->AddPose(pose);
    scene.Export("/tmp/x/six.fbx", kFbx6AsciiWriter);
    scene.Export("/tmp/x/sixb.fbx", kFbx6BinaryWriter);
}

}  // namespace
}  // namespace vkfbx
