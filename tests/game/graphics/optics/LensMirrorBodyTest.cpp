#include "game/graphics/optics/LensMirrorBody.h"

#include "engine/display/Image.h"
#include "game/optics/LensMirror.h"
#include "support/ViewSuite.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using LensMirrorViews = test_support::ViewSuite;

// What a lens-mirror view shows, picture by picture.
struct Shown {
    bool convexShape, concaveShape;
    bool convexFront, convexBack;  // bars on the positive / negative local-y side
    bool concaveFront, concaveBack;
    bool convexTriangles, concaveTriangles;

    bool operator==(const Shown&) const = default;
};

std::string describe(const Shown& s) {
    std::string text;
    const auto put = [&](const char* name, bool on) {
        if (on) text += std::string(name) + " ";
    };
    put("convexShape", s.convexShape);
    put("concaveShape", s.concaveShape);
    put("convexFront", s.convexFront);
    put("convexBack", s.convexBack);
    put("concaveFront", s.concaveFront);
    put("concaveBack", s.concaveBack);
    put("convexTriangles", s.convexTriangles);
    put("concaveTriangles", s.concaveTriangles);
    return text.empty() ? "nothing" : text;
}

// Both pictures of a pair agree, or the pair is reported as shown.
Shown shown(const game::LensMirrorBody& view) {
    const auto both = [](const auto& a, const auto& b) {
        EXPECT_EQ(a->visible(), b->visible());
        return a->visible() && b->visible();
    };
    Shown s{};
    s.convexShape = both(view.convex(1), view.convex(2));
    s.concaveShape = both(view.concave(1), view.concave(2));
    s.convexFront = both(view.bars(true, 1, 1), view.bars(true, 1, 2));
    s.convexBack = both(view.bars(true, 2, 1), view.bars(true, 2, 2));
    s.concaveFront = both(view.bars(false, 1, 1), view.bars(false, 1, 2));
    s.concaveBack = both(view.bars(false, 2, 1), view.bars(false, 2, 2));
    s.convexTriangles = both(view.triangles(true, 1), view.triangles(true, 2));
    s.concaveTriangles = both(view.triangles(false, 1), view.triangles(false, 2));
    return s;
}

// Back state x sign of ior. The cases run in this order on one element (so
// each change of ior or back state alone must redraw the markings) and each
// on a fresh one.
TEST_F(LensMirrorViews, MarkingsShowTheBackSide) {
    struct Case {
        int backState;
        double ior;
        Shown expected;
    };
    //                    shape: vex  cave | vex bars: front back | cave bars | triangles: vex cave
    const Case kCases[] = {
        {1, 0.5, {true, false, true, true, false, false, false, false}},
        {1, -0.5, {false, true, false, false, true, true, false, false}},
        {2, -0.5, {false, true, false, false, true, false, false, false}},
        {2, 0.5, {true, false, true, false, false, false, false, false}},
        {2, 0.0, {true, false, true, false, false, false, false, false}},
        {3, 0.0, {true, false, true, false, false, false, false, true}},  // convex shape, concave triangles
        {3, 0.5, {true, false, true, false, false, false, true, false}},
        {3, -0.5, {false, true, false, false, true, false, false, true}},
        {1, -0.5, {false, true, false, false, true, true, false, false}},
        {1, 0.0, {true, false, true, true, false, false, false, false}},
    };
    auto changing = add<game::LensMirror>(128, 96, 60, 0.2, 1.0, 1);
    auto changingView = show<game::LensMirrorBody>(changing);
    for (const Case& c : kCases) {
        SCOPED_TRACE("back state " + std::to_string(c.backState) + ", ior " + std::to_string(c.ior));
        changing->backState = c.backState;
        changing->ior = c.ior;
        changingView->update();
        const Shown afterChange = shown(*changingView);
        EXPECT_EQ(afterChange, c.expected) << describe(afterChange) << "instead of " << describe(c.expected);

        auto fresh = show<game::LensMirrorBody>(add<game::LensMirror>(128, 96, 60, 0.2, c.ior, c.backState));
        const Shown built = shown(*fresh);
        EXPECT_EQ(built, c.expected) << describe(built) << "instead of " << describe(c.expected);
    }
}

// Where each marking lies before the element's angle: half 1 from the
// centre to +r, half 2 to -r; bars of side 1 on the positive-y side, side 2
// and all triangles on the negative side; each T / 2 high.
TEST_F(LensMirrorViews, MarkingsLieOnTheirSides) {
    const double r = 5 * T();  // full thickness
    auto view = show<game::LensMirrorBody>(add<game::LensMirror>(128, 96, r, 0.0, 1.0, 1));
    struct Case {
        const char* name;
        std::shared_ptr<engine::Image> image;
        double x, y;  // top-left corner in the view
    };
    const double h = T() / 2;
    const Case kCases[] = {
        {"convex bars 1/1", view->bars(true, 1, 1), 0, 0},    {"convex bars 1/2", view->bars(true, 1, 2), -r, 0},
        {"convex bars 2/1", view->bars(true, 2, 1), 0, -h},   {"convex bars 2/2", view->bars(true, 2, 2), -r, -h},
        {"concave bars 1/1", view->bars(false, 1, 1), 0, 0},  {"concave bars 1/2", view->bars(false, 1, 2), -r, 0},
        {"concave bars 2/1", view->bars(false, 2, 1), 0, -h}, {"concave bars 2/2", view->bars(false, 2, 2), -r, -h},
        {"convex triangles 1", view->triangles(true, 1), 0, -h},
        {"convex triangles 2", view->triangles(true, 2), -r, -h},
        {"concave triangles 1", view->triangles(false, 1), 0, -h},
        {"concave triangles 2", view->triangles(false, 2), -r, -h},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const platform::Rectangle bounds = c.image->getBounds(view.get());
        EXPECT_NEAR(bounds.x, c.x, 1e-6);
        EXPECT_NEAR(bounds.y, c.y, 1e-6);
        EXPECT_NEAR(bounds.width, r, 1e-6);
        EXPECT_NEAR(bounds.height, h, 1e-6);
    }
}

}  // namespace
