// A skinned, morphed character built through the C calls as a host builds it, written to
// every FBX 7 version in both encodings and read back with the project's record reader: the
// clusters, their bind matrices and weights per control point, the blend shape channels and
// their targets as offsets, 7.1's targets inside the mesh, and exports that repeat. The files
// are also left, with the expected scene beside each, for the importer checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "VelkorFBXNative.h"
#include "api/vkfbxcontext.h"
#include "core/fbxamatrix.h"
#include "fbxreader.h"
#include "fileio/fbxcreationtime.h"
#include "fileio/fbxexporter.h"
#include "scratchfolder.h"

namespace vkfbx {
namespace {

using reader::Record;
using testing::ScratchFolder;

// Ring r holds the points 12r to 12r + 11 at height 2r, so the 300 points span the heights 0 to
// 48. MakeCharacter picks points by this rule: 21 * kSegments + s is point s of ring 21, and a
// change of the ring or segment count moves the targets with it.
constexpr int kRings = 25;
constexpr int kSegments = 12;
constexpr int kPointCount = kRings * kSegments;
constexpr double kPi = 3.14159265358979323846;

// One export format of the tables below. Index 0 is FBX 6.1, which only some tests add to their
// list, and index 1 is 7.1, the version the checks treat as the legacy form.
struct Version {
    int mIndex;  // of VkFbxInitializeContext
    bool mAscii;
    const char* mLabel;
};

// FBX 7 only: the helpers that read the files back expect an id before the name and the type in
// each object record. Tests that also cover 6.1 copy this table and append two entries with index
// 0.
const Version kVersions[] = {
    {1, false, "7100_bin"},  {1, true, "7100_ascii"}, {2, false, "7200_bin"},
    {2, true, "7200_ascii"}, {3, false, "7300_bin"},  {3, true, "7300_ascii"},
    {4, false, "7400_bin"},  {4, true, "7400_ascii"}, {5, false, "7500_bin"},
    {5, true, "7500_ascii"},
};

struct Frame {
    const char* mName;
    // A parent has to stand before its children in kFrames. MakeCharacter reads the parent's
    // global matrix and BuildCharacter the parent's node while they walk the table once from the
    // top.
    int mParent;  // index into the frames, -1 for the scene root
    float mT[3], mR[3], mS[3];
    bool mBone;
};

// Rig (a plain frame) with a chain of bones and the mesh frame Body beside them.
const Frame kFrames[] = {
    {"Rig", -1, {0, 0, 2}, {0, 0, 0}, {1, 1, 1}, false},
    {"Hips", 0, {0, 10, 0}, {0, 0, 0}, {1, 1, 1}, true},
    {"Spine", 1, {0, 15, 0}, {5, 0, 0}, {1, 1, 1}, true},
    {"Chest", 2, {0, 15, 0}, {0, 10, 0}, {1, 1, 1}, true},
    {"Head", 3, {0, 12, 0}, {-5, 0, 0}, {1, 1, 1}, true},
    {"Body", 0, {0, 1, 0}, {0, 15, 0}, {1, 1, 1}, false},
};
// The position of Body in kFrames. A frame inserted before it shifts this number, and also the
// parent numbers and the entries of kBoneFrames.
constexpr int kBodyFrame = 5;
// The host's bone numbers: slot 2 is a bone the host has but no frame for.
const int kBoneFrames[] = {1, 2, -1, 3, 4};
// Must match the number of entries in kBoneFrames and in the bone heights of MakeCharacter, since
// the loops over host bones index both tables up to this count.
constexpr int kBoneCount = 5;

// One vertex of a target as the host sends it: the position is where the point ends up, not how
// far it moves. Without mSetNormal the normal is not sent at all, and the file must then hold a
// zero normal difference for the point.
struct Move {
    int mPoint;
    float mPosition[3];
    float mNormal[3];
    bool mSetNormal;
};

// The list order carries meaning: a target without a channel name belongs to the nearest named one
// before it, so the first target of a list has to name its channel.
struct Target {
    const char* mChannel;  // null: another target of the channel before
    const char* mName;
    float mFullWeight;
    std::vector<Move> mMoves;
};

// What the host sends, and so what the files must hold.
struct Character {
    std::vector<float> mPoints;   // x, y, z per control point
    std::vector<float> mNormals;  // x, y, z per control point
    std::vector<int> mTriangles;  // three control points each
    // Weights per host bone: (control point, weight), in the order sent.
    std::vector<std::vector<std::pair<int, float>>> mWeights;
    // Sixteen floats per host bone in the order of FbxAMatrix::Buffer(). The slot of the bone
    // without frame is filled too, but no cluster is made from it.
    float mBoneMatrices[kBoneCount][16];
    // Kept in double beside the float bone matrices, because CheckClusters compares TransformLink
    // with these values.
    FbxAMatrix mGlobals[std::size(kFrames)];
    std::vector<Target> mTargets;
};

// The frame's matrix relative to its parent, built from the same three triples that BuildCharacter
// passes to the export call, so the expectation and the scene share one source.
FbxAMatrix Local(const Frame& pFrame) {
    return FbxAMatrix(FbxVector4(pFrame.mT[0], pFrame.mT[1], pFrame.mT[2]),
                      FbxVector4(pFrame.mR[0], pFrame.mR[1], pFrame.mR[2]),
                      FbxVector4(pFrame.mS[0], pFrame.mS[1], pFrame.mS[2]));
}

// With pInBetween the channel Smile has two targets (full at 50 and at 100 percent), else one.
Character MakeCharacter(bool pInBetween = true) {
    Character c;
    for (std::size_t i = 0; i < std::size(kFrames); ++i) {
        const FbxAMatrix local = Local(kFrames[i]);
        // A child's global matrix is the parent's global times its own local one. Rig at z 2 and
        // Hips at y 10 put Hips at (0, 10, 2); Spine, 15 further up, lands at y 25.
        c.mGlobals[i] = kFrames[i].mParent < 0 ? local : c.mGlobals[kFrames[i].mParent] * local;
    }
    for (int ring = 0; ring < kRings; ++ring) {
        for (int s = 0; s < kSegments; ++s) {
            const double angle = 2.0 * kPi * s / kSegments;
            // The radius grows from 4.0 at the bottom ring to 5.2 at the top one, so the tube
            // widens slightly. The normals below leave the slope out and stay horizontal, which is
            // enough here because they are only compared with what was sent.
            const float radius = 4.0f + 0.05f * static_cast<float>(ring);
            c.mPoints.insert(c.mPoints.end(), {radius * static_cast<float>(std::cos(angle)),
                                               2.0f * static_cast<float>(ring),
                                               radius * static_cast<float>(std::sin(angle))});
            c.mNormals.insert(c.mNormals.end(), {static_cast<float>(std::cos(angle)), 0.0f,
                                                 static_cast<float>(std::sin(angle))});
        }
    }
    for (int ring = 0; ring + 1 < kRings; ++ring) {
        for (int s = 0; s < kSegments; ++s) {
            const int a = ring * kSegments + s;
            // The modulo closes the tube: the last segment of a ring joins its first. In ring 0
            // with s = 11, a is 11 and b is 0, which gives the triangles 11, 23, 0 and 0, 23, 12.
            // The 24 gaps between rings make 576 triangles in all.
            const int b = ring * kSegments + (s + 1) % kSegments;
            c.mTriangles.insert(c.mTriangles.end(),
                                {a, a + kSegments, b, b, a + kSegments, b + kSegments});
        }
    }
    // 1 to 4 influences per point from the nearest bones by height, normalised in float.
    const double boneHeights[] = {10, 25, 0, 40, 52};
    // The heights above are rounded positions of the bones, listed by host bone number. The 0 in
    // slot 2 is a filler that is never read, since that bone is left out of the search.
    c.mWeights.resize(kBoneCount);
    for (int point = 0; point < kPointCount; ++point) {
        const double y = c.mPoints[static_cast<std::size_t>(point) * 3 + 1];
        // Runs 1, 2, 3, 4 over consecutive points. Four is also the number of bones that have a
        // frame, so the reads of nearest below stay inside it; with one bone frame fewer, the
        // fourth influence would read past the end.
        const int influences = point % 4 + 1;
        std::vector<std::pair<double, int>> nearest;
        for (int bone = 0; bone < kBoneCount; ++bone) {
            if (kBoneFrames[bone] >= 0) {
                nearest.emplace_back(std::abs(boneHeights[bone] - y), bone);
            }
        }
        // Pairs sort by distance and then by bone number, so ties have a fixed outcome. Ring 23 at
        // height 46 is 6 away from both Chest and Head, and Chest comes first with the lower
        // number.
        std::sort(nearest.begin(), nearest.end());
        double total = 0;
        for (int k = 0; k < influences; ++k) {
            total += 1.0 / (1.0 + nearest[static_cast<std::size_t>(k)].first);
        }
        for (int k = 0; k < influences; ++k) {
            // Nearer bones weigh more and the shares of a point add up to about 1. Point 1 at
            // height 0 has two influences: Hips at distance 10 gives 1/11 and Spine at 25 gives
            // 1/26, which become 0.7027 and 0.2973. Points are visited in ascending order, so each
            // bone's list is ascending too and holds a point at most once.
            const auto& [distance, bone] = nearest[static_cast<std::size_t>(k)];
            c.mWeights[static_cast<std::size_t>(bone)].emplace_back(
                point, static_cast<float>(1.0 / (1.0 + distance) / total));
        }
    }
    // The bone matrix: the mesh's bind matrix relative to the bone's.
    for (int bone = 0; bone < kBoneCount; ++bone) {
        // The inverse of the bone's global matrix times the mesh's takes a point of the mesh into
        // the space of the bone at bind time. The clusters must give this matrix back as
        // Transform.
        const FbxAMatrix relative =
            kBoneFrames[bone] >= 0
                ? c.mGlobals[kBoneFrames[bone]].Inverse() * c.mGlobals[kBodyFrame]
                : FbxAMatrix();
        for (int i = 0; i < 16; ++i) {
            // The C call takes floats, so the bone matrix loses precision here. That rounding is
            // part of why the matrices read back are compared to 1e-5 and not exactly.
            c.mBoneMatrices[bone][i] = static_cast<float>(relative.Buffer()[i]);
        }
    }
    // Makes a move from a distance by adding it to the base point in float. Every move made here
    // carries the normal (0, 1, 0), but the flag decides whether BuildCharacter sends it.
    auto moved = [&](int pPoint, float pDx, float pDy, float pDz, bool pNormal) {
        const float* p = &c.mPoints[static_cast<std::size_t>(pPoint) * 3];
        return Move{pPoint, {p[0] + pDx, p[1] + pDy, p[2] + pDz}, {0.0f, 1.0f, 0.0f}, pNormal};
    };
    Target half{"Smile", "SmileHalf", 50.0f, {}};
    Target full{nullptr, "SmileFull", 100.0f, {}};
    for (int s = 0; s < 6; ++s) {
        // Points 252 to 257, the first half of ring 21. The even ones, 252, 254 and 256, also get
        // a new normal, so each Smile target mixes points with and without a normal difference.
        const int point = 21 * kSegments + s;
        half.mMoves.push_back(moved(point, 0.25f, 0.5f, 0.0f, s % 2 == 0));
        full.mMoves.push_back(moved(point, 0.5f, 1.0f, 0.0f, s % 2 == 0));
    }
    Target blink{"Blink", "Blink", 100.0f, {}};
    // Points 282 to 285 of ring 23 go down by 0.5 and keep their normals. Together with points 5
    // and 6 below, this list is not in ascending order, so the file's order must come from sorting
    // and not from the order sent.
    for (int s = 6; s < 10; ++s) {
        blink.mMoves.push_back(moved(23 * kSegments + s, 0.0f, -0.5f, 0.0f, false));
    }
    // Too small a move to count, and a normal changed on a point that stays put: neither is
    // written.
    blink.mMoves.push_back(moved(5, 0.0000005f, 0.0f, 0.0f, false));
    // Elements 18 to 20 are x, y and z of point 6, so the position difference is exactly zero
    // while the normal does change.
    blink.mMoves.push_back(
        Move{6, {c.mPoints[18], c.mPoints[19], c.mPoints[20]}, {1.0f, 0.0f, 0.0f}, true});
    if (pInBetween) {
        c.mTargets = {half, full, blink};
    } else {
        // Without SmileHalf before it, SmileFull is the first target of its channel and has to
        // name it. Otherwise BuildCharacter would add the shape without starting a channel, and
        // CheckTargets would take it for a second target that 7.1 leaves out.
        full.mChannel = "Smile";
        c.mTargets = {full, blink};
    }
    return c;
}

// Builds the character in an initialised context, call by call as a host does; returns the
// mesh frame.
VkFbxNode* BuildCharacter(VkFbxContext* pContext, const Character& pCharacter) {
    std::vector<VkFbxNode*> frames;
    for (const Frame& frame : kFrames) {
        VkFbxNode* parent =
            frame.mParent < 0 ? VkFbxGetSceneRootNode(pContext) : frames[frame.mParent];
        // The nodes are collected in table order, so an index into kFrames is also an index into
        // frames. The parent lookup, the clusters and the mesh frame all depend on that.
        frames.push_back(VkFbxExportSingleFrame(
            pContext, parent, frame.mName, frame.mName, frame.mT[0], frame.mT[1], frame.mT[2],
            frame.mR[0], frame.mR[1], frame.mR[2], frame.mS[0], frame.mS[1], frame.mS[2]));
        if (frame.mBone) {
            VkFbxSetJointsNode_CastToBone(pContext, frames.back(), 100.0f);
        } else {
            // Rig and Body take this branch. Body gets its mesh afterwards, which replaces what is
            // set here as the node's attribute.
            VkFbxSetJointsNode_Generic(pContext, frames.back());
        }
    }
    VkFbxMesh* mesh = VkFbxMeshCreateMesh(pContext, frames[kBodyFrame]);
    VkFbxMeshInitControlPoints(mesh, kPointCount);
    for (int i = 0; i < kPointCount; ++i) {
        const float* p = &pCharacter.mPoints[static_cast<std::size_t>(i) * 3];
        VkFbxMeshSetControlPoint(mesh, i, p[0], p[1], p[2]);
    }
    VkFbxMeshCreateElementNormal(mesh);
    // One normal per control point, added in point order. The list has no indexes of its own, so
    // its order alone ties a normal to its point.
    for (int i = 0; i < kPointCount; ++i) {
        const float* n = &pCharacter.mNormals[static_cast<std::size_t>(i) * 3];
        VkFbxMeshElementNormalAdd(mesh, 0, n[0], n[1], n[2]);
    }
    for (std::size_t t = 0; t < pCharacter.mTriangles.size(); t += 3) {
        VkFbxMeshAddPolygon(mesh, -1, pCharacter.mTriangles[t], pCharacter.mTriangles[t + 1],
                            pCharacter.mTriangles[t + 2]);
    }

    // The array keeps the host's bone numbers: the bone without frame takes up a slot with a null
    // cluster. Left out, it would shift Chest and Head down by one, and their weights would land
    // in the wrong clusters.
    VkFbxClusterArray* clusters = VkFbxMeshCreateClusterArray(kBoneCount);
    for (int bone = 0; bone < kBoneCount; ++bone) {
        VkFbxMeshAddCluster(clusters,
                            kBoneFrames[bone] >= 0
                                ? VkFbxMeshCreateCluster(pContext, frames[kBoneFrames[bone]])
                                : nullptr);
    }
    for (int bone = 0; bone < kBoneCount; ++bone) {
        for (const auto& [point, weight] : pCharacter.mWeights[static_cast<std::size_t>(bone)]) {
            VkFbxMeshSetBoneWeight(clusters, bone, point, weight);
        }
    }
    // A weight for the bone without frame goes nowhere.
    VkFbxMeshSetBoneWeight(clusters, 2, 0, 0.5f);
    VkFbxSkinContext* skin = VkFbxMeshCreateSkinContext(pContext, frames[kBodyFrame]);
    for (int bone = 0; bone < kBoneCount; ++bone) {
        // Slot 2 is empty, so only four of the five slots reach the skin, the number CheckClusters
        // expects in the file.
        if (FbxClusterArray_HasItemAt(clusters, bone)) {
            VkFbxMeshSkinAddCluster(skin, clusters, bone, pCharacter.mBoneMatrices[bone]);
        }
    }
    VkFbxMeshAddDeformer(skin, mesh);
    // The skin context and the cluster array are helpers for the building only. They are released
    // here, before the export, while the clusters stay part of the scene and must still show up in
    // the file.
    VkFbxMeshDisposeSkinContext(&skin);
    VkFbxMeshDisposeClusterArray(&clusters);

    VkFbxMorphContext* morph = VkFbxMorphCreateContext();
    VkFbxMorphInitializeContext(pContext, morph, frames[kBodyFrame]);
    for (const Target& target : pCharacter.mTargets) {
        // Only a named target starts a channel; one without a name adds another shape to the
        // channel that is current. Smile thus gets SmileHalf at 50 and SmileFull at 100 before
        // Blink starts the second channel.
        if (target.mChannel != nullptr) {
            VkFbxMorphAddBlendShapeChannel(pContext, morph, target.mChannel);
        }
        VkFbxMorphAddBlendShapeChannelShape(pContext, morph, target.mName, target.mFullWeight);
        // Both copies are repeated after each new shape. The checks count on it that points not
        // set afterwards equal the mesh's own and give no offset, and that a moved point without a
        // new normal gives a normal difference of zero.
        VkFbxMorphCopyBlendShapeControlPoints(morph);
        VkFbxMorphCopyBlendShapeControlPointsNormal(morph);
        for (const Move& move : target.mMoves) {
            VkFbxMorphSetBlendShapeVertex(morph, static_cast<uint32_t>(move.mPoint),
                                          move.mPosition[0], move.mPosition[1], move.mPosition[2]);
            if (move.mSetNormal) {
                VkFbxMorphSetBlendShapeVertexNormal(morph, static_cast<uint32_t>(move.mPoint),
                                                    move.mNormal[0], move.mNormal[1],
                                                    move.mNormal[2]);
            }
        }
    }
    VkFbxMorphDisposeContext(&morph);
    // The body is what callers need next: AnimateWeights looks up the channels through it, and
    // another test hangs a child frame under it.
    return frames[kBodyFrame];
}

// A clip "Face" that keys both channel weights: Smile 0, 80, 20 and Blink 0, 100.
void AnimateWeights(VkFbxContext* pContext, VkFbxNode* pBody) {
    VkFbxAnimContext* anim = VkFbxAnimCreateContext(0);
    VkFbxAnimPrepareStackAndLayer(pContext, anim, "Face");
    // The only call that hands the body to the animation context; the curves below name a channel
    // by its index alone, 0 for Smile and 1 for Blink in the order they were added. The assertion
    // returns from this helper and not from the calling test, which is also why the helper returns
    // nothing.
    ASSERT_EQ(VkFbxAnimGetCurrentBlendShapeChannelCount(anim, pBody), 2);
    VkFbxAnimBeginBlendShapeAnimCurve(anim, 0);
    VkFbxAnimAddBlendShapeKeyframe(anim, 0.0f, 0.0f);
    VkFbxAnimAddBlendShapeKeyframe(anim, 0.5f, 80.0f);
    VkFbxAnimAddBlendShapeKeyframe(anim, 1.0f, 20.0f);
    VkFbxAnimEndBlendShapeAnimCurve(anim);
    VkFbxAnimBeginBlendShapeAnimCurve(anim, 1);
    VkFbxAnimAddBlendShapeKeyframe(anim, 0.0f, 0.0f);
    VkFbxAnimAddBlendShapeKeyframe(anim, 1.0f, 100.0f);
    VkFbxAnimEndBlendShapeAnimCurve(anim);
    VkFbxAnimDisposeContext(&anim);
}

// --- Reading the files back ----------------------------------------------------------------

std::vector<const Record*> ObjectsNamed(const reader::File& pFile, const std::string& pRecord,
                                        const std::string& pType) {
    // Collects the object records of one kind whose third value is the given type; the values are
    // id, name and type. Records with fewer values are passed over, and a file without Objects
    // gives an empty list. The pointers lead into pFile and are good only as long as it lives
    // unchanged.
    std::vector<const Record*> found;
    if (const Record* objects = pFile.Find("Objects")) {
        for (const Record& record : objects->mChildren) {
            if (record.mName == pRecord && record.mValues.size() >= 3 &&
                record.mValues[2].Text() == pType) {
                found.push_back(&record);
            }
        }
    }
    return found;
}

// Compares the whole stored name including its class prefix, as in "Geometry::Blink". The first
// match wins and null means there is none, which callers assert before they use the record.
const Record* ByName(const std::vector<const Record*>& pRecords, const std::string& pName) {
    for (const Record* record : pRecords) {
        if (record->mValues[1].Text() == pName) {
            return record;
        }
    }
    return nullptr;
}

// Returns the array held by the field's first value. A missing field is reported as a failure but
// does not stop the test: the caller gets a reference to a shared empty list and its comparison
// then fails as well. Otherwise the reference leads into the record and must not outlive the file.
const std::vector<double>& Reals(const Record& pRecord, const char* pField) {
    static const std::vector<double> kNone;
    const Record* field = pRecord.Find(pField);
    EXPECT_NE(field, nullptr) << pField;
    return field != nullptr && !field->mValues.empty() ? field->mValues[0].mReals : kNone;
}

// The counterpart of Reals for integer arrays, with the same treatment of a missing or empty
// field.
const std::vector<std::int64_t>& Ints(const Record& pRecord, const char* pField) {
    static const std::vector<std::int64_t> kNone;
    const Record* field = pRecord.Find(pField);
    EXPECT_NE(field, nullptr) << pField;
    return field != nullptr && !field->mValues.empty() ? field->mValues[0].mInts : kNone;
}

// The offsets a target must be written with: every point that moved by more than 1e-6, its
// position and normal differences in ascending point order.
struct Offsets {
    // One entry per written point, while the two lists below hold three numbers for each entry
    // here, in the same order.
    std::vector<std::int64_t> mIndexes;
    std::vector<double> mVertices;
    std::vector<double> mNormals;
};

Offsets ExpectedOffsets(const Character& pCharacter, const Target& pTarget) {
    // The map puts the moves into ascending point order, as the file has to list them, whatever
    // order they were sent in. A second move for the same point replaces the first.
    std::map<int, const Move*> byPoint;
    for (const Move& move : pTarget.mMoves) {
        byPoint[move.mPoint] = &move;
    }
    Offsets offsets;
    for (const auto& [point, move] : byPoint) {
        const float* base = &pCharacter.mPoints[static_cast<std::size_t>(point) * 3];
        const float* normal = &pCharacter.mNormals[static_cast<std::size_t>(point) * 3];
        bool counts = false;
        for (int c = 0; c < 3; ++c) {
            // Each axis is tested on its own, and one that moved far enough is sufficient. Point 5
            // of Blink moves by about 5e-7 on x only and is dropped; a changed normal plays no
            // part here, which drops point 6.
            counts = counts || std::abs(static_cast<double>(move->mPosition[c]) - base[c]) > 1e-6;
        }
        if (!counts) {
            continue;
        }
        offsets.mIndexes.push_back(point);
        for (int c = 0; c < 3; ++c) {
            // The difference is taken between the stored floats, so it includes the rounding of
            // the moved position and may be slightly off the distance asked for. Point 252 of
            // SmileFull has the normal (1, 0, 0) and is sent (0, 1, 0), which gives the normal
            // difference (-1, 1, 0).
            offsets.mVertices.push_back(static_cast<double>(move->mPosition[c]) - base[c]);
            offsets.mNormals.push_back(
                move->mSetNormal ? static_cast<double>(move->mNormal[c]) - normal[c] : 0.0);
        }
    }
    return offsets;
}

void ExpectNear(const std::vector<double>& pActual, const std::vector<double>& pExpected,
                double pTolerance, const std::string& pWhat) {
    // The sizes are asserted first because the loop indexes both lists by the length of one. An
    // assertion here ends only this helper at the first bad element, so one wrong array gives one
    // message and the caller's other checks still run.
    ASSERT_EQ(pActual.size(), pExpected.size()) << pWhat;
    for (std::size_t i = 0; i < pActual.size(); ++i) {
        ASSERT_NEAR(pActual[i], pExpected[i], pTolerance) << pWhat << " element " << i;
    }
}

void CheckClusters(const reader::File& pFile, const Character& pCharacter) {
    const std::vector<const Record*> clusters = ObjectsNamed(pFile, "Deformer", "Cluster");
    // Five host bones less the one without a frame.
    EXPECT_EQ(clusters.size(), 4u);
    for (int bone = 0; bone < kBoneCount; ++bone) {
        if (kBoneFrames[bone] < 0) {
            continue;
        }
        const std::string name = kFrames[kBoneFrames[bone]].mName;
        SCOPED_TRACE(name);
        // A cluster is named after the frame of its bone, such as "SubDeformer::HipsCluster", so
        // the lookup does not depend on the order of the clusters in the file.
        const Record* cluster = ByName(clusters, "SubDeformer::" + name + "Cluster");
        ASSERT_NE(cluster, nullptr);
        EXPECT_EQ(cluster->Find("Mode")->mValues.at(0).Text(), "Total1");
        std::vector<std::int64_t> indexes;
        std::vector<double> weights;
        for (const auto& [point, weight] : pCharacter.mWeights[static_cast<std::size_t>(bone)]) {
            indexes.push_back(point);
            weights.push_back(static_cast<double>(weight));
        }
        // Order and content must match exactly, so a weight that strayed in from the slot without
        // cluster would be noticed as an extra index.
        EXPECT_EQ(Ints(*cluster, "Indexes"), indexes);
        // Binary files hold the widened floats exactly, ASCII files to 15 digits.
        ExpectNear(Reals(*cluster, "Weights"), weights, 1e-12, "Weights");
        std::vector<double> bind(pCharacter.mBoneMatrices[bone],
                                 pCharacter.mBoneMatrices[bone] + 16);
        // The bone matrix comes back up to the rebuilding of the matrices from translation,
        // rotation and scale in double.
        ExpectNear(Reals(*cluster, "Transform"), bind, 1e-5, "Transform");
        // TransformLink is the bone's own global matrix at bind time, while Transform above is the
        // mesh relative to the bone.
        const FbxAMatrix& bone_global = pCharacter.mGlobals[kBoneFrames[bone]];
        ExpectNear(Reals(*cluster, "TransformLink"),
                   std::vector<double>(bone_global.Buffer(), bone_global.Buffer() + 16), 1e-5,
                   "TransformLink");
    }
}

void CheckTargets(const reader::File& pFile, const Character& pCharacter, bool pLegacy) {
    const std::vector<const Record*> channels =
        ObjectsNamed(pFile, "Deformer", "BlendShapeChannel");
    const std::vector<const Record*> shapes = ObjectsNamed(pFile, "Geometry", "Shape");
    const std::vector<const Record*> meshes = ObjectsNamed(pFile, "Geometry", "Mesh");
    ASSERT_EQ(meshes.size(), 1u);
    // Shape records that are children of the mesh record itself, which is where 7.1 keeps its
    // targets. Later versions use geometry objects of their own, so exactly one of the two forms
    // may be present.
    const std::vector<const Record*> inside = meshes[0]->FindAll("Shape");
    if (pLegacy) {
        EXPECT_TRUE(channels.empty());
        EXPECT_TRUE(shapes.empty());
        EXPECT_TRUE(ObjectsNamed(pFile, "Deformer", "BlendShape").empty());
        // One record per channel, with the channel's first target.
        std::vector<std::string> firstTargets;
        // With the in-between target the list is SmileHalf, Blink; without it SmileFull is the
        // first of its channel and the list is SmileFull, Blink.
        for (const Target& target : pCharacter.mTargets) {
            if (target.mChannel != nullptr) {
                firstTargets.push_back(target.mName);
            }
        }
        std::vector<std::string> written;
        for (const Record* record : inside) {
            written.push_back(record->mValues.at(0).Text());
        }
        EXPECT_EQ(written, firstTargets);
    } else {
        EXPECT_TRUE(inside.empty());
        // Two channels with or without the in-between target, as that one adds a shape to Smile
        // and not a channel.
        ASSERT_EQ(channels.size(), 2u);
        const Record* smile = ByName(channels, "SubDeformer::Smile");
        const Record* blink = ByName(channels, "SubDeformer::Blink");
        ASSERT_NE(smile, nullptr);
        ASSERT_NE(blink, nullptr);
        EXPECT_EQ(smile->Find("DeformPercent")->mValues.at(0).mReal, 0.0);
        std::vector<double> smileWeights;
        for (const Target& target : pCharacter.mTargets) {
            // A search from the end limited to position 0 matches only names that begin with
            // Smile. That gives the full weights 50 and 100, or just 100 without the in-between
            // target, in the order the targets were added.
            if (std::string(target.mName).rfind("Smile", 0) == 0) {
                smileWeights.push_back(target.mFullWeight);
            }
        }
        EXPECT_EQ(Reals(*smile, "FullWeights"), smileWeights);
        EXPECT_EQ(Reals(*blink, "FullWeights"), (std::vector<double>{100.0}));
        // One geometry object for each target and not for each channel: three with the in-between
        // target, two without it.
        EXPECT_EQ(shapes.size(), pCharacter.mTargets.size());
    }
    for (const Target& target : pCharacter.mTargets) {
        SCOPED_TRACE(target.mName);
        const Record* record = nullptr;
        if (pLegacy) {
            for (const Record* candidate : inside) {
                record = candidate->mValues.at(0).Text() == target.mName ? candidate : record;
            }
            if (target.mChannel == nullptr) {
                // SmileFull must be absent here when SmileHalf comes before it. The loop then
                // moves on, since there is no record whose offsets could be compared.
                EXPECT_EQ(record, nullptr) << "only a channel's first target is kept in 7.1";
                continue;
            }
        } else {
            record = ByName(shapes, std::string("Geometry::") + target.mName);
        }
        ASSERT_NE(record, nullptr);
        if (!pLegacy) {
            EXPECT_EQ(record->Find("Version")->mValues.at(0).mInt, 100);
        }
        const Offsets expected = ExpectedOffsets(pCharacter, target);
        EXPECT_EQ(Ints(*record, "Indexes"), expected.mIndexes);
        ExpectNear(Reals(*record, "Vertices"), expected.mVertices, 1e-12, "Vertices");
        ExpectNear(Reals(*record, "Normals"), expected.mNormals, 1e-12, "Normals");
    }
}

// --- The expected scene for the importer checks (tests/importers/README.md) --------------

std::string Number(double pValue) {
    // Seventeen significant digits bring any double back unchanged when it is parsed again. The
    // longest such text has 24 characters, so the buffer has room for it and the closing zero.
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", pValue);
    return text;
}

std::string Triple(const double* pValues) {
    return "[" + Number(pValues[0]) + ", " + Number(pValues[1]) + ", " + Number(pValues[2]) + "]";
}

// Widens the floats first, so the text shows the exact value of the float and not a rounder
// decimal near it.
std::string Triple(const float* pValues) {
    const double values[3] = {pValues[0], pValues[1], pValues[2]};
    return Triple(values);
}

// In 7.1 the targets live inside the mesh, which neither importer reads (Blender 3.4 takes
// shape keys from "Shape" geometry objects only), so the shape keys are expected from 7.2 on;
// the record reader checks the 7.1 form. pBlenderRefusal names the error Blender stops with.
std::string ExpectedScene(const Character& pCharacter, bool pLegacy, const char* pBlenderRefusal) {
    std::ostringstream out;
    out << "{\n  \"tolerance\": 1e-4,\n";
    if (pBlenderRefusal != nullptr) {
        out << "  \"refused_by\": {\"blender\": \"" << pBlenderRefusal << "\"},\n";
    }
    out << "  \"nodes\": [\n";
    // Writes one node object per line. The commas depend on the index, because JSON allows none
    // after the last node.
    for (std::size_t i = 0; i < std::size(kFrames); ++i) {
        const Frame& frame = kFrames[i];
        out << "    {\"name\": \"" << frame.mName << "\", \"parent\": "
            << (frame.mParent < 0 ? std::string("null")
                                  : "\"" + std::string(kFrames[frame.mParent].mName) + "\"")
            << ", \"type\": \""
            << (frame.mBone       ? "bone"
                : i == kBodyFrame ? "mesh"
                                  : "null")
            << "\", \"translation\": " << Triple(frame.mT) << ", \"rotation\": " << Triple(frame.mR)
            << ", \"scale\": " << Triple(frame.mS);
        if (i == kBodyFrame) {
            // Polygons and triangles are the same number, 1728 / 3 = 576, because the mesh is
            // built from triangles alone.
            out << ",\n     \"mesh\": {\"vertices\": " << kPointCount
                << ", \"polygons\": " << pCharacter.mTriangles.size() / 3
                << ", \"triangles\": " << pCharacter.mTriangles.size() / 3
                << ", \"normals\": true,\n      \"points\": [";
            for (int p = 0; p < kPointCount; ++p) {
                out << (p ? ", " : "")
                    << Triple(&pCharacter.mPoints[static_cast<std::size_t>(p) * 3]);
            }
            out << "],\n      \"skin\": {";
            bool first = true;
            for (int bone = 0; bone < kBoneCount; ++bone) {
                if (kBoneFrames[bone] >= 0) {
                    // Counts the weights of each bone that has a frame. The bone without one is
                    // left out here and in the two lists that follow, as the file has no cluster
                    // for it.
                    out << (first ? "" : ", ") << "\"" << kFrames[kBoneFrames[bone]].mName
                        << "\": " << pCharacter.mWeights[static_cast<std::size_t>(bone)].size();
                    first = false;
                }
            }
            out << "},\n      \"weights\": {";
            first = true;
            for (int bone = 0; bone < kBoneCount; ++bone) {
                if (kBoneFrames[bone] < 0) {
                    continue;
                }
                out << (first ? "" : ",\n       ") << "\"" << kFrames[kBoneFrames[bone]].mName
                    << "\": [";
                first = false;
                bool firstPair = true;
                for (const auto& [point, weight] :
                     pCharacter.mWeights[static_cast<std::size_t>(bone)]) {
                    out << (firstPair ? "" : ", ") << "[" << point << ", "
                        << Number(static_cast<double>(weight)) << "]";
                    firstPair = false;
                }
                out << "]";
            }
            out << "},\n      \"bone_offsets\": {";
            first = true;
            for (int bone = 0; bone < kBoneCount; ++bone) {
                if (kBoneFrames[bone] < 0) {
                    continue;
                }
                out << (first ? "" : ", ") << "\"" << kFrames[kBoneFrames[bone]].mName << "\": [";
                first = false;
                for (int k = 0; k < 16; ++k) {
                    out << (k ? ", " : "") << Number(pCharacter.mBoneMatrices[bone][k]);
                }
                out << "]";
            }
            if (pLegacy) {
                // Without shapes the node ends here: the three braces close the bone offsets, the
                // mesh and the node. The continue then has to skip the closing brace at the end of
                // the loop, which the longer form still needs.
                out << "}}}" << (i + 1 < std::size(kFrames) ? "," : "") << "\n";
                continue;
            }
            out << "},\n      \"shapes\": [";
            first = true;
            for (const Target& target : pCharacter.mTargets) {
                out << (first ? "" : ", ") << "\"" << target.mName << "\"";
                first = false;
            }
            out << "],\n      \"shape_points\": {";
            first = true;
            for (const Target& target : pCharacter.mTargets) {
                out << (first ? "" : ",\n       ") << "\"" << target.mName << "\": [";
                first = false;
                bool firstMove = true;
                // Lists every move as an absolute position, also the two of Blink that the file
                // leaves out. Their positions equal the base points to well within the tolerance
                // of 1e-4, so the expectation still holds for them.
                for (const Move& move : target.mMoves) {
                    out << (firstMove ? "" : ", ") << "[" << move.mPoint << ", "
                        << Number(move.mPosition[0]) << ", " << Number(move.mPosition[1]) << ", "
                        << Number(move.mPosition[2]) << "]";
                    firstMove = false;
                }
                out << "]";
            }
            out << "}}";
        }
        out << "}" << (i + 1 < std::size(kFrames) ? "," : "") << "\n";
    }
    out << "  ]\n}\n";
    return out.str();
}

std::string ReadAll(const std::string& pPath) {
    // Binary mode keeps the bytes as they are on every platform. A file that cannot be opened
    // gives an empty string and no error, so a caller has to rule that out before it compares two
    // results.
    std::ifstream in(pPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// --- Cases -----------------------------------------------------------------------------------

// Blender 3.4 reads "FullWeights" as one weight per moved vertex (it is one per target) and
// stops on a channel with in-between targets; the file is right, the expectation says so.
constexpr const char* kBlenderInBetweenRefusal = "blen_read_shape";

// Each case is a version with its encoding and a flag for the in-between target: ten versions
// times two make twenty files.
class CharacterFiles : public ::testing::TestWithParam<std::tuple<Version, bool>> {};

TEST_P(CharacterFiles, HoldTheHostsSkinAndTargets) {
    const auto& [version, inBetween] = GetParam();
    const Character character = MakeCharacter(inBetween);
    // This folder outlasts the test, unlike the scratch folders used further down. The label and
    // the prefix give every case its own file name, so cases do not overwrite each other's files.
    const std::filesystem::path folder = VKFBX_CHARACTER_OUT;
    std::filesystem::create_directories(folder);
    const std::string path =
        (folder /
         (std::string(inBetween ? "character_" : "character_single_") + version.mLabel + ".fbx"))
            .string();

    VkFbxContext* context = VkFbxCreateContext();
    ASSERT_TRUE(VkFbxInitializeContext(context, path.c_str(), version.mIndex,
                                       version.mAscii ? 1 : 0, 0, nullptr, 1.0f));
    BuildCharacter(context, character);
    ASSERT_TRUE(VkFbxExportScene(context)) << VkFbxGetExportErrorText(context);
    VkFbxDisposeContext(&context);

    reader::File file;
    std::string error;
    ASSERT_TRUE(reader::ReadFile(path, file, error)) << error;
    const bool legacy = version.mIndex == 1;
    const std::vector<const Record*> skins = ObjectsNamed(file, "Deformer", "Skin");
    ASSERT_EQ(skins.size(), 1u);
    // The field name is spelled this way in the FBX format itself. With the usual spelling the
    // lookup would find nothing.
    EXPECT_EQ(skins[0]->Find("Link_DeformAcuracy")->mValues.at(0).mReal, 50.0);
    CheckClusters(file, character);
    CheckTargets(file, character, legacy);

    // Cuts the four characters of ".fbx", so character_7400_bin.fbx gets
    // character_7400_bin.expected.json beside it.
    std::ofstream expected(path.substr(0, path.size() - 4) + ".expected.json");
    // True for the binary files from 7.2 on with two Smile targets. A 7.1 file has no channel
    // objects that could be misread, a single target gives no in-between weight, and Blender's
    // importer does not read ASCII files at all.
    const bool refused = inBetween && !legacy && !version.mAscii;
    expected << ExpectedScene(character, legacy, refused ? kBlenderInBetweenRefusal : nullptr);
    EXPECT_TRUE(expected.good());
}

INSTANTIATE_TEST_SUITE_P(EveryVersion, CharacterFiles,
                         ::testing::Combine(::testing::ValuesIn(kVersions), ::testing::Bool()),
                         [](const auto& pInfo) {
                             // Gives names such as 7400_bin_inbetween. Test names must be unique
                             // and may hold only letters, digits and underscores, which also
                             // limits what a label may contain.
                             return std::string(std::get<0>(pInfo.param).mLabel) +
                                    (std::get<1>(pInfo.param) ? "_inbetween" : "_single");
                         });

// Weights are checked against the mesh when the file is written: a weight on a control point
// the mesh does not have then is left out, one the mesh has gained since is written.
TEST(CharacterExports, ClustersWriteOnlyWeightsOfPointsTheMeshHasAtExport) {
    ScratchFolder scratch;
    std::vector<Version> versions(std::begin(kVersions), std::end(kVersions));
    versions.push_back({0, false, "6100_bin"});
    versions.push_back({0, true, "6100_ascii"});
    const struct {
        int mPoints;  // the mesh's control points at export
        // Indexes are kept as doubles like the weights, so both lists can be gathered and compared
        // in the same way; whole numbers this small are exact in a double.
        std::vector<double> mIndexes;
        std::vector<double> mWeights;
    } exports[] = {
        {3, {0, 2}, {0.25, 0.5}},
        {5, {0, 2, 3, 4}, {0.25, 0.5, 0.75, 1.0}},
        {0, {}, {}},
    };
    for (const Version& version : versions) {
        SCOPED_TRACE(version.mLabel);
        const std::string path = scratch.File(std::string("weights_") + version.mLabel + ".fbx");
        VkFbxContext* context = VkFbxCreateContext();
        ASSERT_TRUE(VkFbxInitializeContext(context, path.c_str(), version.mIndex,
                                           version.mAscii ? 1 : 0, 0, nullptr, 1.0f));
        VkFbxNode* root = VkFbxGetSceneRootNode(context);
        VkFbxNode* body =
            VkFbxExportSingleFrame(context, root, "Body", "Body", 0, 0, 0, 0, 0, 0, 1, 1, 1);
        VkFbxNode* bone =
            VkFbxExportSingleFrame(context, root, "Bone", "Bone", 0, 1, 0, 0, 0, 0, 1, 1, 1);
        VkFbxMesh* mesh = VkFbxMeshCreateMesh(context, body);
        VkFbxMeshInitControlPoints(mesh, 3);
        VkFbxMeshAddPolygon(mesh, -1, 0, 1, 2);
        VkFbxClusterArray* clusters = VkFbxMeshCreateClusterArray(1);
        VkFbxMeshAddCluster(clusters, VkFbxMeshCreateCluster(context, bone));
        // Two indexes lie far beyond any mesh here, one of them the largest 32-bit value, where
        // adding one would overflow; their weight 0.1 must never appear. The expected weights are
        // all exact in binary, so they can be compared without a tolerance, in ASCII files too.
        const std::pair<int32_t, float> weights[] = {{0, 0.25f}, {100000000, 0.1f}, {2, 0.5f},
                                                     {3, 0.75f}, {INT32_MAX, 0.1f}, {4, 1.0f}};
        for (const auto& [point, weight] : weights) {
            VkFbxMeshSetBoneWeight(clusters, 0, point, weight);
        }
        VkFbxSkinContext* skin = VkFbxMeshCreateSkinContext(context, body);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        VkFbxMeshSkinAddCluster(skin, clusters, 0, identity);
        VkFbxMeshAddDeformer(skin, mesh);
        VkFbxMeshDisposeSkinContext(&skin);
        VkFbxMeshDisposeClusterArray(&clusters);
        // The same scene is exported three times with 3, then 5, then 0 points. The weights of
        // points 3 and 4 are left out of the first file and must be back in the second, so an
        // export may skip weights but must not remove them from the cluster.
        for (const auto& expected : exports) {
            SCOPED_TRACE(expected.mPoints);
            VkFbxMeshInitControlPoints(mesh, expected.mPoints);
            ASSERT_TRUE(VkFbxExportScene(context)) << VkFbxGetExportErrorText(context);
            reader::File file;
            std::string error;
            ASSERT_TRUE(reader::ReadFile(path, file, error)) << error;
            // 6.1 records carry the name and the type, FBX 7 records the id before them.
            std::vector<const Record*> found;
            for (const Record& record : file.Find("Objects")->mChildren) {
                if (record.mName == "Deformer" && record.mValues.back().Text() == "Cluster") {
                    found.push_back(&record);
                }
            }
            // The cluster record is expected even when the mesh has no points; only its lists are
            // empty then.
            ASSERT_EQ(found.size(), 1u);
            std::vector<double> indexes;
            std::vector<double> weightsRead;
            // With no weight left to write the record may be absent. The list then stays empty,
            // which is what the export with 0 points expects.
            if (const Record* record = found[0]->Find("Indexes")) {
                for (const reader::Value& value : record->mValues) {
                    indexes.insert(indexes.end(), value.mReals.begin(), value.mReals.end());
                    // A 6.1 file lists the numbers as single values, an FBX 7 file holds one
                    // array. The version has to be asked as well: an empty FBX 7 array also has no
                    // reals, and without the test it would add a false 0.
                    if (value.mReals.empty() && version.mIndex == 0) {
                        indexes.push_back(static_cast<double>(value.mInt));
                    }
                }
            }
            if (const Record* record = found[0]->Find("Weights")) {
                for (const reader::Value& value : record->mValues) {
                    weightsRead.insert(weightsRead.end(), value.mReals.begin(), value.mReals.end());
                    if (value.mReals.empty() && version.mIndex == 0) {
                        weightsRead.push_back(value.mReal);
                    }
                }
            }
            EXPECT_EQ(indexes, expected.mIndexes);
            EXPECT_EQ(weightsRead, expected.mWeights);
        }
        VkFbxDisposeContext(&context);
    }
}

// A frame made a bone in the path of a child loses its mesh: the mesh, its skin with the
// clusters and its blend shape with the channels and targets are then used by no model, and
// no file holds them (they would be records that connect to nothing, or in 6.1 a geometry of
// its own).
TEST(CharacterExports, AMeshReplacedByABoneLeavesNoRecordsBehind) {
    const Character character = MakeCharacter();
    ScratchFolder scratch;
    std::vector<Version> versions(std::begin(kVersions), std::end(kVersions));
    versions.push_back({0, false, "6100_bin"});
    versions.push_back({0, true, "6100_ascii"});
    for (const Version& version : versions) {
        SCOPED_TRACE(version.mLabel);
        const std::string path = scratch.File(std::string("replaced_") + version.mLabel + ".fbx");
        VkFbxContext* context = VkFbxCreateContext();
        ASSERT_TRUE(VkFbxInitializeContext(context, path.c_str(), version.mIndex,
                                           version.mAscii ? 1 : 0, 0, nullptr, 1.0f));
        VkFbxNode* body = BuildCharacter(context, character);
        // Adds curves on the channel weights, so that the loss of the mesh also has to take away
        // the animation that would otherwise drive channels no longer written.
        AnimateWeights(context, body);
        VkFbxNode* tip =
            VkFbxExportSingleFrame(context, body, "Tip", "Tip", 0, 1, 0, 0, 0, 0, 1, 1, 1);
        // The call is made on the child, yet it is Body above it that turns into a bone and gives
        // up the mesh. A child is needed only to have Body in its path.
        VkFbxSetJointsNode_BoneInPath(context, tip, 2.0f);
        ASSERT_TRUE(VkFbxExportScene(context)) << VkFbxGetExportErrorText(context);
        VkFbxDisposeContext(&context);

        reader::File file;
        std::string error;
        ASSERT_TRUE(reader::ReadFile(path, file, error)) << error;
        const Record* objects = file.Find("Objects");
        ASSERT_NE(objects, nullptr);
        std::map<std::string, int> kinds;
        for (const Record& record : objects->mChildren) {
            ++kinds[record.mName];
        }
        EXPECT_EQ(kinds.count("Geometry"), 0u);
        EXPECT_EQ(kinds.count("Deformer"), 0u);
        // No object type is defined for what is not written.
        const Record* definitions = file.Find("Definitions");
        ASSERT_NE(definitions, nullptr);
        for (const Record* type : definitions->FindAll("ObjectType")) {
            // The definitions are a table of their own, so they could still name a type after its
            // objects are gone.
            EXPECT_NE(type->mValues.at(0).Text(), "Geometry");
            EXPECT_NE(type->mValues.at(0).Text(), "Deformer");
        }
        // The checks below follow numeric ids, which the 6.1 object records do not have.
        if (version.mIndex == 0) {
            continue;
        }
        // Every object of an FBX 7 file but the pose, the stack and the null that Body lost
        // to its mesh (attributes other than geometry stay when replaced) is linked to
        // something, and every link ends at a written object or the root.
        std::set<std::int64_t> written{0};
        for (const Record& record : objects->mChildren) {
            written.insert(record.mValues.at(0).mInt);
        }
        std::set<std::int64_t> sources;
        for (const Record& c : file.Find("Connections")->mChildren) {
            // A connection holds its kind, then the id of the source, then the id it is attached
            // to. Only the first of the two ids counts as being linked to something.
            sources.insert(c.mValues.at(1).mInt);
            EXPECT_EQ(written.count(c.mValues.at(1).mInt), 1u) << c.mValues.at(1).mInt;
            EXPECT_EQ(written.count(c.mValues.at(2).mInt), 1u) << c.mValues.at(2).mInt;
        }
        for (const Record& record : objects->mChildren) {
            if (record.mName != "Pose" && record.mName != "AnimationStack" &&
                record.mName != "NodeAttribute") {
                EXPECT_EQ(sources.count(record.mValues.at(0).mInt), 1u)
                    << record.mName << " " << record.mValues.at(1).Text() << " links to nothing";
            }
        }
    }
}

// The curve nodes of a file with the property each animates ("C" "OP" records).
std::map<std::string, std::vector<double>> AnimatedProperties(const reader::File& pFile,
                                                              std::int64_t* pTargetId) {
    // Follows the links from curve to curve node to animated property. Each half goes into a map
    // of its own, and they are joined only after all connections are read, so the order of the
    // links in the file does not matter.
    std::map<std::int64_t, const Record*> curvesById;
    for (const Record* curve : ObjectsNamed(pFile, "AnimationCurve", "")) {
        curvesById[curve->mValues[0].mInt] = curve;
    }
    std::map<std::int64_t, std::vector<double>> keysOfNode;
    std::map<std::int64_t, std::string> propertyOfNode;
    const Record* connections = pFile.Find("Connections");
    for (const Record& c :
         connections != nullptr ? connections->mChildren : std::vector<Record>()) {
        // Only links to a property carry a fourth value, its name; plain object links are passed
        // over.
        if (c.mValues.size() < 4 || c.mValues[0].Text() != "OP") {
            continue;
        }
        // A link whose source is a curve says which node the curve feeds. Any other property link
        // with a name outside the three translation-like components says which property a node
        // drives, and its end becomes the target id, so the last such link decides the id the
        // caller gets.
        const auto curve = curvesById.find(c.mValues[1].mInt);
        if (curve != curvesById.end()) {
            keysOfNode[c.mValues[2].mInt] = Reals(*curve->second, "KeyValueFloat");
        } else if (c.mValues[3].Text() != "d|X" && c.mValues[3].Text() != "d|Y" &&
                   c.mValues[3].Text() != "d|Z") {
            propertyOfNode[c.mValues[1].mInt] = c.mValues[3].Text();
            *pTargetId = c.mValues[2].mInt;
        }
    }
    std::map<std::string, std::vector<double>> result;
    for (const auto& [node, property] : propertyOfNode) {
        // Nodes are visited by ascending id, and two that animate properties of the same name
        // share one entry, where the higher id wins. A node without a curve gets an empty key
        // list.
        result[property] = keysOfNode[node];
    }
    return result;
}

// Exporting one context again, in another version and back, writes what fresh exports write;
// 7.1 carries the channel weights and their curves as properties of the mesh.
TEST(CharacterExports, RepeatInOtherVersionsWriteWhatFreshExportsWrite) {
    const Character character = MakeCharacter();
    ScratchFolder scratch;
    const std::string legacyPath = scratch.File("legacy.fbx");
    const std::string modernPath = scratch.File("modern.fbx");
    FbxCreationTime pinned;
    // A fixed time is needed because the files are compared byte by byte, and the time of writing
    // would make any two exports differ.
    ASSERT_TRUE(FbxCreationTime::Parse("2024-05-06 07:08:09:010", pinned));
    const auto exportAs = [&](VkFbxContext* pContext, const std::string& pPath,
                              const char* pVersion) {
        FbxExporter& exporter = *pContext->pExporter;
        // Points the exporter of the existing context at another path with the settings it already
        // has. The version and the time are set after it for each export, so nothing relies on
        // what an earlier export left behind.
        exporter.Initialize(pPath.c_str(), 0, exporter.GetIOSettings());
        exporter.SetFileExportVersion(pVersion, 0);
        exporter.SetCreationTime(pinned);
        EXPECT_TRUE(VkFbxExportScene(pContext)) << VkFbxGetExportErrorText(pContext);
        // The bytes are taken at once, because the third export writes to the same path as the
        // first.
        return ReadAll(pPath);
    };
    const auto freshContext = [&] {
        VkFbxContext* context = VkFbxCreateContext();
        // The path and version given here serve only to get a valid context; exportAs sets both
        // again before anything is written.
        EXPECT_TRUE(VkFbxInitializeContext(context, legacyPath.c_str(), 1, 0, 0, nullptr, 1.0f));
        AnimateWeights(context, BuildCharacter(context, character));
        return context;
    };

    // One context writes 7.1, 7.4 and 7.1 again. Equal 7.1 files show that the 7.4 export left
    // nothing behind in the scene, and comparing the 7.4 file with one from a new context shows
    // the same for the 7.1 export before it.
    VkFbxContext* context = freshContext();
    const std::string first = exportAs(context, legacyPath, "FBX201100");
    const std::string modern = exportAs(context, modernPath, "FBX201400");
    const std::string again = exportAs(context, legacyPath, "FBX201100");
    VkFbxDisposeContext(&context);
    VkFbxContext* fresh = freshContext();
    const std::string freshModern = exportAs(fresh, modernPath, "FBX201400");
    VkFbxDisposeContext(&fresh);

    ASSERT_FALSE(first.empty());
    // Compared inside EXPECT_TRUE so that a failure prints the message and not the bytes of two
    // whole files.
    EXPECT_TRUE(first == again) << "the second 7.1 file differs from the first";
    EXPECT_TRUE(modern == freshModern) << "7.4 after 7.1 differs from a fresh 7.4 export";
    // The files differ between the versions where they should: 7.4 has the blend shape objects.
    EXPECT_NE(first, modern);
    // A plain search of the bytes works on these binary files because only arrays are compressed;
    // names and types stand in them as readable text.
    EXPECT_NE(modern.find("BlendShapeChannel"), std::string::npos);
    EXPECT_EQ(first.find("BlendShapeChannel"), std::string::npos);

    // 7.1: the mesh has one animatable property per channel, named after the channel's first
    // target, animated with the channel's keys; the channels' own curves are not written.
    reader::File legacy;
    std::string error;
    ASSERT_TRUE(reader::ReadFile(legacyPath, legacy, error)) << error;
    // Not the id of the mesh, so if no animated property is found, the comparison with the mesh's
    // id below fails as well.
    std::int64_t target = -1;
    const std::map<std::string, std::vector<double>> legacyCurves =
        AnimatedProperties(legacy, &target);
    // SmileFull has no entry: 7.1 keeps one weight for each channel under the name of its first
    // target, and the keys of Smile go with SmileHalf.
    const std::map<std::string, std::vector<double>> expectedLegacy = {{"SmileHalf", {0, 80, 20}},
                                                                       {"Blink", {0, 100}}};
    EXPECT_EQ(legacyCurves, expectedLegacy);
    const std::vector<const Record*> meshes = ObjectsNamed(legacy, "Geometry", "Mesh");
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(target, meshes[0]->mValues[0].mInt);
    for (const char* name : {"SmileHalf", "Blink"}) {
        const Record* property = nullptr;
        for (const Record& p : meshes[0]->Find("Properties70")->mChildren) {
            // The property's values are its name, type, label and flags, followed by the value,
            // which is why the checks below read positions 1 and 3.
            property = p.mValues.at(0).Text() == name ? &p : property;
        }
        ASSERT_NE(property, nullptr) << name;
        EXPECT_EQ(property->mValues.at(1).Text(), "Number");
        EXPECT_EQ(property->mValues.at(3).Text(), "A+");  // animatable and animated
    }
    // 7.4 animates the channels themselves, and its mesh has no weight properties.
    reader::File modernFile;
    ASSERT_TRUE(reader::ReadFile(modernPath, modernFile, error)) << error;
    const std::map<std::string, std::vector<double>> modernCurves =
        AnimatedProperties(modernFile, &target);
    EXPECT_EQ(modernCurves,
              (std::map<std::string, std::vector<double>>{{"DeformPercent", {0, 100}}}))
        << "the map holds one entry per property name: the last channel's";
    // Both channels animate a property of the same name, so the map above cannot show that Smile
    // has its curve too. Counting the curve nodes does.
    EXPECT_EQ(ObjectsNamed(modernFile, "AnimationCurveNode", "").size(), 2u);
}

}  // namespace
}  // namespace vkfbx
