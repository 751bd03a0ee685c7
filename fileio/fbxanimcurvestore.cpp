/*
 * Writes animation curves to an FBX stream as named fields, in a layout chosen by the key version.
 * Store puts out the default value, then the keys, extrapolations and optional color; from
 * kKeyVersion7100 on the keys become parallel arrays, below it one long list of values per key. In
 * the array layout, neighbouring keys that share an attribute record are folded into runs, and the
 * flags, data and reference counts all follow the order of those runs. StoreCurveNode walks a tree
 * of nodes and calls Store for each curve in it.
 */
#include "fileio/fbxanimcurvestore.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/fbxio.h"
#include "fileio/fbxtimecode.h"
#include "scene/animation/kfcurve.h"
#include "scene/animation/kfcurvenode.h"

namespace vkfbx {
namespace {

namespace F = KFCurveFlags;

// Consecutive keys that refer to one attribute record.
struct AttrRun {
    // Points into the curve's own attribute record, so a run is valid only while the curve is left
    // unchanged.
    const KFCurveKeyAttrValues* mAttr;
    std::uint32_t mCount;
};

// Folds the keys into runs by comparing each attribute index with the one before. Indices 3, 3, 5,
// 3 give runs of 2, 1 and 1: a record that comes back later starts a new run. The counts add up to
// the number of keys.
std::vector<AttrRun> AttrRuns(const KFCurve& pCurve) {
    std::vector<AttrRun> runs;
    std::uint32_t current = 0;
    for (int i = 0, count = pCurve.KeyGetCount(); i < count; ++i) {
        const KFCurveKey& key = pCurve.Key(i);
        // The empty test is needed for a first key whose index is 0, which equals the starting
        // value of current; without it runs.back() would be called on an empty vector.
        if (key.mAttrIndex != current || runs.empty()) {
            runs.push_back({&key.Attr()->mValues, 0});
            current = key.mAttrIndex;
        }
        ++runs.back().mCount;
    }
    return runs;
}

// Copies the bits instead of converting the number: 1.0f gives 0x3F800000, not 1.
std::uint32_t FloatBits(float pValue) {
    std::uint32_t bits;
    std::memcpy(&bits, &pValue, sizeof bits);
    return bits;
}

// printf "%g", without the process locale.
std::string FormatG(double pValue) {
    char text[32];
    // Six significant digits, so a third becomes 0.333333. to_chars writes no terminating zero,
    // hence the string is built up to result.ptr.
    const auto result =
        std::to_chars(text, text + sizeof text, pValue, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

// Both conditions must hold: the layout does not take times as stored, and the legacy time
// definition is in force.
bool TimesNeedConversion(const FbxIO& pStream) {
    return !pStream.GetLayout().mTimesAsStored && FbxTCGetDefinition() == kFbxTCDefinitionLegacy;
}

// Names the flags for a comment, joined by bars. Cubic interpolation with bits 0x400 and 0x800
// gives "Cubic|TangeantUser|GenericBreak". Tangent names appear for cubic keys only, the weight,
// velocity and selection names for any interpolation.
std::string FlagsText(const KFCurveKeyAttrValues& pAttr) {
    const std::uint32_t flags = pAttr.mFlags;
    std::string text;
    const std::uint32_t interpolation = flags & F::eInterpolationMask;
    if (interpolation == F::eInterpolationConstant) {
        text += "Constant|";
        text += (flags & F::eConstantNext) ? "ConstantNext|" : "ConstantStandard|";
    } else if (interpolation == F::eInterpolationLinear) {
        text += "Linear|";
    } else if (interpolation == F::eInterpolationCubic) {
        text += "Cubic|";
        const struct {
            std::uint32_t mBits;
            const char* mName;
        } tangents[] = {{0x100, "TangeantAuto|"},
                        {0x200, "TangeantTCB|"},
                        {0x400, "TangeantUser|"},
                        {0x800, "GenericBreak|"},
                        {0x1000, "GenericClamp|"},
                        {0x2000, "GenericTimeIndependent|"},
                        {0x6000, "GenericClampProgressive|"},
                        {0x100000, "TangeantShowLeft|"},
                        {0x200000, "TangeantShowRight|"}};
        for (const auto& tangent : tangents) {
            // Compared with the whole mask because 0x6000 has two bits: 0x2000 alone must not
            // print the progressive name. With both bits set, GenericTimeIndependent and
            // GenericClampProgressive are both printed.
            if ((flags & tangent.mBits) == tangent.mBits) {
                text += tangent.mName;
            }
        }
    }
    const struct {
        std::uint32_t mBits;
        const char* mName;
    } others[] = {{0x1000000, "WeightedRight|"},    {0x2000000, "WeightedNextLeft|"},
                  {0x10000000, "VelocityRight|"},   {0x20000000, "VelocityNextLeft|"},
                  {0x20000, "SelectLeft|"},         {0x40000, "SelectRight|"},
                  {0x80000, "Marked4Manipulation|"}};
    for (const auto& other : others) {
        if (flags & other.mBits) {
            text += other.mName;
        }
    }
    // Every name brings its own bar, so the last one is cut off; with no known flag the text is
    // empty and there is nothing to cut.
    if (!text.empty()) {
        text.pop_back();
    }
    return text;
}

// Labels the attribute data by tangent kind, since the same storage holds different things: TCB
// values, automatic tangent values, or slopes with weights and velocities. TCB is tested first and
// wins if several bits are set.
std::string DataText(const KFCurveKeyAttrValues& pAttr) {
    const std::uint32_t flags = pAttr.mFlags;
    std::string text;
    const auto add = [&text](const char* pLabel, double pValue) {
        if (!text.empty()) {
            text += ", ";
        }
        text += pLabel;
        text += FormatG(pValue);
    };
    if (flags & F::eTangentTCB) {
        float third;
        // For TCB keys the weight word holds the bits of a float, the bias, and not two weights;
        // they are copied over unchanged.
        const std::uint32_t word = pAttr.WeightWord();
        std::memcpy(&third, &word, sizeof third);
        add("TCBTension:", pAttr.mData[0]);
        add("TCBContinuity:", pAttr.mData[1]);
        add("TCBBias:", third);
    } else if (flags & F::eTangentAuto) {
        add("RightAuto:", pAttr.mData[0]);
        add("NextLeftAuto:", pAttr.mData[1]);
    } else {
        add("RightSlope:", pAttr.mData[0]);
        add("NextLeftSlope:", pAttr.mData[1]);
        // Weights and velocities are stored scaled by 9999, so a stored 3333 prints as 0.333333.
        add("RightWeight:", pAttr.mWeight[0] / 9999.0);
        add("NextLeftWeight:", pAttr.mWeight[1] / 9999.0);
        add("RightVelocity:", pAttr.mVelocity[0] / 9999.0);
        add("NextLeftVelocity:", pAttr.mVelocity[1] / 9999.0);
    }
    return text;
}

// One comment per 2048 characters or so: the text is flushed after the run that passes it.
template <class Describe>
void WriteRunComments(FbxIO& pStream, const char* pTitle, const std::vector<AttrRun>& pRuns,
                      const char* pSeparator, Describe pDescribe) {
    // Comments are for ASCII output only; returning here also saves building the text for binary
    // files.
    if (pStream.IsBinary()) {
        return;
    }
    std::string text;
    bool first = true;
    for (const AttrRun& run : pRuns) {
        // The text is empty at the start and after each flush, so every comment opens with the
        // title and has no separator before its first run.
        if (text.empty()) {
            text = std::string(pTitle) + ": ";
            first = true;
        }
        if (!first) {
            text += pSeparator;
        }
        text += pDescribe(*run.mAttr);
        first = false;
        if (text.size() > 2048) {
            pStream.WriteComments(text);
            text.clear();
        }
    }
    // Writes what is left after the last flush. With no runs at all, nothing is written.
    if (!text.empty()) {
        pStream.WriteComments(text);
    }
}

// The key times and values. A curve that stays unchanged until the file is written gives
// them as late arrays: with several threads the compressing worker reads them from the
// curve's blocks, so that the calling thread neither copies nor converts the keys.
void StoreKeyTimesAndValues(FbxIO& pStream, const KFCurve& pCurve, bool pCurveStays) {
    const int count = pCurve.KeyGetCount();
    const bool convert = TimesNeedConversion(pStream);
    if (pCurveStays) {
        // The callbacks may run after this function has returned, so they capture a pointer and a
        // flag by value and no local by reference. The curve must stay alive and unchanged until
        // the arrays have been read.
        const KFCurve* curve = &pCurve;
        pStream.FieldWriteBegin("KeyTime");
        pStream.FieldWriteLateArrayLL(
            count, [curve, convert](std::uint64_t pFirst, std::size_t pCount, std::int64_t* pOut) {
                curve->KeyGetTimes(static_cast<int>(pFirst), static_cast<int>(pCount), pOut);
                // Converts only the range just read. The pieces must add up to what converting the
                // whole array at once gives, as in the branch below.
                if (convert) {
                    FbxTCToLegacy(pOut, pCount);
                }
            });
        pStream.FieldWriteEnd();
        pStream.FieldWriteBegin("KeyValueFloat");
        pStream.FieldWriteLateArrayF(
            count, [curve](std::uint64_t pFirst, std::size_t pCount, float* pOut) {
                curve->KeyGetValues(static_cast<int>(pFirst), static_cast<int>(pCount), pOut);
            });
        pStream.FieldWriteEnd();
        return;
    }
    // Without the promise that the curve stays, the keys are copied now. The legacy conversion
    // then works on the copy and leaves the curve's own times as they are.
    std::vector<std::int64_t> times(static_cast<std::size_t>(count));
    std::vector<float> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const KFCurveKey& key = pCurve.Key(i);
        times[static_cast<std::size_t>(i)] = key.mTime;
        values[static_cast<std::size_t>(i)] = key.mValue;
    }
    if (convert) {
        FbxTCToLegacy(times.data(), times.size());
    }
    pStream.FieldWriteArrayLL("KeyTime", count, times.data());
    pStream.FieldWriteArrayF("KeyValueFloat", count, values.data());
}

// Writes times and values per key but attributes per run. Five keys, three on one record and two
// on the next, give 5 times, 5 values, 2 flags, 8 data words and the reference counts 3 and 2.
void StoreKeyArrays(FbxIO& pStream, const KFCurve& pCurve, int pKeyVersion, bool pCurveStays) {
    StoreKeyTimesAndValues(pStream, pCurve, pCurveStays);

    const std::vector<AttrRun> runs = AttrRuns(pCurve);
    const int runCount = static_cast<int>(runs.size());
    std::vector<std::uint32_t> flags;
    std::vector<std::uint32_t> words;
    std::vector<std::uint32_t> refCounts;
    flags.reserve(runs.size());
    words.reserve(runs.size() * 4);
    refCounts.reserve(runs.size());
    for (const AttrRun& run : runs) {
        flags.push_back(run.mAttr->mFlags);
        // Four words per run in a fixed order: the two data floats as bits, then the weight word
        // and the velocity word. The element count runCount * 4 below relies on this.
        words.push_back(FloatBits(run.mAttr->mData[0]));
        words.push_back(FloatBits(run.mAttr->mData[1]));
        words.push_back(run.mAttr->WeightWord());
        words.push_back(run.mAttr->VelocityWord());
        refCounts.push_back(run.mCount);
    }

    WriteRunComments(pStream, "KeyAttrFlags", runs, ", ", FlagsText);
    pStream.FieldWriteBegin("KeyAttrFlags");
    pStream.FieldWriteArrayUI(runCount, flags.data());
    pStream.FieldWriteEnd();

    // From the latest key version on, ASCII data is printed as integers, so a readable comment
    // goes in front of it.
    if (pKeyVersion >= FbxAnimCurveStore::kKeyVersionLatest) {
        WriteRunComments(pStream, "KeyAttrDataFloat", runs, "; ", DataText);
    }
    // The words are stored as they are: their bits would not survive a conversion (the weight
    // word is no meaningful float). Binary files keep the bits in a float array; ASCII files
    // print them as floats (4007) or as signed integers (4009).
    pStream.FieldWriteBegin("KeyAttrDataFloat");
    if (!pStream.IsBinary() && pKeyVersion >= FbxAnimCurveStore::kKeyVersionLatest) {
        // Signed and unsigned integers of the same width may share storage, so the words can be
        // passed on without a copy.
        pStream.FieldWriteArrayI(runCount * 4, reinterpret_cast<const std::int32_t*>(words.data()));
    } else {
        std::vector<float> asFloats(words.size());
        // The bits are moved with memcpy because a numeric conversion would turn the words into
        // other values.
        std::memcpy(asFloats.data(), words.data(), words.size() * sizeof(float));
        pStream.FieldWriteArrayF(runCount * 4, asFloats.data());
    }
    pStream.FieldWriteEnd();

    // A reader needs these counts to spread the runs over the keys again; together they equal the
    // length of KeyTime.
    pStream.FieldWriteBegin("KeyAttrRefCount");
    pStream.FieldWriteArrayUI(runCount, refCounts.data());
    pStream.FieldWriteEnd();
}

// Writes a letter that tells which weights follow: 'a' for both with the right one first, 'r' or
// 'l' for one, 'n' for none. A key with only the right weight flagged and 3333 stored gives 'r'
// and about 0.3333.
void WriteWeights(FbxIO& pStream, const KFCurveKeyAttrValues& pAttr) {
    const std::uint32_t weighted = pAttr.mFlags & F::eWeightedMask;
    const char mark = weighted == F::eWeightedMask       ? 'a'
                      : weighted == F::eWeightedRight    ? 'r'
                      : weighted == F::eWeightedNextLeft ? 'l'
                                                         : 'n';
    pStream.FieldWriteCH(mark);
    if (weighted & F::eWeightedRight) {
        pStream.FieldWriteD(pAttr.mWeight[0] / 9999.0);
    }
    if (weighted & F::eWeightedNextLeft) {
        pStream.FieldWriteD(pAttr.mWeight[1] / 9999.0);
    }
}

// Writes all keys into one field, each as time, value, an interpolation letter and whatever that
// letter calls for. Nothing marks the end of a key, so the letters alone tell how many values
// follow, and their order must not change.
void StoreKeyList(FbxIO& pStream, const KFCurve& pCurve) {
    const int count = pCurve.KeyGetCount();
    pStream.FieldWriteI("KeyCount", count);
    pStream.FieldWriteBegin("Key");
    for (int i = 0; i < count; ++i) {
        const KFCurveKey& key = pCurve.Key(i);
        const KFCurveKeyAttrValues& attr = key.Attr()->mValues;
        pStream.FieldWriteT(key.mTime);
        pStream.FieldWriteD(key.mValue);
        const std::uint32_t interpolation = attr.mFlags & F::eInterpolationMask;
        if (interpolation == F::eInterpolationConstant) {
            pStream.FieldWriteCH('C');
            // Constant keys carry a second letter: 'n' when eConstantNext is set, 's' otherwise.
            pStream.FieldWriteCH((attr.mFlags & F::eConstantNext) ? 'n' : 's');
        } else if (interpolation == F::eInterpolationLinear) {
            pStream.FieldWriteCH('L');
        } else if (interpolation == F::eInterpolationCubic) {
            pStream.FieldWriteCH('U');
            // Keeps the bits 0x100 to 0x800, which hold the tangent kind and the break bit 0x800.
            // So 0x900 is an automatic tangent with break and 0xC00 a user tangent with break.
            const std::uint32_t tangent = attr.mFlags & 0xF00;
            if (tangent == 0x100 || tangent == 0x900) {
                // When both data values are zero the single letter 'a' stands for them, and
                // neither numbers nor weights are written. The clamp letter after it follows in
                // either case.
                if (attr.mData[0] == 0.0f && attr.mData[1] == 0.0f) {
                    pStream.FieldWriteCH('a');
                } else {
                    pStream.FieldWriteCH(tangent == 0x100 ? 'p' : 'q');
                    pStream.FieldWriteD(attr.mData[0]);
                    pStream.FieldWriteD(attr.mData[1]);
                    WriteWeights(pStream, attr);
                }
                pStream.FieldWriteCH((attr.mFlags & F::eTangentGenericClamp) ? 'c' : 'n');
            } else if (tangent == 0x400 || tangent == 0xC00) {
                // A user tangent with data 1 and 0.5 and no weights comes out as U, s, 1, 0.5, n;
                // with the break bit the 's' becomes 'b'.
                pStream.FieldWriteCH(tangent == 0x400 ? 's' : 'b');
                pStream.FieldWriteD(attr.mData[0]);
                pStream.FieldWriteD(attr.mData[1]);
                WriteWeights(pStream, attr);
            } else if (tangent == 0x200) {
                float third;
                // As in DataText, the third TCB value is a float kept in the weight word. No
                // weight letter is written for these keys.
                const std::uint32_t word = attr.WeightWord();
                std::memcpy(&third, &word, sizeof third);
                pStream.FieldWriteCH('t');
                pStream.FieldWriteD(attr.mData[0]);
                pStream.FieldWriteD(attr.mData[1]);
                pStream.FieldWriteD(third);
            }
        }
    }
    pStream.FieldWriteEnd();
}

void StoreExtrapolation(FbxIO& pStream, const char* pName,
                        const KFCurveExtrapolation& pExtrapolation, int pKeyVersion) {
    // Mode 0 writes no field, and neither does mode 1 with a count of 0. The other modes are
    // written even when their count is 0.
    if (pExtrapolation.mMode == 0 || (pExtrapolation.mMode == 1 && pExtrapolation.mCount == 0)) {
        return;
    }
    pStream.FieldWriteBegin(pName);
    pStream.FieldWriteBlockBegin();
    pStream.FieldWriteCH(
        "Type", FbxAnimCurveStore::ExtrapolationCharacter(pExtrapolation.mMode, pKeyVersion));
    pStream.FieldWriteI("Repetition", pExtrapolation.mCount);
    pStream.FieldWriteBlockEnd();
    pStream.FieldWriteEnd();
}

}  // namespace

char FbxAnimCurveStore::ExtrapolationCharacter(int pMode, int pKeyVersion) {
    switch (pMode) {
        case 1:
            return 'C';
        case 2:
            return 'R';
        case 3:
            return 'M';
        case 4:
            return 'K';
        case 5:
            // Mode 5 has its own letter only from the latest key version on; older versions get
            // 'C', the same letter as mode 1.
            return pKeyVersion < kKeyVersionLatest ? 'C' : 'A';
        default:
            return '0';
    }
}

// Writes one curve into the block the caller has open. pCurveStays is the caller's promise that
// the curve neither changes nor goes away until the file is written; it matters only for the array
// layout.
void FbxAnimCurveStore::Store(FbxIO& pStream, const KFCurve& pCurve, int pKeyVersion,
                              bool pWriteColor, bool pCurveStays) {
    pStream.FieldWriteD("Default", pCurve.GetValue());
    // A curve without keys is just its default value, plus the color if asked for: no KeyVer, no
    // key fields and no extrapolation.
    if (pCurve.KeyGetCount() > 0) {
        pStream.FieldWriteI("KeyVer", pKeyVersion);
        if (pKeyVersion >= kKeyVersion7100) {
            StoreKeyArrays(pStream, pCurve, pKeyVersion, pCurveStays);
        } else {
            StoreKeyList(pStream, pCurve);
        }
        StoreExtrapolation(pStream, "Pre-Extrapolation", pCurve.PreExtrapolation(), pKeyVersion);
        StoreExtrapolation(pStream, "Post-Extrapolation", pCurve.PostExtrapolation(), pKeyVersion);
    }
    if (pWriteColor) {
        const float* color = pCurve.GetColor();
        pStream.FieldWriteBegin("Color");
        pStream.FieldWriteD(color[0]);
        pStream.FieldWriteD(color[1]);
        pStream.FieldWriteD(color[2]);
        pStream.FieldWriteEnd();
    }
}

// Writes a node as a Channel block and calls itself for the children, whose blocks are nested
// inside after the node's own curve. GetChild has to give a node for every index, as the result is
// dereferenced unchecked.
void FbxAnimCurveStore::StoreCurveNode(FbxIO& pStream, const KFCurveNode& pNode) {
    pStream.FieldWriteBegin("Channel");
    pStream.FieldWriteS(pNode.GetStoreName());
    pStream.FieldWriteBlockBegin();
    // A node without a curve writes no Default field, only its children and layer values.
    if (const KFCurve* curve = pNode.GetCurve()) {
        Store(pStream, *curve, kKeyVersionList, true);
    }
    for (int i = 0; i < pNode.GetChildCount(); ++i) {
        StoreCurveNode(pStream, *pNode.GetChild(i));
    }
    // A layer id or layer type of 0 is expressed by leaving the field out.
    if (pNode.GetLayerId() != 0) {
        pStream.FieldWriteI("LayerID", pNode.GetLayerId());
    }
    if (pNode.GetLayerType() != 0) {
        pStream.FieldWriteI("LayerType", pNode.GetLayerType());
    }
    pStream.FieldWriteBlockEnd();
    pStream.FieldWriteEnd();
}

}  // namespace vkfbx
