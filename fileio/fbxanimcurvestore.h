// The record forms of animation keys, shared by both writers: the key arrays of FBX 7
// ("KeyTime", "KeyValueFloat" and one flags value, four data words and a key count per run
// of keys sharing an attribute record; key format 4007 or 4009), the older key list of FBX
// 6.1 ("KeyCount" and one "Key" field; key format 4005), and the legacy "Channel" block of a
// curve node's legacy view.
#pragma once

namespace vkfbx {

class FbxIO;
class KFCurve;
class KFCurveNode;

class FbxAnimCurveStore {
public:
    // Key format versions.
    static constexpr int kKeyVersionList = 4005;    // FBX 6.1 key list
    static constexpr int kKeyVersion7100 = 4007;    // FBX 7.1 arrays
    static constexpr int kKeyVersionLatest = 4009;  // later FBX 7 arrays

    // "Default"; with keys "KeyVer", the keys in the form of pKeyVersion (arrays from 4007
    // on, the key list below) and the extrapolation blocks that differ from constant; then
    // "Color" when pWriteColor. Key times are converted to the file's time base when the
    // stream asks for it. pCurveStays says that pCurve stays unchanged until the stream's
    // section is closed: its keys are then read while the arrays are compressed (see
    // FbxIO::FieldWriteLateArrayLL), possibly on other threads after the call.
    static void Store(FbxIO& pStream, const KFCurve& pCurve, int pKeyVersion, bool pWriteColor,
                      bool pCurveStays = false);

    // The "Channel" record of a legacy view with its nested channels, key format 4005 and
    // the colour, as the FBX 6.1 takes hold animation.
    static void StoreCurveNode(FbxIO& pStream, const KFCurveNode& pNode);

    // The character of an extrapolation mode in the key format pKeyVersion.
    static char ExtrapolationCharacter(int pMode, int pKeyVersion);
};

}  // namespace vkfbx
