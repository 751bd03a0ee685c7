/*
 * Sets up the properties of the test classes, records what the object model reports to them, and
 * registers the classes with a manager. ConstructProperties fills in a class's properties, while
 * PropertyNotify and ConnectNotify count or log events and can refuse requests through flags a
 * test sets. RegisterTestClasses has to run before CreateObject can make one of these classes,
 * because the class ids come from registration.
 */
#include "modeltestclasses.h"

#include "core/fbxclasstable.h"

namespace vkfbx::test {

VKFBX_OBJECT_DEFINE(TestNode)
VKFBX_OBJECT_DEFINE(TestMaterial)
VKFBX_OBJECT_DEFINE(TestRecorder)

void TestNode::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    RotationOrder.StaticInit(this, "RotationOrder", FbxEnumDT, 0, forceSet);
    // The labels are added only when forceSet is true, and after StaticInit, because they belong
    // to the property it sets up.
    if (forceSet) {
        RotationOrder.AddEnumValue("Euler XYZ");
        RotationOrder.AddEnumValue("Euler XZY");
    }
    Show.StaticInit(this, "Show", true, forceSet);
    DefaultAttributeIndex.StaticInit(this, "DefaultAttributeIndex", -1, forceSet);
    Group = FbxProperty::Create(this, FbxCompoundDT, "Group");
    // X hangs below Group instead of the object, so Group has to be created first.
    GroupX.StaticInit(Group, "X", FbxDoubleDT, 0.5, forceSet);
    LclTranslation.StaticInit(this, "Lcl Translation", FbxLocalTranslationDT,
                              FbxDouble3(0.0, 0.0, 0.0), forceSet, FbxPropertyFlags::eAnimatable);
    LclRotation.StaticInit(this, "Lcl Rotation", FbxLocalRotationDT, FbxDouble3(0.0, 0.0, 0.0),
                           forceSet, FbxPropertyFlags::eAnimatable);
    LclScaling.StaticInit(this, "Lcl Scaling", FbxLocalScalingDT, FbxDouble3(1.0, 1.0, 1.0),
                          forceSet, FbxPropertyFlags::eAnimatable);
    // sDefaultVisibility is read on each call, so a test that wants another default must assign it
    // before this runs.
    Visibility.StaticInit(this, "Visibility", FbxVisibilityDT, sDefaultVisibility, forceSet,
                          FbxPropertyFlags::eAnimatable);
}

void TestMaterial::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    ShadingModel.StaticInit(this, "ShadingModel", FbxStringDT, FbxString("Phong"), forceSet);
    Diffuse.StaticInit(this, "Diffuse", FbxColor3DT, FbxDouble3(0.8, 0.8, 0.8), forceSet,
                       FbxPropertyFlags::eAnimatable);
    DiffuseFactor.StaticInit(this, "DiffuseFactor", FbxDoubleDT, 0.8, forceSet,
                             FbxPropertyFlags::eAnimatable);
}

bool TestMaterial::PropertyNotify(EPropertyNotifyType type, FbxProperty& property) {
    switch (type) {
        case ePropertySetRequest:
            // Counted before the refusal check, so a refused request still shows up in
            // mSetRequests.
            ++mSetRequests;
            if (mRefuseSets) {
                return false;
            }
            break;
        case ePropertySet:
            ++mSets;
            break;
        case ePropertyGet:
            ++mGets;
            break;
    }
    return FbxObject::PropertyNotify(type, property);
}

namespace {

// Names one end of a connection: "mat" for the object's root property, "mat.Diffuse" for a
// property below it, and "?" in place of the object name when there is no object.
std::string EndName(const FbxProperty& property) {
    const FbxObject* object = property.GetFbxObject();
    std::string name = object ? object->GetName() : "?";
    if (!property.IsRoot()) {
        name += ".";
        name += property.GetNameAsCStr();
    }
    return name;
}

}  // namespace

bool TestRecorder::ConnectNotify(const FbxConnectEvent& event) {
    // The event is logged before a refusal is considered, so refused requests are recorded too.
    // The names are kept as strings of their own and stay readable after the objects are gone.
    mEvents.push_back(Event{event.GetType(), event.GetDirection(), EndName(event.GetSrc()),
                            EndName(event.GetDst())});
    // Only the request events can be refused; other types go on to the base class even with the
    // flags set.
    if (mRefuseConnect && event.GetType() == FbxConnectEvent::eConnectRequest) {
        return false;
    }
    if (mRefuseDisconnect && event.GetType() == FbxConnectEvent::eDisconnectRequest) {
        return false;
    }
    return FbxObject::ConnectNotify(event);
}

// The classes go below built-in classes whose ids are looked up at run time, except TestRecorder,
// which sits directly below FbxObject. TestAbstract is not registered here.
TestClasses RegisterTestClasses(FbxManager& manager) {
    const auto row = [](EFbxBuiltInClass builtIn) { return FbxGetBuiltInClassId(builtIn); };
    TestClasses classes;
    classes.mNode = manager.RegisterFbxClass<TestNode>("TestNode", row(EFbxBuiltInClass::eNode));
    classes.mMaterial = manager.RegisterFbxClass<TestMaterial>(
        "TestMaterial", row(EFbxBuiltInClass::eSurfacePhong));
    classes.mRecorder = manager.RegisterFbxClass<TestRecorder>("TestRecorder", FbxObject::ClassId);
    classes.mAttribute = manager.RegisterFbxClass<TestAttribute>(
        "TestAttribute", row(EFbxBuiltInClass::eNodeAttribute));
    classes.mScene =
        manager.RegisterFbxClass<TestScene>("TestScene", row(EFbxBuiltInClass::eScene));
    classes.mDocument =
        manager.RegisterFbxClass<TestDocument>("TestDocument", row(EFbxBuiltInClass::eDocument));
    classes.mMesh = manager.RegisterFbxClass<TestMesh>("TestMesh", row(EFbxBuiltInClass::eMesh));
    classes.mSkin = manager.RegisterFbxClass<TestSkin>("TestSkin", row(EFbxBuiltInClass::eSkin));
    classes.mCluster =
        manager.RegisterFbxClass<TestCluster>("TestCluster", row(EFbxBuiltInClass::eCluster));
    return classes;
}

FbxObject* CreateObject(FbxManager& manager, const FbxClassId& classId, const char* name,
                        FbxObject* container) {
    return manager.CreateNewObjectFromClassId(classId, name, container);
}

}  // namespace vkfbx::test
