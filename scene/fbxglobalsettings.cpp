/*
 * Holds a scene's global settings as properties: axes, units, ambient colour, default camera, time
 * display, time span and the current time marker. ConstructProperties creates the properties, then
 * Construct brings them to a known state through ResetProperties and SetAxisSystem. Most setters
 * and getters translate between a richer type and the plain numbers stored in the properties. Two
 * pieces of state live outside the properties: a cached axis system, which GetAxisSystem rebuilds
 * from the properties, and the list of time markers, which CurrentTimeMarker indexes.
 */
#include "scene/fbxglobalsettings.h"

namespace vkfbx {

VKFBX_OBJECT_IMPLEMENT(FbxGlobalSettings);

namespace {

// The class defaults, shared by ConstructProperties and ResetProperties.
constexpr int kDefaultUpAxis = 1;
constexpr int kDefaultFrontAxis = 2;
constexpr int kDefaultCoordAxis = 0;
constexpr int kDefaultSign = 1;
// Not an axis index: -1 stands until SetOriginalUpAxis records a real axis, 0 to 2.
constexpr int kDefaultOriginalUpAxis = -1;
constexpr double kDefaultUnitScaleFactor = 1.0;
constexpr FbxDouble3 kDefaultAmbientColor{0.0, 0.0, 0.0};
constexpr const char* kDefaultCamera = "Producer Perspective";
constexpr int kDefaultTimeMode = FbxTime::eDefaultMode;
constexpr int kDefaultTimeProtocol = FbxTime::eDefaultProtocol;
constexpr int kDefaultSnapOnFrameMode = FbxGlobalSettings::eNoSnap;
constexpr FbxTime kDefaultTimeSpanStart{0};
// The default span is one second long, from tick 0 to kFbxTicksPerSecond.
constexpr FbxTime kDefaultTimeSpanStop{kFbxTicksPerSecond};
constexpr double kDefaultCustomFrameRate = FbxGlobalSettings::sDefaultCustomFrameRate;
constexpr int kDefaultCurrentTimeMarker = -1;

// One name per mode value 0 to 18, as the files store them; mode 18 (119.88 fps) came after
// the list was fixed and shows the list's old end marker.
constexpr const char* kTimeModeNames[] = {
    "Default",  "Frames120", "Frames100",     "Frames60",       "Frames50",
    "Frames48", "Frames30",  "Frames30_DROP", "NTSC_DropFrame", "NTSC_FullFrame",
    "PAL",      "Frames24",  "Frames1000",    "Film_FullFrame", "Custom",
    "Frames96", "Frames72",  "Frames5994",    "TimeModeCount"};
constexpr const char* kTimeProtocolNames[] = {"SMPTE", "FrameCount", "DefaultProtocol"};
constexpr const char* kSnapOnFrameModeNames[] = {"NoSnap", "SnapOnFrame", "PlayOnFrame",
                                                 "SnapAndPlayOnFrame"};

// Axis properties are plain integers that may hold any value, so anything outside 0 to 2 falls
// back to axis 0; 5 and -1 both become 0.
int ValidAxis(int axis) {
    return axis >= 0 && axis <= 2 ? axis : 0;
}
// Reduces any integer to a direction: -7 becomes -1, while 0 and 7 both become 1.
int ValidSign(int sign) {
    return sign < 0 ? -1 : 1;
}

}  // namespace

// Uses the same constants as ResetProperties; a property added here needs a line there too if a
// reset is to cover it.
void FbxGlobalSettings::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    UpAxis.StaticInit(this, "UpAxis", FbxIntDT, kDefaultUpAxis, forceSet);
    UpAxisSign.StaticInit(this, "UpAxisSign", FbxIntDT, kDefaultSign, forceSet);
    FrontAxis.StaticInit(this, "FrontAxis", FbxIntDT, kDefaultFrontAxis, forceSet);
    FrontAxisSign.StaticInit(this, "FrontAxisSign", FbxIntDT, kDefaultSign, forceSet);
    CoordAxis.StaticInit(this, "CoordAxis", FbxIntDT, kDefaultCoordAxis, forceSet);
    CoordAxisSign.StaticInit(this, "CoordAxisSign", FbxIntDT, kDefaultSign, forceSet);
    OriginalUpAxis.StaticInit(this, "OriginalUpAxis", FbxIntDT, kDefaultOriginalUpAxis, forceSet);
    OriginalUpAxisSign.StaticInit(this, "OriginalUpAxisSign", FbxIntDT, kDefaultSign, forceSet);
    UnitScaleFactor.StaticInit(this, "UnitScaleFactor", FbxDoubleDT, kDefaultUnitScaleFactor,
                               forceSet);
    OriginalUnitScaleFactor.StaticInit(this, "OriginalUnitScaleFactor", FbxDoubleDT,
                                       kDefaultUnitScaleFactor, forceSet);
    AmbientColor.StaticInit(this, "AmbientColor", FbxColor3DT, kDefaultAmbientColor, forceSet);
    DefaultCamera.StaticInit(this, "DefaultCamera", FbxStringDT, FbxString(kDefaultCamera),
                             forceSet);
    TimeMode.StaticInit(this, "TimeMode", FbxEnumDT, kDefaultTimeMode, forceSet);
    TimeProtocol.StaticInit(this, "TimeProtocol", FbxEnumDT, kDefaultTimeProtocol, forceSet);
    SnapOnFrameMode.StaticInit(this, "SnapOnFrameMode", FbxEnumDT, kDefaultSnapOnFrameMode,
                               forceSet);
    TimeSpanStart.StaticInit(this, "TimeSpanStart", FbxTimeDT, kDefaultTimeSpanStart, forceSet);
    TimeSpanStop.StaticInit(this, "TimeSpanStop", FbxTimeDT, kDefaultTimeSpanStop, forceSet);
    CustomFrameRate.StaticInit(this, "CustomFrameRate", FbxDoubleDT, kDefaultCustomFrameRate,
                               forceSet);
    // Only an empty compound is made here; the markers themselves are kept in mTimeMarkers, and
    // CurrentTimeMarker is created on the object, not under this compound.
    TimeMarkerProperty = FbxProperty::Create(this, FbxCompoundDT, "TimeMarker");
    CurrentTimeMarker.StaticInit(this, "CurrentTimeMarker", FbxIntDT, kDefaultCurrentTimeMarker,
                                 forceSet);
    // A name's place in its table is the number stored for it, so the tables must follow their
    // enums: time mode 10, for example, is "PAL". Inserting a name in the middle would shift the
    // meaning of all later values.
    if (forceSet) {
        for (const char* name : kTimeModeNames) {
            TimeMode.AddEnumValue(name);
        }
        for (const char* name : kTimeProtocolNames) {
            TimeProtocol.AddEnumValue(name);
        }
        for (const char* name : kSnapOnFrameModeNames) {
            SnapOnFrameMode.AddEnumValue(name);
        }
    }
}

// The order matters: ResetProperties writes the six axis properties from the constants, then
// SetAxisSystem overwrites them from the Motionbuilder system, so that properties and cache agree.
// The clone source goes to the base class only; the defaults are applied here with or without one.
void FbxGlobalSettings::Construct(const FbxObject* cloneSource) {
    ParentClass::Construct(cloneSource);
    mAxisSystem = FbxAxisSystem::Motionbuilder;
    ResetProperties();
    SetAxisSystem(mAxisSystem);
    SetCurrentTimeMarker(-1);
    RemoveAllTimeMarkers();
}

// Resets property values only. The cached axis system and the marker list are left alone, so after
// a reset the markers still exist but none is current; RemoveAllTimeMarkers is what empties the
// list.
void FbxGlobalSettings::ResetProperties() {
    UpAxis.Set(kDefaultUpAxis);
    UpAxisSign.Set(kDefaultSign);
    FrontAxis.Set(kDefaultFrontAxis);
    FrontAxisSign.Set(kDefaultSign);
    CoordAxis.Set(kDefaultCoordAxis);
    CoordAxisSign.Set(kDefaultSign);
    OriginalUpAxis.Set(kDefaultOriginalUpAxis);
    OriginalUpAxisSign.Set(kDefaultSign);
    UnitScaleFactor.Set(kDefaultUnitScaleFactor);
    OriginalUnitScaleFactor.Set(kDefaultUnitScaleFactor);
    AmbientColor.Set(kDefaultAmbientColor);
    DefaultCamera.Set(FbxString(kDefaultCamera));
    TimeMode.Set(kDefaultTimeMode);
    TimeProtocol.Set(kDefaultTimeProtocol);
    SnapOnFrameMode.Set(kDefaultSnapOnFrameMode);
    TimeSpanStart.Set(kDefaultTimeSpanStart);
    TimeSpanStop.Set(kDefaultTimeSpanStop);
    CustomFrameRate.Set(kDefaultCustomFrameRate);
    CurrentTimeMarker.Set(kDefaultCurrentTimeMarker);
}

// Updates the cache and the six axis properties together. It only records the axes; nothing here
// converts the scene's contents to them.
void FbxGlobalSettings::SetAxisSystem(const FbxAxisSystem& axisSystem) {
    mAxisSystem = axisSystem;
    const FbxAxisSystem::AxisDef up = axisSystem.GetUpAxis();
    const FbxAxisSystem::AxisDef front = axisSystem.GetFrontAxis();
    const FbxAxisSystem::AxisDef coord = axisSystem.GetCoorAxis();
    UpAxis.Set(up.mAxis);
    UpAxisSign.Set(up.mSign);
    FrontAxis.Set(front.mAxis);
    FrontAxisSign.Set(front.mSign);
    CoordAxis.Set(coord.mAxis);
    CoordAxisSign.Set(coord.mSign);
}

// Reads the properties rather than trusting the cache, because they are reachable directly and may
// have changed since SetAxisSystem. It refreshes the cache on the way, which is why the method is
// not const. Bad values are corrected in the result only: an UpAxis of 5 with sign 0 is read as
// axis 0, positive, while the properties keep 5 and 0.
FbxAxisSystem FbxGlobalSettings::GetAxisSystem() {
    mAxisSystem = FbxAxisSystem({ValidAxis(UpAxis.Get()), ValidSign(UpAxisSign.Get())},
                                {ValidAxis(FrontAxis.Get()), ValidSign(FrontAxisSign.Get())},
                                {ValidAxis(CoordAxis.Get()), ValidSign(CoordAxisSign.Get())});
    return mAxisSystem;
}

// Keeps the up axis and its sign; the front and coordinate axes of the original system are not
// recorded.
void FbxGlobalSettings::SetOriginalUpAxis(const FbxAxisSystem& axisSystem) {
    const FbxAxisSystem::AxisDef up = axisSystem.GetUpAxis();
    OriginalUpAxis.Set(up.mAxis);
    OriginalUpAxisSign.Set(up.mSign);
}

// Stores the scale factor alone. GetSystemUnit builds a unit from it with 1.0 as the second
// argument, so a factor of 2.54 comes back as FbxSystemUnit(2.54, 1.0), and nothing else of the
// given unit survives.
void FbxGlobalSettings::SetSystemUnit(const FbxSystemUnit& unit) {
    UnitScaleFactor.Set(unit.GetScaleFactor());
}

FbxSystemUnit FbxGlobalSettings::GetSystemUnit() const {
    return FbxSystemUnit(UnitScaleFactor.Get(), 1.0);
}

void FbxGlobalSettings::SetOriginalSystemUnit(const FbxSystemUnit& unit) {
    OriginalUnitScaleFactor.Set(unit.GetScaleFactor());
}

FbxSystemUnit FbxGlobalSettings::GetOriginalSystemUnit() const {
    return FbxSystemUnit(OriginalUnitScaleFactor.Get(), 1.0);
}

void FbxGlobalSettings::SetAmbientColor(const FbxDouble3& color) {
    AmbientColor.Set(color);
}

// Null is stored as an empty name. The name is not checked against any existing camera.
void FbxGlobalSettings::SetDefaultCamera(const char* cameraName) {
    DefaultCamera.Set(FbxString(cameraName ? cameraName : ""));
}

void FbxGlobalSettings::SetTimeMode(FbxTime::EMode mode) {
    TimeMode.Set(static_cast<FbxEnum>(mode));
}

// Never returns eDefaultMode. A stored default defers to the process-wide mode, and if that is the
// default as well the answer is eFrames30. The property itself keeps the default, so a later
// change of the global mode shows in the next call; read TimeMode directly to see the stored
// value.
FbxTime::EMode FbxGlobalSettings::GetTimeMode() const {
    const auto mode = static_cast<FbxTime::EMode>(TimeMode.Get());
    if (mode != FbxTime::eDefaultMode) {
        return mode;
    }
    const FbxTime::EMode global = FbxTime::GetGlobalTimeMode();
    return global != FbxTime::eDefaultMode ? global : FbxTime::eFrames30;
}

void FbxGlobalSettings::SetTimeProtocol(FbxTime::EProtocol protocol) {
    TimeProtocol.Set(static_cast<FbxEnum>(protocol));
}

// Unlike GetTimeMode, this returns the stored value unresolved, so callers can receive
// eDefaultProtocol.
FbxTime::EProtocol FbxGlobalSettings::GetTimeProtocol() const {
    return static_cast<FbxTime::EProtocol>(TimeProtocol.Get());
}

void FbxGlobalSettings::SetSnapOnFrameMode(ESnapOnFrameMode mode) {
    SnapOnFrameMode.Set(static_cast<FbxEnum>(mode));
}

FbxGlobalSettings::ESnapOnFrameMode FbxGlobalSettings::GetSnapOnFrameMode() const {
    return static_cast<ESnapOnFrameMode>(SnapOnFrameMode.Get());
}

// Does not switch TimeMode to the custom mode; that takes a separate SetTimeMode call.
void FbxGlobalSettings::SetCustomFrameRate(double frameRate) {
    CustomFrameRate.Set(frameRate);
}

void FbxGlobalSettings::SetTimelineDefaultTimeSpan(const FbxTimeSpan& span) {
    TimeSpanStart.Set(span.GetStart());
    TimeSpanStop.Set(span.GetStop());
}

FbxTimeSpan FbxGlobalSettings::GetTimelineDefaultTimeSpan() const {
    return FbxTimeSpan(TimeSpanStart.Get(), TimeSpanStop.Get());
}

// Appends, so the indices of earlier markers, and with them CurrentTimeMarker, stay valid. The new
// marker does not become the current one.
void FbxGlobalSettings::AddTimeMarker(const TimeMarker& marker) {
    mTimeMarkers.push_back(marker);
}

// Null out of range. The pointer leads into the settings' own list, so it must not be used after
// RemoveAllTimeMarkers.
const FbxGlobalSettings::TimeMarker* FbxGlobalSettings::GetTimeMarker(int index) const {
    return index >= 0 && index < GetTimeMarkerCount() ? &mTimeMarkers[index] : nullptr;
}

// Accepts -1 for no current marker, or the index of an existing one: with three markers, -1 to 2
// pass, while 3 returns false and leaves the property unchanged. Markers must therefore be added
// before one of them is made current.
bool FbxGlobalSettings::SetCurrentTimeMarker(int index) {
    if (index < -1 || index >= GetTimeMarkerCount()) {
        return false;
    }
    CurrentTimeMarker.Set(index);
    return true;
}

void FbxGlobalSettings::RemoveAllTimeMarkers() {
    mTimeMarkers.clear();
    // Clears the selection along with the list, since any old index would now point past its end.
    CurrentTimeMarker.Set(-1);
}

}  // namespace vkfbx
