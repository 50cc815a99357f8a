#include "platform/SharedObject.h"

#include "platform/JsonDocument.h"

#include "support/LogCapture.h"
#include "support/PlatformHarness.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::JsonDocument;
using platform::SharedObject;

class SharedObjectTest : public ::testing::Test {
protected:
    static test_support::PlatformHarness::Options noStage() {
        test_support::PlatformHarness::Options options;
        options.withStage = false;
        return options;
    }
    fs::path dir() const { return harness.storeDirectory(); }
    void writeFile(const fs::path& path, const std::string& bytes) const {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    std::string readFile(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int filesStartingWith(const std::string& prefix) const {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(dir())) {
            if (entry.path().filename().string().rfind(prefix, 0) == 0) ++n;
        }
        return n;
    }

    test_support::PlatformHarness harness{noStage()};
    test_support::LogCapture log;
};

TEST_F(SharedObjectTest, MissingRecordIsEmptyAndFlushedValuesReadBackInAFreshRun) {
    {
        auto record = SharedObject::getLocal("lumiva_1");
        EXPECT_TRUE(record->data().root().isObject());
        EXPECT_EQ(record->data().root().size(), 0U);
        EXPECT_FALSE(fs::exists(record->path()));
        record->data().set("init", JsonDocument(true));
        record->data().set("mmute", JsonDocument(false));
        record->data().set("levelsUnlocked", JsonDocument::parse("[[true, false], [true, true, true]]"));
        ASSERT_TRUE(record->flush());
        EXPECT_EQ(record->path(), dir() / "lumiva_1.json");
    }
    // The object above is gone; this reads the file again.
    auto again = SharedObject::getLocal("lumiva_1");
    EXPECT_TRUE(again->data().root().find("init").asBoolean());
    EXPECT_FALSE(again->data().root().find("mmute").asBoolean());
    EXPECT_EQ(again->data().root().find("levelsUnlocked")[1].size(), 3U);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(filesStartingWith("."), 0);  // no temporary left behind
}

TEST_F(SharedObjectTest, SameNameGivesTheSameObject) {
    auto a = SharedObject::getLocal("same");
    auto b = SharedObject::getLocal("same");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, SharedObject::getLocal("other"));
}

TEST_F(SharedObjectTest, ClearEmptiesDataAndDeletesTheFile) {
    auto record = SharedObject::getLocal("clearme");
    record->data().set("x", JsonDocument(1.0));
    ASSERT_TRUE(record->flush());
    ASSERT_TRUE(fs::exists(record->path()));
    record->clear();
    EXPECT_TRUE(record->data().root().isObject());
    EXPECT_EQ(record->data().root().size(), 0U);
    EXPECT_FALSE(fs::exists(record->path()));
    record->clear();  // twice is harmless
    record->data().set("y", JsonDocument(2.0));
    EXPECT_TRUE(record->flush());
}

TEST_F(SharedObjectTest, LeftoverTemporaryFromACrashedWriteDoesNotHarmTheRecord) {
    const std::string good = R"({"init": true, "smute": true})";
    writeFile(dir() / "lumiva_1.json", good);
    // A write that died before its rename: half a record under the temporary name.
    writeFile(dir() / ".lumiva_1.json.tmp-4242-1", R"({"init": tr)");
    auto record = SharedObject::getLocal("lumiva_1");
    EXPECT_TRUE(record->data().root().find("smute").asBoolean());
    EXPECT_EQ(readFile(dir() / "lumiva_1.json"), good);
    EXPECT_EQ(filesStartingWith(".lumiva_1.json.tmp-"), 0);  // cleaned up
    record->data().set("smute", JsonDocument(false));
    ASSERT_TRUE(record->flush());
    EXPECT_EQ(nlohmann::json::parse(readFile(dir() / "lumiva_1.json"))["smute"], false);
}

TEST_F(SharedObjectTest, FailedFlushKeepsTheOldRecordAndTheDataInMemory) {
    auto record = SharedObject::getLocal("keep");
    record->data().set("level", JsonDocument(3.0));
    ASSERT_TRUE(record->flush());
    const std::string before = readFile(record->path());

    record->data().set("bad", JsonDocument(std::string("\xff\xfe")));  // not UTF-8: cannot be written as JSON
    EXPECT_FALSE(record->flush());
    EXPECT_EQ(readFile(record->path()), before);
    EXPECT_EQ(record->data().root().find("level").asNumber(), 3);
    EXPECT_EQ(log.count("not saved"), 1U);
    EXPECT_EQ(filesStartingWith("."), 0);
}

TEST_F(SharedObjectTest, UnwritableFolderMakesFlushFailWithoutThrowing) {
    const fs::path blocked = dir() / "blocked";
    writeFile(blocked, "a file where the folder should be");
    SharedObject::setDirectory(blocked / "sub");
    auto record = SharedObject::getLocal("nowhere");
    record->data().set("x", JsonDocument(1.0));
    bool ok = true;
    EXPECT_NO_THROW(ok = record->flush());
    EXPECT_FALSE(ok);
    EXPECT_EQ(log.count("not saved"), 1U);
}

TEST_F(SharedObjectTest, CorruptRecordIsMovedAsideAndTreatedAsEmpty) {
    struct Case { const char* label; std::string bytes; };
    const Case cases[] = {
        {"truncated", R"({"init": true, "levelsUnlocked": [[true, fa)"},
        {"garbage", std::string("\x00\x01\x02 not json", 12)},
        {"empty file", ""},
        {"array instead of object", "[1, 2, 3]"},
        // Kept as an unknown key, it would overflow the stack at every save.
        {"nested 80000 deep under a key",
         R"({"init": true, "extra": )" + std::string(80000, '[') + std::string(80000, ']') + "}"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        log.clear();
        const std::string name = "corrupt" + std::to_string(n++);
        writeFile(dir() / (name + ".json"), c.bytes);
        auto record = SharedObject::getLocal(name);
        EXPECT_TRUE(record->data().root().isObject());
        EXPECT_EQ(record->data().root().size(), 0U);
        EXPECT_FALSE(fs::exists(record->path()));
        ASSERT_EQ(filesStartingWith(name + ".json.corrupt-"), 1);
        EXPECT_EQ(log.count("starting empty"), 1U);
        // Nothing is lost: the moved file holds the old bytes.
        for (const auto& entry : fs::directory_iterator(dir())) {
            if (entry.path().filename().string().rfind(name + ".json.corrupt-", 0) == 0) {
                EXPECT_EQ(readFile(entry.path()), c.bytes);
            }
        }
        record->data().set("fresh", JsonDocument(true));
        EXPECT_TRUE(record->flush());
    }
}

TEST_F(SharedObjectTest, RecordNestedUpToTheLimitIsKeptAndSaved) {
    const int depth = platform::JsonDocument::MAX_DEPTH - 1;  // the record's own object is one level
    const std::string bytes = R"({"deep": )" + std::string(depth, '[') + std::string(depth, ']') +
                              R"(, "text": "[[[[ brackets in a string do not nest"})";
    writeFile(dir() / "deep.json", bytes);
    auto record = SharedObject::getLocal("deep");
    EXPECT_TRUE(record->data().root().find("deep").isArray());
    EXPECT_EQ(filesStartingWith("deep.json.corrupt-"), 0);
    EXPECT_TRUE(record->flush());
}

TEST_F(SharedObjectTest, UnsafeNamesAreRefused) {
    const std::string bad[] = {"", ".", "..", "../escape", "a/b", "a\\b", "/abs", ".hidden", "sp ace", "semi;colon",
                               "new\nline", std::string("nul\0x", 5), "caf\xc3\xa9"};
    for (const std::string& name : bad) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SharedObject::isValidName(name));
        EXPECT_THROW((void)SharedObject::getLocal(name), std::invalid_argument);
    }
    EXPECT_THROW((void)SharedObject::getLocal(std::string(201, 'a')), std::invalid_argument);
    for (const char* name : {"lumiva_1", "a", "A-b.c_9", "x..y"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(SharedObject::isValidName(name));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 0);
}

TEST_F(SharedObjectTest, DefaultFolderFollowsXdgDataHome) {
    SharedObject::setDirectory({});
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string savedValue = saved != nullptr ? saved : "";
    ::setenv("XDG_DATA_HOME", "/somewhere/data", 1);
    EXPECT_EQ(SharedObject::directory(), fs::path("/somewhere/data/lumiva"));
    ::unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        EXPECT_EQ(SharedObject::directory(), fs::path(home) / ".local/share/lumiva");
    }
    if (saved != nullptr) ::setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    SharedObject::setDirectory(dir());
}

}  // namespace
