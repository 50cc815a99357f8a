#include "Cookies.h"

#include "engine/errors/Error.h"
#include "game/levelpacks/LevelMan.h"
#include "platform/DiskRecordDevice.h"
#include "platform/MemoryRecordDevice.h"
#include "platform/NativeApplication.h"
#include "platform/SharedObject.h"
#include "support/FaultyRecordDevice.h"
#include "support/LogCapture.h"
#include "support/PlatformHarness.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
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
    static json packs(std::size_t count, const json& value) {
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
    writeRecord({{"init", true}, {"mmute", true}, {"smute", true}, {"levelsUnlocked", packs(10, true)},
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

// Tables the game did not write but can complete without dropping anything:
// nothing is kept aside. (What must be dropped is in the hostile table below.)
TEST_F(CookiesTest, MissingTablesAndRowsAreCompletedFromTheDefaultsKeepingWhatIsThere) {
    struct Case {
        const char* what;
        json unlocked, passed;  // null: key missing
        bool pack3Level1Unlocked, pack2Level2Passed;
    };
    json shortUnlocked = packs(11, false);
    shortUnlocked[0] = json::array({true, false, true, false});  // stored length kept
    const Case kCases[] = {
        {"tables missing", nullptr, nullptr, true, false},
        {"passed short", shortUnlocked, packs(8, true), false, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        json record = {{"init", true}};
        if (!c.unlocked.is_null()) record["levelsUnlocked"] = c.unlocked;
        if (!c.passed.is_null()) record["levelsPassed"] = c.passed;
        writeRecord(record);
        test_support::LogCapture log;
        {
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
        EXPECT_TRUE(keptAside().empty());
        EXPECT_TRUE(log.lines().empty());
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

// Every hostile record the game may find where its record should be, in one
// table: damaged bytes, what is no small regular file, and records the game
// must repair. Before anything the device holds is dropped, it is kept aside
// unchanged and the log says why; the repaired record takes the name at once
// and loads clean at the next start.
TEST_F(CookiesTest, HostileRecordsAreKeptAsideBeforeTheRepairedOneIsSaved) {
    namespace fs = std::filesystem;
    // What the game holds after the repair.
    struct After {
        bool mmuted;
        bool pack1Level1Unlocked;
        bool pack2Level0Passed;
    };
    constexpr After KEPT{true, true, true};  // what good() holds
    struct Case {
        std::string label;
        std::function<void(const fs::path&)> make;        // puts the record at its path
        std::string logged;                               // why, as the log says
        std::function<void(const fs::path&)> checkAside;  // on the copy kept aside
        After after{false, true, false};  // the first-start defaults
    };
    // A record of these bytes, kept aside as they are.
    const auto bytes = [](std::string label, std::string record, std::string logged,
                          After after = {false, true, false}) {
        Case c;
        c.label = std::move(label);
        c.make = [record](const fs::path& path) { std::ofstream(path, std::ios::binary) << record; };
        c.logged = std::move(logged);
        c.checkAside = [record](const fs::path& aside) { EXPECT_EQ(readBytes(aside), record); };
        c.after = after;
        return c;
    };
    // A record as the game writes one, with music muted and packs of 3 levels all open and won.
    const auto good = [] {
        return json({{"init", true}, {"mmute", true}, {"smute", false}, {"levelsUnlocked", packs(11, true)},
                     {"levelsPassed", packs(11, true)}});
    };
    // good() with one change.
    const auto changed = [&good](const std::function<void(json&)>& change) {
        json record = good();
        change(record);
        return record.dump();
    };

    std::vector<Case> cases;
    // Damaged: not read, the game starts fresh.
    cases.push_back(bytes("truncated", R"({"init": true, "levelsUnlocked": [[true, fa)", "is damaged"));
    cases.push_back(bytes("garbage", std::string("\x00\x01\x02 not json", 12), "is damaged"));
    cases.push_back(bytes("empty file", "", "is damaged"));
    cases.push_back(bytes("array instead of object", "[1, 2, 3]", "does not hold a JSON object"));
    // The parser quotes what it read as an excerpt: invalid UTF-8 as \xNN.
    cases.push_back(bytes("damaged, with invalid UTF-8", "{\"a\":\"\xff\xfe", "last read: '\"\\xFF'"));
    // Within the bound as read, but not as written (1e9 writes as
    // 1000000000.0): the key the game does not know goes, the progress stays.
    {
        std::string numbers = good().dump();
        numbers.pop_back();
        numbers += R"(, "extra": [1E2)";
        while (numbers.size() < platform::SharedObject::MAX_RECORD_BYTES - 16) numbers += ",1E2";
        cases.push_back(bytes("unknown numbers that write longer", numbers + "]}",
                              "holds keys the game does not read (\"extra\")", KEPT));
    }
    // Unknown keys whose values cannot be read or written back are left out;
    // the progress stays. One of the game's own reads as missing.
    const auto withExtra = [&good](const std::string& member) {
        std::string text = good().dump();
        text.pop_back();
        return text + ", " + member + "}";
    };
    const std::string unreadable = "with a value that cannot be read or written back";
    cases.push_back(bytes("an unknown key holding 1e400", withExtra(R"("extra": 1e400)"), unreadable, KEPT));
    cases.push_back(bytes("an unknown key holding -1e400", withExtra(R"("extra": -1e400)"), unreadable, KEPT));
    cases.push_back(bytes("an unknown key holding 500,000 digits",
                          withExtra(R"("extra": )" + std::string(500000, '9')), unreadable, KEPT));
    cases.push_back(bytes("an unknown key holding a lone surrogate", withExtra(R"("extra": "\ud800")"), unreadable,
                          KEPT));
    // Below a double's range: it would be written back as 0.0.
    cases.push_back(bytes("an unknown key holding 1e-400", withExtra(R"("extra": 1e-400)"), unreadable, KEPT));
    cases.push_back(bytes("an unknown key holding 0.000...1 with 500,000 zeros",
                          withExtra(R"("extra": 0.)" + std::string(500000, '0') + "1"), unreadable, KEPT));
    // Kept, it would overflow the stack at a save (writing recurses).
    for (const std::size_t depth : {257, 300, 100000}) {
        cases.push_back(bytes("an unknown key nested " + std::to_string(depth) + " deep",
                              withExtra(R"("extra": )" + std::string(depth, '[') + std::string(depth, ']')),
                              "holds the key \"extra\" " + unreadable, KEPT));
    }
    // A flag that cannot be read reads as false, as one of the wrong type
    // does; the rest of its table stays.
    {
        std::string outOfRange = changed([](json& r) { r["levelsPassed"][2][1] = "@"; });
        outOfRange.replace(outOfRange.find("\"@\""), 3, "1e400");
        cases.push_back(bytes("levelsPassed holding a number out of range", outOfRange,
                              "levelsPassed[2][1] cannot be read", KEPT));
    }
    // Bytes after a complete record: read without them, kept aside first.
    cases.push_back(bytes("a NUL byte and text after the record", good().dump() + std::string("\0 and text", 10),
                          "has 10 bytes after the end of its object", KEPT));
    cases.push_back(bytes("text after the record", good().dump() + "\n{\"init\": false}",
                          "has 15 bytes after the end of its object", KEPT));
    // A key held twice: its last value is read, and the first is in the copy.
    cases.push_back(bytes("a key held twice", R"({"init":true,"levelsPassed":[[true]],"levelsPassed":[[false]]})",
                          "holds the key \"levelsPassed\" twice in one object"));
    {
        std::string twice = good().dump();
        twice.insert(1, R"("levelsPassed": [[false]], "mmute": false, )");
        cases.push_back(bytes("keys held twice, the last values the progress", twice,
                              "holds the keys \"levelsPassed\", \"mmute\" twice in one object", KEPT));
    }
    // Not a small regular file: kept aside unread. A FIFO with no writer must
    // not block the start, a link to /dev/zero must not be read for ever.
    {
        Case c;
        c.label = "FIFO";
        c.make = [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); };
        c.logged = "is a FIFO, not a record file";
        c.checkAside = [](const fs::path& p) { EXPECT_TRUE(fs::is_fifo(p)); };
        cases.push_back(c);
        c.label = "link to a device";
        c.make = [](const fs::path& p) { fs::create_symlink("/dev/zero", p); };
        c.logged = "is a device, not a record file";
        c.checkAside = [](const fs::path& p) {
            ASSERT_TRUE(fs::is_symlink(p));
            EXPECT_EQ(fs::read_symlink(p), fs::path("/dev/zero"));
        };
        cases.push_back(c);
        c.label = "folder";
        c.make = [](const fs::path& p) {
            fs::create_directory(p);
            std::ofstream(p / "inside") << "kept";
        };
        c.logged = "is a folder, not a record file";
        c.checkAside = [](const fs::path& p) { EXPECT_EQ(readBytes(p / "inside"), "kept"); };
        cases.push_back(c);
        static constexpr std::uintmax_t HUGE_FILE = platform::SharedObject::MAX_RECORD_BYTES + 1;
        c.label = "over the size limit";
        c.make = [](const fs::path& p) {
            std::ofstream(p) << R"({"init": true})";
            fs::resize_file(p, HUGE_FILE);  // a sparse tail of zero bytes
        };
        c.logged = "is too large";
        c.checkAside = [](const fs::path& p) {
            EXPECT_EQ(fs::file_size(p), HUGE_FILE);
            EXPECT_EQ(readBytes(p).substr(0, 14), R"({"init": true})");
        };
        cases.push_back(c);
    }
    // No mark of the game: its progress is not read.
    cases.push_back(bytes("no init", changed([](json& r) { r.erase("init"); }), "has no \"init\" mark; its progress"));
    cases.push_back(bytes("init 0", changed([](json& r) { r["init"] = 0; }), "has no \"init\" mark (\"init\" is 0)"));
    cases.push_back(bytes("init the text \"no\"", changed([](json& r) { r["init"] = "no"; }),
                          "has no \"init\" mark (\"init\" is \"no\")"));
    // Made for other packs: the progress is reset, the switches stay.
    const auto packCount = [&changed](std::size_t count) {
        return changed([count](json& r) { r["levelsUnlocked"] = r["levelsPassed"] = packs(count, true); });
    };
    cases.push_back(bytes("12 packs", packCount(12),
                          "has 12 packs in levelsUnlocked where the game has 11; its progress is reset",
                          {true, false, false}));
    cases.push_back(bytes("10 packs", packCount(10), "has 10 packs in levelsUnlocked", {true, false, false}));
    // What does not fit the packs is left out.
    cases.push_back(bytes("row longer than its pack",
                          changed([](json& r) { r["levelsPassed"][9] = std::vector<bool>(25, true); }),  // of 10
                          "levelsPassed[9] has 25 flags for 10 levels", KEPT));
    cases.push_back(bytes("rows past the last pack", changed([](json& r) { r["levelsPassed"] = packs(12, true); }),
                          "levelsPassed has 12 rows", KEPT));
    cases.push_back(bytes("row not a list", changed([](json& r) { r["levelsPassed"][2] = "all"; }),
                          "levelsPassed[2] is \"all\"", {true, true, false}));
    cases.push_back(bytes("tables not lists", changed([](json& r) {
                              r["levelsUnlocked"] = 5;
                              r["levelsPassed"] = "none";
                          }),
                          "levelsUnlocked is 5", {true, true, false}));
    // Only JSON booleans count, as the game writes them: anything else reads as false.
    cases.push_back(bytes("flags stored as the text \"false\"",
                          changed([](json& r) { r["levelsPassed"] = packs(11, "false"); }),
                          "levelsPassed[0][0] is \"false\"", {true, true, false}));
    cases.push_back(bytes("flags stored as numbers", changed([](json& r) { r["levelsUnlocked"] = packs(11, 1); }),
                          "levelsUnlocked[0][0] is 1", {true, false, true}));
    cases.push_back(bytes("a flag stored as null", changed([](json& r) { r["levelsPassed"][2][0] = nullptr; }),
                          "levelsPassed[2][0] is null", {true, true, false}));
    cases.push_back(bytes("a mute flag stored as an object",
                          changed([](json& r) { r["mmute"] = {{"a", json::array({1})}}; }),
                          "mmute is an object of 1 key", {false, true, true}));
    cases.push_back(bytes("a mute flag stored as text", changed([](json& r) { r["smute"] = "yes"; }),
                          "smute is \"yes\"", KEPT));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& old : keptAside()) fs::remove_all(old);
        fs::remove(recordPath());
        c.make(recordPath());
        test_support::LogCapture log;
        {
            Cookies cookies;
            EXPECT_EQ(cookies.mmuted, c.after.mmuted);
            EXPECT_FALSE(cookies.smuted);
            EXPECT_EQ(cookies.isLevelUnlocked(1, 1), c.after.pack1Level1Unlocked);
            EXPECT_EQ(cookies.isLevelPassed(2, 0), c.after.pack2Level0Passed);
            EXPECT_EQ(cookies.levelsUnlocked.size(), 11u);
            EXPECT_EQ(cookies.levelsPassed.size(), 11u);
            for (std::size_t pack = 0; pack < cookies.levelsPassed.size(); ++pack) {
                EXPECT_LE(cookies.levelsPassed[pack].size(),
                          static_cast<std::size_t>(LevelMan::LEVELPACK_TOTAL_LEVELS[pack]));
            }
            EXPECT_EQ(cookies.saveProblem(), "");
        }
        const auto aside = keptAside();
        ASSERT_EQ(aside.size(), 1u);
        c.checkAside(aside[0]);
        EXPECT_EQ(log.count(c.logged), 1u);
        EXPECT_EQ(log.count("The old file is kept as " + aside[0].filename().string() + " in "), 1u);
        // File text is quoted as an excerpt: no raw control byte, no invalid UTF-8.
        for (const std::string& line : log.lines()) {
            EXPECT_NO_THROW((void)json(line).dump()) << "not UTF-8: " << line;
            EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
            })) << line;
        }
        // The repaired record took the name at once, as the game writes one.
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(recordPath())));
        json saved = onDisk();
        EXPECT_EQ(saved["init"], true);
        EXPECT_TRUE(saved["mmute"].is_boolean());
        EXPECT_TRUE(saved["smute"].is_boolean());
        for (const char* table : {"levelsUnlocked", "levelsPassed"}) {
            ASSERT_EQ(saved[table].size(), 11u) << table;
            for (const json& row : saved[table])
                for (const json& flag : row) EXPECT_TRUE(flag.is_boolean()) << table;
        }
        // ...and loads clean.
        log.clear();
        { Cookies again; }
        EXPECT_EQ(keptAside().size(), 1u);
        EXPECT_TRUE(log.lines().empty());
    }
}

// 55 levels won (packs 0 to 2); one flag holding a value that cannot be read
// costs that flag alone: it reads as false (locked, not passed), the record
// is kept aside and saved repaired, and the other flags stay.
TEST_F(CookiesTest, AFlagThatCannotBeReadCostsOnlyItself) {
    namespace fs = std::filesystem;
    const auto table = [](std::size_t wonPacks) {
        json rows = json::array();
        for (std::size_t pack = 0; pack < 11; ++pack)
            rows.push_back(std::vector<bool>(LevelMan::LEVELPACK_TOTAL_LEVELS[pack], pack < wonPacks));
        return rows;
    };
    const json good = {{"init", true}, {"mmute", true}, {"smute", false}, {"levelsUnlocked", table(3)},
                       {"levelsPassed", table(3)}};
    struct Case {
        std::string label;
        const char* table;
        std::string value;                   // as written in the file
        std::string logged = "cannot be read";  // after the flag's name
    };
    const Case cases[] = {
        {"1e400", "levelsPassed", "1e400"},
        {"-1e400", "levelsPassed", "-1e400"},
        {"500,000 digits", "levelsPassed", std::string(500000, '9')},
        {"1e-400", "levelsPassed", "1e-400"},
        {"a lone surrogate", "levelsPassed", R"("\ud800")"},
        {"invalid UTF-8", "levelsPassed", "\"\xff\xfe\""},
        // Read down to the depth the store reads: a list, no flag.
        {"a list nested 300 deep", "levelsPassed", std::string(300, '[') + std::string(300, ']'),
         "is a list of 1 value"},
        {"an object with a key that cannot be read", "levelsPassed", R"({"\udc00": true})"},
        {"not JSON", "levelsPassed", "tru"},
        {"1e400 in levelsUnlocked", "levelsUnlocked", "1e400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& old : keptAside()) fs::remove_all(old);
        json record = good;
        record[c.table][1][4] = "@";
        std::string text = record.dump();
        text.replace(text.find("\"@\""), 3, c.value);
        writeBytes(text);
        test_support::LogCapture log;
        {
            Cookies cookies;
            EXPECT_TRUE(cookies.mmuted);
            std::size_t passed = 0;
            std::size_t unlocked = 0;
            for (std::size_t pack = 0; pack < 11; ++pack) {
                passed += static_cast<std::size_t>(std::count(cookies.levelsPassed[pack].begin(),
                                                              cookies.levelsPassed[pack].end(), true));
                unlocked += static_cast<std::size_t>(std::count(cookies.levelsUnlocked[pack].begin(),
                                                                cookies.levelsUnlocked[pack].end(), true));
            }
            const bool inPassed = std::string(c.table) == "levelsPassed";
            EXPECT_EQ(passed, inPassed ? 54u : 55u);
            EXPECT_EQ(unlocked, inPassed ? 55u : 54u);
            EXPECT_FALSE(inPassed ? cookies.isLevelPassed(1, 4) : cookies.isLevelUnlocked(1, 4));
            EXPECT_TRUE(cookies.isLevelPassed(1, 3) && cookies.isLevelPassed(1, 5));
        }
        ASSERT_EQ(keptAside().size(), 1u);
        EXPECT_EQ(readBytes(keptAside()[0]), text);
        EXPECT_EQ(log.count(std::string(c.table) + "[1][4] " + c.logged), 1u);
        json saved = onDisk();
        json expected = good;
        expected[c.table][1][4] = false;
        EXPECT_EQ(saved, expected);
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
    // Said once on the debug log, and as a warning at the start and at exit.
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0].rfind("[platform] Local store \"lumiva_1\" exists but cannot be read", 0), 0u);
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(log.lines()[i].rfind("lumiva: warning: progress is not saved in this run: Local store", 0), 0u);
        EXPECT_NE(log.lines()[i].find("will not write over"), std::string::npos);
    }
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
    // The player is told at the start, not only on the debug log...
    EXPECT_EQ(log.count("lumiva: warning: progress is not saved in this run"), 1u);
    EXPECT_TRUE(second.isLevelPassed(0, 0));
    second.setLevelPassed(0, 1);
    second.saveCookies();
    platform::NativeApplication::nativeApplication().dispatchExiting();
    // ...and again at exit.
    EXPECT_EQ(log.count("lumiva: warning: progress is not saved in this run"), 2u);
    EXPECT_NE(second.saveProblem().find("another copy of the game"), std::string::npos);
    EXPECT_EQ(readBytes(recordPath()), bytes);
    EXPECT_EQ(log.count("another copy of the game is using"), 3u);  // the debug line and both warnings
    EXPECT_EQ(log.lines().size(), 3u);
}

// A copy that can save says nothing of the kind.
TEST_F(CookiesTest, ACopyThatSavesGivesNoWarning) {
    test_support::LogCapture log;
    Cookies cookies;
    platform::NativeApplication::nativeApplication().dispatchExiting();
    EXPECT_EQ(log.count("warning"), 0u);
}

// Whatever the game reads it can save: the record is written compact, so a
// compact record at the bound still fits with the progress. When the progress
// grows past the bound beside keys the game does not know, the file is kept
// aside and the progress is saved without them.
TEST_F(CookiesTest, ARecordReadAtTheBoundCanBeSaved) {
    struct Case {
        const char* label;
        bool withPassed;   // false: "levelsPassed" missing, so the first save adds it
        bool keepsTheKey;  // "note" is still there after the save
    };
    const Case kCases[] = {
        {"compact, one byte under the bound, one extra key", true, true},
        {"the progress outgrows the bound beside an extra key", false, false},
    };
    const std::size_t bound = platform::SharedObject::MAX_RECORD_BYTES;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        for (const auto& old : keptAside()) std::filesystem::remove(old);
        json record = {{"init", true}, {"mmute", false}, {"smute", true}, {"levelsUnlocked", packs(11, true)},
                       {"note", ""}};
        if (c.withPassed) record["levelsPassed"] = packs(11, false);
        record["note"] = std::string(bound - 1 - record.dump().size(), 'n');
        const std::string bytes = record.dump();
        ASSERT_EQ(bytes.size(), bound - 1);
        writeBytes(bytes);
        test_support::LogCapture log;
        {
            Cookies cookies;
            EXPECT_TRUE(cookies.smuted);
            EXPECT_TRUE(keptAside().empty());  // read as it is
            cookies.setLevelPassed(0, 2);
            cookies.saveCookies();
            EXPECT_EQ(cookies.saveProblem(), "");
            platform::NativeApplication::nativeApplication().dispatchExiting();
            EXPECT_EQ(cookies.saveProblem(), "");
        }
        EXPECT_EQ(log.count("not saved"), 0u);
        json saved = onDisk();
        EXPECT_EQ(saved["levelsPassed"][0][2], true);
        EXPECT_EQ(saved["smute"], true);
        EXPECT_LE(std::filesystem::file_size(recordPath()), bound);
        EXPECT_EQ(saved.contains("note"), c.keepsTheKey);
        const auto aside = keptAside();
        if (c.keepsTheKey) {
            EXPECT_TRUE(aside.empty());
            EXPECT_EQ(saved["note"], record["note"]);
        } else {
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(readBytes(aside[0]), bytes);
            EXPECT_EQ(log.count("holds keys the game does not read (\"note\")"), 1u);
            EXPECT_EQ(log.count("The old file is kept as " + aside[0].filename().string() + " in "), 1u);
        // File text is quoted as an excerpt: no raw control byte, no invalid UTF-8.
        for (const std::string& line : log.lines()) {
            EXPECT_NO_THROW((void)json(line).dump()) << "not UTF-8: " << line;
            EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
            })) << line;
        }
        }
        // The next start reads what was saved, with nothing to repair.
        log.clear();
        {
            Cookies again;
            EXPECT_TRUE(again.isLevelPassed(0, 2));
        }
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(keptAside().size(), aside.size());
    }
}

// A record that is a symbolic link (to a synchronised folder, say) stays one:
// the save goes to the link's target, replaced there in one step.
TEST_F(CookiesTest, ARecordThatIsALinkIsSavedThroughToItsTarget) {
    namespace fs = std::filesystem;
    const fs::path elsewhere = platform.storeDirectory() / "elsewhere";
    const fs::path target = elsewhere / "progress.json";
    struct Case {
        const char* label;
        fs::path linkText;   // what the record's link says
        bool targetExists;   // false: a link made before the first start
        bool throughASecondLink;
    };
    const Case kCases[] = {
        {"absolute link", target, true, false},
        {"relative link", fs::path("elsewhere") / "progress.json", true, false},
        {"chain of two links", "second-link.json", true, true},
        {"link to a file not made yet", target, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(elsewhere);
        fs::remove(recordPath());
        fs::remove(platform.storeDirectory() / "second-link.json");
        fs::create_directories(elsewhere);
        if (c.targetExists) {
            json record = {{"init", true}, {"mmute", true}, {"levelsUnlocked", packs(11, true)},
                           {"levelsPassed", packs(11, false)}};
            std::ofstream(target) << record.dump(1, '\t');
        }
        if (c.throughASecondLink) fs::create_symlink(target, platform.storeDirectory() / "second-link.json");
        fs::create_symlink(c.linkText, recordPath());
        test_support::LogCapture log;
        {
            Cookies cookies;
            EXPECT_EQ(cookies.mmuted, c.targetExists);
            cookies.setLevelPassed(1, 4);
            cookies.saveCookies();
            EXPECT_EQ(cookies.saveProblem(), "");
        }
        ASSERT_TRUE(fs::is_symlink(recordPath()));
        EXPECT_EQ(fs::read_symlink(recordPath()), c.linkText);
        const json saved = json::parse(readBytes(target));
        EXPECT_EQ(saved["levelsPassed"][1][4], true);
        EXPECT_EQ(saved["mmute"], c.targetExists);
        EXPECT_TRUE(keptAside().empty());
        EXPECT_TRUE(log.lines().empty());
        // Nothing of the write is left beside the link or the target.
        for (const fs::path& folder : {platform.storeDirectory(), elsewhere}) {
            for (const auto& entry : fs::directory_iterator(folder))
                EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
        }
        {
            Cookies again;
            EXPECT_TRUE(again.isLevelPassed(1, 4));
        }
    }
}

// A record that is a link stays one through everything that keeps it aside:
// the copy is a regular file holding the target's bytes, the repaired record
// is saved through the link, and later saves still reach the target.
TEST_F(CookiesTest, ALinkedRecordStaysALinkThroughRepairsResetsAndOverflows) {
    namespace fs = std::filesystem;
    const fs::path elsewhere = platform.storeDirectory() / "elsewhere";
    const fs::path target = elsewhere / "progress.json";
    const json good = {{"init", true}, {"mmute", true}, {"smute", false}, {"levelsUnlocked", packs(11, true)},
                       {"levelsPassed", packs(11, true)}};
    json longRow = good;
    longRow["levelsPassed"][9] = std::vector<bool>(25, true);
    // At the bound but for one byte, and without "levelsPassed": the first
    // save adds it and leaves the extra key no room.
    json overflow = good;
    overflow.erase("levelsPassed");
    overflow["note"] = "";
    overflow["note"] = std::string(platform::SharedObject::MAX_RECORD_BYTES - 1 - overflow.dump().size(), 'n');
    struct Case {
        const char* label;
        std::string bytes;                   // the target's
        std::function<void(Cookies&)> act;   // after the start
        std::string logged;
        bool progressKept;                   // pack 2, level 0 still passed
        std::uintmax_t grownTo = 0;          // the target's size with a sparse tail of zero bytes (0: as written)
    };
    const Case cases[] = {
        {"repair", longRow.dump(), [](Cookies&) {}, "levelsPassed[9] has 25 flags for 10 levels", true},
        {"damage", R"({"init": true, "levelsPassed": [[tr)", [](Cookies&) {}, "is damaged", false},
        {"reset", good.dump(), [](Cookies& c) { c.reset(); }, "is cleared by a reset", true},
        {"overflow", overflow.dump(),
         [](Cookies& c) {
             c.setLevelPassed(2, 0);
             c.saveCookies();
         },
         "holds keys the game does not read (\"note\")", true},
        // Past the read bound it holds nothing the game reads: the copy keeps
        // the bound's worth, not 64 MB.
        {"over the bound", R"({"init": true})", [](Cookies&) {}, "is too large", false, 64U * 1024 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& old : keptAside()) fs::remove(old);
        fs::remove(recordPath());
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere);
        std::ofstream(target, std::ios::binary) << c.bytes;
        std::string copied = c.bytes;
        if (c.grownTo > 0) {
            fs::resize_file(target, c.grownTo);
            copied.resize(platform::SharedObject::MAX_RECORD_BYTES, '\0');
        }
        fs::create_symlink(target, recordPath());
        test_support::LogCapture log;
        {
            Cookies cookies;
            c.act(cookies);
            EXPECT_EQ(cookies.isLevelPassed(2, 0), c.progressKept);
            cookies.setLevelPassed(3, 1);  // a later save
            cookies.saveCookies();
            EXPECT_EQ(cookies.saveProblem(), "");
        }
        const auto aside = keptAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(aside[0])));
        EXPECT_EQ(readBytes(aside[0]), copied);
        EXPECT_EQ(log.count(c.logged), 1u);
        EXPECT_EQ(log.count("The old file is kept as " + aside[0].filename().string() + " in "), 1u);
        // File text is quoted as an excerpt: no raw control byte, no invalid UTF-8.
        for (const std::string& line : log.lines()) {
            EXPECT_NO_THROW((void)json(line).dump()) << "not UTF-8: " << line;
            EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
            })) << line;
        }
        ASSERT_TRUE(fs::is_symlink(recordPath()));
        EXPECT_EQ(fs::read_symlink(recordPath()), target);
        const json saved = json::parse(readBytes(target));
        EXPECT_EQ(saved["levelsPassed"][2][0], c.progressKept);
        EXPECT_EQ(saved["levelsPassed"][3][1], true);
        EXPECT_FALSE(saved.contains("note"));
        for (const fs::path& folder : {platform.storeDirectory(), elsewhere}) {
            for (const auto& entry : fs::directory_iterator(folder))
                EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
        }
        log.clear();
        {
            Cookies again;
            EXPECT_TRUE(again.isLevelPassed(3, 1));
        }
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(keptAside().size(), 1u);
    }
}

// The record is never missing: whatever repairs, resets or trims it keeps a
// copy aside first and then replaces the record in one step. Stopped after
// any step of the way, as a killed game is, the device holds a record that
// the next start reads with its progress.
TEST_F(CookiesTest, AStopAfterAnyStepLeavesARecordWithTheProgress) {
    const json good = {{"init", true}, {"mmute", true}, {"smute", false}, {"levelsUnlocked", packs(11, true)},
                       {"levelsPassed", packs(11, true)}};
    json longRow = good;
    longRow["levelsPassed"][9] = std::vector<bool>(25, true);
    std::string twice = good.dump();
    twice.insert(1, R"("levelsPassed": [[false]], )");
    std::string numbers = good.dump();
    numbers.pop_back();
    numbers += R"(, "extra": [1E2)";
    while (numbers.size() < platform::SharedObject::MAX_RECORD_BYTES - 16) numbers += ",1E2";
    numbers += "]}";
    // A win grows a row of 3 flags to 10 and leaves the extra key no room.
    json crowded = good;
    crowded["note"] = "";
    crowded["note"] = std::string(platform::SharedObject::MAX_RECORD_BYTES - 1 - crowded.dump().size(), 'n');
    std::string unreadable = good.dump();
    unreadable.insert(1, R"("extra": 1e400, )");
    json flag = good;
    flag["levelsPassed"][2][1] = "@";
    std::string unreadableFlag = flag.dump();
    unreadableFlag.replace(unreadableFlag.find("\"@\""), 3, "1e400");
    std::string overBound = good.dump();
    overBound.resize(platform::SharedObject::MAX_RECORD_BYTES + 1, ' ');
    struct Case {
        const char* label;
        std::string bytes;
        std::function<void(Cookies&)> act;  // after the start
        bool progress = true;               // the record's progress can be read
    };
    const Case cases[] = {
        {"repair at the start", longRow.dump(), [](Cookies&) {}},
        {"an unknown key that cannot be read", unreadable, [](Cookies&) {}},
        {"a flag that cannot be read", unreadableFlag, [](Cookies&) {}},
        {"bytes after the record", good.dump() + std::string("\0junk", 5), [](Cookies&) {}},
        {"over the read bound", overBound, [](Cookies&) {}, false},
        {"a key held twice at the start", twice, [](Cookies&) {}},
        {"numbers that write longer at the start", numbers, [](Cookies&) {}},
        {"unknown keys dropped at a win", crowded.dump(),
         [](Cookies& c) {
             c.setLevelPassed(4, 9);
             c.saveCookies();
         }},
        {"reset", good.dump(), [](Cookies& c) { c.reset(); }},
    };
    const std::filesystem::path file = recordPath();
    // Starts the game on a device holding the case's record, stopped after
    // `steps` changes (none: never), and acts.
    const auto run = [&file](const Case& c, std::optional<std::size_t> steps) {
        auto device = std::make_shared<platform::MemoryRecordDevice>();
        device->put(file, c.bytes);
        if (steps) device->stopAfter(*steps);
        platform::SharedObject::setDevice(device);
        test_support::LogCapture quiet;
        {
            Cookies cookies;
            c.act(cookies);
        }
        return device;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::size_t steps = run(c, std::nullopt)->steps();
        EXPECT_EQ(steps, 2u);  // the copy aside, then the record replaced
        for (std::size_t stop = 0; stop <= steps; ++stop) {
            SCOPED_TRACE("stopped after " + std::to_string(stop) + " steps");
            const auto stopped = run(c, stop);
            // The next start, on what the stopped device holds.
            auto next = std::make_shared<platform::MemoryRecordDevice>();
            for (const auto& [path, bytes] : stopped->files()) next->put(path, bytes);
            platform::SharedObject::setDevice(next);
            ASSERT_TRUE(next->get(file).has_value());
            test_support::LogCapture quiet;
            Cookies cookies;
            // Progress that cannot be read is in the copy aside, or still in
            // the record when the stop came first.
            EXPECT_EQ(cookies.isLevelPassed(2, 0), c.progress);
            EXPECT_EQ(cookies.mmuted, c.progress);
            EXPECT_EQ(cookies.saveProblem(), "");
        }
    }
    platform::SharedObject::setDevice(nullptr);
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
