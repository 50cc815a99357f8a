/*
 * Exercises a segment, a drawn bar made of two tips, a tiled body and an optional tiled overlay,
 * by reading its child pictures back. The tests build it from atlas region names, then change its
 * half length, thickness or one name, and check bounds, child order and textures. The expected
 * sizes are multiples of T, so each test first creates a view harness. The cases cover the layout,
 * how long a rescale lasts, the replacement of pictures, a missing overlay, refused names and
 * destruction.
 */
#include "game/graphics/optics/primitives/Segment.h"

#include "engine/display/Image.h"
#include "engine/errors/Error.h"
#include "engine/textures/Texture.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/ReferenceSizes.h"
#include "support/ViewHarness.h"
#include "widgets/display/TiledImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using game::AtlasTextures;
using game::Segment;

// Read anew at each call, so expected sizes follow whatever reference sizes are current at that
// moment.
double T() { return game::ReferenceSizes::current().textButtonHeight; }

// Lists the children in index order, which is also their drawing order, the last one on top. The
// raw pointers own nothing and serve only for comparing identity and position.
std::vector<const engine::DisplayObject*> children(const Segment& s) {
    std::vector<const engine::DisplayObject*> result;
    for (int i = 0; i < s.numChildren(); ++i) result.push_back(s.getChildAt(i).get());
    return result;
}

// A null image gives false, so a missing picture fails the expectation instead of being
// dereferenced. The comparison relies on the atlas returning the same texture for the same region
// name.
bool shows(const std::shared_ptr<widgets::TiledImage>& image, const char* region) {
    return image && image->texture() == AtlasTextures::getTexture(region);
}
bool shows(const std::shared_ptr<engine::Image>& image, const char* region) {
    return image && image->texture() == AtlasTextures::getTexture(region);
}

TEST(Segment, LaysOutBodyOverlayAndTipsAlongItsHalfLength) {
    test_support::ViewHarness h;
    const double tipWidth = AtlasTextures::getTexture("tip")->width();
    // The width given to a segment is half its length. At 0 the bands are empty and the two tips
    // meet at the centre.
    for (double w : {0.0, 7.5, 40.0, 100.0}) {
        SCOPED_TRACE(w);
        Segment s("tip", "segment", "bars_asimm");
        s.setWidth(w);
        EXPECT_DOUBLE_EQ(s.width(), w);
        const double scale = s.scale();
        // The scale is the thickness divided by the body texture's height: with a picture 48 high
        // it is 0.6 T / 48, which is T / 80.
        EXPECT_NEAR(scale * AtlasTextures::getTexture("segment")->height(), 0.6 * T(), 1e-9);
        for (const auto* band : {s.bodyImage().get(), s.overlayImage().get()}) {
            ASSERT_NE(band, nullptr);
            // For w = 40 the band is 80 long with its pivot at 40, so it reaches from -40 to 40
            // around the segment's origin.
            EXPECT_DOUBLE_EQ(band->width(), 2 * w);
            EXPECT_DOUBLE_EQ(band->pivotX(), w);
            EXPECT_NEAR(band->height(), 0.6 * T(), 1e-9);  // both pictures are 48 high
            EXPECT_NEAR(band->pivotY(), 0.3 * T(), 1e-9);
            EXPECT_DOUBLE_EQ(band->textureScale(), scale);
            // The band covers x from -W to W, centred on the axis.
            const platform::Rectangle b = band->getBounds(&s);
            EXPECT_NEAR(b.x, -w, 1e-9);
            EXPECT_NEAR(b.width, 2 * w, 1e-9);
            EXPECT_NEAR(b.y, -0.3 * T(), 1e-9);
        }
        // Tips drawn outward from each end, the right one the left mirrored.
        const platform::Rectangle l = s.leftTip()->getBounds(&s);
        const platform::Rectangle r = s.rightTip()->getBounds(&s);
        EXPECT_NEAR(l.x + l.width, -w, 1e-9);
        EXPECT_NEAR(l.width, tipWidth * scale, 1e-9);
        EXPECT_NEAR(r.x, w, 1e-9);
        EXPECT_NEAR(r.width, tipWidth * scale, 1e-9);
        EXPECT_NEAR(l.height, 0.6 * T(), 1e-9);
        EXPECT_NEAR(r.y, l.y, 1e-9);
        EXPECT_DOUBLE_EQ(s.rightTip()->scaleX(), scale);
        // Half a turn flips both axes and the negative y scale flips y back, so a point (x, y)
        // lands at (-x, y). That leaves a pure left-right mirror, and the tip's upper edge stays
        // on the upper side.
        EXPECT_DOUBLE_EQ(s.rightTip()->scaleY(), -scale);
        EXPECT_DOUBLE_EQ(s.rightTip()->rotation(), std::numbers::pi);
        EXPECT_DOUBLE_EQ(s.leftTip()->scaleY(), scale);
    }
}

TEST(Segment, RescaleSetsTheThicknessUntilTheNextBody) {
    test_support::ViewHarness h;
    Segment s("tip", "segment", "tris");
    s.setWidth(30);
    // Twice the default 0.6 T. Body, overlay and tips must all follow, or the tips would no longer
    // match the ends of the bar.
    s.rescale(1.2 * T());
    EXPECT_NEAR(s.bodyImage()->height(), 1.2 * T(), 1e-9);
    EXPECT_NEAR(s.overlayImage()->height(), 1.2 * T(), 1e-9);
    EXPECT_NEAR(s.leftTip()->height(), 1.2 * T(), 1e-9);
    EXPECT_DOUBLE_EQ(s.bodyImage()->width(), 60);  // the length stays
    s.rescale();  // re-applies the factor
    EXPECT_NEAR(s.bodyImage()->height(), 1.2 * T(), 1e-9);
    s.setTipID("half_tip");  // new pictures keep the factor
    EXPECT_NEAR(s.leftTip()->height(), 1.2 * T(), 1e-9);

    s.setBodyID("half_segment");  // a new body resets the thickness
    EXPECT_NEAR(s.bodyImage()->height(), 0.6 * T(), 1e-9);
    EXPECT_NEAR(s.overlayImage()->height(), 0.6 * T(), 1e-9);
    EXPECT_NEAR(s.leftTip()->height(), 0.6 * T(), 1e-9);
    EXPECT_DOUBLE_EQ(s.bodyImage()->width(), 60);
}

TEST(Segment, TheSameNameChangesNothingAndANewNameGoesOnTop) {
    test_support::ViewHarness h;
    Segment s("tip", "segment", "bars_asimm");
    const auto built = children(s);
    ASSERT_EQ(built.size(), 4u);
    EXPECT_EQ(built[0], s.leftTip().get());
    EXPECT_EQ(built[1], s.rightTip().get());
    EXPECT_EQ(built[2], s.bodyImage().get());
    EXPECT_EQ(built[3], s.overlayImage().get());

    // Assigning the current names must keep the very same picture objects, not equal copies, so
    // the pointer list is compared with the one taken before.
    s.setTipID("tip");
    s.setBodyID("segment");
    s.setOverlayID("bars_asimm");
    EXPECT_EQ(children(s), built);

    struct Case {
        const char* what;
        void (Segment::*assign)(std::string_view);
        const char* region;
    };
    // The cases run in this order on one segment, so the child order builds up. From left tip,
    // right tip, body, overlay it becomes tips, overlay, body; then overlay, body, tips; then
    // body, tips, overlay.
    const Case cases[] = {
        {"body", &Segment::setBodyID, "half_segment"},
        {"tips", &Segment::setTipID, "half_tip"},
        {"overlay", &Segment::setOverlayID, "tris"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (s.*c.assign)(c.region);
        const auto now = children(s);
        // Still four children: the replaced picture has to leave the segment when the new one is
        // added.
        ASSERT_EQ(now.size(), 4u);
        if (c.assign == &Segment::setTipID) {
            EXPECT_EQ(now[2], s.leftTip().get());
            EXPECT_EQ(now[3], s.rightTip().get());
            EXPECT_TRUE(shows(s.rightTip(), c.region));
        } else {
            EXPECT_EQ(now[3], c.assign == &Segment::setBodyID
                                  ? static_cast<const engine::DisplayObject*>(s.bodyImage().get())
                                  : s.overlayImage().get());
        }
    }
    EXPECT_TRUE(shows(s.bodyImage(), "half_segment"));
    EXPECT_TRUE(shows(s.overlayImage(), "tris"));
    EXPECT_TRUE(shows(s.leftTip(), "half_tip"));
}

TEST(Segment, AnEmptyOverlayNameMeansNoOverlay) {
    test_support::ViewHarness h;
    Segment plain("tip", "segment");
    EXPECT_EQ(plain.overlayImage(), nullptr);
    EXPECT_EQ(plain.numChildren(), 3);
    plain.setOverlayID("");  // no overlay before: still none
    EXPECT_EQ(plain.numChildren(), 3);

    Segment s("tip", "segment", "stabilizer");
    // Holding the old overlay keeps it alive after its removal, so its parent can be checked and
    // the later overlay can be told apart from it.
    const std::shared_ptr<widgets::TiledImage> first = s.overlayImage();
    s.setOverlayID("");
    EXPECT_EQ(s.overlayImage(), nullptr);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(s.numChildren(), 3);
    s.setWidth(20);  // lays out without an overlay
    s.setOverlayID("stabilizer");
    ASSERT_NE(s.overlayImage(), nullptr);
    EXPECT_NE(s.overlayImage(), first);
    EXPECT_EQ(s.getChildAt(3), s.overlayImage());
    // The overlay added later takes the half length set while there was none: 2 · 20 = 40.
    EXPECT_DOUBLE_EQ(s.overlayImage()->width(), 40);
}

TEST(Segment, AMissingRegionIsAnErrorNamingItAndChangesNothing) {
    test_support::ViewHarness h;
    Segment s("tip", "segment", "tris");
    const auto before = children(s);
    void (Segment::*setters[])(std::string_view) = {&Segment::setTipID, &Segment::setBodyID, &Segment::setOverlayID};
    for (auto setter : setters) {
        try {
            (s.*setter)("no_such_region");
            ADD_FAILURE() << "a missing region was accepted";
        } catch (const engine::Error& e) {
            EXPECT_STREQ(e.what(), "No atlas region named \"no_such_region\"");
        }
        // The same pictures in the same order: the name has to be looked up before an old picture
        // is removed.
        EXPECT_EQ(children(s), before);
    }
    EXPECT_TRUE(shows(s.bodyImage(), "segment"));
    EXPECT_THROW(Segment("tip", "no_such_body"), engine::Error);

    // Without the reference sizes there is no thickness to give a body.
    const game::ReferenceSizes sizes = game::ReferenceSizes::current();
    // The sizes are shared by all tests in the process, hence the copy taken before and put back
    // after. EXPECT_THROW does not end the test on failure, so the restoring line is still
    // reached.
    game::ReferenceSizes::setCurrent({std::nan(""), std::nan("")});
    EXPECT_THROW(Segment("tip", "segment"), engine::Error);
    game::ReferenceSizes::setCurrent(sizes);
}

TEST(Segment, DestroyRemovesEveryPicture) {
    test_support::ViewHarness h;
    auto s = std::make_shared<Segment>("tip", "segment", "tris");
    h.root().addChild(s);
    s->destroy();
    EXPECT_EQ(s->numChildren(), 0);
    EXPECT_EQ(s->parent(), &h.root());  // the segment itself stays
    // Setting a width must still work once the pictures are gone.
    s->setWidth(10);                    // nothing left to lay out
}

}  // namespace
