// Per-frame costs of the display tree and the animation: the stage's
// enter-frame broadcast to registered objects, a touch-style hit test through
// a wide tree, and a juggler full of running tweens.

#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "platform/NativeStage.h"

#include "../tests/support/TestBox.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace engine;

void BM_EnterFrameBroadcast(benchmark::State& state) {
    // The broadcast reaches the objects registered with the current engine's stage.
    platform::NativeStage::Options options;
    options.hidden = true;
    platform::NativeStage nativeStage(options);
    auto engineObject = std::make_shared<Engine>(RootClass::of<Sprite>("Sprite"), &nativeStage);
    const std::shared_ptr<Stage>& stage = engineObject->stage();
    auto layer = std::make_shared<Sprite>();
    stage->addChild(layer);
    // The listener captures this counter by reference, so it is declared first and outlives every
    // broadcast in the loop.
    long frames = 0;
    auto listener = makeListener([&frames] { ++frames; });
    for (int i = 0; i < state.range(0); ++i) {
        auto box = std::make_shared<lumiva_test::TestBox>(4, 4);
        layer->addChild(box);
        // Every fourth box registers the one shared listener: 25 of 100 boxes, or 500 of 2000. The
        // other boxes sit in the tree without a listener.
        if (i % 4 == 0) box->addEventListener(Event::ENTER_FRAME, listener);
    }
    // The stage is advanced directly, so no rendering enters the measured time.
    for (auto _ : state) stage->advanceTime(1.0 / 60.0);
    benchmark::DoNotOptimize(frames);
    // Runs while nativeStage is still alive, since the engine was built on a pointer to it.
    engineObject->dispose();
}
BENCHMARK(BM_EnterFrameBroadcast)->Arg(100)->Arg(2000);

void BM_HitTest(benchmark::State& state) {
    auto stage = std::make_shared<Stage>(1024, 768);
    for (int i = 0; i < state.range(0); ++i) {
        auto box = std::make_shared<lumiva_test::TestBox>(8, 8);
        // 37 shares no factor with 1000, nor 53 with 760, so positions spread over the stage
        // without an early repeat: box 100 lands at x 700, y 740.
        box->setX((i * 37) % 1000);
        box->setY((i * 53) % 760);
        box->setRotation(0.1 * i);
        stage->addChild(box);
    }
    for (auto _ : state) benchmark::DoNotOptimize(stage->hitTest(platform::Point(512, 384), true));
}
BENCHMARK(BM_HitTest)->Arg(100)->Arg(1000);

void BM_JugglerTweens(benchmark::State& state) {
    Juggler juggler;
    // Holds a reference to each tween target, so the boxes outlive the loop however the juggler
    // keeps them.
    std::vector<std::shared_ptr<lumiva_test::TestBox>> boxes;
    for (int i = 0; i < state.range(0); ++i) {
        auto box = std::make_shared<lumiva_test::TestBox>(4, 4);
        boxes.push_back(box);
        // One pass takes 2.0 / (1/60) = 120 iterations, so a longer run stays loaded only while
        // the tweens go on past their first pass.
        juggler.tween(box, 2.0, {{"x", 100.0}, {"alpha", 0.0}, {"repeatCount", 0}, {"reverse", true},
                                 {"transition", "easeInOutBack"}});
    }
    for (auto _ : state) juggler.advanceTime(1.0 / 60.0);
}
BENCHMARK(BM_JugglerTweens)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
