/*
 * Tests touch scripts: text in which a line gives frame, finger, phase, x and y, and which is
 * played into the stage frame by frame. Most tests parse text and compare either the touches read
 * or the exact message of the std::invalid_argument that refuses it. The same limits are tried on
 * touches added in code. The last test plays a script through the platform harness, feeding a
 * frame's touches before stepping that frame, and checks which events arrive at the stage.
 */
#include "platform/TouchScript.h"

#include "platform/EventInjector.h"
#include "platform/Multitouch.h"
#include "platform/MultitouchInputMode.h"
#include "support/InputRecorder.h"
#include "support/PlatformHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::TouchScript;
using Phase = platform::TouchScript::Phase;

// Gives the message a text is refused with, or "accepted", so that both outcomes can be compared
// as strings. An exception of another type is not caught here and fails the test.
std::string refusal(const std::string& text) {
    try {
        (void)TouchScript::parse(text);
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "accepted";
}

std::filesystem::path testData() {
    const char* root = std::getenv("LUMIVA_TEST_DATA");
    // The environment variable, if set, wins over the folder built into the program.
    const std::filesystem::path folder = root ? root : LUMIVA_TEST_DATA_DIR;
    // Throwing here makes a wrong folder fail with its name in the message, before a test tries to
    // read scripts from it.
    if (!std::filesystem::is_directory(folder))
        throw std::runtime_error("test data not found: " + folder.string() + " (LUMIVA_TEST_DATA names the folder)");
    return folder;
}

TEST(TouchScript, ReadsLinesSkipsCommentsAndBlanksAndWritesThemBack) {
    // The text also mixes line ends, indents a line, leaves the last one without a line feed and
    // writes 100 as 1e2.
    const TouchScript script =
        TouchScript::parse("# header\n\n3 1 down 10 20.5\n3 1 move 11.25 -3 # trailing comment\r\n  5 2 up 1e2 0");
    ASSERT_EQ(script.size(), 3U);
    const auto& t = script.touches();
    EXPECT_EQ(t[0].frame, 3U);
    EXPECT_EQ(t[0].finger, 1);
    EXPECT_EQ(t[0].phase, Phase::Down);
    EXPECT_DOUBLE_EQ(t[0].y, 20.5);
    EXPECT_EQ(t[1].phase, Phase::Move);
    EXPECT_DOUBLE_EQ(t[1].x, 11.25);
    EXPECT_DOUBLE_EQ(t[1].y, -3);
    EXPECT_EQ(t[2].frame, 5U);
    EXPECT_EQ(t[2].phase, Phase::Up);
    EXPECT_DOUBLE_EQ(t[2].x, 100);

    // Written and read back unchanged, to the last bit of each coordinate.
    TouchScript exact;
    // One third has no finite decimal form, so the writer must put out enough digits for the
    // reader to arrive at the same double.
    exact.add({0, 7, Phase::Move, 582.7106781186548, 1.0 / 3.0});
    for (const TouchScript& original : {script, exact}) {
        std::ostringstream text;
        original.write(text);
        const TouchScript again = TouchScript::parse(text.str());
        ASSERT_EQ(again.size(), original.size());
        for (std::size_t i = 0; i < original.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(again.touches()[i].frame, original.touches()[i].frame);
            EXPECT_EQ(again.touches()[i].finger, original.touches()[i].finger);
            EXPECT_EQ(again.touches()[i].phase, original.touches()[i].phase);
            // Compared with EXPECT_EQ, since EXPECT_DOUBLE_EQ would let a difference in the last
            // bits pass.
            EXPECT_EQ(again.touches()[i].x, original.touches()[i].x);
            EXPECT_EQ(again.touches()[i].y, original.touches()[i].y);
        }
    }
}

TEST(TouchScript, AMalformedLineIsRefusedByItsNumber) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"1 1 down 1 2\n1 1 down 1\n", "line 2: has 4 fields, not 5"},
        {"1 1 up 1 2 3\n", "line 1: has 6 fields, not 5"},
        {"# c\n\n-1 1 down 1 2\n", "line 3: bad frame '-1'"},
        {"1.5 1 down 1 2\n", "line 1: bad frame '1.5'"},
        {"1 -1 down 1 2\n", "line 1: bad finger '-1'"},
        {"1 1 press 1 2\n", "line 1: bad phase 'press'"},
        {"1 1 Down 1 2\n", "line 1: bad phase 'Down'"},
        {"1 1 up x 2\n", "line 1: bad x 'x'"},
        {"1 1 up 1 nan\n", "line 1: bad y 'nan'"},
        {"1 1 up inf 2\n", "line 1: bad x 'inf'"},
        // One rule for the order of lines: frames never go down.
        {"5 1 down 1 2\n5 2 down 1 2\n4 1 up 1 2\n", "line 3: frame 4 comes before the previous line's 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string message = refusal(c.text);
        // Finding the text at position 0 makes this a prefix test, so the table can leave out the
        // explanation that may follow the quoted field.
        EXPECT_EQ(message.rfind(c.message, 0), 0U) << message;
    }
}

// A bad field is quoted short and on one line, whatever it holds: a field of
// 10 MB gives a line of its first characters, a NUL byte does not end the
// message, and no control byte reaches the terminal.
TEST(TouchScript, ABadFieldIsQuotedAsAShortPrintableExcerpt) {
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    // Only digits, so the field looks like a number until the x appended below, which also brings
    // the reported length to 10485761 bytes.
    const std::string huge(10 * 1024 * 1024, '7');
    // The text with the NUL is given its length of 14, because the constructor without a length
    // would stop at the NUL.
    const Case cases[] = {
        {"a 10 MB frame", huge + "x 1 down 1 2\n",
         "line 1: bad frame '" + std::string(60, '7') + "... (10485761 bytes)', not a whole number from 0"},
        {"a NUL in the phase", std::string("1 1 do\0wn 1 2\n", 14), "line 1: bad phase 'do\\x00wn' (down, move or up)"},
        {"an escape sequence in x", "1 1 up \x1b[2J 2\n", "line 1: bad x '\\x1B[2J'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.text), c.message);
    }
}

// A script file that cannot be read is named as a bad field is quoted:
// short, on one line, control bytes and invalid UTF-8 escaped.
TEST(TouchScript, AFileThatCannotBeReadIsNamedAsAShortPrintableExcerpt) {
    struct Case {
        const char* name;
        std::string path;
        std::string message;
    };
    // The excerpt shows 60 characters of the path: "/tmp/" takes 5 of them and leaves 55 letters,
    // while the length given is that of the whole path, 5 + 10000 bytes. The name is too long for
    // the file system, so opening it fails for another reason than a missing file.
    const std::string longName(10000, 'a');
    const Case cases[] = {
        {"an escape sequence", "/nonexistent\x1b[31m/t", "/nonexistent\\x1B[31m/t: no such file"},
        {"invalid UTF-8", "/nonexistent/\xff\xfe", "/nonexistent/\\xFF\\xFE: no such file"},
        {"a name too long", "/tmp/" + longName,
         "/tmp/" + std::string(55, 'a') + "... (10005 bytes): cannot be read (File name too long)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays empty if nothing is thrown, which then fails the comparison below.
        std::string message;
        try {
            (void)TouchScript::load(c.path);
        } catch (const std::invalid_argument& error) {
            message = error.what();
        }
        EXPECT_EQ(message, c.message);
    }
}

TEST(TouchScript, AFrameTakesAtMostTheEventQueuesShareOfTouches) {
    // A frame filled to the limit. The same finger moves in each line: touches are counted, not
    // fingers.
    const auto fullFrame = [](int frame) {
        std::string text;
        for (std::size_t i = 0; i < TouchScript::MAX_TOUCHES_PER_FRAME; ++i)
            text += std::to_string(frame) + " 1 move 5 5\n";
        return text;
    };
    const std::string full = fullFrame(7);
    // The limit holds per frame: full frames side by side are fine.
    EXPECT_EQ(refusal(full + fullFrame(8)), "accepted");
    // Touches of the frames before and after do not count against the full frame.
    EXPECT_EQ(refusal("3 1 down 5 5\n" + full + "8 1 up 5 5\n"), "accepted");
    // One touch more is refused at its own line, the first after the 60000 that fit.
    EXPECT_EQ(refusal(full + "7 2 down 5 5\n"),
              "line 60001: frame 7 has more than 60000 touches, more than the event queue takes in one frame");
    // A planner adding touches meets the same limit.
    TouchScript planned = TouchScript::parse(full);
    // Refused in turn: a touch for the full frame 7, one for a frame before the last one, and one
    // with a negative finger. So add keeps the rules that parsing keeps.
    EXPECT_THROW(planned.add({7, 1, Phase::Up, 5, 5}), std::invalid_argument);
    EXPECT_THROW(planned.add({6, 1, Phase::Up, 5, 5}), std::invalid_argument);
    EXPECT_THROW(planned.add({8, -1, Phase::Up, 5, 5}), std::invalid_argument);
    planned.add({8, 1, Phase::Up, 5, 5});
    // Only the touch for frame 8 was added; the refused ones left nothing behind.
    EXPECT_EQ(planned.size(), TouchScript::MAX_TOUCHES_PER_FRAME + 1);
}

// The scripts the game's runs and level_runner's tests play, read by the one
// reader both programs use.
TEST(TouchScript, TheScriptsOfTheTestsRead) {
    const std::filesystem::path data = testData();
    std::vector<std::filesystem::path> scripts = {data / "levels" / "turned_mirror_touches.txt"};
    for (const auto& entry : std::filesystem::directory_iterator(data / "game"))
        if (entry.path().extension() == ".touches") scripts.push_back(entry.path());
    // Keeps the test from passing with hardly any script found, for instance after the files were
    // moved or renamed.
    ASSERT_GT(scripts.size(), 5U);
    for (const std::filesystem::path& path : scripts) {
        SCOPED_TRACE(path.string());
        // Declared outside the macro, so that the script is still there for the check that it
        // holds touches.
        TouchScript script;
        EXPECT_NO_THROW(script = TouchScript::load(path.string()));
        EXPECT_FALSE(script.empty());
    }
}

TEST(TouchScript, FeedsEachFramesTouchesClampedToTheStage) {
    test_support::PlatformHarness::Options options;
    options.width = 400;
    options.height = 300;
    test_support::PlatformHarness harness(options);
    test_support::InputRecorder recorder(harness.stage());
    // In this mode single touches are reported as touchBegin, touchMove and touchEnd events.
    platform::Multitouch::setInputMode(platform::MultitouchInputMode::TOUCH_POINT);
    TouchScript script = TouchScript::parse(
        "0 5 down 10 20\n"
        "0 6 down -40 900\n"
        "2 5 move 30 40\n"
        "3 5 up 30 40\n");
    using Lines = std::vector<std::string>;
    // Finger 5 of the script appears as touch 2 and finger 6 as touch 3, and only the first finger
    // down also gives mouse events. The point (-40,900) is moved to the nearest point of the
    // stage, (0,300). Frame 1 has no touches and so no events.
    const Lines expected[] = {
        {"touchBegin#2@(10,20)", "mouseDown@(10,20)", "touchBegin#3@(0,300)"},
        {},
        {"touchMove#2@(30,40)", "mouseMove@(30,40)"},
    };
    for (std::uint64_t frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        recorder.clear();
        // Feeding only queues the touches; the step after it delivers them, so the order of the
        // two calls matters.
        script.feed(frame, 400, 300);
        harness.step();
        EXPECT_EQ(recorder.summary(), expected[frame]);
    }
    // A frame skipped over is not fed late; touches added for later frames are.
    script.add({5, 6, Phase::Up, 1, 1});
    // The release of finger 5 stands at frame 3, which was never fed, so jumping to frame 5 gives
    // only the touch added for finger 6. It still goes by the number 3 it got in frame 0.
    recorder.clear();
    script.feed(5, 400, 300);
    harness.step();
    EXPECT_EQ(recorder.summary(), (Lines{"touchEnd#3@(1,1)"}));
}

}  // namespace
