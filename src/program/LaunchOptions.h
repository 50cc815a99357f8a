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
//   lumiva --help
// A headless run plays N frames on the offscreen video driver and the virtual
// clock, then ends as a closed window does.
struct LaunchOptions {
    // Frames of a headless run: 46 hours of play at 60 frames a second, far
    // beyond any scripted run (the longest tests play 150000).
    static constexpr std::uint64_t MAX_FRAMES = 10'000'000;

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

    // std::invalid_argument naming the option, with the usage text, for
    // anything malformed, unknown, out of its range or empty, an option
    // without its value (the next argument is an option: "--size --data-dir
    // D" lacks the size), a switch given a value, an option given twice (but
    // --shot, which adds a picture each time), a headless option without
    // --headless, or --fullscreen with it. A bad value is quoted as a
    // TextExcerpt. --size is read by platform::StageSize ("WxH", a lower-case
    // x). Files are not looked at.
    [[nodiscard]] static LaunchOptions parse(int argc, const char* const* argv);
    [[nodiscard]] static const char* usage();
};
