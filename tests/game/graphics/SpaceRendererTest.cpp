#include "game/graphics/SpaceRenderer.h"

#include "engine/display/BlendMode.h"
#include "engine/display/Image.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/RenderTexture.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureSmoothing.h"
#include "game/GameServices.h"
#include "game/Photon.h"
#include "game/PhotonSprite.h"
#include "game/graphics/EnginePhoton.h"
#include "game/levelpacks/LevelMan.h"
#include "support/PixelCompare.h"
#include "support/ViewHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using game::EnginePhoton;
using game::Space;
using game::SpaceRenderer;

class PhotonRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::ViewHarness::Options options;
        options.width = 128;
        options.height = 96;
        harness = std::make_unique<test_support::ViewHarness>(options);
        renderer = harness->addPhotonRenderer();
    }
    void TearDown() override {
        renderer.reset();
        harness.reset();
    }
    // A photon with its sprite, as an emitter makes it.
    game::Photon& shoot(double x, double y, double a, double s, std::uint32_t c) {
        game::Photon& p = harness->space().createPhoton(x, y, a, s, c);
        game::GameServices::addPhotonSprite(p);
        return p;
    }
    static EnginePhoton& spriteOf(const game::Photon& p) { return dynamic_cast<EnginePhoton&>(*p.sprite); }
    // The green channel of the displayed frame at a stage point.
    int greenAt(const platform::BitmapData& frame, int x, int y) {
        return static_cast<int>((frame.getPixel32(x, y) >> 8) & 0xFF);
    }
    // Steps one frame with the trail texture itself drawn over everything,
    // every texel as stored (premultiplied colour and alpha) on 2 x 2 pixels.
    const platform::BitmapData& frameOfTrails() {
        auto image = std::make_shared<engine::Image>(renderer->trails());
        image->setBlendMode(engine::BlendMode::NONE);
        image->setSmoothing(engine::TextureSmoothing::NONE);
        harness->root().addChild(image);
        const platform::BitmapData& frame = harness->renderFrame();
        image->removeFromParent(true);
        return frame;
    }
    // Pixels of the frame in the rows [top, bottom) that are not 0 in every channel, alpha too.
    static int litPixels(const platform::BitmapData& frame, int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < frame.width(); ++x) count += frame.getPixel32(x, y) != 0 ? 1 : 0;
        }
        return count;
    }

    std::unique_ptr<test_support::ViewHarness> harness;
    std::shared_ptr<SpaceRenderer> renderer;
};

TEST_F(PhotonRenderer, ColourPicksOneOfFourTexturesAndFollowsChanges) {
    struct Case {
        std::uint32_t color;
        const std::shared_ptr<engine::Texture>* texture;
    };
    const Case kCases[] = {
        {Space::BLUE, &SpaceRenderer::blueTex},   {Space::GREEN, &SpaceRenderer::greenTex},
        {Space::RED, &SpaceRenderer::redTex},     {Space::WHITE, &SpaceRenderer::whiteTex},
        {0x123456, &SpaceRenderer::whiteTex},     {0xFF1112, &SpaceRenderer::whiteTex},
    };
    ASSERT_NE(SpaceRenderer::redTex, nullptr);
    EXPECT_NE(SpaceRenderer::redTex, SpaceRenderer::whiteTex);
    for (const Case& c : kCases) {
        SCOPED_TRACE(test_support::colorText(c.color));
        EXPECT_EQ(EnginePhoton::textureFor(c.color), *c.texture);
        // Born in another colour, then recoloured on the next update.
        game::Photon& p = shoot(40, 40, 0, 1, c.color == Space::GREEN ? Space::RED : Space::GREEN);
        p.c = c.color;
        renderer->update();
        EXPECT_EQ(spriteOf(p).texture(), *c.texture);
        EXPECT_EQ(spriteOf(p).cachedColor(), c.color);
        EXPECT_EQ(spriteOf(p).blendMode(), "add");
    }
}

TEST_F(PhotonRenderer, FastDotsStretchAlongTheirFlightSlowOnesKeepTheirTurn) {
    struct Case {
        double speed;
        double angle;
        double scaleX;
        double rotation;  // expected after the update, starting from 0.5
    };
    const Case kCases[] = {
        {0.0, 1.0, 1.0, 0.5},  {2.0, 1.0, 1.0, 0.5},  {4.0, 1.0, 1.0, 0.5},  // at 4 and below: kept
        {4.5, 1.0, 3.25, 1.0}, {8.0, -2.0, 5.0, -2.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.speed);
        game::Photon& p = shoot(60, 50, c.angle, c.speed, Space::WHITE);
        EnginePhoton& sprite = spriteOf(p);
        sprite.setRotation(0.5);
        sprite.setScaleX(7);
        renderer->update();
        EXPECT_DOUBLE_EQ(sprite.scaleX(), c.scaleX);
        EXPECT_DOUBLE_EQ(sprite.scaleY(), 1.0);
        EXPECT_NEAR(sprite.rotation(), c.rotation, 1e-12);
        EXPECT_DOUBLE_EQ(sprite.x(), p.x);
        EXPECT_DOUBLE_EQ(sprite.y(), p.y);
        EXPECT_DOUBLE_EQ(sprite.pivotX(), sprite.texture()->width() / 2);
    }
}

TEST_F(PhotonRenderer, RemovingASpriteThatWasNeverAddedDoesNothing) {
    game::Photon& kept = shoot(30, 30, 0, 1, Space::RED);
    game::Photon& bare = harness->space().createPhoton(50, 50, 0, 1, Space::RED);  // no sprite
    game::PhotonSprite foreign;
    game::Photon& stranger = harness->space().createPhoton(70, 50, 0, 1, Space::RED);
    stranger.sprite = &foreign;
    ASSERT_EQ(renderer->spriteCount(), 1u);

    renderer->removePhotonSprite(bare);
    renderer->removePhotonSprite(stranger);
    EXPECT_EQ(bare.sprite, nullptr);
    EXPECT_EQ(stranger.sprite, &foreign);
    EXPECT_EQ(renderer->spriteCount(), 1u);
    renderer->update();  // neither is drawn nor touched

    renderer->removePhotonSprite(kept);
    EXPECT_EQ(kept.sprite, nullptr);
    EXPECT_EQ(renderer->spriteCount(), 0u);
    renderer->removePhotonSprite(kept);  // twice: nothing more
    EXPECT_EQ(renderer->spriteCount(), 0u);
    stranger.sprite = nullptr;
}

TEST_F(PhotonRenderer, TheWorldsFlushReleasesTheSpritesOfRemovedPhotons) {
    harness->startGameStep();
    shoot(30, 30, 0, 1, Space::RED);
    game::Photon& doomed = shoot(40, 30, 0, 1, Space::BLUE);
    shoot(50, 30, 0, 1, Space::GREEN);
    doomed.destroy();
    harness->engine().step();
    EXPECT_EQ(renderer->spriteCount(), 2u);
    EXPECT_EQ(harness->space().photons().size(), 2u);
}

// The trail texture, read back through the displayed frame: a still dot
// settles, and once it is gone every frame darkens the trail by 0.93 twice
// (two veils) and takes one level off (the floor step), down to nothing.
TEST_F(PhotonRenderer, TrailsSettleUnderAStillDotAndFadeByTwoVeilsAndAFloorStepPerFrame) {
    harness->startGameStep();
    game::Photon& dot = shoot(64, 48, 0, 0, Space::GREEN);
    harness->engine().step(90);
    const platform::BitmapData settled = harness->renderFrame();
    const platform::BitmapData next = harness->renderFrame();
    // Sample a ring just off the dot's centre, where it is not saturated.
    std::vector<std::pair<int, int>> samples;
    for (int x = 54; x <= 74; ++x) {
        const int g = greenAt(settled, x, 48);
        EXPECT_NEAR(greenAt(next, x, 48), g, 1) << "x " << x;
        if (g > 40 && g < 250) samples.emplace_back(x, 48);
    }
    ASSERT_FALSE(samples.empty()) << "the dot left no unsaturated glow";

    dot.destroy();
    harness->renderFrame();  // the flush removes the dot; its last pass is gone from here on
    const double perFrame = std::pow(1.0 - SpaceRenderer::VEIL_ALPHA, 2);
    std::vector<int> level;
    for (auto [x, y] : samples) level.push_back(greenAt(harness->engine().lastFrame(), x, y));
    for (int frame = 0; frame < 40; ++frame) {
        const platform::BitmapData& image = harness->renderFrame();
        for (std::size_t i = 0; i < samples.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << " x " << samples[i].first);
            const int now = greenAt(image, samples[i].first, samples[i].second);
            const double expected = level[i] * perFrame - 1;
            if (expected >= 10) {
                EXPECT_NEAR(now, expected, 2.5);
            } else {
                EXPECT_LE(now, level[i]);  // near the end: never brighter
            }
            level[i] = now;
        }
    }
    for (int v : level) EXPECT_EQ(v, 0);  // faded to nothing
}

// Once its light is gone a trail fades to exactly nothing, every texel of the
// trail texture 0 (alpha too), within two seconds; yet it fades, it is not
// cut. A bright still dot and a fast one that leaves the field.
TEST_F(PhotonRenderer, TrailsFadeToExactlyNothingWithinTwoSecondsOfTheirLight) {
    harness->startGameStep();
    game::Photon& still = shoot(64, 48, 0, 0, Space::WHITE);
    shoot(10, 20, 0.2, 3, Space::GREEN);
    harness->engine().step(90);
    const platform::BitmapData& lit = frameOfTrails();
    EXPECT_GT(lit.getPixel32(64, 48) & 0xFF, 200u);
    ASSERT_GT(litPixels(lit, 0, lit.height()), 100);

    still.destroy();
    int frames = 0;
    int litAfterAQuarterSecond = 0;
    while (litPixels(frameOfTrails(), 0, 96) > 0 && frames < 200) {
        if (++frames == 15) litAfterAQuarterSecond = litPixels(harness->engine().lastFrame(), 0, 96);
    }
    EXPECT_LE(frames, 120);
    EXPECT_GT(litAfterAQuarterSecond, 0);
    for (int frame = 0; frame < 10; ++frame) EXPECT_EQ(litPixels(frameOfTrails(), 0, 96), 0);
}

// Clearing empties the trail texture at once, and a pass waiting to be drawn
// goes with it: only what is drawn after the clear shows.
TEST_F(PhotonRenderer, ClearingEmptiesTheTrailsAndDropsTheWaitingPass) {
    shoot(64, 48, 0, 0, Space::RED);
    for (int i = 0; i < 20; ++i) renderer->update();
    ASSERT_GT(litPixels(frameOfTrails(), 0, 96), 0);

    renderer->update();  // a pass now waits
    renderer->clearTrails();
    EXPECT_EQ(litPixels(frameOfTrails(), 0, 96), 0);
    EXPECT_EQ(renderer->spriteCount(), 1u);  // the dot stays
    renderer->update();
    renderer->update();
    EXPECT_GT(litPixels(frameOfTrails(), 0, 96), 0);  // and is drawn again
}

// A level change starts from an empty trail picture: nothing of the level
// before remains (its beam crossed the upper half, the new one crosses the
// lower half), and the new level's light is drawn from there.
TEST_F(PhotonRenderer, LevelChangeLeavesNothingOfThePreviousLevel) {
    const auto level = [](double y) {
        return std::string(R"({"optics": [{"partClassName": "Emitter", "x": 0.05, "y": )") + std::to_string(y) +
               R"(, "radius": 0.01, "angle": -1.570796, "spread": 0, "speed": 4, "color": 16716049, "flux": 2}]})";
    };
    harness->startGameStep();
    game::LevelMan::loadFromString(level(0.25));
    harness->engine().step(60);
    const platform::BitmapData& first = frameOfTrails();
    ASSERT_GT(litPixels(first, 0, 48), 50) << "the first level's beam is not in the upper half";
    ASSERT_EQ(litPixels(first, 48, 96), 0);

    game::LevelMan::loadFromString(level(0.75));
    EXPECT_EQ(litPixels(frameOfTrails(), 0, 48), 0);
    harness->engine().step(60);
    const platform::BitmapData& second = frameOfTrails();
    EXPECT_EQ(litPixels(second, 0, 48), 0);
    EXPECT_GT(litPixels(second, 48, 96), 50);
}

// The trail texture never asks the GPU for more than its largest texture
// side (2048 pixels here): on a stage beyond twice that it is made at the
// highest resolution that fits.
TEST(PhotonRendererStage, TrailTextureFitsTheLargestTextureSide) {
    struct Case {
        int stageWidth;
        double scale;
    };
    // Pixel sides are truncated: 4097 points at half scale are 2048 pixels.
    const Case cases[] = {{128, 0.5}, {4097, 0.5}, {4098, 2048.0 / 4098}, {6000, 2048.0 / 6000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stageWidth);
        test_support::ViewHarness::Options options;
        options.width = 128;
        options.height = 96;
        test_support::ViewHarness harness(options);
        harness.engine().stage().setStageWidth(c.stageWidth);
        std::shared_ptr<SpaceRenderer> renderer = harness.addPhotonRenderer();
        harness.startGameStep();
        EXPECT_NO_THROW(harness.renderFrame());
        const engine::ConcreteTexture* root = renderer->trails()->root();
        EXPECT_DOUBLE_EQ(renderer->trails()->scale(), c.scale);
        EXPECT_LE(root->nativeWidth(), 2048);
        EXPECT_GT(root->width(), c.stageWidth - 1 / c.scale);  // covers the stage but for a fraction of a pixel
    }
}

// Both passes of a frame go into the trail texture as one bundle; the
// pictures are exactly those of drawing each pass on its own (reading
// trails() between the two updates forces that). Covers dots that fly and
// stretch, dots that leave the field, a dot released while the first pass
// waits (it lingers for that pass) and frames with the world's pass only.
TEST_F(PhotonRenderer, PassesDrawnTogetherMatchPassesDrawnApart) {
    std::vector<platform::BitmapData> frames[2];
    for (int apart = 0; apart < 2; ++apart) {
        SCOPED_TRACE(apart);
        TearDown();
        SetUp();
        shoot(20, 20, 0.3, 2, Space::RED);
        shoot(64, 48, 2.0, 6, Space::GREEN);  // fast: stretched and turned
        shoot(120, 50, 0, 3, Space::BLUE);    // leaves the field on the right
        shoot(100, 90, 1.2, 1, Space::WHITE); // leaves at the bottom
        shoot(40, 60, 0, 0, Space::GREEN);  // still; its sprite is released at frame 12
        for (int frame = 0; frame < 40; ++frame) {
            harness->space().update();  // the world's pass
            if (apart == 1) (void)renderer->trails();
            // As the world's closing flush would, between the two passes.
            if (frame == 12) {
                // Found again by place: removals move photons within the list.
                game::PhotonList& photons = harness->space().photons();
                for (std::uint32_t i = 0; i < photons.size(); ++i) {
                    if (photons[i].x == 40 && photons[i].y == 60) renderer->removePhotonSprite(photons[i]);
                }
            }
            if (frame % 7 != 3) renderer->update();  // the game step's pass
            frames[apart].push_back(harness->renderFrame());
        }
        EXPECT_LT(renderer->spriteCount(), 4u);  // some dots did go
    }
    ASSERT_EQ(frames[0].size(), frames[1].size());
    for (std::size_t i = 0; i < frames[0].size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(test_support::imageNear(
            frames[0][i], [&](int x, int y) { return frames[1][i].getPixel32(x, y); }, 0));
    }
}

// The trail image is added over what lies below: the background shows
// unchanged where no light has been, and light adds to it where a dot is.
TEST_F(PhotonRenderer, TrailsAreAddedOverTheBackground) {
    harness->root().addChildAt(test_support::quadAt(0, 0, 128, 96, 0x404040), 0);
    harness->startGameStep();
    shoot(64, 48, 0, 0, Space::BLUE);
    harness->engine().step(60);
    const platform::BitmapData& frame = harness->renderFrame();
    EXPECT_TRUE(test_support::pixelNear(frame, 8, 8, 0xFF404040, 2));
    EXPECT_TRUE(test_support::pixelNear(frame, 120, 90, 0xFF404040, 2));
    EXPECT_GT(frame.getPixel32(64, 48) & 0xFF, 0x80u);  // blue light on the grey
    EXPECT_FALSE(renderer->touchable());
    EXPECT_EQ(renderer->numChildren(), 1);
}

}  // namespace
