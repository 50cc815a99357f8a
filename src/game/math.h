#pragma once

// The random table lives in game/ rather than at the top of src/: src/ is an
// include directory, and a src/math.h would stand in for the C library's
// <math.h> in every file of the program.

#include <array>

namespace game {

// A table of 512 uniform numbers drawn once from the platform generator and
// handed out in a cycle, for per-photon jitter where a fresh draw is not
// needed (the emitter's stagger, the luminophore's scatter, the concentrating
// director's exit point). All users share one cursor.
class math {
public:
    math() = delete;

    // The next table entry: the first call after start returns entry 1, the
    // 512th entry 0, and the cycle repeats.
    [[nodiscard]] static double pseudoRandom();
    // x when x > 0, otherwise -x.
    [[nodiscard]] static double abs(double x) { return x > 0 ? x : -x; }

    // Refills the table from the platform generator (Random) and puts the
    // cursor back to the start. The table is otherwise filled on first use;
    // start-up and tests call this right after seeding so that a run repeats.
    static void reset();

private:
    static void init();

    static constexpr int maxRandom = 512;
    static std::array<double, maxRandom> randomValues;
    static int randomCount;  // index of the entry handed out last
    static bool filled;
};

}  // namespace game
