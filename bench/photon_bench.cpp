// Steps a photon world of about 10,000 live photons crossing 20 elements and
// reports the cost per photon per step. The last line printed is
// "ns/photon-step X" (the goal is X <= 100: one step of 10,000 photons in
// under a millisecond on one core).

#include "game/Photon.h"
#include "game/Space.h"
#include "game/math.h"
#include "game/optics/AbstractSegmOpt.h"
#include "game/optics/Emitter.h"
#include "game/optics/Receiver.h"
#include "platform/Random.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

namespace {

constexpr double PI = std::numbers::pi;

// A thin lens stand-in: every crossing photon is turned a little towards the
// segment's centre line and stepped past it, which is the work the real
// refracting elements do per photon.
class Bender : public game::AbstractSegmOpt {
public:
    Bender(double x, double y, double radius, double angle, double strength)
        : AbstractSegmOpt(x, y, radius, angle), strength(strength) {}
    void processPhoton(game::Photon& p) override {
        const int r = intersects(p);
        if (r == INTERSECTS_NONE) return;
        const double dx = p.x - x();
        const double dy = p.y - y();
        const double k = strength * std::sqrt(dx * dx + dy * dy) / radius();
        const double s = (p.x - A.x) * (p.x - A.x) + (p.y - A.y) * (p.y - A.y) >
                                 (p.x - B.x) * (p.x - B.x) + (p.y - B.y) * (p.y - B.y)
                             ? 1
                             : -1;
        p.setA(p.a() + r * (s * k));
        p.x += 2 * p.vx;
        p.y += 2 * p.vy;
        p.oldx = p.x;
        p.oldy = p.y;
    }
    [[nodiscard]] std::string toString() const override { return "Bender"; }
    double strength;
};

struct World {
    game::Space space;

    World() {
        platform::Random::seed(1);
        game::math::reset();
        space.init(1024, 768);
        // Four emitters on the left edge, shooting right (angle -pi/2 turns the
        // normal to +x), 11 photons a step each.
        for (int i = 0; i < 4; ++i) {
            space.addOpticPart(std::make_shared<game::Emitter>(4, 120 + 175 * i, 70, -PI / 2, 0.04, 4.0,
                                                               i % 2 ? game::Space::RED : game::Space::WHITE, 11));
        }
        // Eight vertical benders and eight transparent receivers across the beams.
        for (int i = 0; i < 8; ++i) {
            space.addOpticPart(std::make_shared<Bender>(180 + 100 * i, 140 + 70 * (i % 4) * 2, 90, PI / 2 + 0.05 * i,
                                                        i % 2 ? 0.01 : -0.01));
        }
        for (int i = 0; i < 8; ++i) {
            space.addOpticPart(std::make_shared<game::Receiver>(230 + 100 * i, 200 + 60 * (i % 4) * 2, 70,
                                                                game::Space::WHITE, 40, true));
        }
        for (int i = 0; i < 600; ++i) space.update();  // to a steady flow
    }
};

double gNanosecondsPerPhotonStep = 0;
std::uint64_t gLivePhotons = 0;

void BM_PhotonWorldStep(benchmark::State& state) {
    World world;
    std::uint64_t photonSteps = 0;
    std::chrono::steady_clock::duration elapsed{};
    for (auto _ : state) {
        const std::uint32_t live = world.space.photons().size();
        const auto start = std::chrono::steady_clock::now();
        world.space.update();
        elapsed += std::chrono::steady_clock::now() - start;
        photonSteps += live;
    }
    gLivePhotons = world.space.photons().size();
    gNanosecondsPerPhotonStep =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) /
        static_cast<double>(photonSteps);
    state.counters["photons"] = static_cast<double>(gLivePhotons);
    state.counters["ns/photon-step"] = gNanosecondsPerPhotonStep;
}
BENCHMARK(BM_PhotonWorldStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("live photons %llu\n", static_cast<unsigned long long>(gLivePhotons));
    std::printf("ns/photon-step %.1f\n", gNanosecondsPerPhotonStep);
    return 0;
}
