#include "TouchScript.h"

#include "LevelRun.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace level_runner {

namespace {

template <typename T>
bool parseWhole(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool parseNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

}  // namespace

std::vector<TouchLine> parseTouchScript(const std::string& text, const std::string& name) {
    std::vector<TouchLine> touches;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string w; fields >> w;) words.push_back(w);
        if (words.empty()) continue;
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
        touches.push_back(touch);
    }
    return touches;
}

std::vector<TouchLine> readTouchScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError("cannot read the touch script " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return parseTouchScript(text.str(), path);
}

void writeTouchScript(const std::vector<TouchLine>& touches, std::ostream& out) {
    out << "# STEP FINGER PHASE X Y (stage pixels)\n";
    for (const TouchLine& t : touches) {
        const char* phase = t.phase == TouchLine::Phase::Down ? "down" : t.phase == TouchLine::Phase::Move ? "move" : "up";
        out << t.step << " " << t.finger << " " << phase << " " << std::setprecision(17) << t.x << " " << t.y << "\n";
    }
}

}  // namespace level_runner
