#include "fileio/fbxasciinumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace vkfbx {
namespace {

// printf in the process's locale, which the test process leaves at "C".
template <typename... Arguments>
std::string Printf(const char* pFormat, Arguments... pArguments) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pFormat, pArguments...);
    return buffer;
}

std::vector<double> SampleDoubles() {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.1,
                                  1.0 / 3.0,
                                  123456789012345.0,
                                  1234567890123456.0,
                                  1e15,
                                  1e16,
                                  1e-5,
                                  0.0001,
                                  1e300,
                                  -2.5e-300,
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  46186158000.0,
                                  0.5,
                                  2.5,
                                  999999999999999.5};
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int i = 0; i < 5000; ++i) {
        values.push_back(std::ldexp(mantissa(random), exponent(random)));
    }
    return values;
}

TEST(FbxAsciiNumber, DoubleMatchesPrintfG15) {
    for (double value : SampleDoubles()) {
        EXPECT_EQ(FbxFormatDouble(value).View(), Printf("%.15g", value)) << value;
    }
}

TEST(FbxAsciiNumber, FloatMatchesPrintfF) {
    for (double sample : SampleDoubles()) {
        const float value = static_cast<float>(sample);
        EXPECT_EQ(FbxFormatFloat(value).View(), Printf("%f", static_cast<double>(value))) << value;
    }
    const float largest = std::numeric_limits<float>::max();
    EXPECT_EQ(FbxFormatFloat(largest).View(), Printf("%f", static_cast<double>(largest)));
}

TEST(FbxAsciiNumber, IntegersMatchPrintf) {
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
    const std::size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) {
        return 1;
    }
    std::size_t last = all.find_last_not_of('0');
    return static_cast<int>(last - first + 1);
}

TEST(FbxAsciiNumber, ArrayFloatIsTheShortestTextThatReadsBack) {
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
        EXPECT_LE(digits, 9) << text;
        // No text with fewer significant digits reads back to the same float.
        if (digits > 1) {
            const std::string shorter = Printf("%.*g", digits - 1, static_cast<double>(value));
            EXPECT_NE(std::strtof(shorter.c_str(), nullptr), value) << text << " vs " << shorter;
        }
    }
}

}  // namespace
}  // namespace vkfbx
