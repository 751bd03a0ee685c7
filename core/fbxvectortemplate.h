// Small fixed-size tuples of plain values: the storage of vector, colour and matrix
// properties. They carry no arithmetic; FbxVector4 and the matrix classes do that.
#pragma once

namespace vkfbx {

// The three templates differ only in size. Each stores its elements inline and contiguously, so
// Buffer can be read as a plain array of that many T.
template <class T>
struct FbxVectorTemplate2 {
    // The empty braces zero the elements, so a default-constructed tuple of doubles holds zeros
    // rather than indeterminate values.
    T mData[2]{};

    constexpr FbxVectorTemplate2() = default;
    constexpr FbxVectorTemplate2(T v0, T v1) : mData{v0, v1} {}

    constexpr T& operator[](int index) { return mData[index]; }
    constexpr const T& operator[](int index) const { return mData[index]; }
    constexpr T* Buffer() { return mData; }
    constexpr const T* Buffer() const { return mData; }
    // Compares element by element with T's own equality and no tolerance. For doubles, 0.0 equals
    // -0.0 and a NaN makes the tuples unequal.
    constexpr bool operator==(const FbxVectorTemplate2& other) const = default;
};

template <class T>
struct FbxVectorTemplate3 {
    T mData[3]{};

    constexpr FbxVectorTemplate3() = default;
    constexpr FbxVectorTemplate3(T v0, T v1, T v2) : mData{v0, v1, v2} {}

    // The index is not checked; it must lie in 0 to 2.
    constexpr T& operator[](int index) { return mData[index]; }
    constexpr const T& operator[](int index) const { return mData[index]; }
    constexpr T* Buffer() { return mData; }
    constexpr const T* Buffer() const { return mData; }
    constexpr bool operator==(const FbxVectorTemplate3& other) const = default;
};

// T may itself be a tuple, as in FbxDouble4x4: m[1][2] is then the third element of the second
// row, and a default-constructed matrix is all zeros, not the identity.
template <class T>
struct FbxVectorTemplate4 {
    T mData[4]{};

    constexpr FbxVectorTemplate4() = default;
    constexpr FbxVectorTemplate4(T v0, T v1, T v2, T v3) : mData{v0, v1, v2, v3} {}

    constexpr T& operator[](int index) { return mData[index]; }
    constexpr const T& operator[](int index) const { return mData[index]; }
    // For FbxDouble4x4 this points to the first row, an FbxDouble4, not to a double.
    constexpr T* Buffer() { return mData; }
    constexpr const T* Buffer() const { return mData; }
    constexpr bool operator==(const FbxVectorTemplate4& other) const = default;
};

using FbxDouble2 = FbxVectorTemplate2<double>;
using FbxDouble3 = FbxVectorTemplate3<double>;
using FbxDouble4 = FbxVectorTemplate4<double>;
// Four rows of four doubles, row 0 first.
using FbxDouble4x4 = FbxVectorTemplate4<FbxDouble4>;

}  // namespace vkfbx
