/*
 * Keeps one current code and text, plus a list of past texts that grows only while mKeepHistory is
 * set. The setters overwrite the current error, so the latest one wins, whereas operator+= fills
 * in an error only when none is held, so the first one wins. Every text a setter records passes
 * through StoreText, which also maintains the history.
 */
#include "core/fbxstatus.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace vkfbx {

const char* FbxStatus::DefaultText(EStatusCode code) {
    switch (code) {
        case eFailure:
            return "Unknown error";
        case eInsufficientMemory:
            return "Insufficient memory";
        case eInvalidParameter:
            return "Invalid parameter";
        case eIndexOutOfRange:
            return "Index out of range";
        case eInvalidPassword:
            return "Invalid password";
        case eUnsupportedFileVersion:
            return "Unsupported file version";
        case eInvalidFile:
            return "Invalid file";
        case eMalformedScene:
            return "Malformed scene";
        case eSuccess:
            break;
    }
    return "";
}

// Unlike StoreText, the merge appends history texts without looking for equal ones, so duplicates
// can appear here.
FbxStatus& FbxStatus::operator+=(const FbxStatus& other) {
    if (mCode == eSuccess) {
        mCode = other.mCode;
        mErrorText = other.mErrorText;
    }
    if (!other.mHistory.empty()) {
        // Without this, the next StoreText would clear the texts just adopted.
        mKeepHistory = true;
        mHistory.insert(mHistory.end(), other.mHistory.begin(), other.mHistory.end());
    }
    return *this;
}

// With the history kept, passing eSuccess leaves an earlier error standing; Clear is what resets
// it.
void FbxStatus::SetCode(EStatusCode code) {
    if (!mKeepHistory) {
        Clear();
    }
    if (code >= eFailure && code <= eMalformedScene) {
        StoreText(code, DefaultText(code));
    }
}

void FbxStatus::SetCode(EStatusCode code, const char* format, ...) {
    char buffer[kMaxTextLength + 1];
    // A null format thus still sets the code, with an empty text.
    buffer[0] = '\0';
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
    }
    StoreText(code, buffer);
}

void FbxStatus::SetCodeText(EStatusCode code, const std::string& text) {
    StoreText(code, text.substr(0, kMaxTextLength));
}

void FbxStatus::StoreText(EStatusCode code, std::string text) {
    mCode = code;
    if (!mKeepHistory) {
        mHistory.clear();
    } else if (std::find(mHistory.begin(), mHistory.end(), text) == mHistory.end()) {
        // The copy has to be made before the move below empties the parameter.
        mHistory.push_back(text);
    }
    mErrorText = std::move(text);
}

const char* FbxStatus::GetErrorString() const {
    // The pointer refers to mErrorText's own storage, so it holds only until the status is next
    // modified or destroyed.
    return mCode == eSuccess ? "" : mErrorText.c_str();
}

// mKeepHistory is left as it was, so a status that accumulates texts goes on doing so.
void FbxStatus::Clear() {
    mCode = eSuccess;
    mErrorText.clear();
    mHistory.clear();
}

bool FbxStatus::KeepErrorStringHistory(bool keep) {
    const bool previous = mKeepHistory;
    mKeepHistory = keep;
    if (!keep) {
        mHistory.clear();
    }
    return previous;
}

void FbxStatus::GetErrorStringHistory(std::vector<std::string>& history) const {
    history.insert(history.end(), mHistory.begin(), mHistory.end());
}

}  // namespace vkfbx
