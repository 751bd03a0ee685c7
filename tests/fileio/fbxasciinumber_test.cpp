/*
 * Holds the number formatters against the C library: doubles against "%.15g", scalar floats
 * against "%f" and integers against "%lld" and its kin, character for character. SampleDoubles
 * supplies the doubles, and narrowed to float it also feeds the float tests. The array writers are
 * compared with the Format functions, so their texts rest on the tests of those. Shortest floats
 * have no printf counterpart and are judged by reading back with strtof. The random engines have
 * fixed seeds, so a failure repeats on the next run.
 */
#include "fileio/fbxasciinumber.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace vkfbx {
namespace {

// printf in the process's locale, which the test process leaves at "C".
template <typename... Arguments>
std::string Printf(const char* pFormat, Arguments... pArguments) {
    // The longest text asked for here is "%f" of a large negative float: a sign, 39 digits, the
    // point and six decimals, 47 characters. snprintf would cut a longer text rather than overrun
    // the buffer.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pFormat, pArguments...);
    return buffer;
}

// Hand-picked edge cases come first, then 5000 values of either sign below 2^40 in size, then 66 *
// 2000 = 132000 positive ones spread evenly over the binary exponents.
std::vector<double> SampleDoubles() {
    std::vector<double> values = {
        0.0, -0.0, 1.0, -1.0, 0.1, 1.0 / 3.0, 123456789012345.0, 1234567890123456.0, 1e15, 1e16,
        1e-5, 0.0001, 1e300, -2.5e-300, std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), 46186158000.0, 0.5, 2.5, 999999999999999.5,
        // Exact ties at the 16th digit go to the even neighbour.
        100000000000000.5, 100000000000001.5, 12345678901234.25, -1234567890123.125,
        0.0001220703125,
        // The bounds of the exact integer way of doubles.
        0x1p-13, 0x1.fffffffffffffp-14, 0x1.0000000000001p-13, 0x1p49, 0x1.fffffffffffffp48, 0x1p48,
        0x1.0000000000001p48};
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int i = 0; i < 5000; ++i) {
        values.push_back(std::ldexp(mantissa(random), exponent(random)));
    }
    // Every binary exponent of the way, with random mantissas.
    for (int binaryExponent = -15; binaryExponent <= 50; ++binaryExponent) {
        for (int i = 0; i < 2000; ++i) {
            // 1.0 + fabs(m) lies between 1 and 2, so the scaled value lies between 2^e and
            // 2^(e+1). The exponents -15 to 50 overlap both bounds, 2^-13 and 2^49, so values on
            // either side of each are drawn.
            values.push_back(std::ldexp(1.0 + std::fabs(mantissa(random)), binaryExponent));
        }
    }
    return values;
}

TEST(FbxAsciiNumber, DoubleMatchesPrintfG15) {
    for (double value : SampleDoubles()) {
        // For the largest double "%.15g" gives 1.79769313486232e+308, which strtod turns into
        // infinity. Infinities themselves fail the isfinite test and go on to the comparison with
        // printf below.
        if (std::fabs(value) > 1.79769313486231e+308 && std::isfinite(value)) {
            // "%.15g" rounds these past the largest double; their text must read back.
            const std::string text(FbxFormatDouble(value).View());
            EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
            continue;
        }
        EXPECT_EQ(FbxFormatDouble(value).View(), Printf("%.15g", value)) << value;
    }
}

// Doubles widened from floats take an integer way of their own: every float of a sweep over
// all bit patterns, the floats around each power of ten the way covers, and random ones.
TEST(FbxAsciiNumber, WidenedFloatsMatchPrintfG15) {
    std::vector<float> floats;
    // The counter has 64 bits because a 32-bit one would wrap before reaching 2^32 and the loop
    // would not end. The odd step changes the low mantissa bits as well as the high ones and
    // leaves about a million patterns.
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 4099) {
        floats.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
    }
    for (int exponent = -6; exponent <= 8; ++exponent) {
        const auto power = static_cast<float>(std::pow(10.0, exponent));
        float below = power;
        float above = power;
        // Step 0 adds the power itself, and the other 63 steps add its nearest neighbours on each
        // side, where the digit count or the notation of the text can change.
        for (int step = 0; step < 64; ++step) {
            floats.insert(floats.end(), {below, above, -below, -above});
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, 1e30f);
        }
    }
    // 2^-13 and 2^24 bound the fastest way, 1e-5 the next one; 8388607.5 and the like are
    // exact halves.
    for (const float bound : {0x1p-13f, 16777216.0f, 1e-5f}) {
        float below = bound;
        float above = bound;
        for (int step = 0; step < 16; ++step) {
            floats.insert(floats.end(), {below, above, -below, -above});
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, 1e30f);
        }
    }
    // 0.000099999997f is the float nearest to 1e-4 but lies just below it, so "%.15g" leaves fixed
    // notation and gives 9.99999974737875e-05.
    floats.insert(floats.end(), {8388607.5f, 0.000099999997f, 9.9999997e-6f});
    std::mt19937 random(7);
    for (int i = 0; i < 300000; ++i) {
        floats.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
    }
    int mismatches = 0;
    for (float value : floats) {
        // The sweep and the random bit patterns also hit infinities and NaNs. The text of a NaN is
        // left partly to the C library, so there is nothing firm to compare with.
        if (!std::isfinite(value)) {
            continue;
        }
        const double widened = static_cast<double>(value);
        const std::string expected = Printf("%.15g", widened);
        // The increment runs only when the texts differ, because && stops at the first false
        // operand. The first 20 mismatches are printed, later ones are just counted, and the check
        // after the loop reports the total.
        if (FbxFormatDouble(widened).View() != expected && ++mismatches <= 20) {
            ADD_FAILURE() << std::hexfloat << widened << ": expected " << expected << ", got "
                          << FbxFormatDouble(widened).View();
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(FbxAsciiNumber, FloatMatchesPrintfF) {
    for (double sample : SampleDoubles()) {
        const float value = static_cast<float>(sample);
        EXPECT_EQ(FbxFormatFloat(value).View(), Printf("%f", static_cast<double>(value))) << value;
    }
    // The largest finite float has 39 digits before the point, the most "%f" needs for a float,
    // since that format has no exponent.
    const float largest = std::numeric_limits<float>::max();
    EXPECT_EQ(FbxFormatFloat(largest).View(), Printf("%f", static_cast<double>(largest)));
}

TEST(FbxAsciiNumber, IntegersMatchPrintf) {
    // The smallest long long has no positive counterpart, so a formatter that simply negates its
    // argument would overflow on it.
    const long long signedValues[] = {0, -1, 42, std::numeric_limits<long long>::min(),
                                      std::numeric_limits<long long>::max()};
    for (long long value : signedValues) {
        EXPECT_EQ(FbxFormatInteger(value).View(), Printf("%lld", value));
    }
    EXPECT_EQ(FbxFormatInteger(std::numeric_limits<unsigned long long>::max()).View(),
              Printf("%llu", std::numeric_limits<unsigned long long>::max()));
    EXPECT_EQ(FbxFormatInteger(static_cast<short>(-32768)).View(), "-32768");
    EXPECT_EQ(FbxFormatInteger(static_cast<unsigned short>(65535)).View(), "65535");
}

// Every digit count of every width: the neighbours of each power of ten, and the extremes.
template <typename Integer>
void ExpectIntegersMatchPrintfAtDigitCounts() {
    using Wide = std::conditional_t<std::is_signed_v<Integer>, long long, unsigned long long>;
    // The values are held in Wide so that they match this format exactly, as a variadic call
    // needs. Widening does not change the digits, so the text also holds for the narrow type.
    const char* format = std::is_signed_v<Integer> ? "%lld" : "%llu";
    std::vector<Wide> values = {static_cast<Wide>(std::numeric_limits<Integer>::min()),
                                static_cast<Wide>(std::numeric_limits<Integer>::max())};
    const auto largest = static_cast<unsigned long long>(std::numeric_limits<Integer>::max());
    // Powers run upward without a loop condition; the check at the end stops them before the
    // multiplication can pass the range. For int8_t the largest value is 127: 1 and 10 go on, 100
    // is greater than 127 / 10 = 12 and ends the loop.
    for (unsigned long long power = 1;; power *= 10) {
        for (unsigned long long near = power - 1; near <= power + 1; ++near) {
            // The upper neighbours can pass the range of a narrow type, and casting them to
            // Integer would change their value.
            if (near <= largest) {
                values.push_back(static_cast<Wide>(near));
                if constexpr (std::is_signed_v<Integer>) {
                    // The negation cannot overflow, since near is at most the largest Integer. The
                    // minimum, one step further from zero, is already in the initial list.
                    values.push_back(-static_cast<Wide>(near));
                }
            }
        }
        if (power > largest / 10) {
            break;
        }
    }
    for (const Wide value : values) {
        EXPECT_EQ(FbxFormatInteger(static_cast<Integer>(value)).View(), Printf(format, value))
            << value;
    }
}

TEST(FbxAsciiNumber, IntegersMatchPrintfAtEveryDigitCount) {
    ExpectIntegersMatchPrintfAtDigitCounts<std::int8_t>();
    ExpectIntegersMatchPrintfAtDigitCounts<std::uint8_t>();
    ExpectIntegersMatchPrintfAtDigitCounts<std::int16_t>();
    ExpectIntegersMatchPrintfAtDigitCounts<std::uint16_t>();
    ExpectIntegersMatchPrintfAtDigitCounts<std::int32_t>();
    ExpectIntegersMatchPrintfAtDigitCounts<std::uint32_t>();
    ExpectIntegersMatchPrintfAtDigitCounts<std::int64_t>();
    ExpectIntegersMatchPrintfAtDigitCounts<std::uint64_t>();
    std::mt19937 random(11);
    for (int i = 0; i < 100000; ++i) {
        // The growing right shift yields numbers of every length, which raw 32-bit values rarely
        // do: shift 0 keeps up to ten digits, shift 31 leaves just 0 or -1. The sign is kept, as
        // the shift is arithmetic.
        const auto value = static_cast<std::int32_t>(random()) >> (i % 32);
        EXPECT_EQ(FbxFormatInteger(value).View(), Printf("%d", value));
        const auto wide =
            static_cast<long long>(random() | (std::uint64_t{random()} << 32)) >> (i % 64);
        EXPECT_EQ(FbxFormatInteger(wide).View(), Printf("%lld", wide));
    }
}

// The array writers store scratch bytes past the text's end, never past kFbxNumberRoom.
TEST(FbxAsciiNumber, WritersKeepToTheirRoom) {
    constexpr char kGuard = '#';
    char buffer[kFbxNumberRoom + 16];
    // Fills the whole buffer with the guard, lets the writer run and takes the text up to the end
    // pointer it returns. Bytes between that end and kFbxNumberRoom may hold anything; the 16
    // bytes behind the room must still be guards.
    const auto check = [&](std::string_view pExpected, auto pWrite) {
        std::memset(buffer, kGuard, sizeof buffer);
        const char* end = pWrite(buffer);
        EXPECT_EQ(std::string_view(buffer, static_cast<std::size_t>(end - buffer)), pExpected);
        for (std::size_t i = kFbxNumberRoom; i < sizeof buffer; ++i) {
            EXPECT_EQ(buffer[i], kGuard) << pExpected << " wrote past its room";
        }
    };
    std::vector<double> doubles = SampleDoubles();
    // These aim at long texts: -1.79769313486231e+308 has 22 characters, the most "%.15g" can
    // need, with a sign, 15 digits, the point and a three-digit exponent.
    doubles.insert(doubles.end(), {-16777215.0, -0.000122070312500, -1.17549435082229e-38,
                                   -std::numeric_limits<double>::min(), -1.79769313486231e+308});
    for (const double value : doubles) {
        check(FbxFormatDouble(value).View(),
              [&](char* pOut) { return FbxWriteDouble(value, pOut); });
        const auto single = static_cast<float>(value);
        check(FbxFormatFloatShortest(single).View(),
              [&](char* pOut) { return FbxWriteFloatShortest(single, pOut); });
    }
    for (const long long value : {std::numeric_limits<long long>::min(), -1000000000LL, 0LL}) {
        check(Printf("%lld", value), [&](char* pOut) { return FbxWriteInteger(value, pOut); });
        // The cast keeps the low 32 bits, so the smallest long long becomes 0 here, while
        // -1000000000 fits and stays as it is.
        const auto narrow = static_cast<std::int32_t>(value);
        check(Printf("%d", narrow), [&](char* pOut) { return FbxWriteInteger(narrow, pOut); });
    }
}

// Significant digits of a decimal text such as "-1.2345e-05" or "0.00120".
int SignificantDigits(std::string_view pText) {
    const std::size_t exponent = pText.find_first_of("eE");
    const std::string_view digits = pText.substr(0, exponent);
    std::string all;
    for (char c : digits) {
        if (c >= '0' && c <= '9') {
            all += c;
        }
    }
    // Leading and trailing zeros do not count. "0.00120" collects "000120", where the first
    // nonzero digit is at 3 and the last at 4, which gives 2; "100000" gives 1.
    const std::size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) {
        // A zero has no nonzero digit, yet its text needs one.
        return 1;
    }
    std::size_t last = all.find_last_not_of('0');
    return static_cast<int>(last - first + 1);
}

TEST(FbxAsciiNumber, ArrayFloatIsTheShortestTextThatReadsBack) {
    // The table pins the notation, which reading back cannot check: 123456 stays fixed while 2^24
    // gets an exponent. It also pins the sign of -0, since -0.0f == 0.0f holds in the comparison
    // below.
    const struct {
        float mValue;
        const char* mText;
    } known[] = {{0.1f, "0.1"},
                 {1.0f / 3.0f, "0.33333334"},
                 {16777216.0f, "1.6777216e+07"},
                 {1.0f, "1"},
                 {-0.0f, "-0"},
                 {1e-5f, "1e-05"},
                 {100000.0f, "100000"},
                 {123456.0f, "123456"},
                 {3.4028235e38f, "3.4028235e+38"},
                 {0.5f, "0.5"},
                 {100.0f, "100"}};
    for (const auto& testCase : known) {
        EXPECT_EQ(FbxFormatFloatShortest(testCase.mValue).View(), testCase.mText);
    }
    for (double sample : SampleDoubles()) {
        const float value = static_cast<float>(sample);
        if (!std::isfinite(value)) {
            continue;
        }
        const std::string text(FbxFormatFloatShortest(value).View());
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
        const int digits = SignificantDigits(text);
        // Nine significant digits are enough to tell any two floats apart, so a longer text cannot
        // be the shortest.
        EXPECT_LE(digits, 9) << text;
        // No text with fewer significant digits reads back to the same float.
        if (digits > 1) {
            // Rounds the value to one digit less. For 1/3 the text 0.33333334 has 8 digits; seven
            // give 0.3333333, which reads back as a different float.
            const std::string shorter = Printf("%.*g", digits - 1, static_cast<double>(value));
            EXPECT_NE(std::strtof(shorter.c_str(), nullptr), value) << text << " vs " << shorter;
        }
    }
}

}  // namespace
}  // namespace vkfbx
