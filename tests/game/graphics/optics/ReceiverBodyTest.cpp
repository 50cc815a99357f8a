#include "game/graphics/optics/ReceiverBody.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "engine/filters/ColorMatrixFilter.h"
#include "engine/textures/Texture.h"
#include "game/Space.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/optics/primitives/ReceiverTriangle.h"
#include "game/optics/Receiver.h"
#include "support/ViewSuite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>

namespace {

using ReceiverViews = test_support::ViewSuite;
using game::Space;

int visibleTriangles(const game::ReceiverBody& view) {
    int count = 0;
    for (const auto& triangle : view.triangleList()) count += triangle->visible() ? 1 : 0;
    return count;
}

bool allShow(const game::ReceiverBody& view, const char* region) {
    const auto texture = game::AtlasTextures::requireTexture(region);
    for (const auto& triangle : view.triangleList()) {
        if (triangle->image()->texture() != texture) return false;
    }
    return true;
}

void expectMatrix(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << "entry " << i;
}

// 2 int(r / 15) + 4 ticks, spokes and triangles; the triangles stop at 64.
TEST_F(ReceiverViews, CountsFollowTheRadius) {
    struct Case {
        double radius;
        int lines;
        int triangles;
    };
    constexpr Case kCases[] = {{10, 4, 4}, {14.9, 4, 4}, {15, 6, 6}, {450, 64, 64}, {465, 66, 64}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.radius);
        auto view = show<game::ReceiverBody>(add<game::Receiver>(128, 96, c.radius, Space::RED, 1.0, true, false, true));
        EXPECT_EQ(view->ticks()->numChildren(), c.lines);
        EXPECT_EQ(view->spokes()->numChildren(), c.lines);
        EXPECT_EQ(view->triangleList().size(), 64u);
        EXPECT_EQ(visibleTriangles(*view), c.triangles);
        // Triangle i on the rim at 2 pi i / n, turned to its angle.
        const double a = 2 * std::numbers::pi / c.triangles;
        EXPECT_NEAR(view->triangleList()[1]->x(), std::cos(a) * c.radius, 1e-9);
        EXPECT_NEAR(view->triangleList()[1]->y(), std::sin(a) * c.radius, 1e-9);
        EXPECT_NEAR(view->triangleList()[1]->rotation(), a, 1e-9);
    }
}

// Ticks and spokes keep the radius of construction and show by the flags;
// a later radius moves the triangles only.
TEST_F(ReceiverViews, TicksAndSpokesKeepTheFirstRadius) {
    struct Case {
        bool transparent, speedSensitive;
    };
    constexpr Case kCases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.transparent) + std::to_string(c.speedSensitive));
        auto receiver = add<game::Receiver>(128, 96, 30, Space::BLUE, 1.0, c.transparent, false, c.speedSensitive);
        auto view = show<game::ReceiverBody>(receiver);
        EXPECT_EQ(view->ticks()->visible(), c.transparent);
        EXPECT_EQ(view->spokes()->visible(), c.speedSensitive);
        receiver->setRadius(100);
        view->update();
        EXPECT_EQ(view->ticks()->numChildren(), 8);
        EXPECT_NEAR(view->ticks()->getChildAt(0)->x(), 30, 1e-9);
        EXPECT_NEAR(view->spokes()->getChildAt(0)->x(), 30, 1e-9);
        EXPECT_NEAR(view->spokes()->getChildAt(0)->width(), 15, 1e-6);  // r / 2 toward the centre
        EXPECT_NEAR(view->triangleList()[0]->x(), 100, 1e-9);
        EXPECT_EQ(visibleTriangles(*view), 16);
    }
}

// The rings take the diameter (the outer one 1.1 times it) and fade as they
// grow; the cross is half the radius but never below 0.7 of the round button.
TEST_F(ReceiverViews, RingAndCrossSizes) {
    const double roundButton = game::ReferenceSizes::current().roundButtonHeight;
    struct Case {
        double radius;
        double cross;
    };
    const Case kCases[] = {{5, 0.7 * roundButton}, {15, 0.7 * roundButton}, {100, 50}, {300, 150}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.radius);
        auto view = show<game::ReceiverBody>(add<game::Receiver>(128, 96, c.radius, Space::RED));
        const double d = 2 * c.radius;
        EXPECT_NEAR(view->ring()->width(), d, 1e-6);
        EXPECT_NEAR(view->ring()->height(), d, 1e-6);
        EXPECT_NEAR(view->smallRing()->width(), d, 1e-6);
        const double ringPicture = view->smallRing()->texture()->nativeWidth();
        EXPECT_NEAR(view->smallRing()->alpha(), std::min(1.0, std::pow(ringPicture / d, 2)), 1e-9);
        EXPECT_NEAR(view->outerRing()->width(), 1.1 * d, 1e-6);
        const double outerPicture = view->outerRing()->texture()->nativeWidth();
        EXPECT_NEAR(view->outerRing()->alpha(), std::min(1.0, std::pow(0.3 * outerPicture / (1.1 * d), 4)), 1e-9);
        EXPECT_NEAR(view->cross()->width(), c.cross, 1e-6);
        EXPECT_NEAR(view->cross()->height(), c.cross, 1e-6);
        EXPECT_GE(view->cross()->width(), 0.7 * roundButton - 1e-9);
        EXPECT_FALSE(view->cross()->visible());
    }
}

// The glow is int(value x ring width x 1.5) wide, its alpha its width over
// the ring's: fully opaque from 2/3 up; a level above 1 shows as 1.
TEST_F(ReceiverViews, GlowFollowsTheFillLevel) {
    struct Case {
        double value;
        double size;   // in ring widths
        double alpha;
    };
    constexpr Case kCases[] = {{0, 0, 0}, {0.5, 0.75, 0.75}, {2.0 / 3, 1.0, 1.0}, {1, 1.5, 1.0}, {1.5, 1.5, 1.0},
                               {0.25, 0.375, 0.375}, {-1, 0, 0}};
    auto receiver = add<game::Receiver>(128, 96, 40, Space::GREEN);
    auto view = show<game::ReceiverBody>(receiver);
    const double ring = view->ring()->width();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value);
        receiver->value = c.value;
        view->update();
        EXPECT_NEAR(view->glow()->width(), c.size * ring, 1.0);  // whole points
        EXPECT_DOUBLE_EQ(view->glow()->width(), std::floor(view->glow()->width()));
        EXPECT_NEAR(view->glow()->alpha(), c.alpha, 1.0 / ring);
    }
}

// Broken: dimmed to 0.6, the cross, the broken picture on every triangle and
// the glow shrinking by a fifth each frame whatever the receiver reports.
// Recovered: all back, and the triangles keep the plain picture (not the
// colour's) until the colour changes.
TEST_F(ReceiverViews, EntersAndLeavesTheBrokenState) {
    auto receiver = add<game::Receiver>(128, 96, 40, Space::RED, 1.0, false, true);
    receiver->value = 1;
    auto view = show<game::ReceiverBody>(receiver);
    EXPECT_TRUE(allShow(*view, "redTriangle0000"));
    EXPECT_DOUBLE_EQ(view->shownValue(), 1.0);

    receiver->broken = true;
    receiver->value = 3;
    for (double expected : {0.8, 0.64, 0.512}) {
        view->update();
        EXPECT_NEAR(view->shownValue(), expected, 1e-12);
    }
    EXPECT_DOUBLE_EQ(view->alpha(), 0.6);
    EXPECT_TRUE(view->cross()->visible());
    EXPECT_TRUE(allShow(*view, "nextLevelButton0000"));

    receiver->broken = false;
    receiver->value = 0.3;
    view->update();
    EXPECT_DOUBLE_EQ(view->alpha(), 1.0);
    EXPECT_FALSE(view->cross()->visible());
    EXPECT_TRUE(allShow(*view, "speedButton0000"));
    EXPECT_DOUBLE_EQ(view->shownValue(), 0.3);

    receiver->color = Space::BLUE;
    view->update();
    EXPECT_TRUE(allShow(*view, "blueTriangle0000"));
}

// Colour to triangle picture and glow tint; the brightness comes from the
// level shown when the colour changes, and later levels do not re-tint. A
// colour none of the four, 0 included, is drawn white.
TEST_F(ReceiverViews, RecolourTable) {
    using Adjust = std::function<void(engine::ColorMatrixFilter&, double)>;
    struct Case {
        std::uint32_t color;
        const char* triangle;
        Adjust adjust;
    };
    const Case kCases[] = {
        {Space::RED, "redTriangle0000", [](engine::ColorMatrixFilter& f, double v) { f.adjustBrightness(v * 0.2); }},
        {Space::GREEN, "greenTriangle0000",
         [](engine::ColorMatrixFilter& f, double v) {
             f.adjustHue(0.5);
             f.adjustBrightness(v * 0.2);
         }},
        {Space::BLUE, "blueTriangle0000",
         [](engine::ColorMatrixFilter& f, double v) {
             f.adjustHue(-0.66);
             f.adjustBrightness(v * 0.2);
         }},
        {Space::WHITE, "speedButton0000",
         [](engine::ColorMatrixFilter& f, double v) {
             f.adjustSaturation(-1);
             f.adjustBrightness(v * 0.2 + 0.2);
         }},
        {0x123456, "speedButton0000",  // unknown: the white row
         [](engine::ColorMatrixFilter& f, double v) {
             f.adjustSaturation(-1);
             f.adjustBrightness(v * 0.2 + 0.2);
         }},
        {0, "speedButton0000",  // no colour at all: white like any other unknown one, not left untinted
         [](engine::ColorMatrixFilter& f, double v) {
             f.adjustSaturation(-1);
             f.adjustBrightness(v * 0.2 + 0.2);
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.triangle + std::string(" for ") + std::to_string(c.color));
        // Built with the colour: tinted with level 0.
        auto fresh = add<game::Receiver>(60, 60, 30, c.color);
        fresh->value = 0.9;
        auto freshView = show<game::ReceiverBody>(fresh);
        EXPECT_TRUE(allShow(*freshView, c.triangle));
        engine::ColorMatrixFilter expected;
        c.adjust(expected, 0.0);
        expectMatrix(freshView->tint()->matrix(), expected.matrix());

        // Changed to the colour while showing 0.5: tinted with 0.5, kept at 1.
        auto changed = add<game::Receiver>(180, 60, 30, c.color == Space::RED ? Space::GREEN : Space::RED);
        changed->value = 0.5;
        auto changedView = show<game::ReceiverBody>(changed);
        changedView->update();
        changed->color = c.color;
        changed->value = 1.0;
        changedView->update();
        changedView->update();
        EXPECT_TRUE(allShow(*changedView, c.triangle));
        engine::ColorMatrixFilter atHalf;
        c.adjust(atHalf, 0.5);
        expectMatrix(changedView->tint()->matrix(), atHalf.matrix());
    }
    EXPECT_NO_THROW(harness().renderFrame());
}

// Neighbouring triangles pulse in opposite phase (one swells while the other
// shrinks, 0.8 to 1.2 over 0.8 s); destroy() stops every pulse.
TEST_F(ReceiverViews, TrianglesPulseInOppositePhaseUntilDestroyed) {
    auto view = show<game::ReceiverBody>(add<game::Receiver>(128, 96, 40, Space::GREEN));
    const auto& even = view->triangleList()[0]->image();
    const auto& odd = view->triangleList()[1]->image();
    EXPECT_NEAR(even->scaleX(), 0.8, 1e-9);
    EXPECT_NEAR(odd->scaleX(), 1.2, 1e-9);
    for (int frames : {12, 18, 30}) {
        harness().engine().step(frames);
        EXPECT_NEAR(even->scaleX() + odd->scaleX(), 2.0, 1e-6);
        EXPECT_NEAR(even->scaleY(), even->scaleX(), 1e-12);
    }
    EXPECT_NEAR(view->triangleList()[0]->width(), 0.25 * T() * even->scaleX(), 1e-6);

    engine::Juggler& juggler = *engine::Engine::currentJuggler();
    const auto triangles = view->triangleList();
    for (const auto& triangle : triangles) EXPECT_TRUE(juggler.containsTweens(triangle->image().get()));
    view->destroy();
    for (const auto& triangle : triangles) EXPECT_FALSE(juggler.containsTweens(triangle->image().get()));
    const double still = even->scaleX();
    harness().engine().step(5);
    EXPECT_DOUBLE_EQ(even->scaleX(), still);
}

}  // namespace
