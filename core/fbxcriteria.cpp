/*
 * Builds filters as small expression trees and evaluates them against connection points. Leaves
 * test whether a point is a root and what its object's runtime class is; the operators wrap copies
 * of their operands in shared, immutable nodes. Matches and SelectsObjectsOnly walk the tree
 * recursively, and structural equality lets a connection point find the view it already built for
 * an equal criterion.
 */
#include "core/fbxcriteria.h"

#include "core/fbxconnectionpoint.h"
#include "core/fbxobject.h"
#include "core/fbxproperty.h"
#include "core/fbxpropertypage.h"

namespace vkfbx {

// Only the top node of each operand is copied, as the copy shares its children. The right operand
// is a pointer because eNot has none and leaves mRight null.
FbxCriteria::FbxCriteria(EKind kind, const FbxCriteria& left, const FbxCriteria* right)
    : mKind(kind),
      mLeft(std::make_shared<const FbxCriteria>(left)),
      mRight(right ? std::make_shared<const FbxCriteria>(*right) : nullptr) {}

FbxCriteria FbxCriteria::ObjectType(const FbxClassId& classId) {
    return FbxCriteria(eObjectType, classId);
}

FbxCriteria FbxCriteria::ObjectTypeStrict(const FbxClassId& classId) {
    return FbxCriteria(eObjectTypeStrict, classId);
}

// The default class id is only a filler, but it is the same each time, so two of these criteria
// compare equal.
FbxCriteria FbxCriteria::IsProperty() {
    return FbxCriteria(eIsProperty, FbxClassId());
}

// Both operands are already built when this overload runs; short-circuiting happens later, in
// Matches.
FbxCriteria FbxCriteria::operator&&(const FbxCriteria& other) const {
    return FbxCriteria(eAnd, *this, &other);
}

FbxCriteria FbxCriteria::operator||(const FbxCriteria& other) const {
    return FbxCriteria(eOr, *this, &other);
}

FbxCriteria FbxCriteria::operator!() const {
    return FbxCriteria(eNot, *this, nullptr);
}

// The class leaves reject plain properties and roots without an object. Negation turns that round:
// !ObjectType(X) accepts every plain property as well as the roots of other classes.
bool FbxCriteria::Matches(const FbxConnectionPoint& point) const {
    switch (mKind) {
        case eObjectType:
        case eObjectTypeStrict: {
            if (!point.IsRoot()) {
                return false;
            }
            const FbxObject* object = point.GetObject();
            if (!object) {
                return false;
            }
            const FbxClassId runtime = object->GetRuntimeClassId();
            return mKind == eObjectType ? runtime.Is(mClassId) : runtime == mClassId;
        }
        case eIsProperty:
            return !point.IsRoot();
        case eAnd:
            return mLeft->Matches(point) && mRight->Matches(point);
        case eOr:
            return mLeft->Matches(point) || mRight->Matches(point);
        case eNot:
            return !mLeft->Matches(point);
    }
    return false;
}

// An invalid handle is rejected before the tree is consulted, so even a negated criterion does not
// match it.
bool FbxCriteria::Matches(const FbxProperty& property) const {
    const FbxPropertyHandle handle = property.GetHandle();
    if (!handle.Valid()) {
        return false;
    }
    // A property that never took part in a link has no connection point; evaluate it on a
    // stand-in with the same address.
    if (FbxConnectionPoint* point = handle.GetPage()->GetConnectionPoint(handle.GetId())) {
        return Matches(*point);
    }
    // The probe has no links, so its destructor's UnlinkAll touches no peer.
    const FbxConnectionPoint probe(handle.GetPage(), handle.GetId());
    return Matches(probe);
}

// A conservative answer: false means only that the tree does not prove it. For eAnd one
// restricting operand is enough, while eOr needs both. A negation gives false even for
// !IsProperty(), which accepts nothing but roots.
bool FbxCriteria::SelectsObjectsOnly() const {
    switch (mKind) {
        case eObjectType:
        case eObjectTypeStrict:
            return true;
        case eAnd:
            return mLeft->SelectsObjectsOnly() || mRight->SelectsObjectsOnly();
        case eOr:
            return mLeft->SelectsObjectsOnly() && mRight->SelectsObjectsOnly();
        default:
            return false;
    }
}

bool FbxCriteria::operator==(const FbxCriteria& other) const {
    if (mKind != other.mKind || mClassId != other.mClassId) {
        return false;
    }
    // Shared nodes are equal by address, which saves walking them. Operand order counts, so A && B
    // differs from B && A, and each gets a view of its own.
    const auto same = [](const std::shared_ptr<const FbxCriteria>& a,
                         const std::shared_ptr<const FbxCriteria>& b) {
        return a == b || (a && b && *a == *b);
    };
    return same(mLeft, other.mLeft) && same(mRight, other.mRight);
}

}  // namespace vkfbx
