/*
 * Tests the level tools from the document check up to full proofs, mostly on two small levels kept
 * here as text. The check tests spoil one thing in a fresh copy of a good level and look for the
 * message it should bring. The file tests write levels to a temporary folder, since the runner,
 * the prover and the touch planner take paths and read the level's number from the file name. The
 * solution tests share a second level with one element per kind of handle. Cases address elements
 * by their position in the list, so the order in both levels matters.
 */
#include "LevelCheck.h"
#include "LevelProof.h"
#include "LevelRun.h"
#include "Solution.h"
#include "ToolImage.h"
#include "TouchProof.h"

#include "game/Space.h"
#include "game/optics/AbstractOpt.h"
#include "platform/TimerQueue.h"
#include "platform/TouchScript.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using json = nlohmann::json;
using level_runner::checkDocument;

// A red laser shone down onto a turnable mirror that sends it right into a
// red receiver; every key present, every lock reachable.
json goodLevel() {
    // On a 1024 by 768 stage the emitter stands at (512, 77), the mirror at (512, 384) and the
    // receiver at (870, 384), so the beam goes down and then right. The tests use the positions in
    // the list: 0 emitter, 1 mirror, 2 receiver, 3 lens. The lens stands away from the beam and is
    // there for its size lock. A change to any value here can shift messages and pixels expected
    // further down.
    return json::parse(R"({
      "screenHeight": 768,
      "optics": [
        {"partClassName": "Emitter", "x": 0.5, "y": 0.1, "radius": 0.01, "angle": 0,
         "spread": 0, "speed": 4, "color": 16716049, "flux": 2,
         "lockedParameterType": "UI_Flux", "lockedParameterMin": 1, "lockedParameterMax": 4},
        {"partClassName": "Mirror", "x": 0.5, "y": 0.5, "radius": 0.04, "angle": 0.7853981633974483, "backState": 1,
         "rotationLocked": true, "maxDeltaRotation": 0.25,
         "positionLocked": true, "positionRadius": 0.05, "lockedPositionX": 0.5, "lockedPositionY": 0.5},
        {"partClassName": "Receiver", "x": 0.85, "y": 0.5, "radius": 0.03, "color": 16716049,
         "targetPhotonsPerFrame": 1, "transparent": false, "breakable": false, "speedSensitive": false,
         "lockedParameterType": "UI_ColorPicker3"},
        {"partClassName": "Lens", "x": 0.2, "y": 0.8, "radius": 0.05, "angle": 0, "ior": 1,
         "diameterLocked": true, "minDiameter": 0.1, "maxDiameter": 0.4}
      ]
    })");
}

// Puts each problem on its own line. The text serves both as the failure message and as what the
// tests search, so a case needn't know at which place its problem is reported.
std::string joined(const level_runner::CheckReport& report) {
    std::string all;
    for (const std::string& p : report.problems) all += p + "\n";
    return all;
}

TEST(LevelCheck, AcceptsAGoodLevel) {
    const level_runner::CheckReport report = checkDocument(goodLevel());
    EXPECT_TRUE(report.valid()) << joined(report);
}

TEST(LevelCheck, AcceptsTheSharpPrismStep) {
    // The top separation step, 10, is stored as the sharp value by the prism.
    json level = goodLevel();
    // With limits 1 and 10 the separation stands on the highest step, the one value that the
    // stored form could make look like no step at all.
    level["optics"].push_back(json::parse(R"({"partClassName": "Prism", "x": 0.3, "y": 0.3, "radius": 0.04,
        "angle": 0, "spread": 0.2, "separation": 10,
        "lockedParameterType": "UI_Separator", "lockedParameterMin": 1, "lockedParameterMax": 10})"));
    const level_runner::CheckReport report = checkDocument(level);
    EXPECT_TRUE(report.valid()) << joined(report);
}

// Each case is one change to the good level with a piece of the message it must bring. The pieces
// name the element by number and class, so a problem reported for the wrong element fails the
// case.
TEST(LevelCheck, RefusesWhatWouldHangAbortOrBreakALevel) {
    struct Case {
        const char* name;
        std::function<void(json&)> spoil;
        const char* expected;  // part of a problem message
    };
    // Some numbers behind the cases: the flux handle has four steps from 1 to 4, so 5 is none of
    // them. A lock centre moved from 0.5 to 0.6 lies 0.1 of the width, about 102 px, from the
    // mirror. The lens radius of 0.05 is 64 px because radii are shares of the 1280 px diagonal of
    // a 1024 by 768 stage.
    const Case cases[] = {
        {"missing class key", [](json& d) { d["optics"][1].erase("backState"); },
         "element 1 (Mirror): the key \"backState\" is missing"},
        {"missing angle", [](json& d) { d["optics"][0].erase("angle"); }, "element 0 (Emitter): the key \"angle\""},
        {"target of 0", [](json& d) { d["optics"][2]["targetPhotonsPerFrame"] = 0; },
         "element 2 (Receiver): \"targetPhotonsPerFrame\" is 0"},
        {"emitter speed 0", [](json& d) { d["optics"][0]["speed"] = 0; }, "element 0 (Emitter): \"speed\" is 0"},
        {"unknown parameter type", [](json& d) { d["optics"][3]["lockedParameterType"] = "UI_Shine"; },
         "Unhandled parameter: UI_Shine"},
        {"type not offered by handles", [](json& d) { d["optics"][2]["lockedParameterType"] = "UI_Transparent"; },
         "element 2 (Receiver): \"lockedParameterType\" UI_Transparent is not a parameter type"},
        {"property the class lacks", [](json& d) { d["optics"][3]["lockedParameterType"] = "UI_Diffuser"; },
         "needs a property \"diffuse\""},
        {"force on a receiver changes nothing", [](json& d) { d["optics"][2]["lockedParameterType"] = "UI_Force"; },
         "element 2 (Receiver): \"lockedParameterType\" UI_Force adjusts \"\""},
        {"back button on a lens", [](json& d) { d["optics"][3]["lockedParameterType"] = "UI_OnewayBlackBack"; },
         "UI_OnewayBlackBack does nothing on a Lens"},
        {"flux not a step", [](json& d) { d["optics"][0]["flux"] = 5; },
         "element 0 (Emitter): \"flux\" 5 is not one of the values its handle offers (1, 2, 3, 4)"},
        {"both limits 0",
         [](json& d) {
             // Both limits change together, because the message sought is about the pair and not
             // about one bad limit.
             d["optics"][0]["lockedParameterMin"] = 0;
             d["optics"][0]["lockedParameterMax"] = 0;
         },
         "are both 0"},
        {"colour the picker lacks", [](json& d) { d["optics"][2]["color"] = 16777215; },
         "\"color\" white is not offered by UI_ColorPicker3"},
        {"rotation lock without range", [](json& d) { d["optics"][1].erase("maxDeltaRotation"); },
         "element 1 (Mirror): the key \"maxDeltaRotation\" is missing"},
        {"position outside its circle", [](json& d) { d["optics"][1]["lockedPositionX"] = 0.6; },
         "element 1 (Mirror): the position (512, 384) px lies outside its lock circle"},
        {"position in the margin",
         [](json& d) {
             // The lock centre moves along with the mirror, so the position stays inside its
             // circle and the margin is what it breaks: 0.02 of 1024 is about 20 px from the left
             // edge, less than the 46 px needed.
             d["optics"][1]["x"] = 0.02;
             d["optics"][1]["lockedPositionX"] = 0.02;
         },
         "closer than 46 px to an edge"},
        {"lock circle too small to leave", [](json& d) { d["optics"][1]["positionRadius"] = 0.0001; },
         "the scrambling can hardly find a start position"},
        {"size range the scrambling cannot leave",
         [](json& d) {
             // Equal limits leave a single size, so there is no other size for the scrambling to
             // start from.
             d["optics"][3]["minDiameter"] = 0.2;
             d["optics"][3]["maxDiameter"] = 0.2;
         },
         "so the scrambling cannot change the size"},
        {"radius outside its range", [](json& d) { d["optics"][3]["maxDiameter"] = 0.15; },
         "element 3 (Lens): the radius 64 px lies outside its size range"},
        {"no receiver", [](json& d) { d["optics"].erase(2); }, "the level has no receiver"},
        {"no screen height", [](json& d) { d.erase("screenHeight"); }, "\"screenHeight\" is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one spoiled value from adding problems to the next.
        json document = goodLevel();
        c.spoil(document);
        const level_runner::CheckReport report = checkDocument(document);
        // One change may bring several problems, so the case asks for the expected one among them
        // and not for it alone.
        EXPECT_NE(joined(report).find(c.expected), std::string::npos) << joined(report);
    }
}

// Values here are present and of the right type but absurd. The check must name the key and print
// the value, so the expected pieces hold the number as it is written out, for example 1e+308.
TEST(LevelCheck, RefusesValuesOutsideSaneRangesByName) {
    struct Case {
        const char* name;
        std::function<void(json&)> spoil;
        const char* expected;  // part of a problem message
    };
    const Case cases[] = {
        {"negative radius", [](json& d) { d["optics"][1]["radius"] = -0.5; }, "element 1 (Mirror): \"radius\" is -0.5"},
        {"huge radius", [](json& d) { d["optics"][2]["radius"] = 1e300; }, "element 2 (Receiver): \"radius\" is 1e+300"},
        {"place a world away", [](json& d) { d["optics"][3]["x"] = 1e308; }, "element 3 (Lens): \"x\" is 1e+308"},
        {"place above the world", [](json& d) { d["optics"][3]["y"] = -3; }, "element 3 (Lens): \"y\" is -3"},
        {"target no photon count reaches", [](json& d) { d["optics"][2]["targetPhotonsPerFrame"] = 1e308; },
         "element 2 (Receiver): \"targetPhotonsPerFrame\" is 1e+308"},
        {"colour of no light", [](json& d) { d["optics"][0]["color"] = 1e30; }, "element 0 (Emitter): \"color\" is 1e+30"},
        {"filter colour", [](json& d) {
             // The good level has elements 0 to 3, so an appended one is reported as element 4.
             d["optics"].push_back(json::parse(R"({"partClassName": "ColorFilter", "x": 0.3, "y": 0.3, "radius": 0.04,
                 "angle": 0, "color": 12345, "diffuse": 0})"));
         }, "element 4 (ColorFilter): \"color\" is 12345"},
        {"luminophore colour", [](json& d) {
             // Color 0 on a luminophore must be refused by name, as the odd colour on the filter
             // above is.
             d["optics"].push_back(json::parse(R"({"partClassName": "Luminophore", "x": 0.3, "y": 0.3, "radius": 0.04,
                 "angle": 0, "color": 0, "diffuse": 0})"));
         }, "element 4 (Luminophore): \"color\" is 0"},
        {"absurd screen height", [](json& d) { d["screenHeight"] = 1e308; }, "\"screenHeight\" is 1e+308"},
        {"negative screen height", [](json& d) { d["screenHeight"] = -5; }, "\"screenHeight\" is -5"},
        {"flux over the budget", [](json& d) { d["optics"][0]["lockedParameterMax"] = 6001; d["optics"][0]["lockedParameterMin"] = 1; },
         "the emitters send up to 6001 photons per step together"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json document = goodLevel();
        c.spoil(document);
        const level_runner::CheckReport report = checkDocument(document);
        EXPECT_NE(joined(report).find(c.expected), std::string::npos) << joined(report);
        // A value out of range must not be taken for an absent key: a message that says "missing"
        // would send the level's author looking for the wrong mistake.
        EXPECT_EQ(joined(report).find("missing"), std::string::npos) << joined(report);
    }
}

TEST(LevelCheck, WarnsOfDiscsFastPhotonsCanStepOver) {
    json document = goodLevel();
    // Ten times the good level's speed of 4. It is still a legal value, which is why the result is
    // looked for among the warnings and not the problems.
    document["optics"][0]["speed"] = 40;
    const level_runner::CheckReport report = checkDocument(document);
    // Stops the test here when there is no warning, because the next line reads the first one.
    ASSERT_FALSE(report.warnings.empty());
    EXPECT_NE(report.warnings[0].find("element 2 (Receiver): its diameter"), std::string::npos);
}

TEST(Solution, TheHandleMarginIsAShareOfTheDesignAreaNotOfTheStage) {
    // A text button's height on a screen of up to 200 dpi (6% of the design
    // area's height), whole pixels: on an upright stage the area, fitted to
    // the width, is far lower than the stage.
    struct Case {
        double width, height;
        double expected;
    };
    // 6% of 768 is 46.08 and of 1080 is 64.8, which give 46 and 64: the fraction is dropped, not
    // rounded. Upright, the area is three quarters of the width high: 768 gives 576 and then
    // 34.56, so 34; 600 gives 450 and then 27.
    const Case cases[] = {{1024, 768, 46}, {1920, 1080, 64}, {768, 1024, 34}, {600, 1024, 27}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(level_runner::handleMargin(c.width, c.height), c.expected);
    }
}

TEST(LevelRun, TakesTheLevelIdFromTheFileName) {
    // Folders before the name don't matter, but the name itself must be "level", digits and
    // ".json" with nothing before, between or after. Anything else gives -1, which callers take as
    // a level without a number.
    const std::pair<const char*, int> cases[] = {{"assets/levels/level0.json", 0},
                                                 {"/x/level159.json", 159},
                                                 {"level12.json", 12},
                                                 {"level.json", -1},
                                                 {"level1b.json", -1},
                                                 {"mylevel3.json", -1},
                                                 {"level3.txt", -1}};
    for (const auto& [path, id] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(level_runner::levelIdOfPath(path), id);
    }
}

// Level files in a fresh folder, removed afterwards.
class LevelFiles : public ::testing::Test {
protected:
    // The test's name and the process id make the folder's name, so tests run side by side in
    // several processes don't write into each other's files. The solutions folder is made too, and
    // its parent with it.
    void SetUp() override {
        mDir = std::filesystem::temp_directory_path() /
               ("level_tools_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        std::filesystem::create_directories(mDir / "solutions");
    }
    void TearDown() override { std::filesystem::remove_all(mDir); }

    // Returns the path for use as a level path. The stream is a temporary, so the file is flushed
    // and closed before the method returns and a tool can read it at once. The name matters: the
    // tools take the level's number from it.
    std::string write(const std::string& name, const json& content) {
        const std::filesystem::path path = mDir / name;
        std::ofstream(path) << content.dump(1);
        return path.string();
    }

    std::filesystem::path mDir;
};

TEST_F(LevelFiles, ScramblesAllButTheFixedLevels) {
    const json document = goodLevel();
    // All four files hold the same level, so the name alone decides. Levels 3 and 15 keep their
    // document values; level 2 and a file without a level number are scrambled.
    const std::pair<const char*, bool> cases[] = {{"level2.json", true}, {"level3.json", false}, {"level15.json", false},
                                                  {"other.json", true}};
    for (const auto& [name, scrambled] : cases) {
        SCOPED_TRACE(name);
        level_runner::RunOptions options;
        options.levelPath = write(name, document);
        options.scramble = true;
        options.quiet = true;
        // Enough for the unscrambled beam to win, and a bound for the scrambled runs, which don't.
        options.steps = 600;
        std::ostringstream out;
        const level_runner::RunResult result = level_runner::runLevel(options, out);
        EXPECT_EQ(result.scrambled, scrambled);
        EXPECT_EQ(result.won, !scrambled);  // the document values win; the scrambled mirror misses
    }
}

// Checks that a run can't be flooded: one emitter sends 10000 photons in a step, which alone is
// more than the limit given.
TEST_F(LevelFiles, APhotonLimitStopsTheRunAsSoonAsItIsPassed) {
    json document = goodLevel();
    document["optics"][0]["flux"] = 10000;  // the most the loader takes
    level_runner::RunOptions options;
    options.levelPath = write("flood.json", document);
    options.quiet = true;
    options.photonLimit = level_runner::PHOTON_BUDGET;
    std::ostringstream out;
    const level_runner::RunResult result = level_runner::runLevel(options, out);
    EXPECT_TRUE(result.overPhotonLimit);
    // Two steps are allowed because the limit can be noticed only after photons have been sent.
    EXPECT_LE(result.stepsRun, 2);
    EXPECT_GT(result.peakPhotons, level_runner::PHOTON_BUDGET);
}

TEST_F(LevelFiles, DeeplyNestedDocumentsAreRefusedClearly) {
    // Written as text: no JSON value of this depth is built anywhere.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The nesting is put once where a class name belongs and once where a parameter type belongs,
    // two places where a message might quote the value it refuses.
    const std::pair<const char*, std::string> cases[] = {
        {"class name", R"({"screenHeight": 768, "optics": [{"partClassName": )" + deep + "}]}"},
        {"parameter type", R"({"screenHeight": 768, "optics": [{"partClassName": "Receiver", "lockedParameterType": )" +
                               deep + "}]}"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const std::filesystem::path path = mDir / "deep.json";
        std::ofstream(path) << text;
        level_runner::RunOptions options;
        options.levelPath = path.string();
        options.quiet = true;
        std::ostringstream out;
        try {
            (void)level_runner::runLevel(options, out);
            // Without this line a run that accepts the document would pass the test, since the
            // checks stand in the handler.
            ADD_FAILURE() << "not refused";
        } catch (const level_runner::InputError& e) {
            EXPECT_NE(std::string(e.what()).find("nests deeper than 256 levels"), std::string::npos) << e.what();
            // The nested part alone has 200000 characters, so a short message proves that it isn't
            // quoted in full.
            EXPECT_LT(std::string(e.what()).size(), 300U);
        }
    }
}

TEST_F(LevelFiles, PicturesTheElementsAndThePhotonTraces) {
    level_runner::RunOptions options;
    options.levelPath = write("level2.json", goodLevel());
    options.pngPath = (mDir / "picture.png").string();
    options.quiet = true;
    std::ostringstream out;
    (void)level_runner::runLevel(options, out);
    const tools::ToolImage image = tools::loadPng(options.pngPath);
    // The size is asserted first because the checks below read pixels at fixed places and would
    // reach outside a smaller picture.
    ASSERT_EQ(image.width, 1024);
    ASSERT_EQ(image.height, 768);
    // Red somewhere within a few pixels (the beam is a few pixels wide).
    const auto red = [&image](int x, int y) {
        // Looks at 13 pixels in one column, from 6 above to 6 below the point. A pixel counts as
        // red when its red is over 90 and its green and blue are under 60, which leaves room for
        // faint traces but not for white or grey.
        for (int dy = -6; dy <= 6; ++dy) {
            const std::uint8_t* p = image.at(x, y + dy);
            if (p[0] > 90 && p[1] < 60 && p[2] < 60) return true;
        }
        return false;
    };
    // The emitter is at height 77 and the mirror at 384, both at x 512, so height 250 is on the
    // beam between them.
    EXPECT_TRUE(red(512, 250)) << "the beam between the emitter and the mirror";
    // The mirror is at x 512 and the receiver at 870, both at height 384, so x 700 is on the
    // reflected part.
    EXPECT_TRUE(red(700, 384)) << "the reflected beam";
    // The receiver's centre is at 0.85 of 1024, which is 870, and its radius is 0.03 of the 1280
    // px diagonal, which is 38; their sum is the ring's right edge.
    EXPECT_TRUE(red(870 + 38, 384)) << "the receiver's ring";
    // This point is left of the beam and well above the lens, whose centre is near (205, 614), so
    // it shows the plain background.
    const std::uint8_t* dark = image.at(200, 300);
    EXPECT_LT(dark[0] + dark[1] + dark[2], 100) << "no photons went there";
}

TEST_F(LevelFiles, ProvesAWinnableLevelAndRefusesOneThatWinsAtItsStart) {
    std::ostringstream out;
    level_runner::ProofOptions proof;
    // Two seeds give two scrambled starts on a stage, enough to see in the output that the
    // numbering goes on from the first.
    proof.seeds = 2;
    proof.levelPath = write("level2.json", goodLevel());
    EXPECT_TRUE(level_runner::proveLevel(proof, out)) << out.str();

    // Unlocked, the mirror stays where it wins: the start wins by itself.
    json easy = goodLevel();
    // Takes the locks off all four elements. With nothing to scramble, a start is the document
    // itself, and its values win.
    easy["optics"][1].erase("rotationLocked");
    easy["optics"][1].erase("positionLocked");
    easy["optics"][0].erase("lockedParameterType");
    easy["optics"][2].erase("lockedParameterType");
    easy["optics"][3].erase("diameterLocked");
    proof.levelPath = write("level4.json", easy);
    // Empties the collected text, so the searches below can't find a line of the earlier proof.
    out.str("");
    EXPECT_FALSE(level_runner::proveLevel(proof, out));
    EXPECT_NE(out.str().find("WON BY ITSELF"), std::string::npos) << out.str();
    // On every stage, each with its own seeds, each line naming its stage.
    proof.stages = {{1024, 768, 1}, {1136, 640, 10001}};
    out.str("");
    EXPECT_FALSE(level_runner::proveLevel(proof, out));
    // The third number of a stage is its first seed. With two seeds, the first stage runs 1 and 2
    // and the second runs 10001 and 10002; the higher of each pair is looked for, which shows that
    // both were run.
    EXPECT_NE(out.str().find("1024x768: scrambled start, seed 2: WON BY ITSELF"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("1136x640: scrambled start, seed 10002: WON BY ITSELF"), std::string::npos) << out.str();
    // The solution's own runs keep the seeds 1 and 2 on each stage; only the scrambled starts use
    // the stage's numbers.
    EXPECT_NE(out.str().find("1136x640: solution, seed 2: won"), std::string::npos) << out.str();
    // Back to a single stage, as the last case is about the missing solution and not about stages.
    proof.stages = {level_runner::PROOF_STAGES.front()};

    // A fixed level without its sidecar solution cannot be proved.
    proof.levelPath = write("level3.json", goodLevel());
    out.str("");
    EXPECT_FALSE(level_runner::proveLevel(proof, out));
    EXPECT_NE(out.str().find("needs its solution"), std::string::npos) << out.str();
}

// One element for each kind of parameter handle, apart from each other, at
// the values the level starts with, each on the first value of its cycle
// (currentValueID 0): flux 0 of the steps 0, 2/3, 4/3 and 2, back state 1,
// every flag off, a red receiver.
json tapLevel() {
    // The cases below address these by position: 0 emitter, 1 mirror, 2 body, 3 director, 4 and 5
    // receivers. There are two receivers because an element has one locked parameter, and a
    // receiver can offer its transparency or its colour.
    return json::parse(R"({
      "screenHeight": 768,
      "optics": [
        {"partClassName": "Emitter", "x": 0.15, "y": 0.3, "radius": 0.01, "angle": 0,
         "spread": 0, "speed": 4, "color": 16716049, "flux": 0,
         "lockedParameterType": "UI_Flux", "lockedParameterMin": 0, "lockedParameterMax": 2},
        {"partClassName": "Mirror", "x": 0.4, "y": 0.3, "radius": 0.04, "angle": 0.7853981633974483, "backState": 1,
         "lockedParameterType": "UI_OnewayBlackBack"},
        {"partClassName": "SegmentBlackBody", "x": 0.65, "y": 0.3, "radius": 0.04, "angle": 0, "oneway": false,
         "lockedParameterType": "UI_BackBlack"},
        {"partClassName": "Director", "x": 0.15, "y": 0.7, "radius": 0.04, "angle": 0, "concentration": 0.5,
         "isConcentrator": false, "lockedParameterType": "UI_Concentrator"},
        {"partClassName": "Receiver", "x": 0.4, "y": 0.7, "radius": 0.03, "color": 16716049,
         "targetPhotonsPerFrame": 1, "transparent": false, "breakable": false, "speedSensitive": false,
         "lockedParameterType": "UI_Transparent"},
        {"partClassName": "Receiver", "x": 0.65, "y": 0.7, "radius": 0.03, "color": 16716049,
         "targetPhotonsPerFrame": 1, "transparent": false, "breakable": false, "speedSensitive": false,
         "lockedParameterType": "UI_ColorPicker3"}
      ]
    })");
}

// A solution gives a parameter only a value its handle goes round to, and
// leaves the element on that value's place in the cycle.
TEST(Solution, AParameterTakesOnlyTheValuesItsHandleGoesRound) {
    // A refused case doesn't read the expected value or the place in the cycle; they are 0 there
    // as fillers.
    struct Case {
        const char* name;
        int element;
        const char* key;
        json value;
        double expected;       // the element's value after
        int valueID;           // its currentValueID after
        const char* refusal;   // non-empty: the solution is refused with this
    };
    const double green = game::Space::GREEN;
    // Flux 1 matches the third step, 4/3, by its whole photons, so its place is 2. The back states
    // 1, 2 and 3 have the places 0, 1 and 2, and the colours go red, blue, green. The on/off flags
    // change their value but are expected to leave the place at 0.
    const Case cases[] = {
        {"flux on a step's whole photons", 0, "flux", 1, 1, 2, ""},
        {"flux at the top", 0, "flux", 2, 2, 3, ""},
        {"flux between steps", 0, "flux", 1.5, 0, 0, "is not one of the values its handle offers"},
        {"back state 3", 1, "backState", 3, 3, 2, ""},
        {"back state 4", 1, "backState", 4, 0, 0, "backState must be 1, 2 or 3"},
        {"a mirror's back state only", 1, "ior", 1, 0, 0, "is not what its handle (UI_OnewayBlackBack) adjusts"},
        {"one-way back", 2, "oneway", true, 1, 0, ""},
        {"concentrator flag", 3, "isConcentrator", 1, 1, 0, ""},
        {"transparency", 4, "transparent", true, 1, 0, ""},
        {"a picker's colour", 5, "color", green, green, 2, ""},
        {"white from three colours", 5, "color", double(game::Space::WHITE), 0, 0, "is not offered by UI_ColorPicker3"},
    };
    const std::string text = tapLevel().dump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new world at the level's first values, so a solution applied earlier
        // can't decide where this one starts.
        const std::unique_ptr<game::Space> space = level_runner::startWorld(text, {}, "tap level");
        // Has the form of a solution file: the element's position as a text key, then the property
        // and its value, as in {"0": {"flux": 1}}.
        const json solution = {{std::to_string(c.element), {{c.key, c.value}}}};
        std::ostringstream notes;
        if (*c.refusal) {
            try {
                // The solution call isn't given the world, so it works on the one that startWorld
                // has just set up.
                level_runner::applySolution(solution, notes);
                ADD_FAILURE() << "not refused";
            } catch (const level_runner::InputError& e) {
                EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
            }
        } else {
            level_runner::applySolution(solution, notes);
            const game::AbstractOpt& e = *space->optics().at(static_cast<std::size_t>(c.element));
            // Properties are read back as numbers, so a flag set to true is compared with 1.
            EXPECT_EQ(e.getProperty(c.key), c.expected);
            EXPECT_EQ(e.currentValueID, c.valueID);
        }
        // Empties the world and drops waiting timers, so nothing of this case fires in the next
        // one's world.
        space->reset();
        platform::TimerQueue::clear();
    }
}

// The touches that take the level to a solution tap each parameter handle
// the way round its cycle from where the element starts.
TEST_F(LevelFiles, TheTouchPlanTapsEachParameterHandleRoundToItsSolution) {
    struct Case {
        const char* name;
        int element;
        const char* key;
        json value;
        int taps;
    };
    // The number of taps is the distance from place 0 to the wanted place: flux 1 is the third
    // step and takes 2, blue takes 1 and green 2, and a switched flag takes 1. Values the element
    // already has need none, which shows that the plan doesn't go round a full cycle.
    const Case cases[] = {
        {"flux to its third step", 0, "flux", 1, 2},
        {"back state 1 to 2", 1, "backState", 2, 1},
        {"back state 1 to 3", 1, "backState", 3, 2},
        {"back state kept", 1, "backState", 1, 0},
        {"one-way back on", 2, "oneway", true, 1},
        {"one-way back kept off", 2, "oneway", false, 0},
        {"concentrator on", 3, "isConcentrator", true, 1},
        {"transparent on", 4, "transparent", true, 1},
        {"red to blue", 5, "color", double(game::Space::BLUE), 1},
        {"red to green", 5, "color", double(game::Space::GREEN), 2},
    };
    level_runner::RunOptions start;
    start.levelPath = write("taps.json", tapLevel());
    start.quiet = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json solution = {{std::to_string(c.element), {{c.key, c.value}}}};
        // The plan leads from one run's values to the other's, so the two must differ in the
        // solution alone. The solution is passed by pointer and has to outlive the planning.
        level_runner::RunOptions solved = start;
        solved.solutionValues = &solution;
        std::vector<std::string> problems;
        const platform::TouchScript script = level_runner::planSolutionTouches(start, solved, problems);
        // The first problem is read only when the check fails, so an empty list isn't touched.
        EXPECT_TRUE(problems.empty()) << problems.front();
        // A tap has more than one entry in the script, so counting the Down phase counts it once.
        // An extra touch of another kind, such as a drag, would also raise the number and fail the
        // case.
        const auto taps = std::count_if(script.touches().begin(), script.touches().end(),
                                        [](const platform::TouchScript::Touch& t) {
                                            return t.phase == platform::TouchScript::Phase::Down;
                                        });
        EXPECT_EQ(taps, c.taps);
    }
}

}  // namespace

#ifdef LUMIVA_LEVELS_DIR
#include "platform/Assets.h"

namespace {

// Every level document in the source tree is in the program under the name
// the level manager asks for, byte for byte; its sidecar solutions are not.
TEST(LevelDocuments, AreEmbeddedUnderTheirLevelNames) {
    int found = 0;
    // The iterator doesn't go into subfolders, so the sidecar solutions aren't visited.
    for (const auto& entry : std::filesystem::directory_iterator(LUMIVA_LEVELS_DIR)) {
        const std::string path = entry.path().string();
        const int id = level_runner::levelIdOfPath(path);
        if (id < 0) continue;
        SCOPED_TRACE(path);
        ++found;
        // Binary mode keeps line ends as they are, which the comparison byte for byte needs.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string name = "level" + std::to_string(id);
        // Asserted, so the text isn't asked for under a name the program doesn't have.
        ASSERT_TRUE(platform::Assets::has(name));
        EXPECT_EQ(platform::Assets::text(name), text.str());
    }
    // A folder without level files would pass the loop without a single comparison.
    EXPECT_GT(found, 0);
    EXPECT_FALSE(platform::Assets::has("solutions/level1"));
}

}  // namespace
#endif
