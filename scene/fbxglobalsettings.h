// The scene-wide settings the writers store in "GlobalSettings": axis system, unit, ambient
// colour, default camera, time mode and protocol, and the default time span.
#pragma once

#include <string>
#include <vector>

#include "core/fbxaxissystem.h"
#include "core/fbxobject.h"
#include "core/fbxproperty.h"
#include "core/fbxsystemunit.h"
#include "core/fbxtime.h"
#include "core/fbxtimespan.h"

namespace vkfbx {

class FbxGlobalSettings : public FbxObject {
    VKFBX_OBJECT_DECLARE(FbxGlobalSettings, FbxObject)

    // How frame positions snap and play; the values are those of "SnapOnFrameMode".
    enum ESnapOnFrameMode { eNoSnap, eSnapOnFrame, ePlayOnFrame, eSnapAndPlayOnFrame };

    // "CustomFrameRate" of a scene without custom time mode: no rate.
    static constexpr double sDefaultCustomFrameRate = -1.0;

    // A named time on the timeline. Kept by the settings object only, not as properties.
    struct TimeMarker {
        std::string mName;
        FbxTime mTime;
        bool mLoop = false;
    };

    // Stores the axis system and writes its six numbers to the axis properties.
    void SetAxisSystem(const FbxAxisSystem& axisSystem);
    // Rebuilds the axis system from the six axis properties: an index outside 0 to 2 reads
    // as 0, a negative sign as -1 and any other as +1.
    FbxAxisSystem GetAxisSystem();
    // Writes the up index and sign to "OriginalUpAxis" and "OriginalUpAxisSign".
    void SetOriginalUpAxis(const FbxAxisSystem& axisSystem);

    // "UnitScaleFactor" takes the unit's scale factor; the multiplier is not kept.
    void SetSystemUnit(const FbxSystemUnit& unit);
    // "UnitScaleFactor" with multiplier 1.
    FbxSystemUnit GetSystemUnit() const;
    void SetOriginalSystemUnit(const FbxSystemUnit& unit);
    FbxSystemUnit GetOriginalSystemUnit() const;

    void SetAmbientColor(const FbxDouble3& color);
    FbxDouble3 GetAmbientColor() const { return AmbientColor.Get(); }
    void SetDefaultCamera(const char* cameraName);
    std::string GetDefaultCamera() const { return DefaultCamera.Get(); }

    void SetTimeMode(FbxTime::EMode mode);
    // "TimeMode"; when that is eDefaultMode, the global time mode, and eFrames30 should that
    // be eDefaultMode too.
    FbxTime::EMode GetTimeMode() const;
    void SetTimeProtocol(FbxTime::EProtocol protocol);
    FbxTime::EProtocol GetTimeProtocol() const;
    void SetSnapOnFrameMode(ESnapOnFrameMode mode);
    ESnapOnFrameMode GetSnapOnFrameMode() const;
    void SetCustomFrameRate(double frameRate);
    double GetCustomFrameRate() const { return CustomFrameRate.Get(); }
    // "TimeSpanStart" and "TimeSpanStop".
    void SetTimelineDefaultTimeSpan(const FbxTimeSpan& span);
    FbxTimeSpan GetTimelineDefaultTimeSpan() const;

    // Time markers: a list and the index of the current one (-1 for none).
    void AddTimeMarker(const TimeMarker& marker);
    int GetTimeMarkerCount() const { return static_cast<int>(mTimeMarkers.size()); }
    // Null out of range.
    const TimeMarker* GetTimeMarker(int index) const;
    // False, changing nothing, for an index outside -1 to count - 1.
    bool SetCurrentTimeMarker(int index);
    int GetCurrentTimeMarker() const { return CurrentTimeMarker.Get(); }
    void RemoveAllTimeMarkers();

    // Properties in creation order; all eStatic except "TimeMarker", which has no flags.
    FbxPropertyT<FbxInt> UpAxis;
    FbxPropertyT<FbxInt> UpAxisSign;
    FbxPropertyT<FbxInt> FrontAxis;
    FbxPropertyT<FbxInt> FrontAxisSign;
    FbxPropertyT<FbxInt> CoordAxis;
    FbxPropertyT<FbxInt> CoordAxisSign;
    FbxPropertyT<FbxInt> OriginalUpAxis;
    FbxPropertyT<FbxInt> OriginalUpAxisSign;
    FbxPropertyT<FbxDouble> UnitScaleFactor;
    FbxPropertyT<FbxDouble> OriginalUnitScaleFactor;
    FbxPropertyT<FbxDouble3> AmbientColor;
    FbxPropertyT<FbxString> DefaultCamera;
    FbxPropertyT<FbxEnum> TimeMode;
    FbxPropertyT<FbxEnum> TimeProtocol;
    FbxPropertyT<FbxEnum> SnapOnFrameMode;
    FbxPropertyT<FbxTime> TimeSpanStart;
    FbxPropertyT<FbxTime> TimeSpanStop;
    FbxPropertyT<FbxDouble> CustomFrameRate;
    FbxProperty TimeMarkerProperty;  // "TimeMarker" ("Compound")
    FbxPropertyT<FbxInt> CurrentTimeMarker;

protected:
    FbxGlobalSettings(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
    void Construct(const FbxObject* cloneSource) override;
    void ConstructProperties(bool forceSet) override;

private:
    // Copies every class default onto this object with equality-checking sets.
    void ResetProperties();

    FbxAxisSystem mAxisSystem;
    std::vector<TimeMarker> mTimeMarkers;
};

}  // namespace vkfbx
