// Evaluation of glTF animation samplers at arbitrary times, with the interpolation each
// sampler names: STEP, LINEAR (spherical for rotations) and CUBICSPLINE (cubic Hermite).
#pragma once

#include <array>
#include <string>
#include <vector>

#include <tiny_gltf.h>

namespace vkfbxconvert {

class AnimationSampler {
public:
    enum class EInterpolation { eStep, eLinear, eCubicSpline };

    // Reads sampler samplerIndex of animation; width is the number of floats per value
    // (3 translation and scale, 4 rotation, the target count for weights). Throws a
    // bad-input error when the key count and the value count do not agree or times are not
    // increasing.
    AnimationSampler(const tinygltf::Model& model, const tinygltf::Animation& animation,
                     int samplerIndex, size_t width, const std::string& where);

    float StartTime() const { return mTimes.front(); }
    float EndTime() const { return mTimes.back(); }
    size_t Width() const { return mWidth; }

    // The value at time (clamped to the keys' range) into out (width floats). Rotations
    // (isRotation) are interpolated on the unit sphere and normalised.
    void Evaluate(float time, bool isRotation, float* out) const;

private:
    const float* Value(size_t key) const;  // the key's value (the middle element for cubic)
    const float* Tangent(size_t key, bool in) const;

    std::vector<float> mTimes;
    std::vector<float> mValues;
    size_t mWidth;
    EInterpolation mInterpolation;
};

}  // namespace vkfbxconvert
