/*
 * Checks how the luminophore, colour filter and emitter views recolour and size their bars. The
 * tint tests read no pixels: they push the pictures' red through the view's current colour matrix
 * on the CPU and judge the resulting channels. Each colour change is set on the element and
 * followed by update() before the matrix is read, because the view takes over the new colour
 * there. The last test inspects sizes, textures and children of the drawings directly.
 */
#include "engine/filters/ColorMatrixFilter.h"
#include "game/Space.h"
#include "engine/display/Image.h"
#include "engine/textures/Texture.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/optics/ColorFilterBody.h"
#include "game/graphics/optics/EmitterBody.h"
#include "game/graphics/optics/LuminophoreBody.h"
#include "game/graphics/optics/primitives/Segment.h"
#include "game/optics/ColorFilter.h"
#include "game/optics/Emitter.h"
#include "game/optics/Luminophore.h"
#include "support/ViewHarness.h"
#include "widgets/display/TiledImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using game::Space;

// The bar pictures' red (the photon colour RED), through a colour matrix,
// as 0..1 channels clamped the way the GPU stores them.
std::array<double, 3> tintOfRed(const std::vector<double>& m) {
    // The matrix is read as rows of five: four factors and an offset. Offsets are on the 0 to 255
    // scale and are divided down to match the 0 to 1 inputs; the fifth input is not read, nor is
    // the alpha row. The identity gives back (1, 0.067, 0.067).
    const double in[5] = {1.0, 0x11 / 255.0, 0x11 / 255.0, 1.0, 1.0};
    std::array<double, 3> out{};
    for (int row = 0; row < 3; ++row) {
        double v = m[row * 5 + 4] / 255.0;
        for (int col = 0; col < 4; ++col) v += m[row * 5 + col] * in[col];
        out[row] = std::clamp(v, 0.0, 1.0);
    }
    return out;
}

// Index of the largest channel, in the order of Channel below. On a tie the first wins, so pure
// white counts as red.
int strongest(const std::array<double, 3>& c) {
    return static_cast<int>(std::max_element(c.begin(), c.end()) - c.begin());
}

// Copied into a vector so that it compares directly with matrix(). The comparison is exact, which
// suits a matrix that was reset rather than computed back to the identity.
std::vector<double> identity() {
    return {engine::ColorMatrixFilter::IDENTITY.begin(), engine::ColorMatrixFilter::IDENTITY.end()};
}

// The values double as indices into the result of tintOfRed, so their order must stay red, green,
// blue.
enum Channel { R = 0, G = 1, B = 2 };

// One view goes through all the colours in turn, so every tint is also tested on top of what the
// previous colour left behind.
TEST(LuminophoreBody, TintTurnsTheRedPicturesToTheElementsColour) {
    test_support::ViewHarness h;
    auto lumi = h.addElement<game::Luminophore>(128, 96, 40, 0.0, 0);
    auto view = std::dynamic_pointer_cast<game::LuminophoreBody>(h.showView(lumi));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->tintFilter()->matrix(), identity());  // colour 0: untinted
    EXPECT_EQ(view->drawing()->filter(), view->tintFilter());

    struct Case {
        std::uint32_t color;
        bool untinted;
        Channel strongest;
    };
    // The order matters: green straight to blue would go wrong if the two hue turns added up, and
    // the closing blue shows that tinting works again after colours that leave the picture as it
    // is.
    const Case cases[] = {{Space::GREEN, false, G}, {Space::BLUE, false, B}, {Space::RED, true, R},
                          {Space::WHITE, true, R},  {0x123456, true, R},     {Space::BLUE, false, B}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        lumi->color = c.color;
        view->update();
        const std::vector<double>& m = view->tintFilter()->matrix();
        // The strongest channel alone could not tell an untouched red from a slightly altered one,
        // so these rows also demand the exact identity.
        if (c.untinted) {
            EXPECT_EQ(m, identity());
        }
        EXPECT_EQ(strongest(tintOfRed(m)), c.strongest);
    }
    // Red -> blue -> red: the reset comes first, so red is the identity again.
    lumi->color = Space::RED;
    view->update();
    EXPECT_EQ(view->tintFilter()->matrix(), identity());
}

TEST(EmitterBody, TintLiftsTheColourTowardsWhite) {
    test_support::ViewHarness h;
    auto emitter = h.addElement<game::Emitter>(128, 96, 40, 0.0, 0.1, 3, Space::RED);
    auto view = std::dynamic_pointer_cast<game::EmitterBody>(h.showView(emitter));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->filter(), view->tintFilter());  // on the whole view
    EXPECT_EQ(view->blendMode(), "add");
    // A copy, not a reference: the view's matrix changes with each colour below, and this one must
    // keep the tint from construction for the final comparison.
    const std::vector<double> red = view->tintFilter()->matrix();

    struct Case {
        std::uint32_t color;
        std::array<double, 3> min;  // lowest and highest value of each channel
        std::array<double, 3> max;
    };
    // Ranges apply after clamping. For red, adding 0.5 to the picture's 0.067 gives 0.567, inside
    // 0.55 to 0.6, while the red channel stays clamped at 1. Where lowest and highest are equal,
    // the value is pinned apart from the rounding slack.
    const Case cases[] = {
        {Space::RED, {1, 0.55, 0.55}, {1, 0.6, 0.6}},  // half-way lifted
        {Space::GREEN, {0.5, 0.95, 0.15}, {0.6, 1, 0.25}},
        {Space::BLUE, {0.65, 0.85, 1}, {0.75, 0.95, 1}},
        {Space::WHITE, {1, 1, 1}, {1, 1, 1}},  // colourless, fully brightened
        {0x123456, {1, 0x11 / 255.0, 0x11 / 255.0}, {1, 0x11 / 255.0, 0x11 / 255.0}},  // untinted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        emitter->color = c.color;
        view->update();
        const std::array<double, 3> out = tintOfRed(view->tintFilter()->matrix());
        for (int ch = 0; ch < 3; ++ch) {
            SCOPED_TRACE(ch);
            EXPECT_GE(out[ch], c.min[ch] - 1e-9);
            EXPECT_LE(out[ch], c.max[ch] + 1e-9);
        }
    }
    // Going through blue forces a real change of colour. The red tint must then equal the one from
    // construction exactly, so it cannot depend on the colours shown before.
    emitter->color = Space::BLUE;
    view->update();
    emitter->color = Space::RED;
    view->update();
    EXPECT_EQ(view->tintFilter()->matrix(), red);
}

TEST(TintedBodies, BarsAreThickAndTheFilterHasNoStripes) {
    test_support::ViewHarness h;
    const double T = game::ReferenceSizes::current().textButtonHeight;
    auto lumi = h.addElement<game::Luminophore>(60, 60, 30, 0.0, Space::GREEN);
    auto filter = h.addElement<game::ColorFilter>(120, 60, 30, 0.0, Space::GREEN);
    auto emitter = h.addElement<game::Emitter>(180, 60, 30, 0.0, 0.1, 3, Space::GREEN);
    auto lumiView = std::dynamic_pointer_cast<game::LuminophoreBody>(h.showView(lumi));
    auto filterView = std::dynamic_pointer_cast<game::ColorFilterBody>(h.showView(filter));
    auto emitterView = std::dynamic_pointer_cast<game::EmitterBody>(h.showView(emitter));
    ASSERT_TRUE(lumiView && filterView && emitterView);
    // Borrowed pointers; the three views above keep the segments alive until the end of the test.
    const game::Segment* segments[] = {lumiView->drawing().get(), filterView->drawing().get(),
                                       emitterView->drawing().get()};
    for (const game::Segment* s : segments) {
        EXPECT_NEAR(s->bodyImage()->height(), 1.2 * T, 1e-9);
        EXPECT_NEAR(s->leftTip()->height(), 1.2 * T, 1e-9);
        EXPECT_EQ(s->bodyImage()->texture(), game::AtlasTextures::getTexture("lumi_bar"));
        EXPECT_EQ(s->leftTip()->texture(), game::AtlasTextures::getTexture("lumi_bar_tip"));
    }
    // This has to stop the test on failure, since the next line reads through the pointer.
    ASSERT_NE(lumiView->drawing()->overlayImage(), nullptr);
    EXPECT_EQ(lumiView->drawing()->overlayImage()->texture(), game::AtlasTextures::getTexture("bars_luminophore"));
    EXPECT_EQ(filterView->drawing()->overlayImage(), nullptr);
    // The child count catches an extra picture that overlayImage() would not report.
    EXPECT_EQ(filterView->drawing()->numChildren(), 3);
    EXPECT_EQ(emitterView->drawing()->overlayImage(), nullptr);
}

}  // namespace
