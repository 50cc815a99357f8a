/*
 * Measures the levels of a folder and prints tables and lists comparing them, where a proof judges
 * one level. writeReport collects one LevelFigures per document, sorts them by id and has
 * measureLevel fill each: layout and tap states from the document, then starts, windows and screen
 * findings stage by stage. The near-copy pairs come next, since they compare the finished layouts.
 * Only then is the report written: a table per pack, one per stage, the lists of levels failing a
 * check, and the findings in full. Stage figures are matched to the options by index, so both
 * vectors keep the same length and order.
 */
#include "LevelReport.h"

#include "EntryKeys.h"
#include "LevelCheck.h"
#include "LevelLayout.h"
#include "LevelProof.h"
#include "LevelRobust.h"
#include "LevelRun.h"
#include "ScreenCheck.h"
#include "SeedRuns.h"

#include "game/HandleRules.h"
#include "game/levelpacks/ElementRegistry.h"
#include "game/levelpacks/LevelMan.h"
#include "platform/TextExcerpt.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <map>
#include <ostream>
#include <sstream>

namespace level_runner {

namespace {

using json = nlohmann::json;

// Start of each running minimum: the first measured window replaces it, and a kind that no level
// measured stays infinite, which windowText prints as "-".
constexpr double INF = std::numeric_limits<double>::infinity();
// Stands for a tap setting's limit that the document does not give, passed on to tapCycle.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Level 0 introduces the game: its receiver lights up by itself.
constexpr int INTRODUCTION_LEVEL = 0;
// A thin level: only tap settings, and this many possible states or fewer.
constexpr long long THIN_STATES = 4;
// A small level: this many elements or fewer.
constexpr int FEW_ELEMENTS = 3;
// The wider copy check's shift, and a wider one for comparison (px).
constexpr double WIDER_SHIFT = 80;

// What the report knows of one level. writeReport sets id, pack and path; measureLevel fills the
// rest. The methods merge the stages for the pack table and the lists, while the stage table and
// the findings read `stages` directly.
struct LevelFigures {
    int id = -1;
    int pack = -1;
    std::string path;
    Layout layout;
    bool continuous = false;  // a turn, move or size lock
    // Starts at 1 as the neutral factor, so a level without tap settings has one state. It says
    // little about a continuous level, so the thin checks test `continuous` first.
    long long states = 1;     // the tap settings' value counts multiplied
    // Per stage of the report.
    struct Stage {
        // Starts.
        std::vector<int> winSeeds;
        std::vector<int> countdownSeeds;  // started the countdown without winning
        // Windows.
        bool measured = false;
        // Means something only once `measured` is set; solutionLost tests both, so a report
        // without windows lists no lost solutions.
        bool solutionWins = true;
        // Indexed by the number of ValueWindow's kind, the same 0, 1, 2 that windowText turns into
        // units.
        double narrowest[3] = {INF, INF, INF};  // angle (rad), position (4:3 px), size (share)
        std::vector<std::string> narrow;        // under a finger's error
        // Stays empty when windows are not asked for or the solution itself loses.
        CombinedReport combined;
        // Screen.
        std::vector<std::string> screen;
    };
    std::vector<Stage> stages;  // as the report's stages

    // Over all stages.
    [[nodiscard]] std::vector<int> winSeeds() const { return gather(&Stage::winSeeds); }
    [[nodiscard]] std::vector<int> countdownSeeds() const { return gather(&Stage::countdownSeeds); }
    [[nodiscard]] std::vector<std::string> narrow() const { return gather(&Stage::narrow); }
    [[nodiscard]] std::vector<std::string> screen() const { return gather(&Stage::screen); }
    // The least window of one kind (0 angle, 1 position, 2 size) over the stages; infinite when no
    // stage has one.
    [[nodiscard]] double narrowest(int kind) const {
        double least = INF;
        for (const Stage& s : stages) least = std::min(least, s.narrowest[kind]);
        return least;
    }
    // Counts a pattern once for each stage it loses on: the same signs losing on two stages make
    // 2.
    [[nodiscard]] int combinedLosses() const {
        int losses = 0;
        for (const Stage& s : stages) losses += static_cast<int>(s.combined.losses.size());
        return losses;
    }
    [[nodiscard]] bool solutionLost() const {
        return std::any_of(stages.begin(), stages.end(), [](const Stage& s) { return s.measured && !s.solutionWins; });
    }

private:
    // Joins one list of all stages, in stage order and without removing duplicates. The size of
    // winSeeds() is therefore a number of runs: seed 3 winning by itself on two stages gives two
    // entries.
    template <typename T>
    [[nodiscard]] std::vector<T> gather(std::vector<T> Stage::*member) const {
        std::vector<T> all;
        for (const Stage& s : stages) all.insert(all.end(), (s.*member).begin(), (s.*member).end());
        return all;
    }
};

// The values a tap setting steps through, as its handle goes round them.
long long valueCount(const json& entry, const std::string& type) {
    // A missing or non-string class name becomes the empty string, and a class the registry does
    // not know counts as not straight, so an odd entry still gets a count instead of an exception
    // here.
    const auto name = entry.find("partClassName");
    const std::string className = name != entry.end() && name->is_string() ? name->get<std::string>() : "";
    const game::ElementRegistry::ElementClass* elementClass = game::ElementRegistry::find(className);
    const bool straight = elementClass != nullptr && elementClass->straight;
    return game::HandleRules::tapCycle(type, className, straight, numberOr(entry, "lockedParameterMin", NaN),
                                       numberOr(entry, "lockedParameterMax", NaN));
}

// Multiplies the value counts of the tap settings into level.states: two settings of 2 and 3
// values give 6 states. Call it once per level, as it multiplies onto what is already there. A
// document without an optics array leaves the level at one state and not continuous.
void countStates(const json& document, LevelFigures& level) {
    const auto optics = document.find("optics");
    if (optics == document.end() || !optics->is_array()) return;
    for (const json& entry : *optics) {
        if (!entry.is_object()) continue;
        // One such lock is enough: a value that slides has no count, so it sets the flag and
        // leaves the product alone.
        if (truthy(entry, "rotationLocked") || truthy(entry, "positionLocked") || truthy(entry, "diameterLocked")) {
            level.continuous = true;
        }
        // The truthy test comes first because operator[] on a const json object needs the key to
        // exist.
        if (truthy(entry, "lockedParameterType") && entry["lockedParameterType"].is_string()) {
            level.states *= valueCount(entry, entry["lockedParameterType"].get<std::string>());
        }
    }
}

// Seeds 3 and 7 give "3,7"; an empty list gives an empty text.
std::string seedsText(const std::vector<int>& seeds) {
    std::ostringstream text;
    for (std::size_t k = 0; k < seeds.size(); ++k) text << (k ? "," : "") << seeds[k];
    return text.str();
}

std::string name(const LevelFigures& level) { return std::to_string(level.id); }

// A window as a table cell. Kind 2 is a share and shown in percent, so 0.125 becomes "12.5%";
// kinds 0 and 1 keep their number with rad or px.
std::string windowText(double v, int kind) {
    if (std::isinf(v)) return "-";
    std::ostringstream text;
    if (kind == 2) {
        text << v * 100 << "%";
    } else {
        text << v << (kind == 0 ? " rad" : " px");
    }
    return text.str();
}

// The start seeds of a stage by its index: with startSeeds 20 and shapeSeeds 5, stage 0 takes 20
// and each later stage 5; with shapeSeeds 0 all take 20. It never looks the stage up, so the
// report's heading may ask for index 1 even with a single stage.
int stageSeeds(const ReportOptions& options, std::size_t stage) {
    return stage > 0 && options.shapeSeeds > 0 ? options.shapeSeeds : options.startSeeds;
}

// The same choice for the windows. The findings at the report's end call it again for their "of N
// seeds", so measuring and printing must both go through it.
int stageWindowSeeds(const ReportOptions& options, std::size_t stage) {
    return stage > 0 && options.shapeWindowSeeds > 0 ? options.shapeWindowSeeds : options.windowSeeds;
}

// Fills level.stages[index], which must exist already. Starts and screen are always looked at,
// apart from the introduction's starts; windows only on request.
void measureStage(const ReportOptions& options, std::size_t index, LevelFigures& level) {
    const ProofStage& stage = options.stages[index];
    LevelFigures::Stage& figures = level.stages[index];
    // Only the starts are skipped for the introduction, which wins by itself by design; its
    // windows and screen are still measured.
    if (level.id != INTRODUCTION_LEVEL) {
        RunOptions start;
        start.levelPath = level.path;
        start.width = stage.width;
        start.height = stage.height;
        start.scramble = true;
        start.steps = options.startSteps;
        const std::vector<RunResult> runs = runSeeds(start, stage.firstSeed, stageSeeds(options, index), options.jobs);
        for (std::size_t k = 0; k < runs.size(); ++k) {
            // Result k belongs to the k-th seed counted from the stage's first: with first seed
            // 10, runs[2] is seed 12.
            const int seed = stage.firstSeed + static_cast<int>(k);
            if (runs[k].won) {
                figures.winSeeds.push_back(seed);
            } else if (runs[k].firstReadyStep > 0) {
                // Reached only when the run did not win, so no run is in both lists. A
                // firstReadyStep of 0 means the receivers were never all ready.
                figures.countdownSeeds.push_back(seed);
            }
        }
    }

    if (options.windows) {
        RobustOptions robust;
        robust.levelPath = level.path;
        robust.width = stage.width;
        robust.height = stage.height;
        robust.seeds = stageWindowSeeds(options, index);
        robust.jobs = options.jobs;
        const RobustReport report = measureRobustness(robust);
        figures.measured = true;
        figures.solutionWins = report.solutionWins;
        for (const ValueWindow& w : report.windows) {
            // Several values of a level can be of the same kind; the narrowest one stands for them
            // all. The cast relies on the kinds being numbered angle, position, size.
            double& least = figures.narrowest[static_cast<int>(w.kind)];
            least = std::min(least, w.narrowest());
        }
        figures.narrow = windowsBelow(report, WindowMinimum());
        // The patterns are offsets from the solution, so their losses tell something about the
        // windows only if the solution wins undisturbed. Otherwise the level shows up through
        // solutionLost.
        if (report.solutionWins) figures.combined = measureCombined(robust, WindowMinimum());
    }

    // Checked with this one stage alone, so that each finding can be put down to the stage it
    // occurs on.
    ScreenOptions screen;
    screen.levelPath = level.path;
    screen.seeds = stageSeeds(options, index);
    screen.stages = {stage};
    figures.screen = checkScreen(screen);
}

// The window columns of the pack and stage tables.
void windowHeadings(std::ostream& out) {
    out << std::setw(10) << "angle" << std::setw(9) << "position" << std::setw(7) << "size" << std::setw(8)
        << "narrow" << std::setw(9) << "combined";
}

// The widths 10, 9, 7, 8 and 9 repeat those of windowHeadings; change both together or the columns
// drift apart. The array is taken by reference to keep its length of three in the type.
void windowCells(std::ostream& out, const double (&least)[3], int narrow, int combined) {
    out << std::setw(10) << windowText(least[0], 0) << std::setw(9) << windowText(least[1], 1) << std::setw(7)
        << windowText(least[2], 2) << std::setw(8) << narrow << std::setw(9) << combined;
}

void measureLevel(const ReportOptions& options, LevelFigures& level) {
    const json document = readDocumentFile(level.path, "level document");
    level.layout = layoutOf(document);
    countStates(document, level);
    // Must come before the loop, as measureStage writes into its stage by index.
    level.stages.resize(options.stages.size());
    for (std::size_t index = 0; index < options.stages.size(); ++index) measureStage(options, index, level);
}

// Two levels that copy each other, by id. As writeReport sorts the levels first, `a` comes before
// `b` in the report's order.
struct CopyPair {
    int a;
    int b;
    int shared;
    int elements;  // of the larger layout
};

// kind 0: in place; 1: the wider check; 2: the wider check with WIDER_SHIFT;
// 3: the wider check between two tutorial levels (which it leaves alone).
std::vector<CopyPair> copyPairs(const std::vector<LevelFigures>& levels, int kind) {
    std::vector<CopyPair> pairs;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Starting after i takes each pair once and never a level with itself: 4 levels give 6
        // comparisons.
        for (std::size_t j = i + 1; j < levels.size(); ++j) {
            // Kind 0 takes all pairs. For kinds 1 and 2 the right side is false, so tutorial pairs
            // are skipped; for kind 3 it is true, so only tutorial pairs remain.
            if (kind > 0 && tutorialPair(levels[i].id, levels[j].id) != (kind == 3)) continue;
            const Layout& a = levels[i].layout;
            const Layout& b = levels[j].layout;
            bool copy = false;
            int shared = 0;
            if (kind == 0) {
                copy = nearCopy(a, b);
                shared = sharedElements(a, b);
            } else {
                // Kind 3 shares the shift of kind 1, which makes the uncounted tutorial pairs
                // comparable with the counted ones.
                const double shift = kind == 2 ? WIDER_SHIFT : COPY_SHIFT;
                const auto overlay = wideOverlay(a, b, shift);
                copy = overlay.has_value();
                if (copy) shared = overlay->shared;
            }
            if (!copy) continue;
            pairs.push_back({levels[i].id, levels[j].id, shared,
                             static_cast<int>(std::max(a.elements.size(), b.elements.size()))});
        }
    }
    return pairs;
}

}  // namespace

// Nothing goes to `out` until all levels are measured and compared, so an exception from the
// measuring leaves it untouched; `progress` gets a line as each level finishes.
void writeReport(const ReportOptions& options, std::ostream& out, std::ostream& progress) {
    std::vector<LevelFigures> levels;
    for (const std::string& path : levelDocumentsIn(options.levelsDir, "--report")) {
        LevelFigures level;
        level.id = levelIdOfPath(path);
        level.pack = game::LevelMan::packOfLevel(level.id);
        level.path = path;
        levels.push_back(std::move(level));
    }
    // The order of ids carries through to the lists, the findings and the copy pairs, so it has to
    // be settled before copyPairs runs.
    std::sort(levels.begin(), levels.end(), [](const LevelFigures& a, const LevelFigures& b) { return a.id < b.id; });
    for (LevelFigures& level : levels) {
        measureLevel(options, level);
        progress << "level " << level.id << ": " << level.winSeeds().size() << " starts won by themselves, "
                 << level.countdownSeeds().size() << " more started the countdown";
        if (options.windows) {
            progress << ", " << level.narrow().size() << " narrow windows, " << level.combinedLosses()
                     << " losing patterns";
        }
        progress << ", " << level.screen().size() << " screen findings\n" << std::flush;
    }
    const std::vector<CopyPair> inPlace = copyPairs(levels, 0);
    const std::vector<CopyPair> wide = copyPairs(levels, 1);
    const std::vector<CopyPair> wider = copyPairs(levels, 2);
    const std::vector<CopyPair> tutorial = copyPairs(levels, 3);

    out << "Level figures of " << levels.size() << " levels in " << platform::TextExcerpt::of(options.levelsDir) << "\n";
    out << "stages:";
    for (const ProofStage& stage : options.stages) out << " " << stage.name();
    out << "\nstarts: " << options.startSeeds << " seeds (" << stageSeeds(options, 1) << " on each other stage) x "
        << options.startSteps << " steps per level (level " << INTRODUCTION_LEVEL << ", the introduction, exempt)";
    if (options.windows) {
        out << "; windows and combined patterns on " << options.windowSeeds << " seeds (" << stageWindowSeeds(options, 1)
            << " on each other stage)";
    }
    out << "; copies: in place, and turned or mirrored with shifts up to " << COPY_SHIFT << " px (" << WIDER_SHIFT
        << " px in brackets); screen: the solution and the starts on every stage\n\n";

    // Per pack.
    std::map<int, std::vector<const LevelFigures*>> packs;
    // The packs point into `levels`, which must not grow or be reordered from here on. The map
    // also puts the packs in ascending order.
    for (const LevelFigures& level : levels) packs[level.pack].push_back(&level);
    const auto packOf = [&levels](int id) {
        for (const LevelFigures& l : levels) {
            if (l.id == id) return l.pack;
        }
        return -1;
    };
    // std::left stays in force on the stream through the rows below, until std::right resets it
    // after the table; each setw holds for one cell only.
    out << std::left << std::setw(5) << "pack" << std::setw(7) << "levels" << std::setw(11) << "self-wins"
        << std::setw(11) << "countdown" << std::setw(7) << "locks" << std::setw(9) << "all-tap" << std::setw(6)
        << "thin" << std::setw(6) << "<=3el";
    if (options.windows) {
        windowHeadings(out);
    }
    out << std::setw(14) << "copies(wide)" << std::setw(7) << "screen" << "\n";
    for (const auto& [pack, members] : packs) {
        int winLevels = 0;
        int winRuns = 0;
        int countdownLevels = 0;
        int locks = 0;
        int allTap = 0;
        int thin = 0;
        int small = 0;
        double least[3] = {INF, INF, INF};
        int narrow = 0;
        int combined = 0;
        int screen = 0;
        for (const LevelFigures* l : members) {
            // A comparison adds 0 or 1, so this counts levels while winRuns counts runs: three
            // levels with 3, 0 and 1 winning runs show as "2 (4)".
            winLevels += !l->winSeeds().empty();
            winRuns += static_cast<int>(l->winSeeds().size());
            countdownLevels += !l->countdownSeeds().empty();
            locks += l->layout.locks;
            // Needs at least one lock, so a level without locks is not all-tap, though with its
            // single state it does count as thin.
            allTap += l->layout.locks > 0 && !l->continuous;
            thin += !l->continuous && l->states <= THIN_STATES;
            small += static_cast<int>(l->layout.elements.size()) <= FEW_ELEMENTS;
            for (int k = 0; k < 3; ++k) least[k] = std::min(least[k], l->narrowest(k));
            narrow += !l->narrow().empty();
            combined += l->combinedLosses() > 0;
            screen += !l->screen().empty();
        }
        int copies = 0;
        int copiesWider = 0;
        // A pair within the pack counts once, a pair across two packs once in each, so the column
        // can add up to more than the number of pairs.
        for (const CopyPair& p : wide) copies += packOf(p.a) == pack || packOf(p.b) == pack;
        for (const CopyPair& p : wider) copiesWider += packOf(p.a) == pack || packOf(p.b) == pack;
        // Built as one text first, since setw on `out` would pad only the first number of "2 (4)".
        std::ostringstream wins;
        wins << winLevels << " (" << winRuns << ")";
        std::ostringstream meanLocks;
        // A stream of its own keeps the fixed two decimals from sticking to `out`. The division is
        // never by zero, as a pack exists only through its first member. 7 locks in 4 levels give
        // 1.75.
        meanLocks << std::fixed << std::setprecision(2) << double(locks) / double(members.size());
        std::ostringstream copyText;
        copyText << copies << " (" << copiesWider << ")";
        out << std::setw(5) << pack << std::setw(7) << members.size() << std::setw(11) << wins.str() << std::setw(11)
            << countdownLevels << std::setw(7) << meanLocks.str() << std::setw(9) << allTap << std::setw(6) << thin
            << std::setw(6) << small;
        if (options.windows) {
            windowCells(out, least, narrow, combined);
        }
        out << std::setw(14) << copyText.str() << std::setw(7) << screen << "\n";
    }
    out << std::right << "\nself-wins: levels whose start won by itself on some seed (runs in brackets); countdown: "
           "levels where a start that did not win started the countdown; locks: mean per level; all-tap: levels "
           "whose every lock is a tap setting; thin: levels with at most "
        << THIN_STATES << " possible states; <=3el: levels with at most " << FEW_ELEMENTS
        << " elements; angle, position, size: the narrowest window of the pack";
    if (options.windows) out << " on " << options.windowSeeds << " seeds";
    out << "; narrow: levels with a window under a finger's error; combined: levels losing some pattern of all "
           "values off by half the least window; copies: pairs touching the pack; screen: levels with an "
           "emitter or handle under the bar or off the screen; all on any stage\n\n";

    // Per stage.
    out << std::left << std::setw(11) << "stage" << std::setw(8) << "starts" << std::setw(11) << "self-wins"
        << std::setw(11) << "countdown";
    if (options.windows) {
        windowHeadings(out);
    }
    out << std::setw(7) << "screen" << "\n";
    for (std::size_t index = 0; index < options.stages.size(); ++index) {
        int winLevels = 0;
        int winRuns = 0;
        int countdownLevels = 0;
        int countdownRuns = 0;
        double least[3] = {INF, INF, INF};
        int narrow = 0;
        int combined = 0;
        int screen = 0;
        // Reads the one stage directly instead of the merged methods, so a level failing on two
        // stages counts in both rows, but once in its pack's row.
        for (const LevelFigures& l : levels) {
            const LevelFigures::Stage& s = l.stages[index];
            winLevels += !s.winSeeds.empty();
            winRuns += static_cast<int>(s.winSeeds.size());
            countdownLevels += !s.countdownSeeds.empty();
            countdownRuns += static_cast<int>(s.countdownSeeds.size());
            for (int k = 0; k < 3; ++k) least[k] = std::min(least[k], s.narrowest[k]);
            narrow += !s.narrow.empty();
            combined += !s.combined.losses.empty();
            screen += !s.screen.empty();
        }
        std::ostringstream wins;
        wins << winLevels << " (" << winRuns << ")";
        std::ostringstream countdowns;
        countdowns << countdownLevels << " (" << countdownRuns << ")";
        out << std::setw(11) << options.stages[index].name() << std::setw(8) << stageSeeds(options, index)
            << std::setw(11) << wins.str() << std::setw(11) << countdowns.str();
        if (options.windows) {
            windowCells(out, least, narrow, combined);
        }
        out << std::setw(7) << screen << "\n";
    }
    out << std::right << "\nper stage: self-wins and countdown are levels (runs in brackets); positions in pixels "
           "of the 4:3 design stage (the same share of the field on every stage)\n\n";

    // The levels failing each check.
    const auto list = [&out](const char* title, const std::vector<std::string>& entries) {
        out << title << " (" << entries.size() << "):";
        for (const std::string& e : entries) out << " " << e;
        out << "\n";
    };
    std::vector<std::string> wins;
    std::vector<std::string> countdowns;
    std::vector<std::string> thin;
    std::vector<std::string> small;
    std::vector<std::string> allTap;
    std::vector<std::string> narrow;
    std::vector<std::string> combined;
    std::vector<std::string> screen;
    std::vector<std::string> lost;
    for (const LevelFigures& l : levels) {
        // Reads like "12[3,7]". The seeds of all stages run together here; the stage table tells
        // how they spread.
        if (!l.winSeeds().empty()) wins.push_back(name(l) + "[" + seedsText(l.winSeeds()) + "]");
        if (!l.countdownSeeds().empty()) {
            countdowns.push_back(name(l) + "[" + seedsText(l.countdownSeeds()) + "]");
        }
        if (!l.continuous && l.states <= THIN_STATES) thin.push_back(name(l) + "(" + std::to_string(l.states) + ")");
        if (static_cast<int>(l.layout.elements.size()) <= FEW_ELEMENTS) small.push_back(name(l));
        if (l.layout.locks > 0 && !l.continuous) allTap.push_back(name(l));
        if (!l.narrow().empty()) narrow.push_back(name(l));
        // One entry per losing stage, so a level can appear several times and the list's number
        // counts level and stage together. "3/64" means 3 of 64 tried patterns lost.
        for (std::size_t index = 0; index < options.stages.size(); ++index) {
            const CombinedReport& c = l.stages[index].combined;
            if (c.losses.empty()) continue;
            combined.push_back(name(l) + "(" + options.stages[index].name() + " " + std::to_string(c.losses.size()) +
                               "/" + std::to_string(c.tried) + ")");
        }
        if (!l.screen().empty()) screen.push_back(name(l));
        if (l.solutionLost()) lost.push_back(name(l));
    }
    list("starts won by themselves, level[seeds]", wins);
    list("starts that started the countdown without winning, level[seeds]", countdowns);
    list("thin levels, level(states)", thin);
    list("levels with at most three elements", small);
    list("levels whose every lock is a tap setting", allTap);
    // Without measured windows these lists would be empty and read as if all levels had passed, so
    // they are left out.
    if (options.windows) {
        list("solutions not won on every seed", lost);
        list("windows under a finger's error", narrow);
        list("all values off by half the least window lose, level(patterns lost/tried)", combined);
    }
    list("emitters or handles under the bar or off the screen", screen);
    for (std::size_t index = 0; index < options.stages.size(); ++index) {
        std::vector<std::string> onStage;
        for (const LevelFigures& l : levels) {
            if (!l.stages[index].screen.empty()) onStage.push_back(name(l));
        }
        // The temporary string lives until the call returns, and `list` keeps no pointer to the
        // title.
        list(("  of them on " + options.stages[index].name()).c_str(), onStage);
    }
    const auto pairList = [&out](const char* title, const std::vector<CopyPair>& pairs) {
        int big = 0;
        // Goes by the larger layout: a pair of 3 and 5 elements counts as big.
        for (const CopyPair& p : pairs) big += p.elements >= 4;
        out << title << " (" << pairs.size() << " pairs, " << big << " of four or more elements):";
        for (const CopyPair& p : pairs) out << " " << p.a << "/" << p.b;
        out << "\n";
    };
    pairList("copies in place", inPlace);
    // The shifts in these titles are plain text, not taken from COPY_SHIFT and WIDER_SHIFT, so a
    // change to either constant has to be carried over here.
    pairList("copies turned, mirrored or shifted up to 50 px", wide);
    pairList("copies turned, mirrored or shifted up to 80 px", wider);
    pairList("  not counted: between two tutorial levels, up to 50 px", tutorial);

    // The findings themselves, per level.
    out << "\nfindings per level:\n";
    for (const LevelFigures& l : levels) {
        for (std::size_t index = 0; index < options.stages.size(); ++index) {
            const LevelFigures::Stage& s = l.stages[index];
            const std::string where = "level " + std::to_string(l.id) + " on " + options.stages[index].name() + ": ";
            // A Loss holds only the number of lost seeds; the total comes from the same function
            // that set robust.seeds for this stage.
            const int seeds = stageWindowSeeds(options, index);
            for (const std::string& n : s.narrow) out << where << "window: " << n << "\n";
            for (const CombinedReport::Loss& loss : s.combined.losses) {
                out << where << "all values off at once, signs " << loss.pattern << " (";
                for (std::size_t k = 0; k < s.combined.valueNames.size(); ++k) {
                    out << (k ? ", " : "") << s.combined.valueNames[k];
                }
                out << "): lost on " << loss.lostSeeds << " of " << seeds << " seeds\n";
            }
            for (const std::string& line : s.screen) out << where << "screen: " << line << "\n";
        }
    }
}

}  // namespace level_runner
