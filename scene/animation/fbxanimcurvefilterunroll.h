// The Euler filter: rewrites the values of the X, Y and Z rotation curves of one node key by
// key, so that each key's Euler triple is the equivalent triple closest to the previous
// key's, which takes out the 360-degree jumps and Euler flips that make interpolated
// rotations spin the wrong way. Key times, interpolations and tangents stay.
#pragma once

#include <string>

#include "core/fbxeuler.h"
#include "core/fbxtime.h"

namespace vkfbx {

class FbxAnimCurve;

class FbxAnimCurveFilterUnroll {
public:
    // Process-wide defaults that Reset takes over.
    static constexpr double kDefaultQualityTolerance = 0.25;
    static constexpr bool kDefaultTestForPath = false;

    FbxAnimCurveFilterUnroll() { Reset(); }

    const char* GetName() const { return "Unroll Filter"; }

    // Start and stop times at the extremes, tolerance 0.25, no path test, order XYZ, no
    // forced automatic tangents.
    void Reset();

    void SetStopTime(FbxTime time) { mStop = time; }
    FbxTime GetStopTime() const { return mStop; }
    void SetQualityTolerance(double tolerance) { mQualityTolerance = tolerance; }
    double GetQualityTolerance() const { return mQualityTolerance; }
    // With the path test on, the reference triple only follows results whose path quality
    // factor reaches the tolerance.
    void SetTestForPath(bool test) { mTestForPath = test; }
    bool GetTestForPath() const { return mTestForPath; }
    void SetForceAutoTangents(bool force) { mForceAutoTangents = force; }
    bool GetForceAutoTangents() const { return mForceAutoTangents; }
    // An Euler order index 0 to 5 (others count as XYZ).
    void SetRotationOrder(int order);
    int GetRotationOrder() const { return mRotationOrder; }

    // Unrolls the three curves (X, Y, Z) in place. False on failure, with the reason in
    // `error` when one is given: "Number of animation curves is not 3", "Not enough
    // animation curves found", "No keys", "No key to be filtered". The inputs are only
    // changed on success, and the temporary curves are gone on every return.
    bool Apply(FbxAnimCurve** curves, int count, std::string* error = nullptr);

    // The path quality factor of going from triple `previous` to `next`: the square of the
    // rotation angle between them over the squared distance of the triples (100 when the
    // triples coincide).
    static double InterpolationQualityFactor(const double previous[3], const double next[3]);

private:
    FbxTime mStart;
    FbxTime mStop;
    double mQualityTolerance = kDefaultQualityTolerance;
    bool mTestForPath = kDefaultTestForPath;
    int mRotationOrder = FbxEuler::eOrderXYZ;
    bool mRotationOrderSet = false;
    bool mForceAutoTangents = false;
    int mCurveNodeKind = 0;
};

}  // namespace vkfbx
