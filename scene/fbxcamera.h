// A camera attribute. A camera looks along its node's +X axis with +Y up. Scenes also keep
// their producer cameras (the default viewpoints of viewers) as camera nodes outside the
// scene; those are never written.
#pragma once

#include <string>
#include <vector>

#include "scene/fbxnodeattribute.h"

namespace vkfbx {

class FbxCamera : public FbxNodeAttribute {
    VKFBX_OBJECT_DECLARE(FbxCamera, FbxNodeAttribute)

    enum EProjectionType { ePerspective, eOrthogonal };
    // How "FieldOfView" is read: of both directions, horizontal, vertical, or from the focal
    // length.
    enum EApertureMode { eHorizAndVert, eHorizontal, eVertical, eFocalLength };

    static constexpr double sDefaultFilmWidth = 0.816;   // inches
    static constexpr double sDefaultFilmHeight = 0.612;  // inches
    static constexpr double sDefaultFocalLength = 34.89327;
    static constexpr double sDefaultFieldOfView = 25.114999;
    static constexpr double sDefaultAspectWidth = 320.0;
    static constexpr double sDefaultAspectHeight = 200.0;
    static constexpr double sDefaultNearPlane = 10.0;
    static constexpr double sDefaultFarPlane = 4000.0;

    FbxNodeAttribute::EType GetAttributeType() const override { return FbxNodeAttribute::eCamera; }
    std::vector<std::string> GetTypeFlags() const override { return {"Camera"}; }

    // "Position", "UpVector" and "InterestPosition" ("Vector"): the camera's own placement
    // inside its node, (0, 0, 0), (0, 1, 0) and (0, 0, 0).
    FbxPropertyT<FbxDouble3> Position;
    FbxPropertyT<FbxDouble3> UpVector;
    FbxPropertyT<FbxDouble3> InterestPosition;
    // "CameraProjectionType" ("Enum"): perspective.
    FbxPropertyT<FbxEnum> ProjectionType;
    // "FilmWidth", "FilmHeight" ("Number", inches) and "FilmAspectRatio" ("Number").
    FbxPropertyT<FbxDouble> FilmWidth;
    FbxPropertyT<FbxDouble> FilmHeight;
    FbxPropertyT<FbxDouble> FilmAspectRatio;
    // "ApertureMode" ("Enum"): vertical.
    FbxPropertyT<FbxEnum> ApertureMode;
    // "FieldOfView", "FieldOfViewX", "FieldOfViewY" (degrees) and "FocalLength" ("Number",
    // millimetres).
    FbxPropertyT<FbxDouble> FieldOfView;
    FbxPropertyT<FbxDouble> FieldOfViewX;
    FbxPropertyT<FbxDouble> FieldOfViewY;
    FbxPropertyT<FbxDouble> FocalLength;
    // "AspectRatioMode" ("Enum", window size), "AspectWidth" and "AspectHeight" ("Number"):
    // the view's width and height, whose ratio is the aspect ratio.
    FbxPropertyT<FbxEnum> AspectRatioMode;
    FbxPropertyT<FbxDouble> AspectWidth;
    FbxPropertyT<FbxDouble> AspectHeight;
    // "NearPlane" and "FarPlane" ("Number", scene units).
    FbxPropertyT<FbxDouble> NearPlane;
    FbxPropertyT<FbxDouble> FarPlane;
    // "OrthoZoom" ("Number"): the extent of an orthographic view, 1.
    FbxPropertyT<FbxDouble> OrthoZoom;

protected:
    FbxCamera(FbxManager& manager, const char* name) : FbxNodeAttribute(manager, name) {}
    void ConstructProperties(bool forceSet) override;
};

}  // namespace vkfbx
