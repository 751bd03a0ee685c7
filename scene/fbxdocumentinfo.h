// Information about a document: where it came from, which application made and last saved
// it, and the free texts the FBX 7 writer stores as meta data.
#pragma once

#include <string>

#include "core/fbxdatetime.h"
#include "core/fbxobject.h"
#include "core/fbxproperty.h"

namespace vkfbx {

class FbxDocumentInfo : public FbxObject {
    VKFBX_OBJECT_DECLARE(FbxDocumentInfo, FbxObject)

    // The six meta-data texts, all empty at first, in the order the writer stores them
    // ("Title", "Subject", "Author", "Keywords", "Revision", "Comment").
    const std::string& GetTitle() const { return mTitle; }
    void SetTitle(std::string text) { mTitle = std::move(text); }
    const std::string& GetSubject() const { return mSubject; }
    // Kept with SetTitle and SetComment: the writers write every field of the info.
    void SetSubject(std::string text) { mSubject = std::move(text); }
    const std::string& GetAuthor() const { return mAuthor; }
    void SetAuthor(std::string text) { mAuthor = std::move(text); }
    const std::string& GetKeywords() const { return mKeywords; }
    void SetKeywords(std::string text) { mKeywords = std::move(text); }
    const std::string& GetRevision() const { return mRevision; }
    void SetRevision(std::string text) { mRevision = std::move(text); }
    const std::string& GetComment() const { return mComment; }
    void SetComment(std::string text) { mComment = std::move(text); }

    // The thumbnail object is the first source object of "SceneThumbnail"; null when none.
    FbxObject* GetSceneThumbnail() const { return SceneThumbnail.GetSrcObject(); }

    // Empties the six texts, unlinks the thumbnail and sets the texts and dates of
    // "Original" and "LastSaved" back to empty.
    void Clear();

    // Properties in creation order; every leaf is eStatic, the two compounds have no flags.
    FbxPropertyT<FbxString> DocumentUrl;     // "Url"
    FbxPropertyT<FbxString> SrcDocumentUrl;  // "Url"
    FbxProperty Original;                    // "Compound"
    FbxPropertyT<FbxString> Original_ApplicationVendor;
    FbxPropertyT<FbxString> Original_ApplicationName;
    FbxPropertyT<FbxString> Original_ApplicationVersion;
    FbxPropertyT<FbxDateTime> Original_DateTime_GMT;
    FbxPropertyT<FbxString> Original_FileName;
    FbxProperty LastSaved;  // "Compound"
    FbxPropertyT<FbxString> LastSaved_ApplicationVendor;
    FbxPropertyT<FbxString> LastSaved_ApplicationName;
    FbxPropertyT<FbxString> LastSaved_ApplicationVersion;
    FbxPropertyT<FbxDateTime> LastSaved_DateTime_GMT;
    FbxPropertyT<FbxString> DocumentEmbeddedUrl;  // "Url", not savable
    FbxProperty SceneThumbnail;                   // "object", not savable

protected:
    FbxDocumentInfo(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
    void ConstructProperties(bool forceSet) override;

private:
    std::string mTitle;
    std::string mSubject;
    std::string mAuthor;
    std::string mKeywords;
    std::string mRevision;
    std::string mComment;
};

}  // namespace vkfbx
