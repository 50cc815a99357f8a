// The program's headless run in this process, on the same code the program
// runs: what cannot be made to happen from its command line.
#include "program/HeadlessRun.h"

#include "platform/NativeEvent.h"
#include "platform/NativeStage.h"
#include "platform/TextExcerpt.h"
#include "program/LaunchOptions.h"
#include "support/LogCapture.h"
#include "support/PlatformHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

class HeadlessRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::PlatformHarness::Options options;
        options.withStage = false;  // the run opens its own
        harness = std::make_unique<test_support::PlatformHarness>(options);
        folder = harness->storeDirectory();
    }
    void TearDown() override { harness.reset(); }

    static LaunchOptions parse(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "lumiva");
        std::vector<const char*> argv;
        for (const std::string& a : arguments) argv.push_back(a.c_str());
        return LaunchOptions::parse(static_cast<int>(argv.size()), argv.data());
    }
    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::unique_ptr<test_support::PlatformHarness> harness;
    fs::path folder;
};

// An error that escapes a listener is logged and the frames go on to the end
// and the exit save, but the run fails, naming the first such error.
TEST_F(HeadlessRunTest, AnErrorEscapingAListenerFailsTheRunAfterItsFramesAndExitSave) {
    // A record without "smute": the game loads it without saving, so only the
    // exit save can add it.
    std::ofstream(folder / "lumiva_1.json") << "{\"init\": true}";
    const fs::path last = folder / "last.png";
    const LaunchOptions options = parse({"--headless", "--frames", "6", "--size", "320x240", "--data-dir",
                                         folder.string(), "--shot", "5:" + last.string()});
    int frames = 0;
    const HeadlessRun::StageHook throwAtFrame3 = [&frames](platform::NativeStage& stage) {
        (void)stage.addEventListener(platform::NativeEvent::ENTER_FRAME, [&frames](platform::NativeEvent&) {
            if (frames++ == 3) throw std::runtime_error("the error planned at frame 3");
        });
    };
    RunOutcome outcome;
    {
        const test_support::LogCapture log;
        outcome = HeadlessRun::play(options, HeadlessRun::prepare(options), throwAtFrame3);
    }
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(outcome.uncaught, 1U);
    EXPECT_EQ(outcome.firstUncaught, "Uncaught error in listener of \"enterFrame\": the error planned at frame 3");
    EXPECT_EQ(outcome.failure, "");
    EXPECT_EQ(outcome.saveProblem, "");
    EXPECT_EQ(outcome.exitCode(), 1);
    EXPECT_TRUE(fs::exists(last)) << "the frames did not go on to the picture of frame 5";
    EXPECT_NE(contents(folder / "lumiva_1.json").find("\"smute\""), std::string::npos)
        << "the record was not saved at exit";
}

// The record's folder is made at start, or the run refused there: a folder
// that cannot hold the record would otherwise fail only at the exit save.
// What the system cannot look at (a name too long, a loop of links) is a
// refusal too, never a filesystem error, and a path is quoted short and
// printable.
TEST_F(HeadlessRunTest, TheDataFolderIsMadeOrRefusedAtStart) {
    std::ofstream(folder / "a-file") << "in the way";
    fs::create_symlink("loop", folder / "loop");
    const std::string longName(300, 'a');
    struct Case {
        fs::path dataDir;
        std::string refusal;  // the message; "" when the folder is made
    };
    const Case cases[] = {
        {folder / "new" / "deeper", ""},
        {folder / "esc\x1b[31m", ""},
        {folder / "a-file",
         "--data-dir " + platform::TextExcerpt::of((folder / "a-file").string()) + ": cannot be made a folder"},
        {"/dev/null/x", "--data-dir /dev/null/x: cannot be made a folder"},
        {"/dev/null/esc\x1b[31m", "--data-dir /dev/null/esc\\x1B[31m: cannot be made a folder"},
        {"/tmp/" + longName,
         "--data-dir /tmp/" + std::string(55, 'a') + "... (305 bytes): cannot be made a folder (File name too long)"},
        {folder / "loop" / "x",
         "--data-dir " + platform::TextExcerpt::of((folder / "loop" / "x").string()) +
             ": cannot be made a folder (Too many levels of symbolic links)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataDir.string());
        const LaunchOptions options = parse({"--headless", "--frames", "1", "--data-dir", c.dataDir.string()});
        std::string message;
        try {
            (void)HeadlessRun::prepare(options);
        } catch (const std::invalid_argument& error) {
            message = error.what();
        }
        EXPECT_EQ(message.substr(0, c.refusal.size()), c.refusal) << message;
        EXPECT_EQ(message.empty(), c.refusal.empty()) << message;
        std::error_code ignored;
        EXPECT_EQ(fs::is_directory(c.dataDir, ignored), c.refusal.empty());
    }
}

// A shot whose folder cannot be looked into (a loop of links, a name too
// long) is refused at start, naming --shot and quoting the path short.
TEST_F(HeadlessRunTest, AShotWhoseFolderCannotBeLookedIntoIsRefusedAtStart) {
    fs::create_symlink("loop", folder / "loop");
    const std::string longName(300, 'b');
    struct Case {
        std::string shot;
        std::string refusal;
    };
    const Case cases[] = {
        {(folder / "loop" / "x.png").string(),
         "--shot 0:" + platform::TextExcerpt::of((folder / "loop" / "x.png").string()) + ": cannot look into " +
             platform::TextExcerpt::of((folder / "loop").string()) + " (Too many levels of symbolic links)"},
        {"/tmp/" + longName + "/x.png", "--shot 0:/tmp/" + std::string(55, 'b') +
                                            "... (311 bytes): cannot look into /tmp/" + std::string(55, 'b') +
                                            "... (305 bytes) (File name too long)"},
        {"/nonexistent\x1b[31m/x.png", "--shot 0:/nonexistent\\x1B[31m/x.png: no folder /nonexistent\\x1B[31m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        const LaunchOptions options = parse({"--headless", "--frames", "1", "--shot", "0:" + c.shot});
        std::string message;
        try {
            (void)HeadlessRun::prepare(options);
        } catch (const std::invalid_argument& error) {
            message = error.what();
        }
        EXPECT_EQ(message, c.refusal);
    }
}

}  // namespace
