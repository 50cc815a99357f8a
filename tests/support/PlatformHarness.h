#pragma once

#include "platform/Input.h"
#include "platform/NativeStage.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace test_support {

// Starts the platform headless for a test: virtual clock at 0, no pending
// timers, no sound playing (the default audio back end, opened at first use), a fixed random seed, fixed device facts (debugger on, language "en",
// 132 dpi), a scratch folder for local records on the disk, and a hidden native stage on
// the offscreen video driver. step(n) runs n frames without sleeping.
// Everything is put back by the destructor. One harness at a time.
//
// With the stage comes its Input, so fingers and the mouse pushed with
// platform::EventInjector (pushFinger, pushMouseButton, ...) become the
// stage's touch and mouse events at the next step(); InputRecorder reads them
// back. Multitouch starts in its default "gesture" input mode, the mouse
// cursor counts as present, and no modifier key is held.
class PlatformHarness {
public:
    struct Options {
        std::uint64_t seed = 1;
        int width = 1024;   // pixels
        int height = 768;   // pixels
        bool withStage = true;
        bool withInput = true;  // only with a stage
    };

    PlatformHarness();
    explicit PlatformHarness(const Options& options);
    ~PlatformHarness();
    PlatformHarness(const PlatformHarness&) = delete;
    PlatformHarness& operator=(const PlatformHarness&) = delete;

    // The native stage; only with Options::withStage.
    [[nodiscard]] platform::NativeStage& stage();
    [[nodiscard]] bool hasStage() const { return mStage != nullptr; }
    // The stage's input; only with Options::withStage and withInput.
    [[nodiscard]] platform::Input& input();

    // Runs n frames (each: events, one virtual frame of time, timers, sound
    // completions, "enterFrame"). Without a stage, only the clock, the timers
    // and the sound completions move.
    // Returns false when the program began exiting on the way.
    bool step(int frames = 1);

    // The scratch folder that local records are written to.
    [[nodiscard]] const std::filesystem::path& storeDirectory() const { return mStoreDirectory; }

private:
    std::unique_ptr<platform::NativeStage> mStage;
    std::unique_ptr<platform::Input> mInput;  // destroyed before the stage
    std::filesystem::path mStoreDirectory;
};

}  // namespace test_support
