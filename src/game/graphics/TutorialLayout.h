#pragma once

#include "platform/geom/Point.h"

#include <array>

namespace game {

// Where the first pack's tutorial puts its two guides and its speech box.
// The tutorial (ui/tutorial) builds and places them by these numbers; they
// live here, below the screens, so that the level tools keep the first
// pack's elements, handles and beams out from under the guides and the box
// with the very same numbers.
//
// W and H are the stage width and height in points. Picture sizes and
// offsets are pixels of the atlas pictures. Guide 1 (the professor) stands on
// the right and has two hands behind his body, a resting one and a pointing
// one; guide 2 (Sofia) stands on the left and has none.
//
// Everything is laid out in a frame of the stage (frame()): sizes and
// heights are shares of its height, places across it shares of its width.
// From 4:3 to 16:9 the frame is the whole stage. A wider stage (21:9) keeps
// the tutorial in its centred 16:9 part, where the levels' 4:3 design area
// lies as on a 16:9 stage, so the box does not grow over the field with the
// stage's width. A narrower (portrait) stage fits the design area to its
// width with empty bands above and below (DesignArea); there the frame is
// the design area's width and height standing on the stage's bottom edge,
// so the guides and the box keep their 4:3 size to the play field and slide
// down into the lower band, which leaves more of the field in view than on
// a 4:3 stage.
class TutorialLayout {
public:
    static constexpr int LEVELS = 18;
    // Per level of the first pack: 1 = the left guide (id 2) speaks, 0 = the right one (id 1).
    static constexpr std::array<int, LEVELS> LEFT_SPEAKS = {0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0};
    // Per level: the speaker's hand pose (0 resting, 1 to 4 pointing ever higher).
    static constexpr std::array<int, LEVELS> HAND_POSES = {4, 0, 0, 0, 0, 4, 3, 0, 0, 0, 0, 0, 2, 0, 1, 0, 1, 0};

    // How a guide stands.
    struct Guide {
        double heightShare;   // of the frame's height: the guide's height with all its pictures
        double pivotX;        // the feet, picture pixels
        double pivotY;
        double shownWidths;   // while speaking: this many of its widths in from its edge
        double hiddenWidths;  // while silent: this many of its widths out beyond its edge
    };
    static constexpr Guide PROFESSOR = {0.82, 160, 1075, 0.67, 1.3};
    static constexpr Guide SOFIA = {0.9, 275, 1256, 0.56, 1.2};
    static constexpr double FEET_Y_SHARE = 0.92;  // of the frame's height, down from its top
    static constexpr double WIDE_RATIO = 0.6;     // the frame's height over its width below this: a wide screen
    // Of the frame's width: on a wide screen the guides stand this much further in.
    static constexpr double WIDE_SIDE_SHARE = 0.06;
    // The widest frame: 16:9, width over height.
    static constexpr double WIDEST_FRAME_WIDTH = 16;
    static constexpr double WIDEST_FRAME_HEIGHT = 9;

    // The professor's hands: the resting one's top-left corner, and the
    // pointing one's turn about its top-left corner and where that corner
    // goes, for poses 1 to 4 (negative degrees turn counter-clockwise on screen).
    struct Offset {
        double x;
        double y;
    };
    static constexpr Offset RESTING_HAND = {-44, 488};
    struct HandPose {
        double degrees;
        double x;
        double y;
    };
    static constexpr std::array<HandPose, 4> POINTING_POSES = {{
        {-40, -290, 513},
        {-35, -290, 470},
        {-30, -290, 400},
        {-20, -285, 350},
    }};

    // The speech box: its picture scaled to BOX_WIDTH_SHARE of the frame's
    // width, anchored at its bottom centre, that centre at BOX_X_SHARE_* of
    // the frame's width and marginBottom above the stage's bottom edge. The
    // text takes the centred TEXT_WIDTH_SHARE of the picture's width and
    // TEXT_HEIGHT_SHARE of its height from its bottom edge.
    static constexpr double BOX_WIDTH_SHARE = 0.65;
    static constexpr double BOX_X_SHARE_RIGHT_SPEAKS = 0.34;  // on the left while guide 1 speaks
    static constexpr double BOX_X_SHARE_LEFT_SPEAKS = 0.65;   // on the right, mirrored, while guide 2 speaks
    static constexpr double MARGIN_SHARE = 0.02;              // of the frame's height
    // Level 0's dialogue keeps the box above PROCEED and SKIP TUTORIAL, which
    // stand in the strip below it.
    static constexpr double FIRST_LEVEL_MARGIN_SHARE = 0.075;  // of the frame's height
    static constexpr double TEXT_WIDTH_SHARE = 0.95;
    static constexpr double TEXT_HEIGHT_SHARE = 0.9;
    // Level 0's SKIP TUTORIAL and PROCEED: their left edges, across the frame.
    static constexpr double SKIP_X_SHARE = 0.34;
    static constexpr double PROCEED_X_SHARE = 0.72;

    // The sizes of the atlas pictures (pixels). The tutorial measures its
    // pictures; these are for the tools, and a test holds them to the atlas.
    struct Picture {
        double width;
        double height;
    };
    static constexpr Picture PROFESSOR_PICTURE = {320, 1075};
    static constexpr Picture RESTING_HAND_PICTURE = {110, 250};
    static constexpr Picture POINTING_HAND_PICTURE = {440, 90};
    static constexpr Picture SOFIA_PICTURE = {550, 1256};
    static constexpr Picture BOX_PICTURE = {820, 300};

    // The part of the stage the tutorial is laid out in (points); its
    // bottom edge is the stage's.
    struct Frame {
        double left;
        double top;
        double width;
        double height;
    };
    [[nodiscard]] static Frame frame(double W, double H);
    // The stage x that lies `share` of the frame's width in from its left edge.
    [[nodiscard]] static double acrossFrame(double share, double W, double H);

    [[nodiscard]] static const Guide& guide(int id);
    // The guide's scale from its height with all its pictures (picture pixels).
    [[nodiscard]] static double guideScale(int id, double pictureHeight, double W, double H);
    [[nodiscard]] static bool wideScreen(double W, double H);
    // x of the guide's feet while speaking (in from the frame's edge) and
    // while silent (out beyond the stage's edge), from its width on the stage.
    [[nodiscard]] static int shownX(int id, double guideWidth, double W, double H);
    [[nodiscard]] static int hiddenX(int id, double guideWidth, double W);
    [[nodiscard]] static double feetY(double W, double H);
    // The box's width, and its centre x while guide `characterID` speaks (1,
    // or any other value for guide 2).
    [[nodiscard]] static double boxWidth(double W, double H);
    [[nodiscard]] static int boxX(int characterID, double W, double H);
    // The box's bottom edge this far above the stage's bottom edge (points).
    [[nodiscard]] static int marginBottom(double W, double H);
    [[nodiscard]] static int firstLevelMarginBottom(double W, double H);

    // Where the pictures stand on a W x H stage at rest (a guide fully in and
    // upright, the box up): the four corners of each picture's rectangle, in
    // order around it, in stage points.
    using Quad = std::array<platform::Point, 4>;
    [[nodiscard]] static Quad guideBody(int id, double W, double H);
    // The professor's visible hand in a pose (0 resting, 1 to 4 pointing).
    [[nodiscard]] static Quad guideHand(int pose, double W, double H);
    [[nodiscard]] static Quad speechBox(int characterID, double W, double H, int marginBottom);
};

}  // namespace game
