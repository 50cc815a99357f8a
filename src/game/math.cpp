/*
 * Serves cheap jitter values from one table behind a shared cursor: a request fills the table only
 * when nothing has yet, while reset() redraws it in any case and rewinds the cursor.
 */
#include "game/math.h"

#include "platform/Random.h"

namespace game {

std::array<double, math::maxRandom> math::randomValues{};
int math::randomCount = 0;
bool math::filled = false;

void math::init() {
    for (int i = 0; i < maxRandom; ++i) randomValues[static_cast<std::size_t>(i)] = platform::Random::uniform();
    filled = true;
}

void math::reset() {
    init();
    randomCount = 0;
}

double math::pseudoRandom() {
    if (!filled) init();
    randomCount += 1;
    if (randomCount >= maxRandom) randomCount = 0;
    return randomValues[static_cast<std::size_t>(randomCount)];
}

}  // namespace game
