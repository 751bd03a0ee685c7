/*
 * Turns the program's arguments into one CommandLine: an action with its options, or an error
 * text. A single pass from left to right handles options and collects paths, and only after it are
 * the number of paths and the output's ending checked. Help, version and the first error return at
 * once, so arguments after them are not looked at. No file is opened here.
 */
#include "commandline.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "vkfbxversionlist.h"

namespace vkfbxconvert {

namespace {

// Every frame of a clip is keyed: rates beyond this only multiply the keys (and the file).
constexpr double kMaxFramesPerSecond = 1000;

// The video rates that are whole rates slowed by 1000/1001, given as their usual decimals
// (29.97): sampled at the exact rate, which is the one the file's time mode states, so that
// keys stay on whole frames over long clips.
constexpr std::array<double, 4> kNtscRates = {24000.0 / 1001, 30000.0 / 1001, 60000.0 / 1001,
                                              120000.0 / 1001};
// Wide enough for the usual decimals, as 29.97 is about 0.00003 from 30000/1001, and narrow enough
// to leave whole rates alone, as 24 is about 0.024 from 24000/1001. 23.98 is about 0.004 away and
// stays as typed.
constexpr double kNtscMatch = 0.001;

double ExactRate(double rate) {
    for (double ntsc : kNtscRates)
        if (std::fabs(rate - ntsc) < kNtscMatch)
            return ntsc;
    return rate;
}

bool EndsWithFbx(std::string_view path) {
    if (path.size() < 5)
        return false;  // at least one character before ".fbx"
    std::string_view ending = path.substr(path.size() - 4);
    // Setting bit 0x20 turns an upper-case ASCII letter into its lower-case form ('F' 0x46 becomes
    // 0x66), so "a.FBX" passes as well as "a.fbx".
    return ending[0] == '.' && (ending[1] | 0x20) == 'f' && (ending[2] | 0x20) == 'b' &&
           (ending[3] | 0x20) == 'x';
}

// The label must match exactly. The result is the index the export options use, or -1 for an
// unknown name.
int FindVersionIndex(std::string_view name) {
    for (int i = 0; i < VKFBX_VERSION_INDEX_COUNT; ++i)
        if (name == VkFbxVersionLabel(i))
            return i;
    return -1;
}

// Starts from a fresh CommandLine, so options read before the error are dropped and keep their
// defaults.
CommandLine UsageError(std::string message) {
    CommandLine result;
    result.action = CommandLine::EAction::eUsageError;
    result.error = std::move(message);
    return result;
}

}  // namespace

const char* VersionName(int versionIndex) {
    const char* label = VkFbxVersionLabel(versionIndex);
    // Null is replaced so that the result can be printed or put into a std::string without a
    // check.
    return label != nullptr ? label : "?";
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    result.action = CommandLine::EAction::eConvert;
    std::vector<std::string> paths;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Options that take a value accept both "--fps 60" and "--fps=60".
        std::string name = argument;
        std::string value;
        bool hasInlineValue = false;
        // Only arguments starting with "--" are split, so a path such as "a=b.gltf" stays whole.
        // The split is at the first '=', and any later one belongs to the value.
        if (argument.rfind("--", 0) == 0) {
            size_t equals = argument.find('=');
            if (equals != std::string::npos) {
                name = argument.substr(0, equals);
                value = argument.substr(equals + 1);
                hasInlineValue = true;
            }
        }
        // Takes the inline value or else the next argument, moving i past it so that the loop does
        // not read it again. The next argument is taken even if it starts with '-': "--fps -5"
        // fails as an invalid rate, not as a missing value. "--fps=" counts as having a value, an
        // empty one, which the checks below reject.
        auto takeValue = [&]() -> bool {
            if (hasInlineValue)
                return true;
            if (i + 1 >= arguments.size())
                return false;
            value = arguments[++i];
            return true;
        };

        if (name == "--help" || name == "-h") {
            result.action = CommandLine::EAction::ePrintHelp;
            return result;
        }
        // This must stand before the general "--version" branch, which would report a missing
        // value. "--ascii --version" also prints the tool's version, while "in.gltf --version"
        // goes on to the error because a path was already seen.
        if (name == "--version" && !hasInlineValue && i + 1 >= arguments.size() && paths.empty()) {
            // "--version" alone asks for the tool's version; with paths it picks the file
            // version and needs a value.
            result.action = CommandLine::EAction::ePrintVersion;
            return result;
        }
        if (name == "--version") {
            if (!takeValue())
                return UsageError("--version needs a value: 6.1, 7.1, 7.2, 7.3, 7.4 or 7.5");
            int index = FindVersionIndex(value);
            if (index < 0)
                return UsageError("unknown FBX version '" + value +
                                  "': use 6.1, 7.1, 7.2, 7.3, 7.4 or 7.5");
            result.options.versionIndex = index;
        } else if (name == "--fps") {
            if (!takeValue())
                return UsageError("--fps needs a value: frames per second, e.g. 24, 29.97 or 60");
            // strtod reads the decimal point of the C locale, which the tool never changes.
            char* end = nullptr;
            double rate = std::strtod(value.c_str(), &end);
            // The end pointer rejects trailing text such as "30x". An empty value needs its own
            // test, since strtod stops at its terminating zero as if all had been read. NaN would
            // pass both range comparisons, so isfinite has to catch it.
            if (value.empty() || *end != '\0' || !std::isfinite(rate) || rate <= 0 ||
                rate > kMaxFramesPerSecond)
                return UsageError("invalid frame rate '" + value +
                                  "': use a number of frames per second above 0, up to 1000");
            result.options.framesPerSecond = ExactRate(rate);
        } else if (name == "--threads") {
            if (!takeValue())
                return UsageError("--threads needs a value: 0 (one per core) or more");
            char* end = nullptr;
            long count = std::strtol(value.c_str(), &end, 10);
            // strtol returns the largest or smallest long on overflow, so the range test rejects
            // those too, and what remains fits the int cast below.
            if (value.empty() || *end != '\0' || count < 0 || count > 1024)
                return UsageError("invalid thread count '" + value +
                                  "': use 0 (one per core) to 1024");
            result.options.threads = static_cast<int>(count);
        } else if (name == "--ascii" && !hasInlineValue) {
            // A switch given a value, as in "--ascii=1", matches none of these branches and ends
            // as an unknown option.
            result.options.ascii = true;
        } else if (name == "--embed-images" && !hasInlineValue) {
            result.options.embedImages = true;
        } else if (name == "--strict" && !hasInlineValue) {
            result.options.strict = true;
        } else if (name == "--no-euler-filter" && !hasInlineValue) {
            result.options.eulerFilter = false;
        } else if (argument == "--") {
            // After a bare "--" everything is a path, which lets names starting with '-' through.
            // This loop uses up the arguments, so the outer loop ends too.
            for (++i; i < arguments.size(); ++i)
                paths.push_back(arguments[i]);
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone "-" is one character long and is taken as a path instead.
            return UsageError("unknown option '" + argument + "'");
        } else {
            paths.push_back(argument);
        }
    }
    // Checked only after the loop because options may stand before, between or after the two
    // paths.
    if (paths.size() != 2)
        return UsageError(paths.size() < 2 ? "expected INPUT and OUTPUT paths"
                                           : "too many paths: expected INPUT and OUTPUT");
    result.options.inputPath = paths[0];
    result.options.outputPath = paths[1];
    if (!EndsWithFbx(result.options.outputPath))
        return UsageError("OUTPUT must be a file name ending in .fbx: '" +
                          result.options.outputPath + "'");
    return result;
}

// The version names and the frame rate limit also stand in ParseCommandLine and its messages, and
// the defaults are set with the options, so a change there has to be repeated here.
std::string HelpText() {
    return "usage: vkfbx-convert INPUT.(gltf|glb) OUTPUT.fbx [options]\n"
           "\n"
           "Converts a glTF 2.0 scene (.gltf with its .bin and image files, or .glb) to FBX\n"
           "through libVelkorFBXNative. Images stored inside the glTF are written next to\n"
           "OUTPUT as OUTPUT-NAME_IMAGE.png (or .jpg).\n"
           "\n"
           "options:\n"
           "  --version V         FBX file version: 6.1, 7.1, 7.2, 7.3, 7.4 (default) or 7.5\n"
           "  --ascii             write the ASCII encoding (default: binary)\n"
           "  --fps N             animation sampling rate and file frame rate, any rate above\n"
           "                      0 up to 1000 (24, 25, 29.97, 30 (default), 60, ...)\n"
           "  --strict            refuse a file whose images cannot be read (default: convert\n"
           "                      without those textures and say so)\n"
           "  --no-euler-filter   keep sampled rotations as converted, without unrolling them\n"
           "  --embed-images      store the images inside the FBX file; images stored inside\n"
           "                      the glTF are then not written next to OUTPUT\n"
           "  --threads N         threads compressing binary files: 0 one per core (default);\n"
           "                      the file is the same whatever the count\n"
           "  --help              print this text\n"
           "  --version           (alone) print the program's version\n"
           "\n"
           "exit codes: 0 written, 1 bad input, 2 bad usage, 3 export failed\n";
}

std::string VersionText() {
    return std::string("vkfbx-convert ") + VKFBX_CONVERT_VERSION + "\n";
}

}  // namespace vkfbxconvert
