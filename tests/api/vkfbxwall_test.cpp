// The wall of the C interface: what each form of Guarded gives back and undoes, and, with
// allocation failures injected at every allocation a call makes in turn, that a call that
// fails leaves the scene, the pose, the lists and the frame-path set as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "VelkorFBXNative.h"
#include "api/vkfbxcontext.h"
#include "api/vkfbxwall.h"
#include "scene/fbxnode.h"
#include "scene/fbxpose.h"
#include "scene/fbxscene.h"

namespace {

// Allocations left before the next one fails; negative: none fails. Only the calls under
// test arm it, on the test's own thread.
long gAllocationsBeforeFailure = -1;

void* Allocate(std::size_t pSize) {
    if (gAllocationsBeforeFailure == 0) {
        gAllocationsBeforeFailure = -1;
        throw std::bad_alloc();
    }
    if (gAllocationsBeforeFailure > 0) {
        --gAllocationsBeforeFailure;
    }
    if (void* memory = std::malloc(pSize != 0 ? pSize : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t pSize) {
    return Allocate(pSize);
}
void* operator new[](std::size_t pSize) {
    return Allocate(pSize);
}
void operator delete(void* pMemory) noexcept {
    std::free(pMemory);
}
void operator delete[](void* pMemory) noexcept {
    std::free(pMemory);
}
void operator delete(void* pMemory, std::size_t) noexcept {
    std::free(pMemory);
}
void operator delete[](void* pMemory, std::size_t) noexcept {
    std::free(pMemory);
}

// An object (or a manager) whose construction runs out of memory part way is not given back
// by the object model: its allocation and what it had made so far stay behind. That is the
// object model's creation, not the undo of the calls tested here, so the leak checker leaves
// out what creation allocated.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:vkfbx::FbxManager::CreateNewObjectFromClassId\n"
           "leak:vkfbx::FbxManager::Create\n";
}

namespace vkfbx {
namespace {

enum class EThrow { eNothing, eBadAlloc, eOther };

void Throw(EThrow pThrow) {
    if (pThrow == EThrow::eBadAlloc) {
        throw std::bad_alloc();
    }
    if (pThrow == EThrow::eOther) {
        throw std::runtime_error("body");
    }
}

struct WallCase {
    EThrow bodyThrows;
    bool undoThrows;
    int expectedResult;
    int expectedUndoCalls;
    const char* expectedWhy;  // GuardedOr's failure text; null when the body succeeds.
};

TEST(GuardedTest, FormsGiveTheBodysValueOrTheFailureAndUndoOnlyAfterAThrow) {
    const WallCase cases[] = {
        {EThrow::eNothing, false, 7, 0, nullptr},    {EThrow::eNothing, true, 7, 0, nullptr},
        {EThrow::eBadAlloc, false, -1, 1, "memory"}, {EThrow::eOther, false, -1, 1, "other"},
        {EThrow::eOther, true, -1, 1, "other"},
    };
    for (const WallCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.bodyThrows) * 10 + (c.undoThrows ? 1 : 0));
        int undoCalls = 0;
        auto body = [&] {
            Throw(c.bodyThrows);
            return 7;
        };
        auto undo = [&] {
            ++undoCalls;
            if (c.undoThrows) {
                throw std::runtime_error("undo");
            }
        };
        EXPECT_EQ(Guarded(-1, body), c.expectedResult);
        EXPECT_EQ(Guarded(-1, body, undo), c.expectedResult);
        EXPECT_EQ(undoCalls, c.expectedUndoCalls);

        undoCalls = 0;
        bool finished = false;
        GuardedWithUndo(
            [&] {
                Throw(c.bodyThrows);
                finished = true;
            },
            undo);
        EXPECT_EQ(finished, c.bodyThrows == EThrow::eNothing);
        EXPECT_EQ(undoCalls, c.expectedUndoCalls);

        std::string why;
        const int result = GuardedOr(body, [&](EWallFailure pWhy) {
            why = pWhy == EWallFailure::eOutOfMemory ? "memory" : "other";
            return -1;
        });
        EXPECT_EQ(result, c.expectedResult);
        EXPECT_EQ(why, c.expectedWhy != nullptr ? c.expectedWhy : "");
    }
}

TEST(GuardedTest, AFailureHandlerThatThrowsGivesTheZeroValue) {
    const int result = GuardedOr([]() -> int { throw std::runtime_error("body"); },
                                 [](EWallFailure) -> int { throw std::runtime_error("handler"); });
    EXPECT_EQ(result, 0);
}

// What a call may change, taken before and after a failed call.
struct ContextState {
    int sceneMembers;
    int rootChildren;
    int poseEntries;
    std::size_t textures;
    std::size_t materials;
    std::size_t framePaths;
    bool operator==(const ContextState&) const = default;
};

ContextState StateOf(const VkFbxContext& pContext) {
    return {pContext.pScene->GetMemberCount(),
            pContext.pScene->GetRootNode()->GetChildCount(false),
            pContext.pBindPose->GetCount(),
            pContext.pTextures != nullptr ? pContext.pTextures->size() : 0,
            pContext.pMaterials != nullptr ? pContext.pMaterials->size() : 0,
            pContext.framePaths.size()};
}

struct CallCase {
    const char* name;
    // Makes the call; true when it reports success.
    bool (*call)(VkFbxContext* pContext);
};

VkFbxNode* Root(VkFbxContext* pContext) {
    return VkFbxGetSceneRootNode(pContext);
}

const CallCase kCalls[] = {
    {"frame",
     [](VkFbxContext* pContext) {
         return VkFbxExportSingleFrame(pContext, Root(pContext), "Hips", "Hips", 1, 2, 3, 10, 20,
                                       30, 1, 1, 1) != nullptr;
     }},
    {"texture",
     [](VkFbxContext* pContext) { return VkFbxCreateTexture(pContext, "skin.png") != nullptr; }},
    {"material",
     [](VkFbxContext* pContext) {
         return VkFbxCreateMaterial(pContext, "Skin", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f,
                                    0.5f, 0.5f, 20, 0.25f) != nullptr;
     }},
    {"frame paths",
     [](VkFbxContext* pContext) {
         const char* paths[] = {"Root/Hips", "Root/Hips/Spine", "Root/Hips/Spine/Chest"};
         VkFbxSetFramePaths(pContext, paths, 3);
         return pContext->framePaths.size() == 3;
     }},
    {"skin context",
     [](VkFbxContext* pContext) {
         VkFbxSkinContext* skin = VkFbxMeshCreateSkinContext(pContext, Root(pContext));
         const bool made = skin != nullptr;
         VkFbxMeshDisposeSkinContext(&skin);
         return made;
     }},
};

// Fails the first allocation of the call, then the second, and so on, until the call gets
// through: every failed attempt must leave the context as it was before it.
TEST(GuardedTest, ACallThatRunsOutOfMemoryLeavesTheContextAsItWas) {
    for (const CallCase& call : kCalls) {
        SCOPED_TRACE(call.name);
        VkFbxContext* context = VkFbxCreateContext();
        ASSERT_NE(context, nullptr);
        const std::string path =
            ::testing::TempDir() + "vkfbx_wall_" + std::string(call.name) + ".fbx";
        const char* error = nullptr;
        ASSERT_TRUE(VkFbxInitializeContext(context, path.c_str(), 4, 0, 0, &error, 1.0f));
        VkFbxPrepareMaterials(context, 4, 4);
        const ContextState before = StateOf(*context);
        int failures = 0;
        bool succeeded = false;
        for (long allowed = 0; allowed < 100000 && !succeeded; ++allowed) {
            gAllocationsBeforeFailure = allowed;
            const bool reported = call.call(context);
            // The injected failure resets the count to -1.
            const bool failed = gAllocationsBeforeFailure < 0;
            gAllocationsBeforeFailure = -1;
            // A failure that the library mends inside itself ends in success as well.
            succeeded = reported;
            if (failed && !reported) {
                ++failures;
                EXPECT_TRUE(StateOf(*context) == before) << "after allocation " << allowed;
            }
        }
        EXPECT_TRUE(succeeded);
        EXPECT_GT(failures, 0);
        EXPECT_FALSE(StateOf(*context) == before);
        VkFbxDisposeContext(&context);
    }
}

// A context whose initialisation runs out of memory says so in words, and disposing of the
// half-built context afterwards is safe.
TEST(GuardedTest, AnInitialisationThatRunsOutOfMemorySaysSo) {
    const std::string path = ::testing::TempDir() + "vkfbx_wall_initialise.fbx";
    // A context alive throughout keeps the class tables that the first manager builds, so
    // that each attempt makes only what a context of its own needs.
    VkFbxContext* keeper = VkFbxCreateContext();
    const char* keeperError = nullptr;
    ASSERT_TRUE(VkFbxInitializeContext(keeper, path.c_str(), 4, 0, 0, &keeperError, 1.0f));
    int failures = 0;
    bool succeeded = false;
    for (long allowed = 0; allowed < 100000 && !succeeded; ++allowed) {
        VkFbxContext* context = VkFbxCreateContext();
        ASSERT_NE(context, nullptr);
        const char* error = nullptr;
        gAllocationsBeforeFailure = allowed;
        succeeded = VkFbxInitializeContext(context, path.c_str(), 4, 0, 0, &error, 1.0f);
        const bool failed = gAllocationsBeforeFailure < 0;
        gAllocationsBeforeFailure = -1;
        if (failed && !succeeded) {
            ++failures;
            ASSERT_NE(error, nullptr) << "after allocation " << allowed;
            EXPECT_STREQ(error, "Insufficient memory") << "after allocation " << allowed;
        }
        VkFbxDisposeContext(&context);
        EXPECT_EQ(context, nullptr);
    }
    EXPECT_TRUE(succeeded);
    EXPECT_GT(failures, 0);
    VkFbxDisposeContext(&keeper);
}

}  // namespace
}  // namespace vkfbx
