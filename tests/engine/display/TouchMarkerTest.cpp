/*
 * Checks the touch marker at three levels: the bitmap drawn for it, the geometry of its two
 * images, and the pixels of a rendered frame. The picture tests call the static drawing method and
 * need no harness. The tests that construct a marker build an EngineHarness first, because the
 * constructor throws without a GPU context. Expected pixel values follow from the radii and
 * opacities of the disc, rim and dark ring, so a change to any of these means working out the
 * tables again.
 */
#include "engine/display/TouchMarker.h"

#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/errors/MissingContextError.h"
#include "engine/textures/Texture.h"
#include "platform/BitmapData.h"
#include "support/EngineHarness.h"
#include "support/PixelCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace engine {
namespace {

// RGBA bytes of one pixel.
struct Rgba {
    int r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Rows are stored top to bottom, four bytes to a pixel: (27, 15) in a 32-wide bitmap starts at
// byte (15 * 32 + 27) * 4 = 2028. Both coordinates must lie inside the bitmap, as nothing here
// checks them.
Rgba pixelAt(const platform::BitmapData& bitmap, int x, int y) {
    const auto& p = bitmap.pixels();
    const std::size_t at = (static_cast<std::size_t>(y) * bitmap.width() + x) * 4;
    return {p[at], p[at + 1], p[at + 2], p[at + 3]};
}

// Lets a failed EXPECT_EQ print the channels in readable form instead of the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

TEST(TouchMarker, PictureIsATranslucentDiscWithAWhiteRimAndAFaintDarkRing) {
    const platform::BitmapData bitmap = TouchMarker::drawMarkerBitmap(1.0);
    ASSERT_EQ(bitmap.width(), 32);
    ASSERT_EQ(bitmap.height(), 32);
    EXPECT_TRUE(bitmap.transparent());
    // Centre (16, 16); the rim covers radii 11.25..12.75, the dark ring
    // 12.75..14.25. The pixel at column 27 spans radii 11..12 on its row: a
    // quarter of it is the translucent disc, the rest rim.
    struct Case {
        const char* name;
        int x, y;
        Rgba expected;
    };
    // Colours are not premultiplied by alpha. At column 27 the rim covers three quarters and the
    // disc shows through the rest: 0.75 + 0.25 * 0.4 = 0.85, alpha 217. At column 28 a quarter of
    // dark ring gives 0.25 * 0.3 = 0.075, and the rim is laid over it: 0.75 + 0.25 * 0.075 =
    // 0.769, alpha 196; white's share of that is 0.75 / 0.769, so each colour channel is 249.
    const Case kCases[] = {
        {"centre", 16, 16, {255, 255, 255, 102}},
        {"inside the disc", 20, 12, {255, 255, 255, 102}},
        {"rim, right", 27, 15, {255, 255, 255, 217}},
        {"rim, top", 15, 4, {255, 255, 255, 217}},
        {"rim blending into the dark ring", 28, 15, {249, 249, 249, 196}},
        {"dark ring, right", 29, 15, {0, 0, 0, 77}},
        {"dark ring, bottom", 16, 29, {0, 0, 0, 77}},
        {"outside, right", 31, 15, {0, 0, 0, 0}},
        {"corner", 0, 0, {0, 0, 0, 0}},
        {"near corner", 4, 4, {0, 0, 0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pixelAt(bitmap, c.x, c.y), c.expected);
    }
}

TEST(TouchMarker, PictureIsSymmetricAndAntiAliased) {
    const platform::BitmapData bitmap = TouchMarker::drawMarkerBitmap(1.0);
    int partial = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The centre lies on the boundary between pixels 15 and 16, so column x mirrors to 31
            // - x. This mirror and the swap of x and y below together imply the vertical mirror
            // and the quarter turns too.
            ASSERT_EQ(pixelAt(bitmap, x, y), pixelAt(bitmap, 31 - x, y)) << x << ", " << y;
            ASSERT_EQ(pixelAt(bitmap, x, y), pixelAt(bitmap, y, x)) << x << ", " << y;
            const int alpha = pixelAt(bitmap, x, y).a;
            // The four alphas left out are those of a pixel lying wholly in one zone: outside,
            // dark ring, disc and rim. Any other value, such as 217, comes from an edge crossing
            // the pixel.
            if (alpha != 0 && alpha != 77 && alpha != 102 && alpha != 255) ++partial;
        }
    }
    EXPECT_GT(partial, 0);  // edges are blended, not stepped
}

TEST(TouchMarker, PictureSizeFollowsTheScale) {
    struct Case {
        double scale;
        int size;
    };
    // A fractional size is cut, not rounded: 32 * 1.3 = 41.6 gives 41.
    const Case kCases[] = {{1.0, 32}, {2.0, 64}, {1.3, 41}, {0.5, 16}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.scale);
        const platform::BitmapData bitmap = TouchMarker::drawMarkerBitmap(c.scale);
        EXPECT_EQ(bitmap.width(), c.size);
        EXPECT_EQ(bitmap.height(), c.size);
    }
    // At scale 2 the centre is still the translucent disc, and the rim is at radius 24.
    const platform::BitmapData doubled = TouchMarker::drawMarkerBitmap(2.0);
    EXPECT_EQ(pixelAt(doubled, 32, 32), (Rgba{255, 255, 255, 102}));
    // Doubled, the rim covers radii 22.5 to 25.5. Column 55 spans 23 to 24, wholly inside it, so
    // the pixel is fully opaque.
    EXPECT_EQ(pixelAt(doubled, 32 + 23, 32), (Rgba{255, 255, 255, 255}));
}

// The mock position is twice the centre minus the real position: 2 * 240 - 100 = 380 and 2 * 160 -
// 100 = 220.
TEST(TouchMarker, MockMarkerMirrorsTheRealOneThroughTheCentre) {
    test_support::EngineHarness harness;
    TouchMarker marker;
    ASSERT_EQ(marker.numChildren(), 2);
    marker.moveCenter(240, 160);
    marker.moveMarker(100, 100);
    EXPECT_EQ(marker.realX(), 100);
    EXPECT_EQ(marker.realY(), 100);
    EXPECT_EQ(marker.mockX(), 380);
    EXPECT_EQ(marker.mockY(), 220);

    // With the centre: it moves by the real marker's displacement.
    marker.moveMarker(110, 105, true);
    // The displacement is (10, 5), which is the same as a centre shifted to (250, 165): 2 * 250 -
    // 110 = 390. Had the centre stayed put, the mock marker would have gone the other way, to 370.
    EXPECT_EQ(marker.mockX(), 390);
    EXPECT_EQ(marker.mockY(), 225);

    // A new centre re-mirrors at once.
    marker.moveCenter(0, 0);
    EXPECT_EQ(marker.mockX(), -110);
    EXPECT_EQ(marker.mockY(), -105);
}

TEST(TouchMarker, MarkersAreCentredAndNeverHit) {
    test_support::EngineHarness harness;
    auto stage = std::make_shared<Stage>(480, 320);
    auto marker = std::make_shared<TouchMarker>();
    stage->addChild(marker);
    marker->moveMarker(100, 100);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto child = marker->getChildAt(i);
        // Half of the 32-pixel picture, so that an image's position names its middle and not its
        // corner.
        EXPECT_EQ(child->pivotX(), 16);
        EXPECT_EQ(child->pivotY(), 16);
        EXPECT_FALSE(child->touchable());
    }
    // The point lies under the real marker, yet the stage itself is returned: a marker drawn on
    // top must not take the touches it shows.
    EXPECT_EQ(stage->hitTest({100, 100}, true), stage.get());
    // Both images share the one texture; dispose releases it.
    auto real = std::dynamic_pointer_cast<Image>(marker->getChildAt(0));
    auto mock = std::dynamic_pointer_cast<Image>(marker->getChildAt(1));
    ASSERT_TRUE(real && mock);
    EXPECT_EQ(real->texture(), mock->texture());
    EXPECT_EQ(real->texture()->width(), 32);
    ASSERT_NE(real->texture()->base(), nullptr);
    // The images are still held here, so their texture can be asked for its base after the marker
    // has let it go.
    marker->dispose();
    EXPECT_EQ(real->texture()->base(), nullptr);
    marker->dispose();  // twice is fine
}

// No harness is alive here. The test relies on earlier ones having taken their context down with
// them.
TEST(TouchMarker, NeedsAGpuContext) {
    EXPECT_THROW(TouchMarker{}, MissingContextError);
}

TEST(TouchMarker, MarkerIsDrawnCentredOnItsPosition) {
    test_support::EngineHarness harness;  // 64 × 64, black
    auto marker = std::make_shared<TouchMarker>();
    harness.root()->addChild(marker);
    marker->moveCenter(32, 32);
    marker->moveMarker(16, 32);  // the mock marker at (48, 32)
    const platform::BitmapData& frame = harness.renderFrame();
    // The discs' centres: 40 % white over black; their rims: white; between
    // them (x = 32) the dark rings meet the black background.
    EXPECT_TRUE(test_support::pixelNear(frame, 16, 32, 0xFF666666, 2));
    EXPECT_TRUE(test_support::pixelNear(frame, 48, 32, 0xFF666666, 2));
    // Row 20 spans radii 11 to 12 above the centre, so a quarter of the pixel is disc: 0.85 of
    // white is 217, which is 38 short of 255. Hence the wide tolerance of 40.
    EXPECT_TRUE(test_support::pixelNear(frame, 16, 20, 0xFFFFFFFF, 40));
    // This pixel is at least 15 from either centre, beyond the outer radius of 14.25, so neither
    // marker tints it.
    EXPECT_TRUE(test_support::pixelNear(frame, 32, 32, 0xFF000000, 2));
}

}  // namespace
}  // namespace engine
