/*
 * Gives each glTF node that has both a camera and an exported frame a child frame carrying the
 * camera's projection. The state's frames and frameNames are indexed by node, so they must be
 * filled first. A camera shared by several nodes is written once for each. When the values are
 * refused, the child frame stays but is passed to VkFbxSetJointsNode_Generic, noted and left out
 * of cameraCount.
 */
#include "cameramapping.h"

#include <cmath>
#include <numbers>
#include <string>

#include "conversionstate.h"
#include "notes.h"

namespace vkfbxconvert {

namespace {

// A camera without far plane projects to infinity; FBX planes are finite.
constexpr double kInfiniteFarOverNear = 1e6;

double Degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

}  // namespace

void MapCameras(ConversionState& state) {
    const tinygltf::Model& model = state.model;
    for (size_t n = 0; n < model.nodes.size(); ++n) {
        const tinygltf::Node& node = model.nodes[n];
        VkFbxNode* frame = state.frames[n];
        // A negative index is how the glTF loader marks a node without a camera.
        if (frame == nullptr || node.camera < 0)
            continue;
        const tinygltf::Camera& camera = model.cameras[static_cast<size_t>(node.camera)];
        std::string where = Describe("camera", static_cast<size_t>(node.camera), camera.name);
        std::string name = camera.name.empty() ? state.frameNames[n] + "_camera" : camera.name;
        VkFbxNode* cameraFrame = VkFbxExportSingleFrame(state.context, frame, nullptr, name.c_str(),
                                                        0, 0, 0, 0, 90, 0, 1, 1, 1);
        bool taken = false;
        if (camera.type == "orthographic") {
            const tinygltf::OrthographicCamera& o = camera.orthographic;
            // The zero test must come first: it skips the call and with it the division by ymag.
            // With xmag 4 and ymag 3 the height is 6 and the aspect about 1.333; abs drops the
            // sign of mirrored magnifications.
            taken = o.ymag != 0.0 &&
                    VkFbxSetFrameCameraOrthographic(
                        state.context, cameraFrame, static_cast<float>(2.0 * std::abs(o.ymag)),
                        static_cast<float>(std::abs(o.xmag / o.ymag)), static_cast<float>(o.znear),
                        static_cast<float>(o.zfar));
        } else {
            const tinygltf::PerspectiveCamera& p = camera.perspective;
            const double aspect = p.aspectRatio > 0.0 ? p.aspectRatio : 1.0;
            if (p.aspectRatio <= 0.0)
                state.notes.Unsupported("camera aspect ratios left to the viewport (1 used)",
                                        where);
            // A zfar of 0 or less counts as absent: znear 0.1 then gives a far plane at 100000.
            const double zfar = p.zfar > 0.0 ? p.zfar : p.znear * kInfiniteFarOverNear;
            taken = VkFbxSetFrameCameraPerspective(
                state.context, cameraFrame, static_cast<float>(Degrees(p.yfov)),
                static_cast<float>(aspect), static_cast<float>(p.znear), static_cast<float>(zfar));
        }
        if (!taken) {
            state.notes.Unsupported("cameras with values FBX cannot hold", where);
            VkFbxSetJointsNode_Generic(state.context, cameraFrame);
            continue;
        }
        ++state.cameraCount;
    }
}

}  // namespace vkfbxconvert
