/*
 * Checks where the view of a director puts its two concentration markers and when it shows them.
 * Each test adds a Director to a fresh ViewHarness, lets the harness build the view, then changes
 * the element and calls update() by hand, which is where the view picks up the new values. The
 * markers sit in a layer apart from the bar's drawing, so the two are compared for rotation and
 * both are checked after destroy().
 */
#include "game/graphics/optics/DirectorBody.h"

#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/optics/primitives/Segment.h"
#include "game/optics/Director.h"
#include "support/ViewHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using game::DirectorBody;

double T() { return game::ReferenceSizes::current().textButtonHeight; }

TEST(DirectorBody, MarkersAtPlusMinusHalfTheWidthAcrossTheBar) {
    test_support::ViewHarness h;
    auto director = h.addElement<game::Director>(128, 96, 40, 0.0, 0.5, true);
    auto view = std::dynamic_pointer_cast<DirectorBody>(h.showView(director));
    ASSERT_NE(view, nullptr);

    struct Case {
        const char* what;
        double width;  // concentration width, pixels
    };
    const Case cases[] = {{"half the bar", 40}, {"none", 0}, {"beyond the tips", 130}, {"whole bar", 80}};
    // One view runs through the cases, so the markers must come back in as well as go out: width
    // 130 puts them at 65 and -65, past the tips at 40 and -40, and the next width, 80, brings
    // them back to the tips.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        director->setConcentrationWidth(c.width);
        view->update();  // moves them in the frame it is reported
        EXPECT_DOUBLE_EQ(view->marker1()->x(), c.width / 2);
        EXPECT_DOUBLE_EQ(view->marker2()->x(), -c.width / 2);
        // Each marker is a line of 4 T across the bar, centred on it.
        const platform::Rectangle b = view->marker1()->getBounds(view->markerLayer().get());
        EXPECT_NEAR(b.height, 4 * T(), 1e-6);
        EXPECT_NEAR(b.y + b.height / 2, 0, 1e-6);
        EXPECT_NEAR(b.x + b.width / 2, c.width / 2, 1e-6);
        EXPECT_LT(b.width, 0.25 * T());  // a thin line
        EXPECT_DOUBLE_EQ(view->drawing()->width(), 40);  // the bar stays as long as the element
    }
}

TEST(DirectorBody, MarkersShowExactlyWhileConcentratingAndTurnWithTheBar) {
    test_support::ViewHarness h;
    auto director = h.addElement<game::Director>(128, 96, 40, 0.0, 0.5, false);
    auto view = std::dynamic_pointer_cast<DirectorBody>(h.showView(director));
    EXPECT_FALSE(view->marker1()->visible());
    EXPECT_FALSE(view->marker2()->visible());
    // The pair starts hidden, so each pass is a real change.
    for (bool on : {true, false, true}) {
        SCOPED_TRACE(on);
        director->isConcentrator = on;
        view->update();
        EXPECT_EQ(view->marker1()->visible(), on);
        EXPECT_EQ(view->marker2()->visible(), on);
    }
    director->setAngle(2.0);
    view->update();
    EXPECT_DOUBLE_EQ(view->markerLayer()->rotation(), view->drawing()->rotation());
    EXPECT_NEAR(view->drawing()->rotation(), 2.0, 1e-12);

    // Held here so that the layer can still be inspected once the view is destroyed.
    const std::shared_ptr<engine::Sprite> markers = view->markerLayer();
    view->destroy();
    EXPECT_EQ(view->parent(), nullptr);
    EXPECT_EQ(markers->parent(), nullptr);
    EXPECT_EQ(markers->numChildren(), 0);
    EXPECT_EQ(view->drawing()->numChildren(), 0);
}

}  // namespace
