/*
 * Reads touch lines from text, writes them back and hands them to EventInjector frame by frame.
 * parse splits and converts each line, then passes the touch to add, which enforces frame order
 * and the per-frame limit for parsed and directly added touches alike. Errors travel up as
 * std::invalid_argument, gaining the line number in parse and the path in load. feed depends on
 * the order add keeps: it moves a single cursor forward through the list and never back.
 */
#include "platform/TouchScript.h"

#include "platform/EventInjector.h"
#include "platform/RegularFile.h"
#include "platform/TextExcerpt.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <system_error>

namespace platform {

namespace {

// The phases as the script names them, by Phase.
constexpr std::array<std::string_view, 3> PHASE_NAMES = {"down", "move", "up"};
// parse and write cast between an index in this array and a Phase, so the names must also stay in
// the enum's order, which this size check can't see.
static_assert(PHASE_NAMES.size() == static_cast<std::size_t>(TouchScript::Phase::Up) + 1);
constexpr const char* EXPECTED = " (expected FRAME FINGER down|move|up X Y)";

// The results are views into the caller's text and last only as long as it does. Counting '\r' as
// a blank lets files with CRLF line ends parse.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> result;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) result.push_back(line.substr(start, i - start));
    }
    return result;
}

// from_chars stops at the first character it can't use, so the end test is what refuses "12x". It
// also takes no leading '+' and reports a value out of T's range as an error.
template <typename T>
bool parseWhole(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Without a precision, to_chars writes the fewest digits that from_chars reads back to the same
// double, so 0.1 stays "0.1"; 32 characters are enough for any double.
std::string shortest(double value) {
    std::array<char, 32> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? std::string(text.data(), end) : std::string("0");
}

}  // namespace

TouchScript TouchScript::parse(std::string_view text) {
    TouchScript script;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    // start may equal the size: after "a\n" (size 2) it is 2, which gives one last empty line, and
    // then 3, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> w = words(line);
        if (w.empty()) continue;
        // Always throws, so the code after each check can rely on it, such as w[0] to w[4]
        // existing once the field count has passed.
        const auto fail = [&](const std::string& why) {
            throw std::invalid_argument("line " + std::to_string(lineNumber) + ": " + why);
        };
        if (w.size() != 5) fail("has " + std::to_string(w.size()) + " fields, not 5" + EXPECTED);
        Touch touch;
        // frame is unsigned, so from_chars itself refuses "-1"; the signed finger needs its own
        // test below.
        if (!parseWhole(w[0], touch.frame))
            fail("bad frame '" + TextExcerpt::of(w[0]) + "', not a whole number from 0");
        if (!parseWhole(w[1], touch.finger) || touch.finger < 0)
            fail("bad finger '" + TextExcerpt::of(w[1]) + "', not a whole number from 0");
        const auto phase = std::find(PHASE_NAMES.begin(), PHASE_NAMES.end(), w[2]);
        if (phase == PHASE_NAMES.end()) fail("bad phase '" + TextExcerpt::of(w[2]) + "' (down, move or up)");
        touch.phase = static_cast<Phase>(phase - PHASE_NAMES.begin());
        // from_chars accepts "inf" and "nan" for a double, hence the extra finite test.
        if (!parseWhole(w[3], touch.x) || !std::isfinite(touch.x)) fail("bad x '" + TextExcerpt::of(w[3]) + "'");
        if (!parseWhole(w[4], touch.y) || !std::isfinite(touch.y)) fail("bad y '" + TextExcerpt::of(w[4]) + "'");
        // Only add is inside this try, so the messages thrown by fail above don't get a second
        // line prefix.
        try {
            script.add(touch);
        } catch (const std::invalid_argument& error) {
            fail(error.what());
        }
        if (end == text.size()) break;
    }
    return script;
}

TouchScript TouchScript::load(const std::string& path) {
    const std::string shown = TextExcerpt::of(path);
    const RegularFile::Result file = RegularFile::read(path, MAX_FILE_BYTES);
    switch (file.status) {
        case RegularFile::Status::Read:
            break;
        case RegularFile::Status::Missing:
            throw std::invalid_argument(shown + ": no such file");
        case RegularFile::Status::NotRegular:
            throw std::invalid_argument(shown + ": " + file.detail + ", not a touch script file");
        case RegularFile::Status::TooLarge:
        case RegularFile::Status::Unreadable:
            throw std::invalid_argument(shown + ": cannot be read (" + file.detail + ")");
    }
    try {
        return parse(file.bytes);
    } catch (const std::invalid_argument& error) {
        throw std::invalid_argument(shown + ": " + error.what());
    }
}

// Every check comes before the first change, so a refused touch leaves the script as it was.
void TouchScript::add(const Touch& touch) {
    if (touch.finger < 0) throw std::invalid_argument("finger " + std::to_string(touch.finger) + " is below 0");
    if (!std::isfinite(touch.x) || !std::isfinite(touch.y))
        throw std::invalid_argument("the point is not a pair of finite numbers");
    const bool sameFrame = !mTouches.empty() && touch.frame == mTouches.back().frame;
    if (!mTouches.empty() && touch.frame < mTouches.back().frame)
        throw std::invalid_argument("frame " + std::to_string(touch.frame) + " comes before the previous line's " +
                                    std::to_string(mTouches.back().frame));
    if (sameFrame && mInLastFrame >= MAX_TOUCHES_PER_FRAME)
        throw std::invalid_argument("frame " + std::to_string(touch.frame) + " has more than " +
                                    std::to_string(MAX_TOUCHES_PER_FRAME) +
                                    " touches, more than the event queue takes in one frame");
    mTouches.push_back(touch);
    // For touches in frames 0, 0, 3 the count goes 1, 2, 1; the limit test above reads it before
    // the new touch is counted.
    mInLastFrame = sameFrame ? mInLastFrame + 1 : 1;
}

// The heading starts with '#', so parse skips it when reading the text back.
void TouchScript::write(std::ostream& out) const {
    out << "# FRAME FINGER PHASE X Y (frames from 0, stage pixels)\n";
    for (const Touch& t : mTouches)
        out << t.frame << ' ' << t.finger << ' ' << PHASE_NAMES[static_cast<std::size_t>(t.phase)] << ' '
            << shortest(t.x) << ' ' << shortest(t.y) << '\n';
}

// Meant for rising frame numbers. With touches in frames 2, 5, 5 and nothing fed yet, feed(5)
// passes over the first, pushes the other two and leaves the cursor at the end; a later feed(2)
// pushes nothing.
void TouchScript::feed(std::uint64_t frame, double stageWidth, double stageHeight) {
    while (mNext < mTouches.size() && mTouches[mNext].frame <= frame) {
        const Touch& t = mTouches[mNext++];
        if (t.frame < frame) continue;
        const EventInjector::FingerAction action = t.phase == Phase::Down ? EventInjector::FingerAction::Down
                                                   : t.phase == Phase::Move ? EventInjector::FingerAction::Move
                                                                            : EventInjector::FingerAction::Up;
        // std::clamp needs its upper bound to be no lower than 0, so a negative stage size is
        // raised to 0. On a stage 800 wide, x 812.5 becomes 800 and -3 becomes 0.
        EventInjector::pushFinger(action, t.finger, std::clamp(t.x, 0.0, std::max(stageWidth, 0.0)),
                                  std::clamp(t.y, 0.0, std::max(stageHeight, 0.0)));
    }
}

}  // namespace platform
