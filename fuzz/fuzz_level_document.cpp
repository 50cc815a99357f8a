// Level documents (and solutions' JSON) through the game's own loader.
#include "game/GameServices.h"
#include "game/Space.h"
#include "game/levelpacks/LevelMan.h"
#include "game/math.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/TimerQueue.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static game::Space* space = [] {
        platform::Clock::reset(platform::ClockMode::Virtual);
        platform::Random::seed(1);
        game::math::reset();
        game::GameServices::clear();
        static game::Space instance;
        instance.init(1024, 768);
        return &instance;
    }();
    try {
        game::LevelMan::loadFromString(std::string(reinterpret_cast<const char*>(data), size));
        // A few steps of the loaded world: what the values do, not only how they read.
        for (int step = 0; step < 3; ++step) space->update();
    } catch (const std::exception&) {
        // A refused document is the expected outcome; crashes and sanitizer reports are the findings.
    }
    space->reset();
    platform::TimerQueue::clear();
    return 0;
}
