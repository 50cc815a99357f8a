// Sprite stress: N textured 32 px images moving and rotating, drawn headless
// for a fixed number of frames. First our engine (its own window and GPU
// context), then the same scene drawn by SDL's own OpenGL ES 2 renderer
// (SDL_RenderGeometry, one call per frame for all sprites, linear scaling)
// into a second hidden window of the same size, from the same PNG, in the
// same run.
//
// Only finished frames count: each side draws one untimed warm-up frame, and
// every timed frame ends with glFinish on that side's GL context, so neither
// side runs ahead of the software rasteriser. Each run reports wall time and
// main-thread CPU time per frame (counters wall_ms and cpu_ms). The last line
// compares the two: "images/s ours X peer Y ratio Z" (Z = X / Y).
//
// Run headless with SDL_VIDEODRIVER=offscreen. --sprites=N changes the
// sprite count (default 4000); the other flags go to Google Benchmark.

#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/textures/Texture.h"
#include "platform/BitmapData.h"
#include "platform/Clock.h"
#include "platform/ImageDecoder.h"
#include "platform/NativeStage.h"
#include "platform/TimerQueue.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int WIDTH = 1024;   // pixels
constexpr int HEIGHT = 768;
constexpr int FRAMES = 120;
int gNumSprites = 4000;  // --sprites=N

double gOursImagesPerSecond = 0.0;
double gPeerImagesPerSecond = 0.0;

// Waits until the GPU work of the current GL context is done.
void finishFrame() {
    using FinishFunction = void (*)();
    static const auto finish = reinterpret_cast<FinishFunction>(SDL_GL_GetProcAddress("glFinish"));
    if (finish) finish();
}

// Main-thread CPU time in seconds.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Times the benchmark loop's frames: wall and main-thread CPU milliseconds per
// frame, as counters of the run.
class FrameClock {
public:
    FrameClock() : mWallStart(std::chrono::steady_clock::now()), mCpuStart(threadCpuSeconds()) {}
    void report(benchmark::State& state) const {
        const double frames = static_cast<double>(state.iterations());
        if (frames <= 0) return;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - mWallStart).count();
        state.counters["wall_ms"] = wall * 1e3 / frames;
        state.counters["cpu_ms"] = (threadCpuSeconds() - mCpuStart) * 1e3 / frames;
    }

private:
    std::chrono::steady_clock::time_point mWallStart;
    double mCpuStart;
};

platform::BitmapData loadSpritePng() {
    const std::filesystem::path path = std::filesystem::path(__FILE__).parent_path() / "data" / "sprite.png";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return platform::ImageDecoder::decode(bytes, path.string());
}

// The same motion for both renderers: position and angle of sprite i at frame f.
struct Placement {
    double x, y, angle;
};
Placement place(int i, int frame) {
    const double t = frame / 60.0;
    return {std::fmod(i * 37.0 + t * (40 + i % 50), WIDTH), std::fmod(i * 53.0 + t * (30 + i % 70), HEIGHT),
            t * (1.0 + (i % 7) * 0.3)};
}

void BM_OurEngine(benchmark::State& state) {
    platform::Clock::reset(platform::ClockMode::Virtual);
    platform::NativeStage::Options options;
    options.width = WIDTH;
    options.height = HEIGHT;
    options.hidden = true;
    platform::NativeStage stage(options);
    auto engineObject = std::make_shared<engine::Engine>(engine::RootClass::of<engine::Sprite>("Sprite"), &stage);
    stage.step();  // the GPU context arrives
    if (!engineObject->context()) {
        state.SkipWithError("no GPU context");
        return;
    }
    // No mipmaps: the peer's texture has none either, and the sprites are drawn 1:1.
    auto texture = engine::Texture::fromBitmapData(loadSpritePng(), false);
    std::vector<std::shared_ptr<engine::Image>> images;
    auto* root = dynamic_cast<engine::Sprite*>(engineObject->root().get());
    for (int i = 0; i < gNumSprites; ++i) {
        auto image = std::make_shared<engine::Image>(texture);
        image->setPivotX(16);
        image->setPivotY(16);
        root->addChild(image);
        images.push_back(image);
    }
    int frame = 0;
    const auto drawFrame = [&] {
        for (int i = 0; i < gNumSprites; ++i) {
            const Placement p = place(i, frame);
            images[static_cast<std::size_t>(i)]->setX(p.x);
            images[static_cast<std::size_t>(i)]->setY(p.y);
            images[static_cast<std::size_t>(i)]->setRotation(std::remainder(p.angle, 2 * M_PI));
        }
        engineObject->render();
        finishFrame();
        ++frame;
    };
    drawFrame();  // warm-up: programs, buffers, first uploads
    const FrameClock clock;
    for (auto _ : state) drawFrame();
    clock.report(state);
    state.SetItemsProcessed(state.iterations() * gNumSprites);
    engineObject->dispose();
}

void BM_PeerSdlRenderer(benchmark::State& state) {
    SDL_Window* window = SDL_CreateWindow("peer", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, WIDTH, HEIGHT,
                                          SDL_WINDOW_HIDDEN);
    // SDL's OpenGL ES 2 renderer, the same GL flavour our engine draws with.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || std::strcmp(info.name, "opengles2") != 0) {
        state.SkipWithError(renderer ? "SDL gave another renderer than opengles2" : SDL_GetError());
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        return;
    }
    platform::BitmapData bitmap = loadSpritePng();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(bitmap.pixels().data(), bitmap.width(), bitmap.height(),
                                                              32, bitmap.width() * 4, SDL_PIXELFORMAT_ABGR8888);
    // Bilinear filtering, as our images sample by default (SDL's default is nearest).
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    std::vector<SDL_Vertex> vertices(static_cast<std::size_t>(gNumSprites) * 4);
    std::vector<int> indices(static_cast<std::size_t>(gNumSprites) * 6);
    for (int i = 0; i < gNumSprites; ++i) {
        const int b = i * 4;
        const int k = i * 6;
        indices[k] = b;
        indices[k + 1] = b + 1;
        indices[k + 2] = b + 2;
        indices[k + 3] = b + 1;
        indices[k + 4] = b + 3;
        indices[k + 5] = b + 2;
    }
    const float corners[4][2] = {{-16, -16}, {16, -16}, {-16, 16}, {16, 16}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    int frame = 0;
    const auto drawFrame = [&] {
        for (int i = 0; i < gNumSprites; ++i) {
            const Placement p = place(i, frame);
            const float c = static_cast<float>(std::cos(p.angle));
            const float s = static_cast<float>(std::sin(p.angle));
            for (int v = 0; v < 4; ++v) {
                SDL_Vertex& out = vertices[static_cast<std::size_t>(i) * 4 + v];
                out.position.x = static_cast<float>(p.x) + corners[v][0] * c - corners[v][1] * s;
                out.position.y = static_cast<float>(p.y) + corners[v][0] * s + corners[v][1] * c;
                out.color = SDL_Color{255, 255, 255, 255};
                out.tex_coord.x = uvs[v][0];
                out.tex_coord.y = uvs[v][1];
            }
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
        SDL_RenderPresent(renderer);
        finishFrame();  // the renderer's context is current after presenting
        ++frame;
    };
    drawFrame();  // warm-up: programs, buffers, first uploads
    const FrameClock clock;
    for (auto _ : state) drawFrame();
    clock.report(state);
    state.SetItemsProcessed(state.iterations() * gNumSprites);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

// Reads images per second from each run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (it == run.counters.end()) continue;
            const std::string name = run.benchmark_name();
            if (name.find("BM_OurEngine") != std::string::npos) gOursImagesPerSecond = it->second;
            if (name.find("BM_PeerSdlRenderer") != std::string::npos) gPeerImagesPerSecond = it->second;
        }
    }
};

}  // namespace

BENCHMARK(BM_OurEngine)->Iterations(FRAMES)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerSdlRenderer)->Iterations(FRAMES)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Our own flag first; Google Benchmark refuses flags it does not know.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--sprites=", 10) == 0) {
            gNumSprites = std::atoi(argv[i] + 10);
            if (gNumSprites < 1 || gNumSprites > 8192 * 4) {
                std::fprintf(stderr, "--sprites: 1 to 32768\n");
                return 2;
            }
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ratio = gPeerImagesPerSecond > 0.0 ? gOursImagesPerSecond / gPeerImagesPerSecond : 0.0;
    std::printf("sprites %d\n", gNumSprites);
    std::printf("images/s ours %.0f peer %.0f ratio %.2f\n", gOursImagesPerSecond, gPeerImagesPerSecond, ratio);
    return 0;
}
