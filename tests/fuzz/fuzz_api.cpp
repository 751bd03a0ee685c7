// Drives every exported function as a hostile host would: random call sequences on up to three
// contexts at once, with null handles and pointers, handles of another context, negative and
// huge counts, NaN and infinite floats, empty, very long and binary names, repeated and
// out-of-order calls, exports at any point and disposal in the middle. A model of each context
// says what every call must answer; after every export the file is read back with the
// project's record reader (structure, offsets, footer) and must hold exactly the frames the
// host was told exist. Temporary files must never stay behind.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "VelkorFBXNative.h"
#include "fbxreader.h"
#include "fuzzscratch.h"
#include "vkfbxversionlist.h"

namespace {

using vkfbx::fuzz::Fault;

// Slot indexes run from 0 to kSlots - 1. The owner sets of the host records and Anim::mOwner hold
// these indexes, and the scratch file names are built from them too.
constexpr int kSlots = 3;

// Counts of what the runs did, printed at exit when VKFBX_FUZZ_STATS is set: a fuzzer that
// never gets an export through checks nothing.
struct Stats {
    // Counts attempts, refused exports included, so a large gap between this and mFilesChecked
    // means that most exports never reached the file check.
    long mExports = 0;
    // Goes up once the file has parsed and its encoding and version match. Files of version index
    // 0 are counted here as well, although their models are not compared.
    long mFilesChecked = 0;
    long mModelsChecked = 0;
    long mFramesCreated = 0;
    // Only clusters that carry weights are counted; one without index and weight arrays returns
    // from CheckClusterWeights before the count.
    long mClustersChecked = 0;
    long mChannelsChecked = 0;
    long mLegacyShapesChecked = 0;
    // The only instance is the global below, so this runs during static destruction at a normal
    // exit and sums up all inputs of the process, not one run.
    ~Stats() {
        if (std::getenv("VKFBX_FUZZ_STATS") != nullptr) {
            std::fprintf(stderr,
                         "exports %ld, files checked %ld, models checked %ld, frames %ld, "
                         "clusters checked %ld, channels checked %ld, 7.1 shapes checked %ld\n",
                         mExports, mFilesChecked, mModelsChecked, mFramesCreated, mClustersChecked,
                         mChannelsChecked, mLegacyShapesChecked);
        }
    }
};
// Lives outside Host on purpose: each input gets a new Host, while these totals must survive from
// input to input.
Stats gStats;

// What the host knows about one of its contexts.
struct Slot {
    // The slot owns this handle. The node, mesh, material, texture and cluster handles below
    // belong to the context, so disposing of it must go together with resetting the whole Slot, or
    // later picks would hand out dangling pointers.
    VkFbxContext* mContext = nullptr;
    // Set only after an initialisation that succeeded. A context can exist without it, and then
    // the model expects creation calls and exports to be refused.
    bool mInitialised = false;
    // An index from 0 to 5 into the library's version list, not a version number; CheckFile
    // translates it with VkFbxFileVersionOfIndex before it compares it with the file.
    int mVersionIndex = 0;
    bool mAscii = false;
    // Differs from the name given to the library when that one gains an extension: a target ending
    // in "slot1_plain" is read back from "slot1_plain.fbx".
    std::string mWrittenPath;   // Where a successful export lands; empty: exports must fail.
    bool mEmbedImages = false;  // Exports read the textures' images, which may be missing.
    // Kept apart from mNodes, since the root is a valid parent but must not turn up among the
    // models that CheckFile compares.
    VkFbxNode* mRoot = nullptr;
    std::vector<VkFbxNode*> mNodes;         // Frames the library created, in order.
    // A multiset, because two frames may share a name and both must then be in the file. A frame
    // created with a null name is recorded here as the empty string.
    std::multiset<std::string> mNodeNames;  // Their names.
    // While this is empty every frame passes. Once it holds a path, a frame needs a path that is
    // in the set, and a null path no longer passes.
    std::set<std::string> mFramePaths;      // The frame-path filter.
    std::vector<VkFbxMesh*> mMeshes;
    std::vector<VkFbxMaterial*> mMaterials;
    std::vector<VkFbxTexture*> mTextures;
    // The count is also the index that the next successful attachment must return: 0 for the first
    // material on a frame, 1 for the second. Attaching the same material again counts as well.
    std::map<VkFbxNode*, int32_t> mAttachedMaterials;  // Materials per frame.
    std::vector<VkFbxCluster*> mClusters;
};

// A cluster array of the host: which of its appended slots hold a cluster, and the contexts
// whose clusters it names (the host lets go of it before it disposes of one of them).
struct ClusterArray {
    VkFbxClusterArray* mArray = nullptr;
    // One entry per append made through a non-null array handle, in order. Appending a null
    // cluster adds a false entry, so positions stay in step with the library's.
    std::vector<bool> mFilled;
    // A set, because one array may collect clusters from several slots; disposing of any of these
    // slots then means dropping the whole array first.
    std::set<int> mOwners;
};

// A skin or morph context of the host and the export contexts whose objects it names.
struct Skin {
    VkFbxSkinContext* mContext = nullptr;
    // Filled when the skin context is created from a live export context, even if the frame passed
    // with it was null or refused.
    std::set<int> mOwners;
};
struct Morph {
    VkFbxMorphContext* mContext = nullptr;
    // Grows with each morph call that takes a live export context, so one morph context can be
    // tied to several slots at the same time.
    std::set<int> mOwners;
};

// An animation context of the host and the export context its current clip lives in.
struct Anim {
    VkFbxAnimContext* mContext = nullptr;
    // Follows the latest accepted clip. The value -1 matches no slot index, so an animation
    // context without a clip stays alive while export contexts come and go.
    int mOwner = -1;  // Slot of the current clip; -1 before the first clip.
};

// Everything one fuzz input has built. The two entries of each host record let calls on one record
// interleave with calls on another while both refer to the same or to different export contexts.
struct State {
    std::array<Slot, kSlots> mSlots;
    std::array<Anim, 2> mAnims;
    std::array<ClusterArray, 2> mClusterArrays;
    std::array<Skin, 2> mSkins;
    std::array<Morph, 2> mMorphs;
};

// A plain function rather than std::isfinite itself, which is overloaded and so cannot be passed
// by name to std::all_of, as MakeFrame needs to.
bool IsFinite(float pValue) {
    return std::isfinite(pValue);
}

// The reader turns the three escapes of ASCII strings back into their characters, also where
// the host's own text spelt one out: the format has no way to write a literal "&lf;".
std::string AsAsciiReadsBack(const std::string& pText) {
    std::string out;
    for (std::size_t i = 0; i < pText.size(); ++i) {
        // compare looks at no more than six characters from i and copes with a shorter tail, so a
        // text that ends in "&quo" is copied through unchanged.
        if (pText.compare(i, 6, "&quot;") == 0) {
            out += '"';
            // The loop's own ++i consumes the last character of the escape, so the skip is one
            // less than its length. With "a&lf;b" the match is at 1, i becomes 4 and then 5, and
            // the result is "a", a line feed and "b".
            i += 5;
        } else if (pText.compare(i, 4, "&lf;") == 0) {
            out += '\n';
            i += 3;
        } else if (pText.compare(i, 4, "&cr;") == 0) {
            out += '\r';
            i += 3;
        } else {
            out += pText[i];
        }
    }
    return out;
}

class Host {
public:
    // Keeps a reference, so the provider must outlive the host. LLVMFuzzerTestOneInput goes on
    // drawing from the same provider, and both see one shared position in the input.
    explicit Host(FuzzedDataProvider& pInput) : mIn(pInput) {}

    // Draws one operation and runs it. The repeated labels are weights: out of 22 values, meshes
    // and frames get three each, materials, animation and the deformer calls two each, and the
    // others one. Changing the range or the labels gives saved inputs a different meaning.
    void Step() {
        switch (mIn.ConsumeIntegralInRange<int>(0, 21)) {
            case 13:
            case 14:
            case 15:
                Mesh();
                break;
            case 16:
            case 17:
                Materials();
                break;
            case 18:
            case 19:
                Animation();
                break;
            case 20:
            case 21: {
                // The low bit picks skin or morph, as a coin would; half the picks of either
                // build a whole skinned or morphed mesh in one go.
                const int pick = mIn.ConsumeIntegralInRange<int>(0, 7);
                // Of the values 0 to 7, 5 and 7 build a whole skin, 4 and 6 a whole morph, 1 and 3
                // make a single skinning call, and 0 and 2 a single morph call. The whole builds
                // must be tested first, since the later branch looks at parity alone.
                if (pick >= 5 && pick % 2 == 1) {
                    RigSkin();
                } else if (pick >= 4 && pick % 2 == 0) {
                    RigMorph();
                } else if (pick % 2 == 1) {
                    Skinning();
                } else {
                    Morphing();
                }
                break;
            }
            case 0:
                Create();
                break;
            case 1:
                Initialise();
                break;
            case 2:
                Export();
                break;
            case 3:
                Root();
                break;
            case 4:
            case 5:
            case 6:
                Frame();
                break;
            case 7:
                FramePaths();
                break;
            case 8:
                Joint();
                break;
            case 9:
                Dispose();
                break;
            case 10:
                ErrorText();
                break;
            case 11:
                Rotation();
                break;
            case 12:
                NullCalls();
                break;
            default:
                Frame();
                break;
        }
    }

    // The clips of an animation context live in its export context: the host lets go of the
    // animation context before it disposes of the export context.
    void ReleaseAnimsOf(const Slot& pSlot) {
        for (Anim& anim : mState.mAnims) {
            if (anim.mOwner == SlotIndex(pSlot)) {
                VkFbxAnimDisposeContext(&anim.mContext);
                VKFBX_FUZZ_CHECK(anim.mContext == nullptr, "animation dispose clears the pointer");
                anim = Anim{};
            }
        }
        ReleaseDeformerRecordsOf(SlotIndex(pSlot));
    }

    // The host's cluster arrays, skin and morph contexts name objects of export contexts:
    // they go before any of those contexts does.
    void ReleaseDeformerRecordsOf(int pSlot) {
        // A record is dropped whole even when only one of its owners goes away. Resetting the
        // struct clears mFilled and mOwners along with the handle, so the model starts empty
        // together with the next array.
        for (ClusterArray& array : mState.mClusterArrays) {
            if (array.mOwners.contains(pSlot)) {
                VkFbxMeshDisposeClusterArray(&array.mArray);
                array = ClusterArray{};
            }
        }
        for (Skin& skin : mState.mSkins) {
            if (skin.mOwners.contains(pSlot)) {
                VkFbxMeshDisposeSkinContext(&skin.mContext);
                skin = Skin{};
            }
        }
        for (Morph& morph : mState.mMorphs) {
            if (morph.mOwners.contains(pSlot)) {
                VkFbxMorphDisposeContext(&morph.mContext);
                morph = Morph{};
            }
        }
    }

    // Ends every run. The host records go first and the export contexts last, the same order that
    // ReleaseAnimsOf keeps for a single slot. Entries that were never created are passed too, so
    // each dispose call also meets a pointer to a null handle.
    void DisposeAll() {
        for (Anim& anim : mState.mAnims) {
            VkFbxAnimDisposeContext(&anim.mContext);
            anim = Anim{};
        }
        for (ClusterArray& array : mState.mClusterArrays) {
            VkFbxMeshDisposeClusterArray(&array.mArray);
            array = ClusterArray{};
        }
        for (Skin& skin : mState.mSkins) {
            VkFbxMeshDisposeSkinContext(&skin.mContext);
            skin = Skin{};
        }
        for (Morph& morph : mState.mMorphs) {
            VkFbxMorphDisposeContext(&morph.mContext);
            morph = Morph{};
        }
        // Resetting the slot after the dispose call forgets all handles that belonged to the
        // context.
        for (Slot& slot : mState.mSlots) {
            VkFbxDisposeContext(&slot.mContext);
            VKFBX_FUZZ_CHECK(slot.mContext == nullptr, "dispose clears the host's pointer");
            slot = Slot{};
        }
    }

private:
    Slot& PickSlot() { return mState.mSlots[mIn.ConsumeIntegralInRange<int>(0, kSlots - 1)]; }
    // Works by pointer distance, so the argument has to be a reference into mState.mSlots. A
    // copied Slot would give a meaningless index, which is why the callers hold references
    // throughout.
    int SlotIndex(const Slot& pSlot) const {
        return static_cast<int>(&pSlot - mState.mSlots.data());
    }

    // Half the draws come from the table of edge values, the other half are 32 raw bits taken as a
    // float. Raw bits reach every pattern, including denormals and unusual NaNs, but would hit
    // exactly 0, 1 or 100 hardly ever.
    float Float() {
        static const float kSpecial[] = {0.0f,
                                         -0.0f,
                                         1.0f,
                                         -1.0f,
                                         90.0f,
                                         180.0f,
                                         100.0f,
                                         1e-3f,
                                         std::numeric_limits<float>::quiet_NaN(),
                                         -std::numeric_limits<float>::quiet_NaN(),
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity(),
                                         std::numeric_limits<float>::max(),
                                         std::numeric_limits<float>::lowest(),
                                         std::numeric_limits<float>::denorm_min(),
                                         std::numeric_limits<float>::min(),
                                         1e30f};
        if (mIn.ConsumeBool()) {
            return kSpecial[mIn.ConsumeIntegralInRange<std::size_t>(0, std::size(kSpecial) - 1)];
        }
        const std::uint32_t bits = mIn.ConsumeIntegral<std::uint32_t>();
        float value;
        // Copying the bytes is the defined way to view an integer's bits as a float; a pointer
        // cast would break the aliasing rules.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Names as hosts send them: any bytes but zero (C strings), sometimes very long, with
    // control characters, quotes, "::" and bytes above 127; or null.
    struct Name {
        bool mNull = false;
        std::string mText;
        // The pointer is borrowed from mText, so it is good only as long as this Name exists, is
        // not moved and is not changed.
        const char* Get() const { return mNull ? nullptr : mText.c_str(); }
    };
    Name MakeName() {
        Name name;
        // One name in 16 is null, one in 16 is very long and one in 16 gets the awkward suffix.
        // The other names are up to 40 bytes of input and may be empty.
        const int kind = mIn.ConsumeIntegralInRange<int>(0, 15);
        if (kind == 0) {
            name.mNull = true;
            return name;
        }
        name.mText = mIn.ConsumeRandomLengthString(40);
        // The library receives a C string and would stop at the first zero byte, while the model
        // compares the whole of mText. Removing zeros keeps the two the same.
        name.mText.erase(std::remove(name.mText.begin(), name.mText.end(), '\0'), name.mText.end());
        if (kind == 1) {
            // Up to 100000 characters cost only a few input bytes this way, so long names stay
            // reachable with small inputs.
            name.mText.append(mIn.ConsumeIntegralInRange<std::size_t>(0, 100000), 'x');
        } else if (kind == 2) {
            // Puts the class separator, a quote, line breaks, bytes at the edges of ASCII and a
            // spelt-out escape into one name, which is what AsAsciiReadsBack has to reproduce for
            // ASCII files.
            name.mText += "::\"\n\r\t\x7f\xff&lf;";
        }
        return name;
    }

    // A node handle of this slot, of another slot, the root, or null.
    VkFbxNode* PickNode(const Slot& pSlot, bool& pValid) {
        pValid = false;
        switch (mIn.ConsumeIntegralInRange<int>(0, 5)) {
            case 0:
                return nullptr;
            case 1: {
                const Slot& other = PickSlotConst();
                if (&other == &pSlot) {
                    // Picking the same slot is no foreign handle, so control leaves the switch and
                    // goes on to choose one of this slot's own nodes.
                    break;
                }
                if (!other.mNodes.empty()) {
                    return other.mNodes[mIn.ConsumeIntegralInRange<std::size_t>(
                        0, other.mNodes.size() - 1)];
                }
                return other.mRoot;
            }
            case 2:
                pValid = pSlot.mRoot != nullptr;
                return pSlot.mRoot;
            default:
                break;
        }
        if (pSlot.mNodes.empty()) {
            // Without frames of its own the slot falls back to its root. Before initialisation
            // that is null, and the answer is then a null handle marked as not valid.
            pValid = pSlot.mRoot != nullptr;
            return pSlot.mRoot;
        }
        pValid = true;
        return pSlot.mNodes[mIn.ConsumeIntegralInRange<std::size_t>(0, pSlot.mNodes.size() - 1)];
    }
    const Slot& PickSlotConst() { return PickSlot(); }

    void Create() {
        Slot& slot = PickSlot();
        // A slot in use is disposed of first: the host would leak it otherwise.
        ReleaseAnimsOf(slot);
        VkFbxDisposeContext(&slot.mContext);
        slot = Slot{};
        // The new context is not initialised yet. Other steps may use it in this state, and the
        // model then expects a null root and refused creation calls.
        slot.mContext = VkFbxCreateContext();
        VKFBX_FUZZ_CHECK(slot.mContext != nullptr, "create");
    }

    // The target files a slot may name: writable ones, one that gains ".fbx", a folder, a
    // missing folder and the empty name.
    std::pair<std::string, std::string> Target(const Slot& pSlot) {
        const std::string& folder = vkfbx::fuzz::ScratchFolder();
        // The slot number is part of the name, so two live contexts do not overwrite each other's
        // file between an export and its check.
        const std::string stem = folder + "/slot" + std::to_string(SlotIndex(pSlot));
        switch (mIn.ConsumeIntegralInRange<int>(0, 6)) {
            case 0:
                return {stem + ".fbx", stem + ".fbx"};
            case 1:
                return {stem + "_plain", stem + "_plain.fbx"};
            case 2:
                return {stem + ".FBX", stem + ".FBX"};
            case 3:
                // LLVMFuzzerInitialize creates a folder of exactly this name, so the path exists
                // but cannot be written as a file. The two names must stay equal.
                return {folder + "/folder.fbx", ""};
            case 4:
                return {folder + "/missing/scene.fbx", ""};
            case 5:
                return {"", ""};
            default:
                return {stem + ".tmp", stem + ".tmp"};
        }
    }

    void Initialise() {
        Slot& slot = PickSlot();
        const auto [fileName, written] = Target(slot);
        const bool nullName = mIn.ConsumeIntegralInRange<int>(0, 15) == 0;
        // The accepted indexes are 0 to 5, so this range reaches just one step past both ends; one
        // draw in 16 replaces it with an arbitrary integer.
        int32_t versionIndex = mIn.ConsumeIntegralInRange<int32_t>(-1, 6);
        if (mIn.ConsumeIntegralInRange<int>(0, 15) == 0) {
            versionIndex = mIn.ConsumeIntegral<int32_t>();
        }
        const int32_t ascii = mIn.ConsumeBool() ? mIn.ConsumeIntegral<int32_t>() : 0;
        const int32_t fps60 = mIn.ConsumeIntegral<int32_t>();
        const float scale = mIn.ConsumeBool() ? 1.0f : Float();
        const bool wantError = mIn.ConsumeBool();
        const char* error = nullptr;
        const bool ready =
            VkFbxInitializeContext(slot.mContext, nullName ? nullptr : fileName.c_str(),
                                   versionIndex, ascii, fps60, wantError ? &error : nullptr, scale);
        // The whole contract of the call in one expression: a live context, a name that is not
        // null, an index from 0 to 5, a finite scale above zero and no earlier initialisation. An
        // empty name, any ascii value and any fps60 value are accepted.
        const bool mustBeReady = slot.mContext != nullptr && !nullName && versionIndex >= 0 &&
                                 versionIndex <= 5 && IsFinite(scale) && scale > 0.0f &&
                                 !slot.mInitialised;
        VKFBX_FUZZ_CHECK(ready == mustBeReady, "initialisation result");
        // A refusal leaves the slot as it was. When the context was already initialised, its first
        // target, version and encoding stay in force, and later exports are still checked against
        // those.
        if (!ready) {
            VKFBX_FUZZ_CHECK(!wantError || (error != nullptr && error[0] != '\0'),
                             "a refused initialisation says why");
            return;
        }
        slot.mInitialised = true;
        slot.mVersionIndex = versionIndex;
        // Any non-zero value selects ASCII, negative ones included, so the model keeps a truth
        // value instead of the number.
        slot.mAscii = ascii != 0;
        slot.mWrittenPath = written;
        // Hosts start from the root; the fuzzer may ask for it again later.
        slot.mRoot = VkFbxGetSceneRootNode(slot.mContext);
        VKFBX_FUZZ_CHECK(slot.mRoot != nullptr, "root node of a ready context");
        // The encoder of compressed arrays: 0 zlib, 1 libdeflate, 2 ISA-L, anything else
        // refused.
        const int32_t compressor = mIn.ConsumeIntegralInRange<int32_t>(-1, 3);
        // Draws from -1 to 3 cover the three accepted choices and one refused value on each side.
        // A refused choice is not an error of the run: the context stays ready and may still
        // export.
        VKFBX_FUZZ_CHECK(VkFbxSetExportCompressor(slot.mContext, compressor) ==
                             (compressor >= 0 && compressor <= 2),
                         "compressor choice");
        // The frame rate: standard, custom, or refused when not a positive finite number.
        if (mIn.ConsumeBool()) {
            // Two sources of doubles: ConsumeFloatingPoint covers the range of finite values,
            // while Float adds NaN, the infinities and exact values such as 0, which must be
            // refused.
            const double rate = mIn.ConsumeBool() ? mIn.ConsumeFloatingPoint<double>()
                                                  : static_cast<double>(Float());
            VKFBX_FUZZ_CHECK(
                VkFbxSetExportFrameRate(slot.mContext, rate) == (std::isfinite(rate) && rate > 0.0),
                "frame rate choice");
        }
    }

public:
    // Most runs start from a ready context, so that the fuzzer spends its time deeper in.
    void StartReady() {
        // Always slot 0 with a writable target and a scale of 1, so this initialisation has to
        // succeed and a failure is reported at once. It runs before the first step, while the slot
        // is still empty, and so has nothing to release.
        Slot& slot = mState.mSlots[0];
        slot.mContext = VkFbxCreateContext();
        const int versionIndex = mIn.ConsumeIntegralInRange<int>(0, 5);
        const bool ascii = mIn.ConsumeBool();
        const std::string path = vkfbx::fuzz::ScratchFolder() + "/slot0.fbx";
        VKFBX_FUZZ_CHECK(VkFbxInitializeContext(slot.mContext, path.c_str(), versionIndex, ascii, 0,
                                                nullptr, 1.0f),
                         "initialisation");
        slot.mInitialised = true;
        slot.mVersionIndex = versionIndex;
        slot.mAscii = ascii;
        slot.mWrittenPath = path;
        slot.mRoot = VkFbxGetSceneRootNode(slot.mContext);
        if (mIn.ConsumeBool()) {
            // And often with a clip to key.
            Anim& anim = mState.mAnims[0];
            anim.mContext = VkFbxAnimCreateContext(1);
            VkFbxAnimPrepareStackAndLayer(slot.mContext, anim.mContext, "Take");
            // The clip was made in slot 0, so the owner is recorded by hand. Without it, disposing
            // of slot 0 would leave this animation context alive with a clip in a context that is
            // gone.
            anim.mOwner = 0;
        }
    }

private:
    void Export() { ExportSlot(PickSlot()); }

    // Takes the slot as an argument so that RigSkin and RigMorph can export the very context they
    // have just filled. It may be called repeatedly on a slot; each export is held to the same
    // rules and its file is read anew.
    void ExportSlot(Slot& slot) {
        const bool exported = VkFbxExportScene(slot.mContext);
        ++gStats.mExports;
        const bool mustExport = slot.mInitialised && !slot.mWrittenPath.empty();
        // The one excuse for a failed export that the model would expect to succeed: textures have
        // fuzzed paths, and once embedding is on their images may not be readable. The length 35
        // covers the whole message prefix with its trailing space, so the path after it does not
        // matter.
        const bool missingImage = slot.mEmbedImages && !exported && slot.mContext != nullptr &&
                                  std::strncmp(VkFbxGetExportErrorText(slot.mContext),
                                               "Unable to read the image to embed: ", 35) == 0;
        VKFBX_FUZZ_CHECK(
            exported == mustExport || missingImage,
            std::string("export result; error text: ") +
                (slot.mContext != nullptr ? VkFbxGetExportErrorText(slot.mContext) : ""));
        // Comes before the early returns, so refused exports and calls on a null context must
        // leave the folder free of temporary files as well.
        VKFBX_FUZZ_CHECK(vkfbx::fuzz::LeftoverTemporaryFile(vkfbx::fuzz::ScratchFolder()).empty(),
                         "temporary file left behind");
        if (slot.mContext == nullptr) {
            return;
        }
        const char* text = VkFbxGetExportErrorText(slot.mContext);
        VKFBX_FUZZ_CHECK(text != nullptr, "error text of a context");
        if (!exported) {
            // A context that was never initialised may fail without a text; only an initialised
            // one has to explain itself.
            VKFBX_FUZZ_CHECK(!slot.mInitialised || text[0] != '\0', "a failed export says why");
            return;
        }
        VKFBX_FUZZ_CHECK(text[0] == '\0', "a successful export has no error text");
        CheckFile(slot);
    }

    // Works from the file alone: it reads the bytes back, parses them, and compares encoding,
    // version and contents with the slot. The parse has to come first, since all later checks walk
    // its records, and an unreadable file would otherwise look like an empty scene.
    void CheckFile(const Slot& pSlot) {
        const std::optional<std::string> bytes = vkfbx::fuzz::ReadWholeFile(pSlot.mWrittenPath);
        VKFBX_FUZZ_CHECK(bytes.has_value(), "no file after a successful export");
        // Kept where the fuzz helpers can reach it while the checks run, so it is set before the
        // first check that depends on the contents.
        vkfbx::fuzz::FileUnderCheck() = *bytes;
        vkfbx::reader::File file;
        std::string error;
        VKFBX_FUZZ_CHECK(vkfbx::reader::Parse(*bytes, file, error), "reader: " + error);
        VKFBX_FUZZ_CHECK(file.mEncoding == (pSlot.mAscii ? vkfbx::reader::EEncoding::eAscii
                                                         : vkfbx::reader::EEncoding::eBinary),
                         "encoding");
        VKFBX_FUZZ_CHECK(file.mVersion == static_cast<std::uint32_t>(
                                              VkFbxFileVersionOfIndex(pSlot.mVersionIndex)),
                         "version");
        ++gStats.mFilesChecked;
        // Every number the file holds is finite: the calls refuse or replace what is not.
        for (const vkfbx::reader::Section& section : file.mSections) {
            for (const vkfbx::reader::Record& record : section.mRecords) {
                CheckFinite(record);
            }
        }
        if (pSlot.mVersionIndex == 0) {
            return;  // The FBX 6.1 document is checked by its own tests.
        }
        // Every frame the host was handed, by name, and nothing else.
        const vkfbx::reader::Record* objects = file.Find("Objects");
        VKFBX_FUZZ_CHECK(objects != nullptr, "\"Objects\"");
        std::multiset<std::string> names;
        // Each Model record must hold three values, and the second is the stored name. The root's
        // handle is in mRoot and not in mNodeNames, so a root written as a Model would make the
        // comparison fail.
        for (const vkfbx::reader::Record* model : objects->FindAll("Model")) {
            VKFBX_FUZZ_CHECK(model->mValues.size() == 3, "Model values");
            names.insert(model->mValues[1].mBytes);
        }
        std::multiset<std::string> expected;
        for (const std::string& name : pSlot.mNodeNames) {
            // The two encodings store a name differently. Frame "Arm" is expected as "Model::Arm"
            // in ASCII, and in binary as "Arm", a zero byte, a byte of value 1 and "Model". The
            // explicit length 2 is needed because a plain C string would end at the zero.
            expected.insert(pSlot.mAscii ? AsAsciiReadsBack("Model::" + name)
                                         : name + std::string("\0\1", 2) + "Model");
        }
        VKFBX_FUZZ_CHECK(names == expected, "the file's models are the frames created");
        gStats.mModelsChecked += static_cast<long>(names.size());
        CheckDeformers(file, *objects);
    }

    // The deformers against the meshes they deform, through the links of the file: a cluster
    // weighs only control points its skin's mesh has, and a blend shape channel has one full
    // weight per target shape.
    void CheckDeformers(const vkfbx::reader::File& pFile, const vkfbx::reader::Record& pObjects) {
        // Indexes the objects by their first value, the number that connections refer to, so that
        // links can be followed without searching the whole list each time.
        std::map<std::int64_t, const vkfbx::reader::Record*> byId;
        for (const vkfbx::reader::Record& record : pObjects.mChildren) {
            if (!record.mValues.empty()) {
                byId[record.mValues[0].mInt] = &record;
            }
        }
        // Two views of the same links: the multimap lists everything attached to an object, and
        // the map leads upwards. emplace does not replace an existing entry, so an object linked
        // to several destinations keeps the first one in file order.
        std::multimap<std::int64_t, std::int64_t> sources;  // destination -> source
        std::map<std::int64_t, std::int64_t> destination;   // source -> first destination
        if (const vkfbx::reader::Record* connections = pFile.Find("Connections")) {
            for (const vkfbx::reader::Record& c : connections->mChildren) {
                // Only object-to-object links count here. The layout is kind, source, destination,
                // so value 1 hangs below value 2.
                if (c.mValues.size() >= 3 && c.mValues[0].mBytes == "OO") {
                    sources.emplace(c.mValues[2].mInt, c.mValues[1].mInt);
                    destination.emplace(c.mValues[1].mInt, c.mValues[2].mInt);
                }
            }
        }
        // Gives an empty string for an unknown number or for a record without exactly three
        // values, so the comparisons below simply fail for those instead of reading past the
        // values.
        const auto type = [&](std::int64_t pId) -> std::string {
            const auto found = byId.find(pId);
            return found != byId.end() && found->second->mValues.size() == 3
                       ? found->second->mValues[2].mBytes
                       : std::string();
        };
        // The control points of the mesh two links up (cluster -> skin -> mesh); -1 unknown.
        const auto pointsTwoUp = [&](std::int64_t pId) -> std::int64_t {
            const auto up = destination.find(pId);
            const auto mesh =
                up != destination.end() ? destination.find(up->second) : destination.end();
            if (mesh == destination.end() || type(mesh->second) != "Mesh") {
                return -1;
            }
            // The type test above has shown that this number is in byId, so operator[] finds a
            // record here and does not add a null one.
            const vkfbx::reader::Record* vertices = byId[mesh->second]->Find("Vertices");
            return vertices != nullptr && !vertices->mValues.empty()
                       ? static_cast<std::int64_t>(vertices->mValues[0].mArrayCount / 3)
                       : 0;
        };
        for (const auto& [id, record] : byId) {
            if (record->mName == "Geometry") {
                CheckLegacyShapes(*record);
            }
            if (record->mName != "Deformer") {
                continue;
            }
            if (type(id) == "Cluster") {
                // A cluster that hangs on no mesh is still checked for matching arrays and
                // negative numbers, because pointsTwoUp then gives -1.
                CheckClusterWeights(*record, pointsTwoUp(id));
            } else if (type(id) == "BlendShapeChannel") {
                std::size_t targets = 0;
                // Counts the shapes linked into this channel. The type is compared because other
                // objects may be linked to it too and must not count as targets.
                const auto range = sources.equal_range(id);
                for (auto it = range.first; it != range.second; ++it) {
                    targets += type(it->second) == "Shape" ? 1 : 0;
                }
                const vkfbx::reader::Record* weights = record->Find("FullWeights");
                // A channel without a FullWeights record counts as zero weights, which is right
                // only if it has no target shapes either.
                const std::size_t count = weights != nullptr && !weights->mValues.empty()
                                              ? weights->mValues[0].mArrayCount
                                              : 0;
                VKFBX_FUZZ_CHECK(count == targets, "channel full weights differ from its targets");
                ++gStats.mChannelsChecked;
            }
        }
    }

    // 7.1 keeps the channels' targets inside their mesh, paired with the weight properties by
    // name: no two of a mesh share one.
    static void CheckLegacyShapes(const vkfbx::reader::Record& pGeometry) {
        std::set<std::string> names;
        for (const vkfbx::reader::Record& child : pGeometry.mChildren) {
            if (child.mName == "Shape") {
                VKFBX_FUZZ_CHECK(
                    child.mValues.size() == 1 && names.insert(child.mValues[0].mBytes).second,
                    "two targets of a mesh share a name");
                ++gStats.mLegacyShapesChecked;
            }
        }
    }

    // A cluster names each weighed vertex once per weight: the calls refuse negative vertex
    // numbers, and the writer leaves out weights on points the mesh (pPoints of them; -1:
    // unknown) does not have, so none reaches the file.
    static void CheckClusterWeights(const vkfbx::reader::Record& pCluster, std::int64_t pPoints) {
        const vkfbx::reader::Record* indexes = pCluster.Find("Indexes");
        const vkfbx::reader::Record* weights = pCluster.Find("Weights");
        // Either both arrays are there or neither is. A cluster with neither is accepted and
        // skipped, since a bone may have no weights at all.
        VKFBX_FUZZ_CHECK((indexes == nullptr) == (weights == nullptr),
                         "cluster with indexes but no weights or the reverse");
        if (indexes == nullptr) {
            return;
        }
        VKFBX_FUZZ_CHECK(indexes->mValues.size() == 1 && weights->mValues.size() == 1 &&
                             indexes->mValues[0].mArrayCount == weights->mValues[0].mArrayCount,
                         "cluster indexes and weights differ in count");
        for (const std::int64_t index : indexes->mValues[0].mInts) {
            VKFBX_FUZZ_CHECK(index >= 0, "negative vertex number in a cluster");
            // With 4 points the numbers 0 to 3 pass and 4 fails. RigSkin provokes this case in two
            // ways: it weighs points past the end, and it shrinks a mesh after its weights were
            // set.
            VKFBX_FUZZ_CHECK(pPoints < 0 || index < pPoints,
                             "cluster weighs a point its mesh does not have");
        }
        ++gStats.mClustersChecked;
    }

    // Recurses through the whole tree below a record, looking at single values and at array
    // elements, so a NaN is found at any depth. The failure text names the record that holds it.
    static void CheckFinite(const vkfbx::reader::Record& pRecord) {
        for (const vkfbx::reader::Value& value : pRecord.mValues) {
            VKFBX_FUZZ_CHECK(std::isfinite(value.mReal), "non-finite value in " + pRecord.mName);
            for (const double element : value.mReals) {
                VKFBX_FUZZ_CHECK(std::isfinite(element), "non-finite element in " + pRecord.mName);
            }
        }
        for (const vkfbx::reader::Record& child : pRecord.mChildren) {
            CheckFinite(child);
        }
    }

    // Searches every slot, since a handle from PickNode may belong to a slot other than the picked
    // one. Null has to be turned away first: a slot without a root holds a null mRoot and would
    // otherwise appear to own it.
    Slot* OwnerOf(VkFbxNode* pNode) {
        if (pNode == nullptr) {
            return nullptr;
        }
        for (Slot& slot : mState.mSlots) {
            if (slot.mRoot == pNode ||
                std::find(slot.mNodes.begin(), slot.mNodes.end(), pNode) != slot.mNodes.end()) {
                return &slot;
            }
        }
        return nullptr;
    }

    template <class T>
    T* PickFrom(const std::vector<T*>& pList) {
        // An empty list gives null without using up any input; otherwise one pick in eight is
        // null. All lists hold handles of live contexts, because a slot's lists are cleared when
        // its context is disposed of.
        if (pList.empty() || mIn.ConsumeIntegralInRange<int>(0, 7) == 0) {
            return nullptr;
        }
        return pList[mIn.ConsumeIntegralInRange<std::size_t>(0, pList.size() - 1)];
    }

    // Mesh calls on a mesh of any live context (the calls take no context), or null, with
    // indices inside and outside what the mesh holds and any floats.
    void Mesh() {
        Slot& slot = PickSlot();
        const int call = mIn.ConsumeIntegralInRange<int>(0, 14);
        if (call == 0) {
            bool valid = false;
            VkFbxNode* node = PickNode(slot, valid);
            VkFbxMesh* mesh = VkFbxMeshCreateMesh(slot.mContext, node);
            // Creation needs an initialised context and a node of that same context. Several
            // meshes on one frame are allowed by this model, since nothing about earlier meshes
            // enters the condition.
            VKFBX_FUZZ_CHECK((mesh != nullptr) == (slot.mInitialised && valid), "mesh creation");
            if (mesh != nullptr) {
                slot.mMeshes.push_back(mesh);
            }
            return;
        }
        VkFbxMesh* mesh = PickFrom(slot.mMeshes);
        // Nine draws in ten lie between -2 and 40, around the sizes that meshes get here; the
        // tenth is any 32-bit number, to reach indexes far outside and sums near the integer
        // limits.
        const auto index = [&] {
            return mIn.ConsumeIntegralInRange<int>(0, 9) == 0
                       ? mIn.ConsumeIntegral<int32_t>()
                       : mIn.ConsumeIntegralInRange<int32_t>(-2, 40);
        };
        switch (call) {
            case 1: {
                // Huge counts are real requests that run out of memory; they stay moderate
                // here so that the fuzzer keeps its memory limit.
                int32_t count = mIn.ConsumeIntegralInRange<int32_t>(-3, 40);
                if (mIn.ConsumeIntegralInRange<int>(0, 31) == 0) {
                    count = mIn.ConsumeIntegralInRange<int32_t>(0, 200000);
                }
                VkFbxMeshInitControlPoints(mesh, count);
                break;
            }
            case 2:
                VkFbxMeshSetControlPoint(mesh, index(), Float(), Float(), Float());
                break;
            case 3: {
                // Declared one after the other, which fixes the order in which input bytes become
                // the material and the three corners.
                const int32_t material = index(), a = index(), b = index(), c = index();
                VkFbxMeshAddPolygon(mesh, material, a, b, c);
                break;
            }
            case 4:
                VkFbxMeshCreateElementNormal(mesh);
                break;
            case 5:
                VkFbxMeshCreateDiffuseUV(mesh, index());
                break;
            case 6:
                VkFbxMeshCreateNormalMapUV(mesh, index());
                break;
            case 7:
                VkFbxMeshCreateElementTangent(mesh);
                break;
            case 8:
                VkFbxMeshCreateElementVertexColor(mesh);
                break;
            case 9:
                VkFbxMeshCreateElementMaterial(mesh);
                break;
            case 10:
                VkFbxMeshElementNormalAdd(mesh, index(), Float(), Float(), Float());
                break;
            case 11:
                VkFbxMeshElementUVAdd(mesh, index(), Float(), Float());
                break;
            case 12:
                VkFbxMeshElementTangentAdd(mesh, index(), Float(), Float(), Float(), Float());
                break;
            default:
                VkFbxMeshElementVertexColorAdd(mesh, index(), Float(), Float(), Float(), Float());
                break;
        }
    }

    // Material and texture calls, handles of this or another context or null.
    void Materials() {
        // The slot picked here supplies the context and the texture, while the material may come
        // from another slot, so links and attachments across contexts are tried as well.
        Slot& slot = PickSlot();
        switch (mIn.ConsumeIntegralInRange<int>(0, 5)) {
            case 0: {
                int32_t materials = mIn.ConsumeIntegralInRange<int32_t>(-2, 8);
                int32_t textures = mIn.ConsumeIntegralInRange<int32_t>(-2, 8);
                if (mIn.ConsumeIntegralInRange<int>(0, 7) == 0) {
                    materials = mIn.ConsumeIntegral<int32_t>();
                    textures = mIn.ConsumeIntegral<int32_t>();
                }
                VkFbxPrepareMaterials(slot.mContext, materials, textures);
                break;
            }
            case 1: {
                const Name path = MakeName();
                VkFbxTexture* texture = VkFbxCreateTexture(slot.mContext, path.Get());
                // A null path is no reason to refuse a texture: the only condition is an
                // initialised context. Materials differ, as they also need a name.
                VKFBX_FUZZ_CHECK((texture != nullptr) == slot.mInitialised, "texture creation");
                if (texture != nullptr) {
                    slot.mTextures.push_back(texture);
                }
                break;
            }
            case 2: {
                const Name name = MakeName();
                // The 17 numbers of a material, each either 0.5 or anything Float gives.
                // Non-finite ones do not stop the creation; they must simply not reach the file,
                // where CheckFinite looks for them.
                float values[17];
                for (float& value : values) {
                    value = mIn.ConsumeBool() ? 0.5f : Float();
                }
                VkFbxMaterial* material = VkFbxCreateMaterial(
                    slot.mContext, name.Get(), values[0], values[1], values[2], values[3],
                    values[4], values[5], values[6], values[7], values[8], values[9], values[10],
                    values[11], values[12], values[13], values[14], values[15], values[16]);
                VKFBX_FUZZ_CHECK((material != nullptr) == (slot.mInitialised && !name.mNull),
                                 "material creation");
                if (material != nullptr) {
                    slot.mMaterials.push_back(material);
                }
                break;
            }
            case 3: {
                const Slot& other = PickSlotConst();
                VkFbxLinkTexture(mIn.ConsumeIntegralInRange<int32_t>(-1, 5),
                                 PickFrom(slot.mTextures), PickFrom(other.mMaterials), Float(),
                                 Float(), Float(), Float());
                break;
            }
            case 4: {
                const Slot& other = PickSlotConst();
                bool valid = false;
                VkFbxNode* node = PickNode(slot, valid);
                VkFbxMaterial* material = PickFrom(other.mMaterials);
                // The returned index is 0 both for the first material on a frame and for a refused
                // call, so the result alone cannot tell them apart. The model has to work out for
                // itself whether the call took effect.
                const int32_t index = VkFbxAddMaterialToFrame(node, material);
                // The node may be another slot's: what counts is that both share a context.
                Slot* owner = OwnerOf(node);
                const bool attaches = owner != nullptr && material != nullptr && owner == &other;
                // Without an owner the lookup falls back to the picked slot and creates a zero
                // entry under the null node. That entry is never raised, because attaches is false
                // in that case.
                int32_t& attached = (owner != nullptr ? *owner : slot).mAttachedMaterials[node];
                VKFBX_FUZZ_CHECK(index == (attaches ? attached : 0), "material index");
                if (attaches) {
                    ++attached;
                }
                break;
            }
            default: {
                bool valid = false;
                VkFbxSetFrameShadingModeToTextureShading(PickNode(slot, valid));
                break;
            }
        }
    }

    float Time() {
        // Three draws in four give times from the table: ordinary frames, a negative time, and
        // steps so small or so large that rounding to the file's time units is put to the test.
        // Repeated picks also give several keys at the same time.
        static const float kTimes[] = {0.0f, 1.0f / 30, 0.5f, 1.0f, 2.0f, -1.0f, 1e-9f, 1e9f};
        return mIn.ConsumeIntegralInRange<int>(0, 3) == 0
                   ? Float()
                   : kTimes[mIn.ConsumeIntegralInRange<std::size_t>(0, std::size(kTimes) - 1)];
    }

    // The animation calls in any order on two animation contexts, clips in any export
    // context, frames of any context.
    void Animation() {
        Anim& anim = mState.mAnims[mIn.ConsumeIntegralInRange<int>(0, 1)];
        // One call in 16 goes out with a null context in place of the real one. The dispose cases
        // below use anim.mContext directly, so the real handle is never lost through this.
        VkFbxAnimContext* context =
            mIn.ConsumeIntegralInRange<int>(0, 15) == 0 ? nullptr : anim.mContext;
        switch (mIn.ConsumeIntegralInRange<int>(0, 15)) {
            case 0:
                VkFbxAnimDisposeContext(&anim.mContext);
                anim = Anim{};
                anim.mContext = VkFbxAnimCreateContext(mIn.ConsumeIntegral<int32_t>());
                VKFBX_FUZZ_CHECK(anim.mContext != nullptr, "animation context");
                break;
            case 1:
                VkFbxAnimDisposeContext(&anim.mContext);
                VKFBX_FUZZ_CHECK(anim.mContext == nullptr, "animation dispose clears the pointer");
                anim = Anim{};
                break;
            case 2: {
                Slot& slot = PickSlot();
                const Name name = MakeName();
                VkFbxAnimPrepareStackAndLayer(slot.mContext, context, name.Get());
                // The owner moves only when the call had all it needs. After a refusal the old
                // clip is still the current one, and with it the old owner.
                if (context != nullptr && slot.mInitialised && !name.mNull) {
                    anim.mOwner = SlotIndex(slot);
                }
                break;
            }
            case 3: {
                bool valid = false;
                // Frames may come from another context than the clip; nothing is returned, so the
                // run only requires that the call copes with it.
                VkFbxAnimLoadCurves(PickNode(PickSlot(), valid), context);
                break;
            }
            case 4:
                VkFbxAnimBeginKeyModify(context);
                break;
            case 5:
                VkFbxAnimEndKeyModify(context);
                break;
            case 6:
                VkFbxAnimAddScalingKey(context, Time(), Float(), Float(), Float());
                break;
            case 7:
            case 8:
                VkFbxAnimAddRotationKey(context, Time(), Float(), Float(), Float());
                break;
            case 9:
                VkFbxAnimAddTranslationKey(context, Time(), Float(), Float(), Float());
                break;
            case 10:
                VkFbxAnimApplyEulerFilter(context, Float());
                break;
            case 11: {
                bool valid = false;
                const int32_t count =
                    VkFbxAnimGetCurrentBlendShapeChannelCount(context, PickNode(PickSlot(), valid));
                // Must hold for null, foreign and root nodes as well, and with a null animation
                // context, because none of those are filtered out here.
                VKFBX_FUZZ_CHECK(count >= 0, "channel count");
                break;
            }
            case 12: {
                const Name name = MakeName();
                VkFbxAnimIsBlendShapeChannelMatch(context, mIn.ConsumeIntegral<int32_t>(),
                                                  name.Get());
                break;
            }
            case 13:
                VkFbxAnimBeginBlendShapeAnimCurve(context,
                                                  mIn.ConsumeIntegralInRange<int32_t>(-2, 5));
                break;
            case 14:
                VkFbxAnimEndBlendShapeAnimCurve(context);
                break;
            default:
                VkFbxAnimAddBlendShapeKeyframe(context, Time(), Float());
                break;
        }
    }

    // Slot indices as hosts get them wrong: mostly near the array, sometimes anything.
    int32_t ClusterIndex() {
        return mIn.ConsumeIntegralInRange<int>(0, 9) == 0
                   ? mIn.ConsumeIntegral<int32_t>()
                   : mIn.ConsumeIntegralInRange<int32_t>(-2, 10);
    }

    // A bone matrix: mostly ordinary, sometimes with any floats in it.
    std::array<float, 16> BoneMatrix() {
        std::array<float, 16> matrix{};
        const bool hostile = mIn.ConsumeIntegralInRange<int>(0, 3) == 0;
        for (int i = 0; i < 16; ++i) {
            matrix[static_cast<std::size_t>(i)] =
                hostile && mIn.ConsumeBool() ? Float()
                                             : (i % 5 == 0 ? 1.0f : (i >= 12 ? 0.5f * i : 0.0f));
        }
        return matrix;
    }

    // The skinning calls on two cluster arrays and two skin contexts of the host, clusters
    // and meshes of any context, disposal at any point.
    void Skinning() {
        ClusterArray& array = mState.mClusterArrays[mIn.ConsumeIntegralInRange<int>(0, 1)];
        Skin& skin = mState.mSkins[mIn.ConsumeIntegralInRange<int>(0, 1)];
        const bool nullArray = mIn.ConsumeIntegralInRange<int>(0, 15) == 0;
        // Tracking below depends on handle, not on array.mArray: a call that went out with null
        // must leave mFilled and mOwners as they were.
        VkFbxClusterArray* handle = nullArray ? nullptr : array.mArray;
        Slot& slot = PickSlot();
        switch (mIn.ConsumeIntegralInRange<int>(0, 10)) {
            case 0: {
                VkFbxMeshDisposeClusterArray(&array.mArray);
                array = ClusterArray{};
                int32_t count = mIn.ConsumeIntegralInRange<int32_t>(-3, 12);
                if (mIn.ConsumeIntegralInRange<int>(0, 15) == 0) {
                    count = -mIn.ConsumeIntegralInRange<int32_t>(
                        0, std::numeric_limits<int32_t>::max());
                }
                // An array must be made for zero and negative counts too. The count never enters
                // mFilled, which starts empty, so the number asked for is not taken as a number of
                // slots in use.
                array.mArray = VkFbxMeshCreateClusterArray(count);
                VKFBX_FUZZ_CHECK(array.mArray != nullptr, "cluster array");
                break;
            }
            case 1:
                VkFbxMeshDisposeClusterArray(&array.mArray);
                VKFBX_FUZZ_CHECK(array.mArray == nullptr,
                                 "cluster array dispose clears the pointer");
                array = ClusterArray{};
                VkFbxMeshDisposeClusterArray(nullptr);
                break;
            case 2: {
                bool valid = false;
                VkFbxNode* bone = PickNode(slot, valid);
                VkFbxCluster* cluster = VkFbxMeshCreateCluster(slot.mContext, bone);
                VKFBX_FUZZ_CHECK((cluster != nullptr) == (slot.mInitialised && valid),
                                 "cluster creation");
                if (cluster != nullptr) {
                    slot.mClusters.push_back(cluster);
                }
                break;
            }
            case 3:
            case 4: {
                VkFbxCluster* cluster = PickFrom(slot.mClusters);
                VkFbxMeshAddCluster(handle, cluster);
                if (handle != nullptr) {
                    // A null cluster still takes up a position. After adding a cluster, a null and
                    // a cluster, mFilled is true, false, true, and slot 2 must hold an item while
                    // slot 1 must not.
                    array.mFilled.push_back(cluster != nullptr);
                    if (cluster != nullptr) {
                        array.mOwners.insert(SlotIndex(slot));
                    }
                }
                break;
            }
            case 5: {
                const int32_t index = ClusterIndex();
                const bool filled = handle != nullptr && index >= 0 &&
                                    static_cast<std::size_t>(index) < array.mFilled.size() &&
                                    array.mFilled[static_cast<std::size_t>(index)];
                // Expects 1 only for an appended slot that holds a cluster. A null array, a
                // negative index, an index past the appends and an empty slot must all answer 0.
                VKFBX_FUZZ_CHECK(FbxClusterArray_HasItemAt(handle, index) == (filled ? 1 : 0),
                                 "cluster slot");
                break;
            }
            case 6: {
                const int32_t index = ClusterIndex();
                int32_t point = mIn.ConsumeIntegralInRange<int32_t>(-2, 40);
                if (mIn.ConsumeIntegralInRange<int>(0, 9) == 0) {
                    point = mIn.ConsumeIntegral<int32_t>();
                }
                VkFbxMeshSetBoneWeight(handle, index, point, mIn.ConsumeBool() ? 0.5f : Float());
                break;
            }
            case 7: {
                // The old skin context is released before the new one replaces it, or its handle
                // would be lost. The new one must exist whatever was passed, even with a null
                // export context or a frame that does not belong to it.
                VkFbxMeshDisposeSkinContext(&skin.mContext);
                skin = Skin{};
                bool valid = false;
                VkFbxNode* frame = PickNode(slot, valid);
                skin.mContext = VkFbxMeshCreateSkinContext(slot.mContext, frame);
                VKFBX_FUZZ_CHECK(skin.mContext != nullptr, "skin context");
                if (slot.mContext != nullptr) {
                    skin.mOwners.insert(SlotIndex(slot));
                }
                break;
            }
            case 8:
                VkFbxMeshDisposeSkinContext(&skin.mContext);
                VKFBX_FUZZ_CHECK(skin.mContext == nullptr,
                                 "skin context dispose clears the pointer");
                skin = Skin{};
                VkFbxMeshDisposeSkinContext(nullptr);
                break;
            case 9: {
                const std::array<float, 16> matrix = BoneMatrix();
                const bool nullMatrix = mIn.ConsumeIntegralInRange<int>(0, 15) == 0;
                VkFbxMeshSkinAddCluster(
                    mIn.ConsumeIntegralInRange<int>(0, 15) == 0 ? nullptr : skin.mContext, handle,
                    ClusterIndex(), nullMatrix ? nullptr : matrix.data());
                break;
            }
            default:
                VkFbxMeshAddDeformer(
                    mIn.ConsumeIntegralInRange<int>(0, 15) == 0 ? nullptr : skin.mContext,
                    PickFrom(slot.mMeshes));
                break;
        }
    }

    // The morph calls on two morph contexts of the host, frames of any context, any names,
    // weights and vertex indices, disposal at any point.
    void Morphing() {
        // Picks the host record, while context may be null for the same step. Changes to the
        // record go through morph, calls under test through context.
        Morph& morph = mState.mMorphs[mIn.ConsumeIntegralInRange<int>(0, 1)];
        VkFbxMorphContext* context =
            mIn.ConsumeIntegralInRange<int>(0, 15) == 0 ? nullptr : morph.mContext;
        Slot& slot = PickSlot();
        // Vertex numbers are unsigned in this interface, so there is no negative range to try; the
        // one draw in ten over the full type covers the large values.
        const auto vertex = [&] {
            return mIn.ConsumeIntegralInRange<int>(0, 9) == 0
                       ? mIn.ConsumeIntegral<uint32_t>()
                       : mIn.ConsumeIntegralInRange<uint32_t>(0, 40);
        };
        // A call that takes an export context may tie the morph context to its objects.
        const auto owns = [&] {
            // Recorded even when the library may have refused the call. Listing an owner too many
            // only releases the morph context earlier; leaving one out could let it outlive
            // objects it refers to.
            if (context != nullptr && slot.mContext != nullptr) {
                morph.mOwners.insert(SlotIndex(slot));
            }
        };
        switch (mIn.ConsumeIntegralInRange<int>(0, 10)) {
            case 0:
                VkFbxMorphDisposeContext(&morph.mContext);
                morph = Morph{};
                morph.mContext = VkFbxMorphCreateContext();
                VKFBX_FUZZ_CHECK(morph.mContext != nullptr, "morph context");
                break;
            case 1:
                VkFbxMorphDisposeContext(&morph.mContext);
                VKFBX_FUZZ_CHECK(morph.mContext == nullptr, "morph dispose clears the pointer");
                morph = Morph{};
                VkFbxMorphDisposeContext(nullptr);
                break;
            case 2: {
                bool valid = false;
                VkFbxMorphInitializeContext(slot.mContext, context, PickNode(slot, valid));
                owns();
                break;
            }
            case 3: {
                const Name name = MakeName();
                VkFbxMorphAddBlendShapeChannel(slot.mContext, context, name.Get());
                owns();
                break;
            }
            case 4: {
                const Name name = MakeName();
                VkFbxMorphAddBlendShapeChannelShape(slot.mContext, context, name.Get(),
                                                    mIn.ConsumeBool() ? 100.0f : Float());
                owns();
                break;
            }
            case 5:
                VkFbxMorphCopyBlendShapeControlPoints(context);
                break;
            case 6:
            case 7:
                VkFbxMorphSetBlendShapeVertex(context, vertex(), Float(), Float(), Float());
                break;
            case 8:
                VkFbxMorphCopyBlendShapeControlPointsNormal(context);
                break;
            case 9: {
                // Whether the morph context has a channel of this context is not tracked;
                // what holds whatever the state is that bad values are refused.
                const float percent = mIn.ConsumeBool() ? 50.0f : Float();
                const bool taken =
                    VkFbxMorphSetBlendShapeChannelDeformPercent(slot.mContext, context, percent);
                // A one-way check: a weight that was taken must have been between 0 and 100 with
                // both contexts in place, but a refusal is always acceptable. NaN fails both
                // comparisons, so it can never count as taken.
                VKFBX_FUZZ_CHECK(!taken || (context != nullptr && slot.mInitialised &&
                                            percent >= 0.0f && percent <= 100.0f),
                                 "a refused channel weight");
                break;
            }
            default:
                VkFbxMorphSetBlendShapeVertexNormal(context, vertex(), Float(), Float(), Float());
                break;
        }
    }

    // The frame of a rig: mostly an ordinary transform under the root (or the frame given)
    // that passes the frame-path filter, sometimes anything.
    VkFbxNode* RigFrame(Slot& pSlot, VkFbxNode* pParent) {
        bool parentValid = pParent != nullptr;
        if (pParent == nullptr || mIn.ConsumeIntegralInRange<int>(0, 7) == 0) {
            pParent = mIn.ConsumeIntegralInRange<int>(0, 7) == 0 ? PickNode(pSlot, parentValid)
                                                                 : pSlot.mRoot;
            // PickNode has already judged the handle it returned. The second half covers the root
            // taken directly from the slot, which counts as a valid parent as long as it is not
            // null.
            parentValid = parentValid || (pParent != nullptr && pParent == pSlot.mRoot);
        }
        Name path;
        path.mNull = true;
        // With a filter in place, seven draws in eight take a path from it, so the frame can be
        // created. The rest mostly keep the null path, which a non-empty filter refuses.
        if (!pSlot.mFramePaths.empty() && mIn.ConsumeIntegralInRange<int>(0, 7) != 0) {
            auto it = pSlot.mFramePaths.begin();
            std::advance(it,
                         mIn.ConsumeIntegralInRange<std::size_t>(0, pSlot.mFramePaths.size() - 1));
            path.mNull = false;
            path.mText = *it;
        } else if (mIn.ConsumeIntegralInRange<int>(0, 7) == 0) {
            path = MakeName();
        }
        Name name;
        name.mText = mIn.ConsumeRandomLengthString(8);
        name.mText.erase(std::remove(name.mText.begin(), name.mText.end(), '\0'), name.mText.end());
        float values[9];
        const bool hostile = mIn.ConsumeIntegralInRange<int>(0, 7) == 0;
        for (int i = 0; i < 9; ++i) {
            // The last three values are 1 and the first six run from 0 to 1.25 in steps of a
            // quarter. All are finite, so a frame with ordinary values is not refused on their
            // account.
            values[i] = hostile && mIn.ConsumeBool() ? Float() : (i >= 6 ? 1.0f : 0.25f * i);
        }
        return MakeFrame(pSlot, pParent, parentValid, path, name, values);
    }

    // The mesh of a rig's frame with up to 6 control points and a few triangles, corners
    // mostly on the points; gives the point count.
    int32_t RigMesh(Slot& pSlot, VkFbxNode* pFrame, VkFbxMesh*& pMesh) {
        pMesh = VkFbxMeshCreateMesh(pSlot.mContext, pFrame);
        // The frame comes from MakeFrame, which returns only nodes of this slot, so a test for
        // null is enough here and no separate validity flag is needed.
        VKFBX_FUZZ_CHECK((pMesh != nullptr) == (pSlot.mInitialised && pFrame != nullptr),
                         "mesh of a rig");
        if (pMesh == nullptr) {
            return 0;
        }
        pSlot.mMeshes.push_back(pMesh);
        const int32_t points = mIn.ConsumeIntegralInRange<int32_t>(0, 6);
        VkFbxMeshInitControlPoints(pMesh, points);
        for (int32_t i = 0; i < points; ++i) {
            const bool hostile = mIn.ConsumeIntegralInRange<int>(0, 7) == 0;
            // Spreads the points without a random draw for each coordinate: with ordinary values,
            // point 4 is at x 4, y 0.5 and z 0. About one point in eight gets fuzzed x and y
            // instead.
            VkFbxMeshSetControlPoint(pMesh, i, hostile ? Float() : 1.0f * i,
                                     hostile ? Float() : 0.5f * (i % 3), 0.25f * (i % 2));
        }
        for (int t = mIn.ConsumeIntegralInRange<int>(0, 4); t > 0; --t) {
            // For a mesh of 4 points, corners usually lie between 0 and 3 and now and then between
            // -1 and 5. A mesh without points still gets triangles with corner 0, which is then
            // outside it.
            const auto corner = [&] {
                return mIn.ConsumeIntegralInRange<int>(0, 7) == 0
                           ? mIn.ConsumeIntegralInRange<int32_t>(-1, points + 1)
                           : mIn.ConsumeIntegralInRange<int32_t>(0, std::max(points - 1, 0));
            };
            const int32_t a = corner(), b = corner(), c = corner();
            VkFbxMeshAddPolygon(pMesh, 0, a, b, c);
        }
        if (mIn.ConsumeIntegralInRange<int>(0, 3) == 0) {
            VkFbxMeshCreateElementNormal(pMesh);
            for (int32_t i = 0; i < points; ++i) {
                // One normal for each control point, all the same, so the number of entries agrees
                // with the points while the polygon count varies independently.
                VkFbxMeshElementNormalAdd(pMesh, 0, 0.0f, 0.0f, 1.0f);
            }
        }
        return points;
    }

    // A whole skin in one go: a mesh frame, up to three bone frames, a cluster array with a
    // cluster per bone (or an empty slot), weights on points inside and outside the mesh with
    // any floats, a skin context binding every bone and the skin on the mesh; sometimes the
    // mesh loses points afterwards. Exports most of the time, so that the file check sees it.
    void RigSkin() {
        Slot& slot = RigSlot();
        VkFbxNode* frame = RigFrame(slot, nullptr);
        VkFbxMesh* mesh = nullptr;
        const int32_t points = RigMesh(slot, frame, mesh);
        const int32_t bones = mIn.ConsumeIntegralInRange<int32_t>(1, 3);
        std::vector<VkFbxNode*> boneFrames;
        for (int32_t i = 0; i < bones; ++i) {
            // Builds either a chain or a fan: a bone hangs on the bone before it or on the mesh
            // frame. If that parent is null because it was refused, RigFrame goes back to the
            // root.
            VkFbxNode* parent = boneFrames.empty() || mIn.ConsumeBool() ? frame : boneFrames.back();
            VkFbxNode* bone = RigFrame(slot, parent);
            if (bone != nullptr && mIn.ConsumeBool()) {
                VkFbxSetJointsNode_CastToBone(slot.mContext, bone, 1.0f);
            }
            boneFrames.push_back(bone);
        }
        ClusterArray& array = mState.mClusterArrays[mIn.ConsumeIntegralInRange<int>(0, 1)];
        // The picked record may be in use from an earlier step, so it is released and reset before
        // a new array takes its place.
        VkFbxMeshDisposeClusterArray(&array.mArray);
        array = ClusterArray{};
        array.mArray = VkFbxMeshCreateClusterArray(mIn.ConsumeBool() ? bones : ClusterIndex());
        VKFBX_FUZZ_CHECK(array.mArray != nullptr, "cluster array of a rig");
        for (VkFbxNode* bone : boneFrames) {
            VkFbxCluster* cluster = nullptr;
            if (mIn.ConsumeIntegralInRange<int>(0, 7) != 0) {
                // Skipped for one bone in eight, which leaves a null and so an empty slot in the
                // array. The append below happens in both cases, to keep position i in line with
                // bone i.
                cluster = VkFbxMeshCreateCluster(slot.mContext, bone);
                VKFBX_FUZZ_CHECK((cluster != nullptr) == (slot.mInitialised && bone != nullptr),
                                 "cluster of a rig");
            }
            VkFbxMeshAddCluster(array.mArray, cluster);
            array.mFilled.push_back(cluster != nullptr);
            if (cluster != nullptr) {
                slot.mClusters.push_back(cluster);
                array.mOwners.insert(SlotIndex(slot));
            }
        }
        for (int w = mIn.ConsumeIntegralInRange<int>(0, 12); w > 0; --w) {
            const int32_t cluster = mIn.ConsumeIntegralInRange<int>(0, 7) == 0
                                        ? ClusterIndex()
                                        : mIn.ConsumeIntegralInRange<int32_t>(0, bones - 1);
            int32_t point = mIn.ConsumeIntegralInRange<int32_t>(0, std::max(points - 1, 0));
            switch (mIn.ConsumeIntegralInRange<int>(0, 7)) {
                case 0:
                    // Points just past the end: with 4 control points this gives 4 to 7. Such a
                    // weight may be set, but must not appear in the exported cluster.
                    point = points + mIn.ConsumeIntegralInRange<int32_t>(0, 3);
                    break;
                case 1:
                    point = mIn.ConsumeIntegral<int32_t>();
                    break;
                default:
                    break;
            }
            // The ordinary weights go through 0, 0.25, 0.5, 0.75 and 1 as w counts down, so the
            // same point can get several weights that do not add up to 1.
            const float weight = mIn.ConsumeBool() ? 0.25f * static_cast<float>(w % 5) : Float();
            VkFbxMeshSetBoneWeight(array.mArray, cluster, point, weight);
        }
        if (mesh != nullptr && mIn.ConsumeIntegralInRange<int>(0, 3) == 0) {
            // An allowed sequence: the mesh gets fewer points after its weights.
            VkFbxMeshInitControlPoints(mesh, mIn.ConsumeIntegralInRange<int32_t>(0, points));
        }
        // Comes after the weights on purpose: the skin is bound once the clusters are complete,
        // and one draw in eight leaves out the frame the skin context is made for.
        Skin& skin = mState.mSkins[mIn.ConsumeIntegralInRange<int>(0, 1)];
        VkFbxMeshDisposeSkinContext(&skin.mContext);
        skin = Skin{};
        skin.mContext = VkFbxMeshCreateSkinContext(
            slot.mContext, mIn.ConsumeIntegralInRange<int>(0, 7) == 0 ? nullptr : frame);
        VKFBX_FUZZ_CHECK(skin.mContext != nullptr, "skin context of a rig");
        if (slot.mContext != nullptr) {
            skin.mOwners.insert(SlotIndex(slot));
        }
        for (int32_t i = 0; i < bones; ++i) {
            const std::array<float, 16> matrix = BoneMatrix();
            VkFbxMeshSkinAddCluster(skin.mContext, array.mArray,
                                    mIn.ConsumeIntegralInRange<int>(0, 7) == 0 ? ClusterIndex() : i,
                                    matrix.data());
        }
        VkFbxMeshAddDeformer(skin.mContext, mesh);
        // Three rigs in four are exported at once, while the step budget lasts and before another
        // step disposes of the context; the others stay for later calls to change.
        if (mIn.ConsumeIntegralInRange<int>(0, 3) != 0) {
            ExportSlot(slot);
        }
    }

    // A full weight as hosts send them: 100, NaN, an infinity (the call refuses both), an
    // in-between value or any float.
    float FullWeight() {
        switch (mIn.ConsumeIntegralInRange<int>(0, 3)) {
            case 0:
                return 100.0f;
            case 1:
                return std::numeric_limits<float>::quiet_NaN();
            case 2:
                return mIn.ConsumeBool() ? std::numeric_limits<float>::infinity()
                                         : -std::numeric_limits<float>::infinity();
            default:
                return mIn.ConsumeBool() ? 50.0f : Float();
        }
    }

    // The slot of a rig: mostly one that can export (so that the file check sees the rig),
    // sometimes any.
    Slot& RigSlot() {
        if (mIn.ConsumeIntegralInRange<int>(0, 3) != 0) {
            // Takes the lowest slot that can export. If there is none, or in one draw out of four,
            // any slot will do, also one without a context, and the whole rig is then built from
            // refused calls.
            for (Slot& slot : mState.mSlots) {
                if (slot.mInitialised && !slot.mWrittenPath.empty()) {
                    return slot;
                }
            }
        }
        return PickSlot();
    }

    // A whole morph in one go: a mesh frame, a morph context on it, up to three channels
    // (names shared at times) with up to two targets each, full weights of any float, moved
    // vertices and a channel weight. Exports most of the time, so that the file check sees it.
    void RigMorph() {
        Slot& slot = RigSlot();
        VkFbxNode* frame = RigFrame(slot, nullptr);
        VkFbxMesh* mesh = nullptr;
        const int32_t points = RigMesh(slot, frame, mesh);
        Morph& morph = mState.mMorphs[mIn.ConsumeIntegralInRange<int>(0, 1)];
        VkFbxMorphDisposeContext(&morph.mContext);
        morph = Morph{};
        morph.mContext = VkFbxMorphCreateContext();
        VKFBX_FUZZ_CHECK(morph.mContext != nullptr, "morph context of a rig");
        if (slot.mContext != nullptr) {
            morph.mOwners.insert(SlotIndex(slot));
        }
        VkFbxMorphInitializeContext(slot.mContext, morph.mContext, frame);
        static const char* const kNames[] = {"Smile", "Blink", ""};
        // Three fixed names for up to three channels and six targets make repeats frequent, which
        // is what CheckLegacyShapes needs to see. A null name from MakeName becomes an empty
        // string, so the calls in this rig never get a null name.
        const auto name = [&] {
            const Name fuzzed = mIn.ConsumeIntegralInRange<int>(0, 7) == 0 ? MakeName() : Name{};
            return fuzzed.mText.empty() && !fuzzed.mNull
                       ? std::string(kNames[mIn.ConsumeIntegralInRange<int>(0, 2)])
                       : fuzzed.mText;
        };
        for (int c = mIn.ConsumeIntegralInRange<int>(1, 3); c > 0; --c) {
            VkFbxMorphAddBlendShapeChannel(slot.mContext, morph.mContext, name().c_str());
            for (int t = mIn.ConsumeIntegralInRange<int>(1, 2); t > 0; --t) {
                VkFbxMorphAddBlendShapeChannelShape(slot.mContext, morph.mContext, name().c_str(),
                                                    FullWeight());
                // The vertex calls name no target, so the order matters: add the target, copy the
                // control points, then move single vertices.
                VkFbxMorphCopyBlendShapeControlPoints(morph.mContext);
                for (int m = mIn.ConsumeIntegralInRange<int>(0, 3); m > 0; --m) {
                    const uint32_t vertex =
                        mIn.ConsumeIntegralInRange<uint32_t>(0, static_cast<uint32_t>(points));
                    VkFbxMorphSetBlendShapeVertex(morph.mContext, vertex, 0.5f, Float(), 0.0f);
                }
            }
            if (mIn.ConsumeBool()) {
                const float percent = mIn.ConsumeBool() ? 50.0f : Float();
                const bool taken = VkFbxMorphSetBlendShapeChannelDeformPercent(
                    slot.mContext, morph.mContext, percent);
                // Unlike in Morphing, the morph context is known to exist here, so only the export
                // context and the range are left to judge.
                VKFBX_FUZZ_CHECK(
                    !taken || (slot.mInitialised && percent >= 0.0f && percent <= 100.0f),
                    "a refused channel weight of a rig");
            }
        }
        if (mIn.ConsumeIntegralInRange<int>(0, 3) != 0) {
            ExportSlot(slot);
        }
    }

    void Root() {
        Slot& slot = PickSlot();
        VkFbxNode* root = VkFbxGetSceneRootNode(slot.mContext);
        // Asking again is allowed at any time and must give the same node each time, while a null
        // or uninitialised context must give null.
        VKFBX_FUZZ_CHECK((root != nullptr) == slot.mInitialised, "root node");
        if (root != nullptr) {
            VKFBX_FUZZ_CHECK(slot.mRoot == nullptr || slot.mRoot == root, "one root node");
            slot.mRoot = root;
        }
    }

    void Frame() {
        Slot& slot = PickSlot();
        bool parentValid = false;
        VkFbxNode* parent = PickNode(slot, parentValid);
        const Name path = MakeName();
        const Name name = MakeName();
        float values[9];
        for (int i = 0; i < 9; ++i) {
            // Mostly ordinary transforms, so that frames get created and nested.
            values[i] =
                mIn.ConsumeIntegralInRange<int>(0, 3) == 0 ? Float() : (i >= 6 ? 1.0f : 0.5f * i);
        }
        MakeFrame(slot, parent, parentValid, path, name, values);
    }

    // A frame through the frame call, checked against what the slot knows and recorded there.
    VkFbxNode* MakeFrame(Slot& pSlot, VkFbxNode* pParent, bool pParentValid, const Name& pPath,
                         const Name& pName, const float (&pValues)[9]) {
        VkFbxNode* node = VkFbxExportSingleFrame(
            pSlot.mContext, pParent, pPath.Get(), pName.Get(), pValues[0], pValues[1], pValues[2],
            pValues[3], pValues[4], pValues[5], pValues[6], pValues[7], pValues[8]);
        // An empty filter lets everything through, a null path included. Otherwise the path has to
        // match an entry byte for byte.
        const bool passes =
            pSlot.mFramePaths.empty() || (!pPath.mNull && pSlot.mFramePaths.contains(pPath.mText));
        const bool finite = std::all_of(std::begin(pValues), std::end(pValues), IsFinite);
        const bool mustCreate = pSlot.mInitialised && pParentValid && passes && finite;
        VKFBX_FUZZ_CHECK((node != nullptr) == mustCreate, "frame creation");
        if (node != nullptr) {
            pSlot.mNodes.push_back(node);
            ++gStats.mFramesCreated;
            // Only frames that were really created are recorded, with their name before any
            // escaping; CheckFile adds the form that each encoding uses.
            pSlot.mNodeNames.insert(pName.mText);
        }
        return node;
    }

    void FramePaths() {
        Slot& slot = PickSlot();
        const int size = mIn.ConsumeIntegralInRange<int>(0, 6);
        std::vector<Name> paths;
        std::vector<const char*> pointers;
        for (int i = 0; i < size; ++i) {
            paths.push_back(MakeName());
        }
        // The pointers are collected in a second pass because push_back may move the Name objects
        // when the vector grows, and the text of a short string can live inside the object itself.
        for (const Name& path : paths) {
            pointers.push_back(path.Get());
        }
        // The library cannot see the array's length: the count stays within it, or is not
        // positive.
        int32_t count = mIn.ConsumeIntegralInRange<int32_t>(0, size);
        if (mIn.ConsumeIntegralInRange<int>(0, 7) == 0) {
            count = -mIn.ConsumeIntegralInRange<int32_t>(0, std::numeric_limits<int32_t>::max());
        }
        const bool nullArray = mIn.ConsumeIntegralInRange<int>(0, 15) == 0;
        VkFbxSetFramePaths(slot.mContext, nullArray ? nullptr : pointers.data(), count);
        if (slot.mContext == nullptr || nullArray) {
            return;
        }
        // Calls add to the filter instead of replacing it, and null entries are left out: of three
        // paths with a null in the middle, two are added. A negative count adds nothing. An
        // initialised context is not required, so a filter can be set up before the target file.
        for (int32_t i = 0; i < count; ++i) {
            if (!paths[static_cast<std::size_t>(i)].mNull) {
                slot.mFramePaths.insert(paths[static_cast<std::size_t>(i)].mText);
            }
        }
    }

    void Joint() {
        Slot& slot = PickSlot();
        bool valid = false;
        VkFbxNode* node = PickNode(slot, valid);
        const float size = mIn.ConsumeBool() ? 100.0f : Float();
        switch (mIn.ConsumeIntegralInRange<int>(0, 2)) {
            case 0:
                VkFbxSetJointsNode_CastToBone(slot.mContext, node, size);
                break;
            case 1:
                VkFbxSetJointsNode_BoneInPath(slot.mContext, node, size);
                break;
            default:
                VkFbxSetJointsNode_Generic(slot.mContext, node);
                break;
        }
        // Half the time the same node goes on to a camera or light call, so a frame may turn from
        // a joint into something else and back over several steps.
        if (mIn.ConsumeBool()) {
            CameraOrLight(slot, node, valid);
        }
    }

    // A camera or light on a frame, or one of the export choices; a refused call leaves the
    // frame as it was, and no call on a null or foreign frame succeeds.
    void CameraOrLight(Slot& pSlot, VkFbxNode* pNode, bool pValid) {
        // Each argument is chosen independently, so a call can have one bad number among sensible
        // ones, which a single switch for the whole call would rarely produce.
        const auto value = [&](float pSensible) { return mIn.ConsumeBool() ? pSensible : Float(); };
        bool taken = false;
        switch (mIn.ConsumeIntegralInRange<int>(0, 5)) {
            case 0:
                taken = VkFbxSetFrameCameraPerspective(pSlot.mContext, pNode, value(50.0f),
                                                       value(1.5f), value(1.0f), value(100.0f));
                break;
            case 1:
                taken = VkFbxSetFrameCameraFocalLength(pSlot.mContext, pNode, value(35.0f),
                                                       value(36.0f), value(24.0f), value(1.0f),
                                                       value(100.0f));
                break;
            case 2:
                taken = VkFbxSetFrameCameraOrthographic(pSlot.mContext, pNode, value(10.0f),
                                                        value(1.0f), value(0.0f), value(100.0f));
                break;
            case 3:
                taken = VkFbxSetFrameLight(pSlot.mContext, pNode,
                                           mIn.ConsumeIntegralInRange<int32_t>(-1, 3), value(1.0f),
                                           value(0.5f), value(0.25f), value(2.0f),
                                           mIn.ConsumeIntegralInRange<int32_t>(-1, 3), value(20.0f),
                                           value(40.0f), mIn.ConsumeIntegral<int32_t>());
                break;
            case 4: {
                const bool set =
                    VkFbxSetExportBindPose(pSlot.mContext, mIn.ConsumeIntegral<int32_t>());
                VKFBX_FUZZ_CHECK(set == pSlot.mInitialised, "bind pose choice");
                // Returns early, since this choice takes no frame and the final check on the node
                // would say nothing about it.
                return;
            }
            default: {
                const int32_t embed = mIn.ConsumeIntegralInRange<int32_t>(0, 1);
                const bool set = VkFbxSetExportEmbedImages(pSlot.mContext, embed);
                VKFBX_FUZZ_CHECK(set == pSlot.mInitialised, "embed choice");
                if (set) {
                    // Changed only when the call was accepted, because ExportSlot relies on this
                    // flag to decide whether an unreadable image may excuse a failed export.
                    pSlot.mEmbedImages = embed != 0;
                }
                return;
            }
        }
        // A one-way check: the call may refuse a valid frame, for instance because of its numbers,
        // but must never accept a null or foreign one.
        VKFBX_FUZZ_CHECK(pValid || !taken, "a camera or light on a frame that is not one");
    }

    void Dispose() {
        Slot& slot = PickSlot();
        ReleaseAnimsOf(slot);
        VkFbxDisposeContext(&slot.mContext);
        VKFBX_FUZZ_CHECK(slot.mContext == nullptr, "dispose clears the host's pointer");
        slot = Slot{};
    }

    void ErrorText() {
        Slot& slot = PickSlot();
        const char* text = VkFbxGetExportErrorText(slot.mContext);
        // A live context gives a text even before it is initialised, possibly an empty one; null
        // is reserved for a null context.
        VKFBX_FUZZ_CHECK((text != nullptr) == (slot.mContext != nullptr), "error text");
    }

    void Rotation() {
        // The 7 marks an output that was not written: it is no NaN, and as a quaternion component
        // it would push the length far above 1.
        float out[4] = {7.0f, 7.0f, 7.0f, 7.0f};
        const bool nulls = mIn.ConsumeIntegralInRange<int>(0, 7) == 0;
        const float a = Float(), b = Float(), c = Float(), d = Float();
        if (mIn.ConsumeBool()) {
            VkUtilQuaternionToEuler(nulls ? nullptr : &out[0], &out[1], nulls ? nullptr : &out[2],
                                    a, b, c, d);
            // One non-finite input must turn every angle into NaN, and not just the angles that
            // depend on it. Outputs passed as null are left out of the check, since nothing could
            // be written there.
            if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d)) {
                VKFBX_FUZZ_CHECK(
                    std::isnan(out[1]) && (nulls || (std::isnan(out[0]) && std::isnan(out[2]))),
                    "non-finite quaternion gives NaN angles");
                return;
            }
            // Any finite input must give angles in these ranges, including four zeros and
            // components near the float limit. A NaN fails the comparisons, so it cannot slip
            // through.
            VKFBX_FUZZ_CHECK(nulls || (out[0] >= -180.0f && out[0] <= 180.0f), "euler x");
            VKFBX_FUZZ_CHECK(out[1] >= -90.0f && out[1] <= 90.0f, "euler y");
            VKFBX_FUZZ_CHECK(nulls || (out[2] >= -180.0f && out[2] <= 180.0f), "euler z");
        } else {
            VkUtilEulerToQuaternion(&out[0], nulls ? nullptr : &out[1], &out[2], &out[3], a, b, c);
            if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) {
                VKFBX_FUZZ_CHECK(std::isnan(out[0]) && std::isnan(out[2]) && std::isnan(out[3]) &&
                                     (nulls || std::isnan(out[1])),
                                 "non-finite angles give a NaN quaternion");
                return;
            }
            const double length =
                std::sqrt(double{out[0]} * out[0] + double{out[2]} * out[2] +
                          double{out[3]} * out[3] + (nulls ? 0.0 : double{out[1]} * out[1]));
            // With a null output one component is unknown, so only an upper bound is left: the
            // other three can be at most as long as the whole. The sums are done in double, so
            // that rounding in the check itself stays far below the tolerance.
            VKFBX_FUZZ_CHECK(nulls ? length <= 1.0 + 1e-5 : std::fabs(length - 1.0) <= 1e-5,
                             "unit quaternion");
        }
    }

    // Calls with nothing to work on must answer and change nothing.
    void NullCalls() {
        const char* error = nullptr;
        VKFBX_FUZZ_CHECK(!VkFbxInitializeContext(nullptr, "x.fbx", 1, 0, 0, &error, 1.0f),
                         "null context");
        VKFBX_FUZZ_CHECK(error != nullptr && std::strcmp(error, "null pointer for pContext") == 0,
                         "null context text");
        VKFBX_FUZZ_CHECK(!VkFbxExportScene(nullptr), "null export");
        VKFBX_FUZZ_CHECK(VkFbxGetExportErrorText(nullptr) == nullptr, "null error text");
        VKFBX_FUZZ_CHECK(VkFbxGetSceneRootNode(nullptr) == nullptr, "null root");
        VKFBX_FUZZ_CHECK(!VkFbxSetExportFrameRate(nullptr, 24.0), "null context frame rate");
        VKFBX_FUZZ_CHECK(!VkFbxMorphSetBlendShapeChannelDeformPercent(nullptr, nullptr, 50.0f),
                         "null channel weight");
        VKFBX_FUZZ_CHECK(VkFbxExportSingleFrame(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0,
                                                0, 1, 1, 1) == nullptr,
                         "null frame");
        VkFbxSetFramePaths(nullptr, nullptr, 5);
        VkFbxSetJointsNode_CastToBone(nullptr, nullptr, 1.0f);
        VkFbxSetJointsNode_BoneInPath(nullptr, nullptr, 1.0f);
        VkFbxSetJointsNode_Generic(nullptr, nullptr);
        VKFBX_FUZZ_CHECK(!VkFbxSetFrameCameraPerspective(nullptr, nullptr, 50, 1, 1, 2), "null");
        VKFBX_FUZZ_CHECK(!VkFbxSetFrameCameraFocalLength(nullptr, nullptr, 35, 36, 24, 1, 2),
                         "null");
        VKFBX_FUZZ_CHECK(!VkFbxSetFrameCameraOrthographic(nullptr, nullptr, 1, 1, 0, 2), "null");
        VKFBX_FUZZ_CHECK(!VkFbxSetFrameLight(nullptr, nullptr, 0, 1, 1, 1, 1, 0, 0, 0, 1), "null");
        VKFBX_FUZZ_CHECK(!VkFbxSetExportBindPose(nullptr, 1), "null bind pose choice");
        VKFBX_FUZZ_CHECK(!VkFbxSetExportEmbedImages(nullptr, 1), "null embed choice");
        VkFbxDisposeContext(nullptr);
        VkFbxContext* none = nullptr;
        // Two different kinds of nothing: the call above gets no pointer at all, this one gets a
        // valid pointer to a null handle. Both have to be accepted.
        VkFbxDisposeContext(&none);
        VKFBX_FUZZ_CHECK(none == nullptr, "dispose of null");
    }

    // Declared by reference and shared with the caller, so a run is fully determined by the input
    // bytes and the order in which the methods draw from them.
    FuzzedDataProvider& mIn;
    State mState;
};

}  // namespace

// libFuzzer calls this once before the first input, so the folder is there for every run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A folder where a file is expected, for the exports that must refuse it.
    const std::string folder = vkfbx::fuzz::ScratchFolder() + "/folder.fbx";
    // The result is not looked at: when the folder already exists, mkdir fails and the path is
    // just as usable for Target.
    mkdir(folder.c_str(), 0755);
    return 0;
}

// Plays one input from start to end on a fresh Host. Contexts do not carry over from one input to
// the next, so a failing input can be replayed on its own.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize) {
    FuzzedDataProvider in(pData, pSize);
    Host host(in);
    // Three inputs in four begin with a ready context. The rest start from empty slots, which
    // keeps the calls before any creation or initialisation covered.
    if (in.ConsumeIntegralInRange<int>(0, 3) != 0) {
        host.StartReady();
    }
    int steps = 0;
    // The byte test is needed because an exhausted provider keeps returning the lowest value of
    // each range, and every further step would only create a context again. The limit of 200
    // bounds the time spent on one long input.
    while (in.remaining_bytes() > 0 && steps++ < 200) {
        host.Step();
    }
    // Releases whatever the steps left open, so that memory still held after this point is a real
    // leak rather than an unfinished sequence.
    host.DisposeAll();
    return 0;
}
