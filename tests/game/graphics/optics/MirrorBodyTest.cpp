/*
 * Checks which atlas pictures two segment-shaped views use, and in which order they are stacked,
 * as their elements change. Both views draw through a Segment, and the tests read its images,
 * textures and child order after each update(). A mirror changes just the overlay on top of the
 * body, while a black segment changes its body and both tips as one.
 */
#include "game/graphics/optics/MirrorBody.h"

#include "engine/display/Image.h"
#include "engine/textures/Texture.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/optics/SegmentBlackBodyBody.h"
#include "game/graphics/optics/primitives/Segment.h"
#include "game/optics/Mirror.h"
#include "game/optics/SegmentBlackBody.h"
#include "support/ViewHarness.h"
#include "widgets/display/TiledImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using game::AtlasTextures;

TEST(MirrorBody, TheOverlayShowsTheBackState) {
    test_support::ViewHarness h;
    auto mirror = h.addElement<game::Mirror>(100, 80, 40, 0.3);
    auto view = std::dynamic_pointer_cast<game::MirrorBody>(h.showView(mirror));
    ASSERT_NE(view, nullptr);
    // Bound once and read after each update, so the view has to keep this one Segment and change
    // its pictures in place.
    const game::Segment& s = *view->drawing();
    EXPECT_EQ(s.overlayImage()->texture(), AtlasTextures::getTexture("bars_asimm"));  // from the first drawing

    struct Case {
        int backState;
        const char* overlay;
    };
    // The order matters: 7 and 0 are expected to show what the case before them left, bars_asimm
    // after 1 and tris after 3.
    const Case cases[] = {{2, "half_segment"}, {3, "tris"}, {1, "bars_asimm"}, {7, "bars_asimm"}, {3, "tris"},
                          {0, "tris"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backState);
        mirror->backState = c.backState;
        view->update();
        ASSERT_NE(s.overlayImage(), nullptr);
        EXPECT_EQ(s.overlayImage()->texture(), AtlasTextures::getTexture(c.overlay));
        EXPECT_EQ(s.getChildAt(s.numChildren() - 1).get(), s.overlayImage().get());
        EXPECT_EQ(s.bodyImage()->texture(), AtlasTextures::getTexture("segment"));
    }
}

TEST(SegmentBlackBodyBody, OneWaySwapsBodyAndTipsTogether) {
    test_support::ViewHarness h;
    auto black = h.addElement<game::SegmentBlackBody>(100, 80, 40, 0.3, false);
    auto view = std::dynamic_pointer_cast<game::SegmentBlackBodyBody>(h.showView(black));
    ASSERT_NE(view, nullptr);
    const game::Segment& s = *view->drawing();
    // Built two-way: the first drawing keeps the very pictures it was built with.
    const engine::DisplayObject* builtBody = s.bodyImage().get();
    // Nothing changed since the build, so the body must be the same object, not merely one with an
    // equal texture.
    view->update();
    EXPECT_EQ(s.bodyImage().get(), builtBody);
    EXPECT_EQ(s.getChildAt(2).get(), builtBody);  // tips, then body

    // Each pass is a change. The false pass returns to the two-way pictures but not to the built
    // order: the body is now child 0 instead of child 2.
    for (bool oneway : {true, false, true}) {
        SCOPED_TRACE(oneway);
        black->oneway = oneway;
        view->update();
        EXPECT_EQ(s.bodyImage()->texture(), AtlasTextures::getTexture(oneway ? "half_segment" : "segment"));
        EXPECT_EQ(s.leftTip()->texture(), AtlasTextures::getTexture(oneway ? "half_tip" : "tip"));
        EXPECT_EQ(s.rightTip()->texture(), s.leftTip()->texture());
        // Body first, then tips: the tips lie above the body.
        EXPECT_EQ(s.getChildAt(0).get(), s.bodyImage().get());
        EXPECT_EQ(s.getChildAt(2).get(), s.rightTip().get());
        EXPECT_DOUBLE_EQ(s.width(), 40);
    }
}

}  // namespace
