// Numbers in ASCII files do not depend on the host's numeric locale, and writing a file
// leaves the locale as it was.
#include <gtest/gtest.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "fbxiotesting.h"

namespace vkfbx {
namespace {

// Switches LC_NUMERIC to a locale with a decimal comma; restores everything on destruction.
class CommaLocale {
public:
    // The current locale is copied into a string first, because later setlocale calls may
    // overwrite the returned buffer. If no candidate fits, mName stays empty and the test skips.
    CommaLocale() : mSaved(std::setlocale(LC_ALL, nullptr)) {
        static const char* const kNames[] = {"de_DE.UTF-8", "de_DE.utf8",  "de_DE",
                                             "fr_FR.UTF-8", "nl_NL.UTF-8", "it_IT.UTF-8",
                                             "es_ES.UTF-8"};
        for (const char* name : kNames) {
            if (TrySet(name)) {
                return;
            }
        }
#ifdef VKFBX_TEST_LOCALE_DIR
        // A locale compiled into the build tree, for machines without installed locales.
        const char* previous = std::getenv("LOCPATH");
        // setenv may invalidate the pointer from getenv, so the old value is copied before the
        // variable changes.
        const std::string savedPath = previous != nullptr ? previous : "";
        setenv("LOCPATH", VKFBX_TEST_LOCALE_DIR, 1);
        // LOCPATH has to point at the build tree while setlocale loads the locale; it is put back
        // whether or not that works.
        const bool found = TrySet("de_DE.UTF-8");
        if (previous != nullptr) {
            setenv("LOCPATH", savedPath.c_str(), 1);
        } else {
            unsetenv("LOCPATH");
        }
        if (found) {
            return;
        }
#endif
    }
    ~CommaLocale() {
        std::setlocale(LC_ALL, mSaved.c_str());
    }

    const std::string& Name() const {
        return mName;
    }

private:
    bool TrySet(const char* pName) {
        if (std::setlocale(LC_NUMERIC, pName) == nullptr) {
            return false;
        }
        // A locale can load and still use another decimal sign, so it is undone before the next
        // name is tried.
        if (std::string(std::localeconv()->decimal_point) != ",") {
            std::setlocale(LC_ALL, mSaved.c_str());
            return false;
        }
        mName = pName;
        return true;
    }

    std::string mSaved;
    std::string mName;
};

TEST(FbxIOLocale, AsciiNumbersUseADecimalPointUnderACommaLocale) {
    // Declared first, so the comma is in effect for the write and the checks, and the destructor
    // restores the locale even when an assertion returns early.
    CommaLocale locale;
    if (locale.Name().empty()) {
        GTEST_SKIP() << "no locale with a decimal comma is installed or could be compiled "
                        "(locale -a lists none; localedef or the de_DE source is missing)";
    }
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    // Without this check, the test could pass under a plain decimal point and prove nothing.
    ASSERT_STREQ(probe, "0,5") << "the locale " << locale.Name() << " is not in effect";
    const std::string before = std::setlocale(LC_ALL, nullptr);

    testing::ScratchFolder scratch;
    testing::StreamSetup setup;
    setup.mBinary = false;
    const double doubles[3] = {0.5, -1.25, 1e-7};
    const float floats[2] = {0.1f, 2.75f};
    const std::string text =
        testing::WriteThroughStream(scratch.File("l.fbx"), setup, [&](FbxIO& io) {
            io.FieldWriteBegin("P");
            io.FieldWriteD(0.5);
            io.FieldWriteF(1.5f);
            io.FieldWriteEnd();
            io.FieldWriteArrayD("D", 3, doubles);
            io.FieldWriteArrayF("F", 2, floats);
        });
    // Each comma below separates values; a decimal comma would turn 0.5 into two numbers.
    EXPECT_EQ(text,
              "P: 0.5,1.500000\n"
              "D: *3 {\n\ta: 0.5,-1.25,1e-07\n} \n"
              "F: *2 {\n\ta: 0.1,2.75\n} \n");
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
    // Formatting again also catches a thread's own locale left behind by uselocale, which the
    // setlocale string would not show.
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5");
}

}  // namespace
}  // namespace vkfbx
