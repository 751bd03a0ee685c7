// The value arrays, colours and mode words behind layer elements.
#include "scene/geometry/fbxlayerelement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/fbxcolor.h"
#include "scene/geometry/fbxlayerelementarray.h"

namespace vkfbx {
namespace {

// Checks the growth, type and range rules of the layer element arrays, the clamping of colour
// components and the name tables for modes, textures and UV sets. No scene is needed, and each
// test builds its own values. The arrays are driven both through the typed template and through
// the untyped base calls that take a type code.
TEST(FbxLayerElementArray, AppendsWithDoublingCapacityAndKeepsEveryItem) {
    FbxLayerElementArrayTemplate<FbxVector4> array;
    EXPECT_EQ(array.GetDataType(), eFbxDouble4);
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.GetData(), nullptr);
    // Capacity after each add: it doubles only when the array is full, so items 5 to 8 share a
    // capacity of 8 and the ninth raises it to 16.
    const std::vector<int> expectedCapacity = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < static_cast<int>(expectedCapacity.size()); ++i) {
        // Add returns the index of the new item. All components are exactly representable, so they
        // can be compared with EXPECT_EQ after several regrowths.
        EXPECT_EQ(array.Add(FbxVector4(i, -i, 0.5 * i, 7.0)), i);
        EXPECT_EQ(array.GetCapacity(), expectedCapacity[static_cast<std::size_t>(i)]) << i;
    }
    ASSERT_EQ(array.GetCount(), 9);
    for (int i = 0; i < 9; ++i) {
        const FbxVector4 v = array.GetData()[i];
        EXPECT_EQ(v[0], i);
        EXPECT_EQ(v[1], -i);
        EXPECT_EQ(v[2], 0.5 * i);
        EXPECT_EQ(v[3], 7.0);
    }
}

TEST(FbxLayerElementArray, TypeCodeMustMatchUnlessZero) {
    FbxLayerElementArrayTemplate<FbxVector2> array;
    const FbxVector2 uv(0.25, 0.75);
    // The qualified name picks the base version, which takes a raw pointer and a type code; a
    // refused add returns -1 and stores nothing.
    EXPECT_EQ(array.FbxLayerElementArray::Add(&uv, eFbxDouble4), -1);
    EXPECT_EQ(array.GetStatus(), FbxLayerElementArray::eTypeMismatch);
    EXPECT_EQ(array.GetCount(), 0);
    // An undefined type code skips the check, and the item lands at index 0 because the refused
    // one left no gap.
    EXPECT_EQ(array.FbxLayerElementArray::Add(&uv, eFbxUndefined), 0);
    EXPECT_EQ(array.FbxLayerElementArray::Add(&uv, eFbxDouble2), 1);
    EXPECT_EQ(array.GetCount(), 2);
    EXPECT_FALSE(array.FbxLayerElementArray::SetAt(0, &uv, eFbxInt));
    EXPECT_EQ(array.GetAt(1)[1], 0.75);
}

TEST(FbxLayerElementArray, SetCountZeroFillsEvenWhereItemsWereBefore) {
    FbxLayerElementArrayTemplate<int> array;
    for (int i = 1; i <= 5; ++i) {
        array.Add(i);
    }
    // Shrinking to 2 and growing back to 4 must give 1, 2, 0, 0; the old 3 and 4 must not come
    // back.
    ASSERT_TRUE(array.SetCount(2));
    ASSERT_TRUE(array.SetCount(4));
    EXPECT_EQ((std::vector<int>(array.GetData(), array.GetData() + 4)),
              (std::vector<int>{1, 2, 0, 0}));
    // The count is 4, so index 4 is one past the end. SetAt does not grow the array.
    EXPECT_FALSE(array.SetAt(4, 9));
    EXPECT_FALSE(array.SetAt(-1, 9));
    EXPECT_TRUE(array.SetAt(3, 9));
    EXPECT_EQ(array.GetAt(3), 9);
    EXPECT_EQ(array.GetAt(4), 0);  // out of range reads a zero value
    // A negative count succeeds and is taken as zero.
    EXPECT_TRUE(array.SetCount(-3));
    EXPECT_EQ(array.GetCount(), 0);
    // Clear gives up the storage as well as the items, and the array can be filled again from
    // index 0.
    array.Clear();
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.Add(4), 0);
}

TEST(FbxColor, EveryWayOfSettingClampsToTheUnitRange) {
    struct Case {
        double mIn;
        double mOut;
    };
    // NaN needs its own row because every ordered comparison with it is false, so a clamp built on
    // comparisons alone could let it through; it has to become 0.
    const Case cases[] = {{1.5, 1.0},
                          {-0.25, 0.0},
                          {0.5, 0.5},
                          {1.0, 1.0},
                          {0.0, 0.0},
                          {1e300, 1.0},
                          {-1e300, 0.0},
                          {std::numeric_limits<double>::quiet_NaN(), 0.0},
                          {std::numeric_limits<double>::infinity(), 1.0}};
    for (const Case& c : cases) {
        const FbxColor fromValues(c.mIn, c.mIn, c.mIn, c.mIn);
        // Green stays at 0.5 to show that each component is clamped on its own, which is why this
        // colour is checked apart from the other four.
        const FbxColor fromVector(FbxVector4(c.mIn, 0.5, c.mIn, c.mIn));
        const FbxColor fromDouble3(FbxDouble3(c.mIn, c.mIn, c.mIn), c.mIn);
        FbxColor set;
        set.Set(c.mIn, c.mIn, c.mIn, c.mIn);
        FbxColor assigned;
        assigned = FbxDouble4(c.mIn, c.mIn, c.mIn, c.mIn);
        for (const FbxColor& color : {fromValues, fromDouble3, set, assigned}) {
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(color[i], c.mOut) << "input " << c.mIn << " component " << i;
            }
        }
        EXPECT_EQ(fromVector.mRed, c.mOut);
        EXPECT_EQ(fromVector.mGreen, 0.5);
        EXPECT_EQ(fromVector.mAlpha, c.mOut);
    }
    EXPECT_EQ(FbxColor(), FbxColor(1.0, 1.0, 1.0, 1.0));
}

TEST(FbxLayerElement, ModeWordsOfFiles) {
    const std::vector<std::string> mapping = {
        "NoMappingInformation", "ByVertice", "ByPolygonVertex", "ByPolygon", "ByEdge", "AllSame"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(FbxLayerElement::GetMappingModeName(i), mapping[static_cast<std::size_t>(i)]);
    }
    // Numbers beyond either end fall back to the first word instead of reading outside the table.
    EXPECT_STREQ(FbxLayerElement::GetMappingModeName(6), "NoMappingInformation");
    EXPECT_STREQ(FbxLayerElement::GetMappingModeName(-1), "NoMappingInformation");
    EXPECT_STREQ(FbxLayerElement::GetReferenceModeName(0), "Direct");
    EXPECT_STREQ(FbxLayerElement::GetReferenceModeName(1), "Index");
    EXPECT_STREQ(FbxLayerElement::GetReferenceModeName(2), "IndexToDirect");
    EXPECT_STREQ(FbxLayerElement::GetReferenceModeName(3), "Direct");
    // These two tables do not start at enum value 0, so the type is shifted by 1 here and by 14
    // for the UV names. Reordering the enum would shift the names.
    EXPECT_STREQ(FbxLayerElement::sNonTextureNames[FbxLayerElement::eVertexColor - 1],
                 "LayerElementColor");
    EXPECT_STREQ(FbxLayerElement::sTextureUVNames[FbxLayerElement::eTextureNormalMap - 14],
                 "LayerElementNormalMapUV");
    EXPECT_STREQ(FbxLayerElement::sTextureNames[2], "LayerElementEmissive_Textures");
    EXPECT_STREQ(FbxLayerElement::sTextureChannelNames[16], "VectorDisplacementColor");
}

}  // namespace
}  // namespace vkfbx
