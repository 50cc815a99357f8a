#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A scripted list of finger events for headless runs: one touch per line,
// "FRAME FINGER PHASE X Y" with PHASE down, move or up, X and Y in native
// stage pixels; blank lines and text from '#' on are ignored. Frames count
// from 0 (the first frame of the run) and must not go down from one line to
// the next. The events of a frame are given to the platform's event queue, in
// file order, before that frame is stepped, so they are read at its start.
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
        std::int64_t finger = 0;
        Phase phase = Phase::Down;
        double x = 0;
        double y = 0;
    };

    TouchScript() = default;
    // std::invalid_argument "line N: ..." for a malformed line or a frame
    // with more than MAX_TOUCHES_PER_FRAME touches.
    [[nodiscard]] static TouchScript parse(std::string_view text);
    // Reads and parses a regular file of at most MAX_FILE_BYTES (a folder or
    // a FIFO is refused without being opened); std::invalid_argument starting
    // with the path when it cannot be read or parsed.
    [[nodiscard]] static TouchScript load(const std::string& path);

    // Pushes the touches of that frame (EventInjector).
    void feed(std::uint64_t frame);

    [[nodiscard]] const std::vector<Touch>& touches() const { return mTouches; }

private:
    std::vector<Touch> mTouches;
    std::size_t mNext = 0;  // first touch not yet fed
};

}  // namespace platform
