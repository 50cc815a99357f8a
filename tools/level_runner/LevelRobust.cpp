#include "LevelRobust.h"

#include "LevelCheck.h"
#include "LevelProof.h"
#include "LevelRun.h"

#include "game/toInt32.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <limits>
#include <numbers>
#include <ostream>
#include <sstream>

namespace level_runner {

namespace {

using json = nlohmann::json;

constexpr double PI = std::numbers::pi;
// Element radii and lock circles are shares of the design diagonal (px).
constexpr double DESIGN_DIAGONAL = 1280;
// The move handle keeps elements this far from the stage edges (px).
const double HANDLE_MARGIN = game::toInt32(DESIGN_HEIGHT * 0.06);

// The changes tried outward from the solution value, per kind.
constexpr double ANGLE_STEPS[] = {0.0025, 0.005, 0.01, 0.02, 0.03, 0.05, 0.075, 0.1, 0.15, 0.2, 0.3};
constexpr double POSITION_STEPS[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48};
constexpr double SIZE_STEPS[] = {0.01, 0.02, 0.03, 0.05, 0.08, 0.12, 0.2, 0.3};


bool truthy(const json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0;
    return true;
}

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
    if (limit > 0) return {limit / 3, 2 * limit / 3, limit};
    return {first, last};
}

// One adjustable value of the solution and how its handle limits it.
class AdjustableValue {
public:
    AdjustableValue(const json& entry, const json& solved, int index, std::string key)
        : mEntry(entry), mIndex(index), mKey(std::move(key)) {
        const auto pick = [&](const char* k) {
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
        if (mKind == ValueKind::Angle) {
            const double original = numberOf(mEntry, "angle");
            const double limit = numberOf(mEntry, "maxDeltaRotation") * PI;
            double wanted = mBase + change;
            double d = wanted - original;
            bool stopped = false;
            if (d > limit) {
                wanted = original + limit;
                stopped = true;
            } else if (d < -limit) {
                wanted = original - limit;
                stopped = true;
            }
            values["angle"] = wanted;
            return stopped;
        }
        if (mKind == ValueKind::Size) {
            const double least = DESIGN_DIAGONAL * numberOf(mEntry, "minDiameter") * 0.25;
            const double most = DESIGN_DIAGONAL * numberOf(mEntry, "maxDiameter") * 0.25;
            const double want = DESIGN_DIAGONAL * mBase * (1 + change);
            const double rho = std::clamp(want, least, most);
            values["radius"] = rho / DESIGN_DIAGONAL;
            return rho != want;
        }
        // As the move handle: whole pixels, the lock circle, then the margin.
        const double wantedX = mKey == "x" ? mBaseX + change : mBaseX;
        const double wantedY = mKey == "y" ? mBaseY + change : mBaseY;
        double t = wantedX;
        double v = wantedY;
        const double cx = DESIGN_WIDTH * numberOf(mEntry, "lockedPositionX");
        const double cy = DESIGN_HEIGHT * numberOf(mEntry, "lockedPositionY");
        const double allowed = DESIGN_DIAGONAL * numberOf(mEntry, "positionRadius");
        if (std::hypot(t - cx, v - cy) > allowed) {
            const double theta = std::atan2(v - cy, t - cx);
            t = game::toInt32(cx + allowed * std::cos(theta));
            v = game::toInt32(cy + allowed * std::sin(theta));
        }
        t = std::clamp(t, HANDLE_MARGIN, DESIGN_WIDTH - HANDLE_MARGIN);
        v = std::clamp(v, HANDLE_MARGIN, DESIGN_HEIGHT - HANDLE_MARGIN);
        values["x"] = t / DESIGN_WIDTH;
        values["y"] = v / DESIGN_HEIGHT;
        const double moved = mKey == "x" ? t - mBaseX : v - mBaseY;
        return std::fabs(moved) < std::fabs(change) - 0.5;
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

class Measurer {
public:
    Measurer(const RobustOptions& options, json solution)
        : mOptions(options), mSolution(std::move(solution)) {
        mRun.levelPath = options.levelPath;
        mRun.quiet = true;
        mRun.scramble = false;
    }

    bool wins(const json& solution) {
        mRun.solutionValues = &solution;
        for (int seed = 1; seed <= mOptions.seeds; ++seed) {
            mRun.seed = static_cast<std::uint64_t>(seed);
            std::ostringstream notes;
            if (!runLevel(mRun, notes).won) return false;
        }
        return true;
    }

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
        reach = 0;
        open = false;
        const std::string element = std::to_string(value.index());
        for (double step : steps) {
            json changed = mSolution;
            const bool stopped = value.write(sign * step, changed[element]);
            if (!wins(changed)) return;
            reach = step;
            if (stopped) {
                open = true;
                return;
            }
        }
    }

private:
    const RobustOptions& mOptions;
    json mSolution;
    RunOptions mRun;
};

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

double ValueWindow::narrowest() const {
    const double inf = std::numeric_limits<double>::infinity();
    return std::min(belowOpen ? inf : below, aboveOpen ? inf : above);
}

RobustReport measureRobustness(const RobustOptions& options) {
    const json document = readDocumentFile(options.levelPath, "level document");
    const auto optics = document.find("optics");
    if (optics == document.end() || !optics->is_array()) throw InputError(options.levelPath + " has no \"optics\"");
    json solution = json::object();
    const std::string sidecar = sidecarSolutionPath(options.levelPath);
    if (std::filesystem::exists(sidecar)) solution = readDocumentFile(sidecar, "solution");
    if (!solution.is_object()) throw InputError(sidecar + ": the top level must be an object of element indices");

    std::vector<AdjustableValue> values;
    const json empty = json::object();
    for (std::size_t i = 0; i < optics->size(); ++i) {
        const json& entry = (*optics)[i];
        const std::string element = std::to_string(i);
        const json& solved = solution.contains(element) ? solution[element] : empty;
        const int index = static_cast<int>(i);
        if (truthy(entry, "rotationLocked") && entry.contains("angle")) values.emplace_back(entry, solved, index, "angle");
        if (truthy(entry, "positionLocked")) {
            values.emplace_back(entry, solved, index, "x");
            values.emplace_back(entry, solved, index, "y");
        }
        if (truthy(entry, "diameterLocked")) values.emplace_back(entry, solved, index, "radius");
    }

    Measurer measurer(options, solution);
    RobustReport report;
    report.solutionWins = measurer.wins(solution);
    for (const AdjustableValue& value : values) {
        ValueWindow window;
        window.element = value.index();
        window.className = (*optics)[static_cast<std::size_t>(value.index())].value("partClassName", std::string());
        window.key = value.key();
        window.kind = value.kind();
        if (report.solutionWins) {
            measurer.side(value, -1, window.below, window.belowOpen);
            measurer.side(value, +1, window.above, window.aboveOpen);
        }
        report.windows.push_back(window);
    }
    return report;
}

void printRobustness(const RobustReport& report, std::ostream& out) {
    if (!report.solutionWins) out << "the solution itself is not won\n";
    for (const ValueWindow& w : report.windows) {
        out << std::left << std::setw(9) << nameOf(w.kind) << std::right << "element " << w.element << " ("
            << w.className << ") " << w.key << ": -" << sideText(w.kind, w.below, w.belowOpen) << " / +"
            << sideText(w.kind, w.above, w.aboveOpen) << "\n";
    }
    for (ValueKind kind : {ValueKind::Angle, ValueKind::Position, ValueKind::Size}) {
        const ValueWindow* least = nullptr;
        for (const ValueWindow& w : report.windows) {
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

std::vector<std::string> windowsBelow(const RobustReport& report, const WindowMinimum& minimum) {
    std::vector<std::string> problems;
    if (!report.solutionWins) problems.push_back("the solution itself is not won");
    for (const ValueWindow& w : report.windows) {
        const double need = w.kind == ValueKind::Angle      ? minimum.angle
                            : w.kind == ValueKind::Position ? minimum.position
                                                            : minimum.size;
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
