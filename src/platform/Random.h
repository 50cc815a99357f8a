#pragma once

#include <cstdint>

namespace platform {

// The game's uniform random generator: every draw the game makes of
// "a uniform number in [0, 1)" comes from here, so a run repeats exactly under
// one seed.
//
// Algorithm (fixed, independent of the standard library's distributions):
// std::mt19937_64 seeded with seed(s); a draw takes the top 53 bits of one
// 64-bit output and scales them by 2^-53, giving a multiple of 2^-53 in
// [0, 1 - 2^-53]. It never returns 1.0.
class Random {
public:
    Random() = delete;

    static void seed(std::uint64_t value);
    // Seeds from the operating system's entropy (the game's normal start).
    static void seedFromEntropy();
    [[nodiscard]] static std::uint64_t currentSeed();

    // A uniform number in [0, 1).
    [[nodiscard]] static double uniform();

    // Number of draws since the last seed (for diagnostics and tests).
    [[nodiscard]] static std::uint64_t drawCount();
};

}  // namespace platform
