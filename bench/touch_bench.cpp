// Per-frame cost of touch processing: a frame in which several fingers and
// the hovering mouse all move over a wide tree of listening objects (hit
// tests for the hover, one pass, one event heard once per object).

#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"

#include "../tests/support/TestBox.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace engine;

void BM_TouchFrame(benchmark::State& state) {
    auto stage = std::make_shared<Stage>(1024, 768);
    auto layer = std::make_shared<Sprite>();
    stage->addChild(layer);
    long heard = 0;
    // What a button's listener does: ask whether the event concerns it.
    auto listener = makeListener([&heard](TouchEvent& event) {
        if (event.interactsWith(static_cast<DisplayObject*>(event.currentTarget()))) ++heard;
    });
    for (int i = 0; i < 500; ++i) {
        auto box = std::make_shared<lumiva_test::TestBox>(40, 40);
        box->setX((i * 37) % 1000);
        box->setY((i * 53) % 740);
        box->addEventListener(TouchEvent::TOUCH, listener);
        layer->addChild(box);
    }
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

}  // namespace

BENCHMARK_MAIN();
