/*
 * Computes where the tutorial's guides, their hands and the speech box stand on a stage of W by H
 * points. frame() chooses the rectangle that most sizes and places are shares of; guideScale(),
 * shownX() and feetY() build on it, and onStage() combines them to carry picture corners to the
 * stage. No state is kept, so equal arguments give equal results.
 */
#include "game/graphics/TutorialLayout.h"

#include "game/DesignArea.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game {

namespace {

using Quad = TutorialLayout::Quad;

// A picture's rectangle at (x, y) of its guide, turned by `degrees` about
// that corner, in picture pixels.
Quad pictureCorners(double x, double y, TutorialLayout::Picture p, double degrees = 0) {
    // With y growing downwards, positive degrees turn clockwise. The corners run from the given
    // one along the width, then down the height: a 10 by 4 picture at the origin turned by 90
    // degrees gives (0, 0), (0, 10), (-4, 10), (-4, 0).
    const double a = degrees * std::numbers::pi / 180.0;
    const platform::Point along = {std::cos(a), std::sin(a)};
    const platform::Point down = {-std::sin(a), std::cos(a)};
    return {{{x, y},
             {x + p.width * along.x, y + p.width * along.y},
             {x + p.width * along.x + p.height * down.x, y + p.width * along.y + p.height * down.y},
             {x + p.height * down.x, y + p.height * down.y}}};
}

// The guide's own bounds at scale 1 (picture pixels), as the engine measures
// them: every picture counts, also a hidden hand. Until a pose turns it, the
// pointing hand lies unturned at the guide's origin.
struct Extent {
    double left, top, right, bottom;
};
Extent guideExtent(int id) {
    // Every id except 1 is treated as the guide that consists of a single picture.
    if (id != 1) return {0, 0, TutorialLayout::SOFIA_PICTURE.width, TutorialLayout::SOFIA_PICTURE.height};
    const auto& body = TutorialLayout::PROFESSOR_PICTURE;
    const auto& rest = TutorialLayout::RESTING_HAND;
    const auto& resting = TutorialLayout::RESTING_HAND_PICTURE;
    const auto& pointing = TutorialLayout::POINTING_HAND_PICTURE;
    // The box around body and both hands. The zeros stand for the body's own corner, so a hand at
    // negative x widens the box: with rest.x at -20 and a right edge of 300 the width is 320.
    return {std::min(0.0, rest.x), std::min(0.0, rest.y),
            std::max({body.width, rest.x + resting.width, pointing.width}),
            std::max({body.height, rest.y + resting.height, pointing.height})};
}

// Picture pixels of guide `id` to stage points, the guide at rest.
Quad onStage(int id, const Quad& corners, double W, double H) {
    const Extent e = guideExtent(id);
    // Scale and x come from the whole extent, hands included, not from the picture being placed;
    // otherwise body and hand would be laid out differently.
    const double scale = TutorialLayout::guideScale(id, e.bottom - e.top, W, H);
    const TutorialLayout::Guide& g = TutorialLayout::guide(id);
    const double x = TutorialLayout::shownX(id, (e.right - e.left) * scale, W, H);
    const double y = TutorialLayout::feetY(W, H);
    Quad result;
    // Corners are measured from the pivot, which itself lands on (x, y). With a pivotY of 400 and
    // a scale of 0.5, a corner at y 0 ends up 200 points above the feet line.
    for (std::size_t i = 0; i < corners.size(); ++i)
        result[i] = {x + (corners[i].x - g.pivotX) * scale, y + (corners[i].y - g.pivotY) * scale};
    return result;
}

}  // namespace

TutorialLayout::Frame TutorialLayout::frame(double W, double H) {
    if (DesignArea::fitsToWidth(W, H)) {
        const double height = DesignArea::of(W, H).height;
        // The frame sits at the bottom of the stage here, so spare height is left above it.
        return {0.0, H - height, W, height};
    }
    // Compares W / H with the widest allowed ratio by cross-multiplying. Up to that ratio the
    // frame is the whole stage; beyond it the frame is narrowed and centred, so a 1600 wide frame
    // on a 2000 wide stage starts at 200.
    if (W * WIDEST_FRAME_HEIGHT <= H * WIDEST_FRAME_WIDTH) return {0.0, 0.0, W, H};
    const double width = H * WIDEST_FRAME_WIDTH / WIDEST_FRAME_HEIGHT;
    return {(W - width) / 2, 0.0, width, H};
}

double TutorialLayout::acrossFrame(double share, double W, double H) {
    const Frame f = frame(W, H);
    // A share of 0 is the frame's left edge and 1 its right: 0.25 of a 1600 wide frame starting at
    // 200 gives 600.
    return f.left + f.width * share;
}

const TutorialLayout::Guide& TutorialLayout::guide(int id) { return id == 1 ? PROFESSOR : SOFIA; }

double TutorialLayout::guideScale(int id, double pictureHeight, double W, double H) {
    // pictureHeight must not be zero. A frame height of 800, a share of 0.5 and a picture 1000
    // high give a scale of 0.4.
    return frame(W, H).height * guide(id).heightShare / pictureHeight;
}

bool TutorialLayout::wideScreen(double W, double H) {
    const Frame f = frame(W, H);
    // Judged on the frame, not the stage, so extra stage width beyond the widest frame has no
    // influence.
    return f.height / f.width < WIDE_RATIO;
}

int TutorialLayout::shownX(int id, double guideWidth, double W, double H) {
    const Frame f = frame(W, H);
    // On wide screens this moves both guides inwards, guide 1 to the left and the other to the
    // right. The result is the x of the guide's pivot, cut to whole points.
    const double side = wideScreen(W, H) ? f.width * WIDE_SIDE_SHARE : 0.0;
    if (id == 1) return static_cast<int>(f.left + f.width - guideWidth * PROFESSOR.shownWidths - side);
    return static_cast<int>(f.left + guideWidth * SOFIA.shownWidths + side);
}

int TutorialLayout::hiddenX(int id, double guideWidth, double W) {
    // Measured from the stage edge, unlike shownX(), because the frame can be narrower than the
    // stage.
    if (id == 1) return static_cast<int>(W + guideWidth * PROFESSOR.hiddenWidths);
    return static_cast<int>(-guideWidth * SOFIA.hiddenWidths);
}

double TutorialLayout::feetY(double W, double H) {
    const Frame f = frame(W, H);
    return f.top + f.height * FEET_Y_SHARE;
}

double TutorialLayout::boxWidth(double W, double H) { return frame(W, H).width * BOX_WIDTH_SHARE; }

int TutorialLayout::boxX(int characterID, double W, double H) {
    // This is the centre of the box, not its left edge; speechBox() extends half a width to either
    // side.
    return static_cast<int>(
        acrossFrame(characterID == 1 ? BOX_X_SHARE_RIGHT_SPEAKS : BOX_X_SHARE_LEFT_SPEAKS, W, H));
}

int TutorialLayout::marginBottom(double W, double H) { return static_cast<int>(frame(W, H).height * MARGIN_SHARE); }

int TutorialLayout::firstLevelMarginBottom(double W, double H) {
    return static_cast<int>(frame(W, H).height * FIRST_LEVEL_MARGIN_SHARE);
}

TutorialLayout::Quad TutorialLayout::guideBody(int id, double W, double H) {
    return onStage(id, pictureCorners(0, 0, id == 1 ? PROFESSOR_PICTURE : SOFIA_PICTURE), W, H);
}

TutorialLayout::Quad TutorialLayout::guideHand(int pose, double W, double H) {
    // Poses count from 1, so pose 1 reads entry 0. Zero, negative and too large numbers give the
    // resting hand instead of reading outside the table.
    if (pose < 1 || pose > static_cast<int>(POINTING_POSES.size()))
        return onStage(1, pictureCorners(RESTING_HAND.x, RESTING_HAND.y, RESTING_HAND_PICTURE), W, H);
    const HandPose& p = POINTING_POSES[static_cast<std::size_t>(pose - 1)];
    return onStage(1, pictureCorners(p.x, p.y, POINTING_HAND_PICTURE, p.degrees), W, H);
}

TutorialLayout::Quad TutorialLayout::speechBox(int characterID, double W, double H, int margin) {
    // One scale for both directions keeps the picture's proportions: a 500 by 200 picture shown
    // 250 wide becomes 100 high.
    const double scale = boxWidth(W, H) / BOX_PICTURE.width;
    const double halfWidth = BOX_PICTURE.width / 2 * scale;
    const double x = boxX(characterID, W, H);
    // The margin counts up from the stage's bottom edge: H 800 and margin 50 put the bottom at
    // 750, and a box 100 high then starts at 650.
    const double bottom = H - margin;
    const double top = bottom - BOX_PICTURE.height * scale;
    return {{{x - halfWidth, top}, {x + halfWidth, top}, {x + halfWidth, bottom}, {x - halfWidth, bottom}}};
}

}  // namespace game
