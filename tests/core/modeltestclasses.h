// Object classes for the object model tests. Each is registered at run time below a class
// of the built-in table, so the rules that name those classes (documents, scenes, nodes,
// deformers) apply to it.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "core/fbxmanager.h"
#include "core/fbxobject.h"
#include "core/fbxproperty.h"

namespace vkfbx::test {

// Objects of the test classes alive right now, so a test can see that teardown left none.
inline std::atomic<int> gLiveTestObjects{0};

struct LiveToken {
    LiveToken() { ++gLiveTestObjects; }
    ~LiveToken() { --gLiveTestObjects; }
    LiveToken(const LiveToken&) = delete;
    LiveToken& operator=(const LiveToken&) = delete;
};

#define VKFBX_TEST_OBJECT(Class)                                                        \
    VKFBX_OBJECT_DECLARE(Class, ::vkfbx::FbxObject)                                     \
protected:                                                                              \
    Class(::vkfbx::FbxManager& manager, const char* name) : FbxObject(manager, name) {} \
                                                                                        \
private:                                                                                \
    LiveToken mToken;                                                                   \
                                                                                        \
public:

// A node-like class with properties of several kinds, a compound and an enum.
class TestNode : public FbxObject {
    VKFBX_TEST_OBJECT(TestNode)
    FbxPropertyT<FbxEnum> RotationOrder;
    FbxPropertyT<FbxBool> Show;
    FbxPropertyT<FbxInt> DefaultAttributeIndex;
    FbxProperty Group;
    FbxPropertyT<FbxDouble> GroupX;
    FbxPropertyT<FbxDouble3> LclTranslation;
    FbxPropertyT<FbxDouble3> LclRotation;
    FbxPropertyT<FbxDouble3> LclScaling;
    FbxPropertyT<FbxDouble> Visibility;

    // The default the next class root page gets for "Visibility".
    static inline double sDefaultVisibility = 1.0;

protected:
    void ConstructProperties(bool forceSet) override;
};

// A material-like class whose factor defaults to 0.8, a value no float holds exactly.
class TestMaterial : public FbxObject {
    VKFBX_TEST_OBJECT(TestMaterial)
    FbxPropertyT<FbxDouble> DiffuseFactor;
    FbxPropertyT<FbxDouble3> Diffuse;
    FbxPropertyT<FbxString> ShadingModel;

    // Property notifications received, and whether set requests are refused.
    int mSetRequests = 0;
    int mSets = 0;
    int mGets = 0;
    bool mRefuseSets = false;

    bool PropertyNotify(EPropertyNotifyType type, FbxProperty& property) override;

protected:
    void ConstructProperties(bool forceSet) override;
};

// Classes without properties of their own, one C++ type per registered class (the class
// rules ask the static class), for the class-based rules.
template <int kTag>
class TestPlain : public FbxObject {
public:
    static inline FbxClassId ClassId;
    FbxClassId GetClassId() const override { return ClassId; }
    static FbxObject* Allocate(FbxManager& manager, const char* name,
                               const FbxObject* cloneSource) {
        return FinishAllocation(new TestPlain(manager, name), cloneSource);
    }

protected:
    TestPlain(FbxManager& manager, const char* name) : FbxObject(manager, name) {}

private:
    LiveToken mToken;
};

using TestAttribute = TestPlain<1>;
using TestScene = TestPlain<2>;
using TestDocument = TestPlain<3>;
using TestMesh = TestPlain<4>;
using TestSkin = TestPlain<5>;
using TestCluster = TestPlain<6>;
using TestAbstract = TestPlain<7>;

// Remembers every connection event it receives and can refuse requests.
class TestRecorder : public FbxObject {
    VKFBX_TEST_OBJECT(TestRecorder)
    struct Event {
        int mType;
        int mDirection;
        std::string mSrc;  // object name, or object name "." property name
        std::string mDst;
        bool operator==(const Event& other) const = default;
    };
    std::vector<Event> mEvents;
    bool mRefuseConnect = false;
    bool mRefuseDisconnect = false;

    bool ConnectNotify(const FbxConnectEvent& event) override;
};

// The classes, with the ids they were registered as for this manager generation.
struct TestClasses {
    FbxClassId mNode;       // TestNode below FbxNode
    FbxClassId mAttribute;  // below FbxNodeAttribute
    FbxClassId mScene;      // below FbxScene
    FbxClassId mDocument;   // below FbxDocument
    FbxClassId mMesh;       // below FbxMesh
    FbxClassId mSkin;       // below FbxSkin
    FbxClassId mCluster;    // below FbxCluster
    FbxClassId mMaterial;   // TestMaterial below FbxSurfacePhong
    FbxClassId mRecorder;   // TestRecorder below FbxObject
};

// Registers the classes (again after the last manager released them).
TestClasses RegisterTestClasses(FbxManager& manager);

// An object of `classId` created through the manager, with `container` when given.
FbxObject* CreateObject(FbxManager& manager, const FbxClassId& classId, const char* name,
                        FbxObject* container = nullptr);

}  // namespace vkfbx::test
