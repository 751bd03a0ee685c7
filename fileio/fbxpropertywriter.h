// The generic property block of FBX 7 files: "Properties70" with one "P" record per property.
//
// A "P" record holds the property's hierarchical name, its type name (the data type's name for
// animatable properties, its IO name otherwise), a label (the data type's name when it differs
// from the type name), the flag letters and then the value in the form its storage type asks
// for. Objects whose type has a property template write only the properties they override.
#pragma once

#include <string>

#include "core/fbxproperty.h"
#include "core/fbxpropertyflags.h"

namespace vkfbx {

class FbxIO;
class FbxObject;

class FbxPropertyWriter {
public:
    // Largest 'R' value written at once: binary files take any 32-bit size, ASCII lines hold at
    // most this many bytes before Base64.
    static constexpr std::size_t kAsciiRawChunk = 2688;
    static constexpr std::size_t kBinaryRawChunk = 2147483647;

    explicit FbxPropertyWriter(FbxIO& pStream) : mStream(pStream) {}

    // "Properties70" for an object. With pTemplated, properties that still inherit their
    // class default and carry no lock or mute bit are left out; when nothing remains, no
    // record is written.
    void WriteObjectProperties(const FbxObject& pObject, bool pTemplated);
    // "Properties70" with every savable property below pRoot (a class root property).
    void WriteAllProperties(const FbxProperty& pRoot);
    // One "P" record; nothing for an invalid property or one flagged not savable.
    void WriteProperty(const FbxProperty& pProperty);

    // The values of a property record, after its name, type and flags, in the form its
    // storage type asks for; the FBX 6.1 "Property" record carries the same values.
    void WriteValue(const FbxProperty& pProperty);

    // "A" ("A+" when animated), "U", "H", "L" and "M" with their mask characters.
    static std::string FlagLetters(FbxPropertyFlags::EFlags pFlags);
    // The type name and label of the "P" record.
    static std::string TypeName(const FbxProperty& pProperty);
    static std::string Label(const FbxProperty& pProperty, const std::string& pTypeName);

private:
    bool IsWritten(const FbxObject* pReference, const FbxProperty& pProperty,
                   bool pTemplated) const;
    template <class T>
    void WriteWithLimits(const FbxProperty& pProperty, void (FbxIO::*pWrite)(T));
    void WriteEnum(const FbxProperty& pProperty);
    void WriteBlob(const FbxProperty& pProperty);

    FbxIO& mStream;
};

}  // namespace vkfbx
