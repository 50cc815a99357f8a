#include "platform/TouchScript.h"

#include "platform/EventInjector.h"
#include "platform/RegularFile.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace platform {

namespace {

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

template <typename T>
bool parseWhole(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

TouchScript TouchScript::parse(std::string_view text) {
    TouchScript script;
    std::size_t lineNumber = 0;
    std::size_t inFrame = 0;  // touches of the last line's frame so far
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> w = words(line);
        if (w.empty()) continue;
        const auto fail = [&](const std::string& why) {
            throw std::invalid_argument("line " + std::to_string(lineNumber) + ": " + why);
        };
        if (w.size() != 5) fail("expected FRAME FINGER PHASE X Y");
        Touch touch;
        if (!parseWhole(w[0], touch.frame)) fail("bad frame '" + std::string(w[0]) + "'");
        if (!parseWhole(w[1], touch.finger) || touch.finger < 0) fail("bad finger '" + std::string(w[1]) + "'");
        if (w[2] == "down") touch.phase = Phase::Down;
        else if (w[2] == "move") touch.phase = Phase::Move;
        else if (w[2] == "up") touch.phase = Phase::Up;
        else fail("bad phase '" + std::string(w[2]) + "' (down, move or up)");
        if (!parseWhole(w[3], touch.x) || !std::isfinite(touch.x)) fail("bad x '" + std::string(w[3]) + "'");
        if (!parseWhole(w[4], touch.y) || !std::isfinite(touch.y)) fail("bad y '" + std::string(w[4]) + "'");
        if (!script.mTouches.empty() && touch.frame < script.mTouches.back().frame)
            fail("frame " + std::to_string(touch.frame) + " comes before the previous line's");
        inFrame = !script.mTouches.empty() && touch.frame == script.mTouches.back().frame ? inFrame + 1 : 1;
        if (inFrame > MAX_TOUCHES_PER_FRAME)
            fail("frame " + std::to_string(touch.frame) + " has more than " + std::to_string(MAX_TOUCHES_PER_FRAME) +
                 " touches, more than the event queue takes in one frame");
        script.mTouches.push_back(touch);
        if (end == text.size()) break;
    }
    return script;
}

TouchScript TouchScript::load(const std::string& path) {
    const RegularFile::Result file = RegularFile::read(path, MAX_FILE_BYTES);
    switch (file.status) {
        case RegularFile::Status::Read:
            break;
        case RegularFile::Status::Missing:
            throw std::invalid_argument(path + ": no such file");
        case RegularFile::Status::NotRegular:
            throw std::invalid_argument(path + ": " + file.detail + ", not a touch script file");
        case RegularFile::Status::TooLarge:
        case RegularFile::Status::Unreadable:
            throw std::invalid_argument(path + ": cannot be read (" + file.detail + ")");
    }
    try {
        return parse(file.bytes);
    } catch (const std::invalid_argument& error) {
        throw std::invalid_argument(path + ": " + error.what());
    }
}

void TouchScript::feed(std::uint64_t frame) {
    while (mNext < mTouches.size() && mTouches[mNext].frame <= frame) {
        const Touch& t = mTouches[mNext++];
        if (t.frame < frame) continue;
        const EventInjector::FingerAction action = t.phase == Phase::Down ? EventInjector::FingerAction::Down
                                                   : t.phase == Phase::Move ? EventInjector::FingerAction::Move
                                                                            : EventInjector::FingerAction::Up;
        EventInjector::pushFinger(action, t.finger, t.x, t.y);
    }
}

}  // namespace platform
