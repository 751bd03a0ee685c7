// The object model under the load of a large scene: creating objects with a full set of
// built-in properties inside a document, reading and setting their properties, finding
// them by name, walking them as the writers do, and tearing everything down.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>
#include <vector>

#include "core/fbxclasstable.h"
#include "core/fbxmanager.h"
#include "core/fbxobject.h"
#include "core/fbxproperty.h"

namespace vkfbx {

// Property names made once, like the literal names of the library's classes.
const std::vector<std::string>& Names(const char* stem, int count) {
    // Adding to the end of a deque leaves its elements where they are, so the references handed
    // out earlier, and the character pointers taken from them, stay valid when a new stem is
    // added.
    static std::deque<std::vector<std::string>> all;  // stable references
    for (const auto& names : all) {
        // A starts-with test on the list's first name: the stem "Flag" finds the list that begins
        // with "Flag0". The count is not compared, so the first call for a stem fixes the length.
        // No stem may be the beginning of another, or it could get the other's list.
        if (names.front().rfind(stem, 0) == 0) {
            return names;
        }
    }
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(stem + std::to_string(i));
    }
    all.push_back(std::move(names));
    return all.back();
}

// A node-sized class: 71 built-in properties, as many as a scene node carries.
class BenchNode : public FbxObject {
    VKFBX_OBJECT_DECLARE(BenchNode, FbxObject)
    FbxPropertyT<FbxEnum> QuaternionInterpolate;
    // The three arrays hold 64 of the 71 properties. Their sizes are repeated in the Names calls
    // and loops of ConstructProperties and have to change together with them.
    FbxPropertyT<FbxDouble3> Vectors[16];
    FbxPropertyT<FbxBool> Flags[24];
    FbxPropertyT<FbxDouble> Numbers[24];
    FbxPropertyT<FbxInt> DefaultAttributeIndex;
    FbxPropertyT<FbxDouble3> LclTranslation;
    FbxPropertyT<FbxDouble3> LclRotation;
    FbxPropertyT<FbxDouble3> LclScaling;
    FbxPropertyT<FbxDouble> Visibility;
    FbxPropertyT<FbxBool> VisibilityInheritance;

protected:
    BenchNode(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
    // Binds each member to its named property and gives it its default, after the base class has
    // done the same for its own. forceSet is passed on unchanged to every StaticInit.
    void ConstructProperties(bool forceSet) override {
        FbxObject::ConstructProperties(forceSet);
        QuaternionInterpolate.StaticInit(this, "QuaternionInterpolate", FbxEnumDT, 0, forceSet);
        // Static references, so the lookup by stem runs once, for the first object. Later objects
        // use the same strings, which keeps the making of names out of the creation benchmarks
        // after that.
        static const std::vector<std::string>& vectors = Names("Vector", 16);
        static const std::vector<std::string>& flags = Names("Flag", 24);
        static const std::vector<std::string>& numbers = Names("Number", 24);
        for (int i = 0; i < 16; ++i) {
            Vectors[i].StaticInit(this, vectors[i].c_str(), FbxDouble3DT, FbxDouble3(0, 0, 0),
                                  forceSet);
        }
        for (int i = 0; i < 24; ++i) {
            Flags[i].StaticInit(this, flags[i].c_str(), false, forceSet);
        }
        for (int i = 0; i < 24; ++i) {
            Numbers[i].StaticInit(this, numbers[i].c_str(), 0.0, forceSet);
        }
        DefaultAttributeIndex.StaticInit(this, "DefaultAttributeIndex", -1, forceSet);
        // The property names of the transform have a space, unlike the members, so a search by
        // name has to use "Lcl Translation".
        LclTranslation.StaticInit(this, "Lcl Translation", FbxLocalTranslationDT,
                                  FbxDouble3(0, 0, 0), forceSet, FbxPropertyFlags::eAnimatable);
        LclRotation.StaticInit(this, "Lcl Rotation", FbxLocalRotationDT, FbxDouble3(0, 0, 0),
                               forceSet, FbxPropertyFlags::eAnimatable);
        LclScaling.StaticInit(this, "Lcl Scaling", FbxLocalScalingDT, FbxDouble3(1, 1, 1), forceSet,
                              FbxPropertyFlags::eAnimatable);
        // BM_SetPropertyToDefault writes this same 1.0. If the default changes, that benchmark has
        // to follow, or it would measure the setting of a new value.
        Visibility.StaticInit(this, "Visibility", FbxVisibilityDT, 1.0, forceSet,
                              FbxPropertyFlags::eAnimatable);
        VisibilityInheritance.StaticInit(this, "Visibility Inheritance", FbxVisibilityInheritanceDT,
                                         true, forceSet);
    }
};
VKFBX_OBJECT_IMPLEMENT(BenchNode);

// Stands for the scene: a document, so every object created in it becomes a member.
class BenchScene : public FbxObject {
    VKFBX_OBJECT_DECLARE(BenchScene, FbxObject)
protected:
    BenchScene(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
};
VKFBX_OBJECT_DEFINE(BenchScene)

namespace {

constexpr int kObjects = 100000;

// One manager with a scene and the nodes made in it. The manager owns the objects; mNodes just
// points to them, so the pointers are not to be used once the scene or the manager is destroyed.
struct World {
    FbxManager* mManager = FbxManager::Create();
    FbxObject* mScene = nullptr;
    std::vector<BenchNode*> mNodes;

    World() {
        // The class is registered under the built-in scene's class id before the first Create,
        // which needs the class to be known to the manager.
        mManager->RegisterFbxClass<BenchScene>("BenchScene",
                                               FbxGetBuiltInClassId(EFbxBuiltInClass::eScene));
        mScene = BenchScene::Create(mManager, "scene");
    }
    // Adds count nodes, all named "node", to the scene or, with inScene false, straight to the
    // manager. The space is reserved up front so that growth of the vector does not enter the
    // timed creation.
    void Populate(int count, bool inScene = true) {
        mNodes.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            mNodes.push_back(inScene ? BenchNode::Create(mScene, "node")
                                     : BenchNode::Create(mManager, "node"));
        }
    }
    ~World() { mManager->Destroy(); }
};

void BM_CreateObjectsWithProperties(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // On the heap, so that the delete can fall inside the paused part. A local would be
        // destroyed at the end of the loop body, after the timer had resumed.
        auto* world = new World();
        state.ResumeTiming();
        world->Populate(kObjects);
        benchmark::DoNotOptimize(world->mNodes.back());
        state.PauseTiming();
        delete world;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_CreateObjectsWithProperties)->Unit(benchmark::kMillisecond);

// The same objects outside any document: the cost of the properties and the registry alone.
void BM_CreateObjectsOnTheManager(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto* world = new World();
        state.ResumeTiming();
        // With false the nodes get the manager as their container, so the difference from
        // BM_CreateObjectsWithProperties is the cost of membership in the scene.
        world->Populate(kObjects, false);
        benchmark::DoNotOptimize(world->mNodes.back());
        state.PauseTiming();
        delete world;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_CreateObjectsOnTheManager)->Unit(benchmark::kMillisecond);

void BM_DestroyManagerWithObjects(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto* world = new World();
        world->Populate(kObjects);
        // Every third node gets a translation of its own, 33,334 nodes in all, so the teardown
        // meets both own and inherited values. Node 0 is set to (0, 0, 0), which equals the
        // default.
        for (int i = 0; i < kObjects; i += 3) {
            world->mNodes[static_cast<std::size_t>(i)]->LclTranslation.Set(FbxDouble3(i, 0, 0));
        }
        state.ResumeTiming();
        // The timed part: the World destructor destroys the manager with the scene and its nodes
        // still in place.
        delete world;
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_DestroyManagerWithObjects)->Unit(benchmark::kMillisecond);

void BM_DestroySceneWithObjects(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto* world = new World();
        world->Populate(kObjects);
        state.ResumeTiming();
        // Timed alone; the manager's own teardown follows with the timer paused. The node pointers
        // are stale from here on, and the World destructor does not follow them.
        world->mScene->Destroy();  // takes every member with it
        state.PauseTiming();
        delete world;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_DestroySceneWithObjects)->Unit(benchmark::kMillisecond);

// One world per size, kept for the whole run: 1,000 objects stay in the caches, 100,000 do not.
World& SharedWorld(int count) {
    static World* small = nullptr;
    static World* large = nullptr;
    // A reference to the static pointer, so the assignment below fills the slot for later calls.
    // The count matters just for choosing the slot and for the first build: a call with 500 after
    // one with 1,000 would get the world of 1,000.
    World*& world = count <= 1000 ? small : large;
    if (!world) {
        world = new World();
        world->Populate(count);
        // Even nodes get a rotation of their own, and odd ones keep the inherited (0, 0, 0). What
        // a benchmark sets in a shared world stays there for those that run after it.
        for (int i = 0; i < count; i += 2) {
            world->mNodes[static_cast<std::size_t>(i)]->LclRotation.Set(FbxDouble3(i, 1, 2));
        }
    }
    return *world;
}

// No benchmark here sets LclScaling, so every read falls back to the class default of 1, and the
// sum for 1,000 nodes is 1,000.
void BM_GetInheritedProperty(benchmark::State& state) {
    World& world = SharedWorld(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        double sum = 0;
        for (BenchNode* node : world.mNodes) {
            sum += node->LclScaling.Get()[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GetInheritedProperty)->Arg(1000)->Arg(kObjects)->Unit(benchmark::kMicrosecond);

void BM_GetOverriddenProperty(benchmark::State& state) {
    World& world = SharedWorld(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        double sum = 0;
        for (BenchNode* node : world.mNodes) {
            // Component 1 is 1 on even nodes and 0 on odd ones, so the sum for 1,000 nodes is 500.
            sum += node->LclRotation.Get()[1];  // half own values, half inherited
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GetOverriddenProperty)->Arg(1000)->Arg(kObjects)->Unit(benchmark::kMicrosecond);

void BM_SetPropertyNewValue(benchmark::State& state) {
    World& world = SharedWorld(static_cast<int>(state.range(0)));
    double value = 1;
    for (auto _ : state) {
        // The value grows with each pass, so a Set does not meet the number that the pass before
        // it stored. The nodes keep their own translation afterwards.
        value += 1;
        for (BenchNode* node : world.mNodes) {
            node->LclTranslation.Set(FbxDouble3(value, 2, 3));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetPropertyNewValue)->Arg(1000)->Arg(kObjects)->Unit(benchmark::kMicrosecond);

void BM_SetPropertyToDefault(benchmark::State& state) {
    World& world = SharedWorld(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (BenchNode* node : world.mNodes) {
            node->Visibility.Set(1.0);  // the class default: stays inherited
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetPropertyToDefault)->Arg(1000)->Arg(kObjects)->Unit(benchmark::kMicrosecond);

void BM_SetFromFloat(benchmark::State& state) {
    World& world = SharedWorld(static_cast<int>(state.range(0)));
    float value = 0.5f;
    for (auto _ : state) {
        // Quarter steps are exact in binary: the first pass stores 0.75, and widening to double
        // changes nothing.
        value += 0.25f;
        // What the exported calls do: widen the host's floats and set with equality check.
        for (BenchNode* node : world.mNodes) {
            node->Numbers[5].Set(static_cast<double>(value));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetFromFloat)->Arg(1000)->Arg(kObjects)->Unit(benchmark::kMicrosecond);

void BM_FindPropertyByName(benchmark::State& state) {
    World& world = SharedWorld(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int found = 0;
        for (BenchNode* node : world.mNodes) {
            // A found property counts as 1, so found ends as the number of nodes when the search
            // succeeds on all of them.
            found += node->FindProperty("Visibility").IsValid();
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindPropertyByName)->Arg(1000)->Arg(kObjects)->Unit(benchmark::kMicrosecond);

// Visits every property of every node and counts those that differ from their default. That count
// depends on which setting benchmarks have already run on the shared world; the number of
// properties visited does not.
void BM_WalkPropertiesAsWriters(benchmark::State& state) {
    World& world = SharedWorld(static_cast<int>(state.range(0)));
    std::int64_t properties = 0;
    for (auto _ : state) {
        int written = 0;
        for (const BenchNode* node : world.mNodes) {
            for (FbxProperty p = node->GetFirstProperty(); p.IsValid();
                 p = node->GetNextProperty(p)) {
                written += FbxProperty::HasDefaultValue(p) ? 0 : 1;
                ++properties;
            }
        }
        benchmark::DoNotOptimize(written);
    }
    // properties has been adding up over all iterations, so unlike the other counts it is not
    // multiplied by them here.
    state.SetItemsProcessed(properties);
}
BENCHMARK(BM_WalkPropertiesAsWriters)->Arg(1000)->Arg(kObjects)->Unit(benchmark::kMicrosecond);

void BM_SceneMembersByClass(benchmark::State& state) {
    World& world = SharedWorld(static_cast<int>(state.range(0)));
    const FbxCriteria nodes = FbxCriteria::ObjectType(BenchNode::ClassId);
    for (auto _ : state) {
        std::int64_t sum = 0;
        // The count is taken once per pass, then each match is fetched by its index among the
        // matches. The scene must not gain or lose members in between. A pass therefore includes
        // the cost of finding the i-th match, not just of reading it.
        const int count = world.mScene->GetSrcObjectCount(nodes);
        for (int i = 0; i < count; ++i) {
            sum += static_cast<std::int64_t>(world.mScene->GetSrcObject(nodes, i)->GetUniqueID());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SceneMembersByClass)->Arg(1000)->Arg(kObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vkfbx
