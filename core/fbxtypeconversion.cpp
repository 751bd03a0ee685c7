/*
 * Converts a single property value between storage types and compares two values of one type,
 * working on untyped pointers plus an EFbxType tag. A copy between equal types goes straight to
 * assignment or a byte move. Otherwise a number travels through the intermediate Scalar, which is
 * read from the source type or parsed from text and then written out in the destination type.
 * Vectors, matrices, times and dates have their own smaller sets of accepted destinations. A
 * refused conversion returns false before anything is written, so the destination keeps its old
 * value.
 */
#include "core/fbxtypeconversion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "core/fbxasciitext.h"

namespace vkfbx {

namespace {

// A scalar read from its storage: integers keep their exact value (signed or unsigned),
// floating values are held as double.
struct Scalar {
    // Tells which one of i, u and d holds the value; the other two are not meaningful and must not
    // be read.
    enum EKind { eSigned, eUnsigned, eFloating } kind = eSigned;
    FbxInt64 i = 0;
    FbxUInt64 u = 0;
    double d = 0.0;

    // Integers beyond 2^53 may round here: 9007199254740993 becomes 9007199254740992. Integer
    // destinations avoid this loss because ScalarToInteger casts from i or u directly.
    double AsDouble() const {
        switch (kind) {
            case eSigned:
                return static_cast<double>(i);
            case eUnsigned:
                return static_cast<double>(u);
            case eFloating:
                break;
        }
        return d;
    }
    // Tests the stored member itself, so a fraction such as 0.25 counts as non-zero although it
    // would truncate to 0 as an integer. NaN also counts as non-zero.
    bool IsNonZero() const {
        switch (kind) {
            case eSigned:
                return i != 0;
            case eUnsigned:
                return u != 0;
            case eFloating:
                break;
        }
        return d != 0.0;
    }
};

// Relies on the order of the enumerators in EFbxType. A type added inside the range also needs a
// case in ReadScalar and WriteScalar; without one it would read as 0 and write nothing while
// FbxTypeCopy still returned true.
bool IsScalar(EFbxType type) {
    return (type >= eFbxChar && type <= eFbxDouble) || type == eFbxEnum || type == eFbxEnumM;
}

bool IsVector(EFbxType type) {
    return type >= eFbxDouble2 && type <= eFbxDouble4;
}

// Copying bytes instead of dereferencing a cast pointer puts no alignment demand on src. T must be
// trivially copyable, which is why strings and blobs are never read this way.
template <class T>
T Load(const void* src) {
    T value;
    std::memcpy(&value, src, sizeof(T));
    return value;
}

template <class T>
void Store(void* dst, T value) {
    std::memcpy(dst, &value, sizeof(T));
}

// Widens the value at src into a Scalar. A type without a case yields the default, a signed 0, so
// callers check IsScalar first.
Scalar ReadScalar(const void* src, EFbxType type) {
    Scalar s;
    switch (type) {
        case eFbxChar:
            s.i = Load<FbxChar>(src);
            break;
        case eFbxUChar:
            s.i = Load<FbxUChar>(src);
            break;
        case eFbxShort:
            s.i = Load<FbxShort>(src);
            break;
        case eFbxUShort:
            s.i = Load<FbxUShort>(src);
            break;
        case eFbxUInt:
            s.i = Load<FbxUInt>(src);
            break;
        case eFbxLongLong:
            s.i = Load<FbxLongLong>(src);
            break;
        // The one integer type kept in u, since its upper half does not fit the signed 64-bit i.
        case eFbxULongLong:
            s.kind = Scalar::eUnsigned;
            s.u = Load<FbxULongLong>(src);
            break;
        case eFbxBool:
            s.i = Load<bool>(src) ? 1 : 0;
            break;
        case eFbxInt:
        case eFbxEnum:
        case eFbxEnumM:
            s.i = Load<FbxInt>(src);
            break;
        case eFbxHalfFloat:
            s.kind = Scalar::eFloating;
            s.d = Load<FbxHalfFloat>(src).Value();
            break;
        case eFbxFloat:
            s.kind = Scalar::eFloating;
            s.d = Load<float>(src);
            break;
        case eFbxDouble:
            s.kind = Scalar::eFloating;
            s.d = Load<double>(src);
            break;
        default:
            break;
    }
    return s;
}

// A floating value truncated toward zero and clamped into the range of T. Converting an
// out-of-range floating value to an integer is undefined in C++, so the clamp is needed.
template <class T>
T FloatingToInteger(double value) {
    // NaN fails every comparison below and would reach the final cast, which is undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    const double truncated = std::trunc(value);
    constexpr double kMin = static_cast<double>(std::numeric_limits<T>::min());
    // 2^bits (or 2^(bits-1)) is exact as a double; values at or above it do not fit.
    constexpr double kLimit =
        std::numeric_limits<T>::is_signed
            ? -static_cast<double>(std::numeric_limits<T>::min())
            : 2.0 * static_cast<double>(std::numeric_limits<T>::max() / 2 + 1);
    // For unsigned T the minimum is 0, so each negative value ends here: -3.9 gives 0, while a
    // signed T gets -3.
    if (truncated <= kMin) {
        return std::numeric_limits<T>::min();
    }
    // Compares with one past the maximum because the 64-bit maxima are not exact as doubles. For
    // an 8-bit unsigned T the limit is 256, so 300.7 is truncated to 300 and clamped to 255, while
    // 255.9 passes as 255.
    if (truncated >= kLimit) {
        return std::numeric_limits<T>::max();
    }
    if constexpr (std::is_same_v<T, FbxULongLong>) {
        // Beyond the signed range the conversion goes through the upper half explicitly.
        constexpr double kTwo63 = 9223372036854775808.0;
        // Subtracting 2^63 is exact for doubles in this range and leaves a value that fits the
        // signed type; the top bit is then added back as an integer. For example, 2^63 + 2048 is
        // converted as 2048 plus 2^63.
        if (truncated >= kTwo63) {
            return static_cast<FbxULongLong>(static_cast<FbxInt64>(truncated - kTwo63)) +
                   (FbxULongLong{1} << 63);
        }
    }
    return static_cast<T>(truncated);
}

template <class T>
T ScalarToInteger(const Scalar& s) {
    switch (s.kind) {
        case Scalar::eSigned:
            return static_cast<T>(s.i);
        case Scalar::eUnsigned:
            return static_cast<T>(s.u);
        case Scalar::eFloating:
            break;
    }
    return FloatingToInteger<T>(s.d);
}

// Counterpart of ReadScalar: the destination type alone selects the conversion, whatever kind the
// Scalar has. A type without a case leaves dst untouched.
void WriteScalar(void* dst, EFbxType type, const Scalar& s) {
    switch (type) {
        case eFbxChar:
            Store(dst, ScalarToInteger<FbxChar>(s));
            break;
        case eFbxUChar:
            Store(dst, ScalarToInteger<FbxUChar>(s));
            break;
        case eFbxShort:
            Store(dst, ScalarToInteger<FbxShort>(s));
            break;
        case eFbxUShort:
            Store(dst, ScalarToInteger<FbxUShort>(s));
            break;
        case eFbxUInt:
            Store(dst, ScalarToInteger<FbxUInt>(s));
            break;
        case eFbxLongLong:
            Store(dst, ScalarToInteger<FbxLongLong>(s));
            break;
        case eFbxULongLong:
            Store(dst, ScalarToInteger<FbxULongLong>(s));
            break;
        case eFbxInt:
        case eFbxEnum:
        case eFbxEnumM:
            Store(dst, ScalarToInteger<FbxInt>(s));
            break;
        // Asks for non-zero instead of going through an integer, so 0.5 is stored as true and not
        // truncated to false.
        case eFbxBool:
            Store(dst, s.IsNonZero());
            break;
        case eFbxHalfFloat:
            Store(dst, FbxHalfFloat(static_cast<float>(s.AsDouble())));
            break;
        case eFbxFloat:
            Store(dst, static_cast<float>(s.AsDouble()));
            break;
        case eFbxDouble:
            Store(dst, s.AsDouble());
            break;
        default:
            break;
    }
}

// Writes the shortest text that reads back as the same double, independent of the locale. The
// buffer is not null-terminated, so the end pointer in the result bounds the append.
void AppendDouble(std::string& out, double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

std::string ScalarToText(const void* src, EFbxType type) {
    const Scalar s = ReadScalar(src, type);
    // ReadScalar stores a bool in i, and without this branch it would print as 1 or 0. ParseScalar
    // accepts both words, so the text converts back.
    if (type == eFbxBool) {
        return s.i ? "true" : "false";
    }
    char buffer[32];
    std::to_chars_result result{};
    switch (s.kind) {
        case Scalar::eSigned:
            result = std::to_chars(buffer, buffer + sizeof buffer, s.i);
            break;
        case Scalar::eUnsigned:
            result = std::to_chars(buffer, buffer + sizeof buffer, s.u);
            break;
        case Scalar::eFloating:
            // Half and single precision print their own shortest form, not the double's.
            if (type == eFbxDouble) {
                result = std::to_chars(buffer, buffer + sizeof buffer, s.d);
            } else {
                result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(s.d));
            }
            break;
    }
    return std::string(buffer, result.ptr);
}

// Joins the components with commas and no spaces, so 1, 2.5 and 3 give "1,2.5,3". ParseScalar does
// not accept such a list, so this text cannot be converted back to a number.
std::string DoublesToText(const double* values, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i) {
            text += ',';
        }
        AppendDouble(text, values[i]);
    }
    return text;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && FbxIsAsciiSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && FbxIsAsciiSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Parses the whole text (surrounding white space aside) as a number: an integer when it is
// one, otherwise a floating value. "true" and "false" are read as 1 and 0.
bool ParseScalar(std::string_view text, Scalar& out) {
    text = Trim(text);
    if (text.empty()) {
        return false;
    }
    // The words are matched without regard to case and stored as integers, so "TRUE" copied to a
    // double gives 1.
    const bool isTrue = FbxEqualsIgnoringCase(text, "true");
    if (isTrue || FbxEqualsIgnoringCase(text, "false")) {
        out.kind = Scalar::eSigned;
        out.i = isTrue ? 1 : 0;
        return true;
    }
    std::string_view digits = text;
    // std::from_chars rejects a leading plus sign, so it is dropped before the attempts below.
    if (digits.front() == '+') {
        digits.remove_prefix(1);
    }
    const char* end = digits.data() + digits.size();
    FbxInt64 signedValue = 0;
    // Each attempt must consume the text up to its end. For "1e3" the integer parse stops at the
    // "e" after reading 1, and only the floating attempt accepts the whole text, as 1000.
    auto result = std::from_chars(digits.data(), end, signedValue);
    if (result.ec == std::errc() && result.ptr == end) {
        out.kind = Scalar::eSigned;
        out.i = signedValue;
        return true;
    }
    // Reached by integers above the signed maximum, such as 18446744073709551615, which would lose
    // digits if they went on to the floating attempt.
    FbxUInt64 unsignedValue = 0;
    result = std::from_chars(digits.data(), end, unsignedValue);
    if (result.ec == std::errc() && result.ptr == end) {
        out.kind = Scalar::eUnsigned;
        out.u = unsignedValue;
        return true;
    }
    double floating = 0.0;
    result = std::from_chars(digits.data(), end, floating);
    // A magnitude outside the range of double, such as 1e999, reports an error here and the text
    // is refused.
    if (result.ec == std::errc() && result.ptr == end) {
        out.kind = Scalar::eFloating;
        out.d = floating;
        return true;
    }
    return false;
}

// String, blob and distance are assigned as objects, so dst must already hold a constructed object
// of that type. The remaining types are moved as raw bytes and must be valid when copied that way.
bool CopySameType(void* dst, const void* src, EFbxType type) {
    switch (type) {
        case eFbxUndefined:
            return false;
        case eFbxString:
            *static_cast<std::string*>(dst) = *static_cast<const std::string*>(src);
            return true;
        case eFbxBlob:
            *static_cast<FbxBlob*>(dst) = *static_cast<const FbxBlob*>(src);
            return true;
        case eFbxDistance:
            *static_cast<FbxDistance*>(dst) = *static_cast<const FbxDistance*>(src);
            return true;
        default:
            if (dst != src) {
                // A byte move, not memcpy, because the two ranges may overlap.
                std::memmove(dst, src, static_cast<std::size_t>(FbxTypeSizeOf(type)));
            }
            return true;
    }
}

// Assigns over the blob at dst, which must already be constructed.
void StoreBlob(void* dst, const void* bytes, int size) {
    *static_cast<FbxBlob*>(dst) = FbxBlob(bytes, static_cast<std::size_t>(size));
}

}  // namespace

// Both pointers must refer to storage matching their type tags; nothing here can verify that.
// Checks run from the source side: equal types, then scalar sources, then vectors and the matrix,
// then the remaining types.
bool FbxTypeCopy(void* dst, EFbxType dstType, const void* src, EFbxType srcType) {
    if (!dst || !src) {
        return false;
    }
    if (dstType == srcType) {
        return CopySameType(dst, src, srcType);
    }
    if (IsScalar(srcType)) {
        if (IsScalar(dstType)) {
            WriteScalar(dst, dstType, ReadScalar(src, srcType));
            return true;
        }
        // One number fills each component, so 2 becomes (2, 2, 2) in an eFbxDouble3. An
        // eFbxDouble4 destination is not accepted and ends in the false below.
        if (dstType == eFbxDouble2 || dstType == eFbxDouble3) {
            const double value = ReadScalar(src, srcType).AsDouble();
            const int count = FbxTypeComponentCount(dstType);
            double components[3] = {value, value, value};
            std::memcpy(dst, components, sizeof(double) * static_cast<std::size_t>(count));
            return true;
        }
        if (dstType == eFbxString) {
            *static_cast<std::string*>(dst) = ScalarToText(src, srcType);
            return true;
        }
        if (dstType == eFbxBlob) {
            // Stores the bytes as they lie in memory, in the machine's byte order and with the
            // size of the source type, without any numeric conversion.
            StoreBlob(dst, src, FbxTypeSizeOf(srcType));
            return true;
        }
        return false;
    }
    if (IsVector(srcType) || srcType == eFbxDouble4x4) {
        const int count = FbxTypeComponentCount(srcType);
        // Sixteen doubles hold the largest source, the 4x4 matrix.
        double components[16];
        std::memcpy(components, src, sizeof(double) * static_cast<std::size_t>(count));
        // Only the first component survives. Other scalar destinations, eFbxFloat included, are
        // refused.
        if (dstType == eFbxDouble) {
            Store(dst, components[0]);
            return true;
        }
        if (dstType == eFbxString) {
            *static_cast<std::string*>(dst) = DoublesToText(components, count);
            return true;
        }
        if (dstType == eFbxBlob) {
            StoreBlob(dst, components, count * static_cast<int>(sizeof(double)));
            return true;
        }
        // Copies just the components both sides have. From eFbxDouble2 to eFbxDouble4 the last two
        // components of dst keep their previous values; in the other direction the last two of the
        // source are dropped.
        if (IsVector(srcType) && IsVector(dstType)) {
            const int shared = std::min(count, FbxTypeComponentCount(dstType));
            std::memcpy(dst, components, sizeof(double) * static_cast<std::size_t>(shared));
            return true;
        }
        return false;
    }
    switch (srcType) {
        case eFbxTime: {
            const FbxTime time = Load<FbxTime>(src);
            if (dstType == eFbxDouble) {
                Store(dst, time.GetSecondDouble());
                return true;
            }
            // Called with default arguments, so the text depends on the process-wide time mode at
            // the moment of the copy.
            if (dstType == eFbxString) {
                *static_cast<std::string*>(dst) = time.GetTimeString();
                return true;
            }
            return false;
        }
        case eFbxString: {
            Scalar s;
            // Text converts to scalars only. The parse finishes before the write, so bad text
            // leaves dst as it was.
            if (!IsScalar(dstType) || !ParseScalar(*static_cast<const std::string*>(src), s)) {
                return false;
            }
            WriteScalar(dst, dstType, s);
            return true;
        }
        case eFbxDateTime:
            if (dstType == eFbxString) {
                *static_cast<std::string*>(dst) = Load<FbxDateTime>(src).toString();
                return true;
            }
            return false;
        default:
            return false;
    }
}

// Both values must have the given type; no conversion takes place. A null pointer makes the result
// false, even when both are null.
bool FbxTypeEqual(const void* a, const void* b, EFbxType type) {
    if (!a || !b) {
        return false;
    }
    switch (type) {
        case eFbxUndefined:
            // Values without storage (compounds) have nothing that could differ.
            return true;
        case eFbxBool:
            return Load<bool>(a) == Load<bool>(b);
        // Compares the numeric values and not the stored bits, so that zeros of either sign match.
        case eFbxHalfFloat:
            return Load<FbxHalfFloat>(a).Value() == Load<FbxHalfFloat>(b).Value();
        case eFbxFloat:
            return Load<float>(a) == Load<float>(b);
        case eFbxDouble:
        case eFbxDouble2:
        case eFbxDouble3:
        case eFbxDouble4:
        case eFbxDouble4x4: {
            // Component-wise floating comparison: -0.0 equals 0.0 and NaN equals nothing.
            const int count = FbxTypeComponentCount(type);
            for (int i = 0; i < count; ++i) {
                const double x = Load<double>(static_cast<const char*>(a) + i * sizeof(double));
                const double y = Load<double>(static_cast<const char*>(b) + i * sizeof(double));
                if (x != y) {
                    return false;
                }
            }
            return true;
        }
        case eFbxString:
            return *static_cast<const std::string*>(a) == *static_cast<const std::string*>(b);
        case eFbxBlob:
            return *static_cast<const FbxBlob*>(a) == *static_cast<const FbxBlob*>(b);
        case eFbxDistance:
            return *static_cast<const FbxDistance*>(a) == *static_cast<const FbxDistance*>(b);
        case eFbxDateTime:
            return Load<FbxDateTime>(a) == Load<FbxDateTime>(b);
        // Integers, enums and times arrive here, where equal values have equal bytes. A type
        // holding floating values, padding or pointers needs its own case above.
        default:
            return std::memcmp(a, b, static_cast<std::size_t>(FbxTypeSizeOf(type))) == 0;
    }
}

}  // namespace vkfbx
