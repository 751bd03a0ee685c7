// The class registry: the built-in table with the names writers store, registration,
// bindings of C++ classes and the process-wide lifecycle.
#include <gtest/gtest.h>

#include <string>

#include "core/fbxclassregistry.h"
#include "core/fbxclasstable.h"
#include "core/fbxmanager.h"
#include "core/fbxobject.h"
#include "modeltestclasses.h"

namespace vkfbx {

// Bound at load time like the library's own classes, outside the built-in table.
class BoundProbe : public FbxObject {
    // Supplies the members the tests use without their being written here, such as this class's
    // own ClassId and Create.
    VKFBX_OBJECT_DECLARE(BoundProbe, FbxObject)
protected:
    BoundProbe(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
};
class BoundProbeChild : public BoundProbe {
    VKFBX_OBJECT_DECLARE(BoundProbeChild, BoundProbe)
protected:
    BoundProbeChild(FbxManager& manager, const char* name) : BoundProbe(manager, name) {}
};
// The child is bound before its parent: registration must still find the parent.
VKFBX_OBJECT_IMPLEMENT(BoundProbeChild);
// Keep this below the child's line. With the parent bound first the tests would still pass, but
// the out-of-order case would no longer be covered.
VKFBX_OBJECT_IMPLEMENT(BoundProbe);

// An abstract class whose creators yield what another class's allocator makes.
class BoundAbstract : public FbxObject {
    // Access is public after this macro, which is why Kind can be called from a test although no
    // access label stands before it.
    VKFBX_ABSTRACT_OBJECT_DECLARE(BoundAbstract, FbxObject)
    virtual int Kind() const = 0;

protected:
    BoundAbstract(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
};
class BoundImplementation : public BoundAbstract {
    VKFBX_OBJECT_DECLARE(BoundImplementation, BoundAbstract)
    int Kind() const override { return 7; }

protected:
    BoundImplementation(FbxManager& manager, const char* name) : BoundAbstract(manager, name) {}
};
// Binds the class without an allocator. Nothing ties it to BoundImplementation until a test
// overrides the allocator.
VKFBX_ABSTRACT_OBJECT_IMPLEMENT(BoundAbstract);
VKFBX_OBJECT_IMPLEMENT(BoundImplementation);

namespace {

// Both counters run for the whole process and are not reset, so a test has to compare them with
// values it read at its start.
int gFirstManagerCalls = 0;
int gLastManagerCalls = 0;
// The first function runs when a manager is created while none is alive, the second when the last
// one is destroyed. The counters have static storage, so the lambdas reach them without a capture.
const FbxProcessHookRegistrar sCountingHooks([] { ++gFirstManagerCalls; },
                                             [] { ++gLastManagerCalls; });

struct ClassRow {
    const char* mName;
    const char* mParent;   // "" for the root
    // Empty where the class leaves the name to its parents. FbxLibrary has none of its own, and
    // asking the parents gives "Document" from FbxDocument.
    const char* mOwnType;  // own file type name
    const char* mType;     // file type name asking the parents
    // Not inherited: FbxSkeleton has an empty subtype although its parent FbxNodeAttribute has
    // "NodeAttribute".
    const char* mSubType;
    // Does not follow from the file type: FbxCluster has type "Deformer" but prefix
    // "SubDeformer::".
    const char* mPrefix;  // object type prefix, inherited where the class has none
};

// The names the writers store, as FBX files know them.
const ClassRow kClassRows[] = {
    {"FbxObject", "", "Object", "Object", "", ""},
    {"FbxCollection", "FbxObject", "Collection", "Collection", "", "Collection::"},
    {"FbxDocument", "FbxCollection", "Document", "Document", "", "Document::"},
    {"FbxScene", "FbxDocument", "Scene", "Scene", "", "Scene::"},
    {"FbxLibrary", "FbxDocument", "", "Document", "", "Document::"},
    {"FbxDocumentInfo", "FbxObject", "SceneInfo", "SceneInfo", "", ""},
    {"FbxGlobalSettings", "FbxObject", "GlobalSettings", "GlobalSettings", "", ""},
    {"FbxPose", "FbxObject", "Pose", "Pose", "", "Pose::"},
    {"FbxNode", "FbxObject", "Model", "Model", "", "Model::"},
    {"FbxNodeAttribute", "FbxObject", "NodeAttribute", "NodeAttribute", "NodeAttribute",
     "NodeAttribute::"},
    {"FbxNull", "FbxNodeAttribute", "NodeAttribute", "NodeAttribute", "Null", "NodeAttribute::"},
    {"FbxSkeleton", "FbxNodeAttribute", "", "NodeAttribute", "", "NodeAttribute::"},
    {"FbxLayerContainer", "FbxNodeAttribute", "", "NodeAttribute", "", "NodeAttribute::"},
    {"FbxGeometryBase", "FbxLayerContainer", "Geometry", "Geometry", "", "Geometry::"},
    {"FbxGeometry", "FbxGeometryBase", "", "Geometry", "", "Geometry::"},
    {"FbxMesh", "FbxGeometry", "Geometry", "Geometry", "Mesh", "Geometry::"},
    {"FbxShape", "FbxGeometryBase", "Geometry", "Geometry", "Shape", "Geometry::"},
    {"FbxDeformer", "FbxObject", "Deformer", "Deformer", "", "Deformer::"},
    {"FbxSkin", "FbxDeformer", "Deformer", "Deformer", "Skin", "Deformer::"},
    {"FbxBlendShape", "FbxDeformer", "Deformer", "Deformer", "BlendShape", "Deformer::"},
    {"FbxSubDeformer", "FbxObject", "SubDeformer", "SubDeformer", "", "SubDeformer::"},
    {"FbxCluster", "FbxSubDeformer", "Deformer", "Deformer", "Cluster", "SubDeformer::"},
    {"FbxBlendShapeChannel", "FbxSubDeformer", "Deformer", "Deformer", "BlendShapeChannel",
     "SubDeformer::"},
    {"FbxSurfaceMaterial", "FbxObject", "Material", "Material", "", "Material::"},
    {"FbxSurfaceLambert", "FbxSurfaceMaterial", "Material", "Material", "", "Material::"},
    {"FbxSurfacePhong", "FbxSurfaceLambert", "Material", "Material", "", "Material::"},
    {"FbxTexture", "FbxObject", "", "Object", "", ""},
    {"FbxFileTexture", "FbxTexture", "Texture", "Texture", "", "Texture::"},
    {"FbxMediaClip", "FbxObject", "", "Object", "", ""},
    {"FbxVideo", "FbxMediaClip", "Video", "Video", "Clip", "Video::"},
    {"FbxAnimStack", "FbxCollection", "AnimationStack", "AnimationStack", "", "AnimStack::"},
    {"FbxAnimLayer", "FbxCollection", "AnimationLayer", "AnimationLayer", "", "AnimLayer::"},
    {"FbxAnimCurveNode", "FbxObject", "AnimationCurveNode", "AnimationCurveNode", "",
     "AnimCurveNode::"},
    {"FbxAnimCurveBase", "FbxObject", "", "Object", "", ""},
    {"FbxAnimCurve", "FbxAnimCurveBase", "AnimationCurve", "AnimationCurve", "", "AnimCurve::"},
    {"FbxAnimCurveKFCurve", "FbxAnimCurve", "AnimationCurve", "AnimationCurve", "", "AnimCurve::"},
    {"FbxAnimEvaluator", "FbxObject", "", "Object", "", "AnimEvaluator::"},
    {"FbxAnimEvalClassic", "FbxAnimEvaluator", "AnimationEvaluator", "AnimationEvaluator", "",
     "AnimEvaluator::"},
    {"FbxIOSettings", "FbxObject", "", "Object", "", ""},
    {"FbxIOBase", "FbxObject", "", "Object", "", ""},
    {"FbxExporter", "FbxIOBase", "", "Object", "", ""},
};

// Gives each test its own manager. If no other manager is alive, destroying it also releases the
// bound classes, so the next test registers them afresh.
class ClassRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { mManager = FbxManager::Create(); }
    void TearDown() override {
        // TearDown also runs after a failed test, and the pointer is null if no manager was made.
        if (mManager) {
            mManager->Destroy();
        }
    }
    FbxManager* mManager = nullptr;
};

TEST_F(ClassRegistryTest, BuiltInClassesCarryTheirFileNamesAndPrefixes) {
    // The loop only proves that the rows listed here exist. Equal sizes also catch a class that
    // was added to the built-in table but not here.
    ASSERT_EQ(FbxGetClassTable().size(), std::size(kClassRows));
    for (const ClassRow& row : kClassRows) {
        SCOPED_TRACE(row.mName);
        const FbxClassId id = mManager->FindClass(row.mName);
        ASSERT_TRUE(id.IsValid());
        EXPECT_STREQ(id.GetName(), row.mName);
        // The root's parent is an invalid id, whose name must read as an empty string.
        EXPECT_STREQ(id.GetParent().GetName(), row.mParent);
        EXPECT_STREQ(id.GetFbxFileTypeName(false), row.mOwnType);
        // FbxGeometry shows the difference to the line above: its own name is empty, while asking
        // the parents reaches "Geometry" in FbxGeometryBase.
        EXPECT_STREQ(id.GetFbxFileTypeName(true), row.mType);
        EXPECT_STREQ(id.GetFbxFileSubTypeName(), row.mSubType);
        EXPECT_STREQ(id.GetObjectTypePrefix(), row.mPrefix);
        EXPECT_TRUE(id.Is(FbxObject::ClassId));
    }
}

TEST_F(ClassRegistryTest, BuiltInIdsNameTheTableRows) {
    for (const FbxClassTableRow& row : FbxGetClassTable()) {
        // Finds an enumerator that is out of step with its row, since the id reached through it
        // would then differ from the one found by name.
        EXPECT_EQ(FbxGetBuiltInClassId(row.mClass), mManager->FindClass(row.mName)) << row.mName;
    }
    // The built-in id and the static ClassId of the C++ class must be the same registration, not
    // two of one name.
    EXPECT_EQ(FbxGetBuiltInClassId(EFbxBuiltInClass::eObject), FbxObject::ClassId);
}

TEST_F(ClassRegistryTest, IsFollowsTheParentChain) {
    const FbxClassId mesh = mManager->FindClass("FbxMesh");
    for (const char* ancestor : {"FbxMesh", "FbxGeometry", "FbxGeometryBase", "FbxLayerContainer",
                                 "FbxNodeAttribute", "FbxObject"}) {
        EXPECT_TRUE(mesh.Is(mManager->FindClass(ancestor))) << ancestor;
    }
    // FbxShape shares the ancestor FbxGeometryBase with FbxMesh but is not on its parent chain, so
    // a common ancestor is not enough.
    EXPECT_FALSE(mesh.Is(mManager->FindClass("FbxShape")));
    EXPECT_FALSE(mesh.Is(mManager->FindClass("FbxDeformer")));
    EXPECT_FALSE(mManager->FindClass("FbxGeometry").Is(mesh));
    // An invalid id is related to nothing, on either side of the question.
    EXPECT_FALSE(mesh.Is(FbxClassId()));
    EXPECT_FALSE(FbxClassId().Is(mesh));
}

TEST_F(ClassRegistryTest, FileClassesAreFoundByTypeAndSubTypeFirstRegisteredFirst) {
    struct Case {
        const char* mType;
        const char* mSubType;
        const char* mClass;  // "" when no class is registered under the pair
    };
    // Both parts of the pair must match. FbxNode has type "Model" with no subtype, yet "Model"
    // with "Mesh" finds nothing: the search does not fall back to the type alone. FbxGeometry has
    // no type name of its own, so the bare "Geometry" pair belongs to FbxGeometryBase.
    const Case cases[] = {
        {"Geometry", "Mesh", "FbxMesh"},
        {"Geometry", "Shape", "FbxShape"},
        {"Geometry", "", "FbxGeometryBase"},
        {"Deformer", "Cluster", "FbxCluster"},
        {"Deformer", "Skin", "FbxSkin"},
        {"Material", "", "FbxSurfaceMaterial"},  // Lambert and Phong come later
        {"AnimationCurve", "", "FbxAnimCurve"},
        {"Document", "", "FbxDocument"},  // the library inherits its name: not registered
        {"NodeAttribute", "Null", "FbxNull"},
        {"Model", "Mesh", ""},
        {"Nothing", "", ""},
    };
    for (const Case& c : cases) {
        // A failed search gives an invalid id, and its empty name is what the rows with "" expect.
        EXPECT_STREQ(mManager->FindFbxFileClass(c.mType, c.mSubType).GetName(), c.mClass)
            << c.mType << "/" << c.mSubType;
    }
}

TEST_F(ClassRegistryTest, ClassSetIsOrderedByName) {
    const int count = FbxClassRegistry::GetClassCount();
    // At least, not exactly: the classes bound in this program are registered beside the built-in
    // ones.
    ASSERT_GE(count, static_cast<int>(std::size(kClassRows)));
    for (int i = 1; i < count; ++i) {
        // Strictly less, so a name registered twice would fail too. The strings make this a
        // comparison of text, not of pointers.
        EXPECT_LT(std::string(FbxClassRegistry::GetClass(i - 1).GetName()),
                  std::string(FbxClassRegistry::GetClass(i).GetName()));
    }
}

TEST_F(ClassRegistryTest, RegistrationKeepsTheFirstClassOfAName) {
    const FbxClassId first = mManager->Internal_RegisterFbxClass(
        "TestRegistered", FbxObject::ClassId, nullptr, "TestType", "One");
    // Parent, type and subtype all differ from the first call, so anything taken over from this
    // one would show in the checks below.
    const FbxClassId second = mManager->Internal_RegisterFbxClass(
        "TestRegistered", mManager->FindClass("FbxNode"), nullptr, "Other", nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.GetParent(), FbxObject::ClassId);
    EXPECT_STREQ(first.GetFbxFileSubTypeName(), "One");
    EXPECT_EQ(mManager->FindFbxFileClass("TestType", "One"), first);

    const FbxClassId nullNames =
        mManager->Internal_RegisterFbxClass("TestNullNames", FbxObject::ClassId, nullptr);
    EXPECT_STREQ(nullNames.GetFbxFileTypeName(false), "");
    EXPECT_STREQ(nullNames.GetFbxFileSubTypeName(), "");
    // With no type name of its own, the class gets "Object" from its parent FbxObject.
    EXPECT_STREQ(nullNames.GetFbxFileTypeName(true), "Object");
    EXPECT_FALSE(mManager->FindClass("NoSuchClass").IsValid());
    EXPECT_FALSE(mManager->FindClass(nullptr).IsValid());
}

TEST_F(ClassRegistryTest, ClassWithoutAllocatorCreatesNothing) {
    const FbxClassId abstract =
        mManager->Internal_RegisterFbxClass("TestAbstractClass", FbxObject::ClassId, nullptr);
    // Read after the registration, so that the comparison at the end covers just the two failed
    // creations, which must leave no object behind.
    const int before = mManager->GetObjectCount();
    EXPECT_EQ(mManager->CreateNewObjectFromClassId(abstract, "a"), nullptr);
    EXPECT_EQ(mManager->CreateNewObjectFromClassId(FbxClassId(), "a"), nullptr);
    EXPECT_EQ(mManager->GetObjectCount(), before);
}

TEST_F(ClassRegistryTest, OverrideReplacesTheAllocator) {
    const test::TestClasses classes = test::RegisterTestClasses(*mManager);
    // Starts with a working allocator, so the override has to replace one and not merely fill an
    // empty place.
    const FbxClassId base = mManager->Internal_RegisterFbxClass(
        "TestOverridden", FbxObject::ClassId, &test::TestAttribute::Allocate);
    EXPECT_EQ(mManager->Internal_OverrideFbxClass(base, &test::TestNode::Allocate), base);
    FbxObject* object = mManager->CreateNewObjectFromClassId(base, "made");
    ASSERT_NE(object, nullptr);
    // The implementation's class, recorded under the class that was asked for.
    EXPECT_EQ(object->GetClassId(), classes.mNode);
    EXPECT_EQ(object->GetRuntimeClassId(), base);
    // The ids are only recorded values. The cast proves that the new allocator really built a
    // TestNode.
    EXPECT_NE(dynamic_cast<test::TestNode*>(object), nullptr);
}

TEST_F(ClassRegistryTest, BoundClassesAreRegisteredBelowTheirParents) {
    ASSERT_TRUE(BoundProbe::ClassId.IsValid());
    ASSERT_TRUE(BoundProbeChild::ClassId.IsValid());
    EXPECT_EQ(mManager->FindClass("BoundProbe"), BoundProbe::ClassId);
    EXPECT_EQ(BoundProbe::ClassId.GetParent(), FbxObject::ClassId);
    // The parent must be the probe itself. A child registered before its parent was known could
    // have ended up without one.
    EXPECT_EQ(BoundProbeChild::ClassId.GetParent(), BoundProbe::ClassId);

    BoundProbeChild* child = BoundProbeChild::Create(mManager, "child");
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->Is<BoundProbe>());
    EXPECT_EQ(child->GetRuntimeClassId(), BoundProbeChild::ClassId);
    // The cast picks the overload that takes an object, as a bare nullptr would not say which is
    // meant. Without an object there is no manager to create in, and the result is null.
    EXPECT_EQ(BoundProbe::Create(static_cast<FbxObject*>(nullptr), "x"), nullptr);
}

TEST_F(ClassRegistryTest, AbstractClassesCreateThroughTheirStandIn) {
    EXPECT_FALSE(BoundAbstract::ClassId.GetAllocator());
    // Has to come before the override, after which the same call succeeds.
    EXPECT_EQ(BoundAbstract::Create(mManager, "none"), nullptr);
    mManager->Internal_OverrideFbxClass(BoundAbstract::ClassId, &BoundImplementation::Allocate);
    BoundAbstract* made = BoundAbstract::Create(mManager, "made");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Kind(), 7);
    // The object keeps two ids: the class that was built, and below it the class that was asked
    // for. Is still accepts the abstract class because the implementation derives from it.
    EXPECT_EQ(made->GetClassId(), BoundImplementation::ClassId);
    EXPECT_EQ(made->GetRuntimeClassId(), BoundAbstract::ClassId);
    EXPECT_TRUE(made->Is<BoundAbstract>());
}

// Not a fixture test, because the fixture's manager would already be alive and the first one
// created here would not run the hook. It needs a start with no manager alive.
TEST(ClassRegistryLifecycle, FirstManagerRegistersAndLastReleases) {
    // Earlier tests have already run the hooks, so only differences from these values mean
    // anything.
    const int firstBefore = gFirstManagerCalls;
    const int lastBefore = gLastManagerCalls;

    FbxManager* first = FbxManager::Create();
    FbxManager* second = FbxManager::Create();
    // Two managers, one call: the second finds the classes already registered.
    EXPECT_EQ(gFirstManagerCalls, firstBefore + 1);
    EXPECT_EQ(FbxManager::GetDefaultManager(), first);
    EXPECT_TRUE(BoundProbe::ClassId.IsValid());
    EXPECT_TRUE(FbxDoubleDT.Valid());

    first->Destroy();
    // The default manager is gone; the classes stay for the manager still alive.
    EXPECT_EQ(FbxManager::GetDefaultManager(), nullptr);
    EXPECT_EQ(gLastManagerCalls, lastBefore);
    EXPECT_TRUE(BoundProbe::ClassId.IsValid());
    // Valid ids alone would not show that the classes still work, so an object is created in the
    // remaining manager.
    EXPECT_NE(BoundProbe::Create(second, "still"), nullptr);

    second->Destroy();
    EXPECT_EQ(gLastManagerCalls, lastBefore + 1);
    // The ids are static and outlive the managers, so releasing the classes has to make them
    // invalid, and the data type with them.
    EXPECT_FALSE(BoundProbe::ClassId.IsValid());
    EXPECT_FALSE(FbxObject::ClassId.IsValid());
    EXPECT_FALSE(FbxDoubleDT.Valid());

    // The cycle must be repeatable: a new first manager runs the hook again, makes the same static
    // ids valid and becomes the default, a place the second manager did not take over when the
    // first was destroyed.
    FbxManager* again = FbxManager::Create();
    EXPECT_EQ(gFirstManagerCalls, firstBefore + 2);
    EXPECT_TRUE(BoundProbe::ClassId.IsValid());
    EXPECT_EQ(FbxManager::GetDefaultManager(), again);
    again->Destroy();
}

}  // namespace
}  // namespace vkfbx
