/*
 * Answers deformer queries from the geometry's source connections and keeps no list of its own, so
 * an index holds only while those connections stay the same. The lookup by type walks the same
 * sequence as the plain one, and the shape channel lookup builds on it to get from blend shape to
 * channel to weight property. Failed lookups return null or an invalid property and fill in a
 * status if the caller gave one.
 */
#include "scene/geometry/fbxgeometry.h"

#include "core/fbxclasstable.h"
#include "core/fbxcriteria.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxGeometry);

int FbxGeometry::AddDeformer(FbxDeformer* deformer) {
    if (deformer == nullptr) {
        return -1;
    }
    // Counted before linking, so with two deformers present the new one gets index 2.
    const int index = GetDeformerCount();
    return ConnectSrcObject(deformer) ? index : -1;
}

int FbxGeometry::GetDeformerCount() const {
    return GetSrcObjectCount<FbxDeformer>();
}

int FbxGeometry::GetDeformerCount(FbxDeformer::EDeformerType type) const {
    int count = 0;
    for (int i = 0, all = GetDeformerCount(); i < all; ++i) {
        if (GetSrcObject<FbxDeformer>(i)->GetDeformerType() == type) {
            ++count;
        }
    }
    return count;
}

FbxDeformer* FbxGeometry::GetDeformer(int index, FbxStatus* status) const {
    FbxDeformer* deformer = index >= 0 ? GetSrcObject<FbxDeformer>(index) : nullptr;
    if (deformer == nullptr && status != nullptr) {
        status->SetCode(FbxStatus::eIndexOutOfRange, "Cannot retrieve deformer");
    }
    return deformer;
}

FbxDeformer* FbxGeometry::GetDeformer(int index, FbxDeformer::EDeformerType type,
                                      FbxStatus* status) const {
    if (index >= 0) {
        for (int i = 0, all = GetDeformerCount(); i < all; ++i) {
            FbxDeformer* deformer = GetSrcObject<FbxDeformer>(i);
            // The index drops only on a type match, since the left test fails first otherwise.
            // Index 1 of eSkin in skin, blend shape, skin falls to 0 at the first, skips the
            // second and returns the third.
            if (deformer->GetDeformerType() == type && index-- == 0) {
                return deformer;
            }
        }
    }
    if (status != nullptr) {
        status->SetCode(FbxStatus::eIndexOutOfRange, "Cannot retrieve deformer");
    }
    return nullptr;
}

FbxProperty FbxGeometry::GetShapeChannelProperty(int blendShape, int channel,
                                                 FbxStatus* status) const {
    // No status is passed on, so a missing blend shape and a missing channel are both reported
    // below.
    const FbxDeformer* deformer = GetDeformer(blendShape, FbxDeformer::eBlendShape);
    const FbxClassId channelClass = FbxGetBuiltInClassId(EFbxBuiltInClass::eBlendShapeChannel);
    const FbxObject* found =
        deformer != nullptr && channel >= 0 && channelClass.IsValid()
            ? deformer->GetSrcObject(FbxCriteria::ObjectType(channelClass), channel)
            : nullptr;
    if (found == nullptr) {
        if (status != nullptr) {
            status->SetCode(FbxStatus::eIndexOutOfRange);
        }
        return FbxProperty();
    }
    return found->FindProperty("DeformPercent");
}

bool FbxGeometry::CreateShapeChannelProperties(const std::string& name) {
    if (FindProperty(name.c_str()).IsValid()) {
        return false;
    }
    FbxProperty property = FbxProperty::Create(this, FbxDoubleDT, name.c_str(), "", false);
    // False therefore means either a taken name or a failed creation.
    if (!property.IsValid()) {
        return false;
    }
    property.ModifyFlag(FbxPropertyFlags::eAnimatable, true);
    property.Set(0.0, false);
    return true;
}

}  // namespace vkfbx
