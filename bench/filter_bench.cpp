// Frame costs of flattening and filters: a sprite of many small quads drawn
// live (every quad transformed and copied into the batch each frame) or
// flattened (one cached batch replayed), and a glowing object drawn through
// its blur passes or from the filter's cache.

#include "engine/core/Engine.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/filters/BlurFilter.h"
#include "platform/Clock.h"
#include "platform/NativeStage.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int WIDTH = 512;
constexpr int HEIGHT = 384;

// A hidden stage with an engine whose context has arrived.
struct Scene {
    Scene() {
        platform::Clock::reset(platform::ClockMode::Virtual);
        platform::NativeStage::Options options;
        options.width = WIDTH;
        options.height = HEIGHT;
        options.hidden = true;
        stage = std::make_unique<platform::NativeStage>(options);
        engineObject = std::make_shared<engine::Engine>(engine::RootClass::of<engine::Sprite>("Sprite"), stage.get());
        stage->step();
    }
    ~Scene() { engineObject->dispose(); }
    [[nodiscard]] engine::Sprite* root() const { return dynamic_cast<engine::Sprite*>(engineObject->root().get()); }

    std::unique_ptr<platform::NativeStage> stage;
    std::shared_ptr<engine::Engine> engineObject;
};

void BM_SpriteLiveOrFlattened(benchmark::State& state) {
    Scene scene;
    if (!scene.engineObject->context()) {
        state.SkipWithError("no GPU context");
        return;
    }
    auto sprite = std::make_shared<engine::Sprite>();
    for (int i = 0; i < 4000; ++i) {
        auto quad = std::make_shared<engine::Quad>(8, 8, 0x102030u * static_cast<unsigned>(i % 7 + 1));
        quad->setX((i * 13) % (WIDTH - 8));
        quad->setY((i * 29) % (HEIGHT - 8));
        quad->setRotation(0.01 * i);
        sprite->addChild(quad);
    }
    scene.root()->addChild(sprite);
    if (state.range(0) != 0) sprite->flatten();
    scene.engineObject->render();  // programs registered, cache compiled: not measured
    for (auto _ : state) scene.engineObject->render();
}
BENCHMARK(BM_SpriteLiveOrFlattened)->ArgName("flattened")->Arg(0)->Arg(1);

void BM_GlowLiveOrCached(benchmark::State& state) {
    Scene scene;
    if (!scene.engineObject->context()) {
        state.SkipWithError("no GPU context");
        return;
    }
    auto quad = std::make_shared<engine::Quad>(200, 100, 0x3366CC);
    quad->setX(100);
    quad->setY(100);
    auto glow = engine::BlurFilter::createGlow(0xFFFF00, 1.0, 2.0);
    quad->setFilter(glow);
    scene.root()->addChild(quad);
    if (state.range(0) != 0) glow->cache();
    scene.engineObject->render();  // programs registered, cache built: not measured
    for (auto _ : state) scene.engineObject->render();
    glow->dispose();
}
BENCHMARK(BM_GlowLiveOrCached)->ArgName("cached")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
