// The document part of an FBX 6.1 file: what FbxWriterFbx6::Write(document, stream) has
// written for it. One object serves one Write.
//
// Order of calls made by the writer (FileCreate has already written the file header, the
// header extension and the binary section header):
//   WriteSections()            -- "Document", "References", "Definitions", "Objects",
//                                 "Connections", "Takes", "Version5",
//   the closing null record and, in binary, the footer;
//   binary files of a scene only: the extension section's header ("FileId", "CreationTime",
//   "Creator"), WriteExtensionRecords() ("Summary"), its null record and a second footer.
// Both steps report failures through the writer's status; once it holds an error the stream
// writes nothing more and the export ends without replacing the previous file.
#pragma once

namespace vkfbx {

class FbxDocument;
class FbxIO;
class FbxWriterFbx6;

class FbxWriterFbx6Document {
public:
    // pWriter gives the status (GetStatus), the option tree (GetIOSettings, GetBoolOption),
    // the manager, the exporter and the prepared scene (GetScene).
    FbxWriterFbx6Document(FbxWriterFbx6& pWriter, FbxIO& pStream, FbxDocument& pDocument);

    // False when a section failed (the status says why).
    bool WriteSections();
    void WriteExtensionRecords();

private:
    FbxWriterFbx6& mWriter;
    FbxIO& mStream;
    FbxDocument& mDocument;
};

}  // namespace vkfbx
