// What every straight element view shares: it follows its element's centre,
// radius and angle, and touches its drawing only when one of them changed.

#include "game/Space.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/optics/AbstractBody.h"
#include "game/graphics/optics/BarWidth.h"
#include "game/graphics/optics/DirectorBody.h"
#include "game/graphics/optics/EmitterBody.h"
#include "game/graphics/optics/LensBody.h"
#include "game/graphics/optics/LensMirrorBody.h"
#include "game/graphics/optics/LuminophoreBody.h"
#include "game/graphics/optics/MirrorBody.h"
#include "game/graphics/optics/ModeratorBody.h"
#include "game/graphics/optics/PrismBody.h"
#include "game/graphics/optics/SegmentBlackBodyBody.h"
#include "game/graphics/optics/StabilisatorBody.h"
#include "game/graphics/optics/primitives/Segment.h"
#include "game/optics/ColorFilter.h"
#include "game/optics/Director.h"
#include "game/optics/Emitter.h"
#include "game/optics/Lens.h"
#include "game/optics/LensMirror.h"
#include "game/optics/Luminophore.h"
#include "game/optics/Mirror.h"
#include "game/optics/Moderator.h"
#include "game/optics/Prism.h"
#include "game/optics/Receiver.h"
#include "game/optics/SegmentBlackBody.h"
#include "game/optics/Stabilisator.h"
#include "support/PixelCompare.h"
#include "support/ViewHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using game::AbstractBody;
using game::AbstractSegmOpt;
using game::Segment;
using H = test_support::ViewHarness;

// One straight element kind for the table-driven tests: make adds the element to the given
// harness, and segment finds the bar inside the view that the harness built for it. The tests only
// hold an AbstractBody, so the concrete view class is known to the segment function alone.
struct Row {
    const char* name;
    std::function<std::shared_ptr<AbstractSegmOpt>(H&)> make;
    std::function<Segment&(AbstractBody&)> segment;
};

// Builds the accessor for one view class. The cast is to a reference, so a view of an unexpected
// class throws std::bad_cast rather than yielding null. The returned Segment is borrowed from the
// view and must not be used after the view is gone.
template <typename View>
std::function<Segment&(AbstractBody&)> segmentOf() {
    return [](AbstractBody& view) -> Segment& { return *dynamic_cast<View&>(view).drawing(); };
}

// Every row uses centre (100, 80), radius 40 and angle 0.3, because the first test compares the
// fresh view with exactly these numbers; a new row has to keep them. The colour filter is reached
// through LuminophoreBody, which works only while its view is of that class or derived from it.
std::vector<Row> rows() {
    return {
        {"Mirror", [](H& h) { return h.addElement<game::Mirror>(100, 80, 40, 0.3); }, segmentOf<game::MirrorBody>()},
        {"SegmentBlackBody", [](H& h) { return h.addElement<game::SegmentBlackBody>(100, 80, 40, 0.3, true); },
         segmentOf<game::SegmentBlackBodyBody>()},
        {"Stabilisator", [](H& h) { return h.addElement<game::Stabilisator>(100, 80, 40, 0.3); },
         segmentOf<game::StabilisatorBody>()},
        {"Moderator", [](H& h) { return h.addElement<game::Moderator>(100, 80, 40, 0.3); },
         segmentOf<game::ModeratorBody>()},
        {"Director", [](H& h) { return h.addElement<game::Director>(100, 80, 40, 0.3, 0.5, true); },
         segmentOf<game::DirectorBody>()},
        {"Luminophore", [](H& h) { return h.addElement<game::Luminophore>(100, 80, 40, 0.3, game::Space::GREEN); },
         segmentOf<game::LuminophoreBody>()},
        {"ColorFilter", [](H& h) { return h.addElement<game::ColorFilter>(100, 80, 40, 0.3, game::Space::BLUE); },
         segmentOf<game::LuminophoreBody>()},
        {"Emitter", [](H& h) { return h.addElement<game::Emitter>(100, 80, 40, 0.3, 0.1, 3, game::Space::RED); },
         segmentOf<game::EmitterBody>()},
    };
}

// Overwrites the display values by hand and then watches which of them update() restores. A value
// that still holds the mark was not written; a value that matches the element again was.
TEST(StraightBodies, FollowTheElementAndTouchNothingWhileItStaysStill) {
    H h;
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        const std::shared_ptr<AbstractSegmOpt> element = row.make(h);
        const std::shared_ptr<AbstractBody> view = h.showView(element);
        // The same Segment is watched for the whole row, so the checks below also need the view to
        // keep its drawing rather than replace it on a change.
        Segment& s = row.segment(*view);
        EXPECT_DOUBLE_EQ(view->x(), 100);
        EXPECT_DOUBLE_EQ(view->y(), 80);
        EXPECT_DOUBLE_EQ(s.width(), 40);
        EXPECT_DOUBLE_EQ(s.rotation(), 0.3);

        // Marks on the drawing survive frames of a still element: the view
        // writes nothing while no value changed.
        view->setX(-1);
        // The marks differ from the element's own 0.3 and 40, so a needless rewrite would show up
        // as the old value coming back.
        s.setRotation(2.0);
        s.setWidth(5);
        for (int i = 0; i < 3; ++i) {
            h.engine().step(1);
            view->update();
        }
        EXPECT_DOUBLE_EQ(view->x(), -1);
        EXPECT_DOUBLE_EQ(s.rotation(), 2.0);
        EXPECT_DOUBLE_EQ(s.width(), 5);

        // Each change reaches only its own display value.
        element->setAngle(1.1);
        // Only the angle is restored here: width stays at the mark 5 and x at -1, which shows that
        // angle, radius and centre are compared separately.
        view->update();
        EXPECT_DOUBLE_EQ(s.rotation(), 1.1);
        EXPECT_DOUBLE_EQ(s.width(), 5);
        EXPECT_DOUBLE_EQ(view->x(), -1);
        element->setRadius(25);
        view->update();
        EXPECT_DOUBLE_EQ(s.width(), 25);
        EXPECT_DOUBLE_EQ(s.rotation(), 1.1);
        // The centre counts as one value. Only y is changed, yet x is expected to go from the mark
        // -1 back to 100, since both coordinates are written together.
        element->setY(60);
        view->update();
        EXPECT_DOUBLE_EQ(view->y(), 60);
        EXPECT_DOUBLE_EQ(view->x(), 100);
        EXPECT_DOUBLE_EQ(s.width(), 25);

        h.renderFrame();  // draws without error
        // One harness serves all rows, so each view is taken off the stage before the next row
        // starts. The null parent proves that destroy() detached it.
        view->destroy();
        EXPECT_EQ(view->parent(), nullptr);
    }
}

// Counterpart of segmentOf for the views that draw a shape() instead of a bar. It returns the
// DisplayObject base, which is all that measuring bounds needs.
template <typename View>
std::function<engine::DisplayObject&(AbstractBody&)> shapeOf() {
    return [](AbstractBody& view) -> engine::DisplayObject& { return *dynamic_cast<View&>(view).shape(); };
}

// The level tools measure how far a straight element's view reaches across
// its line by BarWidth::halfWidth: every view draws its bar or shape exactly
// that thick, at the element's angle 0 its height on the stage. The
// lens-like shapes thin out below a length of 4 T, so they are measured
// short (radius 40) and long.
TEST(StraightBodies, DrawTheirBarsAsWideAsBarWidthSays) {
    H h;
    const double T = game::ReferenceSizes::current().textButtonHeight;
    // Unlike Row, make takes the radius, because the thickness of these shapes depends on their
    // length and each one is measured at two sizes.
    struct Shape {
        const char* name;
        std::function<std::shared_ptr<AbstractSegmOpt>(H&, double radius)> make;
        std::function<engine::DisplayObject&(AbstractBody&)> drawing;
    };
    const Shape shapes[] = {
        {"Lens", [](H& h, double r) { return h.addElement<game::Lens>(100, 80, r, 0.0, 0.5); },
         shapeOf<game::LensBody>()},
        {"LensMirror", [](H& h, double r) { return h.addElement<game::LensMirror>(100, 80, r, 0.0, 0.5, 1); },
         shapeOf<game::LensMirrorBody>()},
        {"Prism", [](H& h, double r) { return h.addElement<game::Prism>(100, 80, r, 0.0); },
         shapeOf<game::PrismBody>()},
    };
    // Measures only the drawing passed in, so other children of the view do not count. The angle
    // has to be 0 first: the bounds are an upright box, and at the rows' angle of 0.3 a bar 80
    // long would add about 80 x sin 0.3 = 24 to the height. update() must follow setAngle() for
    // the drawing to turn.
    const auto expectDrawn = [&](AbstractSegmOpt& element, AbstractBody& view, engine::DisplayObject& drawing) {
        element.setAngle(0.0);
        view.update();
        const platform::Rectangle drawn = drawing.getBounds(&h.root());
        EXPECT_NEAR(drawn.height / 2, game::BarWidth::halfWidth(element, T), 1e-6);
        // The height alone would also accept a bar of the right thickness shifted off its line, so
        // the middle of the box is compared with the element's y as well.
        EXPECT_NEAR(drawn.y + drawn.height / 2, element.y(), 1e-6);  // as far on either side
    };
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        const std::shared_ptr<AbstractSegmOpt> element = row.make(h);
        const std::shared_ptr<AbstractBody> view = h.showView(element);
        expectDrawn(*element, *view, row.segment(*view));
        view->destroy();
    }
    for (const Shape& shape : shapes) {
        // 5 T is past the 4 T limit whatever the current T is, while 40 is a fixed length.
        for (const double radius : {40.0, 5 * T}) {
            SCOPED_TRACE(::testing::Message() << shape.name << ", radius " << radius);
            const std::shared_ptr<AbstractSegmOpt> element = shape.make(h, radius);
            const std::shared_ptr<AbstractBody> view = h.showView(element);
            expectDrawn(*element, *view, shape.drawing(*view));
            view->destroy();
        }
    }
    // A round element has no bar.
    EXPECT_EQ(game::BarWidth::halfWidth(*h.addElement<game::Receiver>(50, 50, 20, game::Space::RED, 1.0, true, false, false), T), 0.0);
}

}  // namespace

namespace {

// Channel c (0 red, 1 green, 2 blue) of a premultiplied 0xAARRGGBB pixel.
int channel(const platform::BitmapData& frame, int x, int y, int c) {
    // The shift is 16, 8 or 0 for c = 0, 1 or 2. For 0xFF204060 and c = 1 the shift by 8 leaves
    // 0x40 in the low byte, so the result is 64.
    return static_cast<int>((frame.getPixel32(x, y) >> (16 - 8 * c)) & 0xFF);
}

TEST(StraightBodies, DrawTheirBarsOnTheStage) {
    H h;
    // Two columns of four bars, each 80 long, lying along x.
    auto mirror = h.addElement<game::Mirror>(64, 24, 40, 0.0);
    auto black = h.addElement<game::SegmentBlackBody>(192, 24, 40, 0.0, true);
    auto stabiliser = h.addElement<game::Stabilisator>(64, 72, 40, 0.0);
    auto moderator = h.addElement<game::Moderator>(192, 72, 40, 0.0);
    auto director = h.addElement<game::Director>(64, 120, 40, 0.0, 0.5, true);
    auto lumi = h.addElement<game::Luminophore>(192, 120, 40, 0.0, game::Space::GREEN);
    auto filter = h.addElement<game::ColorFilter>(64, 168, 40, 0.0, game::Space::BLUE);
    auto emitter = h.addElement<game::Emitter>(192, 168, 40, 0.0, 0.1, 3, game::Space::RED);
    std::vector<std::shared_ptr<AbstractBody>> views;
    // The views come from the space's own list, so the elements must all be added before this
    // loop; one added later would get no view and stay undrawn.
    for (const auto& e : h.space().optics()) views.push_back(h.showView(e));
    const platform::BitmapData* frame = nullptr;
    // Views are updated before each render so that the frame shows their current state. Only the
    // last frame is examined, and the pointer is set by the time it is read because the loop
    // always runs.
    for (int i = 0; i < 20; ++i) {
        for (const auto& v : views) v->update();
        frame = &h.renderFrame();
    }
    // Saving the picture is optional and happens only when the variable is set. The result is
    // discarded, so a failed write does not fail the test.
    if (const char* dir = std::getenv("LUMIVA_PIXEL_DIR")) {
        (void)test_support::savePng(*frame, std::filesystem::path(dir) / "straight_bodies.png");
    }
    // Sum of the three channels, from 0 to 765; the limits 150, 30, 40 and 8 below are on this
    // scale, not on that of a single channel.
    auto brightness = [&](int x, int y) {
        return channel(*frame, x, y, 0) + channel(*frame, x, y, 1) + channel(*frame, x, y, 2);
    };
    // Nothing between the bars.
    for (auto [x, y] : {std::pair{128, 24}, {128, 120}, {8, 48}, {250, 96}}) {
        // With a half length of 40 the left bars end at x = 104 and the right ones start at 152,
        // so x = 128 lies in the gap. The other two points lie between rows and beyond the outer
        // bar ends at 24 and 232.
        SCOPED_TRACE(::testing::Message() << x << "," << y);
        EXPECT_TRUE(test_support::pixelNear(*frame, x, y, 0xFF000000, 2));
    }
    // The plain bars show their light rims above and below the axis.
    for (auto [x, y] : {std::pair{64, 24}, {64, 72}, {192, 72}}) {
        SCOPED_TRACE(::testing::Message() << x << "," << y);
        int lit = 0;
        // The brightest of nine rows is taken, so the test does not depend on the exact row a rim
        // falls on.
        for (int dy = -4; dy <= 4; ++dy) lit = std::max(lit, brightness(x + 7, y + dy));
        EXPECT_GT(lit, 150);
        EXPECT_LT(brightness(x + 7, y - 8), 30);  // the bar is about 7 thick
    }
    // The coloured bars in their colours: green luminophore, blue filter, red emitter.
    struct Tint {
        int x, y, strongest;
    };
    for (const Tint& t : {Tint{192, 120, 1}, Tint{64, 168, 2}, Tint{192, 168, 0}}) {
        SCOPED_TRACE(::testing::Message() << t.x << "," << t.y);
        // Sampled on the bar's axis. The expected channel must be strictly above both others, so a
        // grey or white pixel fails even when it is bright.
        const int c = channel(*frame, t.x + 5, t.y, t.strongest);
        EXPECT_GT(c, 100);
        for (int other = 0; other < 3; ++other) {
            if (other == t.strongest) continue;
            EXPECT_GT(c, channel(*frame, t.x + 5, t.y, other));
        }
    }
    // The director's markers cross its bar at +-20 (thin lines, 2 T up and
    // down); nothing between them off the bar.
    const int away = static_cast<int>(1.5 * game::ReferenceSizes::current().textButtonHeight);
    // Takes the brightest pixel of a horizontal run, both ends included, so a thin line is found
    // even if it lands a pixel or two beside its nominal place.
    auto brightest = [&](int x0, int x1, int y) {
        int most = 0;
        for (int x = x0; x <= x1; ++x) most = std::max(most, brightness(x, y));
        return most;
    };
    for (int y : {120 - away, 120 + away}) {
        SCOPED_TRACE(y);
        // The markers are expected at x = 84 and 44, and each window reaches 2 pixels to either
        // side: 82 to 86 and 42 to 46. The dark run from 50 to 78 stops short of both, leaving
        // room for soft edges.
        EXPECT_GT(brightest(64 + 18, 64 + 22, y), 40);
        EXPECT_GT(brightest(64 - 22, 64 - 18, y), 40);
        EXPECT_LT(brightest(64 - 14, 64 + 14, y), 8);
    }
}

}  // namespace
