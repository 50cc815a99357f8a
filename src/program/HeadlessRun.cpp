#include "program/HeadlessRun.h"

#include "EngineRoot.h"
#include "Main.h"
#include "engine/core/Engine.h"
#include "platform/BitmapData.h"
#include "platform/Capabilities.h"
#include "platform/Clock.h"
#include "platform/EventInjector.h"
#include "platform/ImageEncoder.h"
#include "platform/Input.h"
#include "platform/NativeOverlay.h"
#include "platform/NativeStage.h"
#include "platform/Random.h"
#include "platform/RegularFile.h"
#include "platform/SharedObject.h"
#include "platform/TextExcerpt.h"
#include "platform/UncaughtErrors.h"
#include "platform/gpu/Context3D.h"
#include "program/LaunchOptions.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace {

// The back buffer as the window shows it (colours with alpha), top row first.
platform::BitmapData readBackBuffer(platform::Context3D& context) {
    platform::BitmapData picture(context.backBufferWidth(), context.backBufferHeight(), false, 0xFF000000);
    context.drawToBitmapData(picture);
    return picture;
}

// Makes the folder (and those above it) unless it exists; "" when it is a
// folder, else why not. A folder this program may not write in is used all
// the same: the record store finds it read-only, and the run plays without
// saving, as a second copy of the game on one folder does.
std::string makeFolder(const std::filesystem::path& folder) {
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    std::error_code looked;
    if (std::filesystem::is_directory(folder, looked)) return "";
    const std::error_code& error = made ? made : looked;
    return "cannot be made a folder" +
           (error ? " (" + error.message() + ")" : std::string(", something else is in its place"));
}

}  // namespace

platform::TouchScript HeadlessRun::prepare(const LaunchOptions& options) {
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
            throw std::invalid_argument("--shot " + std::to_string(shot.frame) + ":" +
                                        platform::TextExcerpt::of(shot.path) + ": " + why);
    }
    if (!options.dataDir.empty()) {
        if (const std::string why = makeFolder(options.dataDir); !why.empty())
            throw std::invalid_argument("--data-dir " + platform::TextExcerpt::of(options.dataDir) + ": " + why);
    }
    return script;
}

RunOutcome HeadlessRun::play(const LaunchOptions& options, platform::TouchScript script,
                             const StageHook& onStage) {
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
    if (onStage) onStage(stage);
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
    RunOutcome outcome;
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
            outcome.failure = "frame " + std::to_string(frame) + ": " + error.what();
        }
        // Ends as a closed window does: "exiting" saves the record.
        platform::EventInjector::pushQuit();
        stage.step();
        stage.removeBeforePresent(capture);
        outcome.readEnd(stage);
    }
    // Errors that escaped a handler were logged and the frames went on, as
    // in a window.
    outcome.uncaught = platform::UncaughtErrors::count();
    outcome.firstUncaught = platform::UncaughtErrors::first();
    return outcome;
}
