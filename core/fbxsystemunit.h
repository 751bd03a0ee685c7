// The scene's unit of length: how many centimetres one unit is.
#pragma once

#include <array>

namespace vkfbx {

class FbxSystemUnit {
public:
    // Centimetres throughout, the base unit of the file format.
    constexpr FbxSystemUnit() = default;
    constexpr explicit FbxSystemUnit(double scaleFactor, double multiplier = 1.0)
        : mScaleFactor(scaleFactor), mMultiplier(multiplier) {}

    constexpr double GetScaleFactor() const { return mScaleFactor; }
    constexpr double GetMultiplier() const { return mMultiplier; }

    // Both fields equal within 1e-6: units typed in by a host rarely match bit for bit.
    bool operator==(const FbxSystemUnit& other) const;

    // This unit's length in `target` units (cm to m is 0.01).
    double GetConversionFactorTo(const FbxSystemUnit& target) const;
    // The length of one `source` unit in this unit (from m to cm is 100).
    double GetConversionFactorFrom(const FbxSystemUnit& source) const;

    // Long ("meter") or abbreviated ("m") name of the predefined unit this unit equals,
    // "custom unit" when it equals none.
    const char* GetScaleFactorAsString(bool abbreviated = true) const;

    static const FbxSystemUnit mm;
    static const FbxSystemUnit cm;
    static const FbxSystemUnit dm;
    static const FbxSystemUnit m;
    static const FbxSystemUnit km;
    static const FbxSystemUnit Inch;
    static const FbxSystemUnit Foot;
    static const FbxSystemUnit Mile;
    static const FbxSystemUnit Yard;

private:
    double mScaleFactor = 1.0;  // centimetres per unit
    double mMultiplier = 1.0;   // kept with the unit, applied by scene conversion only
};

inline constexpr FbxSystemUnit FbxSystemUnit::mm{0.1};
inline constexpr FbxSystemUnit FbxSystemUnit::cm{1.0};
inline constexpr FbxSystemUnit FbxSystemUnit::dm{10.0};
inline constexpr FbxSystemUnit FbxSystemUnit::m{100.0};
inline constexpr FbxSystemUnit FbxSystemUnit::km{100000.0};
inline constexpr FbxSystemUnit FbxSystemUnit::Inch{2.54};
inline constexpr FbxSystemUnit FbxSystemUnit::Foot{30.48};
inline constexpr FbxSystemUnit FbxSystemUnit::Mile{160934.4};
inline constexpr FbxSystemUnit FbxSystemUnit::Yard{91.44};

// The predefined units, smallest metric unit first.
inline constexpr std::array<FbxSystemUnit, 9> sPredefinedUnits = {
    FbxSystemUnit::mm,   FbxSystemUnit::cm,   FbxSystemUnit::dm,
    FbxSystemUnit::m,    FbxSystemUnit::km,   FbxSystemUnit::Inch,
    FbxSystemUnit::Foot, FbxSystemUnit::Yard, FbxSystemUnit::Mile,
};

}  // namespace vkfbx
