// Outcome record of the export pipeline: one code and one text shared by the exporter, its
// writer and the field stream, so that the first failure of an export reaches the host.
#pragma once

#include <string>
#include <vector>

namespace vkfbx {

class FbxStatus {
public:
    enum EStatusCode {
        eSuccess = 0,
        eFailure = 1,
        eInsufficientMemory = 2,
        eInvalidParameter = 3,
        eIndexOutOfRange = 4,
        eInvalidPassword = 5,
        eUnsupportedFileVersion = 6,
        eInvalidFile = 7,
        eMalformedScene = 8,
    };

    // Formatted texts are cut to this many characters.
    static constexpr std::size_t kMaxTextLength = 4096;

    FbxStatus() = default;
    explicit FbxStatus(EStatusCode code) : mCode(code) {}

    // Takes the other's code and text when this status holds no error; adopts its history.
    FbxStatus& operator+=(const FbxStatus& other);

    EStatusCode GetCode() const { return mCode; }
    bool Error() const { return mCode != eSuccess; }
    explicit operator bool() const { return !Error(); }

    // Sets the code with its default text ("Unknown error" for eFailure, ...). Clears the
    // status first unless the history is kept; codes outside 1 to 8 set nothing further.
    void SetCode(EStatusCode code);

    // Sets the code and a printf-style text, cut to kMaxTextLength characters. With the history
    // kept, the text is appended to it unless an equal text is already there.
    void SetCode(EStatusCode code, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Sets the code and takes the text as it stands (no format directives are interpreted).
    void SetCodeText(EStatusCode code, const std::string& text);

    // The text of the last code set; the empty string while the code is eSuccess.
    const char* GetErrorString() const;

    void Clear();

    // Sets whether texts accumulate in the history and returns the previous setting; turning it
    // off empties the history.
    bool KeepErrorStringHistory(bool keep);

    // Appends copies of the history texts, oldest first, to pHistory.
    void GetErrorStringHistory(std::vector<std::string>& history) const;

    // The default text of a code; empty for eSuccess and unknown codes.
    static const char* DefaultText(EStatusCode code);

private:
    void StoreText(EStatusCode code, std::string text);

    EStatusCode mCode = eSuccess;
    std::string mErrorText;
    bool mKeepHistory = false;
    std::vector<std::string> mHistory;
};

}  // namespace vkfbx
