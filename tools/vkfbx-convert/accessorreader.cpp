/*
 * Turns a glTF accessor into a flat array of floats or unsigned integers. A public reader first
 * has the index and component count checked, sizes a zero-filled array, then lets one shared walk
 * hand it the address of each stored component, which it converts and puts at element * components
 * + component. The walk goes over the dense data first and the sparse data second, so a sparse
 * value replaces the dense one in the same slot. Buffer view indices and byte offsets are used as
 * they stand, so the model must have been validated before.
 */
#include "accessorreader.h"

#include <algorithm>
#include <cstring>

#include "conversionerror.h"
#include "gltfvalidation.h"

namespace vkfbxconvert {

namespace {

// Copies the bytes rather than casting the pointer, because strides and offsets may leave p
// unaligned for T and a direct read would then be undefined. The bytes are taken in the host's
// order.
template <typename T>
T Load(const unsigned char* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// glTF's normalised integers: signed values map to [-1, 1] with the most negative clamped.
float ComponentAsFloat(const unsigned char* p, int componentType, bool normalized) {
    // normalized matters to the 8 and 16 bit types; floats and 32 bit integers come through by
    // value whatever the flag says. Unsigned byte 51 gives 51 / 255 = 0.2 when normalised and 51.0
    // when not.
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return Load<float>(p);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
            float v = Load<uint8_t>(p);
            return normalized ? v / 255.0f : v;
        }
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            float v = Load<int8_t>(p);
            // Dividing by 127 makes 127 exactly 1, but takes -128 to about -1.008, hence the clamp
            // to -1.
            return normalized ? std::max(v / 127.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            float v = Load<uint16_t>(p);
            return normalized ? v / 65535.0f : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            float v = Load<int16_t>(p);
            return normalized ? std::max(v / 32767.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            // A float has 24 bits of precision, so integers above 16777216 may be rounded here;
            // ReadUnsigned keeps them exact.
            return static_cast<float>(Load<uint32_t>(p));
        case TINYGLTF_COMPONENT_TYPE_INT:
            return static_cast<float>(Load<int32_t>(p));
        default:
            return 0.0f;
    }
}

// Serves both the element values of the unsigned readers and the sparse indices. No conversion
// takes place beyond widening to 32 bits, so the full range of each unsigned type survives.
uint32_t ComponentAsUnsigned(const unsigned char* p, int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return Load<uint8_t>(p);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return Load<uint16_t>(p);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            return Load<uint32_t>(p);
        default:
            return 0;
    }
}

// Returns a reference into model, valid as long as the model's accessor list is left alone. what
// opens the error messages, so the user can tell which attribute was at fault.
const tinygltf::Accessor& CheckedAccessor(const tinygltf::Model& model, int index, int components,
                                          const std::string& what) {
    // The sign is tested before the cast, since -1 as size_t would become a huge number.
    if (index < 0 || static_cast<size_t>(index) >= model.accessors.size())
        ThrowBadInput(what + ": accessor " + std::to_string(index) + " does not exist");
    const tinygltf::Accessor& accessor = model.accessors[static_cast<size_t>(index)];
    if (ComponentCount(accessor) != components)
        ThrowBadInput(what + ": accessor " + std::to_string(index) + " has " +
                      std::to_string(ComponentCount(accessor)) + " components per element, " +
                      std::to_string(components) + " expected");
    return accessor;
}

// Calls store(element, component, bytes) for every component the accessor holds: the dense
// part from its buffer view (none: the elements stay zero) and then the sparse substitutions.
template <typename Store>
void VisitComponents(const tinygltf::Model& model, const tinygltf::Accessor& accessor,
                     const std::string& what, Store store) {
    const int components = ComponentCount(accessor);
    const size_t componentSize = static_cast<size_t>(
        tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(accessor.componentType)));
    // Step from one sparse value to the next, and also the dense step when the view gives no
    // stride.
    const size_t elementSize = AccessorElementSize(accessor);
    if (accessor.bufferView >= 0) {
        const tinygltf::BufferView& view =
            model.bufferViews[static_cast<size_t>(accessor.bufferView)];
        const unsigned char* base = model.buffers[static_cast<size_t>(view.buffer)].data.data() +
                                    view.byteOffset + accessor.byteOffset;
        // A stride of 0 means tightly packed elements. For float VEC3 data that is 12 bytes, so
        // component 1 of element 2 lies at 2 * 12 + 4 = 28; in an interleaved view with stride 32
        // it lies at 2 * 32 + 4 = 68.
        const size_t stride = view.byteStride != 0 ? view.byteStride : elementSize;
        for (size_t e = 0; e < accessor.count; ++e)
            for (int c = 0; c < components; ++c)
                store(e, c, base + e * stride + static_cast<size_t>(c) * componentSize);
    }
    if (!accessor.sparse.isSparse)
        return;
    const auto& sparse = accessor.sparse;
    // Sparse indices and values are read as tightly packed, so the view's stride plays no part
    // here.
    auto viewData = [&](int viewIndex, int offset) {
        const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(viewIndex)];
        return model.buffers[static_cast<size_t>(view.buffer)].data.data() + view.byteOffset +
               static_cast<size_t>(offset);
    };
    const unsigned char* indices = viewData(sparse.indices.bufferView, sparse.indices.byteOffset);
    const unsigned char* values = viewData(sparse.values.bufferView, sparse.values.byteOffset);
    const size_t indexSize = static_cast<size_t>(
        tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(sparse.indices.componentType)));
    for (size_t s = 0; s < static_cast<size_t>(sparse.count); ++s) {
        // The position to overwrite is itself data in the buffer, so it is checked here, before
        // store writes to the caller's array with it.
        uint32_t element =
            ComponentAsUnsigned(indices + s * indexSize, sparse.indices.componentType);
        if (element >= accessor.count)
            ThrowBadInput(what + ": sparse index " + std::to_string(element) +
                          " is out of range (the accessor has " + std::to_string(accessor.count) +
                          " elements)");
        for (int c = 0; c < components; ++c)
            store(element, c, values + s * elementSize + static_cast<size_t>(c) * componentSize);
    }
}

}  // namespace

int ComponentCount(const tinygltf::Accessor& accessor) {
    return tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor.type));
}

std::vector<float> ReadFloats(const tinygltf::Model& model, int accessorIndex, int components,
                              const std::string& what) {
    const tinygltf::Accessor& accessor = CheckedAccessor(model, accessorIndex, components, what);
    // The zeros are part of the result: an accessor without a buffer view has no dense pass, and
    // elements its sparse part does not name keep them.
    std::vector<float> values(accessor.count * static_cast<size_t>(components), 0.0f);
    const int type = accessor.componentType;
    const bool normalized = accessor.normalized;
    VisitComponents(model, accessor, what, [&](size_t e, int c, const unsigned char* p) {
        values[e * static_cast<size_t>(components) + static_cast<size_t>(c)] =
            ComponentAsFloat(p, type, normalized);
    });
    return values;
}

std::vector<uint32_t> ReadUnsignedVectors(const tinygltf::Model& model, int accessorIndex,
                                          int components, const std::string& what) {
    const tinygltf::Accessor& accessor = CheckedAccessor(model, accessorIndex, components, what);
    const int type = accessor.componentType;
    // Refused before any reading, because ComponentAsUnsigned would turn a signed or float
    // component into 0 without complaint.
    if (type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
        ThrowBadInput(what + ": accessor " + std::to_string(accessorIndex) +
                      " does not hold unsigned integers");
    std::vector<uint32_t> values(accessor.count * static_cast<size_t>(components), 0);
    // For four components per element, component 2 of element 3 lands at 3 * 4 + 2 = 14.
    VisitComponents(model, accessor, what, [&](size_t e, int c, const unsigned char* p) {
        values[e * static_cast<size_t>(components) + static_cast<size_t>(c)] =
            ComponentAsUnsigned(p, type);
    });
    return values;
}

std::vector<uint32_t> ReadUnsigned(const tinygltf::Model& model, int accessorIndex,
                                   const std::string& what) {
    return ReadUnsignedVectors(model, accessorIndex, 1, what);
}

}  // namespace vkfbxconvert
