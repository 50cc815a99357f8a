// The whole program on the heaviest level: the entry object on a hidden
// 1024x768 stage with the virtual clock, level 156 (four emitters) loaded
// through the level manager once the UI exists, then 600 frames. Each frame is
// one native frame: the touches, the game step (handles, views, world,
// trails), the engine's frame and the render, finished on the GPU (headless
// drivers finish before the swap).
//
// Also the wall time from the entry object's construction to the first frame
// the engine presents, less nothing: on the virtual clock the fixed start-up
// delays (music 1000 ms, engine 2000 ms) cost no wall time, so the figure is
// the program's own start-up work.
//
// Run headless with SDL_VIDEODRIVER=offscreen. The last line reads
// "frame-ms X": the median frame.
#include "EngineRoot.h"
#include "Main.h"
#include "game/Space.h"
#include "game/levelpacks/LevelMan.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/NativeStage.h"
#include "platform/Random.h"
#include "platform/SharedObject.h"
#include "ui/menus/title/TitleMenu.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr int LEVEL = 156;
constexpr int WARM_UP_FRAMES = 60;
constexpr int FRAMES = 600;

double gFrameMs = 0;
double gFirstFrameMs = 0;
std::size_t gPhotons = 0;

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_GameFrame(benchmark::State& state) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::filesystem::path store = std::filesystem::temp_directory_path() / "lumiva-game-bench";
    std::filesystem::create_directories(store);
    platform::SharedObject::setDirectory(store);
    platform::Clock::reset(platform::ClockMode::Virtual);
    platform::Random::seed(1);
    platform::NativeStage::Options options;
    options.hidden = true;
    std::vector<double> frames;
    {
        platform::NativeStage stage(options);
        platform::Input input(stage);
        bool presented = false;
        auto onPresent = stage.addBeforePresent([&] { presented = true; });
        const auto launch = std::chrono::steady_clock::now();
        Main main(stage);
        while (!presented) stage.step();
        gFirstFrameMs = msSince(launch);
        if (ui::TitleMenu::INSTANCE != nullptr) ui::TitleMenu::INSTANCE->hideImmidiately();
        game::LevelMan::INSTANCE->loadLevel(LEVEL);
        for (int i = 0; i < WARM_UP_FRAMES; ++i) stage.step();
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            stage.step();
            frames.push_back(msSince(start));
        }
        gPhotons = game::Space::INSTANCE->photons().size();
        stage.removeBeforePresent(onPresent);
    }
    platform::Audio::setBackend(nullptr);
    std::sort(frames.begin(), frames.end());
    gFrameMs = frames.empty() ? 0 : frames[frames.size() / 2];
    state.counters["frame-ms"] = gFrameMs;
    std::error_code ignored;
    std::filesystem::remove_all(store, ignored);
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond)->Iterations(FRAMES);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("first-frame-ms %.1f (launch to the first presented frame, start-up delays excluded) photons %zu\n",
                gFirstFrameMs, gPhotons);
    std::printf("frame-ms %.2f\n", gFrameMs);
    return 0;
}
