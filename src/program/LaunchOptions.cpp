/*
 * Reads the command line in one pass from left to right, then checks the rules that tie options to
 * each other. Each argument is cut into a name and a possible "=value", refused if it was seen
 * before, and matched against the known names; the branch that matches fetches its value through
 * shared lambdas. Whatever is wrong goes through fail, which throws, so a LaunchOptions that is
 * returned has passed its checks. Rules across options wait until the loop is over, because
 * options may come in any order.
 */
#include "program/LaunchOptions.h"

#include "platform/StageSize.h"
#include "platform/TextExcerpt.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>

namespace {

// The number must fill the whole text: "12x" stops early and an empty text is an error. The fields
// read here are unsigned, so "-1" is refused too, and so is "+5", since from_chars takes no plus
// sign.
template <typename T>
bool parseWhole(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "--x" and "-h": what the command line takes for an option, never a value.
bool looksLikeOption(std::string_view argument) { return argument.starts_with("--") || argument == "-h"; }

// Does not return, and callers count on it: the size is dereferenced right after the check that
// calls this.
[[noreturn]] void fail(const std::string& why) {
    throw std::invalid_argument(why + "\n" + LaunchOptions::usage());
}

// A value as a message quotes it: short and printable.
std::string quoted(std::string_view value) { return platform::TextExcerpt::of(value); }

}  // namespace

const char* LaunchOptions::usage() {
    return "usage: lumiva [--size WxH] [--fullscreen]\n"
           "       lumiva --headless --frames N [--seed S] [--touches FILE] [--shot FRAME:OUT.png]...\n"
           "              [--data-dir DIR] [--lang en|fr|ru] [--size WxH]\n"
           "       lumiva --help\n"
           "limits: --frames 1 to 10000000 (46 hours of play); --size WxH with a lower-case x, up to\n"
           "        16384x16384; a touch script up to 64 MB with at most 60000 touches in one frame; shots into\n"
           "        existing folders; --data-dir a folder that exists or can be made (in one the run may not\n"
           "        write, it plays without saving); each option once but --shot";
}

LaunchOptions LaunchOptions::parse(int argc, const char* const* argv) {
    LaunchOptions options;
    bool framesGiven = false;
    std::string headlessOnly;  // the first option that needs --headless
    std::vector<std::string_view> given;  // the options seen, to refuse one given twice
    bool fullscreen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        // The cut is at the first "=", so in "--shot=3:a=b.png" the value is "3:a=b.png". "-h=1"
        // is not cut and ends as an unknown option.
        if (const std::size_t eq = arg.find('='); arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        // The next argument is the value unless it is an option itself:
        // "--size --data-dir D" lacks the size, it does not size "--data-dir".
        const auto value = [&]() -> std::string_view {
            // An inline value is taken as it stands, even when empty or starting with "--"; the
            // branches refuse the empty ones.
            if (inlineValue) return *inlineValue;
            if (i + 1 >= argc || argv[i + 1] == nullptr || looksLikeOption(argv[i + 1]))
                fail(std::string(name) + " needs a value");
            // Moves the loop's own index, so the value is not read again as an option.
            return argv[++i];
        };
        // A switch takes no value: "--fullscreen=no" must not turn it on.
        const auto flag = [&]() {
            if (inlineValue) fail(std::string(name) + " takes no value (\"" + quoted(arg) + "\")");
            return true;
        };
        const auto needsHeadless = [&]() {
            // Only noted here, because --headless may still follow; the first such name is the one
            // the later message gives.
            if (headlessOnly.empty()) headlessOnly = name;
        };
        // Only --shot adds up; a second value of any other option would
        // silently replace the first.
        if (looksLikeOption(name) && name != "--shot") {
            // Names are compared without their "=value", so "--size=800x600 --size 640x480" is
            // refused.
            if (std::find(given.begin(), given.end(), name) != given.end())
                fail(std::string(name) + " is given twice");
            given.push_back(name);
        }
        if (name == "--help" || name == "-h") {
            options.help = flag();
        } else if (name == "--headless") {
            options.headless = flag();
        } else if (name == "--fullscreen") {
            fullscreen = flag();
        } else if (name == "--size") {
            const std::string_view v = value();
            if (v.empty()) fail("--size needs WIDTHxHEIGHT, not an empty value");
            const std::optional<platform::StageSize> size = platform::StageSize::parse(v);
            if (!size)
                fail("--size " + quoted(v) + ": expected WIDTHxHEIGHT with a lower-case x, each 1 to " +
                     std::to_string(platform::StageSize::MAX_SIDE));
            options.stage.width = size->width;
            options.stage.height = size->height;
        } else if (name == "--frames") {
            const std::string_view v = value();
            if (!parseWhole(v, options.frames) || options.frames == 0 || options.frames > MAX_FRAMES)
                fail("--frames " + quoted(v) + ": expected a whole number from 1 to " + std::to_string(MAX_FRAMES));
            framesGiven = true;
            needsHeadless();
        } else if (name == "--seed") {
            const std::string_view v = value();
            if (!parseWhole(v, options.seed)) fail("--seed " + quoted(v) + ": expected a whole number");
            needsHeadless();
        } else if (name == "--touches") {
            options.touchesPath = value();
            if (options.touchesPath.empty()) fail("--touches needs a file");
            needsHeadless();
        } else if (name == "--shot") {
            const std::string_view v = value();
            // Only the first colon separates, so "5:a:b.png" is frame 5 and path "a:b.png"; "5:"
            // has no path and is refused.
            const std::size_t colon = v.find(':');
            Shot shot;
            if (colon == std::string_view::npos || !parseWhole(v.substr(0, colon), shot.frame) ||
                colon + 1 >= v.size())
                fail("--shot " + quoted(v) + ": expected FRAME:OUT.png");
            shot.path = v.substr(colon + 1);
            options.shots.push_back(shot);
            needsHeadless();
        } else if (name == "--data-dir") {
            options.dataDir = value();
            if (options.dataDir.empty()) fail("--data-dir needs a folder");
            needsHeadless();
        } else if (name == "--lang") {
            const std::string_view v = value();
            if (v != "en" && v != "fr" && v != "ru") fail("--lang " + quoted(v) + ": expected en, fr or ru");
            options.language = std::string(v);
            needsHeadless();
        } else {
            fail("Unknown option \"" + quoted(arg) + "\"");
        }
    }
    // Help skips the checks below, so "--help --seed 3" works without --headless, though a
    // malformed option has already thrown.
    if (options.help) return options;
    if (!headlessOnly.empty() && !options.headless) fail(headlessOnly + " needs --headless");
    if (options.headless && !framesGiven) fail("--headless needs --frames N");
    if (options.headless && fullscreen) fail("--fullscreen has no meaning with --headless");
    // Frames count from 0: with --frames 10 the last shot possible is 9. This waits for the loop's
    // end because --shot may stand before --frames.
    for (const Shot& shot : options.shots)
        if (options.headless && shot.frame >= options.frames)
            fail("--shot " + std::to_string(shot.frame) + ":" + quoted(shot.path) +
                 ": the frame is not below --frames " + std::to_string(options.frames));
    options.stage.fullscreen = fullscreen;
    options.stage.hidden = options.headless;
    return options;
}
