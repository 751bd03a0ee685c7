// Command line of vkfbx-convert: options, their checks, and the --help and --version texts.
#pragma once

#include <string>
#include <vector>

namespace vkfbxconvert {

// What one run of the converter is asked to do.
struct Options {
    std::string inputPath;        // the .gltf or .glb to read
    std::string outputPath;       // the .fbx to write
    int versionIndex = 4;         // the library's file version index: 0 FBX 6.1 ... 5 FBX 7.5
    bool ascii = false;           // ASCII encoding instead of binary
    double framesPerSecond = 30;  // animation sampling rate and the file's frame rate (> 0)
    bool eulerFilter = true;      // run the Euler filter over sampled rotation curves
    int threads = 0;              // compression threads of the export: 0 one per core
    bool strict = false;          // refuse files with images that cannot be read
    bool embedImages = false;     // images inside the FBX file instead of beside it
};

// The outcome of reading the command line: run a conversion, print a text and stop, or a
// usage error with its message.
struct CommandLine {
    enum class EAction { eConvert, ePrintHelp, ePrintVersion, eUsageError };
    EAction action = EAction::eUsageError;
    Options options;
    std::string error;  // for eUsageError: what was wrong, one line
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The FBX version text ("7.4") of a library version index.
const char* VersionName(int versionIndex);

std::string HelpText();
std::string VersionText();

}  // namespace vkfbxconvert
