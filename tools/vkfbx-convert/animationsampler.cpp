/*
 * Loads the keys of one glTF sampler into flat arrays and computes its value at a requested time.
 * The constructor establishes what evaluation relies on: at least one key, strictly increasing
 * times and exactly as many floats as keys, width and interpolation call for. Evaluation clamps to
 * the first or last key outside the range, and inside it finds the two surrounding keys and blends
 * them. Rotations leave every path as unit quaternions.
 */
#include "animationsampler.h"

#include <algorithm>
#include <cmath>

#include "accessorreader.h"
#include "conversionerror.h"

namespace vkfbxconvert {

namespace {

// A quaternion of length zero has no direction to keep, so it becomes the identity (0, 0, 0, 1)
// and the division by zero is avoided.
void Normalise4(float* q) {
    float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (length <= 0) {
        q[0] = q[1] = q[2] = 0;
        q[3] = 1;
        return;
    }
    for (int i = 0; i < 4; ++i)
        q[i] /= length;
}

void Slerp(const float* a, const float* b, float s, float* out) {
    float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // q and -q are the same rotation, so a negative dot product means flipping b gives the smaller
    // angle.
    float sign = dot < 0 ? -1.0f : 1.0f;  // the shorter way round
    dot *= sign;
    float wa, wb;
    // Under about 1.8 degrees the sine nears zero and the division below turns unstable, so plain
    // linear weights are used. This also keeps a dot product rounded to just over 1 away from
    // acos, which would return NaN.
    if (dot > 0.9995f) {
        wa = 1 - s;
        wb = s;
    } else {
        float angle = std::acos(dot);
        float sine = std::sin(angle);
        wa = std::sin((1 - s) * angle) / sine;
        wb = std::sin(s * angle) / sine;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = wa * a[i] + wb * sign * b[i];
    Normalise4(out);
}

}  // namespace

AnimationSampler::AnimationSampler(const tinygltf::Model& model,
                                   const tinygltf::Animation& animation, int samplerIndex,
                                   size_t width, const std::string& where)
    : mWidth(width) {
    const tinygltf::AnimationSampler& sampler =
        animation.samplers[static_cast<size_t>(samplerIndex)];
    if (sampler.interpolation == "STEP")
        mInterpolation = EInterpolation::eStep;
    else if (sampler.interpolation == "CUBICSPLINE")
        mInterpolation = EInterpolation::eCubicSpline;
    else if (sampler.interpolation == "LINEAR" || sampler.interpolation.empty())
        mInterpolation = EInterpolation::eLinear;
    else
        ThrowBadInput(where + ": unknown interpolation '" + sampler.interpolation + "'");
    mTimes = ReadFloats(model, sampler.input, 1, where + " key times");
    if (mTimes.empty())
        ThrowBadInput(where + ": a sampler without keys");
    // Written as a negated comparison so that NaN times fail too. Strict increase also keeps the
    // span that Evaluate divides by above zero.
    for (size_t k = 1; k < mTimes.size(); ++k)
        if (!(mTimes[k] > mTimes[k - 1]))
            ThrowBadInput(where + ": key times must increase (key " + std::to_string(k) + ")");
    const tinygltf::Accessor& output = model.accessors[static_cast<size_t>(sampler.output)];
    // The accessor's own component count is used because weights are stored as scalars, with
    // several per key: 2 keys of 3 targets are 6 scalars. The total is what gets compared below.
    int components = ComponentCount(output);
    mValues = ReadFloats(model, sampler.output, components, where + " key values");
    size_t perKey = mWidth * (mInterpolation == EInterpolation::eCubicSpline ? 3 : 1);
    if (mValues.size() != mTimes.size() * perKey)
        ThrowBadInput(where + ": " + std::to_string(mValues.size()) + " values for " +
                      std::to_string(mTimes.size()) + " keys of " + std::to_string(perKey) +
                      " floats");
}

// Cubic keys are stored as in-tangent, value, out-tangent. At width 3 the value of key 2 starts at
// (2 * 3 + 1) * 3 = 21, and for the other modes at 2 * 3 = 6.
const float* AnimationSampler::Value(size_t key) const {
    size_t perKey = mInterpolation == EInterpolation::eCubicSpline ? 3 : 1;
    return &mValues[(key * perKey + (perKey == 3 ? 1 : 0)) * mWidth];
}

// Valid for cubic samplers alone, as the others store no tangents.
const float* AnimationSampler::Tangent(size_t key, bool in) const {
    return &mValues[(key * 3 + (in ? 0 : 2)) * mWidth];
}

void AnimationSampler::Evaluate(float time, bool isRotation, float* out) const {
    if (time <= mTimes.front() || mTimes.size() == 1) {
        std::copy_n(Value(0), mWidth, out);
        if (isRotation)
            Normalise4(out);
        return;
    }
    if (time >= mTimes.back()) {
        std::copy_n(Value(mTimes.size() - 1), mWidth, out);
        if (isRotation)
            Normalise4(out);
        return;
    }
    // Finds the first key later than time. The clamps above leave time strictly inside the range,
    // so next is at least 1 and within the array; a time exactly on a key gives that key with s =
    // 0.
    size_t next =
        static_cast<size_t>(std::upper_bound(mTimes.begin(), mTimes.end(), time) - mTimes.begin());
    size_t key = next - 1;
    float span = mTimes[next] - mTimes[key];
    float s = (time - mTimes[key]) / span;
    switch (mInterpolation) {
        case EInterpolation::eStep:
            std::copy_n(Value(key), mWidth, out);
            break;
        case EInterpolation::eLinear:
            if (isRotation) {
                Slerp(Value(key), Value(next), s, out);
                // Slerp has already normalised its result.
                return;
            }
            for (size_t i = 0; i < mWidth; ++i)
                out[i] = Value(key)[i] + (Value(next)[i] - Value(key)[i]) * s;
            break;
        case EInterpolation::eCubicSpline: {
            float s2 = s * s, s3 = s2 * s;
            // The cubic Hermite weights. At s = 0.5 they are 0.5, 0.125, 0.5 and -0.125, and at s
            // = 0 just v0 remains.
            float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2,
                  h11 = s3 - s2;
            const float* v0 = Value(key);
            const float* v1 = Value(next);
            const float* b0 = Tangent(key, false);
            const float* a1 = Tangent(next, true);
            // glTF tangents are rates per second, so span scales them to the length of this
            // interval.
            for (size_t i = 0; i < mWidth; ++i)
                out[i] = h00 * v0[i] + h10 * span * b0[i] + h01 * v1[i] + h11 * span * a1[i];
            break;
        }
    }
    if (isRotation)
        Normalise4(out);
}

}  // namespace vkfbxconvert
