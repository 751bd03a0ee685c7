// Objects: creation, identity, names, flags, the destruction rules and manager teardown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/fbxclasstable.h"
#include "core/fbxmanager.h"
#include "core/fbxobject.h"
#include "modeltestclasses.h"
#include "modeltestfixture.h"

namespace vkfbx {
namespace {

using test::CreateObject;
using test::gLiveTestObjects;

// Fixture for the lifetime tests. Objects are made through the base's manager, and whether one
// still exists is read from the manager's lists, since the pointer of a destroyed object can't be
// asked anything.
class ObjectTest : public test::ModelTest {
protected:
    // A null result is reported with EXPECT, because the fatal ASSERT form can't be used in a
    // function that returns a value. The caller therefore goes on with the null pointer.
    FbxObject* Make(const FbxClassId& classId, const char* name, FbxObject* container = nullptr) {
        FbxObject* object = CreateObject(*mManager, classId, name, container);
        EXPECT_NE(object, nullptr);
        return object;
    }
    // Compares addresses and never follows the argument, so it may be given the pointer of a
    // destroyed object. The answer means "registered with this manager": an unregistered object
    // counts as not alive, and a new object placed at the old address would count as alive.
    bool Alive(const FbxObject* object) const {
        for (int i = 0; i < mManager->GetObjectCount(); ++i) {
            if (mManager->GetObject(i) == object) {
                return true;
            }
        }
        // Documents are kept in a list of their own, so both lists have to be searched.
        for (int i = 0; i < mManager->GetDocumentCount(); ++i) {
            if (mManager->GetDocumentObject(i) == object) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(ObjectTest, IdsFollowCreationOrderAcrossClassesAndListsKeepIt) {
    std::vector<FbxObject*> created;
    // Each round creates two documents, the scene and the plain document, and four other objects.
    // Three rounds give 6 and 12, interleaved so that sorting by class would show up as a wrong
    // order.
    const FbxClassId classes[] = {mClasses.mNode,      mClasses.mMaterial, mClasses.mScene,
                                  mClasses.mAttribute, mClasses.mNode,     mClasses.mDocument};
    for (int round = 0; round < 3; ++round) {
        for (const FbxClassId& classId : classes) {
            created.push_back(Make(classId, "o"));
        }
    }
    for (std::size_t i = 1; i < created.size(); ++i) {
        // Ids are handed out across all classes. Nothing else may be created between two of these
        // calls, or the step of one would not hold.
        EXPECT_EQ(created[i]->GetUniqueID(), created[i - 1]->GetUniqueID() + 1);
    }

    // Documents (scenes and other documents) and the rest each keep creation order.
    std::vector<FbxObject*> documents;
    std::vector<FbxObject*> others;
    for (FbxObject* object : created) {
        (object->IsDocument() ? documents : others).push_back(object);
    }
    ASSERT_EQ(documents.size(), 6u);
    // A manager with a root library already holds three documents when the test starts. They come
    // first in the list, so the test's own documents are looked up behind that offset.
    const int libraries = mManager->GetRootLibraryObject() ? 3 : 0;
    ASSERT_EQ(mManager->GetDocumentCount(), libraries + 6);
    for (std::size_t i = 0; i < documents.size(); ++i) {
        EXPECT_EQ(mManager->GetDocumentObject(libraries + static_cast<int>(i)), documents[i]);
    }
    ASSERT_EQ(mManager->GetObjectCount(), static_cast<int>(others.size()));
    for (std::size_t i = 0; i < others.size(); ++i) {
        EXPECT_EQ(mManager->GetObject(static_cast<int>(i)), others[i]);
    }

    // Removing from the middle keeps the others in order.
    others[3]->Destroy();
    // Index 3 is the second node of the first round, with objects on both sides of it. Filling the
    // gap with the last entry would break the order checked below.
    others.erase(others.begin() + 3);
    ASSERT_EQ(mManager->GetObjectCount(), static_cast<int>(others.size()));
    for (std::size_t i = 0; i < others.size(); ++i) {
        EXPECT_EQ(mManager->GetObject(static_cast<int>(i)), others[i]);
    }
}

TEST_F(ObjectTest, NewObjectHasNameFlagsAndClasses) {
    FbxObject* node = Make(mClasses.mNode, "Hips");
    EXPECT_STREQ(node->GetName(), "Hips");
    EXPECT_STREQ(node->GetInitialName(), "Hips");
    EXPECT_EQ(node->GetAllObjectFlags(), 37u);  // initialized, savable, content loaded
    EXPECT_EQ(node->GetFbxManager(), mManager);
    EXPECT_EQ(node->GetClassId(), test::TestNode::ClassId);
    // The class id and the runtime class id are separate questions: the first is compared with the
    // id of the C++ type, the second with the id the object was created under.
    EXPECT_EQ(node->GetRuntimeClassId(), mClasses.mNode);
    EXPECT_TRUE(node->Is(FbxGetBuiltInClassId(EFbxBuiltInClass::eNode)));
    EXPECT_TRUE(node->Is<FbxObject>());
    EXPECT_FALSE(node->IsDocument());
    EXPECT_FALSE(node->IsAReferenceTo());
    EXPECT_STREQ(node->GetTypeName(), "");
    EXPECT_TRUE(node->GetTypeFlags().empty());

    FbxObject* nameless = Make(mClasses.mNode, nullptr);
    EXPECT_STREQ(nameless->GetName(), "");
    // The prefix comes from the class, so it is there even when the name is empty.
    EXPECT_EQ(nameless->GetNameWithNameSpacePrefix(), "Model::");
}

TEST_F(ObjectTest, PrefixedNamesUseTheInheritedPrefixOfTheRuntimeClass) {
    struct Case {
        // A pointer to member lets the table name a class without its id. The id is looked up in
        // the fixture's mClasses when the case runs.
        FbxClassId test::TestClasses::*mClass;
        const char* mExpected;
    };
    const Case cases[] = {
        {&test::TestClasses::mNode, "Model::Hips"},
        {&test::TestClasses::mMesh, "Geometry::Hips"},
        {&test::TestClasses::mCluster, "SubDeformer::Hips"},
        {&test::TestClasses::mSkin, "Deformer::Hips"},
        {&test::TestClasses::mMaterial, "Material::Hips"},
        {&test::TestClasses::mAttribute, "NodeAttribute::Hips"},
        {&test::TestClasses::mScene, "Scene::Hips"},
        {&test::TestClasses::mRecorder, "Hips"},
    };
    for (const Case& c : cases) {
        FbxObject* object = Make(mClasses.*c.mClass, "Hips");
        // The test classes get their prefix from the classes above them, and the nearest one
        // counts: a cluster gives SubDeformer, a skin Deformer. The recorder inherits none, so its
        // name comes back bare.
        EXPECT_EQ(object->GetNameWithNameSpacePrefix(), c.mExpected);
        EXPECT_EQ(object->GetNameWithoutNameSpacePrefix(), "Hips");
    }
}

TEST(ObjectNames, PrefixHelpers) {
    struct Case {
        const char* mText;
        const char* mStripped;  // StripPrefix: after the first "::"
        const char* mRemoved;   // RemovePrefix: after the last ":"
    };
    // The two helpers differ in separator and direction. "a:b:c" has no double colon, so
    // StripPrefix leaves it whole while RemovePrefix cuts after the last colon and gives "c". For
    // "a::b::c" the first gives "b::c" and the second "c".
    const Case cases[] = {
        {"Model::Hips", "Hips", "Hips"},    {"Hips", "Hips", "Hips"}, {"a:b:c", "a:b:c", "c"},
        {"a::b::c", "b::c", "c"},           {"Model::", "", ""},      {"", "", ""},
        {"ns:Model::Hips", "Hips", "Hips"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FbxObject::StripPrefix(c.mText), c.mStripped) << c.mText;
        EXPECT_EQ(FbxObject::RemovePrefix(c.mText), c.mRemoved) << c.mText;
    }
}

TEST_F(ObjectTest, NameOnlyRemovesTheNamespace) {
    struct Case {
        const char* mName;
        const char* mNameSpace;
        const char* mExpected;
    };
    // In "rig:rigHips" the namespace occurs twice and the colon goes too, leaving "Hips". A name
    // that contains its namespace text elsewhere is shortened there as well, and one equal to it
    // becomes empty.
    const Case cases[] = {
        {"Hips", "", "Hips"},
        {"rig:Hips", "rig", "Hips"},
        {"rig:rigHips", "rig", "Hips"},  // every occurrence goes
        {"rig", "rig", ""},
    };
    for (const Case& c : cases) {
        FbxObject* object = Make(mClasses.mNode, c.mName);
        // The namespace is stored apart from the name. Setting it doesn't edit the name, it only
        // decides what GetNameOnly takes out.
        object->SetNameSpace(c.mNameSpace);
        EXPECT_EQ(object->GetNameOnly(), c.mExpected) << c.mName;
        EXPECT_EQ(object->GetNameSpaceOnly(), c.mNameSpace);
    }
}

TEST_F(ObjectTest, RenamingKeepsOrSetsTheInitialName) {
    FbxObject* object = Make(mClasses.mNode, "first");
    // An ordinary rename leaves the initial name alone, whereas SetInitialName below overwrites
    // both.
    object->SetName("second");
    EXPECT_STREQ(object->GetName(), "second");
    EXPECT_STREQ(object->GetInitialName(), "first");
    object->SetInitialName("third");
    EXPECT_STREQ(object->GetName(), "third");
    EXPECT_STREQ(object->GetInitialName(), "third");
    // A null name is taken as the empty string, so GetName still returns text that can be
    // compared.
    object->SetName(nullptr);
    EXPECT_STREQ(object->GetName(), "");
}

TEST_F(ObjectTest, FlagsAndSelection) {
    FbxObject* object = Make(mClasses.mNode, "n");
    // Clearing the savable bit, 4, takes the 37 of a new object down to 33 and leaves the other
    // bits as they were.
    object->SetObjectFlags(FbxObject::eSavable, false);
    EXPECT_EQ(object->GetAllObjectFlags(), 33u);
    EXPECT_FALSE(object->GetObjectFlags(FbxObject::eSavable));
    // Only one of the two flags asked for is set, and the answer is still true: a combined
    // question means any of them, not all.
    EXPECT_TRUE(object->GetObjectFlags(FbxObject::eSavable | FbxObject::eInitialized));
    object->SetSelected(true);
    EXPECT_TRUE(object->GetSelected());
    EXPECT_TRUE(object->GetObjectFlags(FbxObject::eSelected));
    // This replaces the whole set instead of adding to it, so the bits set so far are lost unless
    // they are part of the new value.
    object->SetAllObjectFlags(2);
    EXPECT_EQ(object->GetAllObjectFlags(), 2u);
}

TEST_F(ObjectTest, ContainerFormOfCreateNeedsAContainerWithManager) {
    // The casts choose between the container form and the manager form. A bare nullptr would fit
    // both and not compile.
    EXPECT_EQ(test::TestNode::Create(static_cast<FbxObject*>(nullptr), "n"), nullptr);
    EXPECT_EQ(test::TestNode::Create(static_cast<FbxManager*>(nullptr), "n"), nullptr);
    FbxObject* scene = Make(mClasses.mScene, "scene");
    test::TestNode* node = test::TestNode::Create(scene, "n");
    ASSERT_NE(node, nullptr);
    // Creating in a container is creation plus a link: the node is a source of the scene, and the
    // scene becomes its document.
    EXPECT_TRUE(scene->IsConnectedSrcObject(node));
    EXPECT_EQ(node->GetDocumentObject(), scene);
}

TEST_F(ObjectTest, DestroyingASceneDestroysItsMembersOnly) {
    FbxObject* scene = Make(mClasses.mScene, "scene");
    FbxObject* node = Make(mClasses.mNode, "node", scene);
    FbxObject* attribute = Make(mClasses.mAttribute, "attr", scene);
    // The attribute now has two destinations, the scene and the node. Both go in the same destroy,
    // and the attribute must be destroyed with them once.
    node->ConnectSrcObject(attribute);
    FbxObject* outside = Make(mClasses.mNode, "outside");
    outside->ConnectSrcObject(node);  // a link from outside the scene does not keep it

    scene->Destroy();
    EXPECT_FALSE(Alive(scene));
    EXPECT_FALSE(Alive(node));
    EXPECT_FALSE(Alive(attribute));
    EXPECT_TRUE(Alive(outside));
    // The outside node survives its source, so its list must have lost the entry, or it would
    // point to freed memory.
    EXPECT_EQ(outside->GetSrcObjectCount(), 0);
}

TEST_F(ObjectTest, SharedAttributeLivesUntilItsLastNodeGoes) {
    FbxObject* first = Make(mClasses.mNode, "first");
    FbxObject* second = Make(mClasses.mNode, "second");
    FbxObject* attribute = Make(mClasses.mAttribute, "shared");
    FbxObject* own = Make(mClasses.mAttribute, "own");
    first->ConnectSrcObject(attribute);
    second->ConnectSrcObject(attribute);
    first->ConnectSrcObject(own);

    // At this point shared still has second as a destination, while own has no other node. The
    // remaining destinations decide which of the two goes along.
    first->Destroy();
    EXPECT_TRUE(Alive(attribute));
    EXPECT_FALSE(Alive(own));
    EXPECT_EQ(attribute->GetDstObjectCount(), 1);
    // With the last node gone nothing uses the attribute any more, so this destroy takes it too.
    second->Destroy();
    EXPECT_FALSE(Alive(attribute));
}

TEST_F(ObjectTest, OwnersDestroyWhatTheyOwnAndNothingElse) {
    // mesh -> skin -> clusters; node -> mesh; node -> child node
    FbxObject* node = Make(mClasses.mNode, "node");
    FbxObject* child = Make(mClasses.mNode, "child");
    FbxObject* mesh = Make(mClasses.mMesh, "mesh");
    FbxObject* skin = Make(mClasses.mSkin, "skin");
    FbxObject* clusterA = Make(mClasses.mCluster, "a");
    FbxObject* clusterB = Make(mClasses.mCluster, "b");
    FbxObject* material = Make(mClasses.mMaterial, "material");
    // The node gets three kinds of source: a child node, an attribute and a material. Only the
    // attribute is owned, and through it ownership goes on to the skin and its clusters.
    node->ConnectSrcObject(child);
    node->ConnectSrcObject(mesh);
    node->ConnectSrcObject(material);
    mesh->ConnectSrcObject(skin);
    skin->ConnectSrcObject(clusterA);
    skin->ConnectSrcObject(clusterB);
    skin->ConnectSrcObject(child);  // not a cluster: stays

    node->Destroy();
    EXPECT_TRUE(Alive(child));      // child nodes only go with a recursive destroy
    EXPECT_FALSE(Alive(mesh));      // the node's attribute
    EXPECT_FALSE(Alive(skin));      // the mesh's deformer
    EXPECT_FALSE(Alive(clusterA));  // the skin's clusters
    EXPECT_FALSE(Alive(clusterB));
    EXPECT_TRUE(Alive(material));
    // The child was a source of both the node and the skin, so both links must have been removed,
    // the second by a destroy further down the chain.
    EXPECT_EQ(child->GetDstObjectCount(), 0);
    EXPECT_EQ(material->GetDstObjectCount(), 0);
}

TEST_F(ObjectTest, RecursiveDestroyTakesEverySourceAndSurvivesCycles) {
    FbxObject* a = Make(mClasses.mNode, "a");
    FbxObject* b = Make(mClasses.mNode, "b");
    FbxObject* c = Make(mClasses.mMaterial, "c");
    FbxObject* keep = Make(mClasses.mNode, "keep");
    a->ConnectSrcObject(b);
    b->ConnectSrcObject(c);
    c->ConnectSrcObject(a);  // a cycle back to the object being destroyed
    keep->ConnectSrcObject(c);

    // Following sources from a leads to b, then c, then a again. The walk must notice that a is
    // already being destroyed, or it would never end or would free a twice.
    a->Destroy(true);
    EXPECT_FALSE(Alive(a));
    EXPECT_FALSE(Alive(b));
    EXPECT_FALSE(Alive(c));
    // The walk follows sources only. The object keep is a destination of c, so it stays and merely
    // loses its link.
    EXPECT_TRUE(Alive(keep));
    EXPECT_EQ(keep->GetSrcObjectCount(), 0);
}

TEST_F(ObjectTest, DestroyRemovesEveryLinkOfEveryProperty) {
    auto* node = static_cast<test::TestNode*>(Make(mClasses.mNode, "node"));
    FbxObject* curve = Make(mClasses.mMaterial, "curve");
    auto* other = static_cast<test::TestNode*>(Make(mClasses.mNode, "other"));
    // The three links cover the pairings that involve a property of the node. Two hang on
    // properties as destinations and one uses a property as source, so clearing only the links of
    // the root property would leave entries behind on curve and other.
    node->LclTranslation.ConnectSrcObject(curve);              // object to property
    node->LclRotation.ConnectSrcProperty(other->LclRotation);  // property to property
    other->ConnectSrcProperty(node->Visibility);               // property to object

    node->Destroy();
    EXPECT_EQ(curve->GetDstPropertyCount(), 0);
    EXPECT_EQ(curve->GetDstObjectCount(), 0);
    EXPECT_EQ(other->LclRotation.GetDstPropertyCount(), 0);
    EXPECT_EQ(other->GetSrcPropertyCount(), 0);
}

TEST_F(ObjectTest, ManagerTeardownLeavesNothingAlive) {
    FbxObject* scene = Make(mClasses.mScene, "scene");
    FbxObject* otherDocument = Make(mClasses.mDocument, "document");
    std::vector<FbxObject*> nodes;
    for (int i = 0; i < 200; ++i) {
        // Odd nodes go into the scene and even ones into the other document. Each node then
        // becomes a source of the one before it, so every link of the chain crosses between the
        // two documents.
        nodes.push_back(Make(mClasses.mNode, "n", i % 2 ? scene : otherDocument));
        if (i > 0) {
            nodes[static_cast<std::size_t>(i - 1)]->ConnectSrcObject(nodes.back());
        }
    }
    nodes.front()->ConnectDstObject(nodes.back());  // a cycle
    auto* node = static_cast<test::TestNode*>(nodes[5]);
    node->LclTranslation.ConnectSrcObject(nodes[7]);
    // A value of its own on one node makes the teardown deal with changed property data as well as
    // links.
    node->LclTranslation.Set(FbxDouble3(1, 2, 3));
    Make(mClasses.mMaterial, "loose");
    mManager->Destroy();
    // The fixture still holds the pointer, which is dangling after the destroy, so it is cleared
    // here.
    mManager = nullptr;
    // The counter covers the test objects themselves, so it catches an object that left the
    // manager's lists without being destroyed.
    EXPECT_EQ(gLiveTestObjects.load(), 0);
}

// The teardown leaves links between the objects it destroys alone, but an object it does
// not destroy (here one of another manager) loses every link to them, from both sides and
// on properties too, so nothing it keeps points into freed pages.
TEST_F(ObjectTest, ManagerTeardownUnlinksObjectsItDoesNotDestroy) {
    // The survivor belongs to this second manager, so tearing down the first must not destroy it,
    // though it has to clean up its links.
    FbxManager* other = FbxManager::Create();
    auto* survivor =
        static_cast<test::TestNode*>(CreateObject(*other, mClasses.mNode, "survivor", nullptr));
    ASSERT_NE(survivor, nullptr);
    FbxObject* scene = Make(mClasses.mScene, "scene");
    std::vector<FbxObject*> doomed;
    for (int i = 0; i < 40; ++i) {
        doomed.push_back(Make(mClasses.mNode, "n", scene));
    }
    // The step of three gives each group one link of each kind: a source of the survivor, a
    // destination of it, and a source of its property. The loop runs for 0, 3, up to 36, so 13
    // groups use the objects 0 to 38 and the last one stays unlinked.
    for (int i = 0; i + 2 < 40; i += 3) {
        survivor->ConnectSrcObject(doomed[static_cast<std::size_t>(i)]);
        doomed[static_cast<std::size_t>(i + 1)]->ConnectSrcObject(survivor);
        survivor->LclTranslation.ConnectSrcObject(doomed[static_cast<std::size_t>(i + 2)]);
    }
    // Makes sure that there were links to remove. Without this the zero counts after the teardown
    // would prove nothing.
    ASSERT_GT(survivor->GetSrcObjectCount(), 0);
    ASSERT_GT(survivor->GetDstObjectCount(), 0);
    mManager->Destroy();
    mManager = nullptr;
    EXPECT_EQ(survivor->GetSrcObjectCount(), 0);
    EXPECT_EQ(survivor->GetDstObjectCount(), 0);
    EXPECT_EQ(survivor->LclTranslation.GetSrcObjectCount(), 0);
    // The counter spans both managers, so the one object left is the survivor.
    EXPECT_EQ(gLiveTestObjects.load(), 1);
    survivor->Destroy();
    other->Destroy();
}

TEST_F(ObjectTest, DestroyingSceneBracketDefersCompaction) {
    std::vector<FbxObject*> objects;
    for (int i = 0; i < 300; ++i) {
        objects.push_back(Make(mClasses.mNode, "n"));
    }
    // Between this call and its counterpart, destroyed objects need not be closed up in the
    // manager's list at once. The calls have to come in pairs.
    mManager->IncreaseDestroyingSceneFlag();
    for (int i = 0; i < 300; i += 2) {
        objects[static_cast<std::size_t>(i)]->Destroy();
    }
    // The count must already leave out the 150 destroyed objects while the bracket is open,
    // whatever the list looks like inside.
    EXPECT_EQ(mManager->GetObjectCount(), 150);
    mManager->DecreaseDestroyingSceneFlag();
    ASSERT_EQ(mManager->GetObjectCount(), 150);
    for (int i = 0; i < 150; ++i) {
        // The even objects were destroyed, so position i now holds the object created as number 2i
        // + 1: position 0 has object 1, position 149 has object 299.
        EXPECT_EQ(mManager->GetObject(i), objects[static_cast<std::size_t>(2 * i + 1)]);
    }
}

TEST_F(ObjectTest, RegisterIsIdempotentAndUnregisterHandsOwnershipOver) {
    FbxObject* object = Make(mClasses.mNode, "n");
    const int count = mManager->GetObjectCount();
    mManager->RegisterObject(object);
    EXPECT_EQ(mManager->GetObjectCount(), count);
    mManager->UnregisterObject(object);
    EXPECT_EQ(mManager->GetObjectCount(), count - 1);
    // The object is no longer listed but still exists. Since the manager has let go of it, the
    // destroy below is needed to free it.
    EXPECT_FALSE(Alive(object));
    object->Destroy();  // the caller owns it now
}

TEST_F(ObjectTest, UserDataIsKeyedById) {
    FbxObject* object = Make(mClasses.mNode, "n");
    int a = 0;
    int b = 0;
    EXPECT_EQ(object->GetUserDataPtr(1), nullptr);
    object->SetUserDataPtr(1, &a);
    object->SetUserDataPtr(2, &b);
    // Setting a key again replaces its pointer and leaves the other key alone, so both now give
    // the address of b. A key never set gives null.
    object->SetUserDataPtr(1, &b);
    EXPECT_EQ(object->GetUserDataPtr(1), &b);
    EXPECT_EQ(object->GetUserDataPtr(2), &b);
    EXPECT_EQ(object->GetUserDataPtr(3), nullptr);
}

TEST_F(ObjectTest, DeepCloneCopiesValuesAndReferenceCloneInherits) {
    auto* original = static_cast<test::TestNode*>(Make(mClasses.mNode, "original"));
    original->LclTranslation.Set(FbxDouble3(1, 2, 3));
    // A property added at run time belongs to this object and not to its class, so the clone has
    // to create it too, label included, before it can take over the value.
    FbxProperty user = FbxProperty::Create(original, FbxStringDT, "Note", "a note");
    user.Set(FbxString("hello"));

    auto* deep = static_cast<test::TestNode*>(original->Clone(FbxObject::eDeepClone));
    ASSERT_NE(deep, nullptr);
    EXPECT_STREQ(deep->GetName(), "original");
    EXPECT_EQ(deep->LclTranslation.Get(), FbxDouble3(1, 2, 3));
    // The copied translation counts as set on the clone. The scaling was never set on the
    // original, and the clone must not turn its default into a value of its own.
    EXPECT_TRUE(deep->LclTranslation.Modified());
    EXPECT_FALSE(deep->LclScaling.Modified());
    EXPECT_EQ(deep->FindProperty("Note").Get<FbxString>(), "hello");
    EXPECT_STREQ(deep->FindProperty("Note").GetLabel(), "a note");
    EXPECT_FALSE(deep->IsAReferenceTo());

    auto* reference = static_cast<test::TestNode*>(original->Clone(FbxObject::eReferenceClone));
    ASSERT_NE(reference, nullptr);
    EXPECT_TRUE(reference->IsAReferenceTo());
    EXPECT_EQ(reference->GetReferenceTo(), original);
    EXPECT_EQ(reference->LclTranslation.Get(), FbxDouble3(1, 2, 3));
    // The reference answers with the original's value without holding one itself, which is why the
    // change made next shows through.
    EXPECT_FALSE(reference->LclTranslation.Modified());
    original->LclTranslation.Set(FbxDouble3(4, 5, 6));
    EXPECT_EQ(reference->LclTranslation.Get(), FbxDouble3(4, 5, 6));
    // The reference keeps the values it inherits after the original goes.
    original->Destroy();
    // Destroying the original ends the reference, so the inherited value has to be stored in the
    // clone before its source is gone. The value kept is the latest, 4, 5, 6, not the one from the
    // time of cloning.
    EXPECT_FALSE(reference->IsAReferenceTo());
    EXPECT_EQ(reference->LclTranslation.Get(), FbxDouble3(4, 5, 6));
}

TEST_F(ObjectTest, CopyIgnoresOtherClasses) {
    FbxObject* node = Make(mClasses.mNode, "node");
    FbxObject* material = Make(mClasses.mMaterial, "material");
    // The classes don't match, so the copy does nothing at all: neither the name nor a property of
    // the material arrives at the node.
    node->Copy(*material);
    EXPECT_STREQ(node->GetName(), "node");
    EXPECT_FALSE(node->FindProperty("DiffuseFactor").IsValid());
}

}  // namespace
}  // namespace vkfbx
