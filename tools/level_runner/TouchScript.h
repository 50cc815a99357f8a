#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace level_runner {

// One touch of a touch script: at engine frame `step` (1 = the first frame
// of the run), finger `finger` goes down, moves or goes up at (x, y) stage
// pixels.
struct TouchLine {
    enum class Phase { Down, Move, Up };
    int step = 1;
    std::int64_t finger = 0;
    Phase phase = Phase::Down;
    double x = 0;
    double y = 0;
};

// Reads a touch script: one touch per line, "STEP FINGER PHASE X Y" with
// PHASE one of down, move, up; '#' starts a comment, blank lines are
// skipped. InputError naming the line for a malformed one, or for a step with
// more touches than the event queue takes (platform::TouchScript's limit). A
// file that is not a regular one (a folder, a FIFO) or over
// platform::TouchScript::MAX_FILE_BYTES is refused unread.
[[nodiscard]] std::vector<TouchLine> parseTouchScript(const std::string& text, const std::string& name);
[[nodiscard]] std::vector<TouchLine> readTouchScript(const std::string& path);
void writeTouchScript(const std::vector<TouchLine>& touches, std::ostream& out);

}  // namespace level_runner
