// Text costs: laying a paragraph out in the built-in bitmap font (steady
// state, the layout's records and glyph image reused), rendering a line with
// the platform text renderer into a texture, and rebuilding a large tiled image.

#include "engine/core/Engine.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextField.h"
#include "engine/textures/Texture.h"
#include "platform/BitmapData.h"
#include "platform/Clock.h"
#include "platform/NativeStage.h"
#include "widgets/display/TiledImage.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// A hidden stage with a started engine whose context has arrived.
struct EngineOnStage {
    // Zero as the last setenv argument keeps a video driver the caller has already chosen. The
    // variable is set before the stage is made because SDL reads it when its video starts.
    EngineOnStage() {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::Clock::reset(platform::ClockMode::Virtual);
        platform::NativeStage::Options options;
        options.width = 256;
        options.height = 256;
        options.hidden = true;
        stage = std::make_unique<platform::NativeStage>(options);
        engineObject = std::make_shared<engine::Engine>(engine::RootClass::of<engine::Sprite>("Sprite"), stage.get());
        // The setup takes just this one step for the context to arrive, so each benchmark tests
        // context() before using the engine.
        stage->step();
    }
    ~EngineOnStage() { engineObject->dispose(); }

    // Declared before engineObject and so destroyed after it: the engine holds a raw pointer to
    // this stage.
    std::unique_ptr<platform::NativeStage> stage;
    std::shared_ptr<engine::Engine> engineObject;
};

const std::string PARAGRAPH =
    "Emitters send streams of coloured photons across the screen; the player moves, turns and resizes "
    "optical elements so that the photons reach receivers of the right colour in the right amount.";

void BM_BitmapFontLayout(benchmark::State& state) {
    EngineOnStage setup;
    if (!setup.engineObject->context()) {
        // SkipWithError only marks the run as failed; the return is what leaves the function.
        state.SkipWithError("no GPU context");
        return;
    }
    engine::BitmapFont font;
    engine::QuadBatch batch;
    // Registered below with 0 and 1, so the same layout is timed without and with auto-scaling.
    const bool autoScale = state.range(0) != 0;
    for (auto _ : state) {
        batch.reset();
        font.fillQuadBatch(batch, 160, 60, PARAGRAPH, -1, 0xffffff, "center", "center", autoScale);
        benchmark::DoNotOptimize(batch.numQuads());
    }
    // One item is one character of the paragraph, which makes the reported rate characters per
    // second.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(PARAGRAPH.size()));
}
BENCHMARK(BM_BitmapFontLayout)->Arg(0)->Arg(1);

void BM_NativeTextRedraw(benchmark::State& state) {
    EngineOnStage setup;
    if (!setup.engineObject->context()) {
        state.SkipWithError("no GPU context");
        return;
    }
    auto field = std::make_shared<engine::TextField>(240, 60, "", "Comfortaa", 16, 0xffffff);
    int n = 0;
    for (auto _ : state) {
        // The counter gives a new string each time ("Level 0", "Level 1"), so no iteration can
        // reuse the previous text.
        field->setText("Level " + std::to_string(n++));
        field->redraw();
    }
}
BENCHMARK(BM_NativeTextRedraw);

void BM_TiledImageRebuild(benchmark::State& state) {
    EngineOnStage setup;
    if (!setup.engineObject->context()) {
        state.SkipWithError("no GPU context");
        return;
    }
    auto image = std::make_shared<widgets::TiledImage>(
        engine::Texture::fromBitmapData(platform::BitmapData(8, 8, true, 0xFFFFFFFF), false));
    // The reference cast throws std::bad_cast if the root is not a Sprite; the setup asks for a
    // Sprite root.
    dynamic_cast<engine::Sprite&>(*setup.engineObject->root()).addChild(image);
    double width = 1000;
    for (auto _ : state) {
        // Starting from 1000, the widths run 1001, 1000, 1001, so setSize always sees a change. At
        // 8 pixels a tile, 1000 x 480 takes 7,500 tiles.
        width = width == 1000 ? 1001 : 1000;  // about 125 x 60 tiles
        image->setSize(width, 480);
        // Called directly because the loop never steps the stage.
        image->validate();
        benchmark::DoNotOptimize(image->batch()->numQuads());
    }
}
BENCHMARK(BM_TiledImageRebuild);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
