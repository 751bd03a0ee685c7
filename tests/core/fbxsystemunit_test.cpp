/*
 * Checks the unit type against fixed numbers: the scale factor, which counts centimetres per unit,
 * the text names, equality and the conversion between two units. One table of units drives both
 * the accessor checks and the lookup of a name from a bare number, while a second list pins the
 * order of sPredefinedUnits. Conversions are checked in both directions against a single expected
 * factor.
 */
#include "core/fbxsystemunit.h"

#include <gtest/gtest.h>

namespace vkfbx {
namespace {

struct UnitRow {
    const FbxSystemUnit& unit;
    double scaleFactor;
    const char* longName;
    const char* shortName;
};

// Factors are centimetres per unit, so a foot is 12 * 2.54 = 30.48 and a mile is 5280 * 30.48 =
// 160934.4.
const UnitRow kUnitRows[] = {
    {FbxSystemUnit::mm, 0.1, "millimeter", "mm"},     {FbxSystemUnit::cm, 1.0, "centimeter", "cm"},
    {FbxSystemUnit::dm, 10.0, "decimeter", "dm"},     {FbxSystemUnit::m, 100.0, "meter", "m"},
    {FbxSystemUnit::km, 100000.0, "kilometer", "km"}, {FbxSystemUnit::Inch, 2.54, "inch", "in"},
    {FbxSystemUnit::Foot, 30.48, "foot", "ft"},       {FbxSystemUnit::Mile, 160934.4, "mile", "mi"},
    {FbxSystemUnit::Yard, 91.44, "yard", "yd"},
};

TEST(FbxSystemUnit, PredefinedUnits) {
    for (const UnitRow& row : kUnitRows) {
        SCOPED_TRACE(row.longName);
        EXPECT_EQ(row.unit.GetScaleFactor(), row.scaleFactor);
        EXPECT_EQ(row.unit.GetMultiplier(), 1.0);
        EXPECT_STREQ(row.unit.GetScaleFactorAsString(false), row.longName);
        EXPECT_STREQ(row.unit.GetScaleFactorAsString(true), row.shortName);
        // A unit built from the same number is the same unit.
        EXPECT_STREQ(FbxSystemUnit(row.scaleFactor).GetScaleFactorAsString(false), row.longName);
    }
    // sPredefinedUnits has Yard before Mile, the reverse of kUnitRows, so its order needs a list
    // of its own.
    const FbxSystemUnit order[] = {FbxSystemUnit::mm,   FbxSystemUnit::cm,   FbxSystemUnit::dm,
                                   FbxSystemUnit::m,    FbxSystemUnit::km,   FbxSystemUnit::Inch,
                                   FbxSystemUnit::Foot, FbxSystemUnit::Yard, FbxSystemUnit::Mile};
    // A length mismatch ends the test here, before the loop could index past the end of
    // sPredefinedUnits.
    ASSERT_EQ(sPredefinedUnits.size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(sPredefinedUnits[i].GetScaleFactor(), order[i].GetScaleFactor()) << i;
    }
}

TEST(FbxSystemUnit, DefaultIsCentimetre) {
    const FbxSystemUnit unit;
    EXPECT_EQ(unit.GetScaleFactor(), 1.0);
    EXPECT_EQ(unit.GetMultiplier(), 1.0);
    EXPECT_TRUE(unit == FbxSystemUnit::cm);
}

TEST(FbxSystemUnit, EqualityTolerance) {
    EXPECT_TRUE(FbxSystemUnit(100.0, 1.0) == FbxSystemUnit::m);
    // A difference of 9e-7 still counts as equal and the 1e-5 on the next line does not, so the
    // tolerance lies between the two.
    EXPECT_TRUE(FbxSystemUnit(100.0000009) == FbxSystemUnit::m);
    EXPECT_FALSE(FbxSystemUnit(100.00001) == FbxSystemUnit::m);
    // The multiplier takes part in equality, so 100 with multiplier 2 is not a metre and gets no
    // predefined name either.
    EXPECT_FALSE(FbxSystemUnit(100.0, 2.0) == FbxSystemUnit::m);
    EXPECT_STREQ(FbxSystemUnit(100.0, 2.0).GetScaleFactorAsString(false), "custom unit");
    EXPECT_STREQ(FbxSystemUnit(2.0).GetScaleFactorAsString(false), "custom unit");
    EXPECT_STREQ(FbxSystemUnit(2.0).GetScaleFactorAsString(), "custom unit");
}

TEST(FbxSystemUnit, ConversionFactors) {
    struct Case {
        FbxSystemUnit from;
        FbxSystemUnit to;
        double factor;
    };
    const Case cases[] = {
        {FbxSystemUnit::cm, FbxSystemUnit::m, 0.01},
        {FbxSystemUnit::m, FbxSystemUnit::cm, 100.0},
        {FbxSystemUnit::Inch, FbxSystemUnit::Foot, 1.0 / 12.0},
        {FbxSystemUnit::km, FbxSystemUnit::mm, 1e6},
        // A vanishing numerator is replaced by 2^-52 with its sign, zero counting as
        // negative, so that a factor is never zero.
        {FbxSystemUnit(0.0), FbxSystemUnit::cm, -2.220446049250313e-16},
        {FbxSystemUnit(-1e-17), FbxSystemUnit::m, -2.220446049250313e-18},
        {FbxSystemUnit(1e-17), FbxSystemUnit::cm, 2.220446049250313e-16},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.from.GetConversionFactorTo(c.to), c.factor)
            << c.from.GetScaleFactor() << " -> " << c.to.GetScaleFactor();
        // The same quotient asked from the other side: inch to foot is 2.54 / 30.48 = 1/12 either
        // way.
        EXPECT_DOUBLE_EQ(c.to.GetConversionFactorFrom(c.from), c.factor)
            << c.from.GetScaleFactor() << " -> " << c.to.GetScaleFactor();
    }
}

}  // namespace
}  // namespace vkfbx
