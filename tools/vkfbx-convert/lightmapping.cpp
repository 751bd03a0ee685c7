/*
 * Turns the punctual lights that glTF nodes refer to into FBX lights, each on a new child frame of
 * its node's frame. It reads the frames and frame names that MapFrames fills, so it must run after
 * it. A light used by several nodes is made, and counted, once per node.
 */
#include "lightmapping.h"

#include <numbers>
#include <string>

#include "conversionstate.h"
#include "notes.h"

namespace vkfbxconvert {

namespace {

constexpr double kLumensPerWatt = 683.0;

double Degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

// The node's light index from its KHR_lights_punctual extension; -1 for none.
int LightOf(const tinygltf::Node& node) {
    auto found = node.extensions.find("KHR_lights_punctual");
    if (found == node.extensions.end() || !found->second.IsObject())
        return -1;
    const tinygltf::Value& index = found->second.Get("light");
    // A missing or non-integer index also counts as no light.
    return index.IsInt() ? index.Get<int>() : -1;
}

}  // namespace

void MapLights(ConversionState& state) {
    const tinygltf::Model& model = state.model;
    for (size_t n = 0; n < model.nodes.size(); ++n) {
        VkFbxNode* frame = state.frames[n];
        const int index = LightOf(model.nodes[n]);
        // Nodes outside the converted scene have no frame.
        if (frame == nullptr || index < 0)
            continue;
        std::string where = "node " + std::to_string(n);
        if (static_cast<size_t>(index) >= model.lights.size()) {
            state.notes.Unsupported("lights that name no light of the file", where);
            continue;
        }
        const tinygltf::Light& light = model.lights[static_cast<size_t>(index)];
        where = Describe("light", static_cast<size_t>(index), light.name);
        int32_t type = 0;
        // glTF gives point and spot intensity in candela; times the 4 pi of a full sphere that is
        // lumens, so 683 cd gives about 12.57. Spots use the full sphere too, whatever their cone.
        double watts = light.intensity * 4.0 * std::numbers::pi / kLumensPerWatt;
        if (light.type == "directional") {
            type = 1;
            // Directional intensity is in lux, with no sphere to multiply by: 683 gives 1.
            watts = light.intensity / kLumensPerWatt;
        } else if (light.type == "spot") {
            type = 2;
        } else if (light.type != "point") {
            state.notes.Unsupported("lights of type '" + light.type + "'", where);
            continue;
        }
        if (light.range > 0.0)
            state.notes.Unsupported("light ranges", where);
        // A colour without exactly three components counts as white.
        const double red = light.color.size() == 3 ? light.color[0] : 1.0;
        const double green = light.color.size() == 3 ? light.color[1] : 1.0;
        const double blue = light.color.size() == 3 ? light.color[2] : 1.0;
        std::string name = light.name.empty() ? state.frameNames[n] + "_light" : light.name;
        // FBX lights shine along -Y and glTF lights along -Z; 90 degrees about X turns one into
        // the other. A frame of its own keeps that turn off the node's mesh and children.
        VkFbxNode* lightFrame = VkFbxExportSingleFrame(state.context, frame, nullptr, name.c_str(),
                                                       0, 0, 0, 90, 0, 0, 1, 1, 1);
        // glTF measures cone angles from the axis in radians, hence the doubling: an outer angle
        // of pi/4 is passed as 90 degrees.
        const bool taken = VkFbxSetFrameLight(
            state.context, lightFrame, type, static_cast<float>(red), static_cast<float>(green),
            static_cast<float>(blue), static_cast<float>(watts), type == 1 ? 0 : 2,
            static_cast<float>(2.0 * Degrees(light.spot.innerConeAngle)),
            static_cast<float>(2.0 * Degrees(light.spot.outerConeAngle)), 1);
        if (!taken) {
            // The child frame already exists by now, so it stays as a plain frame and is not
            // counted.
            state.notes.Unsupported("lights with values FBX cannot hold", where);
            VkFbxSetJointsNode_Generic(state.context, lightFrame);
            continue;
        }
        ++state.lightCount;
    }
}

}  // namespace vkfbxconvert
