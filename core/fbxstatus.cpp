#include "core/fbxstatus.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace vkfbx {

const char* FbxStatus::DefaultText(EStatusCode pCode) {
    switch (pCode) {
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

FbxStatus& FbxStatus::operator+=(const FbxStatus& pOther) {
    if (mCode == eSuccess) {
        mCode = pOther.mCode;
        mErrorText = pOther.mErrorText;
    }
    if (!pOther.mHistory.empty()) {
        mKeepHistory = true;
        mHistory.insert(mHistory.end(), pOther.mHistory.begin(), pOther.mHistory.end());
    }
    return *this;
}

void FbxStatus::SetCode(EStatusCode pCode) {
    if (!mKeepHistory) {
        Clear();
    }
    if (pCode >= eFailure && pCode <= eMalformedScene) {
        StoreText(pCode, DefaultText(pCode));
    }
}

void FbxStatus::SetCode(EStatusCode pCode, const char* pFormat, ...) {
    char buffer[kMaxTextLength + 1];
    buffer[0] = '\0';
    if (pFormat != nullptr) {
        va_list args;
        va_start(args, pFormat);
        std::vsnprintf(buffer, sizeof buffer, pFormat, args);
        va_end(args);
    }
    StoreText(pCode, buffer);
}

void FbxStatus::SetCodeText(EStatusCode pCode, const std::string& pText) {
    StoreText(pCode, pText.substr(0, kMaxTextLength));
}

void FbxStatus::StoreText(EStatusCode pCode, std::string pText) {
    mCode = pCode;
    if (!mKeepHistory) {
        mHistory.clear();
    } else if (std::find(mHistory.begin(), mHistory.end(), pText) == mHistory.end()) {
        mHistory.push_back(pText);
    }
    mErrorText = std::move(pText);
}

const char* FbxStatus::GetErrorString() const {
    return mCode == eSuccess ? "" : mErrorText.c_str();
}

void FbxStatus::Clear() {
    mCode = eSuccess;
    mErrorText.clear();
    mHistory.clear();
}

bool FbxStatus::KeepErrorStringHistory(bool pKeep) {
    const bool previous = mKeepHistory;
    mKeepHistory = pKeep;
    if (!pKeep) {
        mHistory.clear();
    }
    return previous;
}

void FbxStatus::GetErrorStringHistory(std::vector<std::string>& pHistory) const {
    pHistory.insert(pHistory.end(), mHistory.begin(), mHistory.end());
}

}  // namespace vkfbx
