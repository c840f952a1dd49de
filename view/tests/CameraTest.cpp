/*
 * Checks the camera's arithmetic step by step: building the rotation matrix from three angles,
 * rounding to pixels, projecting a world point and finding the view's centre. Expected values are
 * hand-computed pixels or matrices rebuilt from elementary rotations. The projection tests begin
 * with StartupCamera and then change the matrix, pan or zoom, so they share one centre and scale
 * but no state. Table-driven suites cover rounding, projection and centring, where ties, clamping
 * and not-a-number input matter most.
 */
#include "Camera.h"
#include "CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using CasePrinting::PrintTo;

// Only close to a quarter turn once rounded to long double, so its cosine is tiny rather than
// zero. Tests using it therefore compare rounded pixels or allow a tolerance.
constexpr long double HalfPi = 1.5707963267948966192L;
const long double Inf = std::numeric_limits<long double>::infinity();
const long double NaN = std::numeric_limits<long double>::quiet_NaN();

// The camera as the window's start-up leaves it, in a 604 by 203 view.
TCamera StartupCamera()
{
    TCamera camera;
    // 604 / 2 is 302, and 203 / 2 is 101.5, a tie that goes to the even 102.
    UpdateViewCenter(camera, 604, 203);
    camera.Zoom = 120.0L;
    // The angle increments are still at their defaults here, so the matrix does not turn anything;
    // the pan and zoom tests project with it as it is.
    BuildDeltaRotation(camera);
    return camera;
}

// EXPECT_NEAR works on doubles, so both entries are narrowed before they are compared. A tolerance
// of 0 asks for equal doubles.
void ExpectMatrixNear(const TRotationMatrix& m, const TRotationMatrix& e, long double tolerance)
{
    EXPECT_NEAR(m.m11, e.m11, tolerance);
    EXPECT_NEAR(m.m12, e.m12, tolerance);
    EXPECT_NEAR(m.m13, e.m13, tolerance);
    EXPECT_NEAR(m.m21, e.m21, tolerance);
    EXPECT_NEAR(m.m22, e.m22, tolerance);
    EXPECT_NEAR(m.m23, e.m23, tolerance);
    EXPECT_NEAR(m.m31, e.m31, tolerance);
    EXPECT_NEAR(m.m32, e.m32, tolerance);
    EXPECT_NEAR(m.m33, e.m33, tolerance);
}

// Rows of l times columns of r. Applied to a column vector, the product turns by r first and by l
// second.
TRotationMatrix Multiply(const TRotationMatrix& l, const TRotationMatrix& r)
{
    TRotationMatrix m;
    m.m11 = l.m11 * r.m11 + l.m12 * r.m21 + l.m13 * r.m31;
    m.m12 = l.m11 * r.m12 + l.m12 * r.m22 + l.m13 * r.m32;
    m.m13 = l.m11 * r.m13 + l.m12 * r.m23 + l.m13 * r.m33;
    m.m21 = l.m21 * r.m11 + l.m22 * r.m21 + l.m23 * r.m31;
    m.m22 = l.m21 * r.m12 + l.m22 * r.m22 + l.m23 * r.m32;
    m.m23 = l.m21 * r.m13 + l.m22 * r.m23 + l.m23 * r.m33;
    m.m31 = l.m31 * r.m11 + l.m32 * r.m21 + l.m33 * r.m31;
    m.m32 = l.m31 * r.m12 + l.m32 * r.m22 + l.m33 * r.m32;
    m.m33 = l.m31 * r.m13 + l.m32 * r.m23 + l.m33 * r.m33;
    return m;
}

TEST(RotationFromAngles, ZeroAnglesGiveExactlyTheIdentity)
{
    // Exact comparison works because cos 0 is 1 and sin 0 is 0 without rounding. A negated zero
    // sine passes too, since -0 equals 0.
    const TRotationMatrix m = RotationFromAngles(0.0L, 0.0L, 0.0L);
    const TRotationMatrix identity;
    EXPECT_EQ(m.m11, identity.m11);
    EXPECT_EQ(m.m12, identity.m12);
    EXPECT_EQ(m.m13, identity.m13);
    EXPECT_EQ(m.m21, identity.m21);
    EXPECT_EQ(m.m22, identity.m22);
    EXPECT_EQ(m.m23, identity.m23);
    EXPECT_EQ(m.m31, identity.m31);
    EXPECT_EQ(m.m32, identity.m32);
    EXPECT_EQ(m.m33, identity.m33);
}

// Every entry of the written-out table against the product Rx(a) Ry(b) Rz(c)
// of the three elementary right-handed rotations.
TEST(RotationFromAngles, IsTheProductOfTheElementaryRotations)
{
    // Three different angles, none a multiple of a quarter turn, so no sine or cosine is zero and
    // a swapped angle or sign changes the result.
    const long double a = 0.3L, b = -1.1L, c = 2.5L;
    // A new matrix is the identity, so each rotation sets only the four entries of the plane it
    // turns.
    TRotationMatrix rx, ry, rz;
    rx.m22 = std::cos(a);
    rx.m23 = -std::sin(a);
    rx.m32 = std::sin(a);
    rx.m33 = std::cos(a);
    ry.m11 = std::cos(b);
    ry.m13 = std::sin(b);
    ry.m31 = -std::sin(b);
    ry.m33 = std::cos(b);
    rz.m11 = std::cos(c);
    rz.m12 = -std::sin(c);
    rz.m21 = std::sin(c);
    rz.m22 = std::cos(c);
    ExpectMatrixNear(RotationFromAngles(a, b, c), Multiply(Multiply(rx, ry), rz), 1e-18L);
}

// sin and cos of 2^63 count as 0, so the second and third rows vanish.
TEST(RotationFromAngles, HugeAnglesCountAsZeroSineAndCosine)
{
    const TRotationMatrix m = RotationFromAngles(0x1p63L, 0.0L, 0.0L);
    // m11 is cos(b) cos(c), which does not contain the huge angle, so it stays 1.
    EXPECT_EQ(m.m11, 1.0L);
    EXPECT_EQ(m.m22, 0.0L);
    EXPECT_EQ(m.m23, 0.0L);
    EXPECT_EQ(m.m32, 0.0L);
    EXPECT_EQ(m.m33, 0.0L);
}

TEST(RotationBuilders, DeltaUsesIncrementsAndViewUsesAccumulatedAngles)
{
    // The two sets of angles differ in every member, so a builder reading the wrong set fails. The
    // second build replaces the first matrix instead of multiplying onto it.
    TCamera camera;
    camera.DeltaTeta = 0.2L;
    camera.DeltaPsi = 0.4L;
    camera.DeltaPhi = 0.6L;
    camera.Teta = -1.0L;
    camera.Psi = 0.5L;
    camera.Phi = 3.0L;
    BuildDeltaRotation(camera);
    ExpectMatrixNear(camera.RotationMatrix, RotationFromAngles(0.2L, 0.4L, 0.6L), 0.0L);
    BuildViewRotation(camera);
    ExpectMatrixNear(camera.RotationMatrix, RotationFromAngles(-1.0L, 0.5L, 3.0L), 0.0L);
}

// gtest looks for PrintTo in the namespace of the parameter's type, so the case structs must stay
// in this namespace for the using-declaration above to reach them.
struct RoundCase {
    const char* Name;
    long double value;
    std::int32_t pixel;
};

class RoundToPixelTest : public testing::TestWithParam<RoundCase> { };

TEST_P(RoundToPixelTest, RoundsToNearestWithTiesToEvenAndClamps)
{
    EXPECT_EQ(RoundToPixel(GetParam().value), GetParam().pixel);
}

// Both directions of a tie are needed: 302.5 alone would also pass with halves rounded down.
// Narrowed to float, 302.5000001 would become 302.5 and give 302, not 303. 3.0e9 is above
// 2147483647, the largest int32. Not-a-number compares false with both limits, so it has a result
// of its own. CaseName supplies the test names, which gtest requires to be unique within the
// suite.
INSTANTIATE_TEST_SUITE_P(Values, RoundToPixelTest,
    testing::Values(RoundCase { "HalfGoesDownToEven", 302.5L, 302 },
        RoundCase { "HalfGoesUpToEven", 303.5L, 304 },
        RoundCase { "NegativeHalfGoesUpToEven", -2.5L, -2 },
        RoundCase { "NegativeHalfGoesDownToEven", -3.5L, -4 },
        RoundCase { "MinusHalfIsZero", -0.5L, 0 }, RoundCase { "JustBelowHalf", 302.4999999L, 302 },
        RoundCase { "JustAboveHalf", 302.5000001L, 303 },
        RoundCase { "BeyondInt32", 3.0e9L, PixelLimit }, RoundCase { "Huge", 1e30L, PixelLimit },
        RoundCase { "HugeNegative", -1e30L, -PixelLimit },
        RoundCase { "BeyondDoubleRange", 1e4000L, PixelLimit },
        RoundCase { "Infinity", Inf, PixelLimit }, RoundCase { "MinusInfinity", -Inf, -PixelLimit },
        RoundCase { "NotANumber", NaN, NotANumberPixel }),
    CaseName);

// a, b and c are the angles in the order Teta, Psi, Phi; x, y and z are the world point.
struct ProjectionCase {
    const char* Name;
    long double a, b, c;
    long double x, y, z;
    std::int32_t column, row;
};

class ProjectPointTest : public testing::TestWithParam<ProjectionCase> { };

// Centre (302, 102), Zoom 120: one world unit is 60 pixels.
TEST_P(ProjectPointTest, LandsWhereTheStartupCameraPutsIt)
{
    const ProjectionCase& p = GetParam();
    TCamera camera = StartupCamera();
    // Replaces only the start-up matrix; centre and zoom stay.
    camera.RotationMatrix = RotationFromAngles(p.a, p.b, p.c);
    const TProjectedPoint r = ProjectPoint(camera, p.x, p.y, p.z);
    EXPECT_EQ(r.Column, p.column);
    EXPECT_EQ(r.Row, p.row);
}

// Rows grow downwards, so z = 1 lands on 102 + 60 = 162. A quarter Psi takes x = 1 to z = -1,
// hence row 42. The huge point is finite on purpose of the clamp: with infinities, the matrix's
// zeros would yield not-a-number. For the same reason a single NaN coordinate spoils both column
// and row.
INSTANTIATE_TEST_SUITE_P(Values, ProjectPointTest,
    testing::Values(ProjectionCase { "OriginAtCentre", 0, 0, 0, 0, 0, 0, 302, 102 },
        ProjectionCase { "UnitXRightOfCentre", 0, 0, 0, 1, 0, 0, 362, 102 },
        ProjectionCase { "UnitZBelowCentre", 0, 0, 0, 0, 0, 1, 302, 162 },
        ProjectionCase { "UnitYIsDepth", 0, 0, 0, 0, 1, 0, 302, 102 },
        ProjectionCase { "QuarterPsiTurnsXUp", 0, HalfPi, 0, 1, 0, 0, 302, 42 },
        ProjectionCase { "QuarterTetaTurnsYDown", HalfPi, 0, 0, 0, 1, 0, 302, 162 },
        ProjectionCase { "QuarterPhiTurnsXIntoDepth", 0, 0, HalfPi, 1, 0, 0, 302, 102 },
        ProjectionCase {
            "HugePointIsClamped", 0, 0, 0, 1e4000L, 0, -1e4000L, PixelLimit, -PixelLimit },
        ProjectionCase {
            "NotANumberGoesFarAway", 0, 0, 0, NaN, 0, 0, NotANumberPixel, NotANumberPixel }),
    CaseName);

TEST(ProjectPoint, QuarterPsiTurnReturnsTheRotatedPoint)
{
    TCamera camera = StartupCamera();
    camera.RotationMatrix = RotationFromAngles(0.0L, HalfPi, 0.0L);
    const TProjectedPoint r = ProjectPoint(camera, 1.0L, 0.0L, 0.0L);
    // rx, ry and rz are in world units, before zoom and centre are applied: -1 here, not -60.
    EXPECT_NEAR(r.rx, 0.0L, 1e-18L);
    EXPECT_NEAR(r.ry, 0.0L, 1e-18L);
    EXPECT_NEAR(r.rz, -1.0L, 1e-18L);
}

// Pan (7.25, -3.5) on centre (302, 102): 309.25 gives 309, 98.5 gives 98.
TEST(ProjectPoint, OriginLandsOnCentrePlusShift)
{
    // The origin stays zero under any rotation and zoom, leaving just centre and pan.
    TCamera camera = StartupCamera();
    camera.PanOffsetX = 7.25L;
    camera.PanOffsetY = -3.5L;
    const TProjectedPoint r = ProjectPoint(camera, 0.0L, 0.0L, 0.0L);
    EXPECT_EQ(r.Column, 309);
    EXPECT_EQ(r.Row, 98);
}

// Zero zoom puts everything on the centre; negative zoom mirrors.
TEST(ProjectPoint, ZoomIsNotGuarded)
{
    TCamera camera = StartupCamera();
    camera.Zoom = 0.0L;
    EXPECT_EQ(ProjectPoint(camera, 5.0L, 0.0L, -7.0L).Column, 302);
    EXPECT_EQ(ProjectPoint(camera, 5.0L, 0.0L, -7.0L).Row, 102);
    // Half the zoom is the scale: 302 - 60 = 242 and 102 - 60 = 42.
    camera.Zoom = -120.0L;
    EXPECT_EQ(ProjectPoint(camera, 1.0L, 0.0L, 1.0L).Column, 242);
    EXPECT_EQ(ProjectPoint(camera, 1.0L, 0.0L, 1.0L).Row, 42);
}

struct CentreCase {
    const char* Name;
    int outerWidth, panTop;
    std::int32_t x, y;
};

class UpdateViewCenterTest : public testing::TestWithParam<CentreCase> { };

TEST_P(UpdateViewCenterTest, HalvesWidthAndPanelTopWithTiesToEven)
{
    TCamera camera;
    UpdateViewCenter(camera, GetParam().outerWidth, GetParam().panTop);
    EXPECT_EQ(camera.ViewCenterX, GetParam().x);
    EXPECT_EQ(camera.ViewCenterY, GetParam().y);
}

// 607 / 2 is 303.5 and goes to 304, where integer division would give 303; 201 / 2 is 100.5 and
// goes to 100, where rounding halves up would give 101.
INSTANTIATE_TEST_SUITE_P(Values, UpdateViewCenterTest,
    testing::Values(CentreCase { "EvenSizes", 604, 203, 302, 102 },
        CentreCase { "PanelTopRoundsDown", 604, 201, 302, 100 },
        CentreCase { "OddWidthsRoundToEven", 605, 207, 302, 104 },
        CentreCase { "OddWidthRoundsUpToEven", 607, 205, 304, 102 },
        CentreCase { "Empty", 0, 0, 0, 0 }),
    CaseName);

} // namespace
