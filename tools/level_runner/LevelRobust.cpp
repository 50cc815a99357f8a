/*
 * Tests how far a level's solution may be off and still win, by altering its values and running
 * the level again over a set of seeds. readAdjustables builds the list of adjustable values from
 * the document and its sidecar, AdjustableValue turns a wanted change into what the handle's
 * limits allow, and Measurer plays the altered solution. measureRobustness moves one value at a
 * time outward on both sides, while measureCombined moves them together in sign patterns. The
 * values refer into the loaded document, so the Adjustables that holds both has to outlive their
 * use. The print functions and windowsBelow work from the finished reports alone and run nothing.
 */
#include "LevelRobust.h"

#include "EntryKeys.h"
#include "LevelCheck.h"
#include "LevelRun.h"
#include "SeedRuns.h"
#include "Solution.h"

#include "game/DesignArea.h"
#include "game/HandleRules.h"
#include "game/toInt32.h"
#include "platform/TextExcerpt.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <limits>
#include <map>
#include <set>
#include <ostream>
#include <sstream>

namespace level_runner {

namespace {

using json = nlohmann::json;

// Element radii and lock circles are shares of the design diagonal (px).
const double DESIGN_DIAGONAL = game::DesignArea::limitsDiagonal(DESIGN_WIDTH, DESIGN_HEIGHT);

// The changes tried outward from the solution value, per kind.
constexpr double ANGLE_STEPS[] = {0.0025, 0.005, 0.01, 0.02, 0.03, 0.05, 0.075, 0.1, 0.15, 0.2, 0.3};
// Each table has to stay in ascending order: Measurer::side stops at the first step that loses and
// reports the step before it as the reach.
constexpr double POSITION_STEPS[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48};
// Relative changes of the radius: a step of 0.2 on the high side asks for 1.2 times the solution's
// radius, on the low side for 0.8 times.
constexpr double SIZE_STEPS[] = {0.01, 0.02, 0.03, 0.05, 0.08, 0.12, 0.2, 0.3};

// Reads a required number. A missing key and a value of another type both end in InputError, so a
// broken lock stops the measurement instead of counting as 0.
double numberOf(const json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_number()) {
        throw InputError(std::string("a lock needs the number \"") + key + "\"");
    }
    return it->get<double>();
}

// The changes tried on one side: the whole table, or, when only a minimum is
// to be proved, a third, two thirds and all of it (enough to find a hole
// before the minimum, at a third of the runs).
std::vector<double> stepsUpTo(const double* first, const double* last, double limit) {
    // With a limit of 0.03 the steps are 0.01, 0.02 and 0.03. The last one is the limit itself,
    // with no arithmetic on it, so a side that wins throughout reports exactly the minimum asked
    // for.
    if (limit > 0) return {limit / 3, 2 * limit / 3, limit};
    // Two pointers cannot become a list of doubles, so these braces pick the vector's range
    // constructor and copy the whole table.
    return {first, last};
}

// One adjustable value of the solution and how its handle limits it.
class AdjustableValue {
public:
    // Keeps a reference to `entry`, which must stay in place as long as this object is used;
    // `solved` is read only during construction. A key other than "angle" or "radius" is handled
    // as a position.
    AdjustableValue(const json& entry, const json& solved, int index, std::string key)
        : mEntry(entry), mIndex(index), mKey(std::move(key)) {
        const auto pick = [&](const char* k) {
            // A number in the sidecar wins over the document's. Without one the document must
            // supply it, or numberOf throws. The handle limits, by contrast, are read from the
            // document entry alone.
            const auto it = solved.find(k);
            return it != solved.end() && it->is_number() ? it->get<double>() : numberOf(entry, k);
        };
        if (mKey == "angle") {
            mKind = ValueKind::Angle;
            mBase = pick("angle");
        } else if (mKey == "radius") {
            mKind = ValueKind::Size;
            mBase = pick("radius");
        } else {
            mKind = ValueKind::Position;
            // Both coordinates are kept even though the object stands for one axis, because a move
            // is clamped as a point. They are shares of the design stage in the JSON and whole
            // pixels here.
            mBaseX = game::toInt32(pick("x") * DESIGN_WIDTH);
            mBaseY = game::toInt32(pick("y") * DESIGN_HEIGHT);
        }
    }

    [[nodiscard]] ValueKind kind() const { return mKind; }
    [[nodiscard]] int index() const { return mIndex; }
    [[nodiscard]] const std::string& key() const { return mKey; }

    // Writes the solution value changed by `change` (rad, px, share) into
    // `values`, as the handle would leave it; true when the handle stopped it
    // short of the change.
    bool write(double change, json& values) const {
        // The turn is limited around the document's angle, not the solution's. A solution that
        // already sits off that angle therefore has less room on one side than on the other.
        if (mKind == ValueKind::Angle) {
            const double wanted = mBase + change;
            const double angle = game::HandleRules::clampTurn(wanted, numberOf(mEntry, "angle"),
                                                              numberOf(mEntry, "maxDeltaRotation"));
            values["angle"] = angle;
            return angle != wanted;
        }
        // The change is a share of the radius, while the stored radius is a share of the design
        // diagonal. A base of 0.05 with a change of 0.2 asks for 0.06 of the diagonal; the clamp
        // works in pixels, so the result is divided back.
        if (mKind == ValueKind::Size) {
            const double want = DESIGN_DIAGONAL * mBase * (1 + change);
            const double rho = game::HandleRules::clampRadius(want, DESIGN_DIAGONAL, numberOf(mEntry, "minDiameter"),
                                                              numberOf(mEntry, "maxDiameter"));
            values["radius"] = rho / DESIGN_DIAGONAL;
            return rho != want;
        }
        const double moved = writeMove(mKey == "x" ? change : 0, mKey == "y" ? change : 0, values);
        // A shortfall of up to half a pixel does not count as a stop. Asked for 48 px and moved
        // 40, the handle has stopped it, as 40 is below 47.5; moved 47.6, it has not.
        return std::fabs(moved) < std::fabs(change) - 0.5;
    }

    // Writes the solution position moved by (dx, dy) px into `values`, as
    // the move handle would leave it on the design stage
    // (HandleRules::clampMove). Returns how far it moved along this value's
    // own axis (px).
    double writeMove(double dx, double dy, json& values) const {
        // The lock circle is centred on the locked position from the document, so the room left
        // depends on where in the circle the solution lies.
        const platform::Point lockCentre(DESIGN_WIDTH * numberOf(mEntry, "lockedPositionX"),
                                         DESIGN_HEIGHT * numberOf(mEntry, "lockedPositionY"));
        const platform::Point to = game::HandleRules::clampMove(
            {mBaseX + dx, mBaseY + dy}, lockCentre,
            game::HandleRules::lockRadius(DESIGN_DIAGONAL, numberOf(mEntry, "positionRadius")), DESIGN_WIDTH,
            DESIGN_HEIGHT, handleMargin(DESIGN_WIDTH, DESIGN_HEIGHT));
        // Writes both coordinates, each reckoned from the solution's base. A second call for the
        // other axis of the same element would overwrite the first move, which is why
        // combinedChange makes a single call with both.
        values["x"] = to.x / DESIGN_WIDTH;
        values["y"] = to.y / DESIGN_HEIGHT;
        return mKey == "x" ? to.x - mBaseX : to.y - mBaseY;
    }

private:
    const json& mEntry;
    int mIndex;
    std::string mKey;
    ValueKind mKind = ValueKind::Angle;
    double mBase = 0;
    double mBaseX = 0;
    double mBaseY = 0;
};

// Plays altered solutions with one fixed run setup. It holds the options by reference, so they
// must outlive it, but has its own copy of the solution to start each change from.
class Measurer {
public:
    Measurer(const RobustOptions& options, json solution)
        : mOptions(options), mSolution(std::move(solution)) {
        mRun.levelPath = options.levelPath;
        mRun.width = options.width;
        mRun.height = options.height;
        mRun.quiet = true;
        mRun.scramble = false;
    }

    // The seeds (of 1..seeds) on which `solution` is not won; with one worker
    // it stops at the first, when `all` is false.
    int lostSeeds(const json& solution, bool all) {
        // The run options only point at the caller's JSON, so it must live until the runs are
        // done. Each call sets the pointer anew.
        mRun.solutionValues = &solution;
        int lost = 0;
        // With several workers the full range of seeds is run whatever `all` says, so the count is
        // complete there.
        if (mOptions.jobs > 1) {
            for (const RunResult& r : runSeeds(mRun, 1, mOptions.seeds, mOptions.jobs)) lost += r.won ? 0 : 1;
            return lost;
        }
        for (int seed = 1; seed <= mOptions.seeds; ++seed) {
            mRun.seed = static_cast<std::uint64_t>(seed);
            std::ostringstream notes;
            if (!runLevel(mRun, notes).won) {
                ++lost;
                if (!all) break;
            }
        }
        return lost;
    }

    // Asks only whether a loss exists, so a single worker may stop at the first lost seed.
    bool wins(const json& solution) { return lostSeeds(solution, false) == 0; }

    // The window of one side: the largest tried change that still wins.
    void side(const AdjustableValue& value, double sign, double& reach, bool& open) {
        const double limit = value.kind() == ValueKind::Angle      ? mOptions.angleLimit
                             : value.kind() == ValueKind::Position ? mOptions.positionLimit
                                                                   : mOptions.sizeLimit;
        std::vector<double> steps;
        if (value.kind() == ValueKind::Angle) steps = stepsUpTo(std::begin(ANGLE_STEPS), std::end(ANGLE_STEPS), limit);
        if (value.kind() == ValueKind::Position) {
            steps = stepsUpTo(std::begin(POSITION_STEPS), std::end(POSITION_STEPS), limit);
        }
        if (value.kind() == ValueKind::Size) steps = stepsUpTo(std::begin(SIZE_STEPS), std::end(SIZE_STEPS), limit);
        // Zero stays as the result when even the smallest step loses. This means "no room" only if
        // the unchanged solution wins, which measureRobustness checks beforehand.
        reach = 0;
        open = false;
        const std::string element = std::to_string(value.index());
        for (double step : steps) {
            // A fresh copy for each step keeps the changes from adding up: every step is measured
            // from the solution. Indexing by element creates the entry when the sidecar has none
            // for it.
            json changed = mSolution;
            const bool stopped = value.write(sign * step, changed[element]);
            // Larger steps are not tried after a loss, even if one of them might win again. If 4
            // px wins and 6 px loses, the reach is 4.
            if (!wins(changed)) return;
            reach = step;
            // The handle would leave a larger change at the same stop, so the search ends here.
            // The reach is then the change asked for, not the shorter distance moved. A side that
            // wins its last step without a stop is not open.
            if (stopped) {
                open = true;
                return;
            }
        }
    }

    [[nodiscard]] const json& solution() const { return mSolution; }

private:
    const RobustOptions& mOptions;
    json mSolution;
    RunOptions mRun;
};

// The level's document and solution, and its adjustable values in document
// order (per element: angle, x, y, radius).
struct Adjustables {
    json document;
    json solution = json::object();
    std::vector<AdjustableValue> values;
};

// Fills `level` in place, since the values it adds refer to entries inside level.document; that
// document must not be altered or replaced afterwards.
void readAdjustables(const std::string& levelPath, Adjustables& level) {
    level.document = readDocumentFile(levelPath, "level document");
    const auto optics = level.document.find("optics");
    if (optics == level.document.end() || !optics->is_array())
        throw InputError(platform::TextExcerpt::of(levelPath) + " has no \"optics\"");
    const std::string sidecar = sidecarSolutionPath(levelPath);
    // Without a sidecar the solution stays an empty object, and every value falls back to the
    // document's own number.
    if (std::filesystem::exists(sidecar)) level.solution = readDocumentFile(sidecar, "solution");
    if (!level.solution.is_object())
        throw InputError(platform::TextExcerpt::of(sidecar) + ": the top level must be an object of element indices");

    static const json empty = json::object();
    for (std::size_t i = 0; i < optics->size(); ++i) {
        const json& entry = (*optics)[i];
        const std::string element = std::to_string(i);
        const json& solved = level.solution.contains(element) ? level.solution[element] : empty;
        const int index = static_cast<int>(i);
        // A rotation lock on an entry without an angle adds no value, whereas position and
        // diameter locks throw if their numbers are missing.
        if (truthy(entry, "rotationLocked") && entry.contains("angle")) {
            level.values.emplace_back(entry, solved, index, "angle");
        }
        if (truthy(entry, "positionLocked")) {
            // x and y are separate values with separate windows, so one position lock counts twice
            // towards the number of sign patterns.
            level.values.emplace_back(entry, solved, index, "x");
            level.values.emplace_back(entry, solved, index, "y");
        }
        if (truthy(entry, "diameterLocked")) level.values.emplace_back(entry, solved, index, "radius");
    }
}

// The solution with every value changed by its sign times half the least
// window of its kind; x and y of one element move together.
json combinedChange(const Adjustables& level, const std::vector<int>& signs, const WindowMinimum& minimum) {
    // signs[k] belongs to level.values[k], so both must have the same length and order. Changes
    // that meet a stop are kept as clamped, and the stop itself is ignored.
    json changed = level.solution;
    std::map<int, std::pair<double, double>> moves;  // element -> (dx, dy) px
    for (std::size_t k = 0; k < level.values.size(); ++k) {
        const AdjustableValue& value = level.values[k];
        const double sign = signs[k];
        const std::string element = std::to_string(value.index());
        switch (value.kind()) {
            case ValueKind::Angle: (void)value.write(sign * minimum.angle / 2, changed[element]); break;
            case ValueKind::Size: (void)value.write(sign * minimum.size / 2, changed[element]); break;
            case ValueKind::Position:
                (value.key() == "x" ? moves[value.index()].first : moves[value.index()].second) =
                    sign * minimum.position / 2;
                break;
        }
    }
    // Positions wait until both signs are known. With a minimum of 6 px and the signs + and -, the
    // element makes one move of (3, -3), clamped as a whole.
    for (const AdjustableValue& value : level.values) {
        const auto move = moves.find(value.index());
        if (value.kind() != ValueKind::Position || move == moves.end()) continue;
        (void)value.writeMove(move->second.first, move->second.second, changed[std::to_string(value.index())]);
        // The element's x value makes the move; erasing it lets the y value that follows find
        // nothing and pass.
        moves.erase(move);
    }
    return changed;
}

// The sign patterns to try: all 2^k up to `cap`, else `cap` of them (all
// low, all high, then a fixed pseudo-random sequence without repeats).
std::vector<std::vector<int>> signPatterns(int k, int cap) {
    // Bit i gives the sign of value i. For two values the order is --, +-, -+, ++.
    std::vector<std::vector<int>> patterns;
    const auto fromBits = [k](unsigned long long bits) {
        std::vector<int> signs(static_cast<std::size_t>(k));
        for (int i = 0; i < k; ++i) signs[static_cast<std::size_t>(i)] = (bits >> i) & 1U ? 1 : -1;
        return signs;
    };
    // The test on k comes first because shifting by 63 or more would overflow the signed type.
    // With a cap of 64, six values are tried in full and seven, with 128 patterns, are sampled.
    if (k < 63 && (1LL << k) <= cap) {
        for (unsigned long long bits = 0; bits < (1ULL << k); ++bits) patterns.push_back(fromBits(bits));
        return patterns;
    }
    std::set<std::vector<int>> seen;
    const auto add = [&](const std::vector<int>& signs) {
        if (seen.insert(signs).second) patterns.push_back(signs);
    };
    add(std::vector<int>(static_cast<std::size_t>(k), -1));
    add(std::vector<int>(static_cast<std::size_t>(k), 1));
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;  // a fixed sequence: the same sample every run
    // Repeats are dropped by `add`, so the loop may need more than `cap` rounds. It can finish
    // because this branch is reached only when more than `cap` different patterns exist.
    while (static_cast<int>(patterns.size()) < cap) {
        std::vector<int> signs(static_cast<std::size_t>(k));
        for (int& sign : signs) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // The low bits of such a generator repeat after short periods; bit 0 merely
            // alternates. A higher bit is taken so that neighbouring signs do not fall into a
            // simple rhythm.
            sign = (state >> 33) & 1U ? 1 : -1;
        }
        add(signs);
    }
    return patterns;
}

const char* unitOf(ValueKind kind) {
    switch (kind) {
        case ValueKind::Angle: return "rad";
        case ValueKind::Position: return "px";
        case ValueKind::Size: return "of the radius";
    }
    return "";
}

const char* nameOf(ValueKind kind) {
    switch (kind) {
        case ValueKind::Angle: return "angle";
        case ValueKind::Position: return "position";
        case ValueKind::Size: return "size";
    }
    return "";
}

// Sizes are shown as percentages, so 0.03 becomes "3%"; angles and positions keep their number and
// unit, as in "0.03 rad".
std::string amount(ValueKind kind, double v) {
    std::ostringstream text;
    if (kind == ValueKind::Size) {
        text << v * 100 << "%";
    } else {
        text << v << " " << unitOf(kind);
    }
    return text.str();
}

std::string sideText(ValueKind kind, double reach, bool open) {
    return open ? amount(kind, reach) + " (to the stop)" : amount(kind, reach);
}

}  // namespace

// With 4 below and an open 12 above the result is 4; with both sides open it is infinity, which
// passes any finite minimum.
double ValueWindow::narrowest() const {
    const double inf = std::numeric_limits<double>::infinity();
    return std::min(belowOpen ? inf : below, aboveOpen ? inf : above);
}

RobustReport measureRobustness(const RobustOptions& options) {
    Adjustables level;
    readAdjustables(options.levelPath, level);
    const json& optics = level.document["optics"];
    Measurer measurer(options, level.solution);
    RobustReport report;
    report.seeds = options.seeds;
    report.solutionWins = measurer.wins(level.solution);
    for (const AdjustableValue& value : level.values) {
        ValueWindow window;
        window.element = value.index();
        window.className = optics[static_cast<std::size_t>(value.index())].value("partClassName", std::string());
        window.key = value.key();
        window.kind = value.kind();
        // If the plain solution loses, no side is searched. The windows are still listed, with
        // zero on both sides and not open.
        if (report.solutionWins) {
            measurer.side(value, -1, window.below, window.belowOpen);
            measurer.side(value, +1, window.above, window.aboveOpen);
        }
        report.windows.push_back(window);
    }
    return report;
}

CombinedReport measureCombined(const RobustOptions& options, const WindowMinimum& minimum, int patternCap) {
    Adjustables level;
    readAdjustables(options.levelPath, level);
    CombinedReport report;
    report.values = static_cast<int>(level.values.size());
    for (const AdjustableValue& value : level.values) {
        report.valueNames.push_back("element " + std::to_string(value.index()) + " " + value.key());
    }
    // One value off by itself is already covered by its window. The report returns with no
    // patterns, and printCombined words this case separately.
    if (report.values < 2) return report;
    // From 63 values on the true count no longer fits the type, so the largest number stands in
    // for it; it is still above the number tried.
    report.all = report.values < 63 ? (1LL << report.values) : std::numeric_limits<long long>::max();
    Measurer measurer(options, level.solution);
    for (const std::vector<int>& signs : signPatterns(report.values, patternCap)) {
        ++report.tried;
        // Asks for every lost seed, as the report gives the number of losses per pattern and not
        // just whether there was one.
        const int lost = measurer.lostSeeds(combinedChange(level, signs, minimum), true);
        if (lost == 0) continue;
        std::string pattern;
        for (int sign : signs) pattern += sign > 0 ? '+' : '-';
        report.losses.push_back({pattern, lost});
    }
    return report;
}

void printRobustness(const RobustReport& report, std::ostream& out) {
    if (!report.solutionWins) {
        out << "the solution itself is not won on every one of seeds 1 to " << report.seeds << "\n";
    } else {
        out << "windows that win on every one of seeds 1 to " << report.seeds << ":\n";
    }
    for (const ValueWindow& w : report.windows) {
        // The width of 9 applies only to the kind's name and lines up the columns: "position" has
        // eight letters, which leaves one space.
        out << std::left << std::setw(9) << nameOf(w.kind) << std::right << "element " << w.element << " ("
            << w.className << ") " << w.key << ": -" << sideText(w.kind, w.below, w.belowOpen) << " / +"
            << sideText(w.kind, w.above, w.aboveOpen) << "\n";
    }
    for (ValueKind kind : {ValueKind::Angle, ValueKind::Position, ValueKind::Size}) {
        const ValueWindow* least = nullptr;
        for (const ValueWindow& w : report.windows) {
            // The strict comparison keeps the first of equally narrow windows. Infinity can only
            // be the least when all windows of the kind are open on both sides.
            if (w.kind == kind && (least == nullptr || w.narrowest() < least->narrowest())) least = &w;
        }
        out << "narrowest " << nameOf(kind) << " window: ";
        if (least == nullptr) {
            out << "none adjustable\n";
        } else if (std::isinf(least->narrowest())) {
            out << "every side reaches its stop\n";
        } else {
            out << amount(kind, least->narrowest()) << " (element " << least->element << " " << least->key << ")\n";
        }
    }
}

void printCombined(const CombinedReport& report, int seeds, std::ostream& out) {
    if (report.values < 2) {
        out << "all values off at once: " << (report.values == 0 ? "no" : "only one") << " adjustable value\n";
        return;
    }
    out << "all " << report.values << " values off at once by half the least window (";
    for (std::size_t k = 0; k < report.valueNames.size(); ++k) out << (k ? ", " : "") << report.valueNames[k];
    out << "): " << report.losses.size() << " of " << report.tried;
    // Seven values with the default cap read "of 64 sampled of 128"; when every pattern was tried
    // this part is left out.
    if (report.tried < report.all) {
        out << " sampled of " << report.all;
    }
    out << " sign patterns lose on some of " << seeds << " seeds\n";
    for (const CombinedReport::Loss& loss : report.losses) {
        out << "  pattern " << loss.pattern << " loses on " << loss.lostSeeds << " of " << seeds << " seeds\n";
    }
}

std::vector<std::string> windowsBelow(const RobustReport& report, const WindowMinimum& minimum) {
    std::vector<std::string> problems;
    if (!report.solutionWins) problems.push_back("the solution itself is not won");
    for (const ValueWindow& w : report.windows) {
        const double need = w.kind == ValueKind::Angle      ? minimum.angle
                            : w.kind == ValueKind::Position ? minimum.position
                                                            : minimum.size;
        // The small allowance keeps rounding from failing a window that equals the minimum. A size
        // window of 2% / 5% fails a need of 3%, but passes if the 2% side is open, since
        // narrowest() then gives 5%.
        if (w.narrowest() + 1e-9 < need) {
            problems.push_back("element " + std::to_string(w.element) + " (" + w.className + ") " + w.key +
                               " wins only within -" + sideText(w.kind, w.below, w.belowOpen) + " / +" +
                               sideText(w.kind, w.above, w.aboveOpen) + "; a finger needs +-" +
                               amount(w.kind, need));
        }
    }
    return problems;
}

}  // namespace level_runner
