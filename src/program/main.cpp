// Entry point: opens the native stage, makes the entry object (Main) and runs
// the frame loop until the window is closed. With --headless the same
// program runs hidden on the virtual clock for a fixed number of frames,
// fed by a touch script, writing the frames asked for as PNG pictures.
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
#include "platform/SharedObject.h"
#include "platform/TouchScript.h"
#include "platform/gpu/Context3D.h"
#include "program/LaunchOptions.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>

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

int runHeadless(const LaunchOptions& options) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::TouchScript script;
    if (!options.touchesPath.empty()) script = platform::TouchScript::load(options.touchesPath);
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
    {
        Main main(stage);
        for (frame = 0; frame < options.frames; ++frame) {
            script.feed(frame);
            captured = false;
            if (!stage.step()) break;
            if (!wanted(frame)) continue;
            if (!captured) {
                // No GPU frame yet: what the window shows is the overlay's own
                // picture (the preloader) once the engine exists, else the
                // stage colour.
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
        // Ends as a closed window does: "exiting" saves the record.
        platform::EventInjector::pushQuit();
        stage.step();
        stage.removeBeforePresent(capture);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
    try {
        return options.headless ? runHeadless(options) : runWindowed(options);
    } catch (const std::invalid_argument& error) {
        std::cerr << "lumiva: " << error.what() << '\n';
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "lumiva: " << error.what() << '\n';
        return 1;
    }
}
