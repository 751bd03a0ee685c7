// The mesh class chain: control points, element placement across layers, polygon building
// with its material indices, deformers, and the node's mesh lookup.
#include "scene/geometry/fbxmesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/fbxnode.h"
#include "scene/fbxnull.h"
#include "scene/scenefixture.h"

namespace vkfbx {

// A deformer that reports itself as a skin, so that the queries by type have two kinds to
// tell apart.
class TestSkinDeformer : public FbxDeformer {
    // Ties the class to the object system with FbxDeformer as its parent; it needs the matching
    // implement macro below. The tests make instances with TestSkinDeformer::Create.
    VKFBX_OBJECT_DECLARE(TestSkinDeformer, FbxDeformer)
    EDeformerType GetDeformerType() const override { return eSkin; }

protected:
    // Protected, so outside code goes through Create and does not construct one directly.
    TestSkinDeformer(FbxManager& manager, const char* name) : FbxDeformer(manager, name) {}
};
VKFBX_OBJECT_IMPLEMENT(TestSkinDeformer);

namespace {

using E = FbxLayerElement;

// The layer numbers holding an element of the type (UV slots when isUV).
std::vector<int> LayersWith(const FbxLayerContainer& pMesh, E::EType pType, bool pIsUV = false) {
    // Filled from the lowest layer upwards, so the result can be compared with a sorted list. The
    // UV flag matters because one texture type names both a texture slot and a UV slot.
    std::vector<int> layers;
    for (int i = 0; i < pMesh.GetLayerCount(); ++i) {
        if (pMesh.GetLayer(i)->GetLayerElementOfType(pType, pIsUV) != nullptr) {
            layers.push_back(i);
        }
    }
    return layers;
}

std::vector<int> Indices(const FbxLayerElement& pElement) {
    // An array that was never filled has a null data pointer and a count of 0; null plus 0 is
    // valid in C++, so the result is simply an empty vector.
    const FbxLayerElementArrayTemplate<int>& array = pElement.GetIndexArray();
    return std::vector<int>(array.GetData(), array.GetData() + array.GetCount());
}

TEST_F(SceneTest, MeshIsANodeAttributeOfTypeMeshWithGeometryProperties) {
    FbxMesh* mesh = FbxMesh::Create(mScene, "Body");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetAttributeType(), FbxNodeAttribute::eMesh);
    EXPECT_STREQ(mesh->GetTypeName(), "Mesh");
    EXPECT_EQ(mesh->GetNameWithNameSpacePrefix(), "Geometry::Body");
    EXPECT_STREQ(FbxMesh::ClassId.GetFbxFileTypeName(true), "Geometry");
    EXPECT_TRUE(mesh->Is<FbxGeometry>() && mesh->Is<FbxGeometryBase>() &&
                mesh->Is<FbxLayerContainer>() && mesh->Is<FbxNodeAttribute>());
    // The base classes can be created too, but they leave the attribute type unknown; the mesh
    // type comes from FbxMesh.
    EXPECT_EQ(FbxGeometry::Create(mScene, "")->GetAttributeType(), FbxNodeAttribute::eUnknown);
    EXPECT_EQ(FbxLayerContainer::Create(mScene, "")->GetAttributeType(),
              FbxNodeAttribute::eUnknown);

    std::vector<std::string> names;
    // The walk ends at the first invalid property. The comparison below covers the order as well
    // as the names, so creating the properties in another order fails it.
    for (FbxProperty p = mesh->GetFirstProperty(); p.IsValid(); p = mesh->GetNextProperty(p)) {
        names.push_back(p.GetName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Color", "BBoxMin", "BBoxMax", "Primary Visibility",
                                               "Casts Shadows", "Receive Shadows"}));
    EXPECT_EQ(mesh->BBoxMax.Get(), FbxDouble3(0.0, 0.0, 0.0));
    EXPECT_TRUE(mesh->PrimaryVisibility.Get());
    EXPECT_TRUE(mesh->CastShadow.Get());
    EXPECT_TRUE(mesh->ReceiveShadow.Get());
    EXPECT_TRUE(mesh->GetPivotMatrix().IsIdentity());
}

TEST_F(SceneTest, ControlPointsAreInitialisedAsZerosAndGrowOnDemand) {
    FbxMesh* mesh = FbxMesh::Create(mScene, "");
    // Zero and negative counts both leave a mesh without points and with a null array.
    for (const int count : {0, -5}) {
        mesh->InitControlPoints(count);
        EXPECT_EQ(mesh->GetControlPointsCount(), 0) << count;
        EXPECT_EQ(mesh->GetControlPoints(), nullptr) << count;
    }
    mesh->InitControlPoints(3);
    ASSERT_EQ(mesh->GetControlPointsCount(), 3);
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(mesh->GetControlPoints()[i][c], 0.0);
        }
    }
    // GetControlPoints hands out the mesh's own storage, so a write through it is seen by
    // GetControlPointAt.
    mesh->GetControlPoints()[2] = FbxVector4(1.5, 2.0, 3.0, 0.0);
    EXPECT_EQ(mesh->GetControlPointAt(2)[0], 1.5);

    // A second initialisation starts again from zeros.
    mesh->InitControlPoints(3);
    EXPECT_EQ(mesh->GetControlPointAt(2)[0], 0.0);

    // Writing index 5 of a mesh with 3 points grows it to 6; the skipped points 3 and 4 are filled
    // with zeros.
    mesh->SetControlPointAt(FbxVector4(4.0, 5.0, 6.0, 1.0), 5);
    ASSERT_EQ(mesh->GetControlPointsCount(), 6);
    EXPECT_EQ(mesh->GetControlPointAt(4)[3], 0.0);
    EXPECT_EQ(mesh->GetControlPointAt(5)[2], 6.0);
    mesh->SetControlPointAt(FbxVector4(), -7);
    EXPECT_EQ(mesh->GetControlPointsCount(), 6);
    // Index -1 is not ignored as -7 was: it leaves the mesh without points.
    mesh->SetControlPointAt(FbxVector4(), -1);
    EXPECT_EQ(mesh->GetControlPointsCount(), 0);
}

TEST_F(SceneTest, ElementCreationFillsEveryLayerLackingTheKind) {
    FbxMesh* mesh = FbxMesh::Create(mScene, "");
    // The mesh has no layer yet, so the call makes layer 0 as well.
    FbxLayerElementNormal* normal = mesh->CreateElementNormal();
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(mesh->GetLayerCount(), 1);
    // A new element is unmapped, so the caller has to set the mapping mode, and the reference mode
    // too if the element is to be indexed.
    EXPECT_EQ(normal->GetMappingMode(), E::eNone);
    EXPECT_EQ(normal->GetReferenceMode(), E::eDirect);
    EXPECT_EQ(normal->GetOwner(), mesh);

    FbxLayerElementUV* uv0 = mesh->CreateElementUV("UV0", E::eTextureDiffuse);
    ASSERT_NE(uv0, nullptr);
    EXPECT_EQ(mesh->GetLayerCount(), 1);
    EXPECT_STREQ(uv0->GetName(), "UV0");
    EXPECT_EQ(mesh->GetLayer(0)->GetUVs(), uv0);
    // The generic UV slot and the diffuse UV slot are one.
    EXPECT_EQ(mesh->GetLayer(0)->GetLayerElementOfType(E::eUV), uv0);
    EXPECT_EQ(mesh->GetLayer(0)->GetLayerElementOfType(E::eTextureDiffuse, true), uv0);
    EXPECT_EQ(mesh->GetLayer(0)->GetLayerElementOfType(E::eTextureDiffuse, false), nullptr);

    // The diffuse UV slot of layer 0 is taken, so this set opens layer 1.
    FbxLayerElementUV* uv1 = mesh->CreateElementUV("UV1", E::eTextureDiffuse);
    ASSERT_NE(uv1, nullptr);
    EXPECT_EQ(mesh->GetLayerCount(), 2);
    EXPECT_EQ(mesh->GetLayer(1)->GetUVs(), uv1);

    // Both layers lack tangents, so one call makes two elements and returns the one in the highest
    // layer.
    FbxLayerElementTangent* tangent = mesh->CreateElementTangent();
    EXPECT_EQ(LayersWith(*mesh, E::eTangent), (std::vector<int>{0, 1}));
    EXPECT_EQ(tangent, mesh->GetLayer(1)->GetTangents());
    // The index counts the elements found from layer 0 upwards; past the last one the answer is
    // null.
    EXPECT_EQ(mesh->GetElementTangent(0), mesh->GetLayer(0)->GetTangents());
    EXPECT_EQ(mesh->GetElementTangent(1), tangent);
    EXPECT_EQ(mesh->GetElementTangent(2), nullptr);
    EXPECT_EQ(mesh->GetElementTangentCount(), 2);

    // A second element of a kind every layer has goes into a new layer.
    FbxLayerElementTangent* third = mesh->CreateElementTangent();
    EXPECT_EQ(mesh->GetLayerCount(), 3);
    EXPECT_EQ(mesh->GetLayer(2)->GetTangents(), third);
    // There are three layers now but only layer 0 has normals, so the index runs over elements and
    // not over layers.
    EXPECT_EQ(mesh->GetElementNormal(1), nullptr);
    EXPECT_EQ(mesh->GetElementNormalCount(), 1);
}

TEST_F(SceneTest, UVSetsAreFoundByNameAndNamesAreUniqueAcrossChannels) {
    FbxMesh* mesh = FbxMesh::Create(mScene, "");
    FbxLayerElementUV* diffuse = mesh->CreateElementUV("UV0", E::eTextureDiffuse);
    // The name is already taken in the diffuse channel, which also blocks it for the normal map
    // channel.
    EXPECT_EQ(mesh->CreateElementUV("UV0", E::eTextureNormalMap), nullptr);
    EXPECT_EQ(mesh->CreateElementUV("UV0", E::eTextureDiffuse), nullptr);
    // A missing name is refused, and so is a type that is not a texture channel, as in the next
    // call.
    EXPECT_EQ(mesh->CreateElementUV(nullptr, E::eTextureDiffuse), nullptr);
    EXPECT_EQ(mesh->CreateElementUV("UV9", E::eVertexColor), nullptr);
    // None of the four refused calls added a layer.
    EXPECT_EQ(mesh->GetLayerCount(), 1);

    // The first layer without a normal-map set takes it.
    FbxLayerElementUV* normalMap = mesh->CreateElementUV("UV1", E::eTextureNormalMap);
    ASSERT_NE(normalMap, nullptr);
    EXPECT_EQ(mesh->GetLayerCount(), 1);
    // GetUVs picks the slot of the channel it is given; without an argument it gives the diffuse
    // one.
    EXPECT_EQ(mesh->GetLayer(0)->GetUVs(E::eTextureNormalMap), normalMap);
    EXPECT_EQ(mesh->GetElementUV("UV0"), diffuse);
    EXPECT_EQ(mesh->GetElementUV("UV1"), normalMap);
    // The lookup respects case and wants the whole name, so neither "uv1" nor the prefix "UV"
    // finds anything.
    EXPECT_EQ(mesh->GetElementUV("uv1"), nullptr);
    EXPECT_EQ(mesh->GetElementUV("UV"), nullptr);

    // A set created when several layers lack its channel leaves unnamed, unmapped sets below.
    mesh->CreateElementUV("UV2", E::eTextureDiffuse);  // layer 1
    FbxLayerElementUV* bump = mesh->CreateElementUV("UV3", E::eTextureBump);
    EXPECT_EQ(LayersWith(*mesh, E::eTextureBump, true), (std::vector<int>{0, 1}));
    // The name goes to the set in the highest layer, which is also the one returned.
    EXPECT_EQ(mesh->GetLayer(1)->GetUVs(E::eTextureBump), bump);
    EXPECT_STREQ(mesh->GetLayer(0)->GetUVs(E::eTextureBump)->GetName(), "");
    EXPECT_EQ(mesh->GetElementUV("UV3"), bump);
    // UV0, UV1, UV2 and UV3 make four; the unnamed bump set in layer 0 is the fifth.
    EXPECT_EQ(mesh->GetElementUVCount(), 5);
    EXPECT_EQ(mesh->GetElementUVCount(E::eTextureBump), 2);
    // With a channel given, only its sets are counted, so number 1 is UV2 in layer 1.
    EXPECT_EQ(mesh->GetElementUV(1, E::eTextureDiffuse), mesh->GetLayer(1)->GetUVs());
}

TEST_F(SceneTest, MaterialIndicesFollowThePolygonsOfLayerZero) {
    struct Case {
        const char* mName;
        int mPolygonsBefore;  // polygons begun before the element exists
        int mPolygonsAfter;   // polygons begun with material 2 after it
        std::vector<int> mExpected;
    };
    // With two polygons before the element, the next BeginPolygon pads the index array with 0 for
    // each of them and then adds its own 2, giving 0, 0, 2 and later 0, 0, 2, 2, 2. If no polygon
    // follows, nothing triggers the padding and the array stays empty.
    const Case cases[] = {
        {"element first", 0, 3, {2, 2, 2}},
        {"two polygons before", 2, 3, {0, 0, 2, 2, 2}},
        {"element after the last polygon", 3, 0, {}},
    };
    for (const Case& c : cases) {
        FbxMesh* mesh = FbxMesh::Create(mScene, c.mName);
        for (int i = 0; i < c.mPolygonsBefore; ++i) {
            // Material -1 matters here: a first polygon with a material would create an element
            // itself, take the slot of layer 0 and push the one made below into layer 1.
            mesh->BeginPolygon(-1);
            mesh->EndPolygon();
        }
        FbxLayerElementMaterial* material = mesh->CreateElementMaterial();
        // The modes have to be set before the next polygon, because an unmapped element records no
        // indices.
        material->SetMappingMode(E::eByPolygon);
        material->SetReferenceMode(E::eIndexToDirect);
        for (int i = 0; i < c.mPolygonsAfter; ++i) {
            mesh->BeginPolygon(2);
            mesh->EndPolygon();
        }
        EXPECT_EQ(Indices(*material), c.mExpected) << c.mName;
        // Beginning polygons already made layer 0, and the element used its free slot instead of
        // opening another layer.
        EXPECT_EQ(mesh->GetLayerCount(), 1) << c.mName;
    }
}

TEST_F(SceneTest, FirstPolygonWithAMaterialCreatesAnUnmappedElement) {
    FbxMesh* withoutMaterial = FbxMesh::Create(mScene, "");
    // Layer 0 is made even for a polygon without a material.
    withoutMaterial->BeginPolygon(-1);
    EXPECT_EQ(withoutMaterial->GetLayerCount(), 1);
    EXPECT_EQ(withoutMaterial->GetElementMaterial(), nullptr);
    withoutMaterial->BeginPolygon(3);  // not the first polygon: nothing is created
    EXPECT_EQ(withoutMaterial->GetElementMaterial(), nullptr);

    FbxMesh* mesh = FbxMesh::Create(mScene, "");
    // Material 0 is a real index, so it creates the element just as any other would; only -1
    // stands for none here.
    mesh->BeginPolygon(0);
    FbxLayerElementMaterial* created = mesh->GetElementMaterial();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetMappingMode(), E::eNone);
    mesh->BeginPolygon(1);
    // The element was created unmapped, so neither the first polygon's material nor the second's
    // was recorded in it.
    EXPECT_TRUE(Indices(*created).empty());
    // A material element created now finds layer 0 taken and goes to a new layer, which no
    // polygon fills.
    FbxLayerElementMaterial* later = mesh->CreateElementMaterial();
    later->SetMappingMode(E::eByPolygon);
    later->SetReferenceMode(E::eIndexToDirect);
    mesh->BeginPolygon(1);
    EXPECT_EQ(mesh->GetLayer(1)->GetMaterials(), later);
    EXPECT_TRUE(Indices(*later).empty());
}

// AddTriangle takes a short way for the usual state of layer 0 and the general one for the
// rest; both must leave the mesh exactly as BeginPolygon, AddPolygon and EndPolygon do.
TEST_F(SceneTest, AddTriangleMatchesPolygonBuildingInEveryLayerState) {
    struct Case {
        const char* mName;
        bool mMaterial;            // a material element before the triangles
        E::EMappingMode mMapping;  // its modes
        E::EReferenceMode mReference;
        bool mDiffuseTexture;  // a diffuse texture element by polygon too
        int mTrianglesBefore;  // triangles added before the elements exist
    };
    const Case cases[] = {
        {"no layer", false, E::eByPolygon, E::eIndexToDirect, false, 0},
        {"material by polygon", true, E::eByPolygon, E::eIndexToDirect, false, 0},
        {"material by polygon, index", true, E::eByPolygon, E::eIndex, false, 0},
        {"material after triangles", true, E::eByPolygon, E::eIndexToDirect, false, 5},
        {"material all same", true, E::eAllSame, E::eIndexToDirect, false, 0},
        {"material direct", true, E::eByPolygon, E::eDirect, false, 0},
        {"material and diffuse texture", true, E::eByPolygon, E::eIndexToDirect, true, 0},
        {"diffuse texture only", false, E::eByPolygon, E::eIndexToDirect, true, 0},
    };
    // Enough triangles for the arrays to grow several times on the way.
    constexpr int kTriangles = 150;
    // Builds the whole mesh for one case, either with AddTriangle or with the separate calls.
    // Everything else is the same, so a difference between the two results comes from the way the
    // triangles were added.
    const auto build = [&](const Case& c, bool byTriangle) {
        FbxMesh* mesh = FbxMesh::Create(mScene, c.mName);
        const auto add = [&](int t) {
            // Runs 0, -1, 2, 3, -1, 1, 2, -1, 0 and so on, mixing triangles without a material
            // among changing indices. Triangle 0 has material 0, so even the case without elements
            // goes through the creation by the first polygon.
            const int material = t % 3 == 1 ? -1 : t % 4;
            if (byTriangle) {
                mesh->AddTriangle(material, t, t + 1, t + 2);
                return;
            }
            // The third argument is the group. It is -1 because AddTriangle takes no group to
            // compare with.
            mesh->BeginPolygon(material, -1, -1, true);
            for (int corner = t; corner < t + 3; ++corner) {
                mesh->AddPolygon(corner);
            }
            mesh->EndPolygon();
        };
        // Both loops share this counter, so the corners and materials carry on unbroken: with five
        // triangles before, the second loop goes from 5 to 149.
        int t = 0;
        for (; t < c.mTrianglesBefore; ++t) {
            add(t);
        }
        // Triangles added before have already made layer 0; without any, it has to be made here
        // because the elements are put straight into it.
        if ((c.mMaterial || c.mDiffuseTexture) && mesh->GetLayerCount() == 0) {
            mesh->CreateLayer();
        }
        if (c.mMaterial) {
            FbxLayer& layer0 = *mesh->GetLayer(0);
            // Creating through the layer puts the element into layer 0 even when the slot is
            // taken. In the case with five earlier triangles the first of them has already made an
            // element there, and CreateElementMaterial on the mesh would go to layer 1 instead.
            FbxLayerElement* material = layer0.CreateLayerElementOfType(E::eMaterial);
            material->SetMappingMode(c.mMapping);
            material->SetReferenceMode(c.mReference);
        }
        if (c.mDiffuseTexture) {
            FbxLayer& layer0 = *mesh->GetLayer(0);
            FbxLayerElement* texture = layer0.CreateLayerElementOfType(E::eTextureDiffuse);
            texture->SetMappingMode(E::eByPolygon);
            texture->SetReferenceMode(E::eIndexToDirect);
        }
        for (; t < kTriangles; ++t) {
            add(t);
        }
        return mesh;
    };
    for (const Case& c : cases) {
        const FbxMesh* expected = build(c, false);
        const FbxMesh* actual = build(c, true);
        // An assertion that stops the test, because the loop below uses the expected count to read
        // both meshes.
        ASSERT_EQ(actual->GetPolygonCount(), expected->GetPolygonCount()) << c.mName;
        for (int p = 0; p < expected->GetPolygonCount(); ++p) {
            EXPECT_EQ(actual->GetPolygonVertexIndex(p), expected->GetPolygonVertexIndex(p));
            EXPECT_EQ(actual->GetPolygonSize(p), expected->GetPolygonSize(p));
            EXPECT_EQ(actual->GetPolygonGroup(p), expected->GetPolygonGroup(p));
        }
        ASSERT_EQ(actual->GetPolygonVertexCount(), expected->GetPolygonVertexCount());
        EXPECT_EQ(
            std::vector<int>(actual->GetPolygonVertices(),
                             actual->GetPolygonVertices() + actual->GetPolygonVertexCount()),
            std::vector<int>(expected->GetPolygonVertices(),
                             expected->GetPolygonVertices() + expected->GetPolygonVertexCount()))
            << c.mName;
        ASSERT_EQ(actual->GetLayerCount(), expected->GetLayerCount()) << c.mName;
        for (const E::EType type : {E::eMaterial, E::eTextureDiffuse}) {
            const FbxLayerElement* want = expected->GetLayer(0)->GetLayerElementOfType(type);
            const FbxLayerElement* got = actual->GetLayer(0)->GetLayerElementOfType(type);
            // Both must have the element or both must lack it; after this, checking only one
            // pointer before dereferencing the two is enough.
            ASSERT_EQ(got == nullptr, want == nullptr) << c.mName;
            if (want != nullptr) {
                EXPECT_EQ(Indices(*got), Indices(*want)) << c.mName << ", type " << type;
            }
        }
    }
}

// The remembered lookups answer as the plain ones do, also after the layers, their slots or
// the names of the sets change between two questions.
TEST_F(SceneTest, RememberedLookupsFollowChangesOfTheLayers) {
    FbxMesh* mesh = FbxMesh::Create(mScene, "");
    EXPECT_EQ(mesh->RecallElementNormal(0), nullptr);
    FbxLayerElementNormal* first = mesh->CreateElementNormal();
    EXPECT_EQ(mesh->RecallElementNormal(0), first);  // a missing element was not remembered
    EXPECT_EQ(mesh->RecallElementNormal(1), nullptr);
    // Layer 0 already has normals, so this one opens layer 1 and becomes number 1.
    FbxLayerElementNormal* second = mesh->CreateElementNormal();  // layer 1
    EXPECT_EQ(mesh->RecallElementNormal(1), second);
    EXPECT_EQ(mesh->RecallElementNormal(0), first);

    // Another element put into the slot of layer 0, and the slot emptied.
    FbxLayerElement* replacement = mesh->GetLayer(0)->CreateLayerElementOfType(E::eNormal);
    // The number of layers is the same as before, so the remembered answer has to notice a change
    // of the slot itself.
    EXPECT_EQ(mesh->RecallElementNormal(0), replacement);
    mesh->GetLayer(0)->SetNormals(nullptr);
    // With the slot of layer 0 empty, the element of layer 1 moves up from number 1 to number 0.
    EXPECT_EQ(mesh->RecallElementNormal(0), second);
    EXPECT_EQ(mesh->RecallElementNormal(1), nullptr);
    // The element displaced earlier goes back into layer 0, which makes the one in layer 1 number
    // 1 again.
    mesh->GetLayer(0)->SetNormals(first);
    EXPECT_EQ(mesh->RecallElementNormal(1), second);
    // Keeps layer 0 alone, so number 1 must not be answered from memory with the element of the
    // dropped layer.
    mesh->TruncateLayers(1);
    EXPECT_EQ(mesh->RecallElementNormal(1), nullptr);

    FbxLayerElementTangent* tangent = mesh->CreateElementTangent();
    FbxLayerElementVertexColor* colors = mesh->CreateElementVertexColor();
    EXPECT_EQ(mesh->RecallElementTangent(0), tangent);
    EXPECT_EQ(mesh->RecallElementVertexColor(0), colors);
    EXPECT_EQ(mesh->RecallElementTangent(1), nullptr);
    // A negative number has no element and gives null instead of being used as a position.
    EXPECT_EQ(mesh->RecallElementVertexColor(-1), nullptr);

    // UV sets by name, remembered under the caller's number for the name.
    int spelt = 0;
    // Passes a function that spells the name instead of the name itself, so the string is built
    // only when the lookup needs it; the counter shows how often that was.
    const auto uv = [&](int key) {
        return mesh->RecallElementUV(key, [&] {
            ++spelt;
            return std::string("UV") + std::to_string(key);
        });
    };
    FbxLayerElementUV* uv0 = mesh->CreateElementUV("UV0");
    FbxLayerElementUV* uv1 = mesh->CreateElementUV("UV1", E::eTextureNormalMap);
    EXPECT_EQ(uv(0), uv0);
    EXPECT_EQ(uv(0), uv0);
    EXPECT_EQ(spelt, 1);  // the second question needed no name
    EXPECT_EQ(uv(1), uv1);
    EXPECT_EQ(uv(2), nullptr);
    // Key 0 still stands for the name "UV0", which this set no longer has, so the remembered set
    // must not be returned although it is still in its layer.
    uv0->SetName("Renamed");
    EXPECT_EQ(uv(0), nullptr);
    // The rename made the name free, so creating the set is no longer refused, and key 0 has to
    // find the new one.
    FbxLayerElementUV* again = mesh->CreateElementUV("UV0");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, uv0);
    EXPECT_EQ(uv(0), again);
    EXPECT_EQ(uv(1), uv1);
}

TEST_F(SceneTest, PolygonsRecordTheirCornersInOrder) {
    FbxMesh* mesh = FbxMesh::Create(mScene, "");
    mesh->AddPolygon(9);  // no polygon begun yet: ignored
    EXPECT_EQ(mesh->GetPolygonVertexCount(), 0);
    // The sizes 3, 3 and 4 give the starts 0, 3 and 6 and a total of 10 corners.
    const std::vector<std::vector<int>> polygons = {{0, 1, 2}, {2, 1, 3}, {4, 5, 6, 7}};
    for (const auto& corners : polygons) {
        mesh->BeginPolygon(-1, -1, 5);
        for (const int corner : corners) {
            mesh->AddPolygon(corner);
        }
        mesh->EndPolygon();
    }
    ASSERT_EQ(mesh->GetPolygonCount(), 3);
    EXPECT_EQ(mesh->GetPolygonVertexIndex(0), 0);
    EXPECT_EQ(mesh->GetPolygonVertexIndex(1), 3);
    EXPECT_EQ(mesh->GetPolygonVertexIndex(2), 6);
    // The start just past the last polygon is -1 and not the total of 10, so it cannot be used as
    // an end marker.
    EXPECT_EQ(mesh->GetPolygonVertexIndex(3), -1);
    EXPECT_EQ(mesh->GetPolygonVertexIndex(-1), -1);
    EXPECT_EQ(mesh->GetPolygonSize(2), 4);
    EXPECT_EQ(mesh->GetPolygonGroup(1), 5);
    EXPECT_EQ(mesh->GetPolygonVertex(1, 2), 3);
    // Polygon 1 has corners 0 to 2. Asking for corner 3 gives -1 and does not run on into polygon
    // 2, whose first corner is 4.
    EXPECT_EQ(mesh->GetPolygonVertex(1, 3), -1);
    EXPECT_EQ(std::vector<int>(mesh->GetPolygonVertices(), mesh->GetPolygonVertices() + 10),
              (std::vector<int>{0, 1, 2, 2, 1, 3, 4, 5, 6, 7}));
    // Building polygons makes no edges.
    EXPECT_EQ(mesh->GetMeshEdgeCount(), 0);
}

// The mesh keeps no table of polygon starts while every polygon but the last is a triangle,
// and no table of groups while no polygon has one; every mix of polygon kinds must still read
// back as the polygons sent, whichever way (AddTriangle or BeginPolygon and AddPolygon) and in
// whichever order they came, with and without a material element taking an index each.
TEST_F(SceneTest, PolygonsReadBackAsSentInEveryMixOfSizesAndGroups) {
    // What was sent to the mesh, kept apart from it as the reference for reading back.
    struct Polygon {
        std::vector<int> mCorners;
        int mGroup = -1;
        int mMaterial = 0;
    };
    // One step: 'T' a triangle by AddTriangle; 'P' a polygon by BeginPolygon and AddPolygon
    // (any corner count, 0 included); 'X' one more corner for the last polygon.
    struct Step {
        char mKind;
        std::vector<int> mCorners;
        int mGroup = -1;
    };
    // The two triangles have different corners, and the second runs backwards, so mixed up
    // polygons or a changed corner order show.
    const Step t{'T', {0, 1, 2}}, t2{'T', {3, 2, 1}};
    // In the case of the grown triangle the sizes become 3, 4 and 4, so the starts are 0, 3 and 7
    // and no longer multiples of 3. With two corners first, the sizes 2, 3 and 3 give the starts
    // 0, 2 and 5, although the polygons after the first are plain triangles.
    const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
        {"triangles only", {t, t2, {'P', {1, 2, 3}}, t}},
        {"a quad between triangles", {t, t2, {'P', {0, 1, 2, 3}}, t, t2}},
        {"an empty polygon", {t, {'P', {}}, t2, {'P', {}}}},
        {"a group after ungrouped triangles", {t, t2, {'P', {1, 2, 3}, 4}, t, {'P', {0, 1}, -1}}},
        {"a triangle after a last polygon of two corners", {{'P', {0, 1}}, t, t2}},
        {"a triangle grown by one corner", {t, t2, {'X', {5}}, t, {'X', {6}}}},
        {"a quad first", {{'P', {3, 2, 1, 0}, 2}, t, t2}},
    };
    for (const bool withMaterials : {false, true}) {
        for (const auto& [name, steps] : cases) {
            const std::string label = std::string(name) + (withMaterials ? ", materials" : "");
            FbxMesh* mesh = FbxMesh::Create(mScene, "");
            // Eight points cover the corner numbers used by the cases, the highest of which is 6.
            mesh->InitControlPoints(8);
            FbxLayerElementMaterial* materials = nullptr;
            if (withMaterials) {
                // Made and mapped before the first polygon, so it sits in layer 0 and takes an
                // index from each polygon without any padding.
                materials = mesh->CreateElementMaterial();
                materials->SetMappingMode(E::eByPolygon);
                materials->SetReferenceMode(E::eIndexToDirect);
            }
            std::vector<Polygon> sent;
            for (const Step& step : steps) {
                // Cycles through 0, 1 and 2 by the number of polygons sent, not by the step, since
                // an 'X' step adds no polygon.
                const int material = static_cast<int>(sent.size()) % 3;
                if (step.mKind == 'T') {
                    mesh->AddTriangle(material, step.mCorners[0], step.mCorners[1],
                                      step.mCorners[2]);
                    // AddTriangle takes no group, so the triangle must read back as ungrouped.
                    sent.push_back({step.mCorners, -1, material});
                } else if (step.mKind == 'P') {
                    // With no corners the loop below does nothing, but the polygon still counts:
                    // its size is 0 and the next polygon has the same start.
                    mesh->BeginPolygon(material, -1, step.mGroup);
                    for (const int corner : step.mCorners) {
                        mesh->AddPolygon(corner);
                    }
                    mesh->EndPolygon();
                    sent.push_back({step.mCorners, step.mGroup, material});
                } else {
                    // The last polygon has already been ended, yet a further corner still joins
                    // it. An 'X' step therefore needs a polygon before it.
                    mesh->AddPolygon(step.mCorners[0]);
                    sent.back().mCorners.push_back(step.mCorners[0]);
                }
            }
            ASSERT_EQ(mesh->GetPolygonCount(), static_cast<int>(sent.size())) << label;
            std::vector<int> corners;
            for (int p = 0; p < static_cast<int>(sent.size()); ++p) {
                const Polygon& polygon = sent[static_cast<std::size_t>(p)];
                const int size = static_cast<int>(polygon.mCorners.size());
                // The list holds the corners of the earlier polygons only at this point, so its
                // length is where this polygon must start.
                EXPECT_EQ(mesh->GetPolygonVertexIndex(p), static_cast<int>(corners.size()))
                    << label << ", polygon " << p;
                EXPECT_EQ(mesh->GetPolygonSize(p), size) << label << ", polygon " << p;
                EXPECT_EQ(mesh->GetPolygonGroup(p), polygon.mGroup) << label << ", polygon " << p;
                for (int c = 0; c < size; ++c) {
                    EXPECT_EQ(mesh->GetPolygonVertex(p, c),
                              polygon.mCorners[static_cast<std::size_t>(c)])
                        << label << ", polygon " << p << ", corner " << c;
                }
                // For a polygon in the middle the next place in the flat corner list belongs to
                // its successor, so the size has to bound the read.
                EXPECT_EQ(mesh->GetPolygonVertex(p, size), -1) << label << ", polygon " << p;
                corners.insert(corners.end(), polygon.mCorners.begin(), polygon.mCorners.end());
            }
            const int count = mesh->GetPolygonCount();
            // The polygon count itself is already out of range; size, group and start all answer
            // -1 there.
            EXPECT_EQ(mesh->GetPolygonSize(count), -1) << label;
            EXPECT_EQ(mesh->GetPolygonGroup(count), -1) << label;
            EXPECT_EQ(mesh->GetPolygonVertexIndex(count), -1) << label;
            ASSERT_EQ(mesh->GetPolygonVertexCount(), static_cast<int>(corners.size())) << label;
            if (!corners.empty()) {
                EXPECT_EQ(std::vector<int>(mesh->GetPolygonVertices(),
                                           mesh->GetPolygonVertices() + corners.size()),
                          corners)
                    << label;
            }
            if (materials != nullptr) {
                std::vector<int> expected;
                // One index for each polygon, whatever its size; a corner added later must not add
                // another.
                for (const Polygon& polygon : sent) {
                    expected.push_back(polygon.mMaterial);
                }
                EXPECT_EQ(Indices(*materials), expected) << label;
            }
        }
    }
}

TEST_F(SceneTest, CornerUVIndicesReachAnIndexedDiffuseSet) {
    FbxMesh* mesh = FbxMesh::Create(mScene, "");
    mesh->BeginPolygon();
    mesh->AddPolygon(0, 4);  // creates the diffuse set of layer 0, which is not indexed yet
    FbxLayerElementUV* uv = mesh->GetLayer(0)->GetUVs();
    ASSERT_NE(uv, nullptr);
    EXPECT_TRUE(Indices(*uv).empty());
    // Once the set is mapped by corner and indexed, the corners that follow are recorded in it.
    uv->SetMappingMode(E::eByPolygonVertex);
    uv->SetReferenceMode(E::eIndexToDirect);
    mesh->AddPolygon(1, 7);
    mesh->AddPolygon(2);
    // The 4 of the first corner was lost because the set had no mapping then. The second corner
    // fills that place with 0 and puts 7 after it, and the third, without a UV index, adds
    // nothing.
    EXPECT_EQ(Indices(*uv), (std::vector<int>{0, 7}));
}

TEST_F(SceneTest, NormalsAreCopiedWithTheirModes) {
    FbxMesh* source = FbxMesh::Create(mScene, "");
    FbxLayerElementNormal* normals = source->CreateElementNormal();
    normals->SetMappingMode(E::eByPolygonVertex);
    normals->SetReferenceMode(E::eIndexToDirect);
    normals->GetDirectArray().Add(FbxVector4(0.0, 0.0, 1.0, 0.0));
    normals->GetDirectArray().Add(FbxVector4(0.0, 1.0, 0.0, 0.0));
    // The indices run against the order of the direct array, so a copy that resolved or reordered
    // them would not match.
    normals->GetIndexArray().Add(1);
    normals->GetIndexArray().Add(0);

    FbxMesh* target = FbxMesh::Create(mScene, "");
    // A null source does nothing, and neither does the source without normals below: the target
    // does not even get an empty layer.
    target->InitNormals(nullptr);
    EXPECT_EQ(target->GetLayerCount(), 0);
    target->InitNormals(FbxMesh::Create(mScene, ""));  // a source without normals
    EXPECT_EQ(target->GetLayerCount(), 0);
    target->InitNormals(source);
    FbxLayerElementNormal* copy = target->GetElementNormal();
    ASSERT_NE(copy, nullptr);
    // The target gets an element of its own and does not share the one of the source.
    EXPECT_NE(copy, normals);
    EXPECT_EQ(copy->GetMappingMode(), E::eByPolygonVertex);
    EXPECT_EQ(copy->GetReferenceMode(), E::eIndexToDirect);
    ASSERT_EQ(copy->GetDirectArray().GetCount(), 2);
    EXPECT_EQ(copy->GetDirectArray().GetAt(1)[1], 1.0);
    EXPECT_EQ(Indices(*copy), (std::vector<int>{1, 0}));
}

TEST_F(SceneTest, DeformersAreCountedAndFoundByType) {
    FbxMesh* mesh = FbxMesh::Create(mScene, "");
    // A null deformer is refused with -1; otherwise the call returns the new deformer's position
    // among all deformers.
    EXPECT_EQ(mesh->AddDeformer(nullptr), -1);
    FbxDeformer* plain = FbxDeformer::Create(mScene, "Plain");
    FbxDeformer* skin0 = TestSkinDeformer::Create(mScene, "Skin0");
    FbxDeformer* skin1 = TestSkinDeformer::Create(mScene, "Skin1");
    EXPECT_EQ(mesh->AddDeformer(skin0), 0);
    // The plain deformer goes between the two skins so that the two ways of counting differ: Skin1
    // is number 2 overall but number 1 among the skins.
    EXPECT_EQ(mesh->AddDeformer(plain), 1);
    EXPECT_EQ(mesh->AddDeformer(skin1), 2);
    EXPECT_EQ(mesh->GetDeformerCount(), 3);
    EXPECT_EQ(mesh->GetDeformerCount(FbxDeformer::eSkin), 2);
    EXPECT_EQ(mesh->GetDeformerCount(FbxDeformer::eBlendShape), 0);
    EXPECT_EQ(mesh->GetDeformer(1, FbxDeformer::eSkin), skin1);
    EXPECT_EQ(mesh->GetDeformer(1), plain);
    FbxStatus status;
    // There are only skins 0 and 1. The status is optional, as the calls above show, and receives
    // the reason for the null result.
    EXPECT_EQ(mesh->GetDeformer(2, FbxDeformer::eSkin, &status), nullptr);
    EXPECT_EQ(status.GetCode(), FbxStatus::eIndexOutOfRange);
    EXPECT_STREQ(status.GetErrorString(), "Cannot retrieve deformer");
    FbxStatus channelStatus;
    // There is no blend shape to look in, so the property that comes back is invalid and the
    // status holds the same code as above.
    EXPECT_FALSE(mesh->GetShapeChannelProperty(0, 0, &channelStatus).IsValid());
    EXPECT_EQ(channelStatus.GetCode(), FbxStatus::eIndexOutOfRange);
    // Other sources of the mesh are not deformers.
    mesh->ConnectSrcObject(FbxNull::Create(mScene, ""));
    EXPECT_EQ(mesh->GetDeformerCount(), 3);
}

TEST_F(SceneTest, NodeFindsItsMeshAmongItsAttributes) {
    FbxNode* node = FbxNode::Create(mScene, "Body");
    EXPECT_EQ(node->GetMesh(), nullptr);
    FbxMesh* mesh = FbxMesh::Create(mScene, "Body");
    node->SetNodeAttribute(mesh);
    EXPECT_EQ(node->GetMesh(), mesh);
    EXPECT_EQ(node->GetGeometry(), mesh);
    // The type name of the node is the one its attribute reports.
    EXPECT_STREQ(node->GetTypeName(), "Mesh");
    EXPECT_TRUE(node->GetTypeFlags().empty());

    FbxNode* other = FbxNode::Create(mScene, "Other");
    other->SetNodeAttribute(FbxNull::Create(mScene, ""));
    // The null was set first and stays the default, since adding an attribute does not replace it.
    // The same mesh now belongs to two nodes.
    other->AddNodeAttribute(mesh);
    EXPECT_EQ(other->GetMesh(), mesh);         // searched among all attributes
    EXPECT_EQ(other->GetGeometry(), nullptr);  // the default attribute is the null
}

}  // namespace
}  // namespace vkfbx
