#pragma once

#include <array>

namespace game {

// The game's 160 levels in 11 packs: the table the level manager and the save
// record both follow (a record with another number of packs loses its
// progress).
struct LevelPacks {
    static constexpr int TOTAL_LEVEL_PACKS = 11;
    static constexpr int LEVELPACK_0_TOTAL_LEVELS = 18;
    static constexpr int LEVELPACK_1_TOTAL_LEVELS = 20;
    static constexpr int LEVELPACK_2_TOTAL_LEVELS = 17;
    static constexpr int LEVELPACK_3_TOTAL_LEVELS = 14;
    static constexpr int LEVELPACK_4_TOTAL_LEVELS = 14;
    static constexpr int LEVELPACK_5_TOTAL_LEVELS = 15;
    static constexpr int LEVELPACK_6_TOTAL_LEVELS = 16;
    static constexpr int LEVELPACK_7_TOTAL_LEVELS = 13;
    static constexpr int LEVELPACK_8_TOTAL_LEVELS = 12;
    static constexpr int LEVELPACK_9_TOTAL_LEVELS = 10;
    static constexpr int LEVELPACK_10_TOTAL_LEVELS = 11;
    // The same sizes indexed by pack.
    static constexpr std::array<int, TOTAL_LEVEL_PACKS> LEVELPACK_TOTAL_LEVELS = {
        LEVELPACK_0_TOTAL_LEVELS, LEVELPACK_1_TOTAL_LEVELS, LEVELPACK_2_TOTAL_LEVELS, LEVELPACK_3_TOTAL_LEVELS,
        LEVELPACK_4_TOTAL_LEVELS, LEVELPACK_5_TOTAL_LEVELS, LEVELPACK_6_TOTAL_LEVELS, LEVELPACK_7_TOTAL_LEVELS,
        LEVELPACK_8_TOTAL_LEVELS, LEVELPACK_9_TOTAL_LEVELS, LEVELPACK_10_TOTAL_LEVELS};
};

}  // namespace game
