// Entry point: opens the native stage, makes the entry object (Main) and runs
// the frame loop until the window is closed. With --headless the same
// program runs hidden on the virtual clock for a fixed number of frames
// (HeadlessRun).
//
// Exit codes: 0 done; 2 a command line refused before anything runs (the
// option, its file or folder); 1 a run that failed, each with a line saying
// why (see RunOutcome): a window whose display or window was lost (the X
// server ended, another program destroyed the window: the game ends as a
// closed window does, exit save included, and says what was lost, see
// platform::DisplayLoss), a run whose exit save did not reach the device,
// and a headless run that failed on the way or logged an uncaught error
// (one that escaped a listener, timer or frame handler); 1 also for a
// window run with no display to show its window on (SDL reached none and
// fell back to a video driver that shows nothing, see
// platform::VideoDriverCheck), said before anything starts.
#include "Main.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/NativeStage.h"
#include "platform/Random.h"
#include "platform/TextExcerpt.h"
#include "platform/TouchScript.h"
#include "program/HeadlessRun.h"
#include "program/LaunchOptions.h"
#include "program/RunOutcome.h"

#include <csignal>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Everything the run made is owned here and released here, after the loop,
// in reverse order of making: the entry object (and with it the engine), the
// input, then the window and the display.
int runWindowed(const LaunchOptions& options) {
    platform::Clock::reset(platform::ClockMode::Real);
    platform::Random::seedFromEntropy();
    platform::NativeStage stage(options.stage);
    platform::Input input(stage);
    Main main(stage);
    stage.run();
    // The run has ended, the exit save included (on "exiting"), after a close
    // request as after a lost display; it is judged as a headless run is.
    RunOutcome outcome;
    outcome.readEnd(stage);
    // Said before the engine and the window are released, so that nothing
    // their release meets on a lost display (the GL driver, Xlib) can keep
    // the lines from being said.
    std::cerr << outcome.report();
    return outcome.exitCode();
}

}  // namespace

int main(int argc, char** argv) {
    // A file size limit (ulimit -f) then fails the write with "File too large",
    // which is reported like a full disk, instead of killing the program
    // before its exit save.
    std::signal(SIGXFSZ, SIG_IGN);
    LaunchOptions options;
    try {
        options = LaunchOptions::parse(argc, argv);
    } catch (const std::invalid_argument& error) {
        std::cerr << "lumiva: " << error.what() << '\n';
        return 2;
    }
    if (options.help) {
        std::cout << LaunchOptions::usage() << '\n';
        return 0;
    }
    platform::TouchScript script;
    try {
        if (options.headless) script = HeadlessRun::prepare(options);
    } catch (const std::invalid_argument& error) {
        std::cerr << "lumiva: " << error.what() << '\n';
        return 2;
    }
    try {
        if (!options.headless) return runWindowed(options);
        const RunOutcome outcome = HeadlessRun::play(options, std::move(script));
        std::cerr << outcome.report();
        return outcome.exitCode();
    } catch (const std::filesystem::filesystem_error& error) {
        // Its own text quotes its paths raw; the message quotes them short.
        if (error.path1().empty()) {
            std::cerr << "lumiva: " << error.what() << '\n';
        } else {
            std::cerr << "lumiva: " << platform::TextExcerpt::of(error.path1().string()) << ": "
                      << error.code().message() << '\n';
        }
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "lumiva: " << error.what() << '\n';
        return 1;
    }
}
