// The failures that end a conversion, each with the exit code the program returns for it.
#pragma once

#include <stdexcept>
#include <string>

namespace vkfbxconvert {

enum EExitCode : int {
    eExitWritten = 0,       // the FBX file was written
    eExitBadInput = 1,      // the glTF could not be read or is not valid
    eExitBadUsage = 2,      // the command line is wrong
    eExitExportFailed = 3,  // the library could not write the FBX file (or its images)
};

// Thrown by the loading and mapping code; main() prints the message and exits with the code.
class ConversionError : public std::runtime_error {
public:
    ConversionError(EExitCode code, const std::string& message)
        : std::runtime_error(message), mCode(code) {}
    EExitCode Code() const { return mCode; }

private:
    EExitCode mCode;
};

// Shorthand for the most common failure: the input is not a glTF this tool can convert.
[[noreturn]] inline void ThrowBadInput(const std::string& message) {
    throw ConversionError(eExitBadInput, message);
}

}  // namespace vkfbxconvert
