// The colours and scalars that older readers take from a material instead of its channel
// properties ("Emissive", "Ambient", "Diffuse", "Opacity" and for Phong materials "Specular",
// "Shininess", "Reflectivity"). Both file forms write them in the material's property block.
#pragma once

#include <vector>

#include "core/fbxproperty.h"

namespace vkfbx {

class FbxSurfaceLambert;
class FbxSurfaceMaterial;
class FbxSurfacePhong;

// Adds the values as properties of the material for its lifetime and removes them when it
// ends, also when the property block stops early, so the material leaves the write as it came
// in: a second export writes the same record. Keep it alive exactly around the property block.
class FbxLegacyMaterialValues {
public:
    explicit FbxLegacyMaterialValues(FbxSurfaceMaterial& pMaterial);
    ~FbxLegacyMaterialValues();
    FbxLegacyMaterialValues(const FbxLegacyMaterialValues&) = delete;
    FbxLegacyMaterialValues& operator=(const FbxLegacyMaterialValues&) = delete;

private:
    void AddColors(const FbxSurfaceLambert& pLambert);
    void AddOpacity(const FbxSurfaceLambert& pLambert);
    void AddPhong(const FbxSurfacePhong& pPhong);

    void Add(const char* pName, const FbxDouble3& pValue);
    void Add(const char* pName, double pValue);
    template <class T>
    void Add(const char* pName, const FbxDataType& pType, const T& pValue);

    FbxSurfaceMaterial& mMaterial;
    std::vector<FbxProperty> mAdded;
};

}  // namespace vkfbx
