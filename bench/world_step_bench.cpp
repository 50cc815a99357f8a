// Steps a photon world like a played level, where photons end all over the
// list: four emitters shoot across a 1024x768 field into mirrors that send
// the beams up and down, past round black bodies and absorbing receivers, so
// photons of every age are absorbed or leave at an edge at every step: about
// 4,400 photons live, 24 end per step, anywhere in the older third of the
// list (as in the levels, where photon_bench's photons all leave at its
// front). The last line printed is "us/world-step X": the mean time of one
// world step.

#include "game/Space.h"
#include "game/math.h"
#include "game/optics/Emitter.h"
#include "game/optics/Mirror.h"
#include "game/optics/Receiver.h"
#include "game/optics/RoundBlackBody.h"
#include "platform/Random.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <numbers>

namespace {

constexpr double PI = std::numbers::pi;
constexpr std::uint32_t FLUX = 6;   // photons per emitter per step

struct World {
    game::Space space;

    World() {
        platform::Random::seed(1);
        game::math::reset();
        space.init(1024, 768);
        // Emitters on the left edge shooting right (angle -pi/2 turns the
        // normal to +x), slow enough for photons to live a few hundred steps.
        for (int i = 0; i < 4; ++i) {
            space.addOpticPart(std::make_shared<game::Emitter>(4, 110 + 180 * i, 60, -PI / 2, 0.06, 4.0,
                                                               i % 2 ? game::Space::RED : game::Space::WHITE, FLUX));
        }
        // Tilted mirrors fan the beams up and down; black bodies and receivers
        // across their paths take photons out at every distance.
        for (int i = 0; i < 6; ++i) {
            space.addOpticPart(std::make_shared<game::Mirror>(260 + 130 * i, 130 + 100 * (i % 5), 70,
                                                              PI / 2 + (i % 2 ? 0.5 : -0.5)));
        }
        for (int i = 0; i < 5; ++i) {
            space.addOpticPart(std::make_shared<game::RoundBlackBody>(330 + 150 * i, 60 + 150 * i, 22));
            space.addOpticPart(std::make_shared<game::Receiver>(400 + 130 * i, 700 - 140 * i, 35,
                                                                game::Space::RED, 20, false, false));
        }
        for (int i = 0; i < 900; ++i) space.update();  // to a steady flow
    }
};

double gMicrosecondsPerStep = 0;
double gEndingPerStep = 0;
std::uint64_t gLivePhotons = 0;

void BM_WorldStepWithPhotonsEnding(benchmark::State& state) {
    World world;
    std::uint64_t steps = 0;
    std::uint64_t ended = 0;
    std::chrono::steady_clock::duration elapsed{};
    for (auto _ : state) {
        const std::uint32_t before = world.space.photons().size();
        const auto start = std::chrono::steady_clock::now();
        world.space.update();
        elapsed += std::chrono::steady_clock::now() - start;
        ended += before + 4 * FLUX - world.space.photons().size();
        ++steps;
    }
    gLivePhotons = world.space.photons().size();
    gMicrosecondsPerStep =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / 1000.0 /
        static_cast<double>(steps);
    gEndingPerStep = static_cast<double>(ended) / static_cast<double>(steps);
    state.counters["photons"] = static_cast<double>(gLivePhotons);
    state.counters["ending/step"] = gEndingPerStep;
    state.counters["us/world-step"] = gMicrosecondsPerStep;
}
BENCHMARK(BM_WorldStepWithPhotonsEnding)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("live photons %llu, ending per step %.1f\n", static_cast<unsigned long long>(gLivePhotons),
                gEndingPerStep);
    std::printf("us/world-step %.2f\n", gMicrosecondsPerStep);
    return 0;
}
