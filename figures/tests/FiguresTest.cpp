/*
 * Checks how a figure's points are built, turned and projected, and which lines join them. The
 * building tests start from a world whose slots are full of leftovers, so a value that BuildFigure
 * fails to write or clear shows up. FigureMode decides first whether the kind counts at all, so
 * the tests set it before each build. ProjectFigure works on the coordinates BuildFigure left, and
 * so comes after it. The segment tests need no world: they reduce the pen path to undirected
 * edges, and together they fix the exact set.
 */
#include "Figures.h"
#include "Camera.h"
#include "CaseNames.h"
#include "TestSets.h"
#include "World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

using CasePrinting::PrintTo;

// The L suffix matters: pi/2 rounded to a double is off by about 6e-17, which would break the
// 1e-18 tolerances below.
constexpr long double HalfPi = 1.5707963267948966192L;

// A world whose every array holds something, so clearing shows.
TGravonWorld LitteredWorld()
{
    TGravonWorld w = EmptyWorld();
    for (int i = 1; i <= MaxGravonCount; ++i) {
        PutGravon(w, i, i, -i, 0.5L * i, 0.25L * i, -0.5L * i, 2.0L * i, 3.0L * i, 4.0L * i);
        // Slots 3, 6, 9 and so on start absent, so slot 3 shows whether the easy square really
        // switches its own slots on.
        w.Present[i] = i % 3 != 0;
        // Set after PutGravon, so these values stand whatever that call puts into the display
        // copies.
        w.FigureX[i] = 7.5L;
        w.FigureY[i] = -7.5L;
        w.FigureZ[i] = 1e30L;
    }
    return w;
}

struct SpiralPoint {
    const char* Name;
    int n;
    long double x, y, z;
};

class SpiralPointTest : public testing::TestWithParam<SpiralPoint> { };

TEST_P(SpiralPointTest, MatchesTheTableToSixDecimals)
{
    TGravonWorld w = LitteredWorld();
    w.FigureMode = true;
    BuildFigure(w, SpiralFigureKind);
    const SpiralPoint& p = GetParam();
    // Half a unit of the sixth decimal, the most that rounding can take from a table entry:
    // 0.8660254 against 0.866025 differs by 4e-7.
    EXPECT_NEAR(w.FigureX[p.n], p.x, 5e-7L);
    EXPECT_NEAR(w.FigureY[p.n], p.y, 5e-7L);
    EXPECT_NEAR(w.FigureZ[p.n], p.z, 5e-7L);
}

// Coordinates as built, before any turn. Points 1 to 3 form a triangle of side 1 in the plane y =
// 0; points 4 and 5 mirror each other on either side of its centroid (0.5, 0, 0.288675).
INSTANTIATE_TEST_SUITE_P(Points, SpiralPointTest,
    testing::Values(SpiralPoint { "Point1", 1, 0.000000L, 0.000000L, 0.000000L },
        SpiralPoint { "Point2", 2, 1.000000L, 0.000000L, 0.000000L },
        SpiralPoint { "Point3", 3, 0.500000L, 0.000000L, 0.866025L },
        SpiralPoint { "Point4", 4, 0.500000L, 0.707107L, 0.288675L },
        SpiralPoint { "Point5", 5, 0.500000L, -0.707107L, 0.288675L },
        SpiralPoint { "Point6", 6, 0.500000L, -0.471405L, -0.673575L },
        SpiralPoint { "Point7", 7, 0.500000L, 0.392837L, -0.737725L },
        SpiralPoint { "Point8", 8, 1.333333L, -0.052378L, -0.940867L },
        SpiralPoint { "Point9", 9, 1.388889L, -0.742026L, -0.338570L },
        SpiralPoint { "Point10", 10, 1.981481L, -0.058198L, -0.179382L },
        SpiralPoint { "Point11", 11, 1.487654L, 0.668308L, -0.408263L },
        SpiralPoint { "Point12", 12, 1.646091L, 0.459118L, 0.549103L },
        SpiralPoint { "Point13", 13, 1.597394L, -0.401028L, 0.654744L },
        SpiralPoint { "Point14", 14, 2.483310L, -0.000072L, 0.682976L },
        SpiralPoint { "Point15", 15, 2.476528L, 0.668260L, 0.047054L },
        SpiralPoint { "Point16", 16, 2.981456L, -0.052458L, -0.182004L },
        SpiralPoint { "Point17", 17, 2.487637L, -0.742079L, 0.167339L },
        SpiralPoint { "Point18", 18, 2.483739L, -0.568418L, -0.812342L },
        SpiralPoint { "Point19", 19, 2.476814L, 0.289363L, -0.949825L }),
    CaseName);

TEST(BuildFigure, SpiralLeavesEntriesBeyondItsPointsZero)
{
    TGravonWorld w = LitteredWorld();
    w.FigureMode = true;
    BuildFigure(w, SpiralFigureKind);
    for (int i = SpiralPointCount + 1; i <= MaxGravonCount; ++i) {
        EXPECT_EQ(w.FigureX[i], 0.0L) << i;
        EXPECT_EQ(w.FigureY[i], 0.0L) << i;
        EXPECT_EQ(w.FigureZ[i], 0.0L) << i;
    }
}

// Serves two suites: kinds tried in figure mode, and kinds that must make no difference outside
// it.
struct KindCase {
    const char* Name;
    int kind;
};

class OtherKindTest : public testing::TestWithParam<KindCase> { };

TEST_P(OtherKindTest, LeavesEveryCoordinateZero)
{
    // Returning early for an unknown kind would not pass: the leftover 7.5, -7.5 and 1e30 must be
    // overwritten with zeros.
    TGravonWorld w = LitteredWorld();
    w.FigureMode = true;
    BuildFigure(w, GetParam().kind);
    for (int i = 1; i <= MaxGravonCount; ++i) {
        EXPECT_EQ(w.FigureX[i], 0.0L) << i;
        EXPECT_EQ(w.FigureY[i], 0.0L) << i;
        EXPECT_EQ(w.FigureZ[i], 0.0L) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, OtherKindTest,
    testing::Values(KindCase { "Zero", 0 }, KindCase { "Two", 2 }, KindCase { "MinusOne", -1 }),
    CaseName);

// Outside figure mode the kind plays no part: the easy square it is.
class EasySquareTest : public testing::TestWithParam<KindCase> { };

// Compares exactly, since the expected values are copied or assigned, not computed. A corner
// stored from a double 0.212 would already fail. EXPECT lets one run report every array that
// differs.
void ExpectSameSlot(const TGravonWorld& w, const TGravonWorld& expected, int i)
{
    SCOPED_TRACE(i);
    EXPECT_EQ(w.Present[i], expected.Present[i]);
    EXPECT_EQ(w.A[i], expected.A[i]);
    EXPECT_EQ(w.B[i], expected.B[i]);
    EXPECT_EQ(w.X[i], expected.X[i]);
    EXPECT_EQ(w.NewX[i], expected.NewX[i]);
    EXPECT_EQ(w.Y[i], expected.Y[i]);
    EXPECT_EQ(w.NewY[i], expected.NewY[i]);
    EXPECT_EQ(w.Z[i], expected.Z[i]);
    EXPECT_EQ(w.NewZ[i], expected.NewZ[i]);
    EXPECT_EQ(w.V[i], expected.V[i]);
    EXPECT_EQ(w.NewV[i], expected.NewV[i]);
    EXPECT_EQ(w.U[i], expected.U[i]);
    EXPECT_EQ(w.NewU[i], expected.NewU[i]);
    EXPECT_EQ(w.W[i], expected.W[i]);
    EXPECT_EQ(w.NewW[i], expected.NewW[i]);
    EXPECT_EQ(w.FigureX[i], expected.FigureX[i]);
    EXPECT_EQ(w.FigureY[i], expected.FigureY[i]);
    EXPECT_EQ(w.FigureZ[i], expected.FigureZ[i]);
}

TEST_P(EasySquareTest, FillsSlotsOneToFourAndLeavesTheRest)
{
    TGravonWorld w = LitteredWorld();
    w.FigureMode = false;
    // Copied before the build and then patched by hand, so whatever is not patched must come
    // through unchanged. Copied afterwards, it would prove nothing about the untouched slots.
    TGravonWorld expected = w;
    BuildFigure(w, GetParam().kind);

    // Four gravons at rest on the corners, every copy following them.
    const long double corners[4][3] = {
        { 0.212L, 0.212L, -0.212L },
        { 0.212L, 0.212L, 0.212L },
        { -0.212L, 0.212L, 0.212L },
        { -0.212L, 0.212L, -0.212L },
    };
    // Slots count from 1 and corners from 0: slot 3 takes corners[2], which is (-0.212, 0.212,
    // 0.212).
    for (int i = 1; i <= EasySquareCount; ++i) {
        expected.Present[i] = true;
        expected.A[i] = 5.0L;
        expected.B[i] = 1.5L;
        expected.X[i] = expected.NewX[i] = expected.FigureX[i] = corners[i - 1][0];
        expected.Y[i] = expected.NewY[i] = expected.FigureY[i] = corners[i - 1][1];
        expected.Z[i] = expected.NewZ[i] = expected.FigureZ[i] = corners[i - 1][2];
        expected.V[i] = expected.NewV[i] = 0.0L;
        expected.U[i] = expected.NewU[i] = 0.0L;
        expected.W[i] = expected.NewW[i] = 0.0L;
    }
    // The other slots keep everything but their display copies.
    for (int i = EasySquareCount + 1; i <= MaxGravonCount; ++i)
        expected.FigureX[i] = expected.FigureY[i] = expected.FigureZ[i] = 0.0L;

    for (int i = 1; i <= MaxGravonCount; ++i)
        ExpectSameSlot(w, expected, i);
}

// The spiral kind is included because it has a figure of its own, which must not appear here.
INSTANTIATE_TEST_SUITE_P(Kinds, EasySquareTest,
    testing::Values(
        KindCase { "Spiral", SpiralFigureKind }, KindCase { "Zero", 0 }, KindCase { "Seven", 7 }),
    CaseName);

// Centre (302, 102), Zoom 120, a quarter turn about the line of sight.
TCamera TurningCamera()
{
    TCamera camera;
    // The odd height halves to 101.5 and gives the centre 102, on which the expected pixels below
    // rely.
    UpdateViewCenter(camera, 604, 203);
    camera.Zoom = 120.0L;
    // This turn keeps y and takes (x, y, z) to (z, y, -x).
    camera.RotationMatrix = RotationFromAngles(0.0L, HalfPi, 0.0L);
    return camera;
}

TEST(ProjectFigure, CountOfZeroOrLessChangesNothing)
{
    for (const int count : { 0, -1 }) {
        TGravonWorld w = LitteredWorld();
        w.FigureMode = true;
        BuildFigure(w, SpiralFigureKind);
        const TGravonWorld before = w;
        TCamera camera = TurningCamera();
        // Point 1 lies at the origin and would land on the centre (302, 102), so a stray write
        // shows against these fillers.
        camera.ScreenX.fill(-9);
        camera.ScreenY.fill(9);
        ProjectFigure(w, camera, count);
        EXPECT_TRUE(w.FigureX == before.FigureX) << count;
        EXPECT_TRUE(w.FigureY == before.FigureY) << count;
        EXPECT_TRUE(w.FigureZ == before.FigureZ) << count;
        for (int i = 1; i <= MaxGravonCount; ++i) {
            EXPECT_EQ(camera.ScreenX[i], -9) << count;
            EXPECT_EQ(camera.ScreenY[i], 9) << count;
        }
    }
}

// Point 2 = (1, 0, 0) turns to (0, 0, -1): 60 pixels above the centre.
TEST(ProjectFigure, TurnsPointsInPlaceAndProjectsThemUpToTheCount)
{
    TGravonWorld w = LitteredWorld();
    w.FigureMode = true;
    BuildFigure(w, SpiralFigureKind);
    // Marks the first point beyond the count. Turned by mistake, its x would become its z, about
    // 0.866.
    w.FigureX[3] = 5.0L;
    TCamera camera = TurningCamera();
    ProjectFigure(w, camera, 2);
    // A tolerance is needed because the cosine of a rounded pi/2 is not exactly zero.
    EXPECT_NEAR(w.FigureX[2], 0.0L, 1e-18L);
    EXPECT_NEAR(w.FigureY[2], 0.0L, 1e-18L);
    EXPECT_NEAR(w.FigureZ[2], -1.0L, 1e-18L);
    // At Zoom 120 one unit spans 60 pixels, x going right and z down: 302 + 0 * 60 = 302 and 102 -
    // 1 * 60 = 42.
    EXPECT_EQ(camera.ScreenX[2], 302);
    EXPECT_EQ(camera.ScreenY[2], 42);
    EXPECT_EQ(w.FigureX[3], 5.0L);
    EXPECT_EQ(camera.ScreenX[3], 0);

    // The turn is cumulative: a second call turns (0, 0, -1) on to (-1, 0, 0).
    ProjectFigure(w, camera, 2);
    EXPECT_NEAR(w.FigureX[2], -1.0L, 1e-18L);
    EXPECT_NEAR(w.FigureZ[2], 0.0L, 1e-18L);
    // Now x is -1 and z is 0: 302 - 60 = 242, with the height back at the centre.
    EXPECT_EQ(camera.ScreenX[2], 242);
    EXPECT_EQ(camera.ScreenY[2], 102);
}

} // namespace

namespace {

// Puts the smaller point first, so 10-2 and 2-10 count as one edge.
std::pair<int, int> Undirected(const TFigureSegment& s)
{
    return { std::min(s.From, s.To), std::max(s.From, s.To) };
}

} // namespace

// The pen path draws 51 distinct edges, the spine 1-2, 2-10, 10-16 in white
// and the rest in red; every edge keeps one colour however often it is drawn.
TEST(SpiralSegments, DrawFiftyOneEdgesWithAWhiteSpine)
{
    std::map<std::pair<int, int>, bool> edges;
    for (const TFigureSegment& s : SpiralSegments()) {
        ASSERT_GE(s.From, 1);
        ASSERT_LE(s.To, SpiralPointCount);
        ASSERT_NE(s.From, s.To);
        // emplace leaves an existing entry alone, so the iterator gives the colour of the edge's
        // first drawing, and a later drawing is compared with that.
        const auto [it, added] = edges.emplace(Undirected(s), s.White);
        EXPECT_EQ(it->second, s.White) << s.From << "-" << s.To;
    }
    // Three edges of the base triangle plus three for each of points 4 to 19: 3 + 16 * 3 = 51. As
    // the next test finds all of these, no other edge can be present.
    EXPECT_EQ(edges.size(), 51u);
    std::set<std::pair<int, int>> white;
    for (const auto& [edge, isWhite] : edges) {
        if (isWhite) white.insert(edge);
    }
    // Comparing whole sets catches a missing white edge as well as an extra one. The pairs need
    // the smaller point first, as Undirected stores them.
    EXPECT_EQ(white, (std::set<std::pair<int, int>> { { 1, 2 }, { 2, 10 }, { 10, 16 } }));
}

// Points 4 and 5 stand on the base triangle; every later point is joined to
// both ends of its hinge edge and to the point before it.
TEST(SpiralSegments, JoinEachPointToItsHingeAndItsPredecessor)
{
    std::set<std::pair<int, int>> edges;
    for (const TFigureSegment& s : SpiralSegments())
        edges.insert(Undirected(s));
    // Rows 0 to 3 are fillers that let the point number index the table directly. Point 8, for
    // example, has the hinge 6-2 and is also joined to point 7.
    const int hinge[20][2] = { {}, {}, {}, {}, { 1, 2 }, { 1, 2 }, { 2, 1 }, { 2, 1 }, { 6, 2 },
        { 6, 2 }, { 8, 2 }, { 8, 2 }, { 10, 2 }, { 10, 2 }, { 12, 10 }, { 12, 10 }, { 14, 10 },
        { 14, 10 }, { 16, 10 }, { 16, 10 } };
    for (int n = 4; n <= SpiralPointCount; ++n) {
        // Point 5 is the reason for the exception: its predecessor is 4, but it stands on the
        // triangle 1, 2, 3 and has no edge to 4.
        const int third = n <= 5 ? 3 : n - 1;
        for (const int other : { hinge[n][0], hinge[n][1], third })
            EXPECT_TRUE(edges.count({ std::min(n, other), std::max(n, other) }))
                << n << "-" << other;
    }
    // Completes the base triangle; its third side, 1-2, is covered by the white spine in the test
    // above.
    EXPECT_TRUE(edges.count({ 1, 3 }) && edges.count({ 2, 3 }));
}
