/*
 * Sets the elements of the current level to the values of a solution, within the limits the
 * player's handles have. applySolution checks each key and gives the element to an ElementEditor,
 * which sends every value through the matching rule of HandleRules. Position, angle and size are
 * pulled into their allowed range with a note, while a value for something not adjustable, or a
 * parameter the handle does not offer, ends in an InputError. The code works on Space::INSTANCE,
 * so the level's world must exist before applySolution is called.
 */
#include "Solution.h"

#include "InputError.h"

#include "game/DesignArea.h"
#include "game/HandleRules.h"
#include "game/Space.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/optics/AbstractSegmOpt.h"
#include "game/toInt32.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace level_runner {

namespace {

using json = nlohmann::json;
using game::AbstractOpt;
using game::Space;

// The density of the screen the tool plays: a desktop's (the game's sizes
// for up to 200 dpi).
constexpr double DESKTOP_DPI = 96;

// Edits one element and lives only for one call of apply. It keeps references to the element and
// the output stream, so both must outlive it.
class ElementEditor {
public:
    ElementEditor(AbstractOpt& element, std::size_t index, std::ostream& out)
        : mElement(element), mIndex(index), mOut(out), mSegment(dynamic_cast<game::AbstractSegmOpt*>(&element)) {}

    // Never returns, which is why callers such as flag and turn need no return or else branch
    // after it.
    [[noreturn]] void fail(const std::string& what) const {
        throw InputError("solution: element " + std::to_string(mIndex) + " (" + mElement.toString() + "): " + what);
    }
    void note(const std::string& what) const {
        mOut << "note: element " << mIndex << " (" << mElement.toString() << "): " << what << "\n";
    }

    // Handles position, angle and radius first, then every other key as a parameter. An unknown
    // key is therefore not ignored: setParameter fails on it unless it names the property the
    // element's handle drives.
    void apply(const json& values) {
        if (!values.is_object()) fail("its values must be an object");
        const json* x = find(values, "x");
        const json* y = find(values, "y");
        // x and y go in together because the move limit applies to the point, not to each
        // coordinate alone.
        if (x || y) movePosition(x, y);
        if (const json* angle = find(values, "angle")) turn(number(*angle, "angle"));
        if (const json* radius = find(values, "radius")) resize(number(*radius, "radius"));
        for (const auto& [key, value] : values.items()) {
            if (key == "x" || key == "y" || key == "angle" || key == "radius") continue;
            setParameter(key, value);
        }
    }

private:
    static const json* find(const json& object, const char* key) {
        const auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }

    double number(const json& value, const std::string& key) const {
        if (!value.is_number() || !std::isfinite(value.get<double>())) fail("\"" + key + "\" must be a number");
        return value.get<double>();
    }

    bool flag(const json& value, const std::string& key) const {
        if (value.is_boolean()) return value.get<bool>();
        // Any number other than 0 counts as true.
        if (value.is_number()) return value.get<double>() != 0;
        fail("\"" + key + "\" must be true or false");
    }

    // As the move handle (HandleRules::clampMove).
    void movePosition(const json* xValue, const json* yValue) {
        if (!mElement.positionLocked) fail("its position is not adjustable");
        const Space& space = *Space::INSTANCE;
        const game::DesignArea area = game::DesignArea::of(space.w, space.h);
        // A given coordinate is converted from the document's measure to stage pixels; a missing
        // one keeps the element's present place, which is in stage pixels already.
        const double px = xValue ? area.stageX(number(*xValue, "x")) : mElement.x();
        const double py = yValue ? area.stageY(number(*yValue, "y")) : mElement.y();
        const platform::Point to = game::HandleRules::clampMove(
            {px, py}, mElement.lockedPositionCenter,
            game::HandleRules::lockRadius(space.diag, mElement.lockedPositionRadius), space.w, space.h,
            handleMargin(space.w, space.h));
        // The comparison uses whole pixels, so that losing a fraction alone does not produce a
        // note.
        const int wantedX = game::toInt32(px);
        const int wantedY = game::toInt32(py);
        if (to.x != wantedX || to.y != wantedY) {
            std::ostringstream text;
            text << "position (" << wantedX << ", " << wantedY << ") px pulled in to (" << to.x << ", " << to.y
                 << ")";
            note(text.str());
        }
        mElement.setX(to.x);
        mElement.setY(to.y);
    }

    // As the rotate handle (HandleRules::clampTurn).
    void turn(double wanted) {
        // Checked before the lock, since mSegment is null for a round element and is used below.
        if (!mSegment) fail("a round element has no angle");
        if (!mElement.rotationLocked) fail("its angle is not adjustable");
        const double angle =
            game::HandleRules::clampTurn(wanted, mElement.originalAngle, mElement.lockedMaxDeltaRotation);
        if (angle != wanted) note("angle " + std::to_string(wanted) + " pulled in to " + std::to_string(angle));
        mSegment->setAngle(angle);
    }

    // As the scale handle (HandleRules::clampRadius).
    void resize(double wanted) {
        if (!mElement.diameterLocked) fail("its size is not adjustable");
        const Space& space = *Space::INSTANCE;
        // The radius is given as a share of the design area's diagonal: with a diagonal of 1280
        // px, 0.05 asks for 64 px.
        const double want = game::DesignArea::of(space.w, space.h).diagonal * wanted;
        const double rho =
            game::HandleRules::clampRadius(want, space.diag, mElement.lockedMinDiameter, mElement.lockedMaxDiameter);
        if (rho != want) note("radius " + std::to_string(want) + " px pulled in to " + std::to_string(rho));
        mElement.setRadius(rho);
    }

    // As the parameter handle: only the values its taps cycle through.
    void setParameter(const std::string& key, const json& value) {
        using game::HandleRules;
        if (!mElement.parameterLocked) fail("\"" + key + "\" is not adjustable");
        const std::string& type = mElement.lockedParameterType;
        const bool straight = mSegment != nullptr;
        // The property depends on the handle's type, the element's class and whether it is
        // straight; empty means that the handle drives nothing.
        const std::optional<std::string> property = HandleRules::handleProperty(type, mElement.toString(), straight);
        if (!property || *property != key) {
            fail("\"" + key + "\" is not what its handle (" + type + ") adjusts");
        }
        // Colour, back state and toggle are settled inside the switch. Step and Nothing leave it
        // and are matched against the handle's steps below.
        switch (HandleRules::tapOf(type, mElement.toString(), straight)) {
            case HandleRules::Tap::Colour: {
                const double wanted = number(value, key);
                const std::optional<int> valueID = HandleRules::pickerValueID(type, wanted);
                if (!valueID) fail("colour " + std::to_string(wanted) + " is not offered by " + type);
                mElement.setProperty(key, HandleRules::pickerColours()[static_cast<std::size_t>(*valueID)]);
                // Stored along with the property so that the handle's index and the element's
                // value agree.
                mElement.currentValueID = *valueID;
                return;
            }
            case HandleRules::Tap::BackState: {
                const std::optional<int> valueID = HandleRules::backStateValueID(number(value, key));
                if (!valueID) fail("backState must be 1, 2 or 3");
                mElement.setProperty(key, HandleRules::backState(*valueID));
                mElement.currentValueID = *valueID;
                return;
            }
            case HandleRules::Tap::Toggle:
                mElement.setProperty(key, flag(value, key) ? 1 : 0);
                return;
            case HandleRules::Tap::Step:
            case HandleRules::Tap::Nothing:
                break;
        }
        const double wanted = number(value, key);
        const double min = mElement.lockedParameterMin;
        const double max = mElement.lockedParameterMax;
        if (!HandleRules::parameterCycles(min, max)) {
            fail("its handle has no values to cycle through (range " + std::to_string(min) + " to " +
                 std::to_string(max) + ")");
        }
        const std::array<double, HandleRules::PARAMETER_STEPS> steps = HandleRules::parameterSteps(min, max);
        std::string offered;
        for (int k = 0; k < HandleRules::PARAMETER_STEPS; ++k) {
            const double step = steps[static_cast<std::size_t>(k)];
            // The element gets the exact step and not the wanted number, so a small rounding
            // difference in the solution does not carry over. The first matching step wins.
            if (isHandleStep(key, wanted, step)) {
                mElement.setProperty(key, step);
                mElement.currentValueID = k;
                return;
            }
            // Reached only for steps that did not match, so after the loop the message lists every
            // value on offer.
            offered += (k ? ", " : "") + std::to_string(step);
        }
        fail(key + " " + std::to_string(wanted) + " is not one of the values its handle offers (" + offered + ")");
    }

    AbstractOpt& mElement;
    std::size_t mIndex;
    std::ostream& mOut;
    // The same object as mElement, seen as a straight element; null when it is round.
    game::AbstractSegmOpt* mSegment;
};

}  // namespace

// The tolerance grows with the step but never falls below 1e-9: a step of 2000 allows a difference
// of 2e-6, a step of 0 still allows 1e-9. A flux also matches by its whole part, so 1666 is
// accepted for a step of 1666.67.
bool isHandleStep(const std::string& property, double value, double step) {
    if (std::fabs(value - step) <= 1e-9 * std::max(1.0, std::fabs(step))) return true;
    // The flux holds whole photons: the step the element takes is the whole part.
    return property == "flux" && value == game::toUint32(step);
}

// Derived from the text button height at DESKTOP_DPI, so the limit for moves follows the interface
// size of that density. Fractions of the stage size are dropped.
double handleMargin(double width, double height) {
    return game::HandleRules::margin(
        game::ReferenceSizes::forStage(static_cast<int>(width), static_cast<int>(height), DESKTOP_DPI)
            .textButtonHeight);
}

// Elements are changed one after another as their keys are read, so when a later entry throws, the
// earlier ones keep their new values.
void applySolution(const json& solution, std::ostream& out) {
    if (!solution.is_object()) throw InputError("solution: the top level must be an object of element indices");
    const auto& optics = Space::INSTANCE->optics();
    for (const auto& [key, values] : solution.items()) {
        std::size_t index = 0;
        std::size_t used = 0;
        try {
            index = std::stoul(key, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // stoul stops at the first character that is not a digit, so "3a" would pass as 3;
        // comparing the used length, here 1 of 2, rejects it. An empty key makes stoul throw and
        // arrives with 0.
        if (used == 0 || used != key.size()) throw InputError("solution: \"" + key + "\" is not an element index");
        if (index >= optics.size()) {
            throw InputError("solution: the level has no element " + key + " (it has " +
                             std::to_string(optics.size()) + ")");
        }
        ElementEditor(*optics[index], index, out).apply(values);
    }
}

// For "levels/12.json" this gives "levels/solutions/12.json". Only the path is built; whether the
// file exists is for the caller to check.
std::string sidecarSolutionPath(const std::string& levelPath) {
    const std::filesystem::path level(levelPath);
    return (level.parent_path() / "solutions" / level.filename()).string();
}

}  // namespace level_runner
