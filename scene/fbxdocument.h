// A collection that files are written from: its members are the objects it contains, and
// it owns a document information object describing it.
#pragma once

#include "core/fbxproperty.h"
#include "scene/fbxcollection.h"

namespace vkfbx {

class FbxDocumentInfo;

class FbxDocument : public FbxCollection {
    VKFBX_OBJECT_DECLARE(FbxDocument, FbxCollection)

    static constexpr const char* sSourceObject = "SourceObject";
    static constexpr const char* sActiveAnimStackName = "ActiveAnimStackName";

    // Created with the document (libraries excepted, see FbxLibrary). The document owns it:
    // it is neither a member of the document nor registered with the manager.
    FbxDocumentInfo* GetDocumentInfo() const { return mDocumentInfo; }
    // Takes ownership of `info` (unregistering it from the manager) and destroys the
    // previous one. Null, or the current object, changes nothing.
    void SetDocumentInfo(FbxDocumentInfo* info);

    // Gives every file texture member that names an image and has no video yet a video of
    // its own (named after the texture's media name, or the texture's name when that is
    // empty) holding the texture's file names. The writers run it before writing, so each
    // image appears in the file; a second run creates no further video.
    void ConnectVideos();

    // "SourceObject" ("object", eStatic): its value is its links.
    FbxProperty SourceObject;
    // "ActiveAnimStackName" ("KString", eStatic): "".
    FbxPropertyT<FbxString> ActiveAnimStackName;

protected:
    FbxDocument(FbxManager& manager, const char* name) : FbxCollection(manager, name) {}
    void Construct(const FbxObject* cloneSource) override;
    void ConstructProperties(bool forceSet) override;
    void Destruct(bool recursive) override;
    // Whether construction gives the document an information object.
    virtual bool CreatesDocumentInfo() const { return true; }

private:
    FbxDocumentInfo* mDocumentInfo = nullptr;
};

}  // namespace vkfbx
