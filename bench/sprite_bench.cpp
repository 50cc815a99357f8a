// Sprite stress: N textured 32 px images moving and rotating, drawn headless.
// The same scene is drawn by our engine (its own window and GPU context) and
// by SDL's own OpenGL ES 2 renderer (SDL_RenderGeometry, one call per frame
// for all sprites, linear scaling) into a second hidden window of the same
// size, from the same PNG, in the same process.
//
// Only finished frames count: each side draws one untimed warm-up frame, and
// every timed frame ends with glFinish on that side's GL context, so neither
// side runs ahead of the software rasteriser. The two sides take turns frame
// by frame (ours, the peer's, ours, ...), so a machine whose speed drifts
// during the run slows both alike. Each side reports wall time, main-thread
// CPU time and the CPU time of all threads (the rasteriser's included) per
// frame. The last line compares the two: "images/s ours X peer Y ratio Z"
// (Z = X / Y, from the wall times).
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

// CPU time in seconds of the calling thread (CLOCK_THREAD_CPUTIME_ID) or of
// the whole process, the software rasteriser's threads included.
double cpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Sums of one side's timed frames, in seconds.
struct FrameTimes {
    double wall = 0.0;
    double cpu = 0.0;     // main thread
    double allCpu = 0.0;  // all threads

    template <typename Draw>
    void time(Draw&& draw) {
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double allStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        draw();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        cpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
        allCpu += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - allStart;
    }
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

// Our engine on its own native stage and GPU context.
class OurScene {
public:
    OurScene() : mStage(stageOptions()) {
        mEngine = std::make_shared<engine::Engine>(engine::RootClass::of<engine::Sprite>("Sprite"), &mStage);
        mStage.step();  // the GPU context arrives
        if (!mEngine->context()) throw std::runtime_error("no GPU context");
        // No mipmaps: the peer's texture has none either, and the sprites are drawn 1:1.
        auto texture = engine::Texture::fromBitmapData(loadSpritePng(), false);
        auto* root = dynamic_cast<engine::Sprite*>(mEngine->root().get());
        for (int i = 0; i < gNumSprites; ++i) {
            auto image = std::make_shared<engine::Image>(texture);
            image->setPivotX(16);
            image->setPivotY(16);
            root->addChild(image);
            mImages.push_back(image);
        }
    }
    ~OurScene() { mEngine->dispose(); }
    OurScene(const OurScene&) = delete;
    OurScene& operator=(const OurScene&) = delete;

    void drawFrame(int frame) {
        for (int i = 0; i < gNumSprites; ++i) {
            const Placement p = place(i, frame);
            engine::Image& image = *mImages[static_cast<std::size_t>(i)];
            image.setX(p.x);
            image.setY(p.y);
            image.setRotation(std::remainder(p.angle, 2 * M_PI));
        }
        mEngine->render();
        finishFrame();
    }

private:
    static platform::NativeStage::Options stageOptions() {
        platform::NativeStage::Options options;
        options.width = WIDTH;
        options.height = HEIGHT;
        options.hidden = true;
        return options;
    }

    platform::NativeStage mStage;
    std::shared_ptr<engine::Engine> mEngine;
    std::vector<std::shared_ptr<engine::Image>> mImages;
};

// SDL's OpenGL ES 2 renderer in a second hidden window.
class PeerScene {
public:
    PeerScene() {
        mWindow = SDL_CreateWindow("peer", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, WIDTH, HEIGHT,
                                   SDL_WINDOW_HIDDEN);
        // SDL's OpenGL ES 2 renderer, the same GL flavour our engine draws with.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        mRenderer = mWindow ? SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        SDL_RendererInfo info{};
        if (!mRenderer || SDL_GetRendererInfo(mRenderer, &info) != 0 || std::strcmp(info.name, "opengles2") != 0) {
            release();
            throw std::runtime_error("SDL gave no opengles2 renderer");
        }
        platform::BitmapData bitmap = loadSpritePng();
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(bitmap.pixels().data(), bitmap.width(),
                                                                  bitmap.height(), 32, bitmap.width() * 4,
                                                                  SDL_PIXELFORMAT_ABGR8888);
        // Bilinear filtering, as our images sample by default (SDL's default is nearest).
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        mTexture = SDL_CreateTextureFromSurface(mRenderer, surface);
        SDL_FreeSurface(surface);
        SDL_SetTextureBlendMode(mTexture, SDL_BLENDMODE_BLEND);
        mVertices.resize(static_cast<std::size_t>(gNumSprites) * 4);
        mIndices.resize(static_cast<std::size_t>(gNumSprites) * 6);
        for (int i = 0; i < gNumSprites; ++i) {
            const int b = i * 4;
            int* k = &mIndices[static_cast<std::size_t>(i) * 6];
            k[0] = b;
            k[1] = b + 1;
            k[2] = b + 2;
            k[3] = b + 1;
            k[4] = b + 3;
            k[5] = b + 2;
        }
    }
    ~PeerScene() { release(); }
    PeerScene(const PeerScene&) = delete;
    PeerScene& operator=(const PeerScene&) = delete;

    void drawFrame(int frame) {
        static constexpr float corners[4][2] = {{-16, -16}, {16, -16}, {-16, 16}, {16, 16}};
        static constexpr float uvs[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < gNumSprites; ++i) {
            const Placement p = place(i, frame);
            const float c = static_cast<float>(std::cos(p.angle));
            const float s = static_cast<float>(std::sin(p.angle));
            for (int v = 0; v < 4; ++v) {
                SDL_Vertex& out = mVertices[static_cast<std::size_t>(i) * 4 + v];
                out.position.x = static_cast<float>(p.x) + corners[v][0] * c - corners[v][1] * s;
                out.position.y = static_cast<float>(p.y) + corners[v][0] * s + corners[v][1] * c;
                out.color = SDL_Color{255, 255, 255, 255};
                out.tex_coord.x = uvs[v][0];
                out.tex_coord.y = uvs[v][1];
            }
        }
        SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
        SDL_RenderClear(mRenderer);
        SDL_RenderGeometry(mRenderer, mTexture, mVertices.data(), static_cast<int>(mVertices.size()),
                           mIndices.data(), static_cast<int>(mIndices.size()));
        SDL_RenderPresent(mRenderer);
        finishFrame();  // the renderer's context is current after presenting
    }

private:
    void release() {
        if (mTexture) SDL_DestroyTexture(mTexture);
        if (mRenderer) SDL_DestroyRenderer(mRenderer);
        if (mWindow) SDL_DestroyWindow(mWindow);
        mTexture = nullptr;
        mRenderer = nullptr;
        mWindow = nullptr;
    }

    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mTexture = nullptr;
    std::vector<SDL_Vertex> mVertices;
    std::vector<int> mIndices;
};

void BM_SideBySide(benchmark::State& state) {
    platform::Clock::reset(platform::ClockMode::Virtual);
    std::unique_ptr<OurScene> ours;
    std::unique_ptr<PeerScene> peer;
    try {
        ours = std::make_unique<OurScene>();
        peer = std::make_unique<PeerScene>();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    int frame = 0;
    ours->drawFrame(frame);  // warm-up: programs, buffers, first uploads
    peer->drawFrame(frame);
    FrameTimes ourTimes;
    FrameTimes peerTimes;
    for (auto _ : state) {
        ++frame;
        ourTimes.time([&] { ours->drawFrame(frame); });
        peerTimes.time([&] { peer->drawFrame(frame); });
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["ours_wall_ms"] = ourTimes.wall * 1e3 / frames;
    state.counters["ours_cpu_ms"] = ourTimes.cpu * 1e3 / frames;
    state.counters["ours_all_cpu_ms"] = ourTimes.allCpu * 1e3 / frames;
    state.counters["peer_wall_ms"] = peerTimes.wall * 1e3 / frames;
    state.counters["peer_cpu_ms"] = peerTimes.cpu * 1e3 / frames;
    state.counters["peer_all_cpu_ms"] = peerTimes.allCpu * 1e3 / frames;
    gOursImagesPerSecond = gNumSprites * frames / ourTimes.wall;
    gPeerImagesPerSecond = gNumSprites * frames / peerTimes.wall;
}

}  // namespace

BENCHMARK(BM_SideBySide)->Iterations(FRAMES)->UseRealTime()->Unit(benchmark::kMillisecond);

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double ratio = gPeerImagesPerSecond > 0.0 ? gOursImagesPerSecond / gPeerImagesPerSecond : 0.0;
    std::printf("sprites %d\n", gNumSprites);
    std::printf("images/s ours %.0f peer %.0f ratio %.2f\n", gOursImagesPerSecond, gPeerImagesPerSecond, ratio);
    return 0;
}
