#pragma once

#include "platform/NativeStage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The command line of the program:
//   lumiva [--size WxH] [--fullscreen]
//   lumiva --headless --frames N [--seed S] [--touches FILE]
//          [--shot FRAME:OUT.png]... [--data-dir DIR] [--lang en|fr|ru] [--size WxH]
// A headless run plays N frames on the offscreen video driver and the virtual
// clock, then ends as a closed window does.
struct LaunchOptions {
    struct Shot {
        std::uint64_t frame = 0;
        std::string path;
    };

    platform::NativeStage::Options stage;
    bool help = false;
    bool headless = false;
    std::uint64_t frames = 0;
    std::uint64_t seed = 1;
    std::string touchesPath;
    std::vector<Shot> shots;
    std::string dataDir;
    std::optional<std::string> language;  // "en", "fr" or "ru"

    // std::invalid_argument with the reason and the usage text for anything
    // malformed, unknown, or a headless option without --headless.
    [[nodiscard]] static LaunchOptions parse(int argc, const char* const* argv);
    [[nodiscard]] static const char* usage();
};
