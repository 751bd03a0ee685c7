/*
 * Temporarily reshapes a live scene so that the FBX 6.1 form can carry it, then puts it back.
 * Prepare runs its steps in a fixed order, and a step that changes something pushes a closure that
 * reverses the change onto mUndo, the state the steps share; Restore runs those closures newest
 * first. Objects and properties made by early steps are met by the later hiding, naming and
 * excluding steps, and names are made unique last, when nothing adds further ones. The closures
 * hold pointers and references into the scene, so Restore has to run while those objects still
 * exist.
 */
#include "fileio/fbxwriterfbx6preparation.h"

#include "core/fbxasciitext.h"
#include "fileio/fbxformatprofile.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/fbxclasstable.h"
#include "core/fbxdatatypes.h"
#include "core/fbxobject.h"
#include "fileio/fbxblendshapepreparation.h"
#include "fileio/fbxsourceobjects.h"
#include "scene/animation/fbxanimcurve.h"
#include "scene/animation/fbxanimcurvenode.h"
#include "scene/animation/fbxanimlayer.h"
#include "scene/animation/fbxanimstack.h"
#include "scene/fbxglobalsettings.h"
#include "scene/fbxnode.h"
#include "scene/fbxnodeattribute.h"
#include "scene/fbxscene.h"
#include "scene/geometry/fbxblendshape.h"
#include "scene/geometry/fbxblendshapechannel.h"
#include "scene/geometry/fbxgeometry.h"
#include "scene/geometry/fbxlayer.h"
#include "scene/geometry/fbxlayerelementmaterial.h"
#include "scene/geometry/fbxlayerelementtexture.h"
#include "scene/geometry/fbxshape.h"
#include "scene/shading/fbxfiletexture.h"
#include "scene/shading/fbxvideo.h"

namespace vkfbx {
namespace {

using E = EFbxBuiltInClass;

// Derived classes count as a match too: a shape, for example, also passes as a node attribute,
// which MakeNamesUnique has to allow for. A class without a valid id matches nothing.
bool IsOf(const FbxObject& pObject, E pClass) {
    const FbxClassId classId = FbxGetBuiltInClassId(pClass);
    return classId.IsValid() && pObject.GetRuntimeClassId().Is(classId);
}

template <std::size_t N>
bool IsOfAny(const FbxObject& pObject, const std::array<E, N>& pClasses) {
    for (const E builtIn : pClasses) {
        if (IsOf(pObject, builtIn)) {
            return true;
        }
    }
    return false;
}

// The first destination (pDestinations) or source object of pObject that is of pClass.
FbxObject* FirstLinkedOf(const FbxObject& pObject, E pClass, bool pDestinations) {
    const int count = pDestinations ? pObject.GetDstObjectCount() : pObject.GetSrcObjectCount();
    for (int i = 0; i < count; ++i) {
        FbxObject* linked = pDestinations ? pObject.GetDstObject(i) : pObject.GetSrcObject(i);
        if (linked != nullptr && IsOf(*linked, pClass)) {
            return linked;
        }
    }
    return nullptr;
}

// Takes a snapshot of the scene's source objects. The steps create objects, connect them and
// change them while walking the list, which would disturb a direct walk over the connections.
std::vector<FbxObject*> MembersOf(const FbxScene& pScene) {
    std::vector<FbxObject*> members;
    members.reserve(static_cast<std::size_t>(FbxSourceObjects(pScene).GetSourceCount()));
    FbxSourceObjects(pScene).ForEach([&](FbxObject& pObject) { members.push_back(&pObject); });
    return members;
}

// Gives out names that are unique across the scene: the first object of a name keeps it,
// later ones get the name with a counter. A generated name is never one that an object of
// the scene already carries, so renaming never creates the clash it removes.
class UniqueNames {
public:
    // Needs the complete set of objects before the first NameFor call, because a generated name
    // must also avoid names of objects whose turn comes later.
    explicit UniqueNames(const std::vector<FbxObject*>& pObjects) {
        for (const FbxObject* object : pObjects) {
            mTaken.insert(object->GetName());
        }
    }

    // Expects one call per object, in order of priority. For three objects called Box, the first
    // keeps the name, the second gets Box plus the suffix and 1, the third Box plus the suffix and
    // 2.
    std::string NameFor(std::string pName) {
        if (FbxEqualsIgnoringCase(pName, "SCENE")) {
            // The 6.1 form names the root "Scene" in its connections.
            pName = FreeName(pName, mSceneCounter);
        }
        // A name fresh from the branch above is never found here, since FreeName rejects names
        // already given out. Only a repeated ordinary name takes the second branch.
        const auto given = mGiven.find(pName);
        if (given != mGiven.end()) {
            pName = FreeName(pName, given->second);
        }
        // Generated names are entered as well, each with a counter of its own starting at 0, so a
        // later request for the same name is recognised as a repeat.
        mGiven.emplace(pName, 0);
        return pName;
    }

private:
    // pBase + suffix + the next value of pCounter that gives a name nobody has.
    std::string FreeName(const std::string& pBase, int& pCounter) {
        for (;;) {
            // The counter belongs to the caller and keeps its value between calls, so the search
            // goes on from the last number tried instead of starting again at 1.
            ++pCounter;
            std::string candidate =
                pBase + FbxWriterFbx6Preparation::kUniqueSuffix + std::to_string(pCounter);
            // Both sets matter. If the scene holds Box, Box and an object already named Box plus
            // the suffix and 1, the second Box skips 1 and gets 2, and the third object keeps its
            // own name.
            if (mGiven.count(candidate) == 0 && mTaken.count(candidate) == 0) {
                return candidate;
            }
        }
    }

    std::unordered_set<std::string> mTaken;  // names the objects had before
    // Names handed out so far, each with the last number tried when it was repeated.
    std::unordered_map<std::string, int> mGiven;
    // Shared by all spellings of the reserved name: if Scene gets number 1, a following scene gets
    // number 2. Even the first such object is renamed.
    int mSceneCounter = 0;
};

}  // namespace

// Sets name and namespace together and records both old values as one undo step. The object is
// captured by reference, so it must outlive the undo list.
void FbxWriterFbx6Preparation::SetName(FbxObject& pObject, const std::string& pName,
                                       const std::string& pNameSpace) {
    // Held as string copies, because the undo step needs the old text after the object has been
    // given its new name.
    const std::string oldName = pObject.GetName();
    const std::string oldNameSpace = pObject.GetNameSpaceOnly();
    if (oldName == pName && oldNameSpace == pNameSpace) {
        return;
    }
    pObject.SetName(pName.c_str());
    pObject.SetNameSpace(pNameSpace);
    mUndo.push_back([&pObject, oldName, oldNameSpace] {
        pObject.SetName(oldName.c_str());
        pObject.SetNameSpace(oldNameSpace);
    });
}

// Does nothing when the flag already has the wanted value, so an object that was not savable
// before the write stays that way after Restore.
void FbxWriterFbx6Preparation::SetSavable(FbxObject& pObject, bool pSavable) {
    const FbxUInt flags = pObject.GetAllObjectFlags();
    if (pObject.GetObjectFlags(FbxObject::eSavable) == pSavable) {
        return;
    }
    pObject.SetObjectFlags(FbxObject::eSavable, pSavable);
    // Puts back the whole flag word as it was before the change, not just the one bit. This relies
    // on undo steps running in reverse order, so that flags set by later steps are gone first.
    mUndo.push_back([&pObject, flags] { pObject.SetAllObjectFlags(flags); });
}

// Keeps a property out of the file by its flag alone; value and connections stay untouched. A
// missing property is ignored, and one already marked is left alone so that Restore does not clear
// a mark that was there before.
void FbxWriterFbx6Preparation::ExcludeProperty(FbxObject& pObject, const char* pName) {
    FbxProperty property = pObject.FindPropertyHierarchical(pName);
    if (!property.IsValid() || property.GetFlag(FbxPropertyFlags::eNotSavable)) {
        return;
    }
    property.ModifyFlag(FbxPropertyFlags::eNotSavable, true);
    // The closure keeps the path and looks the property up again on Restore instead of holding a
    // property handle.
    mUndo.push_back([&pObject, name = std::string(pName)] {
        FbxProperty restored = pObject.FindPropertyHierarchical(name.c_str());
        restored.ModifyFlag(FbxPropertyFlags::eNotSavable, false);
    });
}

void FbxWriterFbx6Preparation::Prepare(FbxScene& pScene, const FbxFormatProfile& pProfile) {
    // Takes back an earlier preparation that is still in force, so that the steps below start from
    // the original scene and their undo steps do not pile up on old ones.
    Restore();
    // First, so that videos created here are named and have their properties excluded like the
    // others. Their destruction is then also the last thing undone, after the later steps have
    // finished with them.
    ConnectVideos(pScene);
    // Before the hiding step, which then also covers animation objects that this one adds to the
    // scene.
    ConvertShapeWeights(pScene);
    HideUnwritableObjects(pScene);
    // Before MakeNamesUnique, since the names derived here often equal the name of a node: a
    // nameless attribute of node Box becomes Box too, and is told apart only there.
    NameNamelessObjects(pScene);
    ReplaceUnsupportedProperties(pScene, pProfile);
    AssignTexturesToLayerElements(pScene);
    MakeNamesUnique(pScene);
}

// Newest first, so each undo step finds the scene as its own change left it. With an empty list
// this does nothing, so calling it twice is harmless.
void FbxWriterFbx6Preparation::Restore() {
    while (!mUndo.empty()) {
        // Taken off first: an undo step must never run twice, whatever it does.
        const std::function<void()> undo = std::move(mUndo.back());
        mUndo.pop_back();
        undo();
    }
}

namespace {

// One slot of a layer (the material slot or a texture channel), with the element in it and
// that element's reference mode and indices.
struct SavedSlot {
    FbxLayer* mLayer;
    FbxLayerElement::EType mType;
    FbxLayerElement* mElement;
    FbxLayerElement::EReferenceMode mReference;
    std::vector<int> mIndices;
};

// An empty slot is recorded with a null element; the reference mode and indices are then
// placeholders that RestoreSlot does not read.
SavedSlot SaveSlot(FbxLayer& pLayer, FbxLayerElement::EType pType) {
    SavedSlot saved{
        &pLayer, pType, pLayer.GetLayerElementOfType(pType), FbxLayerElement::eDirect, {}};
    if (saved.mElement != nullptr) {
        saved.mReference = saved.mElement->GetReferenceMode();
        const FbxLayerElementArrayTemplate<int>& indices = saved.mElement->GetIndexArray();
        saved.mIndices.assign(indices.GetData(), indices.GetData() + indices.GetCount());
    }
    return saved;
}

void RestoreSlot(const SavedSlot& pSaved) {
    // Setting a null element empties a slot that was empty before, which removes an element put
    // there since.
    pSaved.mLayer->SetLayerElementOfType(pSaved.mElement, pSaved.mType);
    if (pSaved.mElement == nullptr) {
        return;
    }
    pSaved.mElement->SetReferenceMode(pSaved.mReference);
    FbxLayerElementArrayTemplate<int>& indices = pSaved.mElement->GetIndexArray();
    // The count is set before the values, so the array has exactly the saved length whether it has
    // grown or shrunk in the meantime.
    indices.SetCount(static_cast<int>(pSaved.mIndices.size()));
    for (std::size_t i = 0; i < pSaved.mIndices.size(); ++i) {
        indices.SetAt(static_cast<int>(i), pSaved.mIndices[i]);
    }
}

}  // namespace

// Records, in one undo step, the source objects of each node and the material and texture slots of
// each geometry layer. It must run before those links and slots are changed, because it captures
// the state it finds at the call.
void FbxWriterFbx6Preparation::SaveLinkedState(FbxScene& pScene) {
    struct SavedSources {
        FbxObject* mNode;
        std::vector<FbxObject*> mSources;
    };
    std::vector<SavedSources> nodes;
    std::vector<SavedSlot> slots;
    for (FbxObject* member : MembersOf(pScene)) {
        if (IsOf(*member, E::eNode)) {
            SavedSources saved{member, {}};
            FbxSourceObjects(*member).ForEach(
                [&](FbxObject& pSource) { saved.mSources.push_back(&pSource); });
            nodes.push_back(std::move(saved));
        } else if (IsOf(*member, E::eGeometry)) {
            const auto& geometry = static_cast<const FbxGeometry&>(*member);
            for (int l = 0, layers = geometry.GetLayerCount(); l < layers; ++l) {
                FbxLayer& layer = *geometry.GetLayer(l);
                slots.push_back(SaveSlot(layer, FbxLayerElement::eMaterial));
                // Both ends of the texture range are included. The material slot lies outside the
                // loop and is saved separately above.
                for (int c = FbxLayerElement::sTypeTextureStartIndex;
                     c <= FbxLayerElement::sTypeTextureEndIndex; ++c) {
                    slots.push_back(SaveSlot(layer, static_cast<FbxLayerElement::EType>(c)));
                }
            }
        }
    }
    // The lists are moved into the closure, so it owns them; the objects, layers and elements they
    // point to still belong to the scene.
    mUndo.push_back([nodes = std::move(nodes), slots = std::move(slots)] {
        for (const SavedSources& saved : nodes) {
            // Sources that were not there at the time of saving are collected first and
            // disconnected afterwards, since disconnecting inside the walk would change the list
            // being walked.
            std::vector<FbxObject*> added;
            FbxSourceObjects(*saved.mNode).ForEach([&](FbxObject& pSource) {
                if (std::find(saved.mSources.begin(), saved.mSources.end(), &pSource) ==
                    saved.mSources.end()) {
                    added.push_back(&pSource);
                }
            });
            for (FbxObject* source : added) {
                saved.mNode->DisconnectSrcObject(source);
            }
        }
        for (const SavedSlot& saved : slots) {
            RestoreSlot(saved);
        }
    });
}

void FbxWriterFbx6Preparation::ConnectVideos(FbxScene& pScene) {
    // The videos present before the call; comparing with them afterwards shows which ones
    // ConnectVideos made, and only those are destroyed on undo.
    std::unordered_set<const FbxObject*> videos;
    for (FbxObject* member : MembersOf(pScene)) {
        if (IsOf(*member, E::eVideo)) {
            videos.insert(member);
        }
    }
    pScene.ConnectVideos();
    for (FbxObject* member : MembersOf(pScene)) {
        if (IsOf(*member, E::eVideo) && videos.count(member) == 0) {
            mUndo.push_back([member] { member->Destroy(); });
        }
    }
}

// Gives each geometry one weight property per blend shape channel, named after the channel's first
// target and holding the channel's DeformPercent, together with a copy of its weight curves.
void FbxWriterFbx6Preparation::ConvertShapeWeights(FbxScene& pScene) {
    // The weight curves go with the weights: those of the first layer of every stack, so
    // that each take keeps the weight animation of its clip.
    std::vector<FbxAnimLayer*> layers;
    for (int i = 0, count = pScene.GetSrcObjectCount<FbxAnimStack>(); i < count; ++i) {
        // A stack without layers contributes nothing.
        if (FbxAnimLayer* layer = pScene.GetSrcObject<FbxAnimStack>(i)->GetLayer(0)) {
            layers.push_back(layer);
        }
    }
    for (FbxObject* member : MembersOf(pScene)) {
        if (!IsOf(*member, E::eGeometry)) {
            continue;
        }
        auto& geometry = static_cast<FbxGeometry&>(*member);
        // The weights are paired with the "Shape" records by name, and a geometry's
        // properties are written together with those of its nodes: every channel's first
        // target gets a name of its own there for the write.
        std::vector<const FbxObject*> nodes;
        for (int n = 0, count = geometry.GetNodeCount(); n < count; ++n) {
            nodes.push_back(geometry.GetNode(n));
        }
        for (const FbxBlendShapePreparation::TargetName& rename :
             FbxBlendShapePreparation::TargetNamesApart(geometry, nodes)) {
            // Only the name changes; the shape keeps its namespace. This has to precede the loop
            // below, which reads the names back from the shapes.
            SetName(*rename.mShape, rename.mName, rename.mShape->GetNameSpaceOnly());
        }
        for (int b = 0, shapes = geometry.GetDeformerCount(FbxDeformer::eBlendShape); b < shapes;
             ++b) {
            const auto* blendShape = static_cast<const FbxBlendShape*>(
                geometry.GetDeformer(b, FbxDeformer::eBlendShape));
            for (int c = 0, channels = blendShape->GetBlendShapeChannelCount(); c < channels; ++c) {
                const FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
                // Only the first target stands for the channel; a channel without targets gets no
                // weight property.
                const FbxShape* target =
                    channel->GetTargetShapeCount() > 0 ? channel->GetTargetShape(0) : nullptr;
                if (target == nullptr) {
                    continue;
                }
                const std::string name = target->GetName();
                // The name is one no other property has (above), so this fails only when
                // the property cannot be made.
                if (!geometry.CreateShapeChannelProperties(name)) {
                    continue;
                }
                FbxProperty weight = geometry.FindProperty(name.c_str());
                weight.Set(channel->DeformPercent.Get());
                // Pushed before the curves are copied, so on Restore the curves go first and the
                // property they animate after them. The name is captured by value because the
                // shape gets its old name back later.
                mUndo.push_back([&geometry, name] {
                    FbxProperty created = geometry.FindProperty(name.c_str());
                    created.Destroy();
                });
                for (FbxAnimLayer* layer : layers) {
                    CopyWeightCurve(*layer, channel->DeformPercent, weight, name);
                }
            }
        }
    }
}

// Copies the weight curve of one layer from the channel to the new property. Without a curve in
// this layer the property keeps just its static value.
void FbxWriterFbx6Preparation::CopyWeightCurve(FbxAnimLayer& pLayer, const FbxProperty& pSource,
                                               FbxProperty& pWeight, const std::string& pName) {
    const FbxAnimCurveNode* source = pLayer.FindCurveNode(pSource);
    const FbxAnimCurve* curve = source != nullptr ? source->GetCurve(0) : nullptr;
    if (curve == nullptr) {
        return;
    }
    // The last argument asks for the curve to be created, since the property was made moments ago
    // and has none in this layer yet.
    FbxAnimCurve* copy = pWeight.GetCurve(&pLayer, pName.c_str(), nullptr, true);
    if (copy == nullptr) {
        return;
    }
    copy->CopyFrom(*curve);
    // Creating the curve also brings a curve node that links it to the property. It is looked up
    // here so that the undo step can destroy both and leave nothing behind in the layer.
    FbxAnimCurveNode* curveNode = pLayer.FindCurveNode(pWeight);
    mUndo.push_back([copy, curveNode] {
        copy->Destroy();
        if (curveNode != nullptr) {
            curveNode->Destroy();
        }
    });
}

void FbxWriterFbx6Preparation::HideUnwritableObjects(FbxScene& pScene) {
    // Blend shapes live in the geometry ("Shape" records and weight properties), animation in
    // the takes; none of them is an object of the 6.1 form.
    static constexpr std::array kHidden{E::eBlendShape,   E::eBlendShapeChannel, E::eShape,
                                        E::eAnimStack,    E::eAnimLayer,         E::eAnimCurveNode,
                                        E::eAnimCurveBase};
    for (FbxObject* object : MembersOf(pScene)) {
        // Hidden objects stay in the scene and stay connected; just their savable flag is cleared.
        if (IsOfAny(*object, kHidden)) {
            SetSavable(*object, false);
        }
    }
}

void FbxWriterFbx6Preparation::NameNamelessObjects(FbxScene& pScene) {
    // Objects are referred to by name, so a nameless one would be unreachable. The names come
    // from the node each object belongs to, as users see it.
    int attributeIndex = 0;
    for (FbxObject* object : MembersOf(pScene)) {
        const bool empty = object->GetName()[0] == '\0';
        if (IsOf(*object, E::eNodeAttribute)) {
            // Counts named attributes as well, so the number is the position among all attributes:
            // if the first is named and the second has neither name nor node, the second becomes
            // "NodeAttribute 1".
            const int index = attributeIndex++;
            if (!empty) {
                continue;
            }
            // The first node decides when an attribute is shared by several.
            const FbxNode* node = static_cast<const FbxNodeAttribute*>(object)->GetNode(0);
            SetName(*object,
                    node != nullptr ? std::string(node->GetName())
                                    : "NodeAttribute " + std::to_string(index),
                    object->GetNameSpaceOnly());
        } else if (empty && IsOf(*object, E::eDeformer)) {
            // Two steps up the connections: from the deformer to the attribute it deforms, then to
            // that attribute's node. If either is missing, the deformer stays nameless.
            const FbxObject* attribute = FirstLinkedOf(*object, E::eNodeAttribute, true);
            const FbxObject* node =
                attribute != nullptr ? FirstLinkedOf(*attribute, E::eNode, true) : nullptr;
            if (node != nullptr) {
                // On a node named Arm, a skin becomes "Skin Arm", while another deformer gets the
                // node's name behind a single space.
                const char* prefix = IsOf(*object, E::eSkin) ? "Skin " : " ";
                SetName(*object, prefix + std::string(node->GetName()), object->GetNameSpaceOnly());
            }
        } else if (empty && IsOf(*object, E::eSubDeformer)) {
            // A cluster's link is its first source node.
            if (const FbxObject* link = FirstLinkedOf(*object, E::eNode, false)) {
                // With a link named Hand the result is "Cluster Hand"; without a linked node the
                // object stays nameless.
                SetName(*object, "Cluster " + std::string(link->GetName()),
                        object->GetNameSpaceOnly());
            }
        }
    }
}

// Marks properties whose type the target format cannot express as not savable; no substitute is
// made. Marking does not alter the property list, so it can be done during the walk.
void FbxWriterFbx6Preparation::ReplaceUnsupportedProperties(FbxScene& pScene,
                                                            const FbxFormatProfile& pProfile) {
    for (FbxObject* object : MembersOf(pScene)) {
        for (FbxProperty property = object->GetFirstProperty(); property.IsValid();
             property = object->GetNextProperty(property)) {
            const EFbxType type = property.GetPropertyDataType().GetType();
            const bool compound = property.GetPropertyDataType() == FbxCompoundDT;
            // A range test over the enumeration, so it depends on the order of the EFbxType values
            // from eFbxChar to eFbxHalfFloat.
            const bool smallInteger = type >= eFbxChar && type <= eFbxHalfFloat;
            const bool newerKind = type == eFbxDouble2 || type == eFbxBlob ||
                                   type == eFbxDistance || type == eFbxDateTime;
            // Two independent switches of the profile: mCompoundProperties governs compounds and
            // the newer kinds, mSmallIntegerProperties the range above. With only the second one
            // set, a compound is left out and an eFbxChar property stays.
            if (((compound || newerKind) && !pProfile.mCompoundProperties) ||
                (smallInteger && !pProfile.mSmallIntegerProperties)) {
                // The full path is passed, because ExcludeProperty searches by hierarchical name
                // and a nested property would not be found by its short name.
                ExcludeProperty(*object, property.GetHierarchicalName().c_str());
            }
        }
        if (IsOf(*object, E::eNode)) {
            ExcludeProperty(*object, "Visibility Inheritance");
        } else if (IsOf(*object, E::eVideo)) {
            ExcludeProperty(*object, "ImageSequence");
            ExcludeProperty(*object, "ImageSequenceOffset");
        }
    }
    // Time markers travel in "Version5".
    if (FbxGlobalSettings* settings = pScene.GetGlobalSettings()) {
        const FbxProperty markers = settings->TimeMarkerProperty;
        if (markers.IsValid()) {
            // The marker property and each of its descendants are marked one by one, since the
            // flag is set on single properties.
            std::vector<std::string> names{markers.GetHierarchicalName()};
            for (FbxProperty child = markers.GetFirstDescendent(); child.IsValid();
                 child = markers.GetNextDescendent(child)) {
                names.push_back(child.GetHierarchicalName());
            }
            for (const std::string& name : names) {
                ExcludeProperty(*settings, name.c_str());
            }
        }
        ExcludeProperty(*settings, "CurrentTimeMarker");
    }
}

void FbxWriterFbx6Preparation::MakeNamesUnique(FbxScene& pScene) {
    // Class by class, so that nodes keep their names before anything else may take them.
    static constexpr std::array kRenamedClasses{
        E::eNode,    E::eNodeAttribute, E::ePose,     E::eGlobalSettings, E::eSurfaceMaterial,
        E::eTexture, E::eVideo,         E::eDeformer, E::eSubDeformer};
    const std::vector<FbxObject*> members = MembersOf(pScene);
    std::vector<FbxObject*> renamed;
    renamed.reserve(members.size());
    // The class loop is the outer one, so this list is also the order of priority: a node Box
    // keeps its name, and a material Box gets the suffix even if it comes first in the scene.
    for (const E renamedClass : kRenamedClasses) {
        for (FbxObject* object : members) {
            // Shapes are written inside their geometry under their own names.
            if (IsOf(*object, renamedClass) &&
                !(renamedClass == E::eNodeAttribute && IsOf(*object, E::eShape))) {
                renamed.push_back(object);
            }
        }
    }
    // Names are unique across all the listed classes together, not just within one class.
    UniqueNames names(renamed);
    for (FbxObject* object : renamed) {
        const std::string name = names.NameFor(object->GetName());
        // The part before the last colon becomes the namespace: a:b:Box gives a:b. A name without
        // a colon leaves the object's namespace as it was.
        const std::size_t colon = name.rfind(':');
        SetName(*object, name,
                colon != std::string::npos ? name.substr(0, colon) : object->GetNameSpaceOnly());
    }
    // Has to follow the renaming, as it copies the final names of the videos.
    PointMediaAtVideos(members);
}

void FbxWriterFbx6Preparation::PointMediaAtVideos(const std::vector<FbxObject*>& pMembers) {
    // A texture names its video in "Media" by a copy of the name taken when the two were
    // linked; a video renamed since would leave the texture naming nothing.
    for (FbxObject* object : pMembers) {
        if (!object->Is<FbxFileTexture>()) {
            continue;
        }
        auto& texture = static_cast<FbxFileTexture&>(*object);
        const FbxVideo* video = texture.GetVideo();
        if (video == nullptr) {
            continue;
        }
        // Compared with its namespace prefix included, so a change of namespace alone also updates
        // the texture.
        const std::string media = video->GetNameWithNameSpacePrefix();
        const std::string previous = texture.GetMediaName();
        if (media == previous) {
            continue;
        }
        texture.SetMediaName(media.c_str());
        // The texture's own earlier text is restored rather than worked out again from the video,
        // because the two may have differed before the write.
        mUndo.push_back([&texture, previous] { texture.SetMediaName(previous.c_str()); });
    }
}

}  // namespace vkfbx
