/*
 * Checks the preloader picture at three levels: its pixels over time, its size and origin after
 * resizing, and its place once an overlay composes it onto a target. The pixel test drives the
 * shared Clock by hand, so the picture changes only when frames are advanced. Colours are read as
 * ARGB, with alpha in the top byte and blue in the lowest.
 */
#include "platform/PreloaderAnimation.h"

#include "platform/BitmapData.h"
#include "platform/Clock.h"
#include "platform/NativeOverlay.h"
#include "support/PixelCompare.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace platform {
namespace {

std::uint32_t alphaOf(std::uint32_t argb) { return argb >> 24; }

TEST(PreloaderAnimation, BrightCentreTransparentCornersAndItMoves) {
    // Virtual time stands still between the two bitmap() calls below, which the twin comparison
    // needs.
    Clock::reset(ClockMode::Virtual);
    PreloaderAnimation preloader, twin;
    const BitmapData first = preloader.bitmap();
    EXPECT_EQ(first.pixels(), twin.bitmap().pixels());  // one moment, one picture

    const std::uint32_t centre = first.getPixel32(128, 128);
    EXPECT_EQ(alphaOf(centre), 255u);
    EXPECT_GT(centre & 0xFF, 200u);  // white-blue core
    EXPECT_EQ(alphaOf(first.getPixel32(0, 0)), 0u);
    EXPECT_EQ(alphaOf(first.getPixel32(255, 255)), 0u);

    for (int frame = 0; frame < 24; ++frame) Clock::advanceFrame();
    EXPECT_NE(first.pixels(), preloader.bitmap().pixels());  // it runs by itself

    if (const char* dir = std::getenv("LUMIVA_PIXEL_DIR"))
        test_support::savePng(preloader.bitmap(), std::string(dir) + "/preloader.png");
}

TEST(PreloaderAnimation, KeepsProportionsAndCentresItsOrigin) {
    PreloaderAnimation preloader;
    // As the shell sizes it on a 1024 x 768 stage: 20 % of the width.
    preloader.setWidth(1024 * 0.2);
    // Width must be set first, as the height is derived from the width read back: 204.8 is rounded
    // to 205, and 205 follows for the height.
    preloader.setHeight(preloader.width() / (PreloaderAnimation::naturalWidth() / PreloaderAnimation::naturalHeight()));
    EXPECT_EQ(preloader.width(), 205);
    EXPECT_EQ(preloader.height(), 205);
    EXPECT_EQ(preloader.bitmap().width(), 205);
    EXPECT_DOUBLE_EQ(preloader.originX(), 102.5);

    // A negative width is clamped to 1, so the bitmap never loses its last column.
    preloader.setWidth(-3);
    EXPECT_EQ(preloader.width(), 1);
}

TEST(PreloaderAnimation, OverlayPutsItsCentreOnThePlacePoint) {
    NativeStage::Options options;
    options.hidden = true;
    NativeStage stage(options);
    NativeOverlay overlay(stage);
    auto preloader = std::make_shared<PreloaderAnimation>();
    preloader->setWidth(100);
    preloader->setHeight(100);
    preloader->x = 512;
    preloader->y = 384;
    overlay.addChild(preloader);

    // At 100 x 100 around (512, 384) the picture spans about 462 to 562 across and 334 to 434
    // down, so x = 400 and y = 300 must keep the opaque black.
    BitmapData target(1024, 768, false, 0xFF000000);
    overlay.compose(target);
    EXPECT_GT(target.getPixel32(512, 384) & 0xFF, 200u);
    EXPECT_EQ(target.getPixel32(400, 384), 0xFF000000u);  // beyond its left edge
    EXPECT_EQ(target.getPixel32(512, 300), 0xFF000000u);  // above its top edge
}

}  // namespace
}  // namespace platform
