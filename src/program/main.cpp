// Entry point: opens the native stage, makes the entry object (Main) and runs
// the frame loop until the window is closed. With --headless the same
// program runs hidden on the virtual clock for a fixed number of frames,
// fed by a touch script, writing the frames asked for as PNG pictures.
//
// Exit codes: 0 done; 2 a command line refused before anything runs (the
// option, its file or folder); 1 a headless run that failed on the way, that
// logged an uncaught error (one that escaped a listener, timer or frame
// handler) or whose exit save did not reach the device (it still ends with
// the exit save).
#include "Cookies.h"
#include "EngineRoot.h"
#include "Main.h"
#include "engine/core/Engine.h"
#include "platform/BitmapData.h"
#include "platform/Capabilities.h"
#include "platform/Clock.h"
#include "platform/EventInjector.h"
#include "platform/ImageEncoder.h"
#include "platform/Input.h"
#include "platform/NativeEvent.h"
#include "platform/NativeOverlay.h"
#include "platform/NativeStage.h"
#include "platform/Random.h"
#include "platform/RegularFile.h"
#include "platform/SharedObject.h"
#include "platform/TouchScript.h"
#include "platform/UncaughtErrors.h"
#include "platform/gpu/Context3D.h"
#include "program/LaunchOptions.h"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// The back buffer as the window shows it (colours with alpha), top row first.
platform::BitmapData readBackBuffer(platform::Context3D& context) {
    platform::BitmapData picture(context.backBufferWidth(), context.backBufferHeight(), false, 0xFF000000);
    context.drawToBitmapData(picture);
    return picture;
}

int runWindowed(const LaunchOptions& options) {
    platform::Clock::reset(platform::ClockMode::Real);
    platform::Random::seedFromEntropy();
    platform::NativeStage stage(options.stage);
    platform::Input input(stage);
    Main main(stage);
    return stage.run();
}

// What a headless run reads and writes, checked before anything runs:
// std::invalid_argument naming the option for a touch script that cannot be
// used or a shot whose folder does not exist.
platform::TouchScript prepareHeadless(const LaunchOptions& options) {
    platform::TouchScript script;
    if (!options.touchesPath.empty()) {
        try {
            script = platform::TouchScript::load(options.touchesPath);
        } catch (const std::invalid_argument& error) {
            throw std::invalid_argument(std::string("--touches ") + error.what());
        }
    }
    for (const LaunchOptions::Shot& shot : options.shots) {
        if (const std::string why = platform::RegularFile::writeProblem(shot.path); !why.empty())
            throw std::invalid_argument("--shot " + std::to_string(shot.frame) + ":" + shot.path + ": " + why);
    }
    return script;
}

// The tests' way to make an error escape a listener in a headless run:
// LUMIVA_THROW_AT_FRAME=N makes the stage's "enterFrame" of frame N (counted
// from 0, as the touch script counts) throw. Unset, or not a frame number:
// nothing.
std::optional<std::uint64_t> plannedErrorFrame() {
    const char* value = std::getenv("LUMIVA_THROW_AT_FRAME");
    if (value == nullptr || *value == '\0') return std::nullopt;
    char* end = nullptr;
    const unsigned long long frame = std::strtoull(value, &end, 10);
    if (*end != '\0' || *value == '-') return std::nullopt;
    return frame;
}

int runHeadless(const LaunchOptions& options, platform::TouchScript script) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::UncaughtErrors::resetCount();
    platform::Clock::reset(platform::ClockMode::Virtual);
    platform::Random::seed(options.seed);
    platform::Capabilities::setScreenDPI(platform::Capabilities::DEFAULT_SCREEN_DPI);
    if (options.language) platform::Capabilities::setLanguage(*options.language);
    if (!options.dataDir.empty()) platform::SharedObject::setDirectory(options.dataDir);

    platform::NativeStage stage(options.stage);
    platform::Input input(stage);
    std::uint64_t frame = 0;
    bool captured = false;
    platform::BitmapData picture(1, 1);
    const auto wanted = [&](std::uint64_t f) {
        for (const LaunchOptions::Shot& shot : options.shots)
            if (shot.frame == f) return true;
        return false;
    };
    auto capture = stage.addBeforePresent([&] {
        if (!wanted(frame) || !EngineRoot::ENGINE) return;
        platform::Context3D* context = EngineRoot::ENGINE->context();
        if (context == nullptr || context->isDisposed()) return;
        picture = readBackBuffer(*context);
        captured = true;
    });
    platform::NativeListenerPtr plannedError;
    if (const std::optional<std::uint64_t> at = plannedErrorFrame()) {
        plannedError = stage.addEventListener(platform::NativeEvent::ENTER_FRAME, [&frame, at](platform::NativeEvent&) {
            if (frame == *at) throw std::runtime_error("the error planned at frame " + std::to_string(*at));
        });
    }
    std::string failure;
    std::string saveProblem;
    {
        Main main(stage);
        // An error on the way (a picture that cannot be written) ends the
        // frames, not the run: the exit below still saves the record.
        try {
            for (frame = 0; frame < options.frames; ++frame) {
                script.feed(frame, stage.stageWidth(), stage.stageHeight());
                captured = false;
                if (!stage.step()) break;
                if (!wanted(frame)) continue;
                if (!captured) {
                    // No GPU frame yet: what the window shows is the overlay's
                    // own picture (the preloader) once the engine exists, else
                    // the stage colour.
                    const platform::BitmapData* fallback =
                        EngineRoot::ENGINE ? &EngineRoot::ENGINE->nativeOverlay().lastFallbackFrame() : nullptr;
                    picture = fallback != nullptr && fallback->width() > 0
                                  ? *fallback
                                  : platform::BitmapData(stage.stageWidth(), stage.stageHeight(), false,
                                                         0xFF000000 | stage.color());
                }
                for (const LaunchOptions::Shot& shot : options.shots)
                    if (shot.frame == frame) platform::ImageEncoder::writeOpaquePng(picture, shot.path);
            }
        } catch (const std::exception& error) {
            failure = "frame " + std::to_string(frame) + ": " + error.what();
        }
        // Ends as a closed window does: "exiting" saves the record.
        platform::EventInjector::pushQuit();
        stage.step();
        stage.removeBeforePresent(capture);
        if (plannedError) stage.removeEventListener(platform::NativeEvent::ENTER_FRAME, plannedError);
        if (game::Cookies::INSTANCE != nullptr) saveProblem = game::Cookies::INSTANCE->saveProblem();
    }
    // Errors that escaped a handler were logged and the frames went on, as
    // in a window; a scripted run that met one has still failed.
    const std::size_t uncaught = platform::UncaughtErrors::count();
    if (!failure.empty()) std::cerr << "lumiva: the run stopped at " << failure << '\n';
    if (!saveProblem.empty()) std::cerr << "lumiva: the exit save failed: " << saveProblem << '\n';
    if (uncaught > 0) {
        std::cerr << "lumiva: " << uncaught << (uncaught == 1 ? " uncaught error was" : " uncaught errors were")
                  << " logged, the first: " << platform::UncaughtErrors::first() << '\n';
    }
    return failure.empty() && saveProblem.empty() && uncaught == 0 ? 0 : 1;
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
        if (options.headless) script = prepareHeadless(options);
    } catch (const std::invalid_argument& error) {
        std::cerr << "lumiva: " << error.what() << '\n';
        return 2;
    }
    try {
        return options.headless ? runHeadless(options, std::move(script)) : runWindowed(options);
    } catch (const std::exception& error) {
        std::cerr << "lumiva: " << error.what() << '\n';
        return 1;
    }
}
