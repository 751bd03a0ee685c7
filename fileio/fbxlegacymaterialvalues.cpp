/*
 * Computes flattened colours and scalars from a material's channels and factors and attaches them
 * to the material as temporary properties. The constructor picks the set by material class, each
 * value passes through the Add template, and the destructor destroys what mAdded recorded.
 */
#include "fileio/fbxlegacymaterialvalues.h"

#include "scene/shading/fbxsurfacephong.h"

namespace vkfbx {
namespace {

FbxDouble3 Scaled(const FbxDouble3& pColor, double pFactor) {
    return FbxDouble3(pColor[0] * pFactor, pColor[1] * pFactor, pColor[2] * pFactor);
}

double Mean(const FbxDouble3& pValue) {
    return (pValue[0] + pValue[1] + pValue[2]) / 3.0;
}

}  // namespace

FbxLegacyMaterialValues::FbxLegacyMaterialValues(FbxSurfaceMaterial& pMaterial)
    : mMaterial(pMaterial) {
    // Phong is tested first because it derives from Lambert; in the other order a Phong material
    // could be taken for a Lambert one and lose its specular and reflection values.
    if (pMaterial.Is<FbxSurfacePhong>()) {
        AddPhong(static_cast<const FbxSurfacePhong&>(pMaterial));
    } else if (pMaterial.Is<FbxSurfaceLambert>()) {
        const auto& lambert = static_cast<const FbxSurfaceLambert&>(pMaterial);
        AddColors(lambert);
        AddOpacity(lambert);
    }
}

FbxLegacyMaterialValues::~FbxLegacyMaterialValues() {
    for (FbxProperty& property : mAdded) {
        property.Destroy();
    }
}

void FbxLegacyMaterialValues::AddColors(const FbxSurfaceLambert& pLambert) {
    Add("Emissive", Scaled(pLambert.Emissive.Get(), pLambert.EmissiveFactor.Get()));
    Add("Ambient", Scaled(pLambert.Ambient.Get(), pLambert.AmbientFactor.Get()));
    Add("Diffuse", Scaled(pLambert.Diffuse.Get(), pLambert.DiffuseFactor.Get()));
}

void FbxLegacyMaterialValues::AddOpacity(const FbxSurfaceLambert& pLambert) {
    // A transparent colour of (0.5, 0.5, 0.5) with factor 1 gives an opacity of 0.5.
    Add("Opacity", 1.0 - Mean(pLambert.TransparentColor.Get()) * pLambert.TransparencyFactor.Get());
}

void FbxLegacyMaterialValues::AddPhong(const FbxSurfacePhong& pPhong) {
    AddColors(pPhong);
    Add("Specular", Scaled(pPhong.Specular.Get(), pPhong.SpecularFactor.Get()));
    Add("Shininess", pPhong.Shininess.Get());
    AddOpacity(pPhong);
    // The reflection factor scales each component and then the mean once more.
    const double factor = pPhong.ReflectionFactor.Get();
    // A reflection of (1, 1, 1) with factor 0.5 has a scaled mean of 0.5 and is written as 0.25.
    Add("Reflectivity", Mean(Scaled(pPhong.Reflection.Get(), factor)) * factor);
}

void FbxLegacyMaterialValues::Add(const char* pName, const FbxDouble3& pValue) {
    Add(pName, FbxDouble3DT, pValue);
}

void FbxLegacyMaterialValues::Add(const char* pName, double pValue) {
    Add(pName, FbxDoubleDT, pValue);
}

template <class T>
void FbxLegacyMaterialValues::Add(const char* pName, const FbxDataType& pType, const T& pValue) {
    bool found = false;
    FbxProperty property = FbxProperty::Create(&mMaterial, pType, pName, "", true, &found);
    // A property of that name that the material already has is the host's: it is neither
    // overwritten nor removed.
    if (found || !property.IsValid()) {
        return;
    }
    // Only properties created here are recorded, so the destructor never destroys one the material
    // already had.
    mAdded.push_back(property);
    property.Set(pValue);
}

}  // namespace vkfbx
