/*
 * Checks rectangles held as x, y, width and height, with the right and bottom edges exclusive.
 * That rule decides containment and makes rectangles that only touch count as not intersecting.
 * The edge setters run one after another on a single rectangle, so each expectation builds on the
 * one before.
 */
#include "platform/geom/Rectangle.h"

#include <gtest/gtest.h>

namespace {

using platform::Point;
using platform::Rectangle;

TEST(Rectangle, ContainsLeftAndTopEdgesButNotRightAndBottom) {
    const Rectangle r(10, 20, 30, 40);
    struct Case { double x; double y; bool inside; };
    constexpr Case kCases[] = {
        {10, 20, true},    {39.999, 59.999, true}, {25, 40, true},
        {40, 30, false},   {20, 60, false},        {40, 60, false},
        {9.999, 30, false}, {20, 19.999, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(r.contains(c.x, c.y), c.inside);
        EXPECT_EQ(r.containsPoint(Point(c.x, c.y)), c.inside);
    }
    // With width 0 no x satisfies 5 <= x < 5, so even the left edge is outside.
    EXPECT_FALSE(Rectangle(5, 5, 0, 10).contains(5, 6));
}

TEST(Rectangle, EmptyWhenWidthOrHeightIsNotPositive) {
    struct Case { Rectangle r; bool empty; };
    const Case kCases[] = {
        {{0, 0, 1, 1}, false}, {{0, 0, 0, 1}, true}, {{0, 0, 1, 0}, true},
        {{5, 5, -1, 3}, true}, {{5, 5, 3, -1}, true}, {{-5, -5, 1, 1}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.r.x << "," << c.r.y << "," << c.r.width << "," << c.r.height);
        EXPECT_EQ(c.r.isEmpty(), c.empty);
    }
    Rectangle r(1, 2, 3, 4);
    r.setEmpty();
    EXPECT_EQ(r, Rectangle(0, 0, 0, 0));
}

TEST(Rectangle, EdgeSettersKeepTheOppositeEdge) {
    Rectangle r(10, 20, 30, 40);
    // The right edge stays at 40, so the width grows from 30 to 40 as x moves from 10 to 0.
    r.setLeft(0);
    EXPECT_EQ(r, Rectangle(0, 20, 40, 40));
    r.setTop(30);
    EXPECT_EQ(r, Rectangle(0, 30, 40, 30));
    r.setRight(15);
    EXPECT_EQ(r, Rectangle(0, 30, 15, 30));
    // Only the height changes: 100 - 30 = 70.
    r.setBottom(100);
    EXPECT_EQ(r, Rectangle(0, 30, 15, 70));
    EXPECT_DOUBLE_EQ(r.right(), 15);
    EXPECT_DOUBLE_EQ(r.bottom(), 100);
}

TEST(Rectangle, IntersectsAndUnion) {
    struct Case { Rectangle a; Rectangle b; bool intersects; Rectangle united; };
    // In the last row a is the empty one. A plain minimum over the edges would stretch the union
    // to (-5, -5), so empty operands must be left out on either side.
    const Case kCases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, true, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {10, 0, 10, 10}, false, {0, 0, 20, 10}},  // touching only
        {{0, 0, 10, 10}, {20, 20, 5, 5}, false, {0, 0, 25, 25}},
        {{0, 0, 10, 10}, {2, 2, 2, 2}, true, {0, 0, 10, 10}},
        {{0, 0, 10, 10}, {50, 50, 0, 0}, false, {0, 0, 10, 10}},   // empty adds nothing
        {{-5, -5, 0, 3}, {1, 2, 3, 4}, false, {1, 2, 3, 4}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.b.x << "," << c.b.y << "," << c.b.width << "," << c.b.height);
        EXPECT_EQ(c.a.intersects(c.b), c.intersects);
        EXPECT_EQ(c.b.intersects(c.a), c.intersects);
        EXPECT_EQ(c.a.unionWith(c.b), c.united);
        EXPECT_EQ(c.b.unionWith(c.a), c.united);
    }
}

}  // namespace
