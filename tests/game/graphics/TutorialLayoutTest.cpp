#include "game/graphics/TutorialLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::TutorialLayout;

std::string stageName(double w, double h) { return std::to_string(int(w)) + "x" + std::to_string(int(h)); }

TEST(TutorialLayout, FrameOnEveryStageShape) {
    struct Case {
        double w, h;
        TutorialLayout::Frame frame;
    };
    const Case cases[] = {
        {1024, 768, {0, 0, 1024, 768}},     // 4:3, the design stage
        {1136, 640, {0, 0, 1136, 640}},     // a wide phone, a little under 16:9
        {1920, 1080, {0, 0, 1920, 1080}},   // 16:9, the widest whole frame
        {2560, 1080, {320, 0, 1920, 1080}},  // 21:9: the centred 16:9 part
        {768, 1024, {0, 448, 768, 576}},    // 3:4: the design area's height on the bottom edge
        {600, 1024, {0, 574, 600, 450}},
        {540, 960, {0, 555, 540, 405}},     // 9:16
        {1080, 1920, {0, 1110, 1080, 810}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(stageName(c.w, c.h));
        const TutorialLayout::Frame f = TutorialLayout::frame(c.w, c.h);
        EXPECT_DOUBLE_EQ(f.left, c.frame.left);
        EXPECT_DOUBLE_EQ(f.top, c.frame.top);
        EXPECT_DOUBLE_EQ(f.width, c.frame.width);
        EXPECT_DOUBLE_EQ(f.height, c.frame.height);
    }
}

// Every picture's corners at rest on a W x H stage, with the box at both of
// its margins.
std::vector<TutorialLayout::Quad> pictures(double W, double H) {
    std::vector<TutorialLayout::Quad> quads = {TutorialLayout::guideBody(1, W, H), TutorialLayout::guideBody(2, W, H)};
    for (int pose = 0; pose <= 4; ++pose) quads.push_back(TutorialLayout::guideHand(pose, W, H));
    for (int margin : {TutorialLayout::marginBottom(W, H), TutorialLayout::firstLevelMarginBottom(W, H)}) {
        quads.push_back(TutorialLayout::speechBox(1, W, H, margin));
        quads.push_back(TutorialLayout::speechBox(2, W, H, margin));
    }
    return quads;
}

// The levels are proved clear of the tutorial on 4:3 and 16:9 stages. A
// portrait stage shows the 4:3 field of a stage as wide as itself, moved
// down by half its spare height, and the tutorial of that 4:3 stage moved
// down by all of it, onto the bottom edge: so it covers less of the field
// than on the 4:3 stage. A 21:9 stage shows the 16:9 stage's field and
// tutorial both moved across to its centre.
TEST(TutorialLayout, PortraitAndWideStagesCoverNoMoreOfTheFieldThanTheProvedShapes) {
    struct Case {
        double w, h;    // the stage
        double pw, ph;  // the proved stage whose tutorial it shows
        double dx, dy;  // moved by this much
    };
    const Case cases[] = {
        {768, 1024, 768, 576, 0, 448},
        {600, 1024, 600, 450, 0, 574},
        {540, 960, 540, 405, 0, 555},
        {1080, 1920, 1080, 810, 0, 1110},
        {2560, 1080, 1920, 1080, 320, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(stageName(c.w, c.h));
        const std::vector<TutorialLayout::Quad> shown = pictures(c.w, c.h);
        const std::vector<TutorialLayout::Quad> proved = pictures(c.pw, c.ph);
        ASSERT_EQ(shown.size(), proved.size());
        for (std::size_t q = 0; q < shown.size(); ++q) {
            SCOPED_TRACE(q);
            for (std::size_t i = 0; i < shown[q].size(); ++i) {
                // Whole points: the guides' x and the box's margins are whole.
                EXPECT_NEAR(shown[q][i].x, proved[q][i].x + c.dx, 1e-6);
                EXPECT_NEAR(shown[q][i].y, proved[q][i].y + c.dy, 1e-6);
            }
        }
    }
}

}  // namespace
