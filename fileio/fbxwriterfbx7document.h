// The document part of an FBX 7 file: what FbxWriterFbx7::Write(document, stream) has written
// for it between the stream's own records. One object serves one Write.
//
// Order of calls made by the writer:
//   file header, "FBXHeaderExtension" with the stream's records,
//   WriteHeaderExtensionRecords()   -- last children of "FBXHeaderExtension" ("SceneInfo"),
//   end of "FBXHeaderExtension", binary section header ("FileId", "CreationTime", "Creator"),
//   WriteSections()                 -- "GlobalSettings" and the sections that follow it,
//   the closing null record and, in binary, the footer.
// Both steps report failures through the writer's status; once it holds an error the stream
// writes nothing more and the export ends without replacing the previous file.
#pragma once

namespace vkfbx {

class FbxDocument;
class FbxIO;
class FbxWriterFbx7;

class FbxWriterFbx7Document {
public:
    // pWriter gives the status (GetStatus), the option tree (GetIOSettings, GetBoolOption),
    // the manager, the exporter, the file version and the prepared scene (GetScene).
    FbxWriterFbx7Document(FbxWriterFbx7& pWriter, FbxIO& pStream, FbxDocument& pDocument);

    void WriteHeaderExtensionRecords();
    // False when a section failed (the status says why).
    bool WriteSections();

private:
    FbxWriterFbx7& mWriter;
    FbxIO& mStream;
    FbxDocument& mDocument;
};

}  // namespace vkfbx
