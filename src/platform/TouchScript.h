#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A scripted list of finger events, read by the headless game (--touches) and
// by level_runner, and written by level_runner's planner: one touch per line,
// "FRAME FINGER PHASE X Y" with PHASE down, move or up, X and Y in native
// stage pixels; blank lines and text from '#' on are ignored. Frames count
// from 0 (the first frame of the run) and must not go down from one line to
// the next, so a run feeds the script front to back. The events of a frame
// are given to the platform's event queue, in file order, before that frame
// is stepped, so they are read at its start.
class TouchScript {
public:
    // SDL's event queue holds 65535 events; the touches of one frame leave
    // the rest for the window system's own.
    static constexpr std::size_t MAX_TOUCHES_PER_FRAME = 60000;
    // Bytes of a script file: about three million touches.
    static constexpr std::size_t MAX_FILE_BYTES = 64 * 1024 * 1024;

    enum class Phase { Down, Move, Up };
    struct Touch {
        std::uint64_t frame = 0;
        std::int64_t finger = 0;  // any id from 0; the same id is the same finger
        Phase phase = Phase::Down;
        double x = 0;  // native stage pixels
        double y = 0;
    };

    TouchScript() = default;
    // std::invalid_argument "line N: ..." for a malformed line, a frame below
    // the previous line's, or a frame with more than MAX_TOUCHES_PER_FRAME
    // touches. A bad field is quoted as a TextExcerpt (at most 60 characters,
    // control bytes escaped).
    [[nodiscard]] static TouchScript parse(std::string_view text);
    // Reads and parses a regular file of at most MAX_FILE_BYTES (a folder or
    // a FIFO is refused without being opened); std::invalid_argument starting
    // with the path (as a TextExcerpt) when it cannot be read or parsed.
    [[nodiscard]] static TouchScript load(const std::string& path);

    // Appends one touch; std::invalid_argument (without a line number) for
    // what parse refuses: a negative finger, a coordinate that is not a
    // finite number, a frame below the last touch's or one frame too many.
    void add(const Touch& touch);
    // The script as text that parse reads back to the same touches.
    void write(std::ostream& out) const;

    // Pushes the touches of `frame` (EventInjector), skipping any of earlier
    // frames not fed yet. A touch screen reports nothing outside itself, so
    // each point is clamped to the stage of stageWidth × stageHeight pixels.
    // Touches added since, for this frame or later, are fed in their turn.
    void feed(std::uint64_t frame, double stageWidth, double stageHeight);

    [[nodiscard]] const std::vector<Touch>& touches() const { return mTouches; }
    [[nodiscard]] std::size_t size() const { return mTouches.size(); }
    [[nodiscard]] bool empty() const { return mTouches.empty(); }

private:
    std::vector<Touch> mTouches;  // in frame order
    std::size_t mInLastFrame = 0;  // touches of the last touch's frame
    std::size_t mNext = 0;         // first touch not yet fed
};

}  // namespace platform
