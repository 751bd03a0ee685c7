// vkfbx-convert: converts glTF 2.0 to FBX through the public C interface of
// libVelkorFBXNative, as a host application drives it. See the README section "vkfbx-convert".
#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "VelkorFBXNative.h"
#include "animationmapping.h"
#include "cameramapping.h"
#include "commandline.h"
#include "conversionerror.h"
#include "conversionstate.h"
#include "framemapping.h"
#include "gltfloading.h"
#include "imagefiles.h"
#include "lightmapping.h"
#include "materialmapping.h"
#include "meshmapping.h"
#include "notes.h"
#include "progress.h"

namespace vkfbxconvert {

namespace {

// Owns the export context for one run, so that every way out disposes of it.
class ExportContext {
public:
    // If the constructor throws, the destructor never runs, so dispose is not reached with a null
    // context.
    ExportContext() : mContext(VkFbxCreateContext()) {
        if (mContext == nullptr)
            throw ConversionError(eExitExportFailed, "out of memory");
    }
    // Dispose takes the address of the member, so it works on the pointer held here and not on a
    // copy.
    ~ExportContext() { VkFbxDisposeContext(&mContext); }
    // A copy would hold the same pointer and dispose of the context a second time.
    ExportContext(const ExportContext&) = delete;
    ExportContext& operator=(const ExportContext&) = delete;
    VkFbxContext* Get() const { return mContext; }

private:
    VkFbxContext* mContext;
};

// glTF lengths are metres; FBX scenes state their unit in centimetres per unit.
constexpr float kCentimetresPerMetre = 100.0f;

void InitializeContext(VkFbxContext* context, const Options& options) {
    const char* error = nullptr;
    if (!VkFbxInitializeContext(context, options.outputPath.c_str(), options.versionIndex,
                                options.ascii ? 1 : 0, options.framesPerSecond == 60 ? 1 : 0,
                                &error, kCentimetresPerMetre))
        throw ConversionError(eExitExportFailed, options.outputPath + ": " +
                                                     (error != nullptr ? error : "cannot export"));
    // Every clip is keyed on whole frames of this rate, so the file states it: readers that
    // open the scene at another rate show keys between frames.
    if (!VkFbxSetExportFrameRate(context, options.framesPerSecond))
        throw ConversionError(eExitExportFailed,
                              options.outputPath + ": cannot set the frame rate");
    // Compression threads change only the speed: the file is the same byte for byte.
    VkFbxSetExportThreadCount(context, options.threads);
}

void Export(ConversionState& state) {
    state.progress.Begin("writing " + state.options.outputPath);
    if (!VkFbxExportScene(state.context)) {
        // The text may be null or empty; both fall back to "export failed", so the message always
        // says something after the path.
        const char* text = VkFbxGetExportErrorText(state.context);
        throw ConversionError(
            eExitExportFailed,
            state.options.outputPath + ": " + (text != nullptr && *text ? text : "export failed"));
    }
}

void PrintSummary(const ConversionState& state) {
    size_t frames = 0;
    for (VkFbxNode* frame : state.frames)
        frames += frame != nullptr;
    std::printf("%s: FBX %s %s, %zu frames, %zu meshes, %zu materials, %zu textures, %zu takes",
                state.options.outputPath.c_str(), VersionName(state.options.versionIndex),
                state.options.ascii ? "ASCII" : "binary", frames, state.meshCount,
                state.materialCount, state.textureCount, state.animationCount);
    if (state.cameraCount > 0 || state.lightCount > 0)
        std::printf(", %zu cameras, %zu lights", state.cameraCount, state.lightCount);
    // Converted without some images: the line says so, not only the notes above it.
    if (state.missingImageCount > 0)
        std::printf(", %zu missing image%s", state.missingImageCount,
                    state.missingImageCount == 1 ? "" : "s");
    std::printf("\n");
}

int Convert(const Options& options) {
    Progress progress(stderr);
    Notes notes;
    tinygltf::Model model;
    progress.Begin("reading " + options.inputPath);
    std::vector<bool> missingImages = LoadGltf(options.inputPath, model, options.strict, notes);

    ExportContext context;
    InitializeContext(context.Get(), options);
    ConversionState state(model, options, context.Get(), notes, progress);
    state.missingImages = std::move(missingImages);
    ImageFiles images(options.outputPath, options.embedImages);
    if (options.embedImages)
        VkFbxSetExportEmbedImages(context.Get(), 1);
    MapFrames(state);
    MapMaterials(state, images);
    std::vector<bool> hasMesh = MapMeshes(state);
    MapFrameAttributes(state, hasMesh);
    MapCameras(state);
    MapLights(state);
    // Skinned meshes get the bind pose of their skins, which readers that rebind use.
    if (!model.skins.empty())
        VkFbxSetExportBindPose(context.Get(), 1);
    MapAnimations(state);
    Export(state);
    images.Commit();
    progress.Finish();
    notes.Print(stderr);
    PrintSummary(state);
    return eExitWritten;
}

int Run(const std::vector<std::string>& arguments) {
    CommandLine commandLine = ParseCommandLine(arguments);
    switch (commandLine.action) {
        case CommandLine::EAction::ePrintHelp:
            std::fputs(HelpText().c_str(), stdout);
            return eExitWritten;
        case CommandLine::EAction::ePrintVersion:
            std::fputs(VersionText().c_str(), stdout);
            return eExitWritten;
        case CommandLine::EAction::eUsageError:
            std::fprintf(stderr, "vkfbx-convert: %s\nTry 'vkfbx-convert --help'.\n",
                         commandLine.error.c_str());
            return eExitBadUsage;
        case CommandLine::EAction::eConvert:
            break;
    }
    // std::bad_alloc derives from std::exception, so its handler must stand before the general one
    // to get its own exit code. What is left for the general handler counts as bad input.
    try {
        return Convert(commandLine.options);
    } catch (const ConversionError& error) {
        std::fprintf(stderr, "vkfbx-convert: %s\n", error.what());
        return error.Code();
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "vkfbx-convert: out of memory\n");
        return eExitExportFailed;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vkfbx-convert: %s\n", error.what());
        return eExitBadInput;
    }
}

}  // namespace

}  // namespace vkfbxconvert

int main(int argc, char** argv) {
    // Skips the program name in argv[0].
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return vkfbxconvert::Run(arguments);
}
