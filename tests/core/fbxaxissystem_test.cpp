/*
 * Checks that an axis system describes the same frame whether it is built from a preset, built
 * from up, front and hand values, or taken from the ready-made instances. The preset table holds
 * each expectation twice, as signed enumeration values and as stored axis and sign, so one loop
 * checks the constructors and the getters against both. Values that name no axis or preset must
 * give Motionbuilder. The last test covers all 48 combinations of up, front and hand and works out
 * the third axis itself with a cross product.
 */
#include "core/fbxaxissystem.h"

#include <gtest/gtest.h>

namespace vkfbx {
namespace {

using Axis = FbxAxisSystem::AxisDef;

struct PresetRow {
    const char* name;
    FbxAxisSystem::EPreDefinedAxisSystem preset;
    const FbxAxisSystem& instance;
    int up;     // EUpVector, negative for the negative direction
    int front;  // EFrontVector, likewise
    FbxAxisSystem::ECoordSystem coord;
    // Pairs of axis index (0 to 2) and sign. For MayaZUp, up 3 is stored as {2, 1}. Front -2 is
    // the higher of the remaining axes x and y, negated, hence {1, -1}, and z cross -y gives +x,
    // hence {0, 1}.
    Axis storedUp, storedFront, storedCoord;
};

// Several presets share their values: MayaZUp with Max, MayaYUp with Motionbuilder and OpenGL,
// DirectX with Lightwave. A mix-up inside such a group would not show here.
const PresetRow kPresets[] = {
    {"MayaZUp",
     FbxAxisSystem::eMayaZUp,
     FbxAxisSystem::MayaZUp,
     3,
     -2,
     FbxAxisSystem::eRightHanded,
     {2, 1},
     {1, -1},
     {0, 1}},
    {"MayaYUp",
     FbxAxisSystem::eMayaYUp,
     FbxAxisSystem::MayaYUp,
     2,
     2,
     FbxAxisSystem::eRightHanded,
     {1, 1},
     {2, 1},
     {0, 1}},
    {"Max",
     FbxAxisSystem::eMax,
     FbxAxisSystem::Max,
     3,
     -2,
     FbxAxisSystem::eRightHanded,
     {2, 1},
     {1, -1},
     {0, 1}},
    {"Motionbuilder",
     FbxAxisSystem::eMotionBuilder,
     FbxAxisSystem::Motionbuilder,
     2,
     2,
     FbxAxisSystem::eRightHanded,
     {1, 1},
     {2, 1},
     {0, 1}},
    {"OpenGL",
     FbxAxisSystem::eOpenGL,
     FbxAxisSystem::OpenGL,
     2,
     2,
     FbxAxisSystem::eRightHanded,
     {1, 1},
     {2, 1},
     {0, 1}},
    {"DirectX",
     FbxAxisSystem::eDirectX,
     FbxAxisSystem::DirectX,
     2,
     2,
     FbxAxisSystem::eLeftHanded,
     {1, 1},
     {2, 1},
     {0, -1}},
    {"Lightwave",
     FbxAxisSystem::eLightwave,
     FbxAxisSystem::Lightwave,
     2,
     2,
     FbxAxisSystem::eLeftHanded,
     {1, 1},
     {2, 1},
     {0, -1}},
};

TEST(FbxAxisSystem, EveryPreset) {
    for (const PresetRow& row : kPresets) {
        SCOPED_TRACE(row.name);
        const FbxAxisSystem fromPreset(row.preset);
        const FbxAxisSystem fromEnums(static_cast<FbxAxisSystem::EUpVector>(row.up),
                                      static_cast<FbxAxisSystem::EFrontVector>(row.front),
                                      row.coord);
        // All three sources go through the same checks, so a failure in just one of them points at
        // that constructor or instance.
        for (const FbxAxisSystem* system : {&fromPreset, &fromEnums, &row.instance}) {
            EXPECT_EQ(system->GetUpAxis(), row.storedUp);
            EXPECT_EQ(system->GetFrontAxis(), row.storedFront);
            EXPECT_EQ(system->GetCoorAxis(), row.storedCoord);
            int upSign = 0, frontSign = 0;
            EXPECT_EQ(system->GetUpVector(upSign) * upSign, row.up);
            EXPECT_EQ(system->GetFrontVector(frontSign) * frontSign, row.front);
            EXPECT_EQ(system->GetCoorSystem(), row.coord);
        }
        EXPECT_TRUE(fromPreset == row.instance);
    }
}

TEST(FbxAxisSystem, DefaultAndUnknownPresetsAreMotionbuilder) {
    EXPECT_TRUE(FbxAxisSystem() == FbxAxisSystem::Motionbuilder);
    for (int value : {-1, 7, 100}) {
        EXPECT_TRUE(FbxAxisSystem(static_cast<FbxAxisSystem::EPreDefinedAxisSystem>(value)) ==
                    FbxAxisSystem::Motionbuilder)
            << value;
    }
    // Enumerations naming no axis give the default too, rather than reading out of range.
    EXPECT_TRUE(FbxAxisSystem(static_cast<FbxAxisSystem::EUpVector>(4), FbxAxisSystem::eParityOdd,
                              FbxAxisSystem::eRightHanded) == FbxAxisSystem::Motionbuilder);
    // Front values are -2, -1, 1 and 2, so 0 is the gap between the two directions. The up axis is
    // valid here, yet the whole system falls back: the result has y up, not x.
    EXPECT_TRUE(FbxAxisSystem(FbxAxisSystem::eXAxis, static_cast<FbxAxisSystem::EFrontVector>(0),
                              FbxAxisSystem::eRightHanded) == FbxAxisSystem::Motionbuilder);
}

TEST(FbxAxisSystem, DirectXDiffersFromOpenGLOnlyInTheCoordSign) {
    EXPECT_FALSE(FbxAxisSystem::DirectX == FbxAxisSystem::OpenGL);
    EXPECT_EQ(FbxAxisSystem::DirectX.GetUpAxis(), FbxAxisSystem::OpenGL.GetUpAxis());
    EXPECT_EQ(FbxAxisSystem::DirectX.GetFrontAxis(), FbxAxisSystem::OpenGL.GetFrontAxis());
    // Index and sign are compared separately because only the sign may differ. With y up and z in
    // front, y cross z is +x: OpenGL keeps {0, 1} and left-handed DirectX holds {0, -1}.
    EXPECT_EQ(FbxAxisSystem::DirectX.GetCoorAxis().mAxis,
              FbxAxisSystem::OpenGL.GetCoorAxis().mAxis);
    EXPECT_EQ(FbxAxisSystem::DirectX.GetCoorAxis().mSign,
              -FbxAxisSystem::OpenGL.GetCoorAxis().mSign);
}

// For every combination of up, front and hand, the third axis must complete (up, front) to
// a right-handed frame as up x front, or to a left-handed one as its negation.
TEST(FbxAxisSystem, ThirdAxisCompletesTheFrame) {
    for (int up : {-3, -2, -1, 1, 2, 3}) {
        for (int front : {-2, -1, 1, 2}) {
            for (auto hand : {FbxAxisSystem::eRightHanded, FbxAxisSystem::eLeftHanded}) {
                SCOPED_TRACE(testing::Message() << up << " " << front << " " << hand);
                const FbxAxisSystem system(static_cast<FbxAxisSystem::EUpVector>(up),
                                           static_cast<FbxAxisSystem::EFrontVector>(front), hand);
                const Axis u = system.GetUpAxis(), f = system.GetFrontAxis(),
                           c = system.GetCoorAxis();
                // Unit vectors made from index and sign let plain vector arithmetic judge the
                // frame.
                int upVector[3] = {0, 0, 0}, frontVector[3] = {0, 0, 0}, coord[3] = {0, 0, 0};
                upVector[u.mAxis] = u.mSign;
                frontVector[f.mAxis] = f.mSign;
                coord[c.mAxis] = c.mSign;
                // Enumeration values count from 1 and indexes from 0, so up -3 must be stored as
                // axis 2 with sign -1.
                EXPECT_EQ(u.mAxis, (up < 0 ? -up : up) - 1);
                EXPECT_EQ(u.mSign, up < 0 ? -1 : 1);
                EXPECT_EQ(f.mSign, front < 0 ? -1 : 1);
                EXPECT_NE(f.mAxis, u.mAxis);
                // Even parity is the lower of the two remaining axes.
                const int other = 3 - u.mAxis - f.mAxis;
                // The three indexes sum to 3, so subtracting two leaves the third: up z (2) and
                // front x (0) leave 3 - 2 - 0 = 1, which is y.
                EXPECT_EQ(c.mAxis, other);
                // Comparing two truth values checks both parities at once. With y up, front 1 must
                // be x, below z, and front 2 must be z, above x.
                EXPECT_EQ(f.mAxis < other, (front < 0 ? -front : front) == 1);
                // For up 3 and front -2 the vectors are (0, 0, 1) and (0, -1, 0), and the first
                // component is 0 * 0 - 1 * -1 = 1, so the result is +x.
                const int cross[3] = {upVector[1] * frontVector[2] - upVector[2] * frontVector[1],
                                      upVector[2] * frontVector[0] - upVector[0] * frontVector[2],
                                      upVector[0] * frontVector[1] - upVector[1] * frontVector[0]};
                const int handSign = hand == FbxAxisSystem::eRightHanded ? 1 : -1;
                for (int i = 0; i < 3; ++i) {
                    EXPECT_EQ(coord[i], handSign * cross[i]) << "component " << i;
                }
                int sign = 0;
                EXPECT_EQ(system.GetUpVector(sign) * sign, up);
                EXPECT_EQ(system.GetFrontVector(sign) * sign, front);
                // The sign of the third axis alone does not give the hand: right-handed y up has
                // +x for front z but -x for front -z. The getter must answer correctly for both.
                EXPECT_EQ(system.GetCoorSystem(), hand);
            }
        }
    }
}

}  // namespace
}  // namespace vkfbx
