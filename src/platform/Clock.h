#pragma once

#include <cstdint>

namespace platform {

enum class ClockMode {
    Real,     // wall time since the last reset (the game)
    Virtual,  // moves only when told: exactly 1000/60 ms per frame (tests, tools)
};

// The millisecond clock behind getTimer, the timers and the frame loop.
//
// Time is kept exactly as an integer count of ticks of 1/3 ms, so a frame of
// 1000/60 ms is exactly 50 ticks and virtual timelines never drift: after 3
// frames the clock reads 50 ms, after 60 frames 1000 ms. getTimer() truncates
// to whole milliseconds, so successive frames read 16, 33, 50, ...
class Clock {
public:
    static constexpr std::int64_t TICKS_PER_MS = 3;
    static constexpr std::int64_t TICKS_PER_FRAME = 50;  // 1000/60 ms
    static constexpr int FRAME_RATE = 60;                // frames per second

    Clock() = delete;

    // Sets the mode and moves the time back to zero.
    static void reset(ClockMode mode);
    [[nodiscard]] static ClockMode mode();

    // Virtual mode: the time moves by exactly one frame (1000/60 ms).
    // Real mode: nothing, the wall clock moves by itself.
    static void advanceFrame();
    // Virtual mode: the time moves by the given number of milliseconds
    // (rounded to the nearest tick; negative values are ignored).
    static void advanceMs(double milliseconds);

    // Exact time since the last reset in ticks of 1/3 ms.
    [[nodiscard]] static std::int64_t ticks();
    // Time since the last reset in milliseconds, with fractions.
    [[nodiscard]] static double milliseconds();
    // Whole milliseconds since the last reset, truncated.
    [[nodiscard]] static int getTimer();

    // A delay in milliseconds as ticks: rounded to the nearest tick; negative
    // and not-a-number delays count as 0.
    [[nodiscard]] static std::int64_t ticksFromMs(double milliseconds);
};

// The game's millisecond clock: whole milliseconds since start.
[[nodiscard]] int getTimer();

}  // namespace platform
