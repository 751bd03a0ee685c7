/*
 * Writes properties to the stream as a "Properties70" block with one "P" field each.
 * WriteObjectProperties filters an object's properties with IsWritten, while WriteAllProperties
 * takes every descendant of a root; both hand each property to WriteProperty. That method writes
 * name, type name, label and flag letters in this order, then WriteValue picks the stream call for
 * the data type. Most plain numbers go through WriteWithLimits, which can add a minimum and a
 * maximum. Begin and end calls on the stream must stay paired, also where a block is opened late.
 */
#include "fileio/fbxpropertywriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

#include "core/fbxasciitext.h"
#include "core/fbxdatatypes.h"
#include "core/fbxobject.h"
#include "fileio/fbxio.h"

namespace vkfbx {
namespace {

using Flags = FbxPropertyFlags;

// The lock bits of the four members start at bit 7 and the mute bits at bit 11. Both shifts must
// follow the flag enum, or the letters would name the wrong members.
constexpr std::uint32_t kLockShift = 7;   // eLockedMember0
constexpr std::uint32_t kMuteShift = 11;  // eMutedMember0

// The character after "L" or "M": the 4-bit member mask as one hexadecimal digit, or nothing
// when all four members are concerned.
void AppendMask(std::string& pLetters, std::uint32_t pMask) {
    if (pMask == 0xF) {
        return;
    }
    // Ten and above continue with letters: members 1 and 3 give mask 10 and so "a". Mask 15 has
    // already returned, so "e" is the highest digit.
    pLetters += static_cast<char>(pMask < 10 ? '0' + pMask : 'a' + (pMask - 10));
}

// A limit in the value's own type. Integer types saturate, so a limit beyond their range
// (or a NaN) never makes an undefined conversion.
template <class T>
T LimitAs(double pLimit) {
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(pLimit);
    } else {
        if (std::isnan(pLimit)) {
            return T{};
        }
        constexpr double kLowest = static_cast<double>(std::numeric_limits<T>::lowest());
        constexpr double kHighest = static_cast<double>(std::numeric_limits<T>::max());
        if (pLimit <= kLowest) {
            return std::numeric_limits<T>::lowest();
        }
        // As a double, the maximum of a 64-bit type rounds up: 2^63 - 1 becomes 2^63. A limit of
        // exactly 2^63 must therefore be caught by ">=", since it does not fit the type and the
        // cast below would be undefined.
        if (pLimit >= kHighest) {
            return std::numeric_limits<T>::max();
        }
        // The cast drops the fraction towards zero: 2.7 becomes 2 and -2.7 becomes -2.
        return static_cast<T>(pLimit);
    }
}

// Minimum and maximum of an animatable user property, in the value's type. A limit that is
// unset or infinite is written as the value itself: the field carries a number either way,
// and "inf" is no number that ASCII readers accept.
template <class T>
std::pair<T, T> UserLimits(const FbxProperty& pProperty, T pValue) {
    // Each side is decided on its own: a value of 5 with a minimum of 0 and no maximum gives the
    // pair 0 and 5.
    const bool finiteMin = pProperty.HasMinLimit() && std::isfinite(pProperty.GetMinLimit());
    const bool finiteMax = pProperty.HasMaxLimit() && std::isfinite(pProperty.GetMaxLimit());
    return {finiteMin ? LimitAs<T>(pProperty.GetMinLimit()) : pValue,
            finiteMax ? LimitAs<T>(pProperty.GetMaxLimit()) : pValue};
}

// Both flags are needed: an animatable property that is not user-defined writes its value alone.
bool HasUserLimits(const FbxProperty& pProperty) {
    return pProperty.GetFlag(Flags::eAnimatable) && pProperty.GetFlag(Flags::eUserDefined);
}

// pType must fit T, because it tells Get what kind of storage the pointer leads to.
template <class T>
T ValueOf(const FbxProperty& pProperty, EFbxType pType) {
    T value{};
    pProperty.Get(&value, pType);
    return value;
}

}  // namespace

// The letters come in a fixed order: A, +, U, H, L, M. An animated user property gives "A+U". The
// "+" only ever follows an "A", so the animated flag without the animatable one leaves no trace.
std::string FbxPropertyWriter::FlagLetters(Flags::EFlags pFlags) {
    std::string letters;
    if (pFlags & Flags::eAnimatable) {
        letters += 'A';
        if (pFlags & Flags::eAnimated) {
            letters += '+';
        }
    }
    if (pFlags & Flags::eUserDefined) {
        letters += 'U';
    }
    if (pFlags & Flags::eHidden) {
        letters += 'H';
    }
    // One locked member is enough to get here, and the mask then tells which: members 0 and 2 give
    // mask 5 and "L5", all four give a plain "L". The mute letters below work the same way.
    if (pFlags & Flags::eLockedAll) {
        letters += 'L';
        AppendMask(letters, (pFlags >> kLockShift) & 0xF);
    }
    if (pFlags & Flags::eMutedAll) {
        letters += 'M';
        AppendMask(letters, (pFlags >> kMuteShift) & 0xF);
    }
    return letters;
}

std::string FbxPropertyWriter::TypeName(const FbxProperty& pProperty) {
    const FbxDataType dataType = pProperty.GetPropertyDataType();
    // Animatable properties keep the data type's own name; the others take the name meant for
    // files, which can differ from it.
    if (pProperty.GetFlag(Flags::eAnimatable)) {
        return dataType.GetName();
    }
    return FbxGetDataTypeNameForIO(dataType);
}

std::string FbxPropertyWriter::Label(const FbxProperty& pProperty, const std::string& pTypeName) {
    const std::string_view dataTypeName = pProperty.GetPropertyDataType().GetName();
    // The label is needed only where the type name hides the data type's own name. For an
    // animatable property TypeName returned that very name, so its label is empty.
    return FbxEqualsIgnoringCase(dataTypeName, pTypeName) ? std::string()
                                                           : std::string(dataTypeName);
}

bool FbxPropertyWriter::IsWritten(const FbxObject* pReference, const FbxProperty& pProperty,
                                  bool pTemplated) const {
    const Flags::EFlags flags = pProperty.GetFlags();
    if (flags & Flags::eNotSavable) {
        return false;
    }
    // An object that takes its values from another one stores only where it differs.
    if (pReference != nullptr) {
        const FbxProperty namesake =
            pReference->FindPropertyHierarchical(pProperty.GetHierarchicalName().c_str());
        // A property that the reference lacks, or holds with another value, goes on to the
        // template test.
        if (namesake.IsValid() && pProperty.CompareValue(namesake)) {
            return false;
        }
    }
    // With pTemplated a property still at its default is left out. Locked or muted members keep it
    // in, because their flag letters would be lost together with the record.
    if (pTemplated && FbxProperty::HasDefaultValue(pProperty) &&
        (flags & (Flags::eLockedAll | Flags::eMutedAll)) == 0) {
        return false;
    }
    return true;
}

void FbxPropertyWriter::WriteObjectProperties(const FbxObject& pObject, bool pTemplated) {
    bool begun = false;
    const FbxObject* reference = pObject.GetReferenceTo();
    for (FbxProperty property = pObject.GetFirstProperty(); property.IsValid();
         property = pObject.GetNextProperty(property)) {
        if (!IsWritten(reference, property, pTemplated)) {
            continue;
        }
        // The block is opened by the first property that passes the filter, so an object with
        // nothing to store gets no empty "Properties70".
        if (!begun) {
            mStream.FieldWriteBegin("Properties70");
            mStream.FieldWriteBlockBegin();
            begun = true;
        }
        WriteProperty(property);
    }
    if (begun) {
        mStream.FieldWriteBlockEnd();
        mStream.FieldWriteEnd();
    }
}

// Unlike WriteObjectProperties, this compares with neither a reference nor defaults, and it writes
// the block even when there is nothing to put in it. The root itself is not written, only what
// lies below it.
void FbxPropertyWriter::WriteAllProperties(const FbxProperty& pRoot) {
    mStream.FieldWriteBegin("Properties70");
    mStream.FieldWriteBlockBegin();
    for (FbxProperty property = pRoot.GetFirstDescendent(); property.IsValid();
         property = pRoot.GetNextDescendent(property)) {
        WriteProperty(property);
    }
    mStream.FieldWriteBlockEnd();
    mStream.FieldWriteEnd();
}

void FbxPropertyWriter::WriteProperty(const FbxProperty& pProperty) {
    // WriteAllProperties does not filter, so properties that must not be saved are stopped here,
    // before the "P" field is begun.
    if (!pProperty.IsValid() || pProperty.GetFlag(Flags::eNotSavable)) {
        return;
    }
    const std::string typeName = TypeName(pProperty);
    mStream.FieldWriteBegin("P");
    mStream.FieldWriteS(pProperty.GetHierarchicalName());
    mStream.FieldWriteS(typeName);
    mStream.FieldWriteS(Label(pProperty, typeName));
    mStream.FieldWriteS(FlagLetters(pProperty.GetFlags()));
    // The value joins the same "P" field, so this must come before FieldWriteEnd.
    WriteValue(pProperty);
    mStream.FieldWriteEnd();
}

// The same stream call writes the value and both limits, so all three have one width in the file.
// T must be the C++ type of the property's data type, since the value is read under that type. An
// animatable user integer of 5 with limits 0 and 10 gives 5, 0, 10.
template <class T>
void FbxPropertyWriter::WriteWithLimits(const FbxProperty& pProperty, void (FbxIO::*pWrite)(T)) {
    const T value = ValueOf<T>(pProperty, pProperty.GetPropertyDataType().GetType());
    (mStream.*pWrite)(value);
    if (HasUserLimits(pProperty)) {
        const auto [minimum, maximum] = UserLimits(pProperty, value);
        (mStream.*pWrite)(minimum);
        (mStream.*pWrite)(maximum);
    }
}

void FbxPropertyWriter::WriteValue(const FbxProperty& pProperty) {
    const EFbxType type = pProperty.GetPropertyDataType().GetType();
    switch (type) {
        case eFbxUndefined:
        case eFbxReference:
            // Compounds and references carry no value; references are connections.
            break;
        case eFbxChar:
            WriteWithLimits<std::int8_t>(pProperty, &FbxIO::FieldWriteByte);
            break;
        case eFbxUChar:
            WriteWithLimits<std::uint8_t>(pProperty, &FbxIO::FieldWriteUByte);
            break;
        case eFbxShort:
            WriteWithLimits<std::int16_t>(pProperty, &FbxIO::FieldWriteShort);
            break;
        case eFbxUShort:
            WriteWithLimits<std::uint16_t>(pProperty, &FbxIO::FieldWriteUShort);
            break;
        case eFbxUInt:
            WriteWithLimits<std::uint32_t>(pProperty, &FbxIO::FieldWriteUI);
            break;
        case eFbxInt:
            WriteWithLimits<std::int32_t>(pProperty, &FbxIO::FieldWriteI);
            break;
        case eFbxLongLong:
            WriteWithLimits<std::int64_t>(pProperty, &FbxIO::FieldWriteLL);
            break;
        case eFbxULongLong:
            WriteWithLimits<std::uint64_t>(pProperty, &FbxIO::FieldWriteULL);
            break;
        case eFbxDouble:
            WriteWithLimits<double>(pProperty, &FbxIO::FieldWriteD);
            break;
        case eFbxHalfFloat: {
            // The value as a float; its limits, like every limit of a real number, as doubles.
            const float value = ValueOf<float>(pProperty, eFbxFloat);
            mStream.FieldWriteF(value);
            if (HasUserLimits(pProperty)) {
                // Widening the value first makes UserLimits work in double, so the limits keep
                // their full precision and an unset one repeats the widened value.
                const auto [minimum, maximum] = UserLimits(pProperty, static_cast<double>(value));
                mStream.FieldWriteD(minimum);
                mStream.FieldWriteD(maximum);
            }
            break;
        }
        // From this case on no limits are written, whatever the property's flags say.
        case eFbxBool:
            mStream.FieldWriteB(ValueOf<bool>(pProperty, eFbxBool));
            break;
        case eFbxFloat:
            mStream.FieldWriteF(ValueOf<float>(pProperty, eFbxFloat));
            break;
        case eFbxDouble2: {
            const auto value = ValueOf<FbxDouble2>(pProperty, eFbxDouble2);
            mStream.FieldWriteDn(value.Buffer(), 2);
            break;
        }
        case eFbxDouble3: {
            const auto value = ValueOf<FbxDouble3>(pProperty, eFbxDouble3);
            mStream.FieldWriteDn(value.Buffer(), 3);
            break;
        }
        case eFbxDouble4: {
            const auto value = ValueOf<FbxDouble4>(pProperty, eFbxDouble4);
            mStream.FieldWriteDn(value.Buffer(), 4);
            break;
        }
        case eFbxDouble4x4: {
            const auto value = ValueOf<FbxDouble4x4>(pProperty, eFbxDouble4x4);
            // One call for each row puts 16 doubles into the field, row after row.
            for (int row = 0; row < 4; ++row) {
                mStream.FieldWriteDn(value[row].Buffer(), 4);
            }
            break;
        }
        case eFbxEnum:
        case eFbxEnumM:
            WriteEnum(pProperty);
            break;
        case eFbxString:
            mStream.FieldWriteS(ValueOf<std::string>(pProperty, eFbxString));
            break;
        case eFbxTime:
            mStream.FieldWriteT(ValueOf<FbxTime>(pProperty, eFbxTime).Get());
            break;
        case eFbxBlob:
            WriteBlob(pProperty);
            break;
        // Takes two values in the field: the number as a float, then its unit as text.
        case eFbxDistance: {
            const auto value = ValueOf<FbxDistance>(pProperty, eFbxDistance);
            mStream.FieldWriteF(value.mValue);
            mStream.FieldWriteS(value.mUnit);
            break;
        }
        case eFbxDateTime:
            mStream.FieldWriteS(ValueOf<FbxDateTime>(pProperty, eFbxDateTime).toString());
            break;
    }
}

void FbxPropertyWriter::WriteEnum(const FbxProperty& pProperty) {
    std::int32_t value = 0;
    // Two enum types share this method, so the property's own type is passed instead of a fixed
    // one.
    pProperty.Get(&value, pProperty.GetPropertyDataType().GetType());
    mStream.FieldWriteI(value);
    // Built-in enums have their texts in the class; a user enum carries them in the file.
    if (pProperty.GetFlag(Flags::eUserDefined)) {
        // The texts are joined in index order: three entries "A", "B" and "C" give "A~B~C". A user
        // enum without entries still writes an empty text, so the number of values in the field
        // stays the same.
        std::string texts;
        for (int i = 0, count = pProperty.GetEnumCount(); i < count; ++i) {
            if (i > 0) {
                texts += '~';
            }
            texts += pProperty.GetEnumValue(i);
        }
        mStream.FieldWriteS(texts);
    }
}

// The size is written as a value of the "P" field itself; the bytes follow in a nested block with
// one "BinaryData" field.
void FbxPropertyWriter::WriteBlob(const FbxProperty& pProperty) {
    const auto blob = ValueOf<FbxBlob>(pProperty, eFbxBlob);
    const std::size_t size = blob.Size();
    mStream.FieldWriteI(static_cast<std::int32_t>(std::min<std::size_t>(
        size, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))));
    mStream.FieldWriteBlockBegin();
    mStream.FieldWriteBegin("BinaryData");
    // The two file forms split raw bytes into pieces of different size. The chunk is also the
    // loop's step, so neither constant may be zero.
    const std::size_t chunk = mStream.IsBinary() ? kBinaryRawChunk : kAsciiRawChunk;
    static constexpr std::uint8_t kNoBytes = 0;
    // The loop below does not run for an empty blob. This call still gives "BinaryData" one value
    // of length 0, with a pointer that is not null.
    if (size == 0) {
        mStream.FieldWriteR(&kNoBytes, 0);
    }
    for (std::size_t offset = 0; offset < size; offset += chunk) {
        // The last piece holds only what is left: two and a half chunks of data make three calls,
        // the third with half a chunk.
        mStream.FieldWriteR(blob.Access() + offset, std::min(chunk, size - offset));
    }
    // Closes from the inside out, "BinaryData" before its block. The surrounding "P" field is
    // ended by WriteProperty.
    mStream.FieldWriteEnd();
    mStream.FieldWriteBlockEnd();
}

}  // namespace vkfbx
