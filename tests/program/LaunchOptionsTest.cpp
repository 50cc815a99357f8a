/*
 * Pins down which command lines are refused, with the exact wording, and what an accepted one
 * yields. Refusals go through a helper that turns the exception of the parser into its first line,
 * so a table can pair argument lists with messages. The accepted command line is parsed directly
 * and its fields are compared one by one.
 */
#include "program/LaunchOptions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The first line of the refusal ("" when the command line is accepted).
std::string refusal(std::vector<std::string> arguments) {
    // Element 0 of argv is the program name by convention, so the cases list only what follows it.
    arguments.insert(arguments.begin(), "lumiva");
    std::vector<const char*> argv;
    // The pointers borrow from arguments, which must stay unchanged until parse returns.
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    try {
        (void)LaunchOptions::parse(static_cast<int>(argv.size()), argv.data());
    } catch (const std::invalid_argument& error) {
        const std::string text = error.what();
        // Without a line break find gives npos, and substr then keeps the whole text.
        return text.substr(0, text.find('\n'));
    }
    return "";
}

TEST(LaunchOptions, RefusesWhatNoModeReadsOnce) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::string longValue(100000, '7');
    // Both spellings, "--size 5X5" and "--size=16385x10", are quoted back with a blank, and a
    // repeat is noticed across spellings. 16385 is one above the limit.
    const Case cases[] = {
        {{"--size", "5X5"}, "--size 5X5: expected WIDTHxHEIGHT with a lower-case x, each 1 to 16384"},
        {{"--size=16385x10"}, "--size 16385x10: expected WIDTHxHEIGHT with a lower-case x, each 1 to 16384"},
        {{"--headless", "--frames", "5", "--frames", "6"}, "--frames is given twice"},
        {{"--size", "320x240", "--size=640x480"}, "--size is given twice"},
        {{"--fullscreen", "--fullscreen"}, "--fullscreen is given twice"},
        {{"--headless", "--frames", "5", "--fullscreen"}, "--fullscreen has no meaning with --headless"},
        {{"--seed", "3"}, "--seed needs --headless"},
        {{"--lang", "fr"}, "--lang needs --headless"},
        // A bad value is quoted short and printable.
        {{"--headless", "--frames", longValue},
         "--frames " + std::string(60, '7') + "... (100000 bytes): expected a whole number from 1 to 10000000"},
        {{"--headless", "--frames", "5", "--lang", "e\x1b[2Jn"}, "--lang e\\x1B[2Jn: expected en, fr or ru"},
        {{"--bogus\x7f"}, "Unknown option \"--bogus\\x7F\""},
        {{"--headless", "--frames", "5", "--shot", "9:a\x1b[2J.png"},
         "--shot 9:a\\x1B[2J.png: the frame is not below --frames 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(refusal(c.arguments), c.message);
    }
}

TEST(LaunchOptions, ReadsTheSizeAndTheShotsOfAHeadlessRun) {
    const std::vector<const char*> argv = {"lumiva", "--headless", "--frames", "10",        "--size",
                                           "320x240", "--shot",    "2:a.png",  "--shot=9:b.png"};
    const LaunchOptions options = LaunchOptions::parse(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(options.stage.width, 320);
    EXPECT_EQ(options.stage.height, 240);
    EXPECT_TRUE(options.stage.hidden);
    EXPECT_FALSE(options.stage.fullscreen);
    // Stops the test here if a shot is absent, because shots[1] would read past the end.
    ASSERT_EQ(options.shots.size(), 2U);
    // Frame 9 is the highest one below --frames 10; the table above refuses the same frame with
    // --frames 5.
    EXPECT_EQ(options.shots[1].frame, 9U);
    EXPECT_EQ(options.shots[1].path, "b.png");
}

}  // namespace
