/*
 * Checks distance, length, normalising and polar construction of points against small known cases.
 * Distance is taken in both directions and again as the length of the difference, so the three
 * results must agree. Normalising changes a point in place, so it runs on a copy of the table's
 * input.
 */
#include "platform/geom/Point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using platform::Point;

TEST(Point, LengthAndDistance) {
    struct Case { Point a; Point b; double distance; };
    const Case kCases[] = {
        {{0, 0}, {3, 4}, 5.0},
        {{-1, -1}, {2, 3}, 5.0},
        {{7, 7}, {7, 7}, 0.0},
        {{1, 1}, {2, 2}, std::sqrt(2.0)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y);
        EXPECT_DOUBLE_EQ(Point::distance(c.a, c.b), c.distance);
        EXPECT_DOUBLE_EQ(Point::distance(c.b, c.a), c.distance);
        EXPECT_DOUBLE_EQ(c.b.subtract(c.a).length(), c.distance);
    }
}

TEST(Point, NormalizeScalesToThicknessAndLeavesOriginAlone) {
    struct Case { Point in; double thickness; Point expected; };
    const Case kCases[] = {
        {{3, 4}, 1.0, {0.6, 0.8}},
        {{3, 4}, 10.0, {6, 8}},
        {{-2, 0}, 0.5, {-0.5, 0}},
        {{3, 4}, -5.0, {-3, -4}},
        {{0, 0}, 1.0, {0, 0}},  // no direction: must not become NaN
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << " to " << c.thickness);
        Point p = c.in;
        p.normalize(c.thickness);
        EXPECT_DOUBLE_EQ(p.x, c.expected.x);
        EXPECT_DOUBLE_EQ(p.y, c.expected.y);
    }
}

TEST(Point, PolarAnglesTurnTowardsPositiveY) {
    const Point p = Point::polar(2.0, std::numbers::pi / 2);
    // pi / 2 is rounded in a double, so its cosine is about 6e-17 and not 0; x therefore needs an
    // absolute tolerance.
    EXPECT_NEAR(p.x, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(p.y, 2.0);
}

}  // namespace
