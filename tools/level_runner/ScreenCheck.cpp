/*
 * Lays a level out on each requested stage, once in its solution and once per start, and reports
 * where an emitter's bar or a handle meets the bar buttons or the screen's edge. checkScreen
 * prepares two document texts, the level as written and a copy with the sidecar's values, and
 * layOut turns a text into a world and shows it to the Inspector. The Inspector adds what it finds
 * to one map that lives in checkScreen, so the findings of all layouts gather there. Only after
 * the last layout does describe turn that map into lines of text. The worlds are measured as they
 * stand after being built; they are not stepped here.
 */
#include "ScreenCheck.h"

#include "LevelCheck.h"
#include "LevelRun.h"
#include "Solution.h"

#include "game/HandleRules.h"
#include "game/Space.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/controllers/OpticController.h"
#include "game/graphics/optics/BarWidth.h"
#include "game/levelpacks/LevelMan.h"
#include "game/optics/AbstractOpt.h"
#include "game/optics/AbstractSegmOpt.h"
#include "platform/TextExcerpt.h"
#include "platform/TimerQueue.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <map>
#include <sstream>
#include <tuple>

namespace level_runner {

namespace {

using json = nlohmann::json;
using platform::Point;

// The two interface sizes (ReferenceSizes::forStage): up to 200 dpi, and denser.
struct Density {
    // The density handed to ReferenceSizes::forStage; one value stands for each interface size.
    double dpi;
    // Goes into the finding's key and, when a finding holds at one density only, into the printed
    // line.
    const char* name;
};
constexpr Density DENSITIES[] = {{96, "screens up to 200 dpi"}, {300, "dense screens"}};

// One finding before the states it holds in are gathered: the element, the
// part of it, where it lies, the stage and the density.
using FindingKey = std::tuple<int, std::string, std::string, std::string, std::string>;

// The states a finding holds in: the solution, and the start seeds.
struct States {
    // Set by a layout with seed 0.
    bool solution = false;
    // Filled in ascending order, because checkScreen counts the seeds of a stage upwards. A fixed
    // level puts its single start here too, under the stage's first seed.
    std::vector<int> seeds;
};

// Holds no results of its own: it writes into the caller's map, which must outlive it.
class Inspector {
public:
    explicit Inspector(std::map<FindingKey, States>& findings) : mFindings(findings) {}

    // The world as it stands: every emitter and handle against the bar's
    // buttons and the screen's edges, at both densities.
    void inspect(const game::Space& space, const std::string& stage, int seed) {
        const double w = space.w;
        const double h = space.h;
        for (const Density& density : DENSITIES) {
            // Sized as the game sizes them: from the design area's height, which
            // on a portrait stage is well below the stage's.
            const game::ReferenceSizes sizes =
                game::ReferenceSizes::forStage(static_cast<int>(w), static_cast<int>(h), density.dpi);
            // Menu button, next button and handles are all treated as circles of this diameter.
            // With a button of 40 px the reach is 20, so two of them overlap once their centres
            // are less than 40 px apart; circles that just touch are not reported.
            const double button = sizes.roundButtonHeight;  // a shown button's width, handles too
            const double reach = button / 2;
            const game::ReferenceSizes::BarButtons bar = sizes.barButtons(w);
            const Point menu = bar.menuCentre;
            const Point next = bar.nextCentre;
            const auto& optics = space.optics();
            for (std::size_t i = 0; i < optics.size(); ++i) {
                const game::AbstractOpt& e = *optics[i];
                const int index = static_cast<int>(i);
                const auto note = [&](const std::string& part, const std::string& where) {
                    // Class name and part share one string, split again in describe at the first
                    // '|'. An empty part, as in "Emitter|", stands for the drawn bar.
                    States& states = mFindings[{index, e.toString() + "|" + part, where, stage, density.name}];
                    if (seed == 0) {
                        // Seed 0 is reserved for the solution, so the seeds of starts must not be
                        // 0.
                        states.solution = true;
                    } else if (states.seeds.empty() || states.seeds.back() != seed) {
                        // Seeds come in ascending order for a given key, so a look at the last one
                        // is enough to keep the list free of repeats.
                        states.seeds.push_back(seed);
                    }
                };
                // Null for an element that has no end points A and B; such an element skips the
                // bar test and has only its handles checked.
                const auto* segment = dynamic_cast<const game::AbstractSegmOpt*>(&e);
                if (e.toString() == "Emitter" && segment) {
                    // The bar as the emitter's view draws it.
                    const double half = game::BarWidth::halfWidth(e, sizes.textButtonHeight);
                    // The button's circle meets the bar when its centre is nearer to the bar's
                    // middle line than both half sizes together: with a reach of 20 and a half
                    // width of 6, anything under 26 px counts.
                    if (distanceToSegment(menu, segment->A, segment->B) < reach + half) note("", "menu");
                    if (distanceToSegment(next, segment->A, segment->B) < reach + half) note("", "next");
                    // The box around both end points, grown by half the width on every side. A bar
                    // whose end lies at x = 3 with a half width of 5 gets left = -2 and is
                    // reported.
                    const double left = std::min(segment->A.x, segment->B.x) - half;
                    const double right = std::max(segment->A.x, segment->B.x) + half;
                    const double top = std::min(segment->A.y, segment->B.y) - half;
                    const double bottom = std::max(segment->A.y, segment->B.y) + half;
                    if (left < 0 || top < 0 || right > w || bottom > h) note("", "edge");
                }
                // The places are offsets from the element's position, and an empty one means that
                // the element has no such handle.
                const game::OpticController::HandlePlaces places = game::OpticController::handlePlaces(
                    e, sizes.textButtonHeight, game::OpticController::screenCentreDirection(e));
                const std::string colour =
                    game::HandleRules::pickerColourCount(e.lockedParameterType) > 0 ? "colour icon (parameter handle)"
                                                                                   : "parameter handle";
                const std::pair<const std::optional<Point>*, std::string> handles[] = {
                    {&places.move, "move handle"},
                    {&places.rotate, "turn handle"},
                    {&places.scale, "size handle"},
                    {&places.parameter, colour}};
                // The array holds pointers into `places`, so that must stay alive for the whole
                // loop.
                for (const auto& [offset, name] : handles) {
                    if (!*offset) continue;
                    const Point c(e.x() + (*offset)->x, e.y() + (*offset)->y);
                    if (std::hypot(c.x - menu.x, c.y - menu.y) < 2 * reach) note(name, "menu");
                    if (std::hypot(c.x - next.x, c.y - next.y) < 2 * reach) note(name, "next");
                    // The whole circle has to be on the screen, not just its centre: with a reach
                    // of 20, a centre at x = 19 is cut and one at x = 20 is not.
                    if (c.x - reach < 0 || c.y - reach < 0 || c.x + reach > w || c.y + reach > h) note(name, "edge");
                }
            }
        }
    }

private:
    std::map<FindingKey, States>& mFindings;
};

// Builds the document on the stage as the game does, scrambled with `seed`
// when asked, and hands the world to the inspector (seed 0: the solution).
void layOut(const std::string& text, const ProofStage& stage, bool scramble, int seed, Inspector& inspector,
            const std::string& label) {
    // Both the solution and a fixed level's start come with `scramble` false; they differ in the
    // text and in the seed under which findings are noted.
    WorldStart start;
    start.width = stage.width;
    start.height = stage.height;
    start.seed = static_cast<std::uint64_t>(seed);
    start.scramble = scramble;
    const std::unique_ptr<game::Space> space = startWorld(text, start, label);
    inspector.inspect(*space, stage.name(), seed);
    // The timer queue is reached through a static call and not through the space, so it is cleared
    // separately; otherwise timers left by this world could carry over into the next layout.
    space->reset();
    platform::TimerQueue::clear();
}

// "in the solution and in 5 of 20 starts (seeds 1, 4, 6, 9, 12)".
std::string statesText(const States& states, int seeds, bool scrambled) {
    std::ostringstream text;
    if (states.solution) text << "in the solution" << (states.seeds.empty() ? "" : " and ");
    if (!states.seeds.empty()) {
        // A fixed level has a single start, so a count and seed numbers would tell the reader
        // nothing.
        if (!scrambled) {
            text << "in the start";
        } else {
            text << "in " << states.seeds.size() << " of " << seeds << " starts (seed"
                 << (states.seeds.size() > 1 ? "s " : " ");
            // Lists at most five seeds; the count before them still covers them all, and "..."
            // marks that more follow.
            for (std::size_t k = 0; k < states.seeds.size() && k < 5; ++k) text << (k ? ", " : "") << states.seeds[k];
            text << (states.seeds.size() > 5 ? ", ...)" : ")");
        }
    }
    return text.str();
}

// One line per element, part and place: on which stages, in which states.
// The states of both densities are joined; a finding of dense screens only
// says so.
std::vector<std::string> describe(const std::map<FindingKey, States>& findings, const std::vector<ProofStage>& stages,
                                  int seeds, bool scrambled) {
    // (element, part, where) -> stage -> density -> states
    std::map<std::tuple<int, std::string, std::string>, std::map<std::string, std::map<std::string, States>>> grouped;
    for (const auto& [key, states] : findings) {
        const auto& [index, element, where, stage, density] = key;
        // The density becomes the innermost level, so that the findings of both interface sizes
        // end up side by side under one stage.
        grouped[{index, element, where}][stage][density] = states;
    }
    std::vector<std::string> lines;
    for (const auto& [key, byStage] : grouped) {
        const auto& [index, element, where] = key;
        const std::size_t bar = element.find('|');
        const std::string part = element.substr(bar + 1);
        std::ostringstream text;
        text << "element " << index << " (" << element.substr(0, bar) << "): "
             << (part.empty() ? "its drawn bar" : "its " + part);
        if (where == "menu") text << " lies under the bar's menu button";
        if (where == "next") text << " lies under the bar's next-level button (where the countdown clock shows too)";
        if (where == "edge") text << (part.empty() ? " reaches off the screen" : " is cut by the screen's edge");
        bool first = true;
        // Walks the caller's list instead of the map to keep the stages in the given order. The
        // map sorts names as text and would put 600x1024 before 768x1024.
        for (const ProofStage& stage : stages) {
            const auto found = byStage.find(stage.name());
            if (found == byStage.end()) continue;
            States joined;
            for (const auto& [density, states] : found->second) {
                joined.solution = joined.solution || states.solution;
                joined.seeds.insert(joined.seeds.end(), states.seeds.begin(), states.seeds.end());
            }
            // A start may fail at both densities and must count once: seeds 1, 4 and 4, 6 join to
            // 1, 4, 6. unique only drops neighbours, hence the sort first.
            std::sort(joined.seeds.begin(), joined.seeds.end());
            joined.seeds.erase(std::unique(joined.seeds.begin(), joined.seeds.end()), joined.seeds.end());
            text << (first ? " on " : "; on ") << stage.name();
            // A single entry means that the other density had no such finding on this stage.
            if (found->second.size() == 1) text << " (" << found->second.begin()->first << " only)";
            text << " " << statesText(joined, seeds, scrambled);
            first = false;
        }
        lines.push_back(text.str());
    }
    return lines;
}

}  // namespace

// Projects p onto the line and holds the foot between the ends. For a = (0, 0) and b = (10, 0),
// the point (3, 4) gives t = 0.3 and a distance of 4, while (13, 4) gives t = 1.3, held to 1, and
// a distance of 5. When a and b coincide, t stays 0, which avoids dividing by zero and yields the
// distance to a.
double distanceToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Reads the files once, then builds a fresh world for every stage and state. An empty result means
// that no layout had a finding.
std::vector<std::string> checkScreen(const ScreenOptions& options) {
    const json document = readDocumentFile(options.levelPath, "level document");
    // find gives end() for a top level that is not an object as well, so that case ends in the
    // same error. The iterator points into `document`, which stays unchanged while `solved` is
    // edited.
    const auto optics = document.find("optics");
    if (optics == document.end() || !optics->is_array())
        throw InputError(platform::TextExcerpt::of(options.levelPath) + " has no \"optics\"");
    // The solution: the sidecar's places, turns and sizes written into the
    // document, so that the level manager maps them as it maps any level.
    json solved = document;
    const std::string sidecar = sidecarSolutionPath(options.levelPath);
    // The sidecar is optional; without one the state called the solution is the document as
    // written.
    if (std::filesystem::exists(sidecar)) {
        const json solution = readDocumentFile(sidecar, "solution");
        if (!solution.is_object())
            throw InputError(platform::TextExcerpt::of(sidecar) + ": the top level must be an object of element indices");
        for (const auto& [key, values] : solution.items()) {
            std::size_t index = 0;
            try {
                index = std::stoul(key);
            } catch (const std::exception&) {
                throw InputError(platform::TextExcerpt::of(sidecar) + ": \"" + platform::TextExcerpt::of(key) +
                                 "\" is not an element index");
            }
            // Entries for elements the level does not have, or whose values are not an object, are
            // passed over here, whereas applySolution rejects them.
            if (index >= optics->size() || !values.is_object()) continue;
            // Only these four keys are carried over; a parameter value in the sidecar does not
            // reach the laid out world.
            for (const char* k : {"x", "y", "angle", "radius"}) {
                if (values.contains(k)) solved["optics"][index][k] = values[k];
            }
        }
    }
    const int id = levelIdOfPath(options.levelPath);
    // A path that yields no level id is treated as a scrambled level.
    const bool scrambled = id < 0 || game::LevelMan::isScrambled(id);
    const std::string startText = document.dump();
    const std::string solvedText = solved.dump();

    std::map<FindingKey, States> findings;
    Inspector inspector(findings);
    for (const ProofStage& stage : options.stages) {
        layOut(solvedText, stage, false, 0, inspector, options.levelPath);
        // A fixed level looks the same for every seed, so one start is enough. For a scrambled one
        // with 20 seeds, the stage whose first seed is 10001 plays 10001 to 10020.
        const int starts = scrambled ? options.seeds : 1;
        for (int k = 0; k < starts; ++k) {
            layOut(startText, stage, scrambled, stage.firstSeed + k, inspector, options.levelPath);
        }
    }
    return describe(findings, options.stages, options.seeds, scrambled);
}

}  // namespace level_runner
