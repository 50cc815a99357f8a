#pragma once

#include "platform/geom/Point.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game {

// What a level's locks allow: how far the handles let a player move, turn
// and resize an element, which property its parameter handle changes and
// which values its taps go round, and which drawn values the start-of-level scrambling takes. The handles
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
    static constexpr int PARAMETER_STEPS = 4;
    [[nodiscard]] static std::array<double, PARAMETER_STEPS> parameterSteps(double min, double max);

    // What a tap on the parameter handle does, by the element's
    // lockedParameterType.
    enum class Tap {
        Step,       // the next of parameterSteps(); nothing without a range (parameterCycles)
        Colour,     // the next of pickerColours(): "UI_ColorPicker3", "UI_ColorPicker4"
        BackState,  // backState 1, 2, 3, 1, ...: "UI_OnewayBlackBack"
        Toggle,     // a flag flips: "UI_BackBlack", "UI_Concentrator", "UI_Transparent"
        Nothing,    // "UI_Force" on a round element other than a "Magnet"
    };
    // The tap of a parameter type on an element of class `className`
    // (`straight`: a segment element). A type outside the table steps.
    [[nodiscard]] static Tap tapOf(std::string_view type, std::string_view className, bool straight);

    // The property the parameter handle changes: "color" for the pickers;
    // "speed" for "UI_Force" on a straight element, "force" on a "Magnet",
    // "" (none) on another round element; "spread" for "UI_Diffuser" on an
    // "Emitter", "diffuse" on others; "flux"; "spread" for "UI_IOR" on a
    // "Prism", "ior" on others; "concentrationWidthPerc"; "separation";
    // the back sides' "oneway" ("UI_BackBlack") and "backState"
    // ("UI_OnewayBlackBack"); the flags "isConcentrator" and "transparent".
    // Nullopt for a type outside the table.
    [[nodiscard]] static std::optional<std::string> handleProperty(std::string_view type, std::string_view className,
                                                                   bool straight);
    // Whether the type chooses an element's back side: "UI_BackBlack" (a
    // black segment's one-way back) or "UI_OnewayBlackBack" (a mirror's back
    // state). Only the player chooses it; the scrambling leaves it alone.
    [[nodiscard]] static bool choosesBackSide(std::string_view type);

    // How many values the parameter handle's taps go round: as many taps
    // bring it back to the value it started from. The picker's colours
    // (pickerColourCount), BACK_STATES, 2 for a toggle, the four
    // parameterSteps when the range cycles, else 1 (a tap changes nothing).
    [[nodiscard]] static int tapCycle(std::string_view type, std::string_view className, bool straight, double min,
                                      double max);
    // The index a tap moves the element's currentValueID to, in a cycle of
    // `count` values (the ID stays within 0 to count - 1).
    [[nodiscard]] static int nextValueID(int valueID, int count) { return (valueID + 1) % count; }
    // How many taps take a cycle of `count` values from the value at index
    // `from` to the one at `to`.
    [[nodiscard]] static int tapsBetween(int from, int to, int count) { return ((to - from) % count + count) % count; }

    // The back state cycles 1, 2, 3: the back state of currentValueID k is
    // k + 1.
    static constexpr int BACK_STATES = 3;
    [[nodiscard]] static double backState(int valueID) { return valueID + 1; }
    // The currentValueID of a back state; nullopt for anything but 1, 2 or 3.
    [[nodiscard]] static std::optional<int> backStateValueID(double backState);

    // A flag as the elements give it (1 on, 0 off) after one tap.
    [[nodiscard]] static double toggled(double flag) { return flag != 0 ? 0 : 1; }
    // A flag's place in its cycle of two: 0 off, 1 on.
    [[nodiscard]] static int toggleIndex(double flag) { return flag != 0 ? 1 : 0; }

    // The photon colours a colour picker steps through, in tap order: red,
    // blue, green, white. "UI_ColorPicker3" offers the first three.
    [[nodiscard]] static const std::array<std::uint32_t, 4>& pickerColours();
    // How many of pickerColours() a parameter type offers: 3 for
    // "UI_ColorPicker3", 4 for "UI_ColorPicker4", 0 for any other type.
    [[nodiscard]] static int pickerColourCount(std::string_view type);
    // The currentValueID of `colour` on a picker of `type`: its place among
    // the colours the picker offers; nullopt when it offers no such colour.
    [[nodiscard]] static std::optional<int> pickerValueID(std::string_view type, double colour);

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
