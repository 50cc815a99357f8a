/*
 * Checks the geometry that optical elements share: which 64-pixel clusters an element covers,
 * where a segment's ends and bounding box lie, and how a photon's last path crosses a segment. The
 * tests build elements directly against the harness world, change them through setters or by
 * property name, and compare the derived fields with values worked out by hand. Some tests
 * overwrite derived data with a marker, so that a skipped recomputation can be told from one that
 * gave the same result.
 */
#include "game/optics/AbstractOpt.h"

#include "game/Cluster.h"
#include "game/GameServices.h"
#include "game/Space.h"
#include "game/optics/AbstractSegmOpt.h"
#include "support/GameWorldHarness.h"
#include "support/PhotonProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using game::AbstractOpt;
using game::AbstractSegmOpt;
using game::Photon;
using game::Space;

constexpr double PI = std::numbers::pi;

using Cells = std::vector<std::pair<int, int>>;

// Keeps the order and any duplicates of the element's list, so a comparison with block() checks
// the column-by-column order as well as the set of cells.
Cells cells(const AbstractOpt& o) {
    Cells result;
    for (const game::Cluster* c : o.clusters) result.emplace_back(c->x, c->y);
    return result;
}

// Every cell of columns [c0, c1] and rows [r0, r1], column by column.
Cells block(int c0, int c1, int r0, int r1) {
    Cells result;
    for (int i = c0; i <= c1; ++i) {
        for (int j = r0; j <= r1; ++j) result.emplace_back(i, j);
    }
    return result;
}

// Adds just toString to the base class, so what the segment tests measure is the behaviour of
// AbstractSegmOpt itself.
class Segment : public AbstractSegmOpt {
public:
    using AbstractSegmOpt::AbstractSegmOpt;
    [[nodiscard]] std::string toString() const override { return "Segment"; }
};

class ElementTest : public ::testing::Test {
protected:
    // Builds a path without stepping the world: the photon is created at the path's end with speed
    // 0, then its old position is overwritten with the start.
    Photon& photonPath(double x0, double y0, double x1, double y1) {
        Photon& p = world.space().createPhoton(x1, y1, 0, 0, Space::RED);
        p.oldx = x0;
        p.oldy = y0;
        return p;
    }
    // Elements take no space argument, so this member has to exist before the test body constructs
    // one; the fixture guarantees that order.
    test_support::GameWorldHarness world;  // 640 x 480: 11 x 8 clusters
};

TEST_F(ElementTest, CoveredClustersOfTheSquareAroundTheCircle) {
    struct Case {
        const char* what;
        double x, y, radius;
        Cells expected;
    };
    // The centre minus and plus the radius, divided by 64 and cut to the grid, gives the range:
    // 100 - 30 = 70 lies in column 1 and 100 + 30 = 130 in column 2. At the right edge 600 .. 660
    // gives 9 .. 10. A square that misses the world gives an empty list, not the nearest edge
    // cell, while a NaN radius ends up in cell (0, 0).
    const Case kCases[] = {
        {"inside", 100, 100, 30, block(1, 2, 1, 2)},
        {"near the origin", 10, 10, 30, block(0, 0, 0, 0)},
        {"across a cell border", 64, 64, 1, block(0, 1, 0, 1)},
        {"past the right edge", 630, 100, 30, block(9, 10, 1, 2)},
        {"past the bottom edge", 100, 470, 30, block(1, 2, 6, 7)},
        {"larger than the world", 320, 240, 5000, block(0, 10, 0, 7)},
        {"wholly left of the world", -300, 100, 30, {}},
        {"wholly below the world", 100, 900, 30, {}},
        {"no radius", 100, 100, std::nan(""), block(0, 0, 0, 0)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        AbstractOpt o(c.x, c.y, c.radius);
        EXPECT_EQ(cells(o), c.expected);
    }
}

TEST_F(ElementTest, MovingRebuildsOnlyWhenTheWholePixelChanges) {
    AbstractOpt o(100.2, 100, 30);
    EXPECT_EQ(cells(o), block(1, 2, 1, 2));
    o.clusters.clear();  // a marker: a rebuild would fill the list again
    // 100.2 and 100.7 share the whole pixel 100, so the coordinate is stored but the list stays as
    // it was.
    o.setX(100.7);
    EXPECT_TRUE(o.clusters.empty());
    EXPECT_EQ(o.x(), 100.7);
    // 101 is a new whole pixel, so the emptied list is filled again.
    o.setX(101.0);
    EXPECT_EQ(cells(o), block(1, 2, 1, 2));
    o.setX(140);
    EXPECT_EQ(cells(o), block(1, 2, 1, 2));
    o.setX(160);  // 130 .. 190
    EXPECT_EQ(cells(o), block(2, 2, 1, 2));
    // The square spans -10 .. 50 in y; the part above the world is cut off, which leaves row 0.
    o.setY(20);
    EXPECT_EQ(cells(o), block(2, 2, 0, 0));
    o.setRadius(70);  // 90 .. 230, -50 .. 90
    EXPECT_EQ(cells(o), block(1, 3, 0, 1));
    EXPECT_EQ(o.radius2, 4900);
}

TEST_F(ElementTest, RoundBoundingBox) {
    AbstractOpt o(50, 60, 10);
    EXPECT_EQ(o.left, 40);
    EXPECT_EQ(o.right, 60);
    EXPECT_EQ(o.top, 50);
    EXPECT_EQ(o.bottom, 70);
    EXPECT_EQ(o.lockedPositionCenter, platform::Point(50, 60));
}

TEST_F(ElementTest, DefaultUpdateHandsEveryPhotonOfItsClustersOverOnce) {
    test_support::PhotonProbe probe(100, 100, 30);  // cells (1..2, 1..2)
    const std::pair<double, double> kPlaces[] = {{70, 70}, {130, 70}, {70, 130}, {190, 190}, {200, 100}, {10, 10}};
    // The colour argument serves as an identity here: the probe's list of seen values tells which
    // photon came when.
    std::uint32_t name = 1;
    for (auto [x, y] : kPlaces) world.space().createPhoton(x, y, 0, 0, name++);
    probe.update();
    // The order is by cell, not by creation: photon 3 in cell (1, 2) comes before photon 2 in cell
    // (2, 1). Photon 4 at (190, 190) is far outside the probe's circle but still handed over,
    // because the default update goes by cluster; 5 and 6 lie in clusters the probe does not
    // cover.
    EXPECT_EQ(probe.seen, (std::vector<std::uint32_t>{1, 3, 2, 4}));  // column by column
}

TEST_F(ElementTest, SegmentAngleSetter) {
    struct Case {
        double in;
        double stored;
    };
    // A negative angle gets one full turn added, once: -pi/2 becomes 3 pi/2, but -pi/2 - 2 pi only
    // gets as far as -pi/2. Results within a small distance of pi/2 or -pi/2 are then moved by
    // 0.001, which can carry them across: pi/2 + 0.0005 ends at pi/2 - 0.0005. 3 pi/2 itself is
    // not moved.
    const Case kCases[] = {
        {0, 0},
        {-PI / 2, 3 * PI / 2},
        {PI / 2, PI / 2 + 0.001},
        {PI / 2 + 0.0005, PI / 2 + 0.0005 - 0.001},
        {PI / 2 - 0.0005, PI / 2 - 0.0005 + 0.001},
        {3 * PI / 2, 3 * PI / 2},
        {-2 * PI, 0},
        {-PI / 2 - 2 * PI, -PI / 2 - 0.001},
        {1.0, 1.0},
    };
    Segment s(100, 100, 10, 0.25);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        s.setAngle(2.0);  // away from every case, so that no case repeats the stored angle
        s.setAngle(c.in);
        EXPECT_DOUBLE_EQ(s.angle(), c.stored);
        EXPECT_DOUBLE_EQ(s.A.x, 100 + std::cos(s.angle()) * 10);
        EXPECT_DOUBLE_EQ(s.B.y, 100 - std::sin(s.angle()) * 10);
        EXPECT_LE(s.anglePI, PI);
        EXPECT_GT(s.anglePI, -PI);
        // anglePI is the angle plus a quarter turn, folded into (-pi, pi]. The remainder drops
        // whole turns, so the check holds whichever turn the stored angle is in.
        EXPECT_NEAR(std::remainder(s.anglePI - s.angle() - PI / 2, 2 * PI), 0, 1e-12);
    }
    // The constructor's angle survives the setter calls above.
    EXPECT_EQ(s.originalAngle, 0.25);
}

TEST_F(ElementTest, SettingTheSameAngleChangesNothing) {
    Segment s(100, 100, 10, 1.0);
    s.A.x = -1;  // a marker: recomputed ends would overwrite it
    s.setAngle(1.0);
    EXPECT_EQ(s.A.x, -1);
}

// Taking 2 pi from infinity or from 1e300 leaves the number unchanged, so a loop that subtracts
// until the angle is in range would never end. Reaching SUCCEED is the whole check, for the
// constructor and the setter alike.
TEST_F(ElementTest, NonFiniteAnglesDoNotHang) {
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300}) {
        Segment s(100, 100, 10, bad);
        s.setAngle(bad);
        SUCCEED();
    }
}

TEST_F(ElementTest, SegmentEndsAndBoxFollowMovesTurnsAndResizes) {
    Segment s(100, 100, 10, 0);
    EXPECT_EQ(s.A, platform::Point(110, 100));
    EXPECT_EQ(s.B, platform::Point(90, 100));
    EXPECT_EQ(s.left, 90);
    EXPECT_EQ(s.right, 110);
    EXPECT_EQ(s.top, 100);
    EXPECT_EQ(s.bottom, 100);
    EXPECT_EQ(cells(s), block(1, 1, 1, 1));

    s.setX(60);
    EXPECT_EQ(s.A.x, 70);
    EXPECT_EQ(s.B.x, 50);
    EXPECT_EQ(cells(s), block(0, 1, 1, 1));
    s.setAngle(PI);
    EXPECT_DOUBLE_EQ(s.A.x, 50);
    // After the half turn A is the left end, so the box has to be taken from the smaller of the
    // two ends and not from a fixed one.
    EXPECT_EQ(s.left, std::min(s.A.x, s.B.x));
    s.setRadius(40);
    EXPECT_DOUBLE_EQ(s.B.x, 100);
    // The clusters come from the square around the centre, not from the segment's flat box: y
    // spans 60 .. 140, hence rows 0 to 2, although the segment itself stays near y = 100.
    EXPECT_EQ(cells(s), block(0, 1, 0, 2));
    s.setY(10);
    // The double PI is not exactly pi, so its sine is a tiny non-zero number and the end is not
    // exactly at 10; the expected value repeats the formula for that reason.
    EXPECT_EQ(s.A.y, 10 + std::sin(PI) * 40);
    EXPECT_EQ(cells(s), block(0, 1, 0, 0));
}

TEST_F(ElementTest, CrossingTest) {
    struct Case {
        const char* what;
        double x0, y0, x1, y1;
        int expected;
    };
    // y grows downwards, so at angle 0 anglePI points down. The end point belongs to the segment.
    // A point on the line counts as being on the lower side: a photon rising from 105 to 100 has
    // not crossed yet, and its next path from 100 to 95 reports the crossing, so it is reported
    // once.
    const Case kCases[] = {
        {"downwards, along anglePI", 100, 95, 100, 105, AbstractSegmOpt::INTERSECTS_RIGHTTOLEFT},
        {"upwards", 100, 105, 100, 95, AbstractSegmOpt::INTERSECTS_LEFTTORIGHT},
        {"beside the segment", 120, 95, 120, 105, AbstractSegmOpt::INTERSECTS_NONE},
        {"at its end point", 110, 95, 110, 105, AbstractSegmOpt::INTERSECTS_RIGHTTOLEFT},
        {"not crossing", 100, 90, 100, 99, AbstractSegmOpt::INTERSECTS_NONE},
        {"ending on the line", 100, 105, 100, 100, AbstractSegmOpt::INTERSECTS_NONE},
        {"starting on the line", 100, 100, 100, 95, AbstractSegmOpt::INTERSECTS_LEFTTORIGHT},
        {"resting", 100, 95, 100, 95, AbstractSegmOpt::INTERSECTS_NONE},
    };
    Segment s(100, 100, 10, 0);  // from (90, 100) to (110, 100)
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s.photonIntersects(photonPath(c.x0, c.y0, c.x1, c.y1)), c.expected);
    }
}

TEST_F(ElementTest, CrossingTestOfATurnedSegment) {
    // Angle pi/4: anglePI = 3 pi / 4 points down-left; the positive side is up-right.
    Segment s(200, 200, 20, PI / 4);
    EXPECT_EQ(s.photonIntersects(photonPath(210, 190, 190, 210)), AbstractSegmOpt::INTERSECTS_RIGHTTOLEFT);
    EXPECT_EQ(s.photonIntersects(photonPath(190, 210, 210, 190)), AbstractSegmOpt::INTERSECTS_LEFTTORIGHT);
    // This path runs parallel to the segment, with x - y staying at 80, so it does not cross the
    // line at all.
    EXPECT_EQ(s.photonIntersects(photonPath(240, 160, 230, 150)), AbstractSegmOpt::INTERSECTS_NONE);
}

TEST_F(ElementTest, PropertiesByName) {
    Segment s(100, 100, 10, 0);
    ASSERT_TRUE(s.setProperty("x", 150));
    EXPECT_EQ(s.x(), 150);
    // Writing by name goes through the same recomputation as setX: the end point has moved along.
    EXPECT_EQ(s.A.x, 160);
    ASSERT_TRUE(s.setProperty("angle", PI));
    EXPECT_EQ(s.getProperty("angle"), PI);
    EXPECT_EQ(s.getProperty("radius"), 10);
    // An unknown name is refused by the return value on writing and gives an empty optional on
    // reading.
    EXPECT_FALSE(s.setProperty("ior", 1));
    EXPECT_FALSE(s.getProperty("ior").has_value());
    AbstractOpt round(10, 10, 5);
    EXPECT_FALSE(round.getProperty("angle").has_value());
}

}  // namespace
