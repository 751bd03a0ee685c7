/*
 * Resamples glTF animations at the output frame rate and writes them as FBX takes through one
 * animation context shared by all of them. For each animation the channels are grouped by target
 * node, a common list of frame times is worked out from their key ranges, the take is prepared,
 * and then the nodes are keyed one after another. Preparing the take has to come before keying,
 * because the key calls write to whatever the context currently holds. Transforms are keyed time
 * by time, morph weights channel by channel.
 */
#include "animationmapping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "VelkorFBXNative.h"
#include "animationsampler.h"
#include "conversionstate.h"
#include "nodetransform.h"
#include "notes.h"
#include "progress.h"

namespace vkfbxconvert {

namespace {

// The Euler filter's quality tolerance in degrees; with its path test off (as the animation
// context sets it) the value does not change the result.
constexpr float kEulerFilterPrecision = 0.25f;
// glTF weights run from 0 to 1 where FBX blend shapes count in percent, so 0.35 is keyed as 35.
constexpr float kPercentPerWeight = 100.0f;

// The samplers animating one node.
struct NodeChannels {
    // An empty optional means the animation leaves that property alone, and no keys are written
    // for it.
    std::optional<AnimationSampler> translation, rotation, scale, weights;
};

// Works on a single animation and keeps references into the state and its model, so it must not
// outlive them; MapAnimations uses it as a temporary.
class TakeBuilder {
public:
    TakeBuilder(ConversionState& state, VkFbxAnimContext* animation, size_t index)
        : mState(state),
          mAnimation(animation),
          mIndex(index),
          mSource(state.model.animations[index]) {}

    void Build() {
        std::string where = Describe("animation", mIndex, mSource.name);
        std::map<int, NodeChannels> nodes = Channels(where);
        // Happens when no channel names a target node. Leaving before the prepare call means no
        // empty take is made and the count stays as it was.
        if (nodes.empty())
            return;
        std::vector<float> times = SampleTimes(nodes);
        // Unnamed animations are named by their position: the one at index 2 becomes "animation2".
        std::string name =
            mSource.name.empty() ? "animation" + std::to_string(mIndex) : mSource.name;
        VkFbxAnimPrepareStackAndLayer(mState.context, mAnimation, name.c_str());
        for (auto& [node, channels] : nodes) {
            // Nodes without a frame get no keys, though their samplers have already had their say
            // in the range of times.
            VkFbxNode* frame = mState.frames[static_cast<size_t>(node)];
            if (frame == nullptr)
                continue;
            if (channels.translation || channels.rotation || channels.scale)
                KeyTransform(frame, channels, times);
            if (channels.weights)
                KeyWeights(frame, *channels.weights, times);
        }
        ++mState.animationCount;
    }

private:
    std::map<int, NodeChannels> Channels(const std::string& where) {
        std::map<int, NodeChannels> nodes;
        for (size_t c = 0; c < mSource.channels.size(); ++c) {
            const tinygltf::AnimationChannel& channel = mSource.channels[c];
            if (channel.target_node < 0)
                continue;
            std::string at = where + " channel " + std::to_string(c);
            const std::string& path = channel.target_path;
            // The map keeps nodes in index order, so keys are written in the same order on each
            // run. Should two channels drive the same property of a node, emplace replaces the
            // earlier sampler with the later one.
            NodeChannels& target = nodes[channel.target_node];
            if (path == "translation")
                target.translation.emplace(mState.model, mSource, channel.sampler, 3, at);
            else if (path == "rotation")
                target.rotation.emplace(mState.model, mSource, channel.sampler, 4, at);
            else if (path == "scale")
                target.scale.emplace(mState.model, mSource, channel.sampler, 3, at);
            else if (path == "weights") {
                // Weight samplers do not carry their width; it comes from the mesh, and the
                // sampler's constructor then checks the value count against it.
                size_t width = MorphTargetCount(channel.target_node);
                if (width == 0) {
                    mState.notes.Unsupported("weight animations of nodes without morph targets",
                                             at);
                    continue;
                }
                target.weights.emplace(mState.model, mSource, channel.sampler, width, at);
            } else {
                mState.notes.Unsupported(
                    "animation paths other than translation, rotation, scale and weights", at);
            }
        }
        return nodes;
    }

    size_t MorphTargetCount(int node) const {
        int mesh = mState.model.nodes[static_cast<size_t>(node)].mesh;
        if (mesh < 0)
            return 0;
        // Primitives of a mesh may differ in their number of targets, so the largest counts: 2 and
        // 5 give 5.
        size_t count = 0;
        for (const tinygltf::Primitive& primitive :
             mState.model.meshes[static_cast<size_t>(mesh)].primitives)
            count = std::max(count, primitive.targets.size());
        return count;
    }

    // Frame times from the first key's frame to the last key's, so that keys fall on frames.
    std::vector<float> SampleTimes(const std::map<int, NodeChannels>& nodes) const {
        // Starting from the opposite infinities lets the first sampler set both ends without a
        // special case.
        float start = INFINITY, end = -INFINITY;
        auto widen = [&](const std::optional<AnimationSampler>& sampler) {
            if (!sampler)
                return;
            start = std::min(start, sampler->StartTime());
            end = std::max(end, sampler->EndTime());
        };
        for (const auto& [node, channels] : nodes) {
            widen(channels.translation);
            widen(channels.rotation);
            widen(channels.scale);
            widen(channels.weights);
        }
        const double fps = mState.options.framesPerSecond;
        // A small allowance keeps key times that are frames up to float rounding on them.
        long first = static_cast<long>(std::floor(start * fps + 1e-3));
        // Start rounds down and end rounds up, so the whole range is covered: 0.5 s to 1.02 s at
        // 30 fps is frames 15 to 31. The allowance matters for a key at 0.1 s, which as a float
        // gives 3.00000004 frames and would otherwise round up to 4.
        long last = static_cast<long>(std::ceil(end * fps - 1e-3));
        std::vector<float> times;
        // Both ends are included, so a lone key on a frame still gives one time. Each time is
        // computed from the frame number, not by adding up steps, so rounding errors do not build
        // up.
        for (long frame = first; frame <= std::max(first, last); ++frame)
            times.push_back(static_cast<float>(frame / fps));
        return times;
    }

    void KeyTransform(VkFbxNode* frame, const NodeChannels& channels,
                      const std::vector<float>& times) {
        // The key calls below name no node, so the context has to be given this node's curves
        // first.
        VkFbxAnimLoadCurves(frame, mAnimation);
        VkFbxAnimBeginKeyModify(mAnimation);
        // Shared by the three properties; four floats hold the widest, the quaternion.
        std::array<float, 4> value{};
        for (float time : times) {
            if (channels.translation) {
                channels.translation->Evaluate(time, false, value.data());
                VkFbxAnimAddTranslationKey(mAnimation, time, value[0], value[1], value[2]);
            }
            if (channels.rotation) {
                // Passing true makes the sampler interpolate as a rotation and return a unit
                // quaternion, which the Euler conversion is then given.
                channels.rotation->Evaluate(time, true, value.data());
                std::array<float, 3> euler =
                    QuaternionToEuler(value[0], value[1], value[2], value[3]);
                VkFbxAnimAddRotationKey(mAnimation, time, euler[0], euler[1], euler[2]);
            }
            if (channels.scale) {
                channels.scale->Evaluate(time, false, value.data());
                VkFbxAnimAddScalingKey(mAnimation, time, value[0], value[1], value[2]);
            }
        }
        VkFbxAnimEndKeyModify(mAnimation);
        // Each sample is converted to Euler angles by itself, so neighbouring keys may jump, say
        // from 179 to -179 degrees. Unrolling compares neighbours and therefore waits until the
        // keys are complete.
        if (channels.rotation && mState.options.eulerFilter)
            VkFbxAnimApplyEulerFilter(mAnimation, kEulerFilterPrecision);
    }

    void KeyWeights(VkFbxNode* frame, const AnimationSampler& sampler,
                    const std::vector<float>& times) {
        int32_t channels = VkFbxAnimGetCurrentBlendShapeChannelCount(mAnimation, frame);
        const size_t width = sampler.Width();
        // The sampler yields the weights of all targets for one time, while curves are written one
        // channel at a time, so everything is evaluated first. With 3 targets, target 1 at time 2
        // is values[2 * 3 + 1] = values[7].
        std::vector<float> values(times.size() * width);
        for (size_t k = 0; k < times.size(); ++k)
            sampler.Evaluate(times[k], false, &values[k * width]);
        // Channels were made one per morph target, in target order.
        for (int32_t channel = 0; channel < channels && static_cast<size_t>(channel) < width;
             ++channel) {
            VkFbxAnimBeginBlendShapeAnimCurve(mAnimation, channel);
            for (size_t k = 0; k < times.size(); ++k)
                VkFbxAnimAddBlendShapeKeyframe(
                    mAnimation, times[k],
                    values[k * width + static_cast<size_t>(channel)] * kPercentPerWeight);
            VkFbxAnimEndBlendShapeAnimCurve(mAnimation);
        }
    }

    ConversionState& mState;
    VkFbxAnimContext* mAnimation;
    size_t mIndex;
    const tinygltf::Animation& mSource;
};

}  // namespace

void MapAnimations(ConversionState& state) {
    if (state.model.animations.empty())
        return;
    state.progress.Begin("animations", state.model.animations.size());
    // Disposed of on every way out, bad input found while sampling included.
    auto dispose = [](VkFbxAnimContext* context) { VkFbxAnimDisposeContext(&context); };
    // The library's dispose call takes the address of a pointer, which is why the deleter passes
    // its own copy. The context is told here whether filtering will be used, matching the test in
    // KeyTransform.
    std::unique_ptr<VkFbxAnimContext, decltype(dispose)> animation(
        VkFbxAnimCreateContext(state.options.eulerFilter ? 1 : 0), dispose);
    for (size_t a = 0; a < state.model.animations.size(); ++a) {
        TakeBuilder(state, animation.get(), a).Build();
        state.progress.Update(a + 1);
    }
}

}  // namespace vkfbxconvert
