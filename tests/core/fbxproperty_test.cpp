// Properties: class defaults and their inheritance, the equality-checking set, flags,
// names and the descendant walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fbxclasstable.h"
#include "core/fbxmanager.h"
#include "core/fbxobject.h"
#include "core/fbxproperty.h"
#include "modeltestclasses.h"
#include "modeltestfixture.h"

namespace vkfbx {
namespace {

using test::TestMaterial;
using test::TestNode;

// Drives the property system through live objects and checks what each call returns and what state
// it leaves behind. A class keeps one set of built-in properties with defaults; an instance refers
// to them by id through its own page and stores a value, flag or info item only where it differs.
// The tests build on that split: create instances, change one, then check that a sibling or the
// class root still reads the old state. Later tests cover instance-made properties, name lookup,
// destruction, notifications, and handles that are invalid or at the ends of their range. Class
// state is shared, so instance counts and creation order matter within a test.
class PropertyTest : public test::ModelTest {
protected:
    TestNode* Node(const char* name = "node") { return TestNode::Create(mManager, name); }
    TestMaterial* Material(const char* name = "material") {
        return TestMaterial::Create(mManager, name);
    }
};

// Follows GetFirstProperty and GetNextProperty until an invalid property ends the walk.
// Hierarchical names keep nested properties distinct, so X under Group is listed as "Group|X".
std::vector<std::string> PropertyNames(const FbxObject& object) {
    std::vector<std::string> names;
    for (FbxProperty p = object.GetFirstProperty(); p.IsValid(); p = object.GetNextProperty(p)) {
        names.push_back(p.GetHierarchicalName());
    }
    return names;
}

// Compared as a whole vector, so the order counts as much as the names. A property added to
// TestNode or moved within it has to be matched here.
const std::vector<std::string> kNodeProperties = {
    "RotationOrder",   "Show",         "DefaultAttributeIndex", "Group",     "Group|X",
    "Lcl Translation", "Lcl Rotation", "Lcl Scaling",           "Visibility"};

// Two instances are checked because the first brings the class defaults into being and the second
// only binds to them; both must look the same.
TEST_F(PropertyTest, EveryInstanceReadsTheClassDefaultsUnmodified) {
    TestNode* first = Node("first");
    TestNode* second = Node("second");
    for (TestNode* node : {first, second}) {
        EXPECT_EQ(node->LclTranslation.Get(), FbxDouble3(0, 0, 0));
        EXPECT_EQ(node->LclScaling.Get(), FbxDouble3(1, 1, 1));
        EXPECT_EQ(node->Visibility.Get(), 1.0);
        EXPECT_TRUE(node->Show.Get());
        EXPECT_EQ(node->DefaultAttributeIndex.Get(), -1);
        EXPECT_EQ(node->GroupX.Get(), 0.5);
        EXPECT_EQ(node->RotationOrder.GetEnumCount(), 2);
        EXPECT_STREQ(node->RotationOrder.GetEnumValue(1), "Euler XZY");
        EXPECT_EQ(PropertyNames(*node), kNodeProperties);
        for (FbxProperty p = node->GetFirstProperty(); p.IsValid(); p = node->GetNextProperty(p)) {
            EXPECT_FALSE(p.Modified()) << p.GetName();
            EXPECT_TRUE(FbxProperty::HasDefaultValue(p)) << p.GetName();
            EXPECT_EQ(p.GetFbxObject(), node);
        }
    }
    // Flags come from the class as well: the animatable bit is set per property, and the compound
    // Group carries no flags at all, not even eStatic.
    EXPECT_EQ(first->LclTranslation.GetFlags(),
              FbxPropertyFlags::eStatic | FbxPropertyFlags::eAnimatable);
    EXPECT_EQ(first->Show.GetFlags(), FbxPropertyFlags::eStatic);
    EXPECT_EQ(first->Group.GetFlags(), FbxPropertyFlags::eNone);
    EXPECT_EQ(first->LclTranslation.GetPropertyDataType(), FbxLocalTranslationDT);
    EXPECT_EQ(first->RotationOrder.GetPropertyDataType(), FbxEnumDT);
    // One reference for each live instance, so this holds only while first and second are the sole
    // TestNodes alive.
    EXPECT_EQ(TestNode::ClassId.GetInstanceRef(), 2);
}

}  // namespace

// A class whose built-in names come from a buffer of each instance: the same text at a new
// address every time, so later instances must recognise their properties by the text.
class BufferNamedNode : public FbxObject {
    VKFBX_OBJECT_DECLARE(BufferNamedNode, FbxObject)
    FbxPropertyT<FbxDouble> Weight;
    FbxPropertyT<FbxBool> Enabled;

protected:
    BufferNamedNode(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
    // The names have to be in mNames before StaticInit takes their c_str() pointers. The vector is
    // not resized afterwards, since growth could move the strings and leave those pointers
    // dangling.
    void ConstructProperties(bool forceSet) override {
        FbxObject::ConstructProperties(forceSet);
        mNames = {"Weight", "Enabled"};
        // The 0.5 is the class default. Later instances pass it again but must end up reading the
        // shared one, which the test below checks through Modified().
        Weight.StaticInit(this, mNames[0].c_str(), FbxDoubleDT, 0.5, forceSet);
        Enabled.StaticInit(this, mNames[1].c_str(), FbxBoolDT, true, forceSet);
    }

private:
    // Owns the text behind the name pointers. Each live instance has its own strings, so no two of
    // them pass the same address.
    std::vector<std::string> mNames;
};
VKFBX_OBJECT_DEFINE(BufferNamedNode);

namespace {

// Later instances take the class's own built-in properties (same ids, nothing of their
// own), whether the name arrives from the address the class was built with or another.
TEST_F(PropertyTest, LaterInstancesBindTheClassPropertiesByAddressOrText) {
    // Both nodes come from the same class code, which covers the case where the name arrives from
    // the address already known.
    TestNode* first = Node("first");
    TestNode* second = Node("second");
    EXPECT_EQ(second->Visibility.GetHandle().GetId(), first->Visibility.GetHandle().GetId());
    EXPECT_EQ(second->GroupX.GetHandle().GetId(), first->GroupX.GetHandle().GetId());
    // The id names the class's property, but the handle carries the instance's own page. That is
    // why a later Set lands on the instance and not on the class.
    EXPECT_EQ(second->Visibility.GetHandle().GetPage(), second->RootProperty.GetHandle().GetPage());

    // Registered under FbxObject::ClassId before the first Create, so the loop below makes
    // instances of a class the manager knows.
    mManager->RegisterFbxClass<BufferNamedNode>("BufferNamedNode", FbxObject::ClassId);
    std::vector<BufferNamedNode*> nodes;
    for (int i = 0; i < 3; ++i) {
        nodes.push_back(BufferNamedNode::Create(mManager, "buffered"));
    }
    // Node 0 is the reference for the ids. Nodes 1 and 2 pass equal text from other addresses; had
    // they matched by address alone, they would have gained properties of their own with other
    // ids.
    for (BufferNamedNode* node : nodes) {
        EXPECT_EQ(node->Weight.GetHandle().GetId(), nodes[0]->Weight.GetHandle().GetId());
        EXPECT_EQ(node->Enabled.GetHandle().GetId(), nodes[0]->Enabled.GetHandle().GetId());
        EXPECT_EQ(node->Weight.Get(), 0.5);
        EXPECT_TRUE(node->Enabled.Get());
        EXPECT_FALSE(node->Weight.Modified());
        EXPECT_EQ(node->Enabled.GetFlags(), FbxPropertyFlags::eStatic);
        EXPECT_EQ(PropertyNames(*node), (std::vector<std::string>{"Weight", "Enabled"}));
    }
    // A shared id does not mean a shared value: node 1 stores 2.0 on its own page while node 2
    // goes on reading the class's 0.5.
    nodes[1]->Weight.Set(2.0);
    EXPECT_EQ(nodes[1]->Weight.Get(), 2.0);
    EXPECT_EQ(nodes[2]->Weight.Get(), 0.5);
}

// Set returns whether anything changed, not whether the value was acceptable, so setting the
// default on an untouched property gives false.
TEST_F(PropertyTest, SettingTheDefaultLeavesThePropertyInherited) {
    // Makes the tested node a later instance, one that binds to class defaults already built.
    Node("first");
    TestNode* node = Node();
    EXPECT_FALSE(node->LclTranslation.Set(FbxDouble3(0, 0, 0)));  // nothing changes
    EXPECT_FALSE(node->LclTranslation.Modified());

    // (1, 0, 0) differs from the inherited (0, 0, 0), so the page takes a value of its own and the
    // inherit type turns to eOverride.
    EXPECT_TRUE(node->LclTranslation.Set(FbxDouble3(1, 0, 0)));
    EXPECT_TRUE(node->LclTranslation.Modified());
    EXPECT_FALSE(FbxProperty::HasDefaultValue(node->LclTranslation));
    EXPECT_EQ(node->LclTranslation.GetValueInheritType(), FbxPropertyFlags::eOverride);
    EXPECT_EQ(node->LclTranslation.Get(), FbxDouble3(1, 0, 0));

    // The same argument returned false at the start of the test. Here it returns true, because the
    // stored (1, 0, 0) is dropped.
    EXPECT_TRUE(node->LclTranslation.Set(FbxDouble3(0, 0, 0)));  // back to inheriting
    EXPECT_FALSE(node->LclTranslation.Modified());
    EXPECT_EQ(node->LclTranslation.GetValueInheritType(), FbxPropertyFlags::eInherit);

    // Without the check the page keeps a value of its own even when it equals the default.
    EXPECT_TRUE(node->LclTranslation.FbxProperty::Set(FbxDouble3(0, 0, 0), false));
    EXPECT_TRUE(node->LclTranslation.Modified());
}

TEST_F(PropertyTest, FloatWidenedValueDiffersFromTheDoubleDefault) {
    TestMaterial* material = Material();
    // The host's 0.8f widened to a double is 0.800000011920929..., not 0.8.
    EXPECT_TRUE(material->DiffuseFactor.Set(static_cast<double>(0.8f)));
    EXPECT_TRUE(material->DiffuseFactor.Modified());
    EXPECT_EQ(material->DiffuseFactor.Get(), static_cast<double>(0.8f));
    // Exactly equal to the double default, so the override is removed; the call still reports a
    // change because a stored value went away.
    EXPECT_TRUE(material->DiffuseFactor.Set(0.8));
    EXPECT_FALSE(material->DiffuseFactor.Modified());

    // A float value is compared with the default narrowed to float, so it matches.
    EXPECT_FALSE(material->DiffuseFactor.FbxProperty::Set(0.8f));
    EXPECT_FALSE(material->DiffuseFactor.Modified());
    // The floats become doubles in this constructor, before Set sees them. The comparison is then
    // between doubles, and the narrowing that made the plain float match does not apply.
    const FbxDouble3 widened(0.8f, 0.8f, 0.8f);
    EXPECT_TRUE(material->Diffuse.Set(widened));
    EXPECT_TRUE(material->Diffuse.Modified());
}

TEST_F(PropertyTest, ValuesConvertToThePropertyType) {
    TestNode* node = Node();
    // The FbxProperty:: qualifier bypasses the typed Set of the member and reaches the generic
    // one, which takes a value of another type and converts it.
    EXPECT_TRUE(node->Visibility.FbxProperty::Set(3));
    EXPECT_EQ(node->Visibility.Get(), 3.0);
    // A single number spreads over all three components.
    EXPECT_TRUE(node->LclRotation.FbxProperty::Set(2.5));
    EXPECT_EQ(node->LclRotation.Get(), FbxDouble3(2.5, 2.5, 2.5));
    EXPECT_FALSE(node->RotationOrder.FbxProperty::Set(0));  // the default, as an int
    EXPECT_TRUE(node->RotationOrder.FbxProperty::Set(1));
    EXPECT_EQ(node->RotationOrder.Get(), 1);
    EXPECT_EQ(node->RotationOrder.FbxProperty::Get<double>(), 1.0);
    // Zero converts to false, which differs from the default true, so a value is stored. Reading
    // it as a string gives the word and not a digit.
    EXPECT_TRUE(node->Show.FbxProperty::Set(0.0));
    EXPECT_FALSE(node->Show.Get());
    EXPECT_EQ(node->Show.FbxProperty::Get<FbxString>(), "false");

    // An undefined conversion fails and leaves the value as it was.
    node->LclScaling.Set(FbxDouble3(2, 3, 4));
    EXPECT_FALSE(node->LclScaling.FbxProperty::Set(FbxString("1")));
    EXPECT_FALSE(node->Visibility.FbxProperty::Set(FbxString("not a number")));
    EXPECT_EQ(node->LclScaling.Get(), FbxDouble3(2, 3, 4));
    EXPECT_EQ(node->Visibility.Get(), 3.0);
    // Blanks around the number are accepted, whereas text that is no number was refused above.
    EXPECT_TRUE(node->Visibility.FbxProperty::Set(FbxString(" 0.25 ")));
    EXPECT_EQ(node->Visibility.Get(), 0.25);

    // A two-component value fills the first two components and keeps the third.
    EXPECT_TRUE(node->LclScaling.FbxProperty::Set(FbxDouble2(7, 8)));
    EXPECT_EQ(node->LclScaling.Get(), FbxDouble3(7, 8, 4));
    EXPECT_FALSE(node->Group.FbxProperty::Set(1.0));  // a compound holds no value
}

TEST_F(PropertyTest, CopyAndCompareConvert) {
    TestNode* a = Node("a");
    TestNode* b = Node("b");
    a->Visibility.Set(0.5);
    // The double 0.5 is spread over the triple on the way in, and since (0.5, 0.5, 0.5) is not the
    // default, the target becomes modified.
    EXPECT_TRUE(b->LclTranslation.CopyValue(a->Visibility));
    EXPECT_EQ(b->LclTranslation.Get(), FbxDouble3(0.5, 0.5, 0.5));
    EXPECT_TRUE(b->LclTranslation.Modified());
    // The other value is converted to this property's type: a triple gives its first
    // component to a double, a double fills a triple.
    EXPECT_TRUE(a->Visibility.CompareValue(b->LclTranslation));
    EXPECT_TRUE(b->LclTranslation.CompareValue(a->Visibility));
    // b's Visibility is still the default 1.0, while the first component of the triple is 0.5.
    EXPECT_FALSE(b->Visibility.CompareValue(b->LclTranslation));
    // a's scaling is the default (1, 1, 1), whose first component equals 1.0; a property that only
    // inherits can be compared like any other.
    EXPECT_TRUE(b->Visibility.CompareValue(a->LclScaling));
    // Group is a compound and has no value to convert, so the comparison is false and the copy
    // below is refused.
    EXPECT_FALSE(a->Show.CompareValue(a->Group));
    EXPECT_FALSE(a->Group.CopyValue(a->Show));
}

TEST_F(PropertyTest, InheritTypeCanBeSetExceptDeleted) {
    Node("first");
    TestNode* node = Node();
    // Overriding without a new value keeps the inherited 1.0 readable, yet the property counts as
    // modified from here on.
    EXPECT_TRUE(node->Visibility.SetValueInheritType(FbxPropertyFlags::eOverride));
    EXPECT_TRUE(node->Visibility.Modified());
    EXPECT_EQ(node->Visibility.Get(), 1.0);
    // Going back to eInherit gives up the instance's own value. The value is 1.0 in both states,
    // so only Modified() shows the difference.
    EXPECT_TRUE(node->Visibility.SetValueInheritType(FbxPropertyFlags::eInherit));
    EXPECT_FALSE(node->Visibility.Modified());
    EXPECT_FALSE(node->Visibility.SetValueInheritType(FbxPropertyFlags::eDeleted));
    // An invalid property has no page to change, so even a permitted inherit type is refused.
    EXPECT_FALSE(FbxProperty().SetValueInheritType(FbxPropertyFlags::eInherit));
}

TEST_F(PropertyTest, FlagsAreInheritedBitByBit) {
    TestNode* first = Node("first");
    TestNode* node = Node();
    // Each call overrides one bit only. Starting from eStatic and eAnimatable, hidden is added,
    // animatable cleared and the member lock added, while eStatic still comes from the class.
    EXPECT_TRUE(node->LclTranslation.ModifyFlag(FbxPropertyFlags::eHidden, true));
    EXPECT_TRUE(node->LclTranslation.ModifyFlag(FbxPropertyFlags::eAnimatable, false));
    EXPECT_TRUE(node->LclTranslation.ModifyFlag(FbxPropertyFlags::eLockedMember1, true));
    EXPECT_EQ(node->LclTranslation.GetFlags(), FbxPropertyFlags::eStatic |
                                                   FbxPropertyFlags::eHidden |
                                                   FbxPropertyFlags::eLockedMember1);
    EXPECT_TRUE(node->LclTranslation.GetFlag(FbxPropertyFlags::eStatic));
    EXPECT_FALSE(node->LclTranslation.GetFlag(FbxPropertyFlags::eAnimatable));
    // A mask of several bits is true only if all of them are set; eStatic is, eAnimatable was just
    // cleared.
    EXPECT_FALSE(
        node->LclTranslation.GetFlag(FbxPropertyFlags::eStatic | FbxPropertyFlags::eAnimatable));
    EXPECT_EQ(node->LclTranslation.GetFlagInheritType(FbxPropertyFlags::eHidden),
              FbxPropertyFlags::eOverride);
    EXPECT_EQ(node->LclTranslation.GetFlagInheritType(FbxPropertyFlags::eStatic),
              FbxPropertyFlags::eInherit);
    // Flags are not values: the property still inherits its value.
    EXPECT_FALSE(node->LclTranslation.Modified());
    // The changed bits live on the second node's page, so the sibling still shows the class flags.
    EXPECT_EQ(first->LclTranslation.GetFlags(),
              FbxPropertyFlags::eStatic | FbxPropertyFlags::eAnimatable);
}

TEST_F(PropertyTest, PropertiesMadeOnAnInstanceAreModifiedAndComeLast) {
    TestNode* node = Node();
    // Starts as true so that the false seen afterwards proves Create wrote to it.
    bool found = true;
    FbxProperty note = FbxProperty::Create(node, FbxStringDT, "Note", "", true, &found);
    ASSERT_TRUE(note.IsValid());
    EXPECT_FALSE(found);
    // There is no class default behind a property made on an instance, so it counts as modified
    // even while it holds an empty string.
    EXPECT_TRUE(note.Modified());
    EXPECT_FALSE(FbxProperty::HasDefaultValue(note));
    EXPECT_EQ(note.Get<FbxString>(), "");
    EXPECT_EQ(note.GetFlags(), FbxPropertyFlags::eNone);
    // Passing a property instead of the object makes the new one its child, here beside the
    // built-in X.
    FbxProperty child = FbxProperty::Create(node->Group, FbxIntDT, "Y");
    EXPECT_EQ(child.Get<int>(), 0);

    std::vector<std::string> expected = kNodeProperties;
    // Class properties come first, then the instance's own in creation order. "Group|Y" therefore
    // follows "Note" and does not move up to its parent.
    expected.push_back("Note");
    expected.push_back("Group|Y");
    EXPECT_EQ(PropertyNames(*node), expected);

    // Descendants of a compound, in creation order, however far apart their ids are.
    std::vector<std::string> groupChildren;
    for (FbxProperty p = node->Group.GetFirstDescendent(); p.IsValid();
         p = node->Group.GetNextDescendent(p)) {
        groupChildren.push_back(p.GetName());
    }
    EXPECT_EQ(groupChildren, (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(node->Group.GetChild().GetName(), "X");
    EXPECT_EQ(node->Group.GetChild().GetSibling().GetName(), "Y");
    // Y is the last child, so the chain of siblings ends in an invalid property and not in Note,
    // which has another parent.
    EXPECT_FALSE(node->Group.GetChild().GetSibling().GetSibling().IsValid());
    EXPECT_EQ(child.GetParent(), node->Group);
    EXPECT_TRUE(child.IsDescendentOf(node->Group));
    EXPECT_TRUE(child.IsDescendentOf(node->RootProperty));
    EXPECT_FALSE(node->Show.IsDescendentOf(node->Group));

    // Another instance does not see what this one added.
    TestNode* other = Node("other");
    EXPECT_EQ(PropertyNames(*other), kNodeProperties);
}

TEST_F(PropertyTest, CreateWithDuplicateCheckFindsTheExistingProperty) {
    TestNode* node = Node();
    bool found = false;
    FbxProperty again = FbxProperty::Create(node, FbxStringDT, "Show", "", true, &found);
    EXPECT_TRUE(found);
    // With the check on, Create returns the existing built-in property and adds nothing.
    EXPECT_EQ(again, node->Show);
    EXPECT_EQ(again.GetPropertyDataType(), FbxBoolDT);  // the type asked for does not matter

    // With the check off a second "Show" is made, and found is reset to false although the name
    // exists.
    FbxProperty twin = FbxProperty::Create(node, FbxIntDT, "Show", "", false, &found);
    EXPECT_FALSE(found);
    EXPECT_NE(twin, node->Show);
    EXPECT_EQ(node->FindProperty("Show"), node->Show);  // the first of the name wins
    // The cast selects the overload taking an object; a bare nullptr would not state which parent
    // is meant. Both kinds of missing parent give an invalid property.
    EXPECT_FALSE(FbxProperty::Create(static_cast<FbxObject*>(nullptr), FbxIntDT, "x").IsValid());
    EXPECT_FALSE(FbxProperty::Create(FbxProperty(), FbxIntDT, "x").IsValid());
}

TEST_F(PropertyTest, FindWalksHierarchicalNames) {
    TestNode* node = Node();
    // X holds a double and still takes a child, so nesting is not limited to compounds and the
    // paths below can be three levels deep.
    FbxProperty inner = FbxProperty::Create(node->GroupX, FbxBoolDT, "Inner");
    struct Case {
        const char* mPath;
        bool mCaseSensitive;
        std::string mFound;  // hierarchical name, "" for none
    };
    // A path has to match to its end: "Group|" finds nothing because of the empty last part,
    // rather than falling back to Group. Ignoring case applies to every level, as "GROUP|x" shows.
    const Case cases[] = {
        {"Show", true, "Show"},
        {"show", true, ""},
        {"show", false, "Show"},
        {"Group|X", true, "Group|X"},
        {"Group|X|Inner", true, "Group|X|Inner"},
        {"GROUP|x", false, "Group|X"},
        {"Group|Missing", true, ""},
        {"Group|", true, ""},
        {"Missing|X", true, ""},
        {"Lcl Translation", true, "Lcl Translation"},
    };
    for (const Case& c : cases) {
        const FbxProperty found = node->FindPropertyHierarchical(c.mPath, c.mCaseSensitive);
        // An invalid result is mapped to "" so that hits and misses share one comparison.
        EXPECT_EQ(found.IsValid() ? found.GetHierarchicalName() : std::string(), c.mFound)
            << c.mPath;
    }
    EXPECT_EQ(node->FindProperty("Group|X").IsValid(), false);  // one level only
    EXPECT_EQ(node->Group.Find("X"), node->GroupX);
    // The last argument replaces the default separator. It is a set of characters, not one string:
    // with ".|" the path "Group.X|Inner" splits at the dot and at the bar.
    EXPECT_EQ(node->RootProperty.FindHierarchical("Group/X", true, "/"), node->GroupX);
    EXPECT_EQ(node->RootProperty.FindHierarchical("Group.X|Inner", true, ".|"), inner);
    EXPECT_EQ(node->GroupX.GetHierarchicalName(), "Group|X");
    EXPECT_EQ(node->Show.GetHierarchicalName(), "Show");
}

TEST_F(PropertyTest, ManyPropertiesOnOnePageStayFindable) {
    TestNode* node = Node();
    std::vector<FbxProperty> made;
    for (int i = 0; i < 300; ++i) {
        // The string behind c_str() is a temporary that dies with this statement, so the lookups
        // below work only if the name was kept.
        made.push_back(FbxProperty::Create(node, FbxIntDT, ("p" + std::to_string(i)).c_str()));
        made.back().Set(i);
    }
    // Every seventh property is looked up, from p0 to p294, once by exact name and once with a
    // capital P and case ignored.
    for (int i = 0; i < 300; i += 7) {
        EXPECT_EQ(node->FindProperty(("p" + std::to_string(i)).c_str()), made[i]);
        EXPECT_EQ(node->FindProperty(("P" + std::to_string(i)).c_str(), false), made[i]);
    }
    // Removing one from the middle must invalidate its handle and its name without disturbing its
    // neighbours or the class's own properties.
    EXPECT_TRUE(made[10].Destroy());
    EXPECT_FALSE(made[10].IsValid());
    EXPECT_FALSE(node->FindProperty("p10").IsValid());
    EXPECT_EQ(node->FindProperty("p11").Get<int>(), 11);
    EXPECT_EQ(node->FindProperty("Show"), node->Show);
}

TEST_F(PropertyTest, OnlyPropertiesTheObjectMadeCanBeDestroyed) {
    TestNode* node = Node();
    FbxProperty group = FbxProperty::Create(node, FbxCompoundDT, "Extra");
    FbxProperty child = FbxProperty::Create(group, FbxIntDT, "Child");
    FbxProperty target = FbxProperty::Create(node, FbxDoubleDT, "Target");
    TestMaterial* material = Material();
    // Makes the material a source of the child, so it has one destination property until the child
    // is destroyed.
    child.ConnectSrcObject(material);
    // Destroy is called on temporary copies of the handles. Show and the root belong to the class,
    // so the instance may not remove them.
    EXPECT_FALSE(FbxProperty(node->Show).Destroy());
    EXPECT_FALSE(FbxProperty(node->RootProperty).Destroy());
    // Destroying a compound takes its children along, together with their connections.
    EXPECT_TRUE(group.Destroy());
    EXPECT_FALSE(node->FindPropertyHierarchical("Extra|Child").IsValid());
    EXPECT_EQ(material->GetDstPropertyCount(), 0);  // the child's link went too
    EXPECT_TRUE(target.IsValid());
    // Extra and Child were made before Target, so a walk that still saw them would return Extra
    // here.
    EXPECT_EQ(node->GetNextProperty(node->Visibility), target);
}

TEST_F(PropertyTest, ClassRootHoldsTheDefaultsAndRefusesChanges) {
    TestNode* node = Node();
    // Gives the node a value of its own first, so that the 1.0 read below can only come from the
    // class.
    node->Visibility.Set(0.25);
    FbxProperty root = node->GetClassRootProperty();
    ASSERT_TRUE(root.IsValid());
    // The class root belongs to no object, so callers have to expect null here. Its name is that
    // of the class.
    EXPECT_EQ(root.GetFbxObject(), nullptr);
    EXPECT_STREQ(root.GetNameAsCStr(), "TestNode");
    std::vector<std::string> names;
    // Walking down from the root gives the same names in the same order as walking an instance.
    for (FbxProperty p = root.GetFirstDescendent(); p.IsValid(); p = root.GetNextDescendent(p)) {
        names.push_back(p.GetHierarchicalName());
    }
    EXPECT_EQ(names, kNodeProperties);
    FbxProperty visibility = root.Find("Visibility");
    EXPECT_EQ(visibility.Get<double>(), 1.0);
    EXPECT_EQ(visibility.GetFlags(), FbxPropertyFlags::eStatic | FbxPropertyFlags::eAnimatable);
    // Shared by every instance on every thread: read only.
    EXPECT_FALSE(visibility.Set(2.0));
    EXPECT_FALSE(visibility.ModifyFlag(FbxPropertyFlags::eHidden, true));
    EXPECT_FALSE(FbxProperty::Create(root, FbxIntDT, "New").IsValid());
    EXPECT_FALSE(visibility.ConnectSrcObject(node));
    // Read once more after the refused calls, to show that none of them left a partial change.
    EXPECT_EQ(visibility.Get<double>(), 1.0);
}

TEST_F(PropertyTest, ClassDefaultsAreRebuiltAfterTheLastInstance) {
    TestNode* old = Node("old");
    old->Visibility.Set(0.5);
    // Changes the value used when the defaults are built, not the defaults already standing, so it
    // has no effect until the class root is built again.
    TestNode::sDefaultVisibility = 0.25;
    TestNode* sibling = Node("sibling");
    EXPECT_EQ(sibling->Visibility.Get(), 1.0);  // the class root page still stands
    EXPECT_EQ(TestNode::ClassId.GetInstanceRef(), 2);
    // Both instances have to go: the count falls from 2 to 0, and only then is the class's root
    // handle released.
    old->Destroy();
    sibling->Destroy();
    EXPECT_EQ(TestNode::ClassId.GetInstanceRef(), 0);
    EXPECT_FALSE(TestNode::ClassId.GetRootClassDefaultPropertyHandle().Valid());

    // The first instance after the release builds the defaults anew and picks up 0.25, which it
    // inherits rather than stores.
    TestNode* fresh = Node("fresh");
    EXPECT_EQ(fresh->Visibility.Get(), 0.25);
    EXPECT_FALSE(fresh->Visibility.Modified());
    // The static outlives this test, and other tests expect 1.0, so it has to be put back.
    TestNode::sDefaultVisibility = 1.0;
}

TEST_F(PropertyTest, NotificationsReachInitializedObjectsAndMayRefuse) {
    TestMaterial* material = Material();
    EXPECT_EQ(material->mSetRequests, 0);  // construction sets values before eInitialized
    EXPECT_EQ(material->mSets, 0);
    material->DiffuseFactor.Set(0.8);  // the default it inherits: asked, nothing stored
    EXPECT_EQ(material->mSetRequests, 1);
    EXPECT_EQ(material->mSets, 0);
    // Differs from the default, so the request is followed by a stored value and both counters go
    // up.
    material->DiffuseFactor.Set(0.5);
    EXPECT_EQ(material->mSetRequests, 2);
    EXPECT_EQ(material->mSets, 1);
    // Compared as a difference, because the calls above may have read the value too.
    const int gets = material->mGets;
    material->DiffuseFactor.Get();
    EXPECT_EQ(material->mGets, gets + 1);

    // The object can veto a set: the call returns false and the earlier 0.5 stays in place.
    material->mRefuseSets = true;
    EXPECT_FALSE(material->DiffuseFactor.Set(0.75));
    EXPECT_EQ(material->DiffuseFactor.Get(), 0.5);
}

TEST_F(PropertyTest, InfoItemsAreCopiedOnWrite) {
    TestNode* first = Node("first");
    TestNode* node = Node();
    // AddEnumValue returns the new index, 2 after the two class entries. Inserting at 0 then
    // shifts all of them up, index 1 is renamed and index 3, "Euler YZX", is removed, leaving
    // "Spheric", "XYZ" and "Euler XZY".
    EXPECT_EQ(node->RotationOrder.AddEnumValue("Euler YZX"), 2);
    EXPECT_TRUE(node->RotationOrder.InsertEnumValue(0, "Spheric"));
    EXPECT_TRUE(node->RotationOrder.SetEnumValue(1, "XYZ"));
    EXPECT_TRUE(node->RotationOrder.RemoveEnumValue(3));
    // Only indices 0 to 2 are left, so the same call now fails.
    EXPECT_FALSE(node->RotationOrder.RemoveEnumValue(3));
    EXPECT_EQ(node->RotationOrder.GetEnumCount(), 3);
    EXPECT_STREQ(node->RotationOrder.GetEnumValue(0), "Spheric");
    EXPECT_STREQ(node->RotationOrder.GetEnumValue(1), "XYZ");
    // An index past the end gives an empty string, not null, so the result can be used as text.
    EXPECT_STREQ(node->RotationOrder.GetEnumValue(9), "");
    // The edits went into the node's own copy; the sibling still sees the two entries of the
    // class.
    EXPECT_EQ(first->RotationOrder.GetEnumCount(), 2);

    EXPECT_TRUE(node->Visibility.SetLimits(0.0, 1.0));
    // Each limit has its own presence mark, so setting the soft maximum does not make a soft
    // minimum appear.
    EXPECT_TRUE(node->Visibility.SetSoftMaxLimit(0.9));
    EXPECT_TRUE(node->Visibility.HasMinLimit());
    EXPECT_TRUE(node->Visibility.HasMaxLimit());
    EXPECT_FALSE(node->Visibility.HasSoftMinLimit());
    EXPECT_EQ(node->Visibility.GetSoftMaxLimit(), 0.9);
    EXPECT_FALSE(first->Visibility.HasMinLimit());
    // The label is an info item like the enum entries and limits, so changing it copies the item
    // but does not make the value count as modified.
    EXPECT_TRUE(node->Show.SetLabel("Shown"));
    EXPECT_STREQ(node->Show.GetLabel(), "Shown");
    EXPECT_STREQ(first->Show.GetLabel(), "");
    EXPECT_EQ(node->FindProperty("Show"), node->Show);  // names stay findable
    EXPECT_FALSE(node->Show.Modified());
}

// A plain TEST without the fixture, since a default-constructed property needs no manager.
TEST(PropertyInvalid, EveryOperationOnAnInvalidPropertyIsHarmless) {
    FbxProperty invalid;
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_STREQ(invalid.GetNameAsCStr(), "");
    EXPECT_EQ(invalid.GetHierarchicalName(), "");
    EXPECT_FALSE(invalid.Set(1.0));
    // Reading gives the zero of the requested type, so a caller who must tell this from a stored
    // zero has to ask IsValid().
    EXPECT_EQ(invalid.Get<double>(), 0.0);
    EXPECT_FALSE(invalid.Modified());
    // True although there is no property at all, so this result does not imply validity.
    EXPECT_TRUE(FbxProperty::HasDefaultValue(invalid));
    EXPECT_FALSE(invalid.ModifyFlag(FbxPropertyFlags::eHidden, true));
    EXPECT_EQ(invalid.GetFlags(), FbxPropertyFlags::eNone);
    EXPECT_FALSE(invalid.Find("x").IsValid());
    EXPECT_FALSE(invalid.GetFirstDescendent().IsValid());
    EXPECT_FALSE(invalid.ConnectSrcObject(nullptr));
    EXPECT_EQ(invalid.GetSrcObjectCount(), 0);
    EXPECT_EQ(invalid.GetSrcObject(0), nullptr);
    EXPECT_FALSE(invalid.GetSrcProperty(0).IsValid());
    EXPECT_EQ(invalid.GetFbxObject(), nullptr);
    // The error result of AddEnumValue is -1, as 0 would be a proper index.
    EXPECT_EQ(invalid.AddEnumValue("a"), -1);
}

TEST_F(PropertyTest, HandlesKeepTheirPageAndIdOverTheWholeIdRange) {
    // Two real pages and the ids at both ends of what a handle holds.
    FbxPropertyPage* pages[] = {Node("a")->RootProperty.GetHandle().GetPage(),
                                Material("b")->RootProperty.GetHandle().GetPage()};
    const int ids[] = {-1, 0, 1, 70, 0xFFFF, FbxPropertyHandle::kMaxId};
    for (FbxPropertyPage* page : pages) {
        // A fatal assertion, because the handles below would all be invalid with a null page.
        ASSERT_NE(page, nullptr);
        for (int id : ids) {
            const FbxPropertyHandle handle(page, id);
            // Holds for -1 as well: validity depends on the page alone, not on the id.
            EXPECT_TRUE(handle.Valid()) << id;
            EXPECT_EQ(handle.GetPage(), page) << id;
            EXPECT_EQ(handle.GetId(), id);
            EXPECT_EQ(handle, FbxPropertyHandle(page, id));
            // Picks an id that is sure to differ: 1 when the tested id is 0, otherwise 0.
            EXPECT_FALSE(handle == FbxPropertyHandle(page, id == 0 ? 1 : 0)) << id;
        }
    }
    // Equal ids on different pages are different handles, so both parts take part in the
    // comparison.
    EXPECT_FALSE(FbxPropertyHandle(pages[0], 3) == FbxPropertyHandle(pages[1], 3));
    const FbxPropertyHandle none;
    EXPECT_FALSE(none.Valid());
    EXPECT_EQ(none.GetPage(), nullptr);
    EXPECT_EQ(none.GetId(), -1);
    EXPECT_FALSE(FbxPropertyHandle(nullptr, 5).Valid());
    // The id survives even without a page, so GetId() cannot be used to test validity.
    EXPECT_EQ(FbxPropertyHandle(nullptr, 5).GetId(), 5);
}

}  // namespace
}  // namespace vkfbx
