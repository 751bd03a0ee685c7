// What every layer element shares: its type, how its values map onto the geometry (mapping
// mode) and how they are referenced (reference mode), its name, its owner and its two arrays,
// the direct array of values and the index array into it. The words that files use for the
// types and modes live here too.
#pragma once

#include <memory>
#include <string>

#include "scene/geometry/fbxlayerelementarray.h"

namespace vkfbx {

class FbxLayerContainer;

class FbxLayerElement {
public:
    // Element types; 14 to 30 are the texture channels, each with a UV slot and a texture
    // slot in every layer.
    enum EType {
        eUnknown = 0,
        eNormal = 1,
        eBiNormal = 2,
        eTangent = 3,
        eMaterial = 4,
        ePolygonGroup = 5,
        eUV = 6,
        eVertexColor = 7,
        eSmoothing = 8,
        eVertexCrease = 9,
        eEdgeCrease = 10,
        eHole = 11,
        eUserData = 12,
        eVisibility = 13,
        eTextureDiffuse = 14,
        eTextureDiffuseFactor,
        eTextureEmissive,
        eTextureEmissiveFactor,
        eTextureAmbient,
        eTextureAmbientFactor,
        eTextureSpecular,
        eTextureSpecularFactor,
        eTextureShininess,
        eTextureNormalMap = 23,
        eTextureBump,
        eTextureTransparency,
        eTextureTransparencyFactor,
        eTextureReflection,
        eTextureReflectionFactor,
        eTextureDisplacement,
        eTextureDisplacementVector = 30,
        eTypeCount
    };

    static constexpr int sTypeNonTextureStartIndex = eNormal;
    static constexpr int sTypeNonTextureCount = eVisibility - eNormal + 1;
    static constexpr int sTypeTextureStartIndex = eTextureDiffuse;
    static constexpr int sTypeTextureEndIndex = eTextureDisplacementVector;
    static constexpr int sTypeTextureCount = sTypeTextureEndIndex - sTypeTextureStartIndex + 1;

    // The record names of the types 1 to 13 (index: type minus 1).
    static const char* const sNonTextureNames[sTypeNonTextureCount];
    // The record names of the UV sets and of the texture elements of the channels 14 to 30
    // (index: channel minus 14), and the material property each channel stands for.
    static const char* const sTextureUVNames[sTypeTextureCount];
    static const char* const sTextureNames[sTypeTextureCount];
    static const char* const sTextureChannelNames[sTypeTextureCount];

    enum EMappingMode {
        eNone = 0,
        eByControlPoint = 1,
        eByPolygonVertex = 2,
        eByPolygon = 3,
        eByEdge = 4,
        eAllSame = 5
    };
    enum EReferenceMode { eDirect = 0, eIndex = 1, eIndexToDirect = 2 };

    // The words files use: "ByVertice", "ByPolygon", ...; "NoMappingInformation" for eNone and
    // any unknown value, "Direct" for any reference value other than 1 and 2.
    static const char* GetMappingModeName(int mode);
    static const char* GetReferenceModeName(int mode);
    static bool IsTextureChannel(int type) {
        return type >= sTypeTextureStartIndex && type <= sTypeTextureEndIndex;
    }

    virtual ~FbxLayerElement();
    FbxLayerElement(const FbxLayerElement&) = delete;
    FbxLayerElement& operator=(const FbxLayerElement&) = delete;

    EType GetType() const { return mType; }
    EMappingMode GetMappingMode() const { return mMappingMode; }
    void SetMappingMode(EMappingMode mode) { mMappingMode = mode; }
    EReferenceMode GetReferenceMode() const { return mReferenceMode; }
    void SetReferenceMode(EReferenceMode mode) { mReferenceMode = mode; }
    const char* GetName() const { return mName.c_str(); }
    const std::string& GetNameString() const { return mName; }
    // Tells the owner, whose remembered lookups by name may no longer hold.
    void SetName(const char* name);
    // The container that created the element and owns it.
    FbxLayerContainer* GetOwner() const { return mOwner; }

    // The untyped arrays; the direct one is null for an element that holds no values of its
    // own, the index array always exists.
    FbxLayerElementArray* GetDirectArrayBase() const { return mDirectArray.get(); }
    FbxLayerElementArrayTemplate<int>& GetIndexArray() const { return *mIndexArray; }

protected:
    FbxLayerElement(EType type, FbxLayerContainer* owner,
                    std::unique_ptr<FbxLayerElementArray> directArray);

    // The direct array viewed as T values; throws std::runtime_error when the element has
    // none (no element of this library lacks it, so only a broken element gets there).
    template <class T>
    FbxLayerElementArrayTemplate<T>& DirectArrayAs() const {
        if (mDirectArray == nullptr) {
            ThrowMissingDirectArray();
        }
        return static_cast<FbxLayerElementArrayTemplate<T>&>(*mDirectArray);
    }

private:
    [[noreturn]] static void ThrowMissingDirectArray();

    EMappingMode mMappingMode = eNone;
    EReferenceMode mReferenceMode = eDirect;
    std::string mName;
    EType mType;
    FbxLayerContainer* mOwner;
    std::unique_ptr<FbxLayerElementArray> mDirectArray;
    std::unique_ptr<FbxLayerElementArrayTemplate<int>> mIndexArray;
};

}  // namespace vkfbx
