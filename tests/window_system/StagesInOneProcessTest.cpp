// Stages made one after another in one process on X11 (level_runner makes a
// second one) each take Xlib's error handlers for their window and must
// leave them as they found them: a later X error on a connection of the
// process's own then meets Xlib's default handler, which prints the error
// and exits with 1, as it would had no stage ever been made.
#include "platform/Clock.h"
#include "platform/NativeStage.h"
#include "support/ChildProcess.h"
#include "support/XvfbServer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

namespace fs = std::filesystem;
using test_support::ChildProcess;
using test_support::XvfbServer;

constexpr std::chrono::seconds DEADLINE{60};  // a safety net for a hang

TEST(StagesInOneProcess, ALaterXErrorMeetsXlibsOwnHandler) {
    std::string pattern = (fs::temp_directory_path() / "lumiva-stages-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path work = pattern;
    XvfbServer server;
    const std::string display = server.name();
    ChildProcess::Launch launch;
    launch.set = {{"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}};
    for (const int stages : {1, 2, 3}) {
        SCOPED_TRACE(std::to_string(stages) + " stages");
        ChildProcess child(
            [&] {
                platform::Clock::reset(platform::ClockMode::Virtual);
                for (int made = 0; made < stages; ++made) {
                    platform::NativeStage::Options options;
                    options.width = 64;
                    options.height = 48;
                    options.hidden = true;
                    platform::NativeStage stage(options);
                    if (std::string(SDL_GetCurrentVideoDriver()) != "x11") {
                        std::cerr << "the stage is not on X11 but on " << SDL_GetCurrentVideoDriver() << '\n';
                        return 3;
                    }
                    stage.step();
                }
                XvfbServer::failRequestOnNewConnection(display);
                std::cerr << "the X error was handled and the process went on\n";
                return 0;
            },
            launch, (work / "output.txt").string());
        const ChildProcess::Exit exit = child.wait(DEADLINE);
        const std::string output = child.output();
        EXPECT_TRUE(exit.ended && exit.signal == 0 && exit.code == 1)
            << "the process " << ChildProcess::describe(exit) << ", expected exit 1 from Xlib:\n" << output;
        EXPECT_NE(output.find("BadWindow"), std::string::npos) << output;
    }
    fs::remove_all(work);
}

}  // namespace
