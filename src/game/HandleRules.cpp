/*
 * Works out what a lock allows, as pure functions of their arguments with no state kept between
 * calls. One group clamps a wanted position, angle or radius to its bounds. A second maps a
 * parameter type to its tap, its property and the length of its value cycle, with tapCycle
 * building on tapOf. The last turns uniform draws into candidate positions and radii and decides
 * which candidates lie far enough from the start.
 */
#include "game/HandleRules.h"

#include "game/Space.h"
#include "game/math.h"
#include "game/toInt32.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game {

namespace {

constexpr double PI = std::numbers::pi;

}  // namespace

double HandleRules::margin(double textButtonHeight) { return toInt32(textButtonHeight); }

platform::Point HandleRules::clampMove(platform::Point wanted, platform::Point lockCentre, double lockRadius,
                                       double stageWidth, double stageHeight, double margin) {
    double t = toInt32(wanted.x);
    double v = toInt32(wanted.y);
    // Not-a-number (a lock without a radius) leaves the point where it is.
    if (std::hypot(t - lockCentre.x, v - lockCentre.y) > lockRadius) {
        // With centre (500, 400), radius 100 and a pull to (800, 700), the angle is 45 degrees and
        // the offset about 70.7 each way, giving (570, 470).
        const double theta = std::atan2(v - lockCentre.y, t - lockCentre.x);
        t = toInt32(lockCentre.x + lockRadius * std::cos(theta));
        v = toInt32(lockCentre.y + lockRadius * std::sin(theta));
    }
    // The far edge is checked last, so on a stage narrower than two margins the result is
    // stageWidth - margin, even though that lies below margin.
    double x = std::max(t, margin);
    if (x > stageWidth - margin) x = stageWidth - margin;
    double y = std::max(v, margin);
    if (y > stageHeight - margin) y = stageHeight - margin;
    return {x, y};
}

double HandleRules::clampTurn(double wanted, double originalAngle, double maxDeltaRotation) {
    double d = wanted - originalAngle;
    // Takes the short way round: from 3 to -3 the raw difference is -6, which becomes about 0.28.
    // One correction is enough while the two angles are less than three half turns apart.
    if (d > PI) d -= 2 * PI;
    if (d < -PI) d += 2 * PI;
    const double limit = maxDeltaRotation * PI;
    // The limit is added to the document angle without wrapping, so the result can lie beyond pi.
    if (d > limit) return originalAngle + limit;
    if (d < -limit) return originalAngle - limit;
    return wanted;
}

double HandleRules::clampRadius(double wanted, double diag, double minDiameter, double maxDiameter) {
    double rho = wanted;
    const double most = radiusLimit(diag, maxDiameter);
    if (rho > most) rho = most;
    const double least = radiusLimit(diag, minDiameter);
    if (rho < least) rho = least;
    return rho;
}

double HandleRules::turnHandleOffset(std::string_view className) { return className == "Emitter" ? PI / 2 : 0; }

bool HandleRules::parameterCycles(double min, double max) {
    // Not-a-number compares unequal to 0, so without the second test a missing bound would count
    // as a range.
    const auto nonZero = [](double v) { return v != 0 && !std::isnan(v); };
    return nonZero(min) || nonZero(max);
}

std::array<double, HandleRules::PARAMETER_STEPS> HandleRules::parameterSteps(double min, double max) {
    // Bounds 1 and 2.5 give d = 0.5 and the steps 1, 1.5, 2 and 2.5. When max is below min, d is
    // negative and the steps run downwards.
    const double d = (max - min) / 3;
    return {min, min + d, min + 2 * d, max};
}

HandleRules::Tap HandleRules::tapOf(std::string_view type, std::string_view className, bool straight) {
    if (pickerColourCount(type) > 0) return Tap::Colour;
    if (type == "UI_OnewayBlackBack") return Tap::BackState;
    if (type == "UI_BackBlack" || type == "UI_Concentrator" || type == "UI_Transparent") return Tap::Toggle;
    // A force on a round element moves nothing but a magnet.
    if (type == "UI_Force" && !straight && className != "Magnet") return Tap::Nothing;
    // Also reached by "UI_Force" on a straight element or a "Magnet".
    return Tap::Step;
}

std::optional<std::string> HandleRules::handleProperty(std::string_view type, std::string_view className,
                                                       bool straight) {
    if (pickerColourCount(type) > 0) return "color";
    // Splits on the same conditions as tapOf; the two must change together, or a tap would step a
    // value that has no property.
    if (type == "UI_Force") {
        if (straight) return "speed";
        if (className == "Magnet") return "force";
        return "";
    }
    if (type == "UI_Diffuser") return className == "Emitter" ? "spread" : "diffuse";
    if (type == "UI_Flux") return "flux";
    if (type == "UI_IOR") return className == "Prism" ? "spread" : "ior";
    if (type == "UI_EmittingWidth") return "concentrationWidthPerc";
    if (type == "UI_Separator") return "separation";
    if (type == "UI_BackBlack") return "oneway";
    if (type == "UI_OnewayBlackBack") return "backState";
    if (type == "UI_Concentrator") return "isConcentrator";
    if (type == "UI_Transparent") return "transparent";
    return std::nullopt;
}

bool HandleRules::choosesBackSide(std::string_view type) {
    return type == "UI_BackBlack" || type == "UI_OnewayBlackBack";
}

int HandleRules::tapCycle(std::string_view type, std::string_view className, bool straight, double min, double max) {
    switch (tapOf(type, className, straight)) {
        case Tap::Colour:
            return pickerColourCount(type);
        case Tap::BackState:
            return BACK_STATES;
        case Tap::Toggle:
            return 2;
        case Tap::Step:
            // A cycle of 1 rather than 0 keeps nextValueID and tapsBetween from dividing by zero.
            return parameterCycles(min, max) ? PARAMETER_STEPS : 1;
        case Tap::Nothing:
            return 1;
    }
    return 1;
}

std::optional<int> HandleRules::backStateValueID(double backState) {
    for (int k = 0; k < BACK_STATES; ++k) {
        // Exact comparison is sound here because small whole numbers have exact double values; 1.5
        // or not-a-number matches nothing.
        if (backState == HandleRules::backState(k)) return k;
    }
    return std::nullopt;
}

const std::array<std::uint32_t, 4>& HandleRules::pickerColours() {
    // The order is the meaning of currentValueID for pickers, and the three-colour picker offers a
    // prefix of it, so moving an entry changes both. Static storage keeps the returned reference
    // valid after the call.
    static constexpr std::array<std::uint32_t, 4> COLOURS = {Space::RED, Space::BLUE, Space::GREEN, Space::WHITE};
    return COLOURS;
}

int HandleRules::pickerColourCount(std::string_view type) {
    if (type == "UI_ColorPicker3") return 3;
    if (type == "UI_ColorPicker4") return 4;
    return 0;
}

std::optional<int> HandleRules::pickerValueID(std::string_view type, double colour) {
    // For a type that is no picker the count is 0, so the loop is skipped and the result is
    // nullopt.
    for (int k = 0; k < pickerColourCount(type); ++k) {
        if (colour == pickerColours()[static_cast<std::size_t>(k)]) return k;
    }
    return std::nullopt;
}

platform::Point HandleRules::scrambledPosition(platform::Point lockCentre, double diag, double positionRadius,
                                               double u1, double u2) {
    const double theta = 2 * PI * u1;
    // The distance is linear in u2, so candidates fall more densely near the centre than evenly
    // over the circle's area. With diag 1000, positionRadius 0.2 and u2 0.5 it is 100 pixels.
    const double r = diag * (u2 * positionRadius);
    return {lockCentre.x + std::cos(theta) * r, lockCentre.y + std::sin(theta) * r};
}

bool HandleRules::takesScrambledPosition(platform::Point candidate, platform::Point start, double lockRadius,
                                         double worldWidth, double worldHeight) {
    const double nearest = lockRadius * SCRAMBLE_LEAST_MOVE;
    const double dx = candidate.x - start.x;
    const double dy = candidate.y - start.y;
    // Only the distance is truncated, not the threshold: a lock radius of 55 asks for 16.5, so a
    // move of 16.9 counts as 16 and is refused, while 17 passes.
    const int d = toInt32(std::sqrt(dx * dx + dy * dy));
    // Written so that a candidate that is not a number is refused as well.
    const bool inWorld = candidate.x >= 0 && candidate.y >= 0 && candidate.x <= worldWidth && candidate.y <= worldHeight;
    return !(d < nearest) && inWorld;
}

double HandleRules::scrambledRadius(double diag, double minDiameter, double maxDiameter, double u) {
    // Interpolates the diameter first and then takes the quarter share, as radiusLimit does: diag
    // 1000 with bounds 0.2 and 0.6 and u 0.5 gives 100.
    return diag * (minDiameter + (maxDiameter - minDiameter) * u) * 0.25;
}

bool HandleRules::takesScrambledRadius(double candidate, double start) {
    // The finite test has to stand apart, since the negated comparison alone would let
    // not-a-number through. From a start of 50 the change must reach 10, so 55 is refused and 65
    // taken.
    return std::isfinite(candidate) && !(math::abs(candidate - start) < SCRAMBLE_LEAST_RESIZE * start);
}

bool HandleRules::takesScrambledAngle(double candidate, double start, double maxDeltaRotation) {
    // With maxDeltaRotation 0.5 the angle must differ by at least 0.2 radians.
    return !(math::abs(candidate - start) < SCRAMBLE_LEAST_TURN * maxDeltaRotation);
}

}  // namespace game
