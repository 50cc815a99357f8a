#pragma once

#include "platform/gpu/Context3D.h"
#include "platform/gpu/Program3D.h"
#include "platform/gpu/Stage3D.h"
#include "support/PlatformHarness.h"

#include <memory>
#include <string>
#include <string_view>

namespace test_support {

// A headless platform with a live GPU context: the platform harness (virtual
// clock, hidden window of the given size), a Stage3D whose context was
// requested and delivered (one frame stepped), a back buffer of the window's
// size, and the layer's strict mode on. Throws std::runtime_error when no
// context can be had.
class GpuHarness {
public:
    struct Options {
        int width = 64;   // pixels: window and back buffer
        int height = 64;
        std::string profile = "baselineConstrained";
        bool strict = true;
    };

    GpuHarness();
    explicit GpuHarness(const Options& options);
    ~GpuHarness();
    GpuHarness(const GpuHarness&) = delete;
    GpuHarness& operator=(const GpuHarness&) = delete;

    [[nodiscard]] PlatformHarness& platform() { return *mPlatform; }
    [[nodiscard]] platform::Stage3D& stage3D() { return *mStage3D; }
    [[nodiscard]] platform::Context3D& context() { return *mStage3D->context3D(); }

    // Assembles the two shader assembly texts (version 1) and uploads them
    // into a new program; an assembler error throws std::runtime_error.
    [[nodiscard]] platform::Program3D program(std::string_view vertex, std::string_view fragment);

private:
    std::unique_ptr<PlatformHarness> mPlatform;
    std::unique_ptr<platform::Stage3D> mStage3D;
    bool mWasStrict;
};

}  // namespace test_support
