// The first frame of a scene with one image, after the GPU context exists:
// the texture upload, the batch programs' registration, the one program the
// frame uses, the batch's buffers, the draw and a finished frame (glFinish).
// Context creation itself is left out. Each iteration makes a new window,
// context and engine, so every first frame starts from nothing.
//
// Run headless with SDL_VIDEODRIVER=offscreen. The last line reads
// "first frame ms X cpu_ms Y": the medians of the iterations' wall time and
// main-thread CPU time (the latter moves less on a busy machine).

#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/textures/Texture.h"
#include "platform/BitmapData.h"
#include "platform/Clock.h"
#include "platform/NativeStage.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

std::vector<double> gFirstFrameMs;
std::vector<double> gFirstFrameCpuMs;

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void finishFrame() {
    using FinishFunction = void (*)();
    static const auto finish = reinterpret_cast<FinishFunction>(SDL_GL_GetProcAddress("glFinish"));
    if (finish) finish();
}

void BM_FirstFrameOneImage(benchmark::State& state) {
    platform::Clock::reset(platform::ClockMode::Virtual);
    for (auto _ : state) {
        platform::NativeStage::Options options;
        options.width = 256;
        options.height = 256;
        options.hidden = true;
        platform::NativeStage stage(options);
        auto engineObject =
            std::make_shared<engine::Engine>(engine::RootClass::of<engine::Sprite>("Sprite"), &stage);
        stage.step();  // the GPU context arrives
        if (!engineObject->context()) {
            state.SkipWithError("no GPU context");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuSeconds();
        auto texture = engine::Texture::fromBitmapData(platform::BitmapData(32, 32, true, 0xff80c0ff), false);
        auto image = std::make_shared<engine::Image>(texture);
        dynamic_cast<engine::Sprite*>(engineObject->root().get())->addChild(image);
        engineObject->render();
        finishFrame();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        gFirstFrameMs.push_back(seconds * 1e3);
        gFirstFrameCpuMs.push_back((threadCpuSeconds() - cpuStart) * 1e3);
        engineObject->dispose();
    }
}

}  // namespace

BENCHMARK(BM_FirstFrameOneImage)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gFirstFrameMs.empty()) return 1;
    std::printf("first frame ms %.1f cpu_ms %.1f\n", median(gFirstFrameMs), median(gFirstFrameCpuMs));
    return 0;
}
