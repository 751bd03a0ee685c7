// Per-axis bounds on one transform channel (translation, rotation or scaling) of a node.
#pragma once

#include "core/fbxvector4.h"

namespace vkfbx {

// A plain record: an active flag, and bounds that act only on the components whose minimum
// or maximum flag is set.
class FbxLimits {
public:
    bool GetActive() const { return mActive; }
    void SetActive(bool active) { mActive = active; }

    void SetMinZActive(bool active) { mMinActive[2] = active; }
    void SetMinActive(bool x, bool y, bool z);
    void GetMinActive(bool& x, bool& y, bool& z) const;

    void SetMaxYActive(bool active) { mMaxActive[1] = active; }
    void SetMaxActive(bool x, bool y, bool z);
    void GetMaxActive(bool& x, bool& y, bool& z) const;

    // Only x, y and z are kept; w reads 0.
    void SetMin(const FbxVector4& min);
    FbxVector4 GetMin() const { return mMin; }
    void SetMax(const FbxVector4& max);
    FbxVector4 GetMax() const { return mMax; }

    // `value` with every flagged component brought into its bounds (the minimum first, so a
    // maximum below the minimum wins). The active flag is not consulted: whether limits apply
    // is the caller's decision (a node asks its "...Active" properties).
    FbxVector4 Apply(const FbxVector4& value) const;

private:
    bool mActive = false;
    bool mMinActive[3] = {false, false, false};
    bool mMaxActive[3] = {false, false, false};
    FbxVector4 mMin{0.0, 0.0, 0.0, 0.0};
    FbxVector4 mMax{0.0, 0.0, 0.0, 0.0};
};

}  // namespace vkfbx
