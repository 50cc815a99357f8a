/*
 * Puts the platform's global state into a known condition for one test and restores it afterwards.
 * Constructor and destructor share one reset routine, so a test neither inherits leftovers from
 * the previous one nor passes its own on. Between them, step moves time forward, through the stage
 * if there is one and by hand if not. Local records go to a fresh scratch folder that is deleted
 * with the harness.
 */
#include "support/PlatformHarness.h"

#include "platform/Audio.h"
#include "platform/Capabilities.h"
#include "platform/Clock.h"
#include "platform/EventInjector.h"
#include "platform/Log.h"
#include "platform/Mouse.h"
#include "platform/MouseCursor.h"
#include "platform/Multitouch.h"
#include "platform/NativeApplication.h"
#include "platform/Random.h"
#include "platform/SharedObject.h"
#include "platform/TimerQueue.h"
#include "platform/UncaughtErrors.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace test_support {

namespace {

std::filesystem::path makeScratchDirectory() {
    // mkdtemp writes the generated name over the X characters, so the path needs a modifiable
    // string, and that same string is returned.
    std::string pattern = (std::filesystem::temp_directory_path() / "lumiva-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a scratch folder");
    return pattern;
}

void resetPlatform(std::uint64_t seed) {
    platform::Audio::setBackend(nullptr);  // silence what the last test left playing
    platform::Clock::reset(platform::ClockMode::Virtual);
    platform::TimerQueue::clear();
    platform::Random::seed(seed);
    platform::Capabilities::resetOverrides();
    platform::Capabilities::setIsDebugger(true);
    platform::Capabilities::setLanguage("en");
    platform::Capabilities::setScreenDPI(132.0);
    platform::NativeApplication::nativeApplication().resetForTest();
    platform::UncaughtErrors::resetCount();
    platform::Multitouch::resetForTest();
    platform::Mouse::setSupportsCursor(std::nullopt);
    platform::Mouse::setCursor(platform::MouseCursor::AUTO);
    platform::EventInjector::setModifiers(false, false, false);
}

}  // namespace

PlatformHarness::PlatformHarness() : PlatformHarness(Options{}) {}

PlatformHarness::PlatformHarness(const Options& options) {
    // Headless unless the caller chose a driver (ctest sets the same).
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Done before the stage and input are created, so that they start from the reset clock, timers
    // and modifiers.
    resetPlatform(options.seed);
    mStoreDirectory = makeScratchDirectory();
    platform::SharedObject::setDirectory(mStoreDirectory);
    platform::SharedObject::setDevice(nullptr);
    if (options.withStage) {
        platform::NativeStage::Options stageOptions;
        stageOptions.width = options.width;
        stageOptions.height = options.height;
        stageOptions.hidden = true;
        mStage = std::make_unique<platform::NativeStage>(stageOptions);
        // Input is built on the stage, so withInput has no effect when withStage is false.
        if (options.withInput) mInput = std::make_unique<platform::Input>(*mStage);
    }
}

PlatformHarness::~PlatformHarness() {
    // Input holds on to the stage, so it goes first.
    mInput.reset();
    mStage.reset();
    resetPlatform(1);
    // resetPlatform has just set the fixed test facts again (debugger, language, dpi); this
    // removes them.
    platform::Capabilities::resetOverrides();
    platform::Log::resetSink();
    // The store is pointed away from the scratch folder before the folder is deleted.
    platform::SharedObject::setDirectory({});
    platform::SharedObject::setDevice(nullptr);
    std::error_code ignored;
    // The error_code overload keeps a failed deletion from throwing out of the destructor.
    std::filesystem::remove_all(mStoreDirectory, ignored);
}

platform::NativeStage& PlatformHarness::stage() {
    if (!mStage) throw std::logic_error("PlatformHarness was made without a stage");
    return *mStage;
}

platform::Input& PlatformHarness::input() {
    if (!mInput) throw std::logic_error("PlatformHarness was made without input");
    return *mInput;
}

bool PlatformHarness::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        if (mStage) {
            // Stops at the first frame that reports an exit; the remaining frames are not run.
            if (!mStage->step()) return false;
        } else {
            // The clock moves first, so that timers falling due within this frame run in it and
            // not one frame late.
            platform::Clock::advanceFrame();
            platform::TimerQueue::runDue();
            platform::Audio::dispatchCompletions();
        }
    }
    return true;
}

}  // namespace test_support
