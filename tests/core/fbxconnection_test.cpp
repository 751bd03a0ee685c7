// Connections: ordered source and destination lists, filtered queries, notifications,
// refusals and document membership.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/fbxclasstable.h"
#include "core/fbxconnectionlist.h"
#include "core/fbxconnectionpoint.h"
#include "core/fbxmanager.h"
#include "core/fbxobject.h"
#include "core/fbxpropertypage.h"
#include "modeltestclasses.h"
#include "modeltestfixture.h"

namespace vkfbx {
namespace {

using test::TestNode;
using test::TestRecorder;

// Fixture whose helpers make objects through the manager and class ids of the ModelTest base, and
// read links back through the public getters. Tests keep plain pointers and mostly leave their
// objects undestroyed, so a pointer is good only until its object, its document or the manager
// goes.
class ConnectionTest : public test::ModelTest {
protected:
    // Passing a container also makes the new object a source of it. Tests that count the sources
    // of a scene must therefore include everything created with the scene as container.
    FbxObject* Make(const FbxClassId& classId, const char* name, FbxObject* container = nullptr) {
        return test::CreateObject(*mManager, classId, name, container);
    }
    // The cast is unchecked. It holds because mNode is the class id under which TestNode objects
    // are created, so this helper must not be used with another id.
    TestNode* Node(const char* name, FbxObject* container = nullptr) {
        return static_cast<TestNode*>(Make(mClasses.mNode, name, container));
    }
    // Collects the object sources one index at a time, so a comparison with an expected list
    // checks count, order and indexed access together. Links from properties are not included.
    std::vector<FbxObject*> Sources(const FbxObject* object) const {
        std::vector<FbxObject*> sources;
        for (int i = 0; i < object->GetSrcObjectCount(); ++i) {
            sources.push_back(object->GetSrcObject(i));
        }
        return sources;
    }
    // Built on the built-in node class rather than on the test class, so TestNode objects match it
    // only because the criterion accepts derived classes too.
    FbxCriteria Nodes() const {
        return FbxCriteria::ObjectType(FbxGetBuiltInClassId(EFbxBuiltInClass::eNode));
    }
};

TEST_F(ConnectionTest, SourcesComeBackInConnectionOrder) {
    TestNode* parent = Node("parent");
    TestNode* a = Node("a");
    TestNode* b = Node("b");
    TestNode* c = Node("c");
    for (FbxObject* child : {a, b, c}) {
        EXPECT_TRUE(parent->ConnectSrcObject(child));
    }
    EXPECT_EQ(Sources(parent), (std::vector<FbxObject*>{a, b, c}));
    EXPECT_EQ(a->GetDstObject(), parent);
    EXPECT_TRUE(parent->DisconnectSrcObject(b));
    EXPECT_EQ(Sources(parent), (std::vector<FbxObject*>{a, c}));
    EXPECT_EQ(b->GetDstObjectCount(), 0);
    // The link is already gone, so a second attempt reports false instead of passing silently.
    EXPECT_FALSE(parent->DisconnectSrcObject(b));
    // Two sources are left, at 0 and 1. Index 2 is one past the end and -1 lies before the start,
    // and both must give null.
    EXPECT_EQ(parent->GetSrcObject(2), nullptr);
    EXPECT_EQ(parent->GetSrcObject(-1), nullptr);

    // Inserting before an index.
    EXPECT_TRUE(parent->RootProperty.ConnectSrcAt(1, b->RootProperty));
    // The list was a, c. Inserting b at index 1 moves c to index 2, so the order of the first
    // connections is back.
    EXPECT_EQ(Sources(parent), (std::vector<FbxObject*>{a, b, c}));
}

TEST_F(ConnectionTest, LinksAreStoredWithTheCompletedType) {
    TestNode* parent = Node("parent");
    TestNode* child = Node("child");
    TestNode* other = Node("other");
    parent->ConnectSrcObject(child);
    // The first link leaves its type to the default, while this one spells out both bits. The test
    // expects 6 for the first and 17 here; the two values share no bit, so nothing of the default
    // was mixed into an explicit type.
    parent->ConnectSrcObject(other, FbxConnection::eSystem | FbxConnection::eData);
    // The stored types are read from the connection point on the property page. Its source entries
    // follow connection order, so entry 0 is child and entry 1 is other.
    const FbxConnectionPoint* point =
        parent->RootProperty.GetHandle().GetPage()->GetConnectionPoint(0);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetSrcType(0), 6u);  // user and reference
    EXPECT_EQ(point->GetSrcType(1), 17u);
}

TEST_F(ConnectionTest, RepeatedLinksAreKeptExceptIntoADocument) {
    TestNode* parent = Node("parent");
    TestNode* child = Node("child");
    EXPECT_TRUE(parent->ConnectSrcObject(child));
    EXPECT_TRUE(parent->ConnectSrcObject(child));
    // The repeated link is a second entry on both ends, not just in the list of the parent.
    EXPECT_EQ(parent->GetSrcObjectCount(), 2);
    EXPECT_EQ(child->GetDstObjectCount(), 2);
    // One disconnect takes away one entry. Code that links twice must also unlink twice.
    EXPECT_TRUE(parent->DisconnectSrcObject(child));
    EXPECT_EQ(parent->GetSrcObjectCount(), 1);

    FbxObject* scene = Make(mClasses.mScene, "scene");
    TestNode* member = Node("member", scene);
    // Creating member with the scene as container has already made this link, so the request from
    // the document's side is turned down and the count stays at 1.
    EXPECT_FALSE(scene->ConnectSrcObject(member));  // already a source of the document
    EXPECT_EQ(scene->GetSrcObjectCount(), 1);
    EXPECT_TRUE(member->ConnectDstObject(scene));  // the source side is not checked
    EXPECT_EQ(scene->GetSrcObjectCount(), 2);
}

TEST_F(ConnectionTest, CriteriaSelectByClass) {
    TestNode* node = Node("node");
    TestNode* first = Node("first");
    TestNode* second = Node("second");
    FbxObject* mesh = Make(mClasses.mMesh, "mesh");
    node->ConnectSrcObject(first);
    node->ConnectSrcObject(mesh);
    node->ConnectSrcObject(second);
    EXPECT_EQ(node->GetSrcObjectCount(Nodes()), 2);
    EXPECT_EQ(node->GetSrcObjectCount(), 3);
    // With a filter, the index counts matches only. The sources are first, mesh, second, so second
    // is number 1 among the nodes although it stands at 2 in the full list.
    EXPECT_EQ(node->GetSrcObject(Nodes(), 1), second);
    EXPECT_EQ(node->GetSrcObject(Nodes(), 2), nullptr);
    const FbxCriteria attributes =
        FbxCriteria::ObjectType(FbxGetBuiltInClassId(EFbxBuiltInClass::eNodeAttribute));
    // The mesh is found as a node attribute through its base classes, not through its own class
    // id.
    EXPECT_EQ(node->GetSrcObject(attributes, 0), mesh);
    // A strict criterion compares the exact class. The object was created with the test mesh
    // class, so that id finds it, while the built-in mesh class below finds nothing even though
    // the plain form accepts derived classes.
    EXPECT_EQ(node->GetSrcObjectCount(FbxCriteria::ObjectTypeStrict(mClasses.mMesh)), 1);
    EXPECT_EQ(node->GetSrcObjectCount(
                  FbxCriteria::ObjectTypeStrict(FbxGetBuiltInClassId(EFbxBuiltInClass::eMesh))),
              0);
    // Three sources split into two nodes and one mesh: the negation leaves 1, the union gives 2 +
    // 1 = 3, and no object is both, so the intersection is 0.
    EXPECT_EQ(node->GetSrcObjectCount(!Nodes()), 1);
    EXPECT_EQ(node->GetSrcObjectCount(Nodes() || attributes), 3);
    EXPECT_EQ(node->GetSrcObjectCount(Nodes() && attributes), 0);
    EXPECT_EQ(node->GetSrcObjectCount<TestNode>(), 2);
    EXPECT_EQ(node->GetSrcObject<TestNode>(0), first);
}

TEST_F(ConnectionTest, LinksOnPropertiesAreSeparateFromObjectLinks) {
    TestNode* node = Node("node");
    FbxObject* curveNode = Make(mClasses.mMaterial, "curve node");
    TestNode* other = Node("other");
    EXPECT_TRUE(node->LclTranslation.ConnectSrcObject(curveNode));
    // The link sits on the translation property, and the getters of the object itself look only at
    // its root property, so they don't see it.
    EXPECT_EQ(node->GetSrcObjectCount(), 0);
    EXPECT_EQ(node->LclTranslation.GetSrcObjectCount(), 1);
    EXPECT_EQ(node->LclTranslation.GetSrcObject(), curveNode);
    EXPECT_EQ(curveNode->GetDstObjectCount(), 0);  // a property is not an object
    EXPECT_EQ(curveNode->GetDstPropertyCount(), 1);
    EXPECT_EQ(curveNode->GetDstProperty(0), node->LclTranslation);

    // A source that is a property is counted apart from source objects. GetSrcCount below takes in
    // both kinds, and the link can be asked for from either end.
    EXPECT_TRUE(node->Visibility.ConnectSrcProperty(other->Visibility));
    EXPECT_EQ(node->Visibility.GetSrcPropertyCount(), 1);
    EXPECT_EQ(node->Visibility.GetSrcObjectCount(), 0);
    EXPECT_EQ(node->Visibility.GetSrcCount(), 1);
    EXPECT_TRUE(node->Visibility.IsConnectedSrcProperty(other->Visibility));
    EXPECT_TRUE(other->Visibility.IsConnectedDstProperty(node->Visibility));
    EXPECT_TRUE(node->Visibility.DisconnectSrcProperty(other->Visibility));
    EXPECT_EQ(other->Visibility.GetDstCount(), 0);
    // Links do not make a property modified, and instances do not share them.
    EXPECT_FALSE(node->LclTranslation.Modified());
    // Both nodes are of one class, so a link kept with the class's shared property data would show
    // up here as well.
    EXPECT_EQ(other->LclTranslation.GetSrcObjectCount(), 0);
}

TEST_F(ConnectionTest, NotificationsArriveInOrderSourceFirst) {
    auto* src = static_cast<TestRecorder*>(Make(mClasses.mRecorder, "src"));
    auto* dst = static_cast<TestRecorder*>(Make(mClasses.mRecorder, "dst"));
    // Connecting from one end and disconnecting from the other must make no difference to the
    // events: src stays the source and dst the destination in all six.
    src->ConnectDstObject(dst);  // made from the source side
    dst->DisconnectSrcObject(src);
    using Event = TestRecorder::Event;
    // Connecting gives types 0 to 2 with the second number 1, disconnecting gives 3 to 5 with 0.
    // Each end must record the full sequence, so both are compared with the same list.
    const std::vector<Event> expected = {
        {0, 1, "src", "dst"}, {1, 1, "src", "dst"}, {2, 1, "src", "dst"},
        {3, 0, "src", "dst"}, {4, 0, "src", "dst"}, {5, 0, "src", "dst"},
    };
    EXPECT_EQ(src->mEvents, expected);
    EXPECT_EQ(dst->mEvents, expected);
}

TEST_F(ConnectionTest, RefusedRequestsChangeNothing) {
    auto* src = static_cast<TestRecorder*>(Make(mClasses.mRecorder, "src"));
    auto* dst = static_cast<TestRecorder*>(Make(mClasses.mRecorder, "dst"));
    src->mRefuseConnect = true;
    EXPECT_FALSE(dst->ConnectSrcObject(src));
    EXPECT_EQ(dst->GetSrcObjectCount(), 0);
    EXPECT_EQ(src->GetDstObjectCount(), 0);
    // The destination is not asked once the source has refused.
    ASSERT_EQ(dst->mEvents.size(), 0u);
    src->mRefuseConnect = false;
    // The same request succeeds once the refusal is lifted, which shows that the failed attempt
    // left nothing behind on either side.
    EXPECT_TRUE(dst->ConnectSrcObject(src));

    dst->mRefuseDisconnect = true;
    EXPECT_FALSE(dst->DisconnectSrcObject(src));
    // Removing all sources asks for each link too, so one refusal makes the whole call report
    // false and the link stays.
    EXPECT_FALSE(dst->RootProperty.DisconnectAllSrc());
    EXPECT_EQ(dst->GetSrcObjectCount(), 1);
    EXPECT_FALSE(dst->ConnectSrcObject(nullptr));
    EXPECT_FALSE(dst->IsConnectedSrcObject(nullptr));
    EXPECT_FALSE(dst->DisconnectSrcObject(nullptr));
    // Destroying the object removes the link all the same.
    dst->Destroy();
    // The flag that refuses disconnects is still set on dst, so destruction can't depend on the
    // consent of the object.
    EXPECT_EQ(src->GetDstObjectCount(), 0);
}

TEST_F(ConnectionTest, DisconnectAllGoesFromLastToFirst) {
    auto* parent = static_cast<TestRecorder*>(Make(mClasses.mRecorder, "parent"));
    for (const char* name : {"a", "b", "c"}) {
        parent->ConnectSrcObject(Make(mClasses.mRecorder, name));
    }
    // Drops the events of the three connects, so that what follows comes from the disconnects
    // alone.
    parent->mEvents.clear();
    EXPECT_TRUE(parent->RootProperty.DisconnectAllSrc());
    std::vector<std::string> order;
    for (const TestRecorder::Event& event : parent->mEvents) {
        // Type 5 is the last of the three events a disconnect sends, so picking it gives one name
        // per removed link, in the order of removal.
        if (event.mType == 5) {
            order.push_back(event.mSrc);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(ConnectionTest, UnidirectionalLinksShowOnlyAtTheDestination) {
    TestNode* dst = Node("dst");
    TestNode* src = Node("src");
    EXPECT_TRUE(dst->ConnectSrcObject(src, FbxConnection::eUnidirectional));
    EXPECT_EQ(dst->GetSrcObjectCount(), 1);
    EXPECT_EQ(src->GetDstObjectCount(), 0);
    // The source lists no destination, so its own list can't lead the cleanup to dst. The entry
    // there must still disappear, or dst would hold a dangling pointer.
    src->Destroy();  // must not leave a stale entry behind
    EXPECT_EQ(dst->GetSrcObjectCount(), 0);
}

TEST_F(ConnectionTest, ObjectsCreatedInASceneBelongToIt) {
    FbxObject* scene = Make(mClasses.mScene, "scene");
    TestNode* node = Node("node", scene);
    EXPECT_EQ(node->GetDocumentObject(), scene);
    EXPECT_EQ(node->GetSceneObject(), scene);
    EXPECT_EQ(node->GetRootDocumentObject(), scene);
    EXPECT_EQ(scene->GetRootDocumentObject(), scene);
    TestNode* loose = Node("loose");
    EXPECT_EQ(loose->GetDocumentObject(), nullptr);
    EXPECT_EQ(loose->GetRootDocumentObject(), nullptr);

    // Under a member of the scene, an object joins the scene, bringing its own sources.
    TestNode* grandchild = Node("grandchild");
    FbxObject* curve = Make(mClasses.mMaterial, "curve");
    loose->ConnectSrcObject(grandchild);
    loose->LclTranslation.ConnectSrcObject(curve);
    // Only this call touches the scene's members. It must follow the links below loose, through
    // objects and through properties, to bring in grandchild and curve.
    node->ConnectSrcObject(loose);
    for (FbxObject* joined :
         {static_cast<FbxObject*>(loose), static_cast<FbxObject*>(grandchild), curve}) {
        EXPECT_EQ(joined->GetDocumentObject(), scene) << joined->GetName();
    }
    // The joining order is fixed: the object itself, then its object source, then the source of
    // its property.
    EXPECT_EQ(Sources(scene), (std::vector<FbxObject*>{node, loose, grandchild, curve}));

    // Linked again elsewhere in the scene, it keeps its one membership.
    TestNode* elsewhere = Node("elsewhere", scene);
    elsewhere->ConnectSrcObject(loose);
    // The five are node, loose, grandchild, curve and elsewhere. A second membership for loose
    // would make it six.
    EXPECT_EQ(scene->GetSrcObjectCount(), 5);
    EXPECT_EQ(loose->GetDocumentObject(), scene);
}

TEST_F(ConnectionTest, AnObjectKeepsTheDocumentItHas) {
    FbxObject* scene = Make(mClasses.mScene, "scene");
    FbxObject* other = Make(mClasses.mDocument, "other");
    TestNode* inScene = Node("in scene", scene);
    TestNode* inOther = Node("in other", other);
    // Linking across documents makes the connection but moves nothing: an object joins a document
    // this way only if it has none.
    inScene->ConnectSrcObject(inOther);
    EXPECT_EQ(inOther->GetDocumentObject(), other);
    EXPECT_FALSE(scene->IsConnectedSrcObject(inOther));

    inOther->SetDocument(nullptr);
    EXPECT_EQ(inOther->GetDocumentObject(), nullptr);
    inOther->SetDocumentObject(scene);
    EXPECT_EQ(inOther->GetDocumentObject(), scene);

    // Documents inside documents: the root document is the topmost one.
    scene->ConnectDstObject(other);
    // Now inScene lies in scene and scene in other. The nearest document of inScene is still
    // scene, and following the chain to its end gives other.
    EXPECT_EQ(scene->GetDocumentObject(), other);
    EXPECT_EQ(inScene->GetRootDocumentObject(), other);
}

TEST_F(ConnectionTest, DeepHierarchiesJoinWithoutRecursion) {
    FbxObject* scene = Make(mClasses.mScene, "scene");
    TestNode* top = Node("top");
    TestNode* last = top;
    // The chain is built outside any document, so the single connect after the loop has to take in
    // all 20000 levels at once. One call frame per level could exhaust the stack.
    for (int i = 0; i < 20000; ++i) {
        TestNode* next = Node("n");
        last->ConnectSrcObject(next);
        last = next;
    }
    Node("root", scene)->ConnectSrcObject(top);
    EXPECT_EQ(last->GetDocumentObject(), scene);
    // The 20000 chained nodes, top and root make 20002.
    EXPECT_EQ(scene->GetSrcObjectCount(), 20002);
}

TEST_F(ConnectionTest, LargeSceneKeepsOrderThroughRemovals) {
    FbxObject* scene = Make(mClasses.mScene, "scene");
    std::vector<FbxObject*> members;
    for (int i = 0; i < 3000; ++i) {
        // Every third object is an attribute, from 0 on, so 3000 objects give 1000 attributes and
        // 2000 nodes, mixed evenly through the list.
        members.push_back(i % 3 ? static_cast<FbxObject*>(Node("n", scene))
                                : Make(mClasses.mAttribute, "a", scene));
    }
    EXPECT_EQ(scene->GetSrcObjectCount(Nodes()), 2000);  // builds a filtered view
    // The fixed seed makes each run remove the same objects, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 1500; ++round) {
        const std::size_t victim = random() % members.size();
        members[victim]->Destroy();
        members.erase(members.begin() + static_cast<std::ptrdiff_t>(victim));
        // Comparing walks the whole list, so it is done in 15 of the 1500 rounds and once more
        // after the loop.
        if (round % 100 == 0) {
            ASSERT_EQ(Sources(scene), members);
        }
    }
    ASSERT_EQ(Sources(scene), members);
    std::vector<FbxObject*> nodes;
    for (FbxObject* member : members) {
        if (member->Is(FbxGetBuiltInClassId(EFbxBuiltInClass::eNode))) {
            nodes.push_back(member);
        }
    }
    // The filtered view was first asked for before the removals, so a stale one would show here as
    // a wrong count or order.
    ASSERT_EQ(scene->GetSrcObjectCount(Nodes()), static_cast<int>(nodes.size()));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        ASSERT_EQ(scene->GetSrcObject(Nodes(), static_cast<int>(i)), nodes[i]);
    }
    scene->Destroy();
    EXPECT_EQ(mManager->GetObjectCount(), 0);
}

// The list behind every source and destination list, against a plain vector.
TEST(ConnectionList, MatchesAPlainListUnderRandomEdits) {
    // The list under test gets plain pointers, and the objects stay owned by storage, which is
    // declared before the list and so outlives it.
    std::vector<FbxConnectionPoint*> points;
    std::vector<std::unique_ptr<FbxConnectionPoint>> storage;
    for (int i = 0; i < 40; ++i) {
        storage.push_back(std::make_unique<FbxConnectionPoint>(nullptr, i));
        points.push_back(storage.back().get());
    }
    std::mt19937 random(11);
    FbxConnectionList list;
    std::vector<FbxConnectionPoint*> model;
    for (int step = 0; step < 20000; ++step) {
        FbxConnectionPoint* point = points[random() % points.size()];
        // Four of the eight cases add and two remove. With only 40 points, duplicates are common
        // and removals mostly succeed, so the list grows by about one entry in four steps, to some
        // 5000.
        switch (random() % 8) {
            case 0:
            case 1:
            case 2:
                list.Append(point, 6);
                model.push_back(point);
                break;
            case 3: {
                // The position may equal the size, so inserting at the end is covered as well.
                const int at = model.empty() ? 0 : static_cast<int>(random() % (model.size() + 1));
                list.Insert(at, point, 6);
                model.insert(model.begin() + at, point);
                break;
            }
            case 4:
            case 5: {
                // std::find stops at the first match. With duplicates in the list, Remove must
                // take out that same first entry, or the orders drift apart and a later comparison
                // fails.
                auto found = std::find(model.begin(), model.end(), point);
                ASSERT_EQ(list.Remove(point), found != model.end());
                if (found != model.end()) {
                    model.erase(found);
                }
                break;
            }
            case 6: {
                auto found = std::find(model.begin(), model.end(), point);
                ASSERT_EQ(list.IndexOf(point),
                          found == model.end() ? -1 : static_cast<int>(found - model.begin()));
                ASSERT_EQ(list.Contains(point), found != model.end());
                break;
            }
            default:
                // An empty list has no valid index, and the modulo below would divide by zero.
                if (!model.empty()) {
                    const int at = static_cast<int>(random() % model.size());
                    ASSERT_EQ(list.At(at).Point(), model[static_cast<std::size_t>(at)]);
                    ASSERT_EQ(list.At(0).Point(), model.front());
                }
                break;
        }
        ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
    }
    std::vector<FbxConnectionPoint*> visited;
    // The callback returns true for each entry, and the walk must then reach the whole list in
    // order.
    list.ForEach([&](const FbxConnectionList::Entry& entry) {
        visited.push_back(entry.Point());
        return true;
    });
    EXPECT_EQ(visited, model);
}

}  // namespace
}  // namespace vkfbx
