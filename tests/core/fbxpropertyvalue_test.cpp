// Property value types: conversions between storage types, data types and their IO names,
// dates and half floats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/fbxdatatypes.h"
#include "core/fbxdatetime.h"
#include "core/fbxhalffloat.h"
#include "core/fbxmanager.h"
#include "core/fbxtypeconversion.h"

namespace vkfbx {
namespace {

// Both type tags are deduced from the argument types, and the destination goes first, as in
// FbxTypeCopy. Tests that need a tag picked by hand, such as eFbxEnum or eFbxUndefined, call
// FbxTypeCopy directly instead.
template <class From, class To>
bool Convert(const From& from, To& to) {
    return FbxTypeCopy(&to, FbxTypeOf<To>, &from, FbxTypeOf<From>);
}

// A floating source loses its fraction toward zero and is then clamped to the range of the target:
// -2.9 becomes -2 in an FbxInt but 0 in an FbxUChar, and 256.0 becomes 255 there. NaN gives 0. A
// plain C++ cast of an out-of-range double or a NaN is undefined, so the range has to be checked
// before the cast.
TEST(TypeConversion, FloatingValuesTruncateAndClampIntoIntegers) {
    struct Case {
        double mValue;
        FbxInt mInt;
        FbxUChar mUChar;
        FbxLongLong mLongLong;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {2.9, 2, 2, 2},
        {-2.9, -2, 0, -2},
        {255.5, 255, 255, 255},
        {256.0, 256, 255, 256},
        {1e20, std::numeric_limits<FbxInt>::max(), 255, std::numeric_limits<FbxLongLong>::max()},
        {-1e20, std::numeric_limits<FbxInt>::min(), 0, std::numeric_limits<FbxLongLong>::min()},
        {nan, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // No row expects 99, so a conversion that returned true without writing its target would
        // still fail the comparisons below.
        FbxInt i = 99;
        FbxUChar u = 99;
        FbxLongLong l = 99;
        EXPECT_TRUE(Convert(c.mValue, i));
        EXPECT_TRUE(Convert(c.mValue, u));
        EXPECT_TRUE(Convert(c.mValue, l));
        EXPECT_EQ(i, c.mInt) << c.mValue;
        EXPECT_EQ(u, c.mUChar) << c.mValue;
        EXPECT_EQ(l, c.mLongLong) << c.mValue;
    }
}

// Doubles from 2^63 up do not fit a signed 64-bit integer, so a conversion routed through
// FbxLongLong would stick at 2^63 - 1 and miss 1.5e19. The value 2^64 is one past the largest
// target and clamps to it, while -1.0 clamps to 0 rather than wrapping.
TEST(TypeConversion, LargeDoublesReachTheUpperHalfOfUnsigned64) {
    struct Case {
        double mValue;
        FbxULongLong mExpected;
    };
    const Case cases[] = {
        {9223372036854775808.0, 9223372036854775808ull},  // 2^63
        {1.5e19, 15000000000000000000ull},
        {18446744073709551616.0, std::numeric_limits<FbxULongLong>::max()},  // 2^64
        {-1.0, 0},
        {42.7, 42},
    };
    for (const Case& c : cases) {
        // Starts at 1 because one row expects 0; a target that was never written would otherwise
        // pass that row.
        FbxULongLong value = 1;
        EXPECT_TRUE(Convert(c.mValue, value));
        EXPECT_EQ(value, c.mExpected) << c.mValue;
    }
}

TEST(TypeConversion, IntegersBooleansAndEnumsConvertByValue) {
    FbxInt minusOne = -1;
    FbxUInt asUnsigned = 0;
    EXPECT_TRUE(Convert(minusOne, asUnsigned));
    EXPECT_EQ(asUnsigned, 0xffffffffu);  // integers wrap like C++ conversions
    FbxChar asChar = 0;
    // 300 is 256 + 44, so keeping the low eight bits leaves 44. A floating source would have been
    // clamped instead.
    FbxInt big = 300;
    EXPECT_TRUE(Convert(big, asChar));
    EXPECT_EQ(asChar, 44);

    bool flag = false;
    // Conversion to bool tests for nonzero. Truncating 0.5 to an integer first would give 0 and
    // therefore false.
    double half = 0.5;
    EXPECT_TRUE(Convert(half, flag));
    EXPECT_TRUE(flag);
    double back = 7.0;
    EXPECT_TRUE(Convert(flag, back));
    EXPECT_EQ(back, 1.0);

    // The enum tag is passed explicitly here, in both directions, so that the enum paths are
    // exercised and not those of a plain integer.
    FbxEnum index = 3;
    double asDouble = 0;
    EXPECT_TRUE(FbxTypeCopy(&asDouble, eFbxDouble, &index, eFbxEnum));
    EXPECT_EQ(asDouble, 3.0);
    FbxEnum fromDouble = 0;
    EXPECT_TRUE(FbxTypeCopy(&fromDouble, eFbxEnum, &asDouble, eFbxDouble));
    EXPECT_EQ(fromDouble, 3);

    // 2^64 - 1 needs 64 significant bits and a double holds 53, so the nearest double is 2^64.
    // Going through a signed 64-bit value would give -1 instead.
    FbxULongLong huge = std::numeric_limits<FbxULongLong>::max();
    double asFloating = 0;
    EXPECT_TRUE(Convert(huge, asFloating));
    EXPECT_EQ(asFloating, 18446744073709551616.0);
}

// One scalar is copied into each component of a two- or three-component target. Four-component and
// matrix targets refuse it, and the check on four shows that a refused conversion leaves the old
// contents in place.
TEST(TypeConversion, ScalarsFillVectorsButNotFourComponents) {
    const int three = 3;
    FbxDouble2 two{9, 9};
    EXPECT_TRUE(Convert(three, two));
    EXPECT_EQ(two, FbxDouble2(3, 3));
    FbxDouble3 triple;
    EXPECT_TRUE(Convert(2.5, triple));
    EXPECT_EQ(triple, FbxDouble3(2.5, 2.5, 2.5));
    FbxDouble4 four{1, 2, 3, 4};
    EXPECT_FALSE(Convert(2.5, four));
    EXPECT_EQ(four, FbxDouble4(1, 2, 3, 4));
    FbxDouble4x4 matrix;
    EXPECT_FALSE(Convert(2.5, matrix));
}

// Vectors of different length share their leading components: extra source components are dropped,
// and extra target components are not touched. A vector also converts to a single double by giving
// its first component.
TEST(TypeConversion, VectorsConvertComponentByComponent) {
    FbxDouble4 source{1, 2, 3, 4};
    FbxDouble3 triple{7, 8, 9};
    EXPECT_TRUE(Convert(source, triple));
    EXPECT_EQ(triple, FbxDouble3(1, 2, 3));
    FbxDouble2 pair{5, 6};
    FbxDouble4 wide{0, 0, 0, 0};
    // The value 11 tells a component that was left alone from one that was filled with zero.
    wide[3] = 11;
    EXPECT_TRUE(Convert(pair, wide));
    EXPECT_EQ(wide, FbxDouble4(5, 6, 0, 11));  // the rest stays as it was
    double first = 0;
    EXPECT_TRUE(Convert(source, first));
    EXPECT_EQ(first, 1.0);
    // Only the double target takes the first component of a vector; the same source into a float
    // is refused.
    float narrow = 0;
    EXPECT_FALSE(Convert(source, narrow));

    // A matrix converts to a double through element [0][0]. The 5 in the opposite corner would
    // show up if the wrong element were read. A matrix into a three-component vector is refused.
    FbxDouble4x4 matrix;
    matrix[0][0] = 2;
    matrix[3][3] = 5;
    EXPECT_TRUE(Convert(matrix, first));
    EXPECT_EQ(first, 2.0);
    EXPECT_FALSE(Convert(matrix, triple));
    // Components are joined by commas without spaces, each in the same short form a lone double
    // gets, so 1e21 is written as 1e+21.
    std::string text;
    EXPECT_TRUE(Convert(FbxDouble3(0.5, -1, 1e21), text));
    EXPECT_EQ(text, "0.5,-1,1e+21");
    FbxBlob blob;
    EXPECT_TRUE(Convert(FbxDouble2(1, 2), blob));
    // The blob holds the raw bytes of the vector, two doubles of 8 bytes each. The assertion ends
    // the test on a size mismatch, before memcpy would read 16 bytes from a shorter buffer.
    ASSERT_EQ(blob.Size(), 16u);
    double bytes[2];
    std::memcpy(bytes, blob.Access(), sizeof bytes);
    EXPECT_EQ(bytes[1], 2.0);
}

// Numbers are written in the shortest form that identifies the value, so 0.1 stays "0.1". Reading
// is tolerant about surrounding blanks, a leading plus, exponents and the case of true and false,
// but the whole text must be a number: "12abc", "0x10" and empty text fail.
TEST(TypeConversion, TextBothWays) {
    struct ToText {
        double mDouble;
        const char* mText;
    };
    const ToText doubles[] = {{0.1, "0.1"}, {-2.0, "-2"}, {1e300, "1e+300"}, {0.8, "0.8"}};
    for (const ToText& c : doubles) {
        std::string text;
        EXPECT_TRUE(Convert(c.mDouble, text));
        EXPECT_EQ(text, c.mText);
    }
    std::string text;
    EXPECT_TRUE(Convert(0.8f, text));
    EXPECT_EQ(text, "0.8");  // a float prints its own shortest form
    EXPECT_TRUE(Convert(true, text));
    EXPECT_EQ(text, "true");
    EXPECT_TRUE(Convert(FbxULongLong{18446744073709551615ull}, text));
    EXPECT_EQ(text, "18446744073709551615");

    struct FromText {
        const char* mText;
        bool mConverts;
        double mValue;
    };
    const FromText texts[] = {
        {"42", true, 42},  {" -3.5 ", true, -3.5}, {"+7", true, 7}, {"1e3", true, 1000},
        {"true", true, 1}, {"FALSE", true, 0},     {"", false, 0},  {"12abc", false, 0},
        {"abc", false, 0}, {"0x10", false, 0},
    };
    for (const FromText& c : texts) {
        // The source has to be a std::string object, since Convert picks the source tag from the
        // C++ type.
        const std::string source = c.mText;
        // When the text does not convert, the target must still hold -99, so callers can keep a
        // default in it.
        double value = -99;
        EXPECT_EQ(Convert(source, value), c.mConverts) << c.mText;
        EXPECT_EQ(value, c.mConverts ? c.mValue : -99) << c.mText;
    }
    // Text is read as a number and then truncated like a floating source, so "2.75" gives 2
    // instead of being rejected as a non-integer.
    FbxInt fromFraction = 0;
    EXPECT_TRUE(Convert(std::string("2.75"), fromFraction));
    EXPECT_EQ(fromFraction, 2);
    // Filling a vector from one scalar does not extend to text, even when the text holds a single
    // number.
    FbxDouble3 vector;
    EXPECT_FALSE(Convert(std::string("1"), vector));
}

// Some conversions run one way only. A time can be read as seconds or as text, but a number of
// seconds cannot be turned back into a time; only another time is accepted.
TEST(TypeConversion, TimesDatesAndTheRest) {
    const FbxTime oneAndAHalf(kFbxTicksPerSecond + kFbxTicksPerSecond / 2);
    double seconds = 0;
    EXPECT_TRUE(Convert(oneAndAHalf, seconds));
    EXPECT_EQ(seconds, 1.5);
    std::string text;
    EXPECT_TRUE(Convert(oneAndAHalf, text));
    EXPECT_EQ(text, oneAndAHalf.GetTimeString());
    FbxTime time;
    EXPECT_FALSE(Convert(seconds, time));
    EXPECT_TRUE(Convert(oneAndAHalf, time));
    EXPECT_EQ(time, oneAndAHalf);

    // The constructor takes day, month, year, then the time, so 5, 3, 2024 prints as 05/03/2024.
    // The 6 is a count of milliseconds and is padded to .006. An empty date still converts
    // successfully, to empty text.
    EXPECT_TRUE(Convert(FbxDateTime(5, 3, 2024, 13, 4, 5, 6), text));
    EXPECT_EQ(text, "05/03/2024 13:04:05.006");
    EXPECT_TRUE(Convert(FbxDateTime(), text));
    EXPECT_EQ(text, "");

    const FbxDistance distance{2.5f, "cm"};
    FbxDistance copy;
    EXPECT_TRUE(Convert(distance, copy));
    EXPECT_EQ(copy, distance);
    EXPECT_FALSE(Convert(distance, seconds));
    // The undefined tag is refused even when source and target tags match, and a null source
    // returns false rather than being read.
    int undefined = 0;
    EXPECT_FALSE(FbxTypeCopy(&undefined, eFbxUndefined, &undefined, eFbxUndefined));
    EXPECT_FALSE(FbxTypeCopy(&undefined, eFbxInt, nullptr, eFbxInt));
}

// Comparison has no tolerance: 0.8f widened to double differs from 0.8 by about 1.2e-8 and counts
// as different. It follows floating-point equality, not the bytes, so 0.0 equals -0.0 and a NaN
// does not equal itself.
TEST(TypeConversion, EqualityIsExact) {
    const double a = 0.8;
    const double b = static_cast<double>(0.8f);
    EXPECT_FALSE(FbxTypeEqual(&a, &b, eFbxDouble));
    const double zero = 0.0;
    const double minusZero = -0.0;
    EXPECT_TRUE(FbxTypeEqual(&zero, &minusZero, eFbxDouble));
    const double nan = std::nan("");
    EXPECT_FALSE(FbxTypeEqual(&nan, &nan, eFbxDouble));
    const FbxDouble3 x(1, 2, 3);
    // This literal rounds to the next double above 3, so a difference in the last bit of one
    // component is enough to make the vectors unequal.
    const FbxDouble3 y(1, 2, 3.0000000000000004);
    EXPECT_FALSE(FbxTypeEqual(&x, &y, eFbxDouble3));
    const std::string s1 = "abc";
    const std::string s2 = "abc";
    EXPECT_TRUE(FbxTypeEqual(&s1, &s2, eFbxString));
}

// Sizes are in bytes. The component count is the number of scalars in a value, so a matrix has 16
// components of 8 bytes, 128 in total. Types that are not made of plain numbers, such as times,
// blobs and distances, report 0 components although they have a size.
TEST(TypeSizes, FollowTheTable) {
    struct Case {
        EFbxType mType;
        int mSize;
        int mComponents;
    };
    const Case cases[] = {
        {eFbxUndefined, 0, 0}, {eFbxChar, 1, 1},         {eFbxUChar, 1, 1},
        {eFbxShort, 2, 1},     {eFbxUShort, 2, 1},       {eFbxUInt, 4, 1},
        {eFbxLongLong, 8, 1},  {eFbxULongLong, 8, 1},    {eFbxHalfFloat, 2, 1},
        {eFbxBool, 1, 1},      {eFbxInt, 4, 1},          {eFbxFloat, 4, 1},
        {eFbxDouble, 8, 1},    {eFbxDouble2, 16, 2},     {eFbxDouble3, 24, 3},
        {eFbxDouble4, 32, 4},  {eFbxDouble4x4, 128, 16}, {eFbxEnum, 4, 1},
        {eFbxEnumM, 4, 1},     {eFbxTime, 8, 0},         {eFbxReference, 8, 0},
        {eFbxBlob, 24, 0},     {eFbxDistance, 24, 0},    {eFbxDateTime, 10, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FbxTypeSizeOf(c.mType), c.mSize) << c.mType;
        EXPECT_EQ(FbxTypeComponentCount(c.mType), c.mComponents) << c.mType;
    }
}

// Each test runs with its own manager, created before it and destroyed after it. The exact type
// counts below depend on this: a type registered by one test must not be counted in another.
class DataTypeTest : public ::testing::Test {
protected:
    void SetUp() override { mManager = FbxManager::Create(); }
    void TearDown() override { mManager->Destroy(); }
    FbxManager* mManager = nullptr;
};

TEST_F(DataTypeTest, RegisteredTypesHaveTheirNamesAndStorage) {
    struct Case {
        const char* mName;
        EFbxType mType;
    };
    // Every name files may carry, by storage type.
    const Case cases[] = {
        {"event", eFbxUndefined},
        {"Compound", eFbxUndefined},
        {"LayerElementUndefined", eFbxUndefined},
        {"Byte", eFbxChar},
        {"UByte", eFbxUChar},
        {"Short", eFbxShort},
        {"UShort", eFbxUShort},
        {"UInteger", eFbxUInt},
        {"LongLong", eFbxLongLong},
        {"ULongLong", eFbxULongLong},
        {"HalfFloat", eFbxHalfFloat},
        {"Bool", eFbxBool},
        {"Action", eFbxBool},
        {"LayerElementHole", eFbxBool},
        {"LayerElementVisibility", eFbxBool},
        {"Visibility Inheritance", eFbxBool},
        {"Integer", eFbxInt},
        {"LayerElementPolygonGroup", eFbxInt},
        {"LayerElementSmoothing", eFbxInt},
        {"Camera Index", eFbxInt},
        {"Float", eFbxFloat},
        {"Number", eFbxDouble},
        {"Real", eFbxDouble},
        {"EmissiveFactor", eFbxDouble},
        {"AmbientFactor", eFbxDouble},
        {"DiffuseFactor", eFbxDouble},
        {"Bump", eFbxDouble},
        {"TransparencyFactor", eFbxDouble},
        {"SpecularFactor", eFbxDouble},
        {"Shininess", eFbxDouble},
        {"ReflectionFactor", eFbxDouble},
        {"Unknown Factor", eFbxDouble},
        {"LayerElementCrease", eFbxDouble},
        {"Intensity", eFbxDouble},
        {"Cone angle", eFbxDouble},
        {"Fog", eFbxDouble},
        {"Shape", eFbxDouble},
        {"FieldOfView", eFbxDouble},
        {"FieldOfViewX", eFbxDouble},
        {"FieldOfViewY", eFbxDouble},
        {"OpticalCenterX", eFbxDouble},
        {"OpticalCenterY", eFbxDouble},
        {"Roll", eFbxDouble},
        {"TimeWarp", eFbxDouble},
        {"Visibility", eFbxDouble},
        {"Occlusion", eFbxDouble},
        {"Weight", eFbxDouble},
        {"IK Reach Translation", eFbxDouble},
        {"IK Reach Rotation", eFbxDouble},
        {"Vector2", eFbxDouble2},
        {"LayerElementUV", eFbxDouble2},
        {"Vector", eFbxDouble3},
        {"TimeCode", eFbxDouble3},
        {"Color", eFbxDouble3},
        {"Translation", eFbxDouble3},
        {"Rotation", eFbxDouble3},
        {"Scaling", eFbxDouble3},
        {"Lcl Translation", eFbxDouble3},
        {"Lcl Rotation", eFbxDouble3},
        {"Lcl Scaling", eFbxDouble3},
        {"Emissive", eFbxDouble3},
        {"Ambient", eFbxDouble3},
        {"Diffuse", eFbxDouble3},
        {"NormalMap", eFbxDouble3},
        {"Transparent", eFbxDouble3},
        {"Specular", eFbxDouble3},
        {"Reflection", eFbxDouble3},
        {"Displacement", eFbxDouble3},
        {"VectorDisplacement", eFbxDouble3},
        {"Unknown texture", eFbxDouble3},
        {"Translation UV", eFbxDouble3},
        {"Scaling UV", eFbxDouble3},
        {"TextureRotation", eFbxDouble3},
        {"HSB", eFbxDouble3},
        {"Orientation", eFbxDouble3},
        {"Look at", eFbxDouble3},
        {"Vector4", eFbxDouble4},
        {"ColorAndAlpha", eFbxDouble4},
        {"Quaternion", eFbxDouble4},
        {"Lcl Quaternion", eFbxDouble4},
        {"LayerElementNormal", eFbxDouble4},
        {"LayerElementBinormal", eFbxDouble4},
        {"LayerElementTangent", eFbxDouble4},
        {"LayerElementVertexColor", eFbxDouble4},
        {"Matrix", eFbxDouble4x4},
        {"Matrix Transformation", eFbxDouble4x4},
        {"Matrix Translation", eFbxDouble4x4},
        {"Matrix Rotation", eFbxDouble4x4},
        {"Matrix Scaling", eFbxDouble4x4},
        {"Enum", eFbxEnum},
        {"Presets", eFbxEnum},
        {"Alias", eFbxEnum},
        {"stringlist", eFbxEnumM},
        {"KString", eFbxString},
        {"charptr", eFbxString},
        {"Url", eFbxString},
        {"XRefUrl", eFbxString},
        {"Statistics", eFbxString},
        {"Units", eFbxString},
        {"Warning", eFbxString},
        {"Web", eFbxString},
        {"TextLine", eFbxString},
        {"Time", eFbxTime},
        {"Reference", eFbxReference},
        {"object", eFbxReference},
        {"ReferenceProperty", eFbxReference},
        {"LayerElementMaterial", eFbxReference},
        {"LayerElementTexture", eFbxReference},
        {"LayerElementUserData", eFbxReference},
        {"Blob", eFbxBlob},
        {"Distance", eFbxDistance},
        {"DateTime", eFbxDateTime},
    };
    // The row count and the count reported by the manager are checked separately. Since each row
    // is also found under its own name, equal counts mean the manager holds no type that is absent
    // here. Registering another built-in type means adding a row and raising both numbers, as well
    // as the 113 in CreatedTypesAreDistinctHandles.
    ASSERT_EQ(std::size(cases), 112u);
    EXPECT_EQ(mManager->GetDataTypeCount(), 112);
    for (const Case& c : cases) {
        const FbxDataType type = mManager->GetDataTypeFromName(c.mName);
        // Stops the test before a name is read from an invalid handle.
        ASSERT_TRUE(type.Valid()) << c.mName;
        EXPECT_STREQ(type.GetName(), c.mName);
        EXPECT_EQ(type.GetType(), c.mType) << c.mName;
    }
    // Indices follow the manager's own order, not the order of the rows above.
    EXPECT_STREQ(mManager->GetDataType(0).GetName(), "Byte");
    EXPECT_STREQ(mManager->GetDataType(111).GetName(), "Alias");
    // Validity does not depend on the storage type: "event" and "Compound" are valid although they
    // store eFbxUndefined, while FbxUndefinedDT is not.
    EXPECT_FALSE(FbxUndefinedDT.Valid());
    EXPECT_FALSE(mManager->GetDataTypeFromName("Nothing").Valid());
    EXPECT_NE(FbxDouble3DT, FbxColor3DT);  // one storage type, two data types
    EXPECT_EQ(FbxLocalTranslationDT, mManager->GetDataTypeFromName("Lcl Translation"));
}

// A type with an IO name of its own gets that name; others borrow the name of the first listed
// type with the same storage. FbxDouble3DT is "Vector3D", yet a local translation, also three
// doubles, becomes "ColorRGB". Several types can thus share one IO name, so the name alone does
// not tell which type it came from.
TEST_F(DataTypeTest, IoNamesFallBackByStorageType) {
    struct Case {
        FbxDataType mType;
        const char* mIoName;
    };
    const Case cases[] = {
        {FbxDoubleDT, "double"},
        {FbxColor3DT, "ColorRGB"},
        {FbxDouble3DT, "Vector3D"},
        {FbxLocalTranslationDT, "ColorRGB"},  // first listed type of its storage
        {FbxBoolDT, "bool"},
        {FbxEnumDT, "enum"},
        {FbxStringDT, "KString"},
        {FbxTimeDT, "KTime"},
        {FbxCompoundDT, "Compound"},
        {FbxVisibilityInheritanceDT, "Visibility Inheritance"},
        {FbxLayerElementHoleDT, "Action"},
        {FbxVisibilityDT, "double"},
        {FbxQuaternionDT, "ColorRGBA"},
        {FbxReferenceDT, "ReferenceProperty"},
        {FbxFloatDT, "float"},
        {FbxIntDT, "int"},
        {FbxDouble4x4DT, "matrix4x4"},
        {FbxTransformMatrixDT, "matrix4x4"},
        {FbxUrlDT, "KString"},
        {FbxDataType(), "unknown"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(FbxGetDataTypeNameForIO(c.mType), c.mIoName) << c.mType.GetName();
    }
}

// Going from a storage type to a data type picks one representative among the many that share it,
// for example FbxDouble3DT and not a color or a translation. Undefined storage has no
// representative.
TEST_F(DataTypeTest, StorageTypesHaveABaseDataType) {
    EXPECT_EQ(FbxGetDataTypeFromEnum(eFbxDouble), FbxDoubleDT);
    EXPECT_EQ(FbxGetDataTypeFromEnum(eFbxDouble3), FbxDouble3DT);
    EXPECT_EQ(FbxGetDataTypeFromEnum(eFbxEnumM), FbxStringListDT);
    EXPECT_FALSE(FbxGetDataTypeFromEnum(eFbxUndefined).Valid());
}

// FbxDataType::Create makes a handle that is not entered in the manager's table, so looking up its
// name fails and its creator has to destroy it. A type created from another data type takes over
// its storage, here the three doubles of FbxColor3DT.
TEST_F(DataTypeTest, CreatedTypesAreDistinctHandles) {
    FbxDataType mine = FbxDataType::Create("Mine", eFbxDouble3);
    FbxDataType derived = FbxDataType::Create("Derived", FbxColor3DT);
    EXPECT_EQ(mine.GetType(), eFbxDouble3);
    EXPECT_EQ(derived.GetType(), eFbxDouble3);
    EXPECT_NE(mine, derived);
    EXPECT_FALSE(mManager->GetDataTypeFromName("Mine").Valid());
    EXPECT_STREQ(FbxGetDataTypeNameForIO(mine), "ColorRGB");
    mine.Destroy();
    derived.Destroy();
    EXPECT_FALSE(mine.Valid());
    EXPECT_FALSE(FbxDataType::Create(nullptr, eFbxInt).Valid());

    const FbxDataType registered = mManager->CreateDataType("Registered", eFbxInt);
    EXPECT_EQ(mManager->GetDataTypeFromName("Registered"), registered);
    // A name that is already registered returns the existing type and ignores the requested
    // storage, so the type stays eFbxInt and the count rises only once, from 112 to 113.
    EXPECT_EQ(mManager->CreateDataType("Registered", eFbxDouble), registered);
    EXPECT_EQ(mManager->GetDataTypeCount(), 113);
    FbxDataType alias = registered;
    alias.Destroy();  // registered types belong to the table
    EXPECT_TRUE(mManager->GetDataTypeFromName("Registered").Valid());
}

TEST(DateTime, ValidValuesAndTheirText) {
    const FbxDateTime zero;
    EXPECT_FALSE(zero.isValid());
    EXPECT_EQ(zero.toString(), "");

    FbxDateTime date;
    // A date alone is enough to be valid, with the time at midnight. The date has to be set before
    // the time, because setTime clears a value that has no date.
    date.setDate(29, 2, 2024);
    EXPECT_TRUE(date.isValid());
    EXPECT_EQ(date.toString(), "29/02/2024 00:00:00.000");
    date.setTime(23, 59, 58, 999);
    EXPECT_EQ(date.toString(), "29/02/2024 23:59:58.999");

    // Each row puts just one field out of range, so a missing check on that field cannot be hidden
    // by another.
    struct Invalid {
        int mDay, mMonth, mYear, mHour, mMinute, mSecond, mMillisecond;
    };
    const Invalid invalid[] = {
        {0, 1, 2000, 0, 0, 0, 0},  {32, 1, 2000, 0, 0, 0, 0},   {1, 13, 2000, 0, 0, 0, 0},
        {1, 1, -1, 0, 0, 0, 0},    {1, 1, 2000, 24, 0, 0, 0},   {1, 1, 2000, 0, 60, 0, 0},
        {1, 1, 2000, 0, 0, 60, 0}, {1, 1, 2000, 0, 0, 0, 1000},
    };
    for (const Invalid& c : invalid) {
        const FbxDateTime value(c.mDay, c.mMonth, c.mYear, c.mHour, c.mMinute, c.mSecond,
                                c.mMillisecond);
        EXPECT_EQ(value, FbxDateTime());  // cleared to zero
    }
    // A bad time does not merely get refused: it wipes the valid date that was already there.
    FbxDateTime cleared = date;
    cleared.setTime(25, 0, 0);
    EXPECT_EQ(cleared, FbxDateTime());
    FbxDateTime timeOnly;
    timeOnly.setTime(10, 0, 0);  // no date yet: not valid, so cleared
    EXPECT_FALSE(timeOnly.isValid());
}

TEST(DateTime, TextIsReadBack) {
    FbxDateTime value;
    EXPECT_TRUE(value.fromString("05/03/2024 13:04:05.006"));
    EXPECT_EQ(value, FbxDateTime(5, 3, 2024, 13, 4, 5, 6));
    // Zero padding is not needed on input. The digits after the point are a whole number of
    // milliseconds, not a decimal fraction, so .7 means 7 ms and prints as .007.
    EXPECT_TRUE(value.fromString("1/2/3 4:5:6.7"));
    EXPECT_EQ(value.toString(), "01/02/0003 04:05:06.007");
    // Unlike the setters, which clear the value on bad input, a failed fromString leaves the
    // previous value as it was. One of the texts below has the right shape but names month 13, so
    // the range is checked as well.
    const FbxDateTime before = value;
    for (const char* bad : {"", "05/03/2024", "05/03/2024 13:04:05", "05-03-2024 13:04:05.006",
                            "05/13/2024 13:04:05.006", "x5/03/2024 13:04:05.006"}) {
        EXPECT_FALSE(value.fromString(bad)) << bad;
        EXPECT_EQ(value, before);
    }
}

// A half has 10 fraction bits, so just above 1 the step is 1/1024. 1.00048828125 lies midway
// between 0x3c00 and 0x3c01 and goes to the even 0x3c00; 1.00146484375 lies midway between 0x3c01
// and 0x3c02 and goes to 0x3c02. At the top, 65520 is midway between the largest finite half,
// 65504, and 65536, and becomes infinity.
TEST(HalfFloat, RoundsToNearestEven) {
    struct Case {
        float mValue;
        std::uint16_t mBits;
    };
    const Case cases[] = {
        {1.0f, 0x3c00},           {-2.0f, 0xc000},
        {65504.0f, 0x7bff},       {65520.0f, 0x7c00},
        {1e6f, 0x7c00},           {0.0f, 0x0000},
        {-0.0f, 0x8000},          {5.9604645e-8f, 0x0001},
        {2.9802322e-8f, 0x0000},  // half of the smallest subnormal: ties to even (zero)
        {6.1035156e-5f, 0x0400},  // smallest normal
        {1.0009765625f, 0x3c01},  {1.00048828125f, 0x3c00},  // tie below rounds to even
        {1.00146484375f, 0x3c02},                            // tie above rounds to even
    };
    for (const Case& c : cases) {
        // Bits are compared rather than values, since 0.0f and -0.0f would compare equal as
        // floats.
        EXPECT_EQ(FbxHalfFloat(c.mValue).Bits(), c.mBits) << c.mValue;
    }
    EXPECT_TRUE(std::isnan(FbxHalfFloat(std::nanf("")).Value()));
    EXPECT_TRUE(std::isinf(FbxHalfFloat(INFINITY).Value()));
}

TEST(HalfFloat, EveryHalfSurvivesTheRoundTrip) {
    // The counter is wider than 16 bits because a 16-bit one would wrap from 0xffff to 0 and the
    // loop would never end.
    for (std::uint32_t bits = 0; bits <= 0xffff; ++bits) {
        const FbxHalfFloat half = FbxHalfFloat::FromBits(static_cast<std::uint16_t>(bits));
        const float value = half.Value();
        // Many bit patterns are NaN, and the round trip is not required to keep which one it was.
        // Infinities and both zeros are still checked.
        if (std::isnan(value)) {
            continue;
        }
        ASSERT_EQ(FbxHalfFloat(value).Bits(), bits) << bits;
    }
}

}  // namespace
}  // namespace vkfbx
