/*
 * Drives the level manager against a real game world, with recorded screen calls in place of the
 * user interface. Documents reach it either directly as text or by level id through a source that
 * the fixture installs, and the tests then read the built elements from the space. The first tests
 * cover how a document becomes elements: placement on different stages, locks, defaults and the
 * refusal of bad input. The later ones cover moving through levels and packs, scrambling, the
 * credits and the count of cleared levels. The last one checks the registry of element classes by
 * building one of each.
 */
#include "game/levelpacks/LevelMan.h"

#include "Cookies.h"
#include "engine/errors/Error.h"
#include "game/DesignArea.h"
#include "game/GameServices.h"
#include "game/IElementLayers.h"
#include "game/IGameScreens.h"
#include "game/Space.h"
#include "game/levelpacks/ElementRegistry.h"
#include "game/optics/Director.h"
#include "game/optics/Lens.h"
#include "game/optics/Magnet.h"
#include "game/optics/Mirror.h"
#include "game/optics/Receiver.h"
#include "platform/Random.h"
#include "support/GameWorldHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using game::LevelMan;
using game::Space;

// A level document of tests/data/levels. A missing one stops the test with
// its path instead of feeding the loader an empty text.
std::string fixture(const std::string& name) {
    // The environment variable wins over the folder compiled into the test, so the same binary can
    // run against data kept elsewhere.
    const char* root = std::getenv("LUMIVA_TEST_DATA");
    const std::string path = std::string(root ? root : LUMIVA_TEST_DATA_DIR) + "/levels/" + name;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("test data not found: " + path + " (LUMIVA_TEST_DATA names the folder)");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Records what the level manager asks of the screens and layers.
class RecordingScreens : public game::IGameScreens, public game::IElementLayers {
public:
    void focus() override { calls.push_back("focus"); }
    // Arguments go into the recorded text, so one comparison of strings checks the call, its
    // values and its place in the order.
    void showHelp(int level) override { calls.push_back("showHelp " + std::to_string(level)); }
    void hideTutorial() override { calls.push_back("hideTutorial"); }
    void showLevelPack(int count, int startID, const std::string& title) override {
        calls.push_back("showLevelPack " + std::to_string(count) + " " + std::to_string(startID) + " " + title);
    }
    void showUnlockedLevelPackTitle(const std::string& textID) override { calls.push_back("banner " + textID); }
    // The flag is dropped from the record, so a test cannot tell how this or the title button call
    // was made.
    void showBackground(bool) override { calls.push_back("showBackground"); }
    void hideTopMenuGameplay() override { calls.push_back("hideTopMenuGameplay"); }
    void placeTitleButtons(bool) override { calls.push_back("placeTitleButtons"); }
    void showAbout() override { calls.push_back("showAbout"); }
    // Returns a recognisable text built from the id and records nothing, since the method is
    // const. The pack title in showLevelPack shows through it which id was asked for.
    [[nodiscard]] std::string getStringByID(const std::string& id) const override { return "text of " + id; }
    void hideOptics() override { calls.push_back("hideOptics"); }
    void hideControllers() override { calls.push_back("hideControllers"); }

    // One list for both interfaces, which keeps the order between screen and layer calls. Tests
    // clear it just before the step they examine, because selecting a pack or loading a level adds
    // entries too.
    std::vector<std::string> calls;
};

class LevelManTest : public ::testing::Test {
protected:
    explicit LevelManTest(test_support::GameWorldHarness::Options options = {1024, 768, 7}) : world(options) {
        // The same object serves as screens and as layers, so both kinds of call end up in one
        // record.
        game::GameServices::setScreens(&screens);
        game::GameServices::setElementLayers(&screens);
        // Every level is the same small document unless a test says otherwise.
        LevelMan::setDocumentSource([this](int id) -> std::optional<std::string> {
            // Ids 0 to 159 exist. Any other id yields no document, which is how the tests reach
            // the missing level error.
            if (id < 0 || id >= 160) return std::nullopt;
            const auto it = documents.find(id);
            return it != documents.end() ? it->second : fixture("locks.json");
        });
    }
    // The source is static and its callback captures this fixture, so it has to be dropped here,
    // before the members it reads are destroyed.
    ~LevelManTest() override { LevelMan::setDocumentSource({}); }

    [[nodiscard]] Space& space() { return world.space(); }

    // Members are built in the order of declaration and destroyed in reverse, so the world exists
    // before the level manager and outlives it.
    test_support::GameWorldHarness world;
    RecordingScreens screens;
    LevelMan levels;
    // Replacement documents by absolute level id. An id without an entry falls back to locks.json.
    std::map<int, std::string> documents;
};

TEST_F(LevelManTest, PacksCountOneHundredSixtyLevels) {
    EXPECT_EQ(levels.totalLevels, 160);
    // The last pack runs from 149 to 159, eleven levels. Pack 0 holds 0 to 17, so 17 and 18 test
    // the border between two packs, and 160 lies just past the end.
    EXPECT_EQ(LevelMan::firstLevelOfPack(10), 149);
    EXPECT_EQ(LevelMan::packOfLevel(17), 0);
    EXPECT_EQ(LevelMan::packOfLevel(18), 1);
    EXPECT_EQ(LevelMan::packOfLevel(159), 10);
    EXPECT_EQ(LevelMan::packOfLevel(160), -1);
    EXPECT_EQ(LevelMan::INSTANCE, &levels);
    LevelMan second;  // inert: the first stays the instance
    EXPECT_EQ(LevelMan::INSTANCE, &levels);
}

TEST_F(LevelManTest, MapsTheDesignAreaOntoA4To3Stage) {
    LevelMan::loadFromString(fixture("locks.json"));
    ASSERT_EQ(space().optics().size(), 3u);
    const auto& lens = dynamic_cast<const game::Lens&>(*space().optics()[0]);
    EXPECT_DOUBLE_EQ(lens.x(), 512);
    EXPECT_DOUBLE_EQ(lens.y(), 384);
    // Radii scale with the diagonal of the design area: sqrt(1024² + 768²) = 1280, and 1280 · 0.05
    // = 64.
    EXPECT_DOUBLE_EQ(lens.radius(), 64);
    EXPECT_DOUBLE_EQ(space().optics()[1]->x(), 0);
    // No "screenHeight": the design height is 600.
    EXPECT_DOUBLE_EQ(space().screenSizeCorrectionFactor, 600.0 / 768);
}

// Runs the fixture on a stage wider than 4:3, where the design area leaves a margin on both sides.
class WideStageTest : public LevelManTest {
protected:
    WideStageTest() : LevelManTest({1136, 640, 7}) {}
};

TEST_F(WideStageTest, CentresTheDesignAreaOnAWideStage) {
    LevelMan::loadFromString(fixture("locks.json"));
    const auto& optics = space().optics();
    EXPECT_DOUBLE_EQ(optics[0]->x(), 568);
    EXPECT_DOUBLE_EQ(optics[0]->y(), 320);
    EXPECT_DOUBLE_EQ(optics[0]->radius(), 1066 * 0.05);  // D = int(sqrt(853^2 + 640^2))
    // The area is int(640 · 4 / 3) = 853 wide, which leaves (1136 - 853) / 2 = 141.5 on each side.
    // The mirror at x 0 sits exactly on that left edge.
    EXPECT_DOUBLE_EQ(optics[1]->x(), 141.5);
    // The lock circles lie in the design area with their elements.
    EXPECT_DOUBLE_EQ(optics[0]->lockedPositionCenter.x, 568);
    EXPECT_DOUBLE_EQ(optics[2]->lockedPositionCenter.x, 141.5 + 853 * 0.75);
}

// Where the design area lands on stages from 3:4 portrait to 21:9: on a
// stage at least 4:3 wide it keeps the full height and is centred across
// (1024 x 768 and 1136 x 640 exactly as ever); a narrower one fits it to the
// width and centres it down. On every stage the limits (their unit
// Space::diag, the lock circles' centres) and the size correction follow
// the area. locks.json: a lens at (0.5, 0.5) of
// radius 0.05 locked around (0.5, 0.5), a mirror at (0, 0.25), a receiver at
// (0.75, 0.75) locked around (0.75, 0.75).
TEST_F(LevelManTest, MapsTheDesignAreaOntoEveryStage) {
    struct Case {
        std::uint32_t width, height;
        double lensX, lensY, lensRadius;
        double mirrorX, mirrorY;
        double receiverX, receiverY;
        std::uint32_t diag;
        double areaHeight;  // the size correction is 600 / areaHeight
    };
    // In the fourth row the width 1023 gives a height of int(767.25) = 767. The one spare pixel
    // makes no top margin, so the lens lies at 767 / 2 = 383.5. At 768 x 1024 the spare 448 pixels
    // put the area's top at 224, and the lens at 224 + 288 = 512.
    const Case cases[] = {
        {1024, 768, 512, 384, 64, 0, 192, 768, 576, 1280, 768},               // 4:3: W 1024, D 1280
        {1136, 640, 568, 320, 53.3, 141.5, 160, 781.25, 480, 1066, 640},      // 16:9: W 853, D 1066
        {2560, 1080, 1280, 540, 90, 560, 270, 1640, 810, 1800, 1080},         // 21:9: W 1440, D 1800
        {1023, 768, 511.5, 383.5, 63.9, 0, 191.75, 767.25, 575.25, 1278, 767},  // a pixel short of 4:3: fitted
        {768, 1024, 384, 512, 48, 0, 368, 576, 656, 960, 576},               // 3:4: 768 x 576 from y 224
        {600, 800, 300, 400, 37.5, 0, 287.5, 450, 512.5, 750, 450},           // 600 x 450 from y 175
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // The stage has to be set before loading, because positions and radii are turned into
        // stage units while the document is read. The count of three below also shows that nothing
        // of the previous stage's level remains.
        space().init(c.width, c.height);
        LevelMan::loadFromString(fixture("locks.json"));
        const auto& optics = space().optics();
        ASSERT_EQ(optics.size(), 3u);
        EXPECT_NEAR(optics[0]->x(), c.lensX, 1e-9);
        EXPECT_NEAR(optics[0]->y(), c.lensY, 1e-9);
        EXPECT_NEAR(optics[0]->radius(), c.lensRadius, 1e-9);
        EXPECT_NEAR(optics[1]->x(), c.mirrorX, 1e-9);
        EXPECT_NEAR(optics[1]->y(), c.mirrorY, 1e-9);
        EXPECT_NEAR(optics[2]->x(), c.receiverX, 1e-9);
        EXPECT_NEAR(optics[2]->y(), c.receiverY, 1e-9);
        // The lock circles are centred on their elements' own places.
        EXPECT_NEAR(optics[0]->lockedPositionCenter.x, c.lensX, 1e-9);
        EXPECT_NEAR(optics[0]->lockedPositionCenter.y, c.lensY, 1e-9);
        EXPECT_NEAR(optics[2]->lockedPositionCenter.x, c.receiverX, 1e-9);
        EXPECT_NEAR(optics[2]->lockedPositionCenter.y, c.receiverY, 1e-9);
        EXPECT_EQ(space().diag, c.diag);
        EXPECT_DOUBLE_EQ(space().screenSizeCorrectionFactor, 600 / c.areaHeight);
        // Every place of the area is on the stage.
        const game::DesignArea area = game::DesignArea::of(c.width, c.height);
        // The corners of the area, 0 and 1 on each axis, are the extremes an element's position
        // can take, so checking them covers the places between.
        EXPECT_GE(area.stageX(0), 0);
        EXPECT_LE(area.stageX(1), c.width);
        EXPECT_GE(area.stageY(0), 0);
        EXPECT_LE(area.stageY(1), c.height);
    }
}

TEST_F(LevelManTest, ReadsLocksAndMissingKeys) {
    LevelMan::loadFromString(fixture("locks.json"));
    const auto& lens = *space().optics()[0];
    EXPECT_TRUE(lens.parameterLocked);
    EXPECT_EQ(lens.lockedParameterType, "UI_IOR");
    const std::array<double, 4> steps{0.5, 1, 1.5, 2};
    EXPECT_EQ(lens.lockedParameterValues, steps);
    EXPECT_TRUE(lens.rotationLocked);
    EXPECT_EQ(lens.lockedMaxDeltaRotation, 0.25);
    EXPECT_TRUE(lens.positionLocked);
    // The lock radius stays a fraction, as do the diameters below, while the lock centre is
    // already in stage coordinates: 512 and 384 for (0.5, 0.5).
    EXPECT_EQ(lens.lockedPositionRadius, 0.1);
    EXPECT_DOUBLE_EQ(lens.lockedPositionCenter.x, 512);
    EXPECT_DOUBLE_EQ(lens.lockedPositionCenter.y, 384);
    EXPECT_TRUE(lens.diameterLocked);
    EXPECT_EQ(lens.lockedMinDiameter, 0.1);
    EXPECT_EQ(lens.lockedMaxDiameter, 0.3);

    const auto& mirror = dynamic_cast<const game::Mirror&>(*space().optics()[1]);
    EXPECT_EQ(mirror.backState, 0);  // missing: the constructor's default does not apply
    // Without lock keys in the document all four flags have to stay off.
    EXPECT_FALSE(mirror.positionLocked || mirror.rotationLocked || mirror.diameterLocked || mirror.parameterLocked);

    // A receiver is listed twice, among the optics as the third element and in the receivers' own
    // list.
    ASSERT_EQ(space().receivers().size(), 1u);
    const game::Receiver& receiver = *space().receivers()[0];
    EXPECT_EQ(receiver.color, Space::RED);
    EXPECT_EQ(receiver.targetPhotonsPerFrame, 2);
    EXPECT_TRUE(receiver.breakable);
    EXPECT_FALSE(receiver.transparent);
}

TEST_F(LevelManTest, ScreenHeightSetsTheCorrectionFactor) {
    struct Case {
        const char* document;
        double factor;
    };
    // The factor is the screen height divided by the stage height 768, so 384 gives 0.5. A height
    // of 0 counts as missing and falls back to 600. A document without "optics" loads as an empty
    // level.
    const Case kCases[] = {
        {R"({"screenHeight": 768})", 1},
        {R"({"screenHeight": 384, "optics": []})", 0.5},
        {R"({"screenHeight": 0})", 600.0 / 768},
        {R"({})", 600.0 / 768},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.document);
        LevelMan::loadFromString(c.document);
        EXPECT_DOUBLE_EQ(space().screenSizeCorrectionFactor, c.factor);
    }
}

// A document that cannot be built is refused whole: the world is left empty
// (the good element before the bad one is not built either).
TEST_F(LevelManTest, BadDocumentsAreRefusedBeforeAnythingIsBuilt) {
    // A valid emitter that goes in front of each bad element. If elements were built while the
    // list is being read, it would be left in the world.
    const std::string good =
        R"({"partClassName": "Emitter", "x": 0.5, "y": 0.1, "radius": 0.01, "angle": 0, "spread": 0, "speed": 4, "color": 16716049, "flux": 2})";
    // Only the inner keys, without braces, so that a case can append one more key before closing
    // the object.
    const std::string receiver =
        R"("partClassName": "Receiver", "x": 0.5, "y": 0.8, "radius": 0.04, "color": 16716049, "targetPhotonsPerFrame": 1, "transparent": false, "breakable": false, "speedSensitive": false)";
    struct Case {
        const char* what;
        std::string second;  // the element after the good one
        std::string message;
    };
    // Each message is a part of the expected error text. The counts include the common values: a
    // magnet with x, y, radius, angle and force gives 5, while the class takes at most 4. The flux
    // cases -1 and 10001 lie just outside the permitted range, and a locked flux range is held to
    // the same limits as the flux itself.
    const Case kCases[] = {
        {"unknown class", R"({"partClassName": "Laser", "x": 0.5, "y": 0.5, "radius": 0.1})",
         "Level document: element 1: unknown element class \"Laser\""},
        {"no class", R"({"x": 0.5, "y": 0.5, "radius": 0.1})", "unknown element class \"null\""},
        {"angle on a receiver", "{" + receiver + R"(, "angle": 1})", "(a round element has no \"angle\")"},
        {"angle on a magnet", R"({"partClassName": "Magnet", "x": 0.5, "y": 0.5, "radius": 0.1, "angle": 1, "force": 1})",
         "gives 5 constructor values where the class takes 3 to 4"},
        {"angle on a black disc", R"({"partClassName": "RoundBlackBody", "x": 0.5, "y": 0.5, "radius": 0.1, "angle": 0})",
         "gives 4 constructor values where the class takes 3 to 3"},
        {"negative flux", R"({"partClassName": "Emitter", "x": 0.5, "y": 0.1, "radius": 0.01, "angle": 0, "spread": 0, "speed": 4, "color": 1, "flux": -1})",
         "\"flux\" must lie between 0 and 10000"},
        {"huge flux", R"({"partClassName": "Emitter", "x": 0.5, "y": 0.1, "radius": 0.01, "angle": 0, "spread": 0, "speed": 4, "color": 1, "flux": 10001})",
         "\"flux\" must lie between 0 and 10000"},
        {"huge flux range", R"({"partClassName": "Emitter", "x": 0.5, "y": 0.1, "radius": 0.01, "angle": 0, "spread": 0, "speed": 4, "color": 1, "flux": 2, "lockedParameterType": "UI_Flux", "lockedParameterMin": 1, "lockedParameterMax": 40000})",
         "the flux range must lie between 0 and 10000"},
        {"text for a number", R"({"partClassName": "Lens", "x": 0.5, "y": 0.5, "radius": 0.1, "angle": 0, "ior": "strong"})",
         "element 1 (Lens): \"ior\" must be a number"},
        {"text for a place", R"({"partClassName": "Lens", "x": "left", "y": 0.5, "radius": 0.1, "angle": 0, "ior": 1})",
         "\"x\" must be a number"},
        {"unknown parameter type", "{" + receiver + R"(, "lockedParameterType": "UI_Sparkle"})",
         "Unhandled parameter: UI_Sparkle"},
        {"parameter the class lacks", R"({"partClassName": "Mirror", "x": 0.5, "y": 0.5, "radius": 0.1, "angle": 0, "backState": 1, "lockedParameterType": "UI_Flux", "lockedParameterMin": 1, "lockedParameterMax": 4})",
         "the parameter type UI_Flux needs a property \"flux\", which this class does not have"},
        {"toggle the class lacks", R"({"partClassName": "Lens", "x": 0.5, "y": 0.5, "radius": 0.1, "angle": 0, "ior": 1, "lockedParameterType": "UI_Transparent"})",
         "needs a property \"transparent\""},
        {"entry not an object", "3", "Level document: element 1: must be an object"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Fills the world first, and the count of two confirms it. Without this, the empty world
        // checked at the end would prove nothing about the refusal.
        LevelMan::loadFromString(fixture("laser.json"));
        ASSERT_EQ(space().optics().size(), 2u);
        try {
            LevelMan::loadFromString(R"({"optics": [)" + good + ", " + c.second + "]}");
            ADD_FAILURE() << "no error";
        } catch (const engine::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_TRUE(space().optics().empty());
        EXPECT_TRUE(space().receivers().empty());
    }
}

TEST_F(LevelManTest, NestedValuesGiveShortErrors) {
    // Gives that many opening brackets followed by as many closing ones, a list within a list down
    // to an empty one.
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    struct Case {
        const char* what;
        std::string document;
        std::string message;
    };
    // A depth of 200 plus the enclosing object, list and element stays under the limit of 256, so
    // the value gets through parsing and is refused later as a class name or parameter type. The
    // message then names its kind and size instead of printing it.
    const Case kCases[] = {
        {"class name past the nesting limit", R"({"optics": [{"partClassName": )" + nested(100000) + "}]}",
         "Level document is not valid JSON: nests deeper than 256 levels"},
        {"class name within the limit", R"({"optics": [{"partClassName": )" + nested(200) + "}]}",
         "unknown element class a list of 1 value"},
        {"long class name", R"({"optics": [{"partClassName": ")" + std::string(100000, 'M') + R"("}]})",
         "(100000 bytes)"},
        {"parameter type within the limit",
         R"({"optics": [{"partClassName": "Receiver", "x": 0.5, "y": 0.8, "radius": 0.04, "color": 16716049, "targetPhotonsPerFrame": 1, "lockedParameterType": )" +
             nested(200) + "}]}",
         "Unhandled parameter: a list of 1 value"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        try {
            LevelMan::loadFromString(c.document);
            ADD_FAILURE() << "no error";
        } catch (const engine::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // Some of these documents exceed 100000 bytes, so the bound fails if a value is copied
            // whole into the message.
            EXPECT_LT(std::string(e.what()).size(), 200U) << e.what();
        }
        EXPECT_TRUE(space().optics().empty());
    }
}

TEST_F(LevelManTest, MalformedDocumentsGiveClearErrors) {
    struct Case {
        const char* document;
        const char* message;
    };
    const Case kCases[] = {
        {"{\"optics\": [", "Level document is not valid JSON"},
        {"{\"optics\": [\"\xff\xfe\x1b", "Level document is not valid JSON"},
        {"[1, 2]", "Level document: the top level must be an object"},
        {R"({"optics": {"a": 1}})", "Level document: \"optics\" must be a list of elements"},
        {R"({"screenHeight": "tall"})", "Level document: \"screenHeight\" must be a number"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.document);
        try {
            LevelMan::loadFromString(c.document);
            ADD_FAILURE() << "no error";
        } catch (const engine::Error& e) {
            // Searching backwards from position 0 can match only at the start, so the message has
            // to begin with the expected text and may go on with details.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
            // The document's text is quoted as an excerpt: \xNN for what is
            // no UTF-8 or a control byte.
            EXPECT_EQ(std::string(e.what()).find_first_of("\xff\xfe\x1b"), std::string::npos) << e.what();
        }
    }
}

TEST_F(LevelManTest, ASegmentWithoutAngleTakesItsValuesInOrder) {
    // The values move up one place, as the constructor receives them.
    LevelMan::loadFromString(R"({"optics": [{"partClassName": "Mirror", "x": 0.5, "y": 0.5, "radius": 0.1, "backState": 2}]})");
    // The 2 written as "backState" becomes the fourth value, which the constructor takes as the
    // angle. No fifth value is left, so the back state gets the constructor's default of 1.
    const auto& mirror = dynamic_cast<const game::Mirror&>(*space().optics()[0]);
    EXPECT_DOUBLE_EQ(mirror.angle(), 2);
    EXPECT_EQ(mirror.backState, 1);
}

TEST_F(LevelManTest, LoadLevelSetsIdsTutorialScramblingAndScreens) {
    levels.setLevelPackID(1);
    // Selecting the pack has already recorded its showLevelPack call, which would otherwise stand
    // in front of the calls of loadLevel.
    screens.calls.clear();
    levels.loadLevel(20);
    EXPECT_EQ(levels.currentLevelIDAbs, 20);
    // The id within the pack counts from the pack's first level: pack 1 starts at 18, so level 20
    // is number 2.
    EXPECT_EQ(levels.currentLevelID, 2);
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"hideTutorial", "focus"}));

    levels.setLevelPackID(0);
    screens.calls.clear();
    levels.loadLevel(4);
    // A level of pack 0 shows its help where the level of pack 1 above hid the tutorial. In both
    // cases the focus call comes last.
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"showHelp 4", "focus"}));
}

TEST_F(LevelManTest, SkippedTutorialIsNotShown) {
    // The level manager finds the save record without being handed it: it is enough that a Cookies
    // object exists during the load.
    game::Cookies cookies;
    cookies.skipTutorial = true;
    levels.loadLevel(2);
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"focus"}));
}

TEST_F(LevelManTest, FiveLessonLevelsStartAsWritten) {
    // The levels that must not be scrambled. All ids load the same document here, so a difference
    // in the lens comes from the scrambling and not from the level's content.
    const std::set<int> fixed{1, 3, 10, 12, 15};
    for (int id = 0; id < LevelMan::LEVELPACK_0_TOTAL_LEVELS; ++id) {
        SCOPED_TRACE(id);
        levels.loadLevel(id);
        const auto& lens = dynamic_cast<const game::Lens&>(*space().optics()[0]);
        // Exact comparison is intended: an untouched lens keeps precisely the values it gets from
        // the document on a 1024 x 768 stage, and a change in any one of the five counts as
        // scrambled.
        const bool asWritten = lens.x() == 512 && lens.y() == 384 && lens.radius() == 64 && lens.angle() == 0.5 &&
                               lens.ior == 1;
        EXPECT_EQ(asWritten, fixed.contains(id));
        EXPECT_EQ(LevelMan::isScrambled(id), !fixed.contains(id));
    }
}

TEST_F(LevelManTest, MissingLevelEmptiesTheWorldAndKeepsTheRest) {
    levels.loadLevel(5);
    screens.calls.clear();
    try {
        levels.loadLevel(160);
        ADD_FAILURE() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "CAN'T FIND LEVEL WITH ID 160");
    }
    // The old elements go although the load fails, while the level id stays at 5 and no screen is
    // called. The ids may therefore change only after the document has been found.
    EXPECT_TRUE(space().optics().empty());
    EXPECT_EQ(levels.currentLevelIDAbs, 5);
    EXPECT_TRUE(screens.calls.empty());
}

TEST_F(LevelManTest, BadLevelDocumentKeepsIdsTutorialAndScreens) {
    // Two stages of failure: level 6 is valid JSON with one constructor value too many, level 7
    // cannot be parsed at all. Both must leave the same state behind.
    documents[6] = R"({"optics": [{"partClassName": "Magnet", "x": 0.5, "y": 0.5, "radius": 0.1, "angle": 1, "force": 1}]})";
    documents[7] = "not json";
    levels.loadLevel(5);
    for (int id : {6, 7}) {
        SCOPED_TRACE(id);
        // Needed in each round, since the successful load of level 5 has recorded calls of its
        // own.
        screens.calls.clear();
        EXPECT_THROW(levels.loadLevel(id), engine::Error);
        EXPECT_TRUE(space().optics().empty());
        EXPECT_EQ(levels.currentLevelIDAbs, 5);
        EXPECT_EQ(levels.currentLevelID, 5);
        EXPECT_TRUE(screens.calls.empty());
        world.step(3);  // a world without elements steps on
    }
}

// The parameter types the handles toggle scramble without aborting the level:
// half of the seeds flip the flag, and nothing else about the element moves.
TEST_F(LevelManTest, ToggledParameterTypesScrambleLikeTheHandle) {
    documents[30] = fixture("toggles.json");
    std::map<std::pair<bool, bool>, int> outcomes;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        // Seeding before each load makes a run repeatable, so the outcomes gathered below do not
        // depend on chance.
        platform::Random::seed(seed);
        levels.loadLevel(30);
        ASSERT_EQ(space().optics().size(), 3u);
        const auto& director = dynamic_cast<const game::Director&>(*space().optics()[0]);
        const auto& receiver = dynamic_cast<const game::Receiver&>(*space().optics()[1]);
        const auto& magnet = dynamic_cast<const game::Magnet&>(*space().optics()[2]);
        // Counts the pairs of flags. Finding all four pairs over 40 seeds shows that each flag
        // takes both values and that neither is tied to the other.
        ++outcomes[{director.isConcentrator, receiver.transparent}];
        EXPECT_DOUBLE_EQ(director.concentrationWidthPerc(), 0.5);
        EXPECT_EQ(director.angle(), 0);
        EXPECT_EQ(receiver.color, Space::BLUE);
        EXPECT_NE(magnet.force, 0.1);  // the later element was reached and scrambled
    }
    EXPECT_EQ(outcomes.size(), 4u);
}

TEST_F(LevelManTest, PackSelectionShowsItsButtonsOrRefusesTheId) {
    levels.setLevelPackID(10);
    EXPECT_EQ(levels.levelPackID(), 10);
    // The call carries the number of levels in the pack, its first absolute id and the title
    // looked up for it: 11, 149 and the text of LEVELPACK_10.
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"showLevelPack 11 149 text of LEVELPACK_10"}));
    // The ids on either side of the valid range 0 to 10. A refused id leaves the earlier selection
    // in place.
    for (int bad : {11, -1}) {
        SCOPED_TRACE(bad);
        try {
            levels.setLevelPackID(bad);
            ADD_FAILURE() << "no error";
        } catch (const engine::Error& e) {
            EXPECT_EQ(std::string(e.what()), "Level pack selection error:" + std::to_string(bad));
        }
        EXPECT_EQ(levels.levelPackID(), 10);
    }
}

TEST_F(LevelManTest, NextLevelCrossesIntoTheNextPackWithItsBanner) {
    levels.setLevelPackID(0);
    // Level 16 is the last but one of pack 0, so the first step stays inside the pack and the
    // second one crosses over.
    levels.loadLevel(16);
    levels.loadNextLevel();
    EXPECT_EQ(levels.currentLevelIDAbs, 17);
    EXPECT_EQ(levels.levelPackID(), 0);
    screens.calls.clear();
    levels.loadNextLevel();
    EXPECT_EQ(levels.levelPackID(), 1);
    EXPECT_EQ(levels.currentLevelIDAbs, 18);
    EXPECT_EQ(levels.currentLevelID, 0);
    // The exact list also shows that crossing over brings up the banner and not the pack's level
    // buttons, which setLevelPackID would show.
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"banner LEVELPACK_1", "hideTutorial", "focus"}));
}

TEST_F(LevelManTest, AfterTheLastLevelTheCreditsFollow) {
    levels.setLevelPackID(10);
    levels.loadLevel(159);
    screens.calls.clear();
    levels.loadNextLevel();
    // Going on from the last level reaches id 160 without an error, whereas loading 160 directly
    // throws. The world is emptied for the credits.
    EXPECT_EQ(levels.currentLevelIDAbs, 160);
    EXPECT_TRUE(space().optics().empty());
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"showBackground", "hideControllers", "hideOptics",
                                                       "hideTopMenuGameplay", "placeTitleButtons"}));
    // A step is 1/60 s, so 23 steps fall just short of 400 ms and the 24th reaches it. The about
    // screen must not appear before that.
    world.step(23);  // 383 ms
    EXPECT_EQ(screens.calls.size(), 5u);
    world.step(1);  // 400 ms
    EXPECT_EQ(screens.calls.back(), "showAbout");
}

TEST_F(LevelManTest, ClearedLevelsAreCountedFromTheSaveRecord) {
    // Has to come before the Cookies object is created, as it checks that the count is 0 when
    // there is no record to read.
    EXPECT_EQ(levels.levelsClearedInPack(0), 0);  // no save record
    game::Cookies cookies;
    for (int level : {0, 1, 5}) cookies.setLevelPassed(0, level);
    cookies.setLevelPassed(1, 19);
    // Passed levels count for their own pack: three in pack 0, one in pack 1, and none in pack 2,
    // where nothing was marked.
    EXPECT_EQ(levels.levelsClearedInPack(0), 3);
    EXPECT_EQ(levels.levelsClearedInPack(1), 1);
    EXPECT_EQ(levels.levelsClearedInPack(2), 0);
}

TEST(ElementRegistry, EveryNamedPropertyIsReachableOnABuiltElement) {
    test_support::GameWorldHarness world;
    for (const auto& type : game::ElementRegistry::all()) {
        SCOPED_TRACE(std::string(type.name));
        // Fills the whole parameter list with 1, so optional values are given too and each class
        // is built through its longest form.
        std::vector<double> arguments(type.parameters.size(), 1);
        const auto element = type.make(arguments);
        EXPECT_EQ(element->toString(), type.name);
        for (std::string_view property : type.properties) {
            SCOPED_TRACE(std::string(property));
            // The level loader and the locks refer to properties by name, so a name listed in the
            // registry that the element does not answer to has to show up here.
            EXPECT_TRUE(element->getProperty(property).has_value());
        }
        // The document keys name just the values after the common ones: x, y, radius and, for a
        // straight element, the angle. A magnet takes up to 4 values, so 4 - 3 = 1 key remains,
        // its force.
        EXPECT_EQ(type.parameters.size() - (type.straight ? 4 : 3), type.keys.size());
        EXPECT_LE(type.parameters.size(), game::ElementRegistry::MAX_ARGUMENTS);
    }
    // A fixed count, so adding or removing an element class means changing this number as well.
    EXPECT_EQ(game::ElementRegistry::all().size(), 14u);
}

}  // namespace
