/*
 * Turns touch script text into a list of touches and writes such a list back as text. Reading
 * loads the whole file under a size limit, then parses it with the path as the name used in
 * messages. Each line is checked in full before its touch is added, so a caller gets the complete
 * script or an exception, not a part. Touches keep the order of their lines and are not sorted by
 * step.
 */
#include "TouchScript.h"

#include "LevelRun.h"

#include "platform/RegularFile.h"
#include "platform/TouchScript.h"

#include <charconv>
#include <cmath>
#include <iomanip>
#include <map>
#include <ostream>
#include <sstream>

namespace level_runner {

namespace {

// from_chars skips no spaces and takes no leading plus sign. Requiring that it stopped at the end
// refuses "12a", and a number too large for T comes back as an error instead of wrapping.
template <typename T>
bool parseWhole(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// from_chars also accepts "inf" and "nan" for a double, hence the extra test for a finite value.
bool parseNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

}  // namespace

std::vector<TouchLine> parseTouchScript(const std::string& text, const std::string& name) {
    std::vector<TouchLine> touches;
    std::map<int, std::size_t> perStep;  // touches of each step: lines need not come in step order
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number in a message matches the line in the
        // file.
        ++number;
        // Cutting at the '#' leaves "5 0 down 10 20 # tap" with its five fields.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string w; fields >> w;) words.push_back(w);
        if (words.empty()) continue;
        // Every call throws, so the code after a failed check can rely on it having held; the
        // field count comes first because words[0] to words[4] are read unchecked below.
        auto fail = [&](const std::string& why) {
            throw InputError(name + " line " + std::to_string(number) + ": " + why +
                             " (expected STEP FINGER down|move|up X Y)");
        };
        if (words.size() != 5) fail("needs 5 fields, has " + std::to_string(words.size()));
        TouchLine touch;
        if (!parseWhole(words[0], touch.step) || touch.step < 1) fail("the step must be a whole number from 1");
        if (!parseWhole(words[1], touch.finger) || touch.finger < 0) fail("the finger must be a whole number from 0");
        if (words[2] == "down") {
            touch.phase = TouchLine::Phase::Down;
        } else if (words[2] == "move") {
            touch.phase = TouchLine::Phase::Move;
        } else if (words[2] == "up") {
            touch.phase = TouchLine::Phase::Up;
        } else {
            fail("unknown phase \"" + words[2] + "\"");
        }
        if (!parseNumber(words[3], touch.x) || !parseNumber(words[4], touch.y)) fail("X and Y must be numbers");
        // A step's count starts at zero and includes this touch, so exactly the maximum passes and
        // the next one is refused.
        if (++perStep[touch.step] > platform::TouchScript::MAX_TOUCHES_PER_FRAME) {
            throw InputError(name + " line " + std::to_string(number) + ": step " + std::to_string(touch.step) +
                             " has more than " + std::to_string(platform::TouchScript::MAX_TOUCHES_PER_FRAME) +
                             " touches, more than the event queue takes in one step");
        }
        touches.push_back(touch);
    }
    return touches;
}

std::vector<TouchLine> readTouchScript(const std::string& path) {
    // A folder or a FIFO is refused without being opened (a FIFO would block).
    const platform::RegularFile::Result file = platform::RegularFile::read(path, platform::TouchScript::MAX_FILE_BYTES);
    // Only Read goes on to the parser; every other status ends in an InputError that names the
    // path.
    switch (file.status) {
        case platform::RegularFile::Status::Read:
            break;
        case platform::RegularFile::Status::Missing:
            throw InputError("cannot read the touch script " + path + ": no such file");
        case platform::RegularFile::Status::NotRegular:
            throw InputError("cannot read the touch script " + path + ": " + file.detail + ", not a file");
        case platform::RegularFile::Status::TooLarge:
        case platform::RegularFile::Status::Unreadable:
            throw InputError("cannot read the touch script " + path + ": " + file.detail);
    }
    return parseTouchScript(file.bytes, path);
}

void writeTouchScript(const std::vector<TouchLine>& touches, std::ostream& out) {
    out << "# STEP FINGER PHASE X Y (stage pixels)\n";
    for (const TouchLine& t : touches) {
        const char* phase = t.phase == TouchLine::Phase::Down ? "down" : t.phase == TouchLine::Phase::Move ? "move" : "up";
        // 17 significant digits bring any double back exactly when parsed: 0.1 is written as
        // 0.10000000000000001. The precision stays set on the caller's stream afterwards.
        out << t.step << " " << t.finger << " " << phase << " " << std::setprecision(17) << t.x << " " << t.y << "\n";
    }
}

}  // namespace level_runner
