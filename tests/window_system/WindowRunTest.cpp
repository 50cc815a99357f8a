// The game in a real window on a private X server (Xvfb), taken away or
// closed the ways a session does it: another program destroys the window,
// the server drops the game's connection or ends, a window manager asks the
// window to close. And the game with no display to show a window on.
#include "support/ChildProcess.h"
#include "support/FileOpenWatch.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using test_support::ChildProcess;
using test_support::XvfbServer;

// Safety nets for a hang only: a run here ends within seconds.
constexpr std::chrono::seconds DEADLINE{90};

// Written as the game never writes it: the game loads it without saving, so
// only the exit save adds "smute".
constexpr const char* RECORD = "{\"init\": true}";

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A scratch folder under /tmp every user may enter (a run as the user nobody
// must reach it and the program; TMPDIR may be private), with a copy of the
// program when the tests run as root: the build may lie in a folder closed
// to other users.
class WindowRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = "/tmp/lumiva-window-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        work = pattern;
        fs::permissions(work, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        program = LUMIVA_PROGRAM;
        ASSERT_TRUE(fs::is_regular_file(program)) << "no game program at " << program;
        if (::geteuid() == 0) {
            fs::copy_file(program, work / "lumiva");
            program = work / "lumiva";
        }
    }

    void TearDown() override {
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(work, ignored))
            if (entry.is_directory(ignored)) fs::permissions(entry.path(), fs::perms::owner_all, ignored);
        fs::remove_all(work, ignored);
    }

    // A home of its own, open to every user, whose data folder holds RECORD;
    // the data folder is closed to writes when asked.
    fs::path makeHome(const std::string& name, bool readOnlyData) {
        const fs::path home = work / name;
        fs::create_directories(home / "data" / "lumiva");
        std::ofstream(home / "data" / "lumiva" / "lumiva_1.json") << RECORD;
        fs::permissions(home, fs::perms::all);
        if (readOnlyData) {
            fs::permissions(home / "data" / "lumiva", fs::perms::owner_read | fs::perms::owner_exec |
                                                          fs::perms::group_read | fs::perms::group_exec |
                                                          fs::perms::others_read | fs::perms::others_exec);
        }
        return home;
    }

    // The environment of a run, on the display given ("" for none): no video
    // driver named (not the offscreen one CTest sets), no Wayland display,
    // the record under `home`.
    static ChildProcess::Launch launchFor(const fs::path& home, const std::string& display, bool asNobody) {
        ChildProcess::Launch launch;
        launch.set = {{"SDL_AUDIODRIVER", "dummy"},
                      {"HOME", home.string()},
                      {"XDG_DATA_HOME", (home / "data").string()}};
        if (!display.empty()) launch.set.emplace_back("DISPLAY", display);
        launch.asNobody = asNobody;
        return launch;
    }

    fs::path work;
    fs::path program;
};

TEST_F(WindowRun, EndsWithTheExitSaveAndSaysWhyWhenTheWindowIsTakenOrClosed) {
    enum class Act { DestroyWindow, KillClient, EndServer, CloseRequest };
    struct Case {
        const char* name;
        Act act;
        bool readOnlyData;
        int exitCode;
        const char* line;  // on standard error; "" for none of the lines below
        bool saved;        // else the record is left as it was
    };
    const Case cases[] = {
        {"another client destroys the window", Act::DestroyWindow, false, 1,
         "lumiva: the display was lost: the window was destroyed", true},
        {"the server closes the game's connection", Act::KillClient, false, 1,
         "lumiva: the display was lost: the connection to X display", true},
        {"the server ends", Act::EndServer, false, 1, "lumiva: the display was lost: the connection to X display",
         true},
        {"a close request", Act::CloseRequest, false, 0, "", true},
        {"a close request, the data folder read-only", Act::CloseRequest, true, 1,
         "lumiva: the exit save failed: Local store \"lumiva_1\" is in ", false},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path home = makeHome("row" + std::to_string(row++), c.readOnlyData);
        XvfbServer server;
        test_support::FileOpenWatch recordRead(home / "data" / "lumiva" / "lumiva_1.json");
        // As root no permission stops a write: the read-only run is that of
        // the user nobody.
        ChildProcess game({program.string(), "--size", "320x240"}, launchFor(home, server.name(), c.readOnlyData),
                          (work / "output.txt").string());
        // The window is up, and the game has started behind it: it reads its
        // record once its window is open. (A display lost while the window
        // opens ends the process in Xlib, with nothing to save yet.)
        const XvfbServer::Window window = server.waitForMappedWindow(game, DEADLINE);
        if (window == 0 || !recordRead.waitForOpen(game, DEADLINE)) {
            ADD_FAILURE() << (window == 0 ? "no window was mapped" : "the record was not read") << "; the game "
                          << ChildProcess::describe(game.wait(DEADLINE)) << ":\n"
                          << game.output();
            continue;
        }
        switch (c.act) {
            case Act::DestroyWindow: server.destroyWindow(window); break;
            case Act::KillClient: server.killClient(window); break;
            case Act::EndServer: server.end(); break;
            case Act::CloseRequest: server.sendCloseRequest(window); break;
        }
        const ChildProcess::Exit exit = game.wait(DEADLINE);
        const std::string output = game.output();
        EXPECT_TRUE(exit.ended && exit.signal == 0 && exit.code == c.exitCode)
            << "the game " << ChildProcess::describe(exit) << ", expected exit " << c.exitCode << ":\n" << output;
        if (*c.line != '\0') {
            EXPECT_NE(output.find(c.line), std::string::npos) << "no \"" << c.line << "\" in:\n" << output;
        } else {
            EXPECT_EQ(output.find("lumiva: the display was lost"), std::string::npos) << output;
            EXPECT_EQ(output.find("lumiva: the exit save failed"), std::string::npos) << output;
        }
        const std::string record = readFile(home / "data" / "lumiva" / "lumiva_1.json");
        if (c.saved) {
            EXPECT_NE(record.find("\"smute\""), std::string::npos) << "no exit save; the record holds " << record;
        } else {
            EXPECT_EQ(record, RECORD);
        }
    }
}

TEST_F(WindowRun, WithNoDisplayToReachItSaysSoAndExitsBeforeItStarts) {
    const fs::path home = makeHome("nowhere", false);
    ChildProcess game({program.string(), "--size", "320x240"}, launchFor(home, "", false),
                      (work / "output.txt").string());
    const ChildProcess::Exit exit = game.wait(DEADLINE);
    const std::string output = game.output();
    EXPECT_TRUE(exit.ended && exit.signal == 0 && exit.code == 1)
        << "the game " << ChildProcess::describe(exit) << ", expected exit 1:\n" << output;
    for (const char* text : {"lumiva: no display could be reached", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(output.find(text), std::string::npos) << output;
    }
    // It stopped before the game started: no engine, no save.
    EXPECT_EQ(output.find("[Engine]"), std::string::npos) << output;
    EXPECT_EQ(readFile(home / "data" / "lumiva" / "lumiva_1.json"), RECORD);
}

}  // namespace
