#include "core/fbxsystemunit.h"

#include <cmath>

#include "core/fbxmathconstants.h"

namespace vkfbx {

namespace {

constexpr double kEqualityTolerance = 1e-6;
// A zero (or vanishing) numerator is lifted to the smallest relative step of a double so
// that conversion factors are never zero and can always be inverted.
constexpr double kSmallestNumerator = kFbxDoubleEpsilon;

double NonZeroNumerator(double value) {
    if (std::fabs(value) <= kSmallestNumerator) {
        return value > 0.0 ? kSmallestNumerator : -kSmallestNumerator;
    }
    return value;
}

struct UnitName {
    const FbxSystemUnit* mUnit;
    const char* mLongName;
    const char* mShortName;
};

// Decimetres are looked up last.
constexpr UnitName kUnitNames[] = {
    {&FbxSystemUnit::mm, "millimeter", "mm"}, {&FbxSystemUnit::cm, "centimeter", "cm"},
    {&FbxSystemUnit::m, "meter", "m"},        {&FbxSystemUnit::km, "kilometer", "km"},
    {&FbxSystemUnit::Inch, "inch", "in"},     {&FbxSystemUnit::Foot, "foot", "ft"},
    {&FbxSystemUnit::Yard, "yard", "yd"},     {&FbxSystemUnit::Mile, "mile", "mi"},
    {&FbxSystemUnit::dm, "decimeter", "dm"},
};

}  // namespace

bool FbxSystemUnit::operator==(const FbxSystemUnit& other) const {
    return std::fabs(mScaleFactor - other.mScaleFactor) <= kEqualityTolerance &&
           std::fabs(mMultiplier - other.mMultiplier) <= kEqualityTolerance;
}

double FbxSystemUnit::GetConversionFactorTo(const FbxSystemUnit& target) const {
    return NonZeroNumerator(mScaleFactor) / target.mScaleFactor;
}

double FbxSystemUnit::GetConversionFactorFrom(const FbxSystemUnit& source) const {
    return NonZeroNumerator(source.mScaleFactor) / mScaleFactor;
}

const char* FbxSystemUnit::GetScaleFactorAsString(bool abbreviated) const {
    for (const UnitName& name : kUnitNames) {
        if (*name.mUnit == *this) {
            return abbreviated ? name.mShortName : name.mLongName;
        }
    }
    return "custom unit";
}

}  // namespace vkfbx
