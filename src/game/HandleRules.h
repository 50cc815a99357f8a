#pragma once

#include "platform/geom/Point.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace game {

// What a level's locks allow: how far the handles let a player move, turn
// and resize an element, which values its parameter handle steps through,
// and which drawn values the start-of-level scrambling takes. The handles
// (OpticController), the level manager, the scrambling (AbstractOpt) and the
// level tools that apply solutions and check documents all reckon with these
// functions, so that a tool proves what a player's finger can do.
//
// Lengths are stage pixels. `diag` is the unit of the elements' limits
// (Space::diag, DesignArea::limitsDiagonal): a lock circle's radius is a
// share of it, a diameter bound a share of a quarter of it.
struct HandleRules {
    // The scrambling moves an element at least this share of its lock
    // circle's radius (whole pixels), ...
    static constexpr double SCRAMBLE_LEAST_MOVE = 0.3;
    // ... resizes it by at least this share of its radius, ...
    static constexpr double SCRAMBLE_LEAST_RESIZE = 0.2;
    // ... and turns it by at least this share of maxDeltaRotation, read as
    // radians (not as units of pi, as the turn handle reads it).
    static constexpr double SCRAMBLE_LEAST_TURN = 0.4;

    // The radius (px) of a lock circle of `positionRadius` diagonals.
    [[nodiscard]] static double lockRadius(double diag, double positionRadius) { return diag * positionRadius; }
    // The radius (px) a diameter bound (minDiameter, maxDiameter) allows.
    [[nodiscard]] static double radiusLimit(double diag, double diameter) { return diag * diameter * 0.25; }

    // How far (whole px) the move handle keeps an element's centre from every
    // stage edge: the height of a text button (ReferenceSizes), truncated.
    // Not-a-number (no sizes in force) gives 0.
    [[nodiscard]] static double margin(double textButtonHeight);

    // Where the move handle puts an element the finger pulls to `wanted`:
    // whole pixels (truncated); pulled back along the line from the lock
    // circle's centre onto the circle when outside it (again whole pixels);
    // then at least `margin` from each edge of a stageWidth x stageHeight
    // stage, the margin winning over the circle.
    [[nodiscard]] static platform::Point clampMove(platform::Point wanted, platform::Point lockCentre,
                                                   double lockRadius, double stageWidth, double stageHeight,
                                                   double margin);

    // The angle (radians) the rotate handle gives a straight element turned
    // to `wanted`: at most maxDeltaRotation * pi either way from its
    // document angle, the difference taken once around the circle.
    [[nodiscard]] static double clampTurn(double wanted, double originalAngle, double maxDeltaRotation);

    // The radius (px) the scale handle gives for `wanted`: the maximum
    // first, then the minimum, which wins when the bounds cross.
    [[nodiscard]] static double clampRadius(double wanted, double diag, double minDiameter, double maxDiameter);

    // How far (radians) the finger on the rotate handle of an element of
    // class `className` stands ahead of the element's angle, seen from its
    // centre: a quarter turn on an "Emitter" (its handle stands out beside
    // the beam), none on other straight elements (their handle is end A).
    [[nodiscard]] static double turnHandleOffset(std::string_view className);

    // Whether the parameter handle of a range steps through four values:
    // when either bound is a number other than 0. Otherwise a tap leaves
    // the element's value as it is.
    [[nodiscard]] static bool parameterCycles(double min, double max);
    // The four values the parameter handle steps through, in tap order:
    // min, min + d, min + 2d and max, d being a third of max - min, so that
    // the first and last are the bounds exactly.
    [[nodiscard]] static std::array<double, 4> parameterSteps(double min, double max);

    // The photon colours a colour picker steps through, in tap order: red,
    // blue, green, white. "UI_ColorPicker3" offers the first three.
    [[nodiscard]] static const std::array<std::uint32_t, 4>& pickerColours();
    // How many of pickerColours() a parameter type offers: 3 for
    // "UI_ColorPicker3", 4 for "UI_ColorPicker4", 0 for any other type.
    [[nodiscard]] static int pickerColourCount(std::string_view type);

    // The scrambling's position draw from two uniform draws u1 (direction)
    // and u2 (distance, a share of the lock circle's radius).
    [[nodiscard]] static platform::Point scrambledPosition(platform::Point lockCentre, double diag,
                                                           double positionRadius, double u1, double u2);
    // Whether the scrambling takes a drawn position: at least
    // SCRAMBLE_LEAST_MOVE of the lock radius (whole pixels) from `start` and
    // inside the worldWidth x worldHeight world, edges included. A draw that
    // is not a number is refused.
    [[nodiscard]] static bool takesScrambledPosition(platform::Point candidate, platform::Point start,
                                                     double lockRadius, double worldWidth, double worldHeight);

    // The scrambling's radius draw from a uniform draw u: between the
    // diameter bounds, the share u of the way from the minimum.
    [[nodiscard]] static double scrambledRadius(double diag, double minDiameter, double maxDiameter, double u);
    // Whether the scrambling takes a drawn radius: a finite one at least
    // SCRAMBLE_LEAST_RESIZE of `start` away from it.
    [[nodiscard]] static bool takesScrambledRadius(double candidate, double start);

    // Whether the scrambling takes a drawn angle: at least
    // SCRAMBLE_LEAST_TURN * maxDeltaRotation (radians) from `start`.
    [[nodiscard]] static bool takesScrambledAngle(double candidate, double start, double maxDeltaRotation);
};

}  // namespace game
