// Filters over the sources and destinations of a connection point.
#pragma once

#include <cstdint>
#include <memory>

#include "core/fbxclassid.h"

namespace vkfbx {

class FbxConnectionPoint;
class FbxProperty;

// A criterion is a small value: the three leaf forms hold no allocation, so building one
// per query is cheap; combinations share their operands.
class FbxCriteria {
public:
    // Matches the root property of an object whose runtime class Is `classId`.
    static FbxCriteria ObjectType(const FbxClassId& classId);
    // Matches the root property of an object whose runtime class is exactly `classId`.
    static FbxCriteria ObjectTypeStrict(const FbxClassId& classId);
    // Matches any property that is not an object's root property.
    static FbxCriteria IsProperty();

    FbxCriteria operator&&(const FbxCriteria& other) const;
    FbxCriteria operator||(const FbxCriteria& other) const;
    FbxCriteria operator!() const;

    bool Matches(const FbxConnectionPoint& point) const;
    bool Matches(const FbxProperty& property) const;

    // True when `Matches` can only accept object roots, so that combining it with the
    // object criterion changes nothing.
    bool SelectsObjectsOnly() const;

    // Structural equality: two criteria built the same way select the same points.
    bool operator==(const FbxCriteria& other) const;

private:
    enum EKind : std::uint8_t { eObjectType, eObjectTypeStrict, eIsProperty, eAnd, eOr, eNot };

    FbxCriteria(EKind kind, FbxClassId classId) : mKind(kind), mClassId(classId) {}
    FbxCriteria(EKind kind, const FbxCriteria& left, const FbxCriteria* right);

    EKind mKind;
    FbxClassId mClassId;
    std::shared_ptr<const FbxCriteria> mLeft;
    std::shared_ptr<const FbxCriteria> mRight;
};

}  // namespace vkfbx
