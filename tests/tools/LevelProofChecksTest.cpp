// The deeper checks of the level proof on small fixture documents: starts
// that win or start the countdown by themselves, runs spread over worker
// processes, windows that hold on some seeds only, values off all at once,
// mirrored and turned copies, elements under the in-game bar.
#include "LevelLayout.h"
#include "LevelProof.h"
#include "LevelReport.h"
#include "LevelRobust.h"
#include "LevelRun.h"
#include "ScreenCheck.h"
#include "SeedRuns.h"
#include "WorkerPool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using json = nlohmann::json;

class ProofFiles : public ::testing::Test {
protected:
    void SetUp() override {
        mDir = std::filesystem::temp_directory_path() /
               ("level_proof_checks_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(mDir);
        std::filesystem::create_directories(mDir / "solutions");
    }
    void TearDown() override { std::filesystem::remove_all(mDir); }

    std::string write(const std::string& name, const json& content) {
        const std::filesystem::path path = mDir / name;
        std::ofstream(path) << content.dump(1);
        return path.string();
    }

    std::filesystem::path mDir;
};

// A red laser straight down into a breakable red receiver (target 0.9
// photons a step). The player sets the flux, 1 to 4 photons a step: 1 fills
// the receiver to 1.1 of its target and wins; every other value lights it
// (ready from 0.95) and then breaks it (above 2.0), for good, since its value
// never falls back under 1.5. So the scrambled start never wins, but its
// receiver is ready for a few dozen steps first: the bar's countdown starts.
json flashingLevel() {
    return json::parse(R"({
      "screenHeight": 768,
      "optics": [
        {"partClassName": "Emitter", "x": 0.5, "y": 0.1, "radius": 0.01, "angle": 0,
         "spread": 0, "speed": 4, "color": 16716049, "flux": 1,
         "lockedParameterType": "UI_Flux", "lockedParameterMin": 1, "lockedParameterMax": 4},
        {"partClassName": "Receiver", "x": 0.5, "y": 0.8, "radius": 0.04, "color": 16716049,
         "targetPhotonsPerFrame": 0.9, "transparent": false, "breakable": true, "speedSensitive": false}
      ]
    })");
}

// The laser onto a turnable mirror that sends it into the receiver. With
// `turn` (units of pi) the mirror's turn range is so small that every
// scrambled angle still wins: the start wins by itself.
json mirrorLevel(double turn) {
    json level = json::parse(R"({
      "screenHeight": 768,
      "optics": [
        {"partClassName": "Emitter", "x": 0.5, "y": 0.1, "radius": 0.01, "angle": 0,
         "spread": 0, "speed": 4, "color": 16716049, "flux": 2},
        {"partClassName": "Mirror", "x": 0.5, "y": 0.5, "radius": 0.04, "angle": 0.7853981633974483, "backState": 1,
         "rotationLocked": true, "maxDeltaRotation": 0.25},
        {"partClassName": "Receiver", "x": 0.85, "y": 0.5, "radius": 0.05, "color": 16716049,
         "targetPhotonsPerFrame": 1, "transparent": false, "breakable": false, "speedSensitive": false}
      ]
    })");
    level["optics"][1]["maxDeltaRotation"] = turn;
    return level;
}

TEST_F(ProofFiles, AStartThatLightsItsReceiverAndBreaksItFailsWhenTheCountdownCounts) {
    level_runner::ProofOptions proof;
    proof.seeds = 1;
    proof.startSeeds = 3;
    proof.levelPath = write("level20.json", flashingLevel());
    std::ostringstream out;
    EXPECT_TRUE(level_runner::proveLevel(proof, out)) << out.str();
    EXPECT_NE(out.str().find("the countdown starts by itself"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("0 won by itself, the countdown started by itself in 3 more"), std::string::npos)
        << out.str();

    proof.countdownFails = true;
    out.str("");
    EXPECT_FALSE(level_runner::proveLevel(proof, out));
    EXPECT_NE(out.str().find("THE COUNTDOWN STARTS by itself"), std::string::npos) << out.str();
}

TEST_F(ProofFiles, TheStartRunsAsLongAsAsked) {
    // The start of the flashing level is ready from about step 140 on.
    level_runner::RunOptions run;
    run.levelPath = write("level20.json", flashingLevel());
    run.scramble = true;
    struct Case {
        int steps;
        bool countdown;
    };
    for (const Case c : {Case{100, false}, Case{600, true}}) {
        SCOPED_TRACE(c.steps);
        run.steps = c.steps;
        const std::vector<level_runner::RunResult> results = level_runner::runSeeds(run, 1, 2, 1);
        ASSERT_EQ(results.size(), 2U);
        for (const level_runner::RunResult& r : results) {
            EXPECT_FALSE(r.won);
            EXPECT_EQ(r.stepsRun, c.steps);
            EXPECT_EQ(r.firstReadyStep > 0, c.countdown);
            if (c.countdown) {
                EXPECT_GT(r.longestReadyRun, 0);
                EXPECT_LT(r.longestReadyRun, level_runner::WIN_STEPS);
            }
        }
    }
}

TEST_F(ProofFiles, WorkersGiveTheRunsOfOneProcessInSeedOrder) {
    level_runner::RunOptions run;
    run.levelPath = write("level21.json", mirrorLevel(0.5));
    run.scramble = true;
    run.steps = 700;
    const std::vector<level_runner::RunResult> alone = level_runner::runSeeds(run, 4, 7, 1);
    const std::vector<level_runner::RunResult> shared = level_runner::runSeeds(run, 4, 7, 3);
    ASSERT_EQ(alone.size(), 7U);
    ASSERT_EQ(shared.size(), 7U);
    for (std::size_t k = 0; k < alone.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(level_runner::encodeResult(shared[k]), level_runner::encodeResult(alone[k]));
    }
    // The seeds differ: not every start is the same run.
    bool differ = false;
    for (const auto& r : alone) differ = differ || level_runner::encodeResult(r) != level_runner::encodeResult(alone[0]);
    EXPECT_TRUE(differ);
}

TEST(WorkerPool, RaisesAPiecesErrorAgainAndKeepsTheOrder) {
    const auto work = [](int i) {
        if (i == 5) throw level_runner::InputError("piece 5 is broken");
        return std::string(static_cast<std::size_t>(i), 'x');
    };
    for (int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        const std::vector<std::string> texts =
            level_runner::WorkerPool::run(5, jobs, [&](int i) { return work(i); });
        ASSERT_EQ(texts.size(), 5U);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(texts[static_cast<std::size_t>(i)].size(), static_cast<std::size_t>(i));
        try {
            (void)level_runner::WorkerPool::run(9, jobs, work);
            ADD_FAILURE() << "not raised";
        } catch (const level_runner::InputError& e) {
            EXPECT_STREQ(e.what(), "piece 5 is broken");
        }
    }
    // A large text comes through the pipe whole.
    const std::vector<std::string> big =
        level_runner::WorkerPool::run(2, 2, [](int i) { return std::string(300000, static_cast<char>('a' + i)); });
    EXPECT_EQ(big[1], std::string(300000, 'b'));
}

TEST_F(ProofFiles, AStartThatWinsOnlyOnSomeSeedsIsFoundByMoreSeeds) {
    // A turn range of 0.1 pi: the scrambled angle lands 0.13 to 0.31 rad
    // away, and the wide receiver still catches the beam on the nearest
    // draws, those of seeds 9, 11 and 12 among the first twelve.
    level_runner::ProofOptions proof;
    proof.seeds = 1;
    proof.startSeeds = 8;
    proof.levelPath = write("level22.json", mirrorLevel(0.1));
    std::ostringstream out;
    EXPECT_TRUE(level_runner::proveLevel(proof, out)) << out.str();

    proof.startSeeds = 12;
    proof.jobs = 3;
    out.str("");
    EXPECT_FALSE(level_runner::proveLevel(proof, out));
    const std::string text = out.str();
    for (const char* seed : {"seed 9: WON BY ITSELF", "seed 11: WON BY ITSELF", "seed 12: WON BY ITSELF"}) {
        EXPECT_NE(text.find(seed), std::string::npos) << text;
    }
    EXPECT_NE(text.find("seeds 1 to 12, 1200 steps: 3 won by itself"), std::string::npos) << text;
}

// The laser spread over 0.06 rad onto the turnable mirror and into a small
// receiver that needs 0.36 photons a step: won on every seed, but so narrowly
// that how many spread photons a seed's draws send in decides the edges.
json spreadLevel() {
    json level = mirrorLevel(0.25);
    level["optics"][0]["spread"] = 0.06;
    level["optics"][2]["radius"] = 0.02;
    level["optics"][2]["targetPhotonsPerFrame"] = 0.36;
    return level;
}

TEST_F(ProofFiles, AWindowThatHoldsOnTwoSeedsIsNarrowerOnEight) {
    level_runner::RobustOptions robust;
    robust.levelPath = write("level24.json", spreadLevel());
    robust.seeds = 2;
    const level_runner::RobustReport two = level_runner::measureRobustness(robust);
    robust.seeds = 8;
    robust.jobs = 3;
    const level_runner::RobustReport eight = level_runner::measureRobustness(robust);
    ASSERT_TRUE(two.solutionWins);
    ASSERT_TRUE(eight.solutionWins);
    ASSERT_EQ(two.windows.size(), 1U);
    ASSERT_EQ(eight.windows.size(), 1U);
    // Turned up to 0.05 rad it wins on seeds 1 and 2, but only up to 0.02 on
    // all of seeds 1 to 8.
    EXPECT_EQ(two.windows[0].above, 0.05);
    EXPECT_EQ(eight.windows[0].above, 0.02);
    EXPECT_TRUE(level_runner::windowsBelow(two, {}).empty());
    EXPECT_FALSE(level_runner::windowsBelow(eight, {}).empty());
    std::ostringstream out;
    level_runner::printRobustness(eight, out);
    EXPECT_NE(out.str().find("win on every one of seeds 1 to 8"), std::string::npos) << out.str();

    // The proof finds it when asked for eight seeds.
    level_runner::ProofOptions proof;
    proof.seeds = 1;
    proof.startSeeds = 1;
    proof.requireWindows = true;
    proof.levelPath = robust.levelPath;
    out.str("");
    EXPECT_TRUE(level_runner::proveLevel(proof, out)) << out.str();
    proof.windowSeeds = 8;
    out.str("");
    EXPECT_FALSE(level_runner::proveLevel(proof, out));
    EXPECT_NE(out.str().find("wins only within -0.03 rad / +0.02 rad"), std::string::npos) << out.str();
}

// The laser down onto a mirror that sends it right to a second mirror that
// sends it down into a receiver; both mirrors turn. Turning both the same way
// the errors cancel; turning them apart they add up.
json twoMirrorLevel() {
    return json::parse(R"({
      "screenHeight": 768,
      "optics": [
        {"partClassName": "Emitter", "x": 0.3, "y": 0.1, "radius": 0.01, "angle": 0,
         "spread": 0, "speed": 4, "color": 16716049, "flux": 2},
        {"partClassName": "Mirror", "x": 0.3, "y": 0.5, "radius": 0.04, "angle": 0.7853981633974483, "backState": 1,
         "rotationLocked": true, "maxDeltaRotation": 0.25},
        {"partClassName": "Mirror", "x": 0.7, "y": 0.5, "radius": 0.04, "angle": 0.7853981633974483, "backState": 1,
         "rotationLocked": true, "maxDeltaRotation": 0.25},
        {"partClassName": "Receiver", "x": 0.7, "y": 0.9, "radius": 0.02, "color": 16716049,
         "targetPhotonsPerFrame": 1, "transparent": false, "breakable": false, "speedSensitive": false}
      ]
    })");
}

TEST_F(ProofFiles, AllValuesOffAtOnceLoseWhereTheirErrorsAddUp) {
    level_runner::RobustOptions robust;
    robust.levelPath = write("level25.json", twoMirrorLevel());
    robust.jobs = 2;
    const level_runner::CombinedReport combined = level_runner::measureCombined(robust, {});
    EXPECT_EQ(combined.values, 2);
    EXPECT_EQ(combined.all, 4);
    EXPECT_EQ(combined.tried, 4);
    ASSERT_EQ(combined.losses.size(), 2U);
    // Signs in value order: the first mirror's angle, then the second's.
    EXPECT_EQ(combined.losses[0].pattern, "+-");
    EXPECT_EQ(combined.losses[1].pattern, "-+");
    EXPECT_EQ(combined.losses[0].lostSeeds, 8);

    // Capped: a fixed sample, all low and all high first.
    const level_runner::CombinedReport sampled = level_runner::measureCombined(robust, {}, 2);
    EXPECT_EQ(sampled.tried, 2);
    EXPECT_TRUE(sampled.losses.empty());  // ++ and -- cancel out

    level_runner::ProofOptions proof;
    proof.seeds = 1;
    proof.startSeeds = 1;
    proof.combinedWindows = true;
    proof.combinedSeeds = 2;
    proof.levelPath = robust.levelPath;
    std::ostringstream out;
    EXPECT_FALSE(level_runner::proveLevel(proof, out));
    EXPECT_NE(out.str().find("(signs +-), the level loses on 2 of 2 seeds"), std::string::npos) << out.str();

    // One adjustable value has no patterns.
    json single = twoMirrorLevel();
    single["optics"][2].erase("rotationLocked");
    robust.levelPath = write("level26.json", single);
    EXPECT_EQ(level_runner::measureCombined(robust, {}).tried, 0);
}

json place(const char* type, double x, double y) {
    return {{"partClassName", type}, {"x", x}, {"y", y}, {"radius", 0.02}};
}

// A layout of five elements, each moved by `move` (design units to design units).
json movedLayout(const std::function<std::pair<double, double>(double, double)>& move) {
    const std::pair<const char*, std::pair<double, double>> base[] = {
        {"Emitter", {0.1, 0.2}}, {"Mirror", {0.4, 0.3}}, {"Lens", {0.6, 0.7}},
        {"Receiver", {0.85, 0.5}}, {"RoundBlackBody", {0.3, 0.8}}};
    json optics = json::array();
    for (const auto& [type, at] : base) {
        const auto [x, y] = move(at.first, at.second);
        optics.push_back(place(type, x, y));
    }
    return {{"optics", optics}};
}

TEST(WideCopies, FindMirroredTurnedAndShiftedLayouts) {
    const auto same = [](double x, double y) { return std::pair{x, y}; };
    // Pixels of the 1024 x 768 design stage from its centre.
    const auto quarter = [](double x, double y) {
        const double dx = (x - 0.5) * 1024;
        const double dy = (y - 0.5) * 768;
        return std::pair{0.5 - dy / 1024, 0.5 + dx / 768};
    };
    const auto shifted = [](double px, double py) {
        return [px, py](double x, double y) { return std::pair{x + px / 1024, y + py / 768}; };
    };
    json mirroredOneMoved = movedLayout([](double x, double y) { return std::pair{1 - x, y}; });
    mirroredOneMoved["optics"][2]["y"] = 0.1;
    json mirroredTwoMoved = mirroredOneMoved;
    mirroredTwoMoved["optics"][3]["x"] = 0.5;
    json otherClasses = movedLayout([](double x, double y) { return std::pair{1 - x, y}; });
    otherClasses["optics"][1]["partClassName"] = "Prism";
    otherClasses["optics"][2]["partClassName"] = "Magnet";
    struct Case {
        const char* name;
        json other;
        bool inPlace;
        bool wide;
    };
    const Case cases[] = {
        {"the same", movedLayout(same), true, true},
        {"mirrored left-right", movedLayout([](double x, double y) { return std::pair{1 - x, y}; }), false, true},
        {"mirrored top-bottom", movedLayout([](double x, double y) { return std::pair{x, 1 - y}; }), false, true},
        {"turned a quarter in pixels", movedLayout(quarter), false, true},
        {"turned a quarter and fitted", movedLayout([](double x, double y) { return std::pair{1.5 - y, x}; }),
         false, true},
        {"shifted by 64 px (cut to 50)", movedLayout(shifted(45, -45)), false, true},
        {"shifted by 300 px and 50 px more", movedLayout(shifted(300, 50)), false, true},
        {"mirrored, one element moved", mirroredOneMoved, false, true},
        {"mirrored, two elements moved", mirroredTwoMoved, false, false},
        {"mirrored, two of other classes", otherClasses, false, false},
    };
    const level_runner::Layout base = level_runner::layoutOf(movedLayout(same));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const level_runner::Layout other = level_runner::layoutOf(c.other);
        EXPECT_EQ(level_runner::nearCopy(base, other), c.inPlace);
        EXPECT_EQ(level_runner::wideCopy(base, other, level_runner::COPY_SHIFT), c.wide);
        EXPECT_EQ(level_runner::wideCopy(other, base, level_runner::COPY_SHIFT), c.wide);
    }
    // Two elements that share one with another layout copy no shape.
    const json pair = {{"optics", {place("Emitter", 0.2, 0.2), place("Receiver", 0.8, 0.8)}}};
    const json otherPair = {{"optics", {place("Emitter", 0.2, 0.2), place("Receiver", 0.3, 0.9)}}};
    EXPECT_FALSE(level_runner::wideCopy(level_runner::layoutOf(pair), level_runner::layoutOf(otherPair), 50));
}

TEST_F(ProofFiles, TheProofNamesTheTurnOfAWideCopy) {
    const std::string mine = write("level30.json", movedLayout([](double x, double y) { return std::pair{x, y}; }));
    (void)write("level31.json", movedLayout([](double x, double y) { return std::pair{1 - x, y}; }));
    EXPECT_TRUE(level_runner::findNearCopies(mine, mDir.string()).empty());
    const auto found = level_runner::findNearCopies(mine, mDir.string(), true);
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].shared, 5);
    EXPECT_EQ(found[0].overlay.turn, level_runner::LayoutTurn::MirrorX);
    const std::string text = level_runner::describeCopy(found[0]);
    EXPECT_NE(text.find("level31.json (5 of its 5 elements in the same places once this layout is mirrored left-right)"),
              std::string::npos)
        << text;

    // Two tutorial lessons are compared in place only: a lesson turned into
    // another is no copy, a lesson repeated in place is. A tutorial lesson and
    // a later level get the wider check.
    const json lesson = movedLayout([](double x, double y) { return std::pair{x, y}; });
    const std::string tutorial = write("level2.json", lesson);
    (void)write("level3.json", lesson);
    (void)write("level4.json", movedLayout([](double x, double y) { return std::pair{1 - x, y}; }));
    const auto lessons = level_runner::findNearCopies(tutorial, mDir.string(), true);
    ASSERT_EQ(lessons.size(), 3U);
    EXPECT_NE(lessons[0].path.find("level3.json"), std::string::npos);
    EXPECT_NE(lessons[1].path.find("level30.json"), std::string::npos);
    EXPECT_NE(lessons[2].path.find("level31.json"), std::string::npos);
    EXPECT_EQ(level_runner::findNearCopies(tutorial, mDir.string()).size(), 2U);  // in place: 3 and 30
}

// The mirror level with its emitter moved to (x, y) (design units).
json emitterAt(double x, double y) {
    json level = mirrorLevel(0.25);
    level["optics"][0]["x"] = x;
    level["optics"][0]["y"] = y;
    return level;
}

TEST_F(ProofFiles, TheScreenCheckFindsElementsUnderTheBarAndOffTheScreen) {
    level_runner::ScreenOptions screen;
    screen.seeds = 3;
    screen.levelPath = write("level40.json", mirrorLevel(0.25));
    EXPECT_TRUE(level_runner::checkScreen(screen).empty());

    struct Case {
        const char* name;
        json level;
        const char* found;  // a finding, on the stage named in it
    };
    json turnedDown = mirrorLevel(0.25);
    turnedDown["optics"][1]["y"] = 0.95;  // the mirror's turn handle, at its lower end, over the bottom edge
    json colourUnderNext = emitterAt(0.95, 0.05);
    colourUnderNext["optics"][0]["lockedParameterType"] = "UI_ColorPicker3";
    const Case cases[] = {
        // 1024 x 768 with 46 px buttons: the menu button's centre at (50.7, 50.7).
        {"emitter in the top-left corner", emitterAt(0.05, 0.06),
         "element 0 (Emitter): its drawn bar lies under the bar's menu button on 1024x768 in the solution"},
        {"colour icon in the top-right corner", colourUnderNext,
         "element 0 (Emitter): its colour icon (parameter handle) lies under the bar's next-level button"},
        // Each stage scrambles with seeds of its own.
        {"emitter beyond the left edge", emitterAt(-0.01, 0.5),
         "element 0 (Emitter): its drawn bar reaches off the screen on 1024x768 in the solution and in 3 of 3 starts "
         "(seeds 1, 2, 3); on 768x1024 in the solution and in 3 of 3 starts (seeds 40001, 40002, 40003)"},
        // Not on 768 x 1024: there the area, fitted to the width, has 224 px
        // of room above and below it.
        {"turn handle over the bottom", turnedDown,
         "element 1 (Mirror): its turn handle is cut by the screen's edge on 1024x768 in the solution"},
        // On the 21:9 stage the 4:3 area is centred: 560 px of margin at each side.
        {"wide stage: the corners lie outside the area", emitterAt(0.05, 0.06), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen.levelPath = write("level41.json", c.level);
        if (c.found == nullptr) {
            screen.stages = {{2560, 1080}};
            EXPECT_TRUE(level_runner::checkScreen(screen).empty());
            continue;
        }
        screen.stages = level_runner::PROOF_STAGES;
        std::string all;
        for (const std::string& line : level_runner::checkScreen(screen)) all += line + "\n";
        EXPECT_NE(all.find(c.found), std::string::npos) << all;
    }

    // On a portrait stage the interface is sized from the area's 576 px, not
    // the stage's 1024: the emitter's bar is 55 px thick on dense screens
    // (98 px if sized from the stage), so with the 9.6 px half of its length
    // it keeps clear of the edge 46 px away.
    screen.levelPath = write("level41.json", emitterAt(0.06, 0.5));
    screen.stages = {{768, 1024}};
    for (const std::string& line : level_runner::checkScreen(screen)) ADD_FAILURE() << line;

    level_runner::ProofOptions proof;
    proof.seeds = 1;
    proof.startSeeds = 2;
    proof.screen = true;
    proof.levelPath = write("level42.json", emitterAt(0.05, 0.06));
    std::ostringstream out;
    EXPECT_FALSE(level_runner::proveLevel(proof, out));
    EXPECT_NE(out.str().find("problem: element 0 (Emitter): its drawn bar lies under the bar's menu button"),
              std::string::npos)
        << out.str();
}

TEST_F(ProofFiles, TheReportListsTheLevelsFailingEachCheck) {
    // Pack 1 starts at level 18: two mirrored copies, a start that wins by
    // itself, and a flashing start in pack 0.
    (void)write("level18.json", movedLayout([](double x, double y) { return std::pair{x, y}; }));
    (void)write("level19.json", movedLayout([](double x, double y) { return std::pair{1 - x, y}; }));
    (void)write("level20.json", mirrorLevel(0.02));
    (void)write("level16.json", flashingLevel());
    level_runner::ReportOptions options;
    options.levelsDir = mDir.string();
    options.stages = {{1024, 768, 1}, {1136, 640, 10001}};
    options.startSeeds = 2;
    options.startSteps = 600;
    options.windows = false;
    options.jobs = 2;
    std::ostringstream out;
    std::ostringstream progress;
    level_runner::writeReport(options, out, progress);
    const std::string text = out.str();
    for (const char* line : {"starts won by themselves, level[seeds] (1): 20[1,2,10001,10002]",
                             "starts that started the countdown without winning, level[seeds] (1): 16[1,2,10001,10002]",
                             "copies in place (0 pairs",
                             "copies turned, mirrored or shifted up to 50 px (1 pairs, 1 of four or more elements): 18/19",
                             "levels whose every lock is a tap setting (1): 16"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    // The pack lines (on any stage): pack 0 with one level, pack 1 with
    // three; the stage lines: the level and its two starts on each.
    EXPECT_NE(text.find("\n0    1      0 (0)      1"), std::string::npos) << text;
    EXPECT_NE(text.find("\n1    3      1 (4)      0"), std::string::npos) << text;
    EXPECT_NE(text.find("\n1024x768   2       1 (2)      1 (2)"), std::string::npos) << text;
    EXPECT_NE(text.find("\n1136x640   2       1 (2)      1 (2)"), std::string::npos) << text;
    EXPECT_NE(progress.str().find("level 20: 4 starts won by themselves"), std::string::npos) << progress.str();
}

TEST_F(ProofFiles, TheReportCountsTheValuesEachTapSettingGoesRound) {
    // A flux lock without a range offers one value, a three-colour picker
    // three: 3 states. A four-colour picker: 4. A flux range and a
    // transparency flag: 4 x 2 = 8, more than a thin level has.
    json oneByThree = flashingLevel();
    oneByThree["optics"][0]["lockedParameterMin"] = 0;
    oneByThree["optics"][0]["lockedParameterMax"] = 0;
    oneByThree["optics"][1]["lockedParameterType"] = "UI_ColorPicker3";
    json four = flashingLevel();
    four["optics"][0]["lockedParameterType"] = "UI_ColorPicker4";
    json fourByTwo = flashingLevel();
    fourByTwo["optics"][1]["lockedParameterType"] = "UI_Transparent";
    (void)write("level5.json", oneByThree);
    (void)write("level6.json", four);
    (void)write("level7.json", fourByTwo);
    level_runner::ReportOptions options;
    options.levelsDir = mDir.string();
    options.stages = {{1024, 768, 1}};
    options.startSeeds = 1;
    options.startSteps = 60;
    options.windows = false;
    std::ostringstream out;
    std::ostringstream progress;
    level_runner::writeReport(options, out, progress);
    EXPECT_NE(out.str().find("thin levels, level(states) (2): 5(3) 6(4)\n"), std::string::npos) << out.str();
}

}  // namespace
