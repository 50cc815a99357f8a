// Touch processing.
//
// BM_TouchFrame: the per-frame cost of a frame in which several fingers and
// the hovering mouse all move over a wide tree of listening objects (hit
// tests for the hover, one pass, one event heard once per object).
//
// BM_TouchBurst: N fingers go down in one frame and lift in the next, the
// whole way a touch script's fingers go: SDL's event queue, the platform's
// Input (touch ids, the finger table), the engine's touch processor (passes,
// hit tests, tap counting) and the listeners of 500 objects. Nothing is
// drawn. The cost per touch must stay flat from 1,000 to 60,000 fingers (the
// touch script's limit for one frame); a cost that grows with N would make a
// burst of 60,000 take minutes.
//
// Run headless with SDL_VIDEODRIVER=offscreen. The last line reads
// "touch burst ns per touch: 1000 A 4000 B 16000 C 60000 D cpu_ns ...": the
// medians over the iterations at each N of the wall time and of the main
// thread's CPU time (which moves less on a busy machine) per touch.

#include "engine/core/Engine.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"
#include "platform/Clock.h"
#include "platform/EventInjector.h"
#include "platform/Input.h"
#include "platform/Mouse.h"
#include "platform/NativeStage.h"

#include "../tests/support/TestBox.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace engine;

// Layers 500 listening boxes over a 1024 x 768 area (what a button's
// listener does: ask whether the event concerns it); `heard` counts.
void addListeningBoxes(Sprite& layer, long& heard) {
    auto listener = makeListener([&heard](TouchEvent& event) {
        if (event.interactsWith(static_cast<DisplayObject*>(event.currentTarget()))) ++heard;
    });
    for (int i = 0; i < 500; ++i) {
        auto box = std::make_shared<lumiva_test::TestBox>(40, 40);
        box->setX((i * 37) % 1000);
        box->setY((i * 53) % 740);
        box->addEventListener(TouchEvent::TOUCH, listener);
        layer.addChild(box);
    }
}

void BM_TouchFrame(benchmark::State& state) {
    auto stage = std::make_shared<Stage>(1024, 768);
    auto layer = std::make_shared<Sprite>();
    stage->addChild(layer);
    long heard = 0;
    addListeningBoxes(*layer, heard);
    TouchProcessor processor(*stage);
    const int fingers = static_cast<int>(state.range(0));
    for (int f = 0; f < fingers; ++f) processor.enqueue(2 + f, TouchPhase::BEGAN, 50.0 + 90 * f, 300);
    processor.advanceTime(1.0 / 60.0);

    double step = 0.0;
    for (auto _ : state) {
        step += 1.0;
        const double dx = static_cast<double>(static_cast<long>(step) % 200);
        for (int f = 0; f < fingers; ++f) processor.enqueue(2 + f, TouchPhase::MOVED, 50.0 + 90 * f + dx, 300);
        processor.enqueue(0, TouchPhase::HOVER, 100 + dx * 4, 200);
        processor.advanceTime(1.0 / 60.0);
    }
    benchmark::DoNotOptimize(heard);
}
BENCHMARK(BM_TouchFrame)->Arg(1)->Arg(10);

// Nanoseconds per touch of each iteration, by burst size: wall and CPU time.
std::map<long, std::vector<double>> gNsPerTouch;
std::map<long, std::vector<double>> gCpuNsPerTouch;

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The native stage, its input and an engine whose frames the bench drives
// (no drawing), made once: a second native stage cannot exist.
struct BurstScene {
    std::unique_ptr<platform::NativeStage> stage;
    std::unique_ptr<platform::Input> input;
    std::shared_ptr<Engine> engine;
    long heard = 0;
    long began = 0;  // touches the stage heard begin

    BurstScene() {
        platform::Clock::reset(platform::ClockMode::Virtual);
        // A phone: every finger is a touch of its own.
        Engine::setMultitouchEnabled(true);
        platform::Mouse::setSupportsCursor(false);
        platform::NativeStage::Options options;
        options.width = 1024;
        options.height = 768;
        options.hidden = true;
        stage = std::make_unique<platform::NativeStage>(options);
        input = std::make_unique<platform::Input>(*stage);
        engine = std::make_shared<Engine>(RootClass::of<Sprite>("Sprite"), stage.get());
        for (int frame = 0; frame < 10 && !engine->root(); ++frame) stage->step();
        if (!engine->root()) return;
        engine->start();
        engine->setShareContext(true);
        addListeningBoxes(*dynamic_cast<Sprite*>(engine->root().get()), heard);
        engine->stage()->addEventListener(TouchEvent::TOUCH, makeListener([this](TouchEvent& event) {
                                              for (const auto& touch : event.touches())
                                                  if (touch->phaseKind() == TouchPhase::Kind::Began) ++began;
                                          }));
    }
    ~BurstScene() {
        if (engine) engine->dispose();
        engine.reset();
        input.reset();
        stage.reset();
    }

    // One frame: the native events, then the engine's touches and listeners.
    void frame() {
        stage->step();
        engine->advanceTime(1.0 / platform::Clock::FRAME_RATE);
    }
};

BurstScene& burstScene() {
    static BurstScene scene;
    return scene;
}

void BM_TouchBurst(benchmark::State& state) {
    BurstScene& scene = burstScene();
    if (!scene.engine->root()) {
        state.SkipWithError("no GPU context");
        return;
    }
    using Action = platform::EventInjector::FingerAction;
    const long fingers = state.range(0);
    const auto at = [](long f, double& x, double& y) {
        x = 2.0 + static_cast<double>((f * 37) % 1020);
        y = 2.0 + static_cast<double>((f * 53 + f / 1020) % 764);
    };
    for (auto _ : state) {
        scene.began = 0;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuSeconds();
        double x = 0;
        double y = 0;
        for (long f = 0; f < fingers; ++f) {
            at(f, x, y);
            platform::EventInjector::pushFinger(Action::Down, f, x, y);
        }
        scene.frame();
        for (long f = 0; f < fingers; ++f) {
            at(f, x, y);
            platform::EventInjector::pushFinger(Action::Up, f, x, y);
        }
        scene.frame();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpuSeconds = threadCpuSeconds() - cpuStart;
        state.SetIterationTime(seconds);
        if (scene.began != fingers || scene.input->fingerCount() != 0) {
            state.SkipWithError("the fingers did not all go down and up");
            return;
        }
        gNsPerTouch[fingers].push_back(seconds * 1e9 / static_cast<double>(2 * fingers));
        gCpuNsPerTouch[fingers].push_back(cpuSeconds * 1e9 / static_cast<double>(2 * fingers));
        // Past the multitap time, so every burst starts with no taps to count.
        scene.engine->advanceTime(1.0);
    }
    benchmark::DoNotOptimize(scene.heard);
}
BENCHMARK(BM_TouchBurst)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Arg(60000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("touch burst ns per touch:");
    for (const auto& [fingers, values] : gNsPerTouch) std::printf(" %ld %.0f", fingers, median(values));
    std::printf(" cpu_ns");
    for (const auto& [fingers, values] : gCpuNsPerTouch) std::printf(" %ld %.0f", fingers, median(values));
    std::printf("\n");
    return 0;
}
