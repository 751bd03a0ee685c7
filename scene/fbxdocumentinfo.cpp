/*
 * Sets up the property tree of a document information object and empties it again.
 * ConstructProperties runs the base class first, then creates top-level properties and two
 * compounds with leaves below them. Clear resets values through the same property members, so it
 * relies on construction having bound them. The six texts are plain strings outside the property
 * tree.
 */
#include "scene/fbxdocumentinfo.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxDocumentInfo);

namespace {

// A compound groups children and carries no value and no flags of its own.
FbxProperty Compound(FbxObject* object, const char* name) {
    return FbxProperty::Create(object, FbxCompoundDT, name);
}

}  // namespace

void FbxDocumentInfo::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    const FbxString empty;
    const FbxDateTime zeroDate;
    const auto notSavable = FbxPropertyFlags::eNotSavable;

    DocumentUrl.StaticInit(this, "DocumentUrl", FbxUrlDT, empty, forceSet);
    SrcDocumentUrl.StaticInit(this, "SrcDocumentUrl", FbxUrlDT, empty, forceSet);
    // The compound has to exist before its leaves, because each StaticInit for them takes it as
    // the parent.
    Original = Compound(this, "Original");
    Original_ApplicationVendor.StaticInit(Original, "ApplicationVendor", FbxStringDT, empty,
                                          forceSet);
    Original_ApplicationName.StaticInit(Original, "ApplicationName", FbxStringDT, empty, forceSet);
    Original_ApplicationVersion.StaticInit(Original, "ApplicationVersion", FbxStringDT, empty,
                                           forceSet);
    Original_DateTime_GMT.StaticInit(Original, "DateTime_GMT", FbxDateTimeDT, zeroDate, forceSet);
    Original_FileName.StaticInit(Original, "FileName", FbxStringDT, empty, forceSet);
    LastSaved = Compound(this, "LastSaved");
    LastSaved_ApplicationVendor.StaticInit(LastSaved, "ApplicationVendor", FbxStringDT, empty,
                                           forceSet);
    LastSaved_ApplicationName.StaticInit(LastSaved, "ApplicationName", FbxStringDT, empty,
                                         forceSet);
    LastSaved_ApplicationVersion.StaticInit(LastSaved, "ApplicationVersion", FbxStringDT, empty,
                                            forceSet);
    LastSaved_DateTime_GMT.StaticInit(LastSaved, "DateTime_GMT", FbxDateTimeDT, zeroDate, forceSet);
    DocumentEmbeddedUrl.StaticInit(this, "DocumentEmbeddedUrl", FbxUrlDT, empty, forceSet,
                                   notSavable);
    bool wasFound = false;
    SceneThumbnail =
        FbxProperty::Create(this, FbxReferenceObjectDT, "SceneThumbnail", "", true, &wasFound);
    // A new property, or any when forceSet is true, is made not savable. With forceSet false and
    // wasFound true that flag stays as it was, and only eStatic is set.
    if (forceSet || !wasFound) {
        SceneThumbnail.ModifyFlag(notSavable, true);
    }
    SceneThumbnail.ModifyFlag(FbxPropertyFlags::eStatic, true);
}

void FbxDocumentInfo::Clear() {
    mTitle.clear();
    mSubject.clear();
    mAuthor.clear();
    mKeywords.clear();
    mRevision.clear();
    mComment.clear();
    // Unlinking is what empties the thumbnail, since GetSceneThumbnail reads the first source
    // object of this property.
    SceneThumbnail.DisconnectAllSrcObject();
    const FbxString empty;
    const FbxDateTime zeroDate;
    // The leaves are reset one by one because the compounds hold no value. DocumentUrl,
    // SrcDocumentUrl and DocumentEmbeddedUrl are not touched here and keep what they held.
    Original_ApplicationVendor.Set(empty);
    Original_ApplicationName.Set(empty);
    Original_ApplicationVersion.Set(empty);
    Original_DateTime_GMT.Set(zeroDate);
    Original_FileName.Set(empty);
    LastSaved_ApplicationVendor.Set(empty);
    LastSaved_ApplicationName.Set(empty);
    LastSaved_ApplicationVersion.Set(empty);
    LastSaved_DateTime_GMT.Set(zeroDate);
}

}  // namespace vkfbx
