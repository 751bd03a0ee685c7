/*
 * Registers the camera attribute class and gives each new camera its set of named properties.
 * ConstructProperties runs the base class first, then binds each public property member to a name,
 * a data type and a default, so the members are usable only after it has run. The forceSet flag is
 * handed to each StaticInit call and also decides whether the enum properties receive their lists
 * of value names.
 */
#include "scene/fbxcamera.h"

#include "core/fbxmanager.h"

namespace vkfbx {

// Not a class of the built-in table: registered below FbxNodeAttribute with the names a
// camera record carries.
VKFBX_OBJECT_IMPLEMENT_AS(FbxCamera, "NodeAttribute", "Camera");

void FbxCamera::ConstructProperties(bool forceSet) {
    ParentClass::ConstructProperties(forceSet);
    const FbxDouble3 zero(0.0, 0.0, 0.0);
    Position.StaticInit(this, "Position", FbxDouble3DT, zero, forceSet);
    UpVector.StaticInit(this, "UpVector", FbxDouble3DT, FbxDouble3(0.0, 1.0, 0.0), forceSet);
    InterestPosition.StaticInit(this, "InterestPosition", FbxDouble3DT, zero, forceSet);
    ProjectionType.StaticInit(this, "CameraProjectionType", FbxEnumDT, ePerspective, forceSet);
    FilmWidth.StaticInit(this, "FilmWidth", FbxDoubleDT, sDefaultFilmWidth, forceSet);
    FilmHeight.StaticInit(this, "FilmHeight", FbxDoubleDT, sDefaultFilmHeight, forceSet);
    // Derived from the two film sizes, so it follows them if they change: 0.816 / 0.612 gives
    // about 1.333. It is worked out once here; a later change of FilmWidth or FilmHeight does not
    // pass through this line.
    FilmAspectRatio.StaticInit(this, "FilmAspectRatio", FbxDoubleDT,
                               sDefaultFilmWidth / sDefaultFilmHeight, forceSet);
    ApertureMode.StaticInit(this, "ApertureMode", FbxEnumDT, eVertical, forceSet);
    // The three fields of view and the focal length are the properties given eAnimatable here; the
    // other calls pass no flags.
    FieldOfView.StaticInit(this, "FieldOfView", FbxFieldOfViewDT, sDefaultFieldOfView, forceSet,
                           FbxPropertyFlags::eAnimatable);
    FieldOfViewX.StaticInit(this, "FieldOfViewX", FbxFieldOfViewXDT, 40.0, forceSet,
                            FbxPropertyFlags::eAnimatable);
    FieldOfViewY.StaticInit(this, "FieldOfViewY", FbxFieldOfViewYDT, 40.0, forceSet,
                            FbxPropertyFlags::eAnimatable);
    FocalLength.StaticInit(this, "FocalLength", FbxDoubleDT, sDefaultFocalLength, forceSet,
                           FbxPropertyFlags::eAnimatable);
    AspectRatioMode.StaticInit(this, "AspectRatioMode", FbxEnumDT, 0, forceSet);
    AspectWidth.StaticInit(this, "AspectWidth", FbxDoubleDT, sDefaultAspectWidth, forceSet);
    AspectHeight.StaticInit(this, "AspectHeight", FbxDoubleDT, sDefaultAspectHeight, forceSet);
    NearPlane.StaticInit(this, "NearPlane", FbxDoubleDT, sDefaultNearPlane, forceSet);
    FarPlane.StaticInit(this, "FarPlane", FbxDoubleDT, sDefaultFarPlane, forceSet);
    OrthoZoom.StaticInit(this, "OrthoZoom", FbxDoubleDT, 1.0, forceSet);
    // Names are matched to values by position, so each list must keep the order of its enum.
    // ApertureMode's default, eVertical, is 2 and so shows the third name, "Vertical";
    // AspectRatioMode's default 0 shows "Window Size".
    if (forceSet) {
        ProjectionType.AddEnumValue("Perspective");
        ProjectionType.AddEnumValue("Orthogonal");
        for (const char* mode :
             {"Horizontal and Vertical", "Horizontal", "Vertical", "Focal Length"}) {
            ApertureMode.AddEnumValue(mode);
        }
        for (const char* mode :
             {"Window Size", "Fixed Ratio", "Fixed Resolution", "Fixed Width", "Fixed Height"}) {
            AspectRatioMode.AddEnumValue(mode);
        }
    }
}

}  // namespace vkfbx
