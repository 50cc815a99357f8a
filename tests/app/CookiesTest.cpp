#include "Cookies.h"

#include "engine/errors/Error.h"
#include "game/levelpacks/LevelMan.h"
#include "platform/DiskRecordDevice.h"
#include "platform/NativeApplication.h"
#include "platform/SharedObject.h"
#include "support/FaultyRecordDevice.h"
#include "support/LogCapture.h"
#include "support/PlatformHarness.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using game::Cookies;
using game::LevelMan;
using json = nlohmann::json;

constexpr int FRAMES_PER_30_S = 1800;

class CookiesTest : public ::testing::Test {
protected:
    CookiesTest() : platform(options()) {}
    ~CookiesTest() override { platform::NativeApplication::nativeApplication().resetForTest(); }

    static test_support::PlatformHarness::Options options() {
        test_support::PlatformHarness::Options o;
        o.withStage = false;
        return o;
    }

    [[nodiscard]] std::filesystem::path recordPath() const {
        return platform.storeDirectory() / (std::string(Cookies::STORE_NAME) + ".json");
    }
    // The record as it is on the device now.
    [[nodiscard]] json onDisk() const {
        std::ifstream in(recordPath());
        if (!in) return json();
        return json::parse(in);
    }
    void writeRecord(const json& record) const { writeBytes(record.dump()); }
    void writeBytes(const std::string& bytes) const {
        std::ofstream out(recordPath(), std::ios::binary);
        out << bytes;
    }
    [[nodiscard]] static std::string readBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The records kept aside, oldest first.
    [[nodiscard]] std::vector<std::filesystem::path> keptAside() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(platform.storeDirectory())) {
            if (entry.path().filename().string().rfind("lumiva_1.json.corrupt-", 0) == 0) found.push_back(entry.path());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    static json packs(std::size_t count, bool value) {
        json rows = json::array();
        for (std::size_t i = 0; i < count; ++i) rows.push_back(json::array({value, value, value}));
        return rows;
    }

    test_support::PlatformHarness platform;
};

TEST_F(CookiesTest, FirstStartWritesTheDefaultsAtOnce) {
    Cookies cookies;
    const json record = onDisk();
    EXPECT_EQ(record["init"], true);
    EXPECT_EQ(record["mmute"], false);
    EXPECT_EQ(record["smute"], false);
    ASSERT_EQ(record["levelsUnlocked"].size(), 11u);
    ASSERT_EQ(record["levelsPassed"].size(), 11u);
    for (std::size_t pack = 0; pack < 11; ++pack) {
        SCOPED_TRACE(pack);
        const json& unlocked = record["levelsUnlocked"][pack];
        ASSERT_EQ(unlocked.size(), static_cast<std::size_t>(LevelMan::LEVELPACK_TOTAL_LEVELS[pack]));
        for (std::size_t level = 0; level < unlocked.size(); ++level) {
            EXPECT_EQ(unlocked[level], level == 0 || pack > 0);
            EXPECT_EQ(record["levelsPassed"][pack][level], false);
        }
    }
    EXPECT_FALSE(cookies.skipTutorial);
    EXPECT_THROW(Cookies(), engine::Error);
    EXPECT_EQ(Cookies::INSTANCE, &cookies);
}

TEST_F(CookiesTest, ProgressAndSwitchesSurviveARestartButSkipTutorialDoesNot) {
    {
        Cookies cookies;
        cookies.mmuted = true;
        cookies.setLevelPassed(0, 0);
        cookies.setLevelUnlocked(0, 1);
        cookies.skipTutorial = true;
        cookies.saveCookies();
    }
    Cookies cookies;
    EXPECT_TRUE(cookies.mmuted);
    EXPECT_FALSE(cookies.smuted);
    EXPECT_TRUE(cookies.isLevelPassed(0, 0));
    EXPECT_TRUE(cookies.isLevelUnlocked(0, 1));
    EXPECT_FALSE(cookies.isLevelUnlocked(0, 2));
    EXPECT_FALSE(cookies.skipTutorial);
}

TEST_F(CookiesTest, ARecordOfAnotherPackCountLosesItsProgressButNotItsSwitches) {
    writeRecord({{"init", true}, {"mmute", true}, {"smute", 1}, {"levelsUnlocked", packs(10, true)},
                 {"levelsPassed", packs(10, true)}});
    Cookies cookies;
    EXPECT_TRUE(cookies.mmuted);
    EXPECT_TRUE(cookies.smuted);
    ASSERT_EQ(cookies.levelsUnlocked.size(), 11u);
    ASSERT_EQ(cookies.levelsPassed.size(), 11u);
    for (std::size_t pack = 0; pack < 11; ++pack) {
        SCOPED_TRACE(pack);
        EXPECT_EQ(cookies.levelsUnlocked[pack].size(), static_cast<std::size_t>(LevelMan::LEVELPACK_TOTAL_LEVELS[pack]));
        EXPECT_TRUE(cookies.isLevelUnlocked(pack, 0));
        EXPECT_FALSE(cookies.isLevelUnlocked(pack, 1));
        for (bool passed : cookies.levelsPassed[pack]) EXPECT_FALSE(passed);
    }
}

TEST_F(CookiesTest, BrokenTablesAreCompletedFromTheDefaultsKeepingWhatIsThere) {
    struct Case {
        const char* what;
        json unlocked, passed;  // null: key missing
        bool pack3Level1Unlocked, pack2Level2Passed;
    };
    json shortPassed = packs(8, true);
    json mixedUnlocked = packs(11, false);
    mixedUnlocked[3] = "all";                      // not a row: the default row (all playable)
    mixedUnlocked[0] = json::array({1, 0, 1, 0});  // flags by truth, stored length kept
    const Case kCases[] = {
        {"tables missing", nullptr, nullptr, true, false},
        {"tables not lists", 5, "none", true, false},
        {"passed short, rows not lists", mixedUnlocked, shortPassed, true, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        json record = {{"init", true}};
        if (!c.unlocked.is_null()) record["levelsUnlocked"] = c.unlocked;
        if (!c.passed.is_null()) record["levelsPassed"] = c.passed;
        writeRecord(record);
        Cookies cookies;
        EXPECT_EQ(cookies.levelsUnlocked.size(), 11u);
        EXPECT_EQ(cookies.levelsPassed.size(), 11u);
        EXPECT_EQ(cookies.isLevelUnlocked(3, 1), c.pack3Level1Unlocked);
        EXPECT_EQ(cookies.isLevelPassed(2, 2), c.pack2Level2Passed);
        EXPECT_FALSE(cookies.isLevelPassed(9, 0));  // padded from the defaults
        if (c.unlocked.is_array()) {
            EXPECT_EQ(cookies.levelsUnlocked[0], (std::vector<bool>{true, false, true, false}));
            EXPECT_EQ(cookies.levelsUnlocked[1].size(), 3u);
        }
    }
}

TEST_F(CookiesTest, AWinBeyondAShortRowGrowsTheRow) {
    writeRecord({{"init", true}, {"levelsUnlocked", packs(11, true)}, {"levelsPassed", packs(11, false)}});
    Cookies cookies;
    ASSERT_EQ(cookies.levelsPassed[4].size(), 3u);
    cookies.setLevelPassed(4, 9);
    cookies.setLevelUnlocked(4, 10);
    EXPECT_EQ(cookies.levelsPassed[4].size(), 10u);
    EXPECT_TRUE(cookies.isLevelPassed(4, 9));
    EXPECT_FALSE(cookies.isLevelPassed(4, 5));
    EXPECT_TRUE(cookies.isLevelUnlocked(4, 10));
    cookies.saveCookies();
    EXPECT_EQ(onDisk()["levelsPassed"][4].size(), 10u);
}

TEST_F(CookiesTest, ResetProgressReachesTheDeviceOnlyWithTheNextSave) {
    Cookies cookies;
    cookies.setLevelPassed(1, 3);
    cookies.saveCookies();
    cookies.resetProgress();
    EXPECT_FALSE(cookies.isLevelUnlocked(1, 1));
    EXPECT_FALSE(cookies.isLevelPassed(1, 3));
    EXPECT_EQ(onDisk()["levelsPassed"][1][3], true);
    EXPECT_EQ(onDisk()["levelsUnlocked"][1][1], true);
    cookies.saveCookies();
    EXPECT_EQ(onDisk()["levelsPassed"][1][3], false);
    EXPECT_EQ(onDisk()["levelsUnlocked"][1][1], false);
}

TEST_F(CookiesTest, SavesEveryThirtySecondsAndOnExit) {
    Cookies cookies;
    cookies.smuted = true;
    platform.step(FRAMES_PER_30_S - 1);
    EXPECT_EQ(onDisk()["smute"], false);
    platform.step(1);
    EXPECT_EQ(onDisk()["smute"], true);

    cookies.mmuted = true;
    platform.step(FRAMES_PER_30_S - 1);
    EXPECT_EQ(onDisk()["mmute"], false);
    platform::NativeApplication::nativeApplication().dispatchExiting();
    EXPECT_EQ(onDisk()["mmute"], true);
}

TEST_F(CookiesTest, AFailedSaveIsLoggedAndKeepsTheFields) {
    Cookies cookies;
    // The store's folder becomes a plain file: nothing can be written there.
    std::filesystem::remove_all(platform.storeDirectory());
    std::ofstream(platform.storeDirectory()) << "in the way";
    test_support::LogCapture log;
    cookies.mmuted = true;
    cookies.saveCookies();
    EXPECT_EQ(log.count("the save record could not be written"), 1u);
    EXPECT_TRUE(cookies.mmuted);
    std::filesystem::remove(platform.storeDirectory());
    std::filesystem::create_directories(platform.storeDirectory());
}

// Before anything the device holds is dropped, the record's bytes are kept
// aside and the log says why; the repaired record is saved at once.
TEST_F(CookiesTest, ProgressDroppedFromTheDeviceIsKeptAsideFirst) {
    json withRow = {{"init", true}, {"levelsUnlocked", packs(11, true)}, {"levelsPassed", packs(11, true)}};
    withRow["levelsPassed"][9] = json::array();
    for (int i = 0; i < 25; ++i) withRow["levelsPassed"][9].push_back(true);  // pack 9 has 10 levels
    json extraRows = {{"init", true}, {"levelsUnlocked", packs(11, true)}, {"levelsPassed", packs(12, true)}};
    json notARow = {{"init", true}, {"levelsUnlocked", packs(11, true)}, {"levelsPassed", packs(11, true)}};
    notARow["levelsPassed"][2] = "all";
    struct Case {
        const char* label;
        std::string bytes;
        const char* logged;
        bool pack1Level1Unlocked;  // after the repair
        bool pack2Level0Passed;
    };
    const Case cases[] = {
        {"no init", json({{"mmute", true}, {"levelsPassed", packs(11, true)}}).dump(), "has no \"init\" mark", true,
         false},
        {"init 0", json({{"init", 0}, {"levelsPassed", packs(11, true)}}).dump(), "has no \"init\" mark", true, false},
        {"12 packs",
         json({{"init", true}, {"levelsUnlocked", packs(12, true)}, {"levelsPassed", packs(12, true)}}).dump(),
         "has 12 packs in levelsUnlocked where the game has 11; its progress is reset", false, false},
        {"10 packs",
         json({{"init", true}, {"levelsUnlocked", packs(10, true)}, {"levelsPassed", packs(10, true)}}).dump(),
         "has 10 packs in levelsUnlocked", false, false},
        {"row longer than its pack", withRow.dump(), "levelsPassed[9] has 25 flags for 10 levels", true, true},
        {"rows past the last pack", extraRows.dump(), "levelsPassed has 12 rows", true, true},
        {"row not a list", notARow.dump(), "levelsPassed[2] is \"all\"", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& old : keptAside()) std::filesystem::remove(old);
        writeBytes(c.bytes);
        test_support::LogCapture log;
        {
            Cookies cookies;
            EXPECT_EQ(cookies.isLevelUnlocked(1, 1), c.pack1Level1Unlocked);
            EXPECT_EQ(cookies.isLevelPassed(2, 0), c.pack2Level0Passed);
            for (std::size_t pack = 0; pack < cookies.levelsPassed.size(); ++pack) {
                EXPECT_LE(cookies.levelsPassed[pack].size(),
                          static_cast<std::size_t>(LevelMan::LEVELPACK_TOTAL_LEVELS[pack]));
            }
            EXPECT_EQ(cookies.levelsPassed.size(), 11u);
        }
        const auto aside = keptAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readBytes(aside[0]), c.bytes);
        EXPECT_EQ(log.count(c.logged), 1u);
        EXPECT_EQ(log.count("The old file is kept as " + aside[0].string()), 1u);
        // The repaired record took the name at once, and loads clean.
        EXPECT_EQ(onDisk()["init"], true);
        EXPECT_EQ(onDisk()["levelsUnlocked"].size(), 11u);
        log.clear();
        { Cookies again; }
        EXPECT_EQ(keptAside().size(), 1u);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST_F(CookiesTest, ResetKeepsTheClearedRecordAsideAndSavesTheFields) {
    const std::string bytes =
        json({{"init", true}, {"levelsPassed", packs(11, true)}, {"note", "kept by another version"}}).dump();
    writeBytes(bytes);
    Cookies cookies;
    cookies.reset();
    const auto aside = keptAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readBytes(aside[0]), bytes);
    EXPECT_FALSE(onDisk().contains("note"));
    EXPECT_EQ(onDisk()["levelsPassed"][2][0], true);
}

// A record that exists but cannot be read: the game plays with fresh progress
// in memory, and nothing in the run (saves, the 30-second save, the exit)
// writes over the record.
TEST_F(CookiesTest, AnUnreadableRecordIsNeverWrittenOver) {
    const std::string bytes = json({{"init", true}, {"levelsPassed", packs(11, true)}}).dump();
    writeBytes(bytes);
    auto device = std::make_shared<test_support::FaultyRecordDevice>();
    device->readError = "Input/output error";
    platform::SharedObject::setDevice(device);
    test_support::LogCapture log;
    Cookies cookies;
    EXPECT_FALSE(cookies.isLevelPassed(0, 0));
    EXPECT_TRUE(cookies.isLevelUnlocked(0, 0));
    cookies.setLevelPassed(0, 0);
    cookies.saveCookies();
    platform.step(FRAMES_PER_30_S);
    platform::NativeApplication::nativeApplication().dispatchExiting();
    EXPECT_NE(cookies.saveProblem().find("cannot be read (Input/output error)"), std::string::npos);
    EXPECT_EQ(readBytes(recordPath()), bytes);
    EXPECT_TRUE(keptAside().empty());
    ASSERT_EQ(log.lines().size(), 1u);  // said once
    EXPECT_NE(log.lines()[0].find("will not write over"), std::string::npos);
}

// Another copy of the game holds the folder: this one reads the progress and
// plays, but its saves leave the first copy's record alone.
TEST_F(CookiesTest, ASecondCopyOnTheSameFolderPlaysWithoutSaving) {
    {
        Cookies first;
        first.setLevelPassed(0, 0);
        first.saveCookies();
    }
    const std::string bytes = readBytes(recordPath());
    platform::SharedObject::setDevice(std::make_shared<platform::DiskRecordDevice>());
    const auto firstCopy = platform::SharedObject::getLocal(Cookies::STORE_NAME);
    platform::SharedObject::setDevice(std::make_shared<platform::DiskRecordDevice>());
    test_support::LogCapture log;
    Cookies second;
    EXPECT_TRUE(second.isLevelPassed(0, 0));
    second.setLevelPassed(0, 1);
    second.saveCookies();
    platform::NativeApplication::nativeApplication().dispatchExiting();
    EXPECT_NE(second.saveProblem().find("another copy of the game"), std::string::npos);
    EXPECT_EQ(readBytes(recordPath()), bytes);
    EXPECT_EQ(log.count("another copy of the game is using"), 1u);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(CookiesTest, ASaveThatReachesTheDeviceHasNoProblem) {
    Cookies cookies;
    EXPECT_EQ(cookies.saveProblem(), "");
    std::filesystem::remove_all(platform.storeDirectory());
    std::ofstream(platform.storeDirectory()) << "in the way";
    test_support::LogCapture log;
    cookies.saveCookies();
    EXPECT_NE(cookies.saveProblem().find("not saved"), std::string::npos);
    std::filesystem::remove(platform.storeDirectory());
    std::filesystem::create_directories(platform.storeDirectory());
    cookies.saveCookies();
    EXPECT_EQ(cookies.saveProblem(), "");
}

}  // namespace
