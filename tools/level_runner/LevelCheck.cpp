/*
 * Checks a level document by loading it with the game's own loader into a temporary Space and
 * comparing the written values with the elements built from them. checkDocument loads first, then
 * checks each element, then the document as a whole, gathering findings in one CheckReport; a
 * refused load or an empty element list ends it early. The Space must hold the design size and the
 * built elements while the checks run, as some read it through Space::INSTANCE. The file helpers
 * at the end turn unreadable or malformed input into InputError.
 */
#include "LevelCheck.h"

#include "InputError.h"
#include "Solution.h"

#include "engine/errors/Error.h"
#include "game/HandleRules.h"
#include "game/Space.h"
#include "game/levelpacks/ElementRegistry.h"
#include "game/levelpacks/LevelMan.h"
#include "game/optics/AbstractOpt.h"
#include "game/optics/AbstractSegmOpt.h"
#include "game/optics/Prism.h"
#include "game/toInt32.h"
#include "platform/JsonDocument.h"
#include "platform/PlatformError.h"
#include "platform/RegularFile.h"
#include "platform/TextExcerpt.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string_view>

namespace level_runner {

namespace {

using json = nlohmann::json;
using platform::JsonValue;
using game::AbstractOpt;
using game::ElementRegistry;
using game::Space;

// A lock the scrambling leaves on fewer than this share of its draws is
// treated as one it cannot leave: its retries would run out now and then.
constexpr double LEAVABLE_SHARE = 0.02;
// The photons' fastest speed should fit this many times into a disc's
// diameter, or photons step over it (discs only test each step's end point).
constexpr double DISC_SPEED_FACTOR = 3;

// Exact, case-sensitive match against the handles' own list, so a type added there is accepted
// here without a change.
bool knownParameterType(std::string_view type) {
    const auto& types = AbstractOpt::HANDLE_PARAMETER_TYPES;
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The element's class name, or "" when it gives none as a text.
std::string className(JsonValue entry) {
    const JsonValue name = entry.find("partClassName");
    return name.isString() ? name.asString() : std::string();
}

// Stream formatting gives six significant digits without trailing zeros, so 0.5 reads as 0.5 and
// 1234567 as 1.23457e+06; it is meant for messages, not for values to be read back.
std::string number(double v) {
    std::ostringstream text;
    text << v;
    return text.str();
}

// Falls back to the plain number, so a message can also show a colour that is not one of the four.
std::string colourName(double c) {
    if (c == Space::RED) return "red";
    if (c == Space::GREEN) return "green";
    if (c == Space::BLUE) return "blue";
    if (c == Space::WHITE) return "white";
    return number(c);
}

// Checks one element from two sides: mEntry holds what the level wrote, mElement what the loader
// made of it. It keeps references to the class, the element and the report, so all three must
// outlive it; checkDocument uses it as a temporary for a single run.
class ElementChecker {
public:
    ElementChecker(JsonValue entry, std::size_t index, const ElementRegistry::ElementClass& type,
                   AbstractOpt& element, CheckReport& report)
        : mEntry(entry), mIndex(index), mType(type), mElement(element), mReport(report) {}

    // The checks are independent and each adds its own findings, so one run can report several
    // faults of an element. checkKeys covers missing keys for the class, which lets later checks
    // pass over absent values silently.
    void run() {
        checkKeys();
        checkClassValues();
        checkParameterLock();
        checkRotationLock();
        checkPositionLock();
        checkDiameterLock();
    }

private:
    // The index counts from 0, as in the "optics" list, so the first entry is reported as element
    // 0.
    void problem(const std::string& what) const {
        mReport.problems.push_back("element " + std::to_string(mIndex) + " (" + std::string(mType.name) + "): " + what);
    }
    void warning(const std::string& what) const {
        mReport.warnings.push_back("element " + std::to_string(mIndex) + " (" + std::string(mType.name) + "): " + what);
    }

    [[nodiscard]] JsonValue get(std::string_view key) const { return mEntry.find(key); }

    // A key that must hold a number; reports it missing or not a number.
    bool numberKey(std::string_view key, double& value) const {
        // value is written only on success; callers have to test the result before using it.
        const JsonValue v = get(key);
        if (!v.exists() || v.isNull()) {
            problem("the key \"" + std::string(key) + "\" is missing");
            return false;
        }
        if (!v.isNumber()) {
            problem("\"" + std::string(key) + "\" must be a number");
            return false;
        }
        value = v.asNumber();
        return true;
    }

    // Every key of the class: a missing one silently becomes not-a-number,
    // 0 or false in the element, which is never what the level meant.
    void checkKeys() const {
        // The first three keys belong to every element, "angle" only to straight ones, and
        // mType.keys adds what the class itself needs. The views point at literals and at the
        // registry's class entry, so nothing is copied.
        std::vector<std::string_view> keys = {"x", "y", "radius"};
        if (mType.straight) keys.push_back("angle");
        keys.insert(keys.end(), mType.keys.begin(), mType.keys.end());
        for (std::string_view key : keys) {
            const JsonValue v = get(key);
            if (!v.exists() || v.isNull()) problem("the key \"" + std::string(key) + "\" is missing");
        }
        if (!mType.straight && get("angle").exists()) problem("a round element takes no \"angle\"");
    }

    void requirePositive(std::string_view key, const char* why) const {
        const JsonValue v = get(key);
        if (!v.exists() || !v.isNumber()) return;  // reported as missing
        // Written as a negated comparison so that a not-a-number value would fail as well.
        if (!(v.asNumber() > 0)) problem("\"" + std::string(key) + "\" is " + number(v.asNumber()) + "; " + why);
    }

    void checkClassValues() const {
        const std::string_view name = mType.name;
        if (name == "Receiver") {
            // The target is a rate (a number): fractions are fine, 0 or below never fills.
            requirePositive("targetPhotonsPerFrame", "a receiver needs a target above 0 (0 never fills)");
        }
        if (name == "Emitter" || name == "Stabilisator") {
            requirePositive("speed", "photons of speed 0 or below never leave or pile up without end");
        }
        if (name == "Moderator") {
            requirePositive("speed", "a factor of 0 or below stops photons or turns them back and forth");
        }
        if (name == "Director") {
            const JsonValue c = get("concentration");
            // Both ends are allowed: 0 and 1 pass, 1.2 is reported.
            if (c.exists() && c.isNumber() && (c.asNumber() < 0 || c.asNumber() > 1)) {
                problem("\"concentration\" is " + number(c.asNumber()) + "; it is a share of the length, 0 to 1");
            }
        }
        if (name == "Mirror" || name == "LensMirror") {
            const JsonValue b = get("backState");
            if (b.exists() && b.isNumber()) {
                const double s = b.asNumber();
                // HandleRules decides which numbers are back states; an empty result means the
                // value matches none of them.
                if (!game::HandleRules::backStateValueID(s)) {
                    problem("\"backState\" is " + number(s) + "; it must be 1, 2 or 3");
                }
            }
        }
    }

    // Resolves the lock type to the property it adjusts on this class and requires the element's
    // present value to be one the handle can set. There are three cases: back-side types need only
    // a side to act on, colour pickers offer a list of colours, and the remaining types offer four
    // steps between a minimum and a maximum.
    void checkParameterLock() const {
        const JsonValue typeValue = get("lockedParameterType");
        // A key that is missing, null, false, 0 or "" means no lock, so there is nothing to check.
        if (!typeValue.truthy()) return;
        if (!typeValue.isString()) {
            problem("\"lockedParameterType\" must be a text");
            return;
        }
        const std::string type = typeValue.asString();
        if (!knownParameterType(type)) {
            problem("\"lockedParameterType\" " + type + " is not a parameter type the handles offer");
            return;
        }
        const std::string_view name = mType.name;
        // Handled before the general lookup because a back side has no minimum, maximum or steps
        // to compare.
        if (game::HandleRules::choosesBackSide(type)) {
            // A back side is chosen only on an element that has one.
            const std::optional<std::string> side = game::HandleRules::handleProperty(type, name, mType.straight);
            if (!side || !mType.hasProperty(*side)) {
                problem("\"lockedParameterType\" " + type + " does nothing on a " + std::string(name));
            }
            return;
        }
        const std::optional<std::string> property = AbstractOpt::parameterProperty(type, name, mType.straight);
        // The order matters: the property name is looked at only if there is one, and the element
        // is asked only for a property its class has. Past this test both property and getProperty
        // hold a value, which the dereferences below depend on.
        if (!property || property->empty() || !mType.hasProperty(*property) || !mElement.getProperty(*property)) {
            problem("\"lockedParameterType\" " + type + " adjusts \"" + property.value_or("") +
                    "\", which a " + std::string(name) + " does not have");
            return;
        }
        const double value = *mElement.getProperty(*property);
        // A count above 0 marks a colour picker, and only the first count entries of pickerColours
        // are on offer: with a count of 3, a value equal to the fourth colour is reported.
        if (const int count = game::HandleRules::pickerColourCount(type); count > 0) {
            const auto& colours = game::HandleRules::pickerColours();
            bool reachable = false;
            std::string offered;
            for (int k = 0; k < count; ++k) {
                reachable = reachable || value == colours[static_cast<std::size_t>(k)];
                offered += (k ? ", " : "") + colourName(colours[static_cast<std::size_t>(k)]);
            }
            if (!reachable) problem("\"color\" " + colourName(value) + " is not offered by " + type + " (" + offered + ")");
            return;
        }
        double min = 0;
        double max = 0;
        if (!numberKey("lockedParameterMin", min) || !numberKey("lockedParameterMax", max)) return;
        if (!game::HandleRules::parameterCycles(min, max)) {
            problem("\"lockedParameterMin\" and \"lockedParameterMax\" are both 0; the handle offers no values");
            return;
        }
        // The steps come from the game's own rule, so the check follows any change in how handles
        // divide a range.
        const std::array<double, 4> steps = game::HandleRules::parameterSteps(min, max);
        const bool whole = *property == "flux";
        // The value as the element stores it after the handle set the step.
        const auto stored = [&](double step) {
            // The element may keep something other than the raw step: flux goes through toUint32
            // and separation through Prism::storedSeparation. Comparing raw steps would report
            // values that the handle does in fact produce.
            if (whole) return static_cast<double>(game::toUint32(step));
            if (*property == "separation") return game::Prism::storedSeparation(step);
            return step;
        };
        bool found = false;
        std::string offered;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            const double step = stored(steps[k]);
            // The tolerance is relative for steps above 1 and absolute below: a step of 1000
            // accepts a difference of 1e-6, a step of 0.25 one of 1e-9. It absorbs rounding in the
            // step arithmetic.
            if (std::fabs(step - value) <= 1e-9 * std::max(1.0, std::fabs(step))) found = true;
            offered += (k ? ", " : "") + number(whole ? step : steps[k]);
        }
        if (!found) {
            problem("\"" + *property + "\" " + number(value) + " is not one of the values its handle offers (" +
                    offered + ")");
        }
        const bool isSpeed = *property == "speed";
        if (isSpeed) {
            // Every step is tested, not just the present value, because the handle can select any
            // of them. One report per element is enough, hence the break.
            for (double step : steps) {
                if (!(step > 0)) {
                    problem("the handle offers \"speed\" " + number(step) + "; speeds must stay above 0");
                    break;
                }
            }
        }
    }

    void checkRotationLock() const {
        // Despite its name, a set "rotationLocked" marks an element that can be turned within
        // "maxDeltaRotation"; an unset one needs no range.
        if (!get("rotationLocked").truthy()) return;
        if (!mType.straight) {
            problem("\"rotationLocked\" on a round element turns nothing");
            return;
        }
        double m = 0;
        if (!numberKey("maxDeltaRotation", m)) return;
        // The limit is strict: a range of 0 is reported too.
        if (!(m > 0)) problem("\"maxDeltaRotation\" is " + number(m) + "; a turnable element needs a range above 0");
    }

    // A set "positionLocked" marks an element that can be moved within a circle. The level's own
    // position has to lie in that circle and clear of the edges, and enough of the scrambling's
    // draws must give an acceptable start. Distances are compared in pixels of the design stage.
    void checkPositionLock() const {
        if (!get("positionLocked").truthy()) return;
        double r = 0;
        double lx = 0;
        double ly = 0;
        // The result is kept rather than tested at once, so a missing radius and a missing centre
        // are both reported in one run.
        const bool given = numberKey("positionRadius", r);
        if (!numberKey("lockedPositionX", lx) || !numberKey("lockedPositionY", ly) || !given) return;
        if (!(r > 0)) {
            problem("\"positionRadius\" is " + number(r) + "; a movable element needs a circle above 0");
            return;
        }
        const Space& space = *Space::INSTANCE;
        // The centre is taken from the built element, where it is in pixels; lx and ly only prove
        // that the keys hold numbers.
        const double cx = mElement.lockedPositionCenter.x;
        const double cy = mElement.lockedPositionCenter.y;
        const double allowed = game::HandleRules::lockRadius(space.diag, r);
        const double px = mElement.x();
        const double py = mElement.y();
        std::ostringstream where;
        where << "(" << px << ", " << py << ") px";
        // Handles move in whole pixels, so half a pixel of slack.
        if (std::hypot(px - cx, py - cy) > allowed + 0.5) {
            std::ostringstream circle;
            circle << "(" << cx << ", " << cy << ") px, radius " << allowed << " px";
            problem("the position " + where.str() + " lies outside its lock circle " + circle.str() +
                    " (\"lockedPositionX\", \"lockedPositionY\", \"positionRadius\")");
        }
        const double m = handleMargin(space.w, space.h);
        // With a margin m the position may run from m to w - m across and from m to h - m down,
        // both ends included.
        if (px < m || py < m || px > space.w - m || py > space.h - m) {
            problem("the position " + where.str() + " is closer than " + number(m) +
                    " px to an edge, where the move handle cannot put it (\"x\", \"y\")");
        }
        // The scrambling's draws over a regular grid: angle u1, distance u2.
        int good = 0;
        constexpr int N = 64;
        for (int i = 0; i < N; ++i) {
            for (int j = 0; j < N; ++j) {
                // Sampling the middle of each grid square, from 0.5/64 to 63.5/64, keeps the draws
                // off the exact ends 0 and 1. A fixed grid instead of random numbers gives the
                // same verdict on every run.
                const platform::Point drawn = game::HandleRules::scrambledPosition(
                    mElement.lockedPositionCenter, space.diag, r, (i + 0.5) / N, (j + 0.5) / N);
                // Uses the acceptance rule of HandleRules itself, with the level's own position as
                // the one to get away from.
                if (game::HandleRules::takesScrambledPosition(drawn, {px, py}, allowed, space.w, space.h)) ++good;
            }
        }
        // The grid has 64 * 64 = 4096 draws and 2% of that is 81.92, so at least 82 must be
        // acceptable.
        if (good < LEAVABLE_SHARE * N * N) {
            problem("the scrambling can hardly find a start position in the lock circle at least " +
                    number(game::HandleRules::SCRAMBLE_LEAST_MOVE) +
                    " of its radius away and inside the world (\"positionRadius\", \"lockedPositionX\", "
                    "\"lockedPositionY\")");
        }
    }

    // Works like the position check, in one dimension: the range must be in order, the level's own
    // radius must lie in it, and enough draws must differ from that radius.
    void checkDiameterLock() const {
        if (!get("diameterLocked").truthy()) return;
        double lo = 0;
        double hi = 0;
        const bool given = numberKey("minDiameter", lo);
        if (!numberKey("maxDiameter", hi) || !given) return;
        // Equal ends pass this test; whether such a range leaves room to change the size is
        // decided by the draws below.
        if (!(lo > 0) || !(hi >= lo)) {
            problem("the size range \"minDiameter\" " + number(lo) + " to \"maxDiameter\" " + number(hi) +
                    " must be above 0 and in order");
            return;
        }
        const double diag = Space::INSTANCE->diag;
        // radiusLimit turns the document's diameters into radii in pixels, the unit of
        // mElement.radius(), so the two can be compared.
        const double least = game::HandleRules::radiusLimit(diag, lo);
        const double most = game::HandleRules::radiusLimit(diag, hi);
        const double f = mElement.radius();
        // Half a pixel of slack at either end, the same as for the position.
        if (f < least - 0.5 || f > most + 0.5) {
            problem("the radius " + number(f) + " px lies outside its size range " + number(least) + " to " +
                    number(most) + " px (\"radius\", \"minDiameter\", \"maxDiameter\")");
        }
        constexpr int N = 1000;
        int good = 0;
        for (int i = 0; i < N; ++i) {
            const double drawn = game::HandleRules::scrambledRadius(diag, lo, hi, (i + 0.5) / N);
            if (game::HandleRules::takesScrambledRadius(drawn, f)) ++good;
        }
        // 2% of 1000 draws, so fewer than 20 acceptable radii are reported.
        if (good < LEAVABLE_SHARE * N) {
            problem("the size range " + number(least) + " to " + number(most) +
                    " px lies (almost) within " + number(game::HandleRules::SCRAMBLE_LEAST_RESIZE * 100) +
                    "% of the radius " + number(f) +
                    " px, so the scrambling cannot change the size (\"minDiameter\", \"maxDiameter\")");
        }
    }

    JsonValue mEntry;
    std::size_t mIndex;
    const ElementRegistry::ElementClass& mType;
    // The element built from mEntry; its position and radius are in pixels, whereas the entry
    // gives them as shares of the design area.
    AbstractOpt& mElement;
    CheckReport& mReport;
};

// Discs test only where a step ends, so a fast photon can step over a small one.
void checkDiscSizes(JsonValue optics, CheckReport& report) {
    // The fastest speed is gathered over the whole list first, because an emitter may come after
    // the disc it affects. With no emitting element it stays 0, and no disc of positive size is
    // warned about.
    double fastest = 0;
    for (std::size_t i = 0; i < optics.size(); ++i) {
        const JsonValue entry = optics[i];
        const std::string name = className(entry);
        if (name != "Emitter" && name != "Stabilisator") continue;
        const JsonValue speed = entry.find("speed");
        if (speed.isNumber()) fastest = std::max(fastest, speed.asNumber());
    }
    // At the design height of 768 the width is 1024 and the diagonal 1280 pixels.
    const double diagonal = game::toInt32(std::hypot(std::round(DESIGN_HEIGHT * 4.0 / 3.0), DESIGN_HEIGHT));
    for (std::size_t i = 0; i < optics.size(); ++i) {
        const JsonValue entry = optics[i];
        const std::string name = className(entry);
        if (name != "Receiver" && name != "Magnet" && name != "RoundBlackBody") continue;
        const JsonValue radius = entry.find("radius");
        if (!radius.isNumber()) continue;
        // "radius" is a share of the diagonal: 0.01 gives 2 * 1280 * 0.01 = 25.6 pixels, which
        // draws a warning once photons move at 10 pixels per step, since 3 * 10 = 30.
        const double diameter = 2 * diagonal * radius.asNumber();
        if (diameter < DISC_SPEED_FACTOR * fastest) {
            report.warnings.push_back("element " + std::to_string(i) + " (" + name + "): its diameter " +
                                      number(diameter) + " px is under " + number(DISC_SPEED_FACTOR) +
                                      " times the fastest emitted speed " + number(fastest) +
                                      " px per step; photons may step over it");
        }
    }
}

// Sane ranges: values the loader takes but no level can mean (a disc of
// negative size, a place a world away, a target no photon count reaches, a
// colour of no light). Each message names the element, its class and the key.
constexpr double MOST_RADIUS = 1;      // design diagonals: a disc wider than the area
constexpr double FARTHEST_PLACE = 1;   // design areas beyond an edge of the area
constexpr double MOST_SCREEN_HEIGHT = 16384;  // pixels: the largest stage

bool isWorldColour(double c) { return c == Space::RED || c == Space::GREEN || c == Space::BLUE || c == Space::WHITE; }

// The most photons the emitters may send per step: their flux, or the top of
// a flux lock's range when the player may turn it up.
double mostFluxPerStep(JsonValue optics) {
    // An emitter with flux 50 and a "UI_Flux" lock up to 200 counts as 200; a lock whose top is
    // below the flux leaves the flux as it is. Negative amounts count as 0 so that they cannot
    // offset other emitters.
    double total = 0;
    for (std::size_t i = 0; i < optics.size(); ++i) {
        const JsonValue entry = optics[i];
        if (className(entry) != "Emitter") continue;
        double most = 0;
        if (const JsonValue flux = entry.find("flux"); flux.isNumber()) most = flux.asNumber();
        const JsonValue lock = entry.find("lockedParameterType");
        if (lock.isString() && lock.asString() == "UI_Flux") {
            if (const JsonValue top = entry.find("lockedParameterMax"); top.isNumber()) most = std::max(most, top.asNumber());
        }
        total += std::max(most, 0.0);
    }
    return total;
}

// Works on the document's raw values, without the built elements. Values of the wrong type are
// passed over here, and the flux total is checked once for the level before the loop over its
// elements.
void checkRanges(JsonValue optics, CheckReport& report) {
    const double flux = mostFluxPerStep(optics);
    // Photons sent in the same step are alive together, so a single step above the budget already
    // cannot fit.
    if (flux > PHOTON_BUDGET) {
        report.problems.push_back("the emitters send up to " + number(flux) + " photons per step together (\"flux\"), "
                                  "over the budget of " + std::to_string(PHOTON_BUDGET) + " photons alive at once");
    }
    for (std::size_t i = 0; i < optics.size(); ++i) {
        const JsonValue entry = optics[i];
        if (!entry.isObject()) continue;
        const std::string name = className(entry);
        const auto problem = [&](const std::string& what) {
            report.problems.push_back("element " + std::to_string(i) + " (" + name + "): " + what);
        };
        // Missing and non-numeric values both give an empty optional, so each range test below
        // applies only to a number that is really there.
        const auto numberAt = [&](std::string_view key) -> std::optional<double> {
            const JsonValue v = entry.find(key);
            if (!v.isNumber()) return std::nullopt;
            return v.asNumber();
        };
        if (const auto r = numberAt("radius"); r && (!(*r > 0) || *r > MOST_RADIUS)) {
            problem("\"radius\" is " + number(*r) + "; it must be above 0 and at most " + number(MOST_RADIUS) +
                    " (a disc as wide as the design area's diagonal)");
        }
        for (std::string_view key : {"x", "y"}) {
            // FARTHEST_PLACE of 1 allows places from -1 to 2, ends included, so elements may stand
            // outside the visible area; 2.1 is reported.
            if (const auto v = numberAt(key); v && (*v < -FARTHEST_PLACE || *v > 1 + FARTHEST_PLACE)) {
                problem("\"" + std::string(key) + "\" is " + number(*v) + "; places lie from " + number(-FARTHEST_PLACE) +
                        " to " + number(1 + FARTHEST_PLACE) + " (the design area is 0 to 1)");
            }
        }
        if (name == "Receiver") {
            // A receiver counts the photons that reach it per step, so it can
            // never count more than are alive at once.
            if (const auto t = numberAt("targetPhotonsPerFrame"); t && *t > PHOTON_BUDGET) {
                problem("\"targetPhotonsPerFrame\" is " + number(*t) + "; no level keeps more than " +
                        std::to_string(PHOTON_BUDGET) + " photons alive, so it never fills");
            }
        }
        if (name == "Emitter" || name == "Luminophore" || name == "ColorFilter") {
            if (const auto c = numberAt("color"); c && !isWorldColour(*c)) {
                problem("\"color\" is " + number(*c) + "; it must be one of the world's red (" +
                        std::to_string(Space::RED) + "), green (" + std::to_string(Space::GREEN) + "), blue (" +
                        std::to_string(Space::BLUE) + ") or white (" + std::to_string(Space::WHITE) + ")");
            }
        }
    }
}

// "screenHeight": the stage height the level was designed on.
void checkScreenHeight(JsonValue document, CheckReport& report) {
    // The branches exclude each other, so there is at most one finding. A height that is missing,
    // not a number or out of range is a problem, while a usable one that differs from the design
    // height only warns. The h declared in the third condition is still in scope in the last.
    const JsonValue screen = document.find("screenHeight");
    if (!screen.exists() || screen.isNull()) {
        report.problems.push_back("\"screenHeight\" is missing; give the stage height the level was designed on (768)");
    } else if (!screen.isNumber()) {
        report.problems.push_back("\"screenHeight\" must be a number (the stage height in pixels, 768)");
    } else if (const double h = screen.asNumber(); !(h > 0) || h > MOST_SCREEN_HEIGHT) {
        report.problems.push_back("\"screenHeight\" is " + number(h) + "; the stage height must be above 0 and at most " +
                                  number(MOST_SCREEN_HEIGHT) + " pixels (768 for the design stage)");
    } else if (h != DESIGN_HEIGHT) {
        report.warnings.push_back("\"screenHeight\" is " + number(h) + ", not the design height " +
                                  std::to_string(DESIGN_HEIGHT));
    }
}

}  // namespace

CheckReport checkDocument(const json& given) {
    // The game reads documents through the platform's JSON types; so does the
    // check, to share the game's own reading of each value.
    const platform::JsonDocument parsed = platform::JsonDocument::parse(given.dump());
    const JsonValue document = parsed.root();
    CheckReport report;
    // Set up before the load, because the loader puts its elements into this space and the
    // positions in pixels follow from its size.
    Space space;
    space.init(DESIGN_WIDTH, DESIGN_HEIGHT);
    try {
        game::LevelMan::loadFromObject(document);
    } catch (const engine::Error& e) {
        // The loader's refusal becomes the last finding: without built elements there is nothing
        // to compare the entries with. Only engine::Error is handled here; other exceptions reach
        // the caller.
        report.problems.push_back(e.what());
        return report;
    }

    checkScreenHeight(document, report);
    const JsonValue optics = document.find("optics");
    if (!optics.isArray() || optics.size() == 0) {
        report.problems.push_back("the level has no elements (\"optics\")");
        space.reset();
        return report;
    }
    const auto& built = space.optics();
    // Entries and built elements are paired by index, which relies on the loader keeping the
    // document's order with one element per entry. Stopping at the shorter list keeps both
    // accesses in range.
    for (std::size_t i = 0; i < optics.size() && i < built.size(); ++i) {
        const JsonValue entry = optics[i];
        const ElementRegistry::ElementClass* type = ElementRegistry::find(className(entry));
        if (type == nullptr) continue;  // the loader refuses these first
        ElementChecker(entry, i, *type, *built[i], report).run();
    }
    if (space.receivers().empty()) report.problems.push_back("the level has no receiver, so it can never be won");
    // These two look at the whole list, since they compare discs with the fastest emitter and add
    // up the flux of all emitters.
    checkDiscSizes(optics, report);
    checkRanges(optics, report);
    // Comes after the last check because built refers into the space.
    space.reset();
    return report;
}

nlohmann::json parseDocument(std::string_view text, const std::string& label) {
    // The platform's reader first: it refuses nesting that would overflow the
    // stack in anything that walks the value (dump, copy, compare).
    try {
        (void)platform::JsonDocument::parse(text);
    } catch (const platform::PlatformError& e) {
        throw InputError(label + " is not valid JSON: " + e.what());
    }
    // The text is parsed a second time because callers need an nlohmann value; the first result
    // served only to accept or refuse the text.
    return json::parse(text);
}

std::string readInputFile(const std::string& path, const char* what) {
    // The size limit is handed to the reader, which reports a larger file as TooLarge.
    platform::RegularFile::Result file = platform::RegularFile::read(path, MAX_DOCUMENT_BYTES);
    const std::string cannot = std::string("cannot read the ") + what + " " + platform::TextExcerpt::of(path) + ": ";
    switch (file.status) {
        case platform::RegularFile::Status::Read:
            // bytes is a member, which a plain return would copy; the move hands the buffer over.
            return std::move(file.bytes);
        case platform::RegularFile::Status::Missing:
            throw InputError(cannot + "no such file");
        case platform::RegularFile::Status::NotRegular:
            throw InputError(cannot + file.detail + ", not a file");
        case platform::RegularFile::Status::TooLarge:
        // Both share the general message after the switch, where file.detail gives the reason.
        // Without a default label, compilers can warn when a new status is not handled.
        case platform::RegularFile::Status::Unreadable:
            break;
    }
    throw InputError(cannot + file.detail);
}

// what appears only in messages about reading the file; once it is read, a JSON error names the
// document by the excerpt of its path.
nlohmann::json readDocumentFile(const std::string& path, const char* what) {
    return parseDocument(readInputFile(path, what), platform::TextExcerpt::of(path));
}

}  // namespace level_runner
