// The design measures of level_runner: how far a finger may miss a solution
// value, near-copied layouts and the share of the screen a level uses.
#include "LevelLayout.h"
#include "LevelProof.h"
#include "LevelRobust.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using json = nlohmann::json;

// A red laser shone down onto a turnable, movable mirror 290 px above a red
// receiver's line; the mirror sends it right into the receiver.
json mirrorLevel(double receiverRadius) {
    // Tests index into this array, so its order matters: 0 is the emitter, 1 the mirror, 2 the
    // receiver. The mirror alone carries locks.
    json level = json::parse(R"({
      "screenHeight": 768,
      "optics": [
        {"partClassName": "Emitter", "x": 0.5, "y": 0.1, "radius": 0.01, "angle": 0,
         "spread": 0, "speed": 4, "color": 16716049, "flux": 2},
        {"partClassName": "Mirror", "x": 0.5, "y": 0.5, "radius": 0.04, "angle": 0.7853981633974483, "backState": 1,
         "rotationLocked": true, "maxDeltaRotation": 0.25,
         "positionLocked": true, "positionRadius": 0.05, "lockedPositionX": 0.5, "lockedPositionY": 0.5},
        {"partClassName": "Receiver", "x": 0.85, "y": 0.5, "radius": 0.03, "color": 16716049,
         "targetPhotonsPerFrame": 1, "transparent": false, "breakable": false, "speedSensitive": false}
      ]
    })");
    // Replaces the 0.03 in the text above. Radii scale by 1280 px, so 0.012 is about 15 px and
    // 0.05 is 64 px.
    level["optics"][2]["radius"] = receiverRadius;
    return level;
}

class DesignFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Test name plus process id keeps tests running in parallel processes out of each other's
        // files.
        mDir = std::filesystem::temp_directory_path() /
               ("level_design_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        // A killed run may have left files under the same name. The copy check reads this whole
        // directory, so a stale level could change its result.
        std::filesystem::remove_all(mDir);
        std::filesystem::create_directories(mDir / "solutions");
    }
    void TearDown() override { std::filesystem::remove_all(mDir); }

    std::string write(const std::string& name, const json& content) {
        const std::filesystem::path path = mDir / name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the caller hands its path on.
        std::ofstream(path) << content.dump(1);
        return path.string();
    }

    std::filesystem::path mDir;
};

// Returns the first window with this key, as a reference into the report, so the report must
// outlive it. A missing key throws, which fails the test.
const level_runner::ValueWindow& windowOf(const level_runner::RobustReport& report, const std::string& key) {
    for (const level_runner::ValueWindow& w : report.windows) {
        if (w.key == key) return w;
    }
    throw std::runtime_error("no window for " + key);
}

TEST_F(DesignFiles, ABiggerReceiverWidensTheAngleAndPositionWindows) {
    level_runner::RobustOptions options;
    options.levelPath = write("level20.json", mirrorLevel(0.012));
    const level_runner::RobustReport small = level_runner::measureRobustness(options);
    options.levelPath = write("level21.json", mirrorLevel(0.05));
    const level_runner::RobustReport big = level_runner::measureRobustness(options);
    // A lost solution leaves nothing to compare, so these checks stop the test before any window
    // is looked up.
    ASSERT_TRUE(small.solutionWins);
    ASSERT_TRUE(big.solutionWins);
    ASSERT_EQ(small.windows.size(), 3U);  // angle, x, y of the mirror
    const level_runner::ValueWindow& a = windowOf(small, "angle");
    EXPECT_EQ(a.kind, level_runner::ValueKind::Angle);
    EXPECT_EQ(a.element, 1);
    // A 45 degree mirror 358 px from a receiver of radius 15 px: the beam
    // turns by twice the error, so about 0.02 rad each way.
    EXPECT_GT(a.narrowest(), 0.004);
    // The receiver is 0.35 * 1024 = 358 px away: 15.36 / 358.4 is 0.043 rad for the beam, half of
    // that for the mirror. The bounds leave room on both sides.
    EXPECT_LT(a.narrowest(), 0.05);
    EXPECT_GT(windowOf(big, "angle").narrowest(), a.narrowest());
    // Moving the mirror along the beams keeps it won far out; across them by
    // little more than the receiver radius.
    EXPECT_GT(windowOf(big, "y").narrowest(), windowOf(small, "y").narrowest());
    // The small receiver's radius is 0.012 * 1280 = 15.36 px, so this limit is about twice the
    // radius.
    EXPECT_LT(windowOf(small, "y").narrowest(), 32);

    const level_runner::WindowMinimum finger;
    // One default minimum has to separate the two levels: the small receiver falls below it
    // somewhere, the big one nowhere. Changing the default can break either check.
    EXPECT_FALSE(level_runner::windowsBelow(small, finger).empty());
    EXPECT_TRUE(level_runner::windowsBelow(big, finger).empty());
}

TEST_F(DesignFiles, ASideThatWinsUpToTheHandlesStopIsOpen) {
    json level = mirrorLevel(0.05);
    // At the stop the beam is off by 2 * 0.0126 = 0.025 rad, about 9 px at the receiver, far
    // inside its 64 px radius. So the handle stops before the level is lost.
    level["optics"][1]["maxDeltaRotation"] = 0.004;  // 0.0126 rad each way
    level_runner::RobustOptions options;
    options.levelPath = write("level20.json", level);
    const level_runner::RobustReport report = level_runner::measureRobustness(options);
    const level_runner::ValueWindow& a = windowOf(report, "angle");
    EXPECT_TRUE(a.belowOpen);
    EXPECT_TRUE(a.aboveOpen);
    // An open side sets no limit, so with both sides open the narrowest one is infinite.
    EXPECT_TRUE(std::isinf(a.narrowest()));
    std::ostringstream out;
    level_runner::printRobustness(report, out);
    EXPECT_NE(out.str().find("(to the stop)"), std::string::npos) << out.str();
}

TEST_F(DesignFiles, ALostSolutionHasNoWindows) {
    json level = mirrorLevel(0.03);
    // The mirror is 0.285 rad off, so the beam turns by 0.57 rad and passes about 230 px from the
    // centre of a receiver of 38 px radius.
    level["optics"][1]["angle"] = 0.5;  // sends the beam past the receiver
    level_runner::RobustOptions options;
    options.levelPath = write("level20.json", level);
    const level_runner::RobustReport report = level_runner::measureRobustness(options);
    EXPECT_FALSE(report.solutionWins);
    // An empty answer reads as wide enough, so a lost solution has to give an entry of its own.
    EXPECT_FALSE(level_runner::windowsBelow(report, {}).empty());
}

TEST_F(DesignFiles, TheProofRefusesNarrowWindowsAndCopiedLayoutsWhenAsked) {
    level_runner::ProofOptions proof;
    proof.seeds = 1;
    proof.levelPath = write("level20.json", mirrorLevel(0.012));
    std::ostringstream out;
    EXPECT_TRUE(level_runner::proveLevel(proof, out)) << out.str();
    // Stays set for the calls below, so the wide level must pass with it too.
    proof.requireWindows = true;
    // The stream gathers the text of successive calls; emptying it makes the next search see the
    // latest proof alone.
    out.str("");
    EXPECT_FALSE(level_runner::proveLevel(proof, out));
    EXPECT_NE(out.str().find("a finger needs"), std::string::npos) << out.str();

    proof.levelPath = write("level21.json", mirrorLevel(0.05));
    out.str("");
    EXPECT_TRUE(level_runner::proveLevel(proof, out)) << out.str();
    // The directory still holds level20.json, which differs from level21.json in the receiver's
    // radius alone.
    proof.against = mDir.string();
    out.str("");
    EXPECT_FALSE(level_runner::proveLevel(proof, out));
    EXPECT_NE(out.str().find("nearly copies"), std::string::npos) << out.str();
}

json element(const char* type, double x, double y) {
    return {{"partClassName", type}, {"x", x}, {"y", y}, {"radius", 0.02}};
}

TEST(LevelLayout, FindsLayoutsThatDifferByAtMostOneElementEachWay) {
    const json base = {{"optics", {element("Emitter", 0.1, 0.1), element("Mirror", 0.5, 0.5),
                                   element("Receiver", 0.9, 0.5), element("RoundBlackBody", 0.3, 0.7)}}};
    struct Case {
        const char* name;
        json other;
        bool copy;
    };
    json added = base;
    added["optics"].push_back(element("Lens", 0.7, 0.2));
    // Built on the level with one lens added, so it has six elements against four and two stay
    // without a partner.
    json twoAdded = added;
    twoAdded["optics"].push_back(element("Lens", 0.2, 0.2));
    json nudged = base;
    nudged["optics"][1]["x"] = 0.54;  // within 0.06
    json moved = base;
    // 0.1 is beyond the 0.06 reach, so the mirror finds no partner, but one unmatched element on
    // each side still makes a copy.
    moved["optics"][1]["x"] = 0.6;
    json twoMoved = moved;
    twoMoved["optics"][2]["y"] = 0.3;
    json otherClass = base;
    // An element in the same place but of another class is no partner. Two such changes leave two
    // of four shared.
    otherClass["optics"][1]["partClassName"] = "Lens";
    otherClass["optics"][3]["partClassName"] = "Magnet";
    json locked = base;
    locked["optics"][1]["rotationLocked"] = true;
    const Case cases[] = {{"the same", base, true},           {"one added", added, true},
                          {"two added", twoAdded, false},     {"one nudged", nudged, true},
                          {"one moved", moved, true},         {"two moved", twoMoved, false},
                          {"two of other classes", otherClass, false}, {"only a lock more", locked, true}};
    const level_runner::Layout a = level_runner::layoutOf(base);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const level_runner::Layout b = level_runner::layoutOf(c.other);
        EXPECT_EQ(level_runner::nearCopy(a, b), c.copy);
        // The layouts can differ in length, so the answer is checked in both directions.
        EXPECT_EQ(level_runner::nearCopy(b, a), c.copy);
    }
    // A greedy pairing would give the first mirror's partner away.
    const json crowded = {{"optics", {element("Mirror", 0.50, 0.5), element("Mirror", 0.55, 0.5)}}};
    // 0.50 reaches both 0.53 and 0.47, but 0.55 reaches only 0.53. Giving 0.53 to the first mirror
    // would leave one pair instead of two.
    const json shifted = {{"optics", {element("Mirror", 0.53, 0.5), element("Mirror", 0.47, 0.5)}}};
    EXPECT_EQ(level_runner::sharedElements(level_runner::layoutOf(crowded), level_runner::layoutOf(shifted)), 2);
}

TEST(LevelLayout, MeasuresTheScreenTheElementsSpanAndTheirLocks) {
    // Discs of radius 0.025 * 1280 = 32 px at (102.4, 76.8) and (614.4, 576) px,
    // a flat segment of half-length 64 px at (921.6, 384) px.
    json document = {{"optics",
                      {{{"partClassName", "Receiver"}, {"x", 0.1}, {"y", 0.1}, {"radius", 0.025},
                        {"lockedParameterType", "UI_ColorPicker3"}},
                       {{"partClassName", "RoundBlackBody"}, {"x", 0.6}, {"y", 0.75}, {"radius", 0.025},
                        {"positionLocked", true}, {"diameterLocked", true}}}}};
    level_runner::Layout layout = level_runner::layoutOf(document);
    // The parameter, position and diameter locks count one each, over all elements.
    EXPECT_EQ(layout.locks, 3);
    // The right fifth begins at 0.8 * 1024 = 819.2 px; the rightmost disc ends at 614.4 + 32 =
    // 646.4 px.
    EXPECT_TRUE(level_runner::rightFifthEmpty(layout));
    // The share is that of the box around all elements, radii included: 576 * 563.2 px of the
    // screen, about 0.41.
    EXPECT_NEAR(level_runner::screenShare(layout), (646.4 - 70.4) * (608 - 44.8) / (1024.0 * 768), 1e-9);

    document["optics"].push_back({{"partClassName", "Mirror"}, {"x", 0.9}, {"y", 0.5}, {"radius", 0.05},
                                  {"angle", 0}, {"rotationLocked", true}});
    // The layout is computed from the document, so it has to be made again after the mirror is
    // added.
    layout = level_runner::layoutOf(document);
    EXPECT_EQ(layout.locks, 4);
    EXPECT_FALSE(level_runner::rightFifthEmpty(layout));
    // The flat mirror stretches the box right to 921.6 + 64 = 985.6 px and leaves its height
    // alone, so the share rises to about 0.66.
    EXPECT_NEAR(level_runner::screenShare(layout), (985.6 - 70.4) * (608 - 44.8) / (1024.0 * 768), 1e-9);
}

}  // namespace
