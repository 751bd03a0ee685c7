/*
 * Checks how a status object holds one error code with its text and, on request, a history of
 * texts. The tests set a code in one of three ways (code alone, printf-style format, or literal
 * text) and read the result back through Error, GetCode and GetErrorString. Later tests turn on
 * the history, merge two statuses with += and copy one. Each test builds its own status objects,
 * so no state passes between them.
 */
#include "core/fbxstatus.h"

#include <gtest/gtest.h>

namespace vkfbx {
namespace {

TEST(FbxStatus, FreshStatusHasNoErrorAndAnEmptyText) {
    FbxStatus status;
    EXPECT_FALSE(status.Error());
    EXPECT_EQ(status.GetCode(), FbxStatus::eSuccess);
    EXPECT_STREQ(status.GetErrorString(), "");
}

TEST(FbxStatus, CodeOnlySetterStoresTheDefaultText) {
    const struct {
        FbxStatus::EStatusCode mCode;
        const char* mText;
    } cases[] = {
        {FbxStatus::eFailure, "Unknown error"},
        {FbxStatus::eInsufficientMemory, "Insufficient memory"},
        {FbxStatus::eInvalidParameter, "Invalid parameter"},
        {FbxStatus::eIndexOutOfRange, "Index out of range"},
        {FbxStatus::eInvalidPassword, "Invalid password"},
        {FbxStatus::eUnsupportedFileVersion, "Unsupported file version"},
        {FbxStatus::eInvalidFile, "Invalid file"},
        {FbxStatus::eMalformedScene, "Malformed scene"},
    };
    for (const auto& testCase : cases) {
        // A new status for each row keeps a text left by the previous code from satisfying the
        // check.
        FbxStatus status;
        status.SetCode(testCase.mCode);
        EXPECT_TRUE(status.Error());
        EXPECT_EQ(status.GetCode(), testCase.mCode);
        EXPECT_STREQ(status.GetErrorString(), testCase.mText);
    }
}

TEST(FbxStatus, SetCodeZeroClearsAnError) {
    FbxStatus status;
    status.SetCode(FbxStatus::eFailure, "Write error");
    // Setting eSuccess must drop the stored "Write error" text as well as the code.
    status.SetCode(FbxStatus::eSuccess);
    EXPECT_FALSE(status.Error());
    EXPECT_STREQ(status.GetErrorString(), "");
}

TEST(FbxStatus, FormattedTextReplacesTheEarlierTextAndIsCut) {
    FbxStatus status;
    status.SetCode(FbxStatus::eFailure, "Unable to create file %s", "/tmp/a.fbx");
    EXPECT_STREQ(status.GetErrorString(), "Unable to create file /tmp/a.fbx");
    status.SetCode(FbxStatus::eInvalidParameter, "Write field error : Field not opened");
    EXPECT_EQ(status.GetCode(), FbxStatus::eInvalidParameter);
    EXPECT_STREQ(status.GetErrorString(), "Write field error : Field not opened");

    // The cut shows only while kMaxTextLength is below 5000; with a larger limit the text would
    // stay at 5000 characters and the comparison would fail.
    const std::string longText(5000, 'x');
    status.SetCode(FbxStatus::eFailure, "%s", longText.c_str());
    EXPECT_EQ(std::string(status.GetErrorString()), std::string(FbxStatus::kMaxTextLength, 'x'));
}

TEST(FbxStatus, LiteralTextIsNotInterpretedAsAFormat) {
    FbxStatus status;
    // The path contains "%s" with no matching argument, so formatting it would read an argument
    // that was never passed.
    status.SetCodeText(FbxStatus::eFailure, "Unable to create file /tmp/100%s.fbx");
    EXPECT_STREQ(status.GetErrorString(), "Unable to create file /tmp/100%s.fbx");
}

TEST(FbxStatus, HistoryKeepsEachTextOnceInOrder) {
    FbxStatus status;
    // The return value is the previous setting: false here, true at the second call below.
    EXPECT_FALSE(status.KeepErrorStringHistory(true));
    status.SetCode(FbxStatus::eFailure, "first");
    status.SetCode(FbxStatus::eInvalidParameter, "Write field error : Field not opened");
    // The same text twice in a row adds one history entry, so three calls leave two texts.
    status.SetCode(FbxStatus::eInvalidParameter, "Write field error : Field not opened");
    std::vector<std::string> history;
    status.GetErrorStringHistory(history);
    EXPECT_EQ(history, (std::vector<std::string>{"first", "Write field error : Field not opened"}));
    EXPECT_STREQ(status.GetErrorString(), "Write field error : Field not opened");

    // Switching the history off also discards the texts collected so far.
    EXPECT_TRUE(status.KeepErrorStringHistory(false));
    // Emptied first so that the entries read earlier cannot be mistaken for ones the status still
    // holds.
    history.clear();
    status.GetErrorStringHistory(history);
    EXPECT_TRUE(history.empty());
}

TEST(FbxStatus, WithoutHistoryNothingAccumulates) {
    FbxStatus status;
    status.SetCode(FbxStatus::eFailure, "first");
    status.SetCode(FbxStatus::eFailure, "second");
    std::vector<std::string> history;
    status.GetErrorStringHistory(history);
    EXPECT_TRUE(history.empty());
}

TEST(FbxStatus, AddingTakesTheOtherErrorOnlyWhenThisHasNone) {
    FbxStatus other(FbxStatus::eSuccess);
    other.SetCode(FbxStatus::eInvalidFile, "bad file");

    FbxStatus clean;
    clean += other;
    EXPECT_EQ(clean.GetCode(), FbxStatus::eInvalidFile);
    EXPECT_STREQ(clean.GetErrorString(), "bad file");

    FbxStatus failed;
    // The code differs from the one in other, so the checks can tell which error survived.
    failed.SetCode(FbxStatus::eFailure, "own error");
    failed += other;
    EXPECT_EQ(failed.GetCode(), FbxStatus::eFailure);
    EXPECT_STREQ(failed.GetErrorString(), "own error");
}

TEST(FbxStatus, AddingAdoptsTheOtherHistory) {
    FbxStatus other;
    other.KeepErrorStringHistory(true);
    other.SetCode(FbxStatus::eFailure, "a");
    other.SetCode(FbxStatus::eFailure, "b");
    FbxStatus status;
    // The receiving status never enabled its own history, yet it ends up with both texts in order.
    status += other;
    std::vector<std::string> history;
    status.GetErrorStringHistory(history);
    EXPECT_EQ(history, (std::vector<std::string>{"a", "b"}));
}

TEST(FbxStatus, CopiesAreIndependent) {
    FbxStatus original;
    original.KeepErrorStringHistory(true);
    original.SetCode(FbxStatus::eFailure, "kept");
    FbxStatus copy = original;
    // Clearing the source after the copy would expose any text or history storage the two still
    // shared.
    original.Clear();
    EXPECT_EQ(copy.GetCode(), FbxStatus::eFailure);
    EXPECT_STREQ(copy.GetErrorString(), "kept");
    std::vector<std::string> history;
    copy.GetErrorStringHistory(history);
    EXPECT_EQ(history, (std::vector<std::string>{"kept"}));
}

}  // namespace
}  // namespace vkfbx
