/*
 * Builds trees of export options and checks what a caller sees through paths joined with "|":
 * which options exist, their types, defaults and enum lists, and how reads and writes act on good
 * and bad paths. The tests get their trees from the fixture's NewTree and compare them with the
 * option table below, with the writable version lists, or with literal values. Getters take a
 * fallback that is returned when a path does not resolve, so most checks pass a fallback unlike
 * the expected value. Modified() tells an inherited default from a value set on the tree itself.
 */
#include "fileio/fbxiosettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exporttesting.h"
#include "fileio/fbxfileversion.h"
#include "fileio/fbxio.h"

namespace vkfbx {
namespace {

class FbxIOSettingsTest : public testing::ManagerFixture {
protected:
    // The root's name matters: the prefix test spells it out in its paths, and the system object
    // test compares it.
    FbxIOSettings* NewTree() { return FbxIOSettings::Create(mManager, "IOSRoot"); }
};

// One expected option. The row's position counts too, because the test compares the table with the
// group's children index by index, so a new option needs its row at the same place.
struct OptionCase {
    const char* mName;      // Below "Export|AdvOptGrp|Fbx|".
    const char* mDataType;  // Name of the data type.
    // Not read for KString rows, which the test checks as strings.
    int mDefault;           // The default as an integer (bools 0 or 1).
    // True when the property's eNotSavable flag is clear.
    bool mSavable;
};

// The FBX writers' group in its order.
const OptionCase kFbxOptions[] = {
    {"AsciiFbx", "Enum", 0, true},
    {"ExportFileVersion", "Alias", 0, true},
    {"VersionsUIAlias", "Enum", 0, false},
    {"VersionsCompDescriptions", "Enum", 0, false},
    {"Model", "Bool", 1, false},
    {"Texture", "Bool", 1, false},
    {"Material", "Bool", 1, false},
    {"Shape", "Bool", 1, false},
    {"Gobo", "Bool", 1, false},
    {"Audio", "Bool", 1, false},
    {"Animation", "Bool", 1, false},
    {"Character", "Bool", 1, false},
    {"Global_Settings", "Bool", 1, false},
    {"Pivot", "Bool", 1, false},
    {"Template", "Bool", 0, false},
    {"Constraint", "Bool", 1, false},
    {"EMBEDDED", "Bool", 0, false},
    {"Password_Enable", "Bool", 0, false},
    {"Password", "KString", 0, false},
    {"COLLAPSE EXTERNALS", "Bool", 1, false},
    {"Compress_Arrays", "Bool", 1, false},
    {"Compress_Level", "Integer", 1, false},
    {"Compress_Minsize", "Integer", 1024, false},
    {"Embedded_Skipped_Properties", "KString", 0, false},
};

TEST_F(FbxIOSettingsTest, FbxGroupHoldsEveryOptionInOrderWithItsDefault) {
    FbxIOSettings* tree = NewTree();
    ASSERT_NE(tree, nullptr);
    const FbxProperty group = tree->GetProperty("Export|AdvOptGrp|Fbx");
    ASSERT_TRUE(group.IsValid());
    EXPECT_STREQ(group.GetPropertyDataType().GetName(), "KString");
    EXPECT_STREQ(group.GetLabel(), "FBX File Format");
    EXPECT_FALSE(group.GetFlag(FbxPropertyFlags::eNotSavable));

    // The sibling walk gives the names in the order the tree holds them, which lookups by path
    // could not show.
    std::vector<std::string> children;
    for (FbxProperty child = group.GetChild(); child.IsValid(); child = child.GetSibling()) {
        children.push_back(child.GetName());
    }
    // Must stop the test on a mismatch, since the loop indexes children with positions of the
    // table and a shorter list would be read past its end.
    ASSERT_EQ(children.size(), std::size(kFbxOptions));
    for (std::size_t i = 0; i < std::size(kFbxOptions); ++i) {
        const OptionCase& option = kFbxOptions[i];
        SCOPED_TRACE(option.mName);
        EXPECT_EQ(children[i], option.mName);
        const std::string path = std::string("Export|AdvOptGrp|Fbx|") + option.mName;
        // Reaches the option by its full path, a second route beside the sibling walk above.
        const FbxProperty property = tree->GetProperty(path.c_str());
        ASSERT_TRUE(property.IsValid());
        EXPECT_STREQ(property.GetPropertyDataType().GetName(), option.mDataType);
        EXPECT_EQ(!property.GetFlag(FbxPropertyFlags::eNotSavable), option.mSavable);
        EXPECT_FALSE(property.Modified());
        if (std::string(option.mDataType) == "KString") {
            EXPECT_EQ(tree->GetStringProp(path.c_str(), "unset"), "");
        } else {
            // No row has -7 as its default, so a lookup that fails and returns the fallback cannot
            // pass for a real 0 or 1.
            EXPECT_EQ(tree->GetIntProp(path.c_str(), -7), option.mDefault);
        }
    }
    // The option's default is the cache an export uses when the option is left alone.
    EXPECT_EQ(tree->GetIntProp("Export|AdvOptGrp|Cache|CacheSize", 0),
              static_cast<int>(FbxIO::kDefaultCacheSizeKiB));
    // Pins the number itself: the check above would still pass if the constant and the option
    // changed together.
    EXPECT_EQ(tree->GetIntProp("Export|AdvOptGrp|Cache|CacheSize", 0), 1024);
}

TEST_F(FbxIOSettingsTest, VersionListsHoldTheFbx7ThenTheFbx6Versions) {
    FbxIOSettings* tree = NewTree();
    const FbxProperty type = tree->GetProperty("Export|AdvOptGrp|Fbx|AsciiFbx");
    ASSERT_EQ(type.GetEnumCount(), 2);
    EXPECT_STREQ(type.GetEnumValue(0), "Binary");
    EXPECT_STREQ(type.GetEnumValue(1), "ASCII");

    // FBX 7 entries come first, then FBX 6. The three enums are parallel lists, so one index must
    // give the version, label and description of the same entry.
    std::vector<FbxWritableVersion> expected;
    for (auto list : {FbxFbx7WritableVersions(), FbxFbx6WritableVersions()}) {
        expected.insert(expected.end(), list.begin(), list.end());
    }
    const FbxProperty versions = tree->GetProperty("Export|AdvOptGrp|Fbx|ExportFileVersion");
    const FbxProperty labels = tree->GetProperty("Export|AdvOptGrp|Fbx|VersionsUIAlias");
    const FbxProperty texts = tree->GetProperty("Export|AdvOptGrp|Fbx|VersionsCompDescriptions");
    ASSERT_EQ(versions.GetEnumCount(), static_cast<int>(expected.size()));
    ASSERT_EQ(labels.GetEnumCount(), static_cast<int>(expected.size()));
    ASSERT_EQ(texts.GetEnumCount(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int index = static_cast<int>(i);
        EXPECT_STREQ(versions.GetEnumValue(index), expected[i].mVersion);
        EXPECT_STREQ(labels.GetEnumValue(index), expected[i].mLabel);
        EXPECT_STREQ(texts.GetEnumValue(index), expected[i].mDescription);
    }
}

TEST_F(FbxIOSettingsTest, RootPrefixIsDroppedOnlyWithItsSeparator) {
    FbxIOSettings* tree = NewTree();
    const FbxProperty plain = tree->GetProperty("Export|AdvOptGrp|Fbx|Compress_Minsize");
    ASSERT_TRUE(plain.IsValid());
    EXPECT_EQ(tree->GetProperty("IOSRoot|Export|AdvOptGrp|Fbx|Compress_Minsize"), plain);
    EXPECT_EQ(tree->GetIntProp("Export|AdvOptGrp|Fbx|Compress_Minsize", 0), 1024);
    EXPECT_EQ(tree->GetIntProp("IOSRoot|Export|AdvOptGrp|Fbx|Compress_Minsize", 0), 1024);
    // The bare root name, without a separator, gives the root property itself.
    EXPECT_EQ(tree->GetProperty("IOSRoot"), tree->RootProperty);

    // One exact, case-sensitive prefix is dropped at most: "IOSRoot|IOSRoot|Export" leaves
    // "IOSRoot|Export", which must not resolve.
    const char* const invalid[] = {
        "IOSRoot|",
        "IOSRootExport|AdvOptGrp",
        "iosroot|Export|AdvOptGrp",
        "IOSRoot|IOSRoot|Export",
        "|Export",
        "",
    };
    for (const char* path : invalid) {
        EXPECT_FALSE(tree->GetProperty(path).IsValid()) << '"' << path << '"';
    }
    EXPECT_FALSE(tree->GetProperty(nullptr).IsValid());
}

TEST_F(FbxIOSettingsTest, MisspelledPathsChangeNothingAndReadTheCallersDefault) {
    FbxIOSettings* tree = NewTree();
    const char* const misspelled[] = {
        "Export|AdvOptGrp|Fbx|Compress_arrays",  // case differs
        "Export|AdvOptGrp|FBX|Compress_Arrays",       "Export|AdvOptGrp|Fbx|Compress_Arrays|",
        "Export|AdvOptGrp|Fbx|Compress_Arrays|Extra", "Export|AdvOptGroup|Fbx|Compress_Arrays",
        "Export/AdvOptGrp/Fbx/Compress_Arrays",       "Import|AdvOptGrp|Fbx|Compress_Arrays",
    };
    for (const char* path : misspelled) {
        SCOPED_TRACE(path);
        // The setters run before the lookup, so one that created the missing property would be
        // caught by the validity check below.
        tree->SetBoolProp(path, false);
        tree->SetIntProp(path, 5);
        tree->SetStringProp(path, "x");
        EXPECT_FALSE(tree->GetProperty(path).IsValid());
        // Asking with both true and false shows that the answer is the caller's fallback and not
        // some stored value.
        EXPECT_TRUE(tree->GetBoolProp(path, true));
        EXPECT_FALSE(tree->GetBoolProp(path, false));
        EXPECT_EQ(tree->GetIntProp(path, 42), 42);
        EXPECT_EQ(tree->GetStringProp(path, "fallback"), "fallback");
    }
    // The real option, which the misspelled paths resemble, must have kept its default despite the
    // writes of false.
    EXPECT_TRUE(tree->GetBoolProp("Export|AdvOptGrp|Fbx|Compress_Arrays", false));
    EXPECT_FALSE(tree->GetProperty("Export|AdvOptGrp|Fbx|Compress_Arrays").Modified());
}

TEST_F(FbxIOSettingsTest, SettingADefaultLeavesTheOptionInherited) {
    FbxIOSettings* tree = NewTree();
    // The seven options the export context sets, each to its default.
    const std::pair<const char*, bool> contextOptions[] = {
        {"Export|AdvOptGrp|Fbx|Material", true},
        {"Export|AdvOptGrp|Fbx|Texture", true},
        {"Export|AdvOptGrp|Fbx|EMBEDDED", false},
        {"Export|AdvOptGrp|Fbx|Shape", true},
        {"Export|AdvOptGrp|Fbx|Gobo", true},
        {"Export|AdvOptGrp|Fbx|Animation", true},
        {"Export|AdvOptGrp|Fbx|Global_Settings", true},
    };
    for (const auto& [path, value] : contextOptions) {
        tree->SetBoolProp(path, value);
        EXPECT_FALSE(tree->GetProperty(path).Modified()) << path;
        // The fallback is the opposite of the value, so only a path that resolves can pass.
        EXPECT_EQ(tree->GetBoolProp(path, !value), value) << path;
    }

    const char* level = "Export|AdvOptGrp|Fbx|Compress_Level";
    tree->SetIntProp(level, 5);
    EXPECT_TRUE(tree->GetProperty(level).Modified());
    EXPECT_EQ(tree->GetIntProp(level, 0), 5);
    EXPECT_DOUBLE_EQ(tree->GetDoubleProp(level, 0.0), 5.0);
    // Writing the default back ends the override: after 5 the option is modified, after 1 it is
    // inherited again.
    tree->SetIntProp(level, 1);
    EXPECT_FALSE(tree->GetProperty(level).Modified());

    tree->SetStringProp("Export|AdvOptGrp|Fbx|Password", "secret");
    EXPECT_EQ(tree->GetStringProp("Export|AdvOptGrp|Fbx|Password", ""), "secret");
    tree->SetEnumProp("Export|AdvOptGrp|Fbx|AsciiFbx", 1);
    EXPECT_EQ(tree->GetEnumProp("Export|AdvOptGrp|Fbx|AsciiFbx", 0), 1);
}

TEST_F(FbxIOSettingsTest, TreesShareDefaultsButNotValues) {
    FbxIOSettings* first = NewTree();
    FbxIOSettings* second = NewTree();
    // Only the first tree is changed. The second must still read true, with false as the fallback.
    first->SetBoolProp("Export|AdvOptGrp|Fbx|Animation", false);
    EXPECT_FALSE(first->GetBoolProp("Export|AdvOptGrp|Fbx|Animation", true));
    EXPECT_TRUE(second->GetBoolProp("Export|AdvOptGrp|Fbx|Animation", false));
    EXPECT_EQ(second->GetProperty("Export|AdvOptGrp|Fbx|ExportFileVersion").GetEnumCount(),
              first->GetProperty("Export|AdvOptGrp|Fbx|ExportFileVersion").GetEnumCount());
    EXPECT_EQ(second->GetIntProp("Export|AdvOptGrp|Cache|CacheSize", 0), 1024);

    // A tree built after every earlier one is gone builds the defaults again.
    first->Destroy();
    // Both trees have to go before the third is made, or the defaults they share could still be in
    // use.
    second->Destroy();
    FbxIOSettings* third = NewTree();
    EXPECT_TRUE(third->GetBoolProp("Export|AdvOptGrp|Fbx|Animation", false));
    EXPECT_EQ(third->GetProperty("Export|AdvOptGrp|Fbx|AsciiFbx").GetEnumCount(), 2);
}

TEST_F(FbxIOSettingsTest, TreeIsASystemObject) {
    FbxIOSettings* tree = NewTree();
    // Nothing is set after creation, so the flag has to come from creating the tree.
    EXPECT_TRUE(tree->GetObjectFlags(FbxObject::eSystem));
    EXPECT_STREQ(tree->GetName(), "IOSRoot");
}

}  // namespace
}  // namespace vkfbx
