// Managers on several threads at once: each thread creates its own manager and objects of
// the same classes, sets and reads their properties, links and destroys them. The class
// registry, the class root pages with their instance counts, the data types and the unique
// id counter are shared by all of them; the thread sanitizer watches every access.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/fbxmanager.h"
#include "core/fbxobject.h"
#include "core/fbxproperty.h"

namespace vkfbx {

// Runs one create, set, read, link and destroy sequence on several threads and counts mismatches
// instead of asserting inside the workers. Work makes a manager for each round, puts two kinds of
// object under a container and writes ids and a failure count into a ThreadResult that its caller
// owns. Each thread has a result of its own, and the tests read results or totals after joining,
// so no lock is needed. The classes differ in their setup: ThreadRuntime goes through
// RegisterFbxClass before it is created, while the other two are created straight away.
class ThreadNode : public FbxObject {
    VKFBX_OBJECT_DECLARE(ThreadNode, FbxObject)
    FbxPropertyT<FbxDouble3> LclTranslation;
    FbxPropertyT<FbxDouble3> LclScaling;
    FbxPropertyT<FbxDouble> Visibility;
    FbxPropertyT<FbxString> Label;

protected:
    ThreadNode(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
    void ConstructProperties(bool forceSet) override {
        FbxObject::ConstructProperties(forceSet);
        // The value passed here is the class default: Get returns it and Modified stays false
        // until an instance stores something different.
        LclTranslation.StaticInit(this, "Lcl Translation", FbxLocalTranslationDT,
                                  FbxDouble3(0, 0, 0), forceSet, FbxPropertyFlags::eAnimatable);
        LclScaling.StaticInit(this, "Lcl Scaling", FbxLocalScalingDT, FbxDouble3(1, 1, 1), forceSet,
                              FbxPropertyFlags::eAnimatable);
        Visibility.StaticInit(this, "Visibility", FbxVisibilityDT, 1.0, forceSet);
        Label.StaticInit(this, "Label", FbxStringDT, FbxString("none"), forceSet);
    }
};
VKFBX_OBJECT_IMPLEMENT(ThreadNode);

class ThreadContainer : public FbxObject {
    VKFBX_OBJECT_DECLARE(ThreadContainer, FbxObject)
    FbxPropertyT<FbxInt> Count;

protected:
    ThreadContainer(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
    void ConstructProperties(bool forceSet) override {
        FbxObject::ConstructProperties(forceSet);
        Count.StaticInit(this, "Count", 0, forceSet);
    }
};
VKFBX_OBJECT_IMPLEMENT(ThreadContainer);

// Registered at run time by every thread, concurrently.
class ThreadRuntime : public FbxObject {
    VKFBX_OBJECT_DECLARE(ThreadRuntime, FbxObject)
    FbxPropertyT<FbxDouble> Weight;

protected:
    ThreadRuntime(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
    void ConstructProperties(bool forceSet) override {
        FbxObject::ConstructProperties(forceSet);
        Weight.StaticInit(this, "Weight", FbxWeightDT, 0.25, forceSet);
    }
};
// Work must register this class with a manager before creating an instance there.
VKFBX_OBJECT_DEFINE(ThreadRuntime)

namespace {

struct ThreadResult {
    // Holds the ids of the ThreadNode objects alone, 60 per round; the container and the runtime
    // object are not recorded.
    std::vector<FbxUInt64> mIds;
    int mFailures = 0;
};

// Counts a failed condition and lets the round go on. The count becomes a test expectation on the
// main thread.
void Check(bool condition, ThreadResult& result) {
    if (!condition) {
        ++result.mFailures;
    }
}

void Work(int thread, int rounds, ThreadResult& result) {
    for (int round = 0; round < rounds; ++round) {
        // A new manager per round makes the instance counts rise and fall constantly, so class
        // roots can be dropped by one thread while another is about to need them.
        FbxManager* manager = FbxManager::Create();
        ThreadContainer* container = ThreadContainer::Create(manager, "container");
        Check(container != nullptr, result);
        const FbxClassId runtime =
            manager->RegisterFbxClass<ThreadRuntime>("ThreadRuntime", FbxObject::ClassId);
        // Registration and lookup by name must agree on one class id, whichever thread registered
        // the name first.
        Check(runtime == manager->FindClass("ThreadRuntime"), result);
        ThreadRuntime* extra = ThreadRuntime::Create(container, "runtime");
        Check(extra && extra->Weight.Get() == 0.25 && !extra->Weight.Modified(), result);
        Check(extra && extra->Weight.GetPropertyDataType() == FbxWeightDT, result);
        std::vector<ThreadNode*> nodes;
        for (int i = 0; i < 60; ++i) {
            ThreadNode* node = ThreadNode::Create(container, "node");
            result.mIds.push_back(node->GetUniqueID());
            nodes.push_back(node);
            // Thread 2, round 3, i 6 gives 1 + 2000 + 300 + 6 = 2307. The leading 1 keeps even
            // thread 0, round 0, i 0 away from zero.
            const double value = 1 + thread * 1000 + round * 100 + i;  // never the default
            if (i % 3 == 0) {
                node->LclTranslation.Set(FbxDouble3(value, 0, 0));
            } else {
                node->LclTranslation.Set(FbxDouble3(0, 0, 0));  // the default: stays inherited
            }
            node->Label.Set(FbxString("node ") + std::to_string(i));
            if (i > 0) {
                // Builds a chain in which each node is a source of the one before it, so
                // destroying nodes later also has to undo links between siblings.
                nodes[static_cast<std::size_t>(i - 1)]->ConnectSrcObject(node);
            }
        }
        container->Count.Set(static_cast<int>(nodes.size()));
        for (int i = 0; i < 60; ++i) {
            ThreadNode* node = nodes[static_cast<std::size_t>(i)];
            const double value = 1 + thread * 1000 + round * 100 + i;  // never the default
            Check(node->LclTranslation.Get() ==
                      (i % 3 == 0 ? FbxDouble3(value, 0, 0) : FbxDouble3(0, 0, 0)),
                  result);
            Check(node->LclTranslation.Modified() == (i % 3 == 0), result);
            Check(node->LclScaling.Get() == FbxDouble3(1, 1, 1), result);
            Check(!node->Visibility.Modified() && node->Visibility.Get() == 1.0, result);
            Check(node->Label.Get() == "node " + std::to_string(i), result);
            Check(node->FindProperty("Lcl Scaling") == node->LclScaling, result);
            // The instance's Label was set above, but the class root must still hold the default
            // that all threads share.
            Check(node->GetClassRootProperty().Find("Label").Get<FbxString>() == "none", result);
            Check(FbxGetDataTypeNameForIO(node->Label.GetPropertyDataType()) ==
                      std::string("KString"),
                  result);
        }
        // The 60 nodes plus the runtime object; creating an object with the container as its
        // parent connects it there.
        Check(container->GetSrcObjectCount() == 61, result);
        // Destroy half now and leave the rest to the manager.
        for (int i = 0; i < 60; i += 2) {
            // The even indices are 30 nodes, and each takes its link to the container with it,
            // which leaves 61 - 30 = 31.
            nodes[static_cast<std::size_t>(i)]->Destroy();
        }
        Check(container->GetSrcObjectCount() == 31, result);
        Check(manager->FindClass("ThreadNode") == ThreadNode::ClassId, result);
        manager->Destroy();
    }
}

TEST(ObjectModelThreads, ManagersOnSeveralThreadsShareTheRegistries) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 40;
    // Sized in full before any thread starts, because the threads keep references to the elements
    // and growth would move them.
    std::vector<ThreadResult> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(Work, t, kRounds, std::ref(results[static_cast<std::size_t>(t)]));
    }
    for (std::thread& thread : threads) {
        // Joining makes the workers' plain writes to their results visible here; reading earlier
        // would be a data race.
        thread.join();
    }
    std::vector<FbxUInt64> ids;
    for (const ThreadResult& result : results) {
        EXPECT_EQ(result.mFailures, 0);
        ids.insert(ids.end(), result.mIds.begin(), result.mIds.end());
    }
    std::sort(ids.begin(), ids.end());
    // Sorting puts equal ids side by side, so finding no adjacent pair proves that all of them
    // differ.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end())
        << "an id was handed out twice";
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kThreads * kRounds * 60));
}

TEST(ObjectModelThreads, ALongLivedManagerKeepsItsClassesWhileOthersComeAndGo) {
    FbxManager* keeper = FbxManager::Create();
    ThreadNode* kept = ThreadNode::Create(keeper, "kept");
    // Gives the kept node a value of its own, while its LclScaling still reads the shared class
    // default. The loop below checks both paths.
    kept->Visibility.Set(0.5);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The index is captured by value because the loop changes it; failures can be captured by
        // reference because it outlives the joined threads.
        threads.emplace_back([&failures, t] {
            ThreadResult result;
            Work(t, 25, result);
            failures += result.mFailures;
        });
    }
    for (int i = 0; i < 200; ++i) {
        // Reads of the kept object run beside the other threads' class root traffic.
        if (kept->Visibility.Get() != 0.5 || kept->LclScaling.Get() != FbxDouble3(1, 1, 1)) {
            ++failures;
        }
        // Moves the instance count up and down from this thread too. The kept node stops it from
        // reaching zero, so the class root stays in place.
        ThreadNode* extra = ThreadNode::Create(keeper, "extra");
        extra->Destroy();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    // With the workers joined, just the kept node remains. Any other number means that a creation
    // and a destruction did not balance.
    EXPECT_EQ(ThreadNode::ClassId.GetInstanceRef(), 1);
    keeper->Destroy();
}

}  // namespace
}  // namespace vkfbx
