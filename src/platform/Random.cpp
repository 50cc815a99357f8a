/*
 * Keeps the engine, the seed it was given and a draw counter in one function-local static, so
 * seeding resets all three together and uniform() advances the engine and the counter in step.
 */
#include "platform/Random.h"

#include <random>

namespace platform {

namespace {

constexpr std::uint64_t DEFAULT_SEED = 1;

struct RandomState {
    std::mt19937_64 engine{DEFAULT_SEED};
    std::uint64_t seed = DEFAULT_SEED;
    std::uint64_t draws = 0;
};

RandomState& state() {
    static RandomState instance;
    return instance;
}

}  // namespace

void Random::seed(std::uint64_t value) {
    RandomState& s = state();
    s.engine.seed(value);
    s.seed = value;
    s.draws = 0;
}

void Random::seedFromEntropy() {
    std::random_device device;
    const std::uint64_t high = device();
    const std::uint64_t low = device();
    // Two 32-bit words fill the seed: 1 and 2 give 0x100000002. Going through seed() records it
    // for currentSeed().
    seed((high << 32) ^ low);
}

std::uint64_t Random::currentSeed() { return state().seed; }

double Random::uniform() {
    RandomState& s = state();
    ++s.draws;
    const std::uint64_t bits = s.engine() >> 11;  // top 53 bits
    return static_cast<double>(bits) * 0x1.0p-53;
}

std::uint64_t Random::drawCount() { return state().draws; }

}  // namespace platform
