// The export context calls: create, initialise, export, dispose, and the scene's root frame.
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "VelkorFBXNative.h"
#include "api/vkfbxcontext.h"
#include "api/vkfbxhandles.h"
#include "api/vkfbxskeletonholder.h"
#include "api/vkfbxversionlist.h"
#include "api/vkfbxwall.h"
#include "core/fbxmanager.h"
#include "core/fbxsystemunit.h"
#include "core/fbxtime.h"
#include "fileio/fbxexporter.h"
#include "fileio/fbxformatprofile.h"
#include "fileio/fbxiosettings.h"
#include "scene/fbxglobalsettings.h"
#include "scene/fbxnode.h"
#include "scene/fbxpose.h"
#include "scene/fbxscene.h"

using namespace vkfbx;

namespace {

// Whether the FBX 6.1 writer writes pVersion (the others are the FBX 7 writer's).
bool IsFbx6Version(const char* pVersion) {
    for (const FbxFormatProfile& row : FbxFbx6Profiles()) {
        if (std::strcmp(row.mName.mVersion, pVersion) == 0) {
            return true;
        }
    }
    return false;
}

// Writer ids of the registry.
constexpr int kFbx7BinaryWriter = 0;
constexpr int kFbx7AsciiWriter = 1;
constexpr int kFbx6BinaryWriter = 3;
constexpr int kFbx6AsciiWriter = 4;

// The options the context sets: the values are the option tree's defaults as well, so a
// new tree stays unmodified; they are set to make the context's choice explicit.
struct BoolOption {
    const char* mPath;
    bool mValue;
};
constexpr const char* kEmbedOption = "Export|AdvOptGrp|Fbx|EMBEDDED";
constexpr std::array<BoolOption, 7> kContextOptions{{
    {"Export|AdvOptGrp|Fbx|Material", true},
    {"Export|AdvOptGrp|Fbx|Texture", true},
    {kEmbedOption, false},
    {"Export|AdvOptGrp|Fbx|Shape", true},
    {"Export|AdvOptGrp|Fbx|Gobo", true},
    {"Export|AdvOptGrp|Fbx|Animation", true},
    {"Export|AdvOptGrp|Fbx|Global_Settings", true},
}};

// The time modes a frame rate may select, in the order they are tried. The drop-frame mode
// of 29.97 is left out: a rate alone asks for frames counted whole, not for time codes that
// skip frame numbers.
constexpr std::array<FbxTime::EMode, 15> kStandardRateModes{
    FbxTime::eFrames120, FbxTime::eFrames100,     FbxTime::eFrames60,       FbxTime::eFrames50,
    FbxTime::eFrames48,  FbxTime::eFrames30,      FbxTime::eNTSCFullFrame,  FbxTime::ePAL,
    FbxTime::eFrames24,  FbxTime::eFrames1000,    FbxTime::eFilmFullFrame,  FbxTime::eFrames96,
    FbxTime::eFrames72,  FbxTime::eFrames59dot94, FbxTime::eFrames119dot88,
};

// Wide enough for the fractional rates given as the usual decimals (29.97 lies 3e-5 from
// 30000/1001), far below the 0.03 between the nearest two rates of the table.
constexpr double kFrameRateTolerance = 0.001;

// The standard mode of a rate; eCustom when no mode has that rate.
FbxTime::EMode TimeModeOfRate(double pFramesPerSecond) {
    for (FbxTime::EMode mode : kStandardRateModes) {
        if (std::fabs(FbxTime::GetFrameRate(mode) - pFramesPerSecond) <= kFrameRateTolerance) {
            return mode;
        }
    }
    return FbxTime::eCustom;
}

bool Fail(const char** pErrorMessage, const char* pText) {
    if (pErrorMessage != nullptr) {
        *pErrorMessage = pText;
    }
    return false;
}

// Builds the object graph of a context; returns the exporter's answer to Initialize.
bool BuildContext(VkFbxContext& pContext, const char* pFileName, int pVersionIndex, bool pIsAscii,
                  bool pIs60Fps, float pScaleFactor) {
    pContext.pManager = FbxManager::Create();
    FbxManager& manager = *pContext.pManager;
    manager.SetIOSettings(FbxIOSettings::Create(&manager, "IOSRoot"));
    pContext.pScene = FbxScene::Create(&manager, "");
    FbxScene& scene = *pContext.pScene;

    FbxIOSettings& options = *manager.GetIOSettings();
    for (const BoolOption& option : kContextOptions) {
        options.SetBoolProp(option.mPath, option.mValue);
    }

    FbxGlobalSettings* settings = scene.GetGlobalSettings();
    settings->SetSystemUnit(FbxSystemUnit(static_cast<double>(pScaleFactor), 1.0));
    if (pIs60Fps) {
        settings->SetTimeMode(FbxTime::eFrames60);
    }

    pContext.pExporter = FbxExporter::Create(&scene, "");
    FbxExporter& exporter = *pContext.pExporter;
    // The FBX 6.1 writer writes 6.1 whatever the string, so it is given none.
    const char* version = VkFbxVersionString(pVersionIndex);
    int writerID = pIsAscii ? kFbx6AsciiWriter : kFbx6BinaryWriter;
    if (!IsFbx6Version(version)) {
        exporter.SetFileExportVersion(version, 0);
        writerID = pIsAscii ? kFbx7AsciiWriter : kFbx7BinaryWriter;
    }
    if (!exporter.Initialize(pFileName, writerID, manager.GetIOSettings())) {
        return false;
    }
    pContext.pBindPose = FbxPose::Create(&scene, "BindPose");
    // Creating the pose in the scene made it a member already; AddPose only confirms that.
    scene.AddPose(pContext.pBindPose);
    return true;
}

}  // namespace

VkFbxContext::VkFbxContext() {
    framePaths.max_load_factor(1.0f);
}

VkFbxContext::~VkFbxContext() {
    // Objects are released through the manager, which must not throw out of a destructor.
    Guarded([&] {
        framePaths.clear();
        pMaterials.reset();
        pTextures.reset();
        if (pExporter != nullptr) {
            pExporter->Destroy(false);
        }
        // The manager's teardown takes the scene and its members in one sweep, documents
        // first; destroying the scene on its own would undo every member link one by one.
        if (pManager != nullptr) {
            pManager->Destroy();
        }
    });
}

extern "C" {

VKFBX_API VkFbxContext* VkFbxCreateContext(void) {
    return Guarded<VkFbxContext*>(nullptr, [&]() -> VkFbxContext* { return new VkFbxContext(); });
}

VKFBX_API bool VkFbxInitializeContext(VkFbxContext* pContext, const char* pFileName,
                                      int32_t pVersionIndex, int32_t pIsAscii, int32_t pIs60Fps,
                                      const char** pErrorMessage, float pScaleFactor) {
    if (pContext == nullptr) {
        return Fail(pErrorMessage, "null pointer for pContext");
    }
    if (pFileName == nullptr) {
        return Fail(pErrorMessage, "null pointer for pFileName");
    }
    if (VkFbxVersionString(pVersionIndex) == nullptr) {
        return Fail(pErrorMessage, "pVersionIndex must lie in 0 to 5");
    }
    if (!std::isfinite(pScaleFactor) || pScaleFactor <= 0.0f) {
        return Fail(pErrorMessage, "pScaleFactor must be a positive number");
    }
    if (pContext->pManager != nullptr) {
        return Fail(pErrorMessage, "the context is already initialised");
    }
    return GuardedOr(
        [&] {
            if (!BuildContext(*pContext, pFileName, pVersionIndex, pIsAscii != 0, pIs60Fps != 0,
                              pScaleFactor)) {
                return Fail(pErrorMessage, pContext->pExporter->GetStatus().GetErrorString());
            }
            return true;
        },
        [&](EWallFailure pWhy) {
            return Fail(pErrorMessage, pWhy == EWallFailure::eOutOfMemory ? "Insufficient memory"
                                                                          : "Unknown error");
        });
}

VKFBX_API bool VkFbxExportScene(VkFbxContext* pContext) {
    if (pContext == nullptr || pContext->pExporter == nullptr || pContext->pScene == nullptr) {
        return false;
    }
    // The exporter turns its own failures into a status; nothing may pass the wall.
    return Guarded(false, [&] {
        UpdateClusterAssociateModels(*pContext->pScene);
        PrepareExportPoses(*pContext);
        return pContext->pExporter->Export(pContext->pScene, false);
    });
}

VKFBX_API const char* VkFbxGetExportErrorText(VkFbxContext* pContext) {
    if (pContext == nullptr) {
        return nullptr;
    }
    return pContext->pExporter != nullptr ? pContext->pExporter->GetStatus().GetErrorString() : "";
}

VKFBX_API void VkFbxDisposeContext(VkFbxContext** ppContext) {
    if (ppContext == nullptr) {
        return;
    }
    delete *ppContext;
    *ppContext = nullptr;
}

VKFBX_API bool VkFbxSetExportThreadCount(VkFbxContext* pContext, int32_t pThreadCount) {
    if (pContext == nullptr || pContext->pExporter == nullptr || pThreadCount < 0) {
        return false;
    }
    pContext->pExporter->SetThreadCount(static_cast<int>(pThreadCount));
    return true;
}

VKFBX_API bool VkFbxSetExportCompressor(VkFbxContext* pContext, int32_t pCompressor) {
    if (pContext == nullptr || pContext->pExporter == nullptr ||
        (pCompressor != vkfbx::eZlibCompressor && pCompressor != vkfbx::eLibdeflateCompressor &&
         pCompressor != vkfbx::eIsalCompressor)) {
        return false;
    }
    pContext->pExporter->SetCompressor(static_cast<vkfbx::EFbxIOFieldCompressor>(pCompressor));
    return true;
}

VKFBX_API bool VkFbxSetExportBindPose(VkFbxContext* pContext, int32_t pEnable) {
    if (pContext == nullptr || pContext->pExporter == nullptr) {
        return false;
    }
    pContext->exportBindPose = pEnable != 0;
    return true;
}

VKFBX_API bool VkFbxSetExportEmbedImages(VkFbxContext* pContext, int32_t pEnable) {
    if (pContext == nullptr || pContext->pExporter == nullptr || pContext->pManager == nullptr) {
        return false;
    }
    return Guarded(false, [&] {
        pContext->pManager->GetIOSettings()->SetBoolProp(kEmbedOption, pEnable != 0);
        return true;
    });
}

VKFBX_API bool VkFbxSetExportFrameRate(VkFbxContext* pContext, double pFramesPerSecond) {
    if (pContext == nullptr || pContext->pScene == nullptr || !std::isfinite(pFramesPerSecond) ||
        pFramesPerSecond <= 0.0) {
        return false;
    }
    return Guarded<bool>(false, [&]() -> bool {
        FbxGlobalSettings* settings = pContext->pScene->GetGlobalSettings();
        if (settings == nullptr) {
            return false;
        }
        const FbxTime::EMode mode = TimeModeOfRate(pFramesPerSecond);
        settings->SetTimeMode(mode);
        // A standard mode carries its own rate; the custom rate goes back to the default
        // that files without a custom mode hold, so that the last call alone decides.
        settings->SetCustomFrameRate(mode == FbxTime::eCustom
                                         ? pFramesPerSecond
                                         : FbxGlobalSettings::sDefaultCustomFrameRate);
        return true;
    });
}

VKFBX_API VkFbxNode* VkFbxGetSceneRootNode(VkFbxContext* pContext) {
    if (pContext == nullptr || pContext->pScene == nullptr) {
        return nullptr;
    }
    return Guarded<VkFbxNode*>(
        nullptr, [&]() -> VkFbxNode* { return ToHandle(pContext->pScene->GetRootNode()); });
}

}  // extern "C"
