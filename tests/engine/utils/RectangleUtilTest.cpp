/*
 * Checks intersecting rectangles and fitting one into another under the three scale modes, with
 * and without snapping the factor to pixel-friendly values. Both operations can write to an output
 * rectangle, and the tests pass the input itself as output to prove that it is read before it is
 * overwritten. The remaining tests cover refused modes and sizes for which no ordinary factor
 * exists.
 */
#include "engine/utils/RectangleUtil.h"

#include "engine/errors/ArgumentError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using engine::RectangleUtil;
using platform::Rectangle;

void expectNear(const Rectangle& actual, const Rectangle& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

TEST(RectangleUtil, Intersect) {
    struct Case { Rectangle a; Rectangle b; Rectangle expected; };
    // The result runs from the larger left and top to the smaller right and bottom. For {2, -3, 4,
    // 30} that is x from 2 to min(10, 6) = 6 and y from 0 to min(10, 27) = 10, giving {2, 0, 4,
    // 10}. Rectangles that are apart give all zeros, not a negative size.
    const Case kCases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 10, 10}, {10, 0, 0, 10}},  // touching: zero width, not empty
        {{0, 0, 10, 10}, {0, 10, 10, 10}, {0, 10, 10, 0}},
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},      // apart
        {{0, 0, 10, 10}, {2, -3, 4, 30}, {2, 0, 4, 10}},
        {{0, 0, 10, 10}, {3, 3, 2, 2}, {3, 3, 2, 2}},
        {{-5, -5, 3, 3}, {0, 0, 1, 1}, {0, 0, 0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.b.x << "," << c.b.y << "," << c.b.width << "," << c.b.height);
        EXPECT_EQ(RectangleUtil::intersect(c.a, c.b), c.expected);
        EXPECT_EQ(RectangleUtil::intersect(c.b, c.a), c.expected);

        Rectangle inPlace = c.a;
        const Rectangle returned = RectangleUtil::intersect(inPlace, c.b, &inPlace);
        EXPECT_EQ(inPlace, c.expected);
        EXPECT_EQ(returned, c.expected);
    }
}

TEST(RectangleUtil, Fit) {
    struct Case { const char* mode; bool pixelPerfect; Rectangle rect; Rectangle into; Rectangle expected; };
    // showAll takes the smaller of the two side ratios, noBorder the larger, none keeps 1; the
    // result is then centred in the target. For 100x50 into 200x200 the ratios are 2 and 4:
    // showAll gives 200x100 at y = (200 - 100) / 2 = 50, noBorder 400x200 at x = (200 - 400) / 2 =
    // -100. The source's own position plays no part, as the row starting at {7, 9} shows.
    const Case kCases[] = {
        {"showAll", false, {0, 0, 100, 50}, {0, 0, 200, 200}, {0, 50, 200, 100}},
        {"noBorder", false, {0, 0, 100, 50}, {0, 0, 200, 200}, {-100, 0, 400, 200}},
        {"none", false, {0, 0, 100, 50}, {0, 0, 200, 200}, {50, 75, 100, 50}},
        {"showAll", false, {7, 9, 100, 50}, {10, 20, 50, 50}, {10, 32.5, 50, 25}},
        // factor 1.7 snaps down to 1, factor 1.2 up to 2
        {"showAll", true, {0, 0, 100, 100}, {0, 0, 170, 200}, {35, 50, 100, 100}},
        {"noBorder", true, {0, 0, 100, 100}, {0, 0, 120, 100}, {-40, -50, 200, 200}},
        // below one: unit fractions, 0.3 gives 1/4 down and 1/3 up
        {"showAll", true, {0, 0, 100, 100}, {0, 0, 30, 30}, {2.5, 2.5, 25, 25}},
        {"noBorder", true, {0, 0, 100, 100}, {0, 0, 30, 30}, {-5.0 / 3, -5.0 / 3, 100.0 / 3, 100.0 / 3}},
        {"noBorder", true, {0, 0, 100, 100}, {0, 0, 50, 50}, {-25, -25, 100, 100}},  // 0.5 and up: ceiling
        {"showAll", true, {0, 0, 100, 100}, {0, 0, 50, 50}, {0, 0, 50, 50}},
        {"noBorder", true, {0, 0, 100, 100}, {0, 0, 45, 45}, {-2.5, -2.5, 50, 50}},
        {"showAll", true, {0, 0, 100, 100}, {0, 0, 300, 300}, {0, 0, 300, 300}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.mode << " pixelPerfect=" << c.pixelPerfect << " into "
                                        << c.into.width << "x" << c.into.height);
        expectNear(RectangleUtil::fit(c.rect, c.into, c.mode, c.pixelPerfect), c.expected);

        Rectangle inPlace = c.rect;
        RectangleUtil::fit(inPlace, c.into, c.mode, c.pixelPerfect, &inPlace);
        expectNear(inPlace, c.expected);
    }
    // Leaving the mode out means showAll. The factor here is 2, a whole number, so this line says
    // nothing about the default for pixel snapping.
    expectNear(RectangleUtil::fit({0, 0, 100, 50}, {0, 0, 200, 200}), {0, 50, 200, 100});
}

TEST(RectangleUtil, FitRefusesUnknownModes) {
    const char* const kModes[] = {"stretch", "ShowAll", "", "exactFit"};
    for (const char* mode : kModes) {
        SCOPED_TRACE(mode);
        // Known contents prove that a refused mode leaves the output rectangle untouched.
        Rectangle result(1, 2, 3, 4);
        try {
            RectangleUtil::fit({0, 0, 10, 10}, {0, 0, 20, 20}, mode, false, &result);
            FAIL() << "no error";
        } catch (const engine::ArgumentError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Invalid scaleMode: ") + mode);
        }
        EXPECT_EQ(result, Rectangle(1, 2, 3, 4));
    }
}

// Factors of 0, below 0 or NaN (a rectangle without area) and tiny ones must
// neither hang nor be snapped to something meaningless.
TEST(RectangleUtil, PixelPerfectFitOfDegenerateRectanglesEnds) {
    // The factor is 0. No unit fraction is as small as that, so a search down through 1/2, 1/3 and
    // so on would not end.
    const Rectangle zeroTarget = RectangleUtil::fit({0, 0, 100, 100}, {0, 0, 0, 0}, "showAll", true);
    EXPECT_EQ(zeroTarget, Rectangle(0, 0, 0, 0));

    // The factor is -50 / 100 = -0.5 and is used as it is, which keeps the negative size of the
    // target.
    const Rectangle flipped = RectangleUtil::fit({0, 0, 100, 100}, {0, 0, -50, -50}, "noBorder", true);
    expectNear(flipped, {0, 0, -50, -50});

    // 10 / 0 is infinite and a zero width times infinity is NaN. NaN equals nothing, not even
    // itself, so it needs isnan.
    const Rectangle noArea = RectangleUtil::fit({0, 0, 0, 0}, {0, 0, 10, 10}, "showAll", true);
    EXPECT_TRUE(std::isnan(noArea.width));

    // The factor is about 1e-300, far too small to reach by counting denominators one at a time.
    // The checks ask just for a positive width that still fits the target.
    const Rectangle tiny = RectangleUtil::fit({0, 0, 1e300, 1e300}, {0, 0, 1, 1}, "showAll", true);
    EXPECT_GT(tiny.width, 0.0);
    EXPECT_LE(tiny.width, 1.0);
}

}  // namespace
