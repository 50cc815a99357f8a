// The deeper checks of the level proof on small fixture documents: starts
// that win or start the countdown by themselves, runs spread over worker
// processes, windows that hold on some seeds only, values off all at once.
#include "LevelProof.h"
#include "LevelRobust.h"
#include "LevelRun.h"
#include "SeedRuns.h"
#include "WorkerPool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using json = nlohmann::json;

class ProofFiles : public ::testing::Test {
protected:
    void SetUp() override {
        mDir = std::filesystem::temp_directory_path() /
               ("level_proof_checks_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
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

}  // namespace
