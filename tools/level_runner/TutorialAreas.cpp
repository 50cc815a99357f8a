#include "TutorialAreas.h"

#include "LevelEngine.h"
#include "LevelView.h"
#include "ScreenCheck.h"
#include "TouchProof.h"

#include "game/Space.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/TutorialLayout.h"
#include "game/graphics/controllers/Controllers.h"
#include "game/graphics/controllers/OpticController.h"
#include "game/graphics/controllers/UIButton.h"
#include "game/graphics/optics/BarWidth.h"
#include "game/optics/AbstractOpt.h"
#include "game/optics/AbstractSegmOpt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

namespace level_runner {

namespace {

using game::TutorialLayout;

constexpr int START_STEPS = 60;         // the handles have popped in
constexpr int SOLUTION_STEPS = 600;     // 10 s of play; a won run stops at its win
constexpr int BEAM_WARMUP_STEPS = 90;   // the light has crossed the stage
constexpr int BEAM_SAMPLE_STEPS = 120;  // then a start's beams are sampled this long
// A photon is drawn as a dot with a glowing trail about this far either side
// of its path (pixels).
constexpr double BEAM_HALF_WIDTH = 4;
// A beam under an area keeps at least this many photons in it per frame on
// average; a stray photon crossing it now and then does not.
constexpr double BEAM_PHOTONS = 0.5;

TutorialArea area(std::string name, const TutorialLayout::Quad& q, bool pointing = false) {
    return {std::move(name), q, pointing};
}

double cross(platform::Point o, platform::Point a, platform::Point b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// What the probe found lies under an area, by area name.
struct Findings {
    std::vector<std::string> lines;
    void add(const std::string& what, const TutorialArea& under) {
        const std::string line = what + " lies under " + under.name;
        if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
    }
};

// Which state of the level a probe plays.
enum class State { Start, Solution };

// A run of the level through the game's views and handles (`view`: no
// picture, no touches) that looks at what lies under the areas: the elements
// and handles once the run ends, and the photons of every step after the
// warm-up (of the start, only under the pointing arm).
class AreaProbe : public RunView {
public:
    AreaProbe(LevelView& view, const std::vector<TutorialArea>& areas, State state)
        : mView(view), mAreas(areas), mState(state), mPhotonsUnder(areas.size(), 0) {}

    void begin(game::Space& space) override { mView.begin(space); }

    void step(game::Space& space) override {
        mView.step(space);
        if (++mSteps <= BEAM_WARMUP_STEPS) return;
        ++mSampled;
        const game::PhotonList& photons = space.photons();
        for (std::uint32_t i = 0; i < photons.size(); ++i) {
            const platform::Point at(photons[i].x, photons[i].y);
            if (std::isnan(at.x) || std::isnan(at.y)) continue;
            for (std::size_t a = 0; a < mAreas.size(); ++a)
                if ((mState == State::Solution || mAreas[a].pointing) && reaches(mAreas[a], at, BEAM_HALF_WIDTH))
                    ++mPhotonsUnder[a];
        }
    }

    void end(game::Space& space) override {
        mView.end(space);
        const auto& elements = space.optics();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const game::AbstractOpt& e = *elements[i];
            const std::string name = "element " + std::to_string(i) + " (" + e.toString() + ")";
            for (const TutorialArea& a : mAreas)
                if (covers(a, e)) mFound.add(name, a);
        }
        if (game::Controllers::INSTANCE == nullptr) return;
        const double radius = game::ReferenceSizes::current().roundButtonHeight / 2;
        for (const auto& controller : game::Controllers::INSTANCE->all()) {
            const auto index = std::find(elements.begin(), elements.end(), controller->element()) - elements.begin();
            const std::string of = " of element " + std::to_string(index) + " (" + controller->element()->toString() + ")";
            const std::pair<const char*, const std::shared_ptr<game::UIButton>*> handles[] = {
                {"the move handle", &controller->moveHandle()},
                {"the rotate handle", &controller->rotateHandle()},
                {"the scale handle", &controller->scaleHandle()},
                {"the parameter handle", &controller->parameterHandle()}};
            for (const auto& [what, button] : handles) {
                if (!*button) continue;
                const platform::Point centre = (*button)->localToGlobal({0, 0});
                for (const TutorialArea& a : mAreas)
                    if (reaches(a, centre, radius)) mFound.add(what + of, a);
            }
        }
    }

    // Everything found, the beams last.
    [[nodiscard]] std::vector<std::string> findings() const {
        std::vector<std::string> result = mFound.lines;
        for (std::size_t a = 0; a < mAreas.size(); ++a) {
            const double perFrame = mSampled > 0 ? static_cast<double>(mPhotonsUnder[a]) / mSampled : 0.0;
            if (perFrame < BEAM_PHOTONS) continue;
            char amount[32];
            std::snprintf(amount, sizeof amount, "%.1f", perFrame);
            result.push_back("a beam lies under " + mAreas[a].name + " (" + amount + " photons a frame)");
        }
        return result;
    }

private:
    // The element's body: a straight element's bar as its view draws it, or
    // a disc of its radius.
    static bool covers(const TutorialArea& a, const game::AbstractOpt& e) {
        if (const auto* segment = dynamic_cast<const game::AbstractSegmOpt*>(&e)) {
            const double halfWidth = game::BarWidth::halfWidth(e, game::ReferenceSizes::current().textButtonHeight);
            const double length = std::hypot(segment->B.x - segment->A.x, segment->B.y - segment->A.y);
            const int samples = std::max(1, static_cast<int>(length / 2));
            for (int k = 0; k <= samples; ++k) {
                const double t = static_cast<double>(k) / samples;
                const platform::Point p(segment->A.x + t * (segment->B.x - segment->A.x),
                                        segment->A.y + t * (segment->B.y - segment->A.y));
                if (reaches(a, p, halfWidth)) return true;
            }
            return false;
        }
        return reaches(a, {e.x(), e.y()}, e.radius());
    }

    LevelView& mView;
    const std::vector<TutorialArea>& mAreas;
    State mState;
    int mSteps = 0;
    int mSampled = 0;
    std::vector<long> mPhotonsUnder;  // photon-steps under each area
    Findings mFound;
};

std::vector<std::string> probe(RunOptions run, const ProofStage& stage, LevelView& view,
                               const std::vector<TutorialArea>& areas, State state) {
    run.width = stage.width;
    run.height = stage.height;
    const bool pointing = std::any_of(areas.begin(), areas.end(), [](const TutorialArea& a) { return a.pointing; });
    run.steps = state == State::Solution ? SOLUTION_STEPS
                : pointing              ? BEAM_WARMUP_STEPS + BEAM_SAMPLE_STEPS
                                        : START_STEPS;
    run.scramble = false;
    run.quiet = true;
    run.pngPath.clear();
    std::ostringstream ignored;
    AreaProbe probe(view, areas, state);
    (void)runLevel(run, ignored, &probe);
    return probe.findings();
}

}  // namespace

std::vector<TutorialArea> tutorialAreas(int level, double width, double height) {
    std::vector<TutorialArea> areas;
    if (level < 0 || level >= TutorialLayout::LEVELS) return areas;
    const auto professor = [&](int pose) {
        areas.push_back(area("the professor", TutorialLayout::guideBody(1, width, height)));
        areas.push_back(area(pose == 0 ? "the professor's hand" : "the professor's pointing hand",
                             TutorialLayout::guideHand(pose, width, height), pose != 0));
    };
    const auto sofia = [&] { areas.push_back(area("Sofia", TutorialLayout::guideBody(2, width, height))); };
    const auto box = [&](int speaker, int margin, const char* name) {
        areas.push_back(area(name, TutorialLayout::speechBox(speaker, width, height, margin)));
    };
    const int margin = TutorialLayout::marginBottom(width, height);
    if (level == 0) {
        // The dialogue: the professor (his hand resting, then pointing),
        // Sofia, the box on both sides above the buttons, and at last Sofia's
        // box lowered to the usual margin.
        const int raised = TutorialLayout::firstLevelMarginBottom(width, height);
        professor(0);
        areas.push_back(area("the professor's pointing hand",
                             TutorialLayout::guideHand(TutorialLayout::HAND_POSES[0], width, height), true));
        sofia();
        box(1, raised, "the speech box");
        box(2, raised, "the speech box (Sofia's side)");
        box(2, margin, "the lowered speech box");
        areas.push_back(area("PROCEED and SKIP TUTORIAL",
                             {{{0, height - raised}, {width, height - raised}, {width, height}, {0, height}}}));
        return areas;
    }
    const auto index = static_cast<std::size_t>(level);
    if (TutorialLayout::LEFT_SPEAKS[index] == 1) {
        sofia();
        box(2, margin, "the speech box");
    } else {
        professor(TutorialLayout::HAND_POSES[index]);
        box(1, margin, "the speech box");
    }
    return areas;
}

bool reaches(const TutorialArea& area, platform::Point centre, double radius) {
    const auto& q = area.corners;
    bool inside = true;
    const double turn = cross(q[0], q[1], q[2]);
    for (std::size_t i = 0; i < q.size(); ++i) {
        const double c = cross(q[i], q[(i + 1) % q.size()], centre);
        if ((turn > 0 && c < 0) || (turn < 0 && c > 0)) inside = false;
    }
    if (inside) return true;
    for (std::size_t i = 0; i < q.size(); ++i)
        if (distanceToSegment(centre, q[i], q[(i + 1) % q.size()]) < radius) return true;
    return false;
}

std::vector<std::string> findUnderTutorial(const RunOptions& level) {
    const int id = levelIdOfPath(level.levelPath);
    std::vector<std::string> problems;
    if (id < 0 || id >= TutorialLayout::LEVELS) return problems;
    RunOptions written = level;
    written.solutionPath.clear();
    written.solutionValues = nullptr;
    const RunOptions solved = solvedLevel(level);
    const bool sameAsWritten = solved.solutionPath.empty() && solved.solutionValues == nullptr;
    // One engine for every run, set to each stage in turn; the handles are
    // shown and nobody touches them.
    LevelEngine engine(static_cast<int>(PROOF_STAGES.front().width), static_cast<int>(PROOF_STAGES.front().height),
                       true);
    for (const ProofStage& stage : PROOF_STAGES) {
        const std::vector<TutorialArea> areas = tutorialAreas(id, stage.width, stage.height);
        engine.setStage(static_cast<int>(stage.width), static_cast<int>(stage.height));
        TouchRun noTouches;
        LevelView view(engine, "", &noTouches);
        const auto report = [&](const std::vector<std::string>& found, const char* state) {
            for (const std::string& f : found) problems.push_back("at " + stage.name() + ", " + state + ": " + f);
        };
        if (!sameAsWritten) report(probe(written, stage, view, areas, State::Start), "as written");
        report(probe(solved, stage, view, areas, State::Solution), "solved");
    }
    return problems;
}

}  // namespace level_runner
