// Game view frame: a level of about 5,000 live photons drawn headless at
// 1024x768 through the photon renderer and the element view layer, as the
// game step and the engine draw it, for 600 frames. A frame's time is the
// view work: the element views' redraws, both trail updates (the one inside
// the world step and the one after it), and the engine's render with its GPU
// work finished (one pixel read back before the frame is presented); the
// world's own photon step is left out (bench/photon_bench measures it). The
// last line printed is "frame-ms X photons N": X the median frame in
// milliseconds, N the live photons at the end.
//
// Run headless with SDL_VIDEODRIVER=offscreen.

#include "engine/core/Engine.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "game/GameServices.h"
#include "game/IPhotonRenderer.h"
#include "game/Space.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/SpaceRenderer.h"
#include "game/graphics/optics/AbstractBody.h"
#include "game/graphics/optics/BodyRegistry.h"
#include "game/graphics/optics/Optics.h"
#include "game/math.h"
#include "game/optics/Director.h"
#include "game/optics/Emitter.h"
#include "game/optics/Lens.h"
#include "game/optics/Magnet.h"
#include "game/optics/Mirror.h"
#include "game/optics/Moderator.h"
#include "game/optics/Prism.h"
#include "game/optics/Receiver.h"
#include "game/optics/RoundBlackBody.h"
#include "platform/BitmapData.h"
#include "platform/Clock.h"
#include "platform/NativeStage.h"
#include "platform/Random.h"
#include "platform/TimerQueue.h"
#include "platform/gpu/Context3D.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int WIDTH = 1024;  // pixels
constexpr int HEIGHT = 768;
constexpr int WARM_UP_FRAMES = 300;  // the flow and the trails settle
constexpr int FRAMES = 600;
constexpr double PI = std::numbers::pi;

double gMedianFrameMs = 0;
double gMedianRendererMs = 0;
double gMedianRenderMs = 0;
double gMedianViewsMs = 0;
double gMedianThreadCpuMs = 0;
std::uint32_t gPhotons = 0;

// Forwards the world's trail update to the photon renderer and times it.
class TimedRenderer : public game::IPhotonRenderer {
public:
    explicit TimedRenderer(game::SpaceRenderer& renderer) : mRenderer(renderer) {}
    void addPhotonSprite(game::Photon& photon) override { mRenderer.addPhotonSprite(photon); }
    void removePhotonSprite(game::Photon& photon) override { mRenderer.removePhotonSprite(photon); }
    void update() override {
        const auto start = Clock::now();
        mRenderer.update();
        elapsed += Clock::now() - start;
    }
    void clearTrails() override { mRenderer.clearTrails(); }
    Clock::duration elapsed{};

private:
    game::SpaceRenderer& mRenderer;
};

// Four beams across the stage (about 5,000 photons in flight) and one element
// of each kind along the bottom edge, out of the beams, so that the views draw
// without changing the flow.
void buildLevel(game::Space& space) {
    const std::uint32_t colors[] = {game::Space::WHITE, game::Space::RED, game::Space::GREEN, game::Space::BLUE};
    const double speeds[] = {4.0, 8.0, 3.0, 4.0};
    const std::uint32_t fluxes[] = {5, 8, 4, 5};
    for (int i = 0; i < 4; ++i) {
        space.addOpticPart(std::make_shared<game::Emitter>(4, 100 + 150 * i, 60, -PI / 2, 0.03, speeds[i], colors[i],
                                                           fluxes[i]));
    }
    const int y = 715;
    space.addOpticPart(std::make_shared<game::Mirror>(80, y, 40, 0.3));
    space.addOpticPart(std::make_shared<game::Lens>(180, y, 40, 0.0, 1.4));
    space.addOpticPart(std::make_shared<game::Prism>(280, y, 40, 0.0));
    space.addOpticPart(std::make_shared<game::Moderator>(380, y, 40, 0.0));
    space.addOpticPart(std::make_shared<game::Director>(480, y, 40, 0.2));
    space.addOpticPart(std::make_shared<game::Magnet>(580, y, 30));
    space.addOpticPart(std::make_shared<game::RoundBlackBody>(680, y, 30));
    space.addOpticPart(std::make_shared<game::Receiver>(800, y, 30, game::Space::GREEN, 1.0));
}

double medianMs(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time of the calling thread, milliseconds: the main thread's share of a
// frame (the GPU's rasterising threads are not in it).
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void BM_ViewFrame(benchmark::State& state) {
    platform::Clock::reset(platform::ClockMode::Virtual);
    platform::TimerQueue::clear();
    platform::Random::seed(1);
    game::math::reset();
    platform::NativeStage::Options options;
    options.width = WIDTH;
    options.height = HEIGHT;
    options.hidden = true;
    platform::NativeStage stage(options);
    stage.setColor(0x000000);
    auto engineObject = std::make_shared<engine::Engine>(engine::RootClass::of<engine::Sprite>("Sprite"), &stage);
    stage.step();  // the GPU context arrives
    if (!engineObject->context()) {
        state.SkipWithError("no GPU context");
        return;
    }
    auto* root = dynamic_cast<engine::Sprite*>(engineObject->root().get());
    game::AtlasTextures::build();
    game::ReferenceSizes::setCurrent(game::ReferenceSizes::compute(HEIGHT, 132.0));

    game::Space space;
    space.init(WIDTH, HEIGHT);
    buildLevel(space);
    auto renderer = std::make_shared<game::SpaceRenderer>();
    root->addChild(renderer);
    TimedRenderer timed(*renderer);
    game::GameServices::setPhotonRenderer(&timed);
    auto optics = std::make_shared<game::Optics>();
    root->addChild(optics);
    // Element classes whose views are not there yet get empty views.
    for (const auto& element : space.optics()) {
        const std::string name = game::AbstractBody::viewName(element->toString());
        if (!game::BodyRegistry::has(name)) {
            std::printf("note: no view registered as %s; drawn as an empty view\n", name.c_str());
            (void)game::BodyRegistry::add(name, game::BodyRegistry::factory<game::AbstractBody, game::AbstractOpt>());
        }
    }
    optics->focus();

    platform::Context3D* context = engineObject->context();
    platform::BitmapData onePixel(1, 1, false, 0xFF000000);
    auto finish = stage.addBeforePresent([&] { context->drawToBitmapData(onePixel); });

    std::vector<double> frames;
    std::vector<double> rendererTimes;
    std::vector<double> renderTimes;
    std::vector<double> viewTimes;
    std::vector<double> cpuTimes;
    int frame = 0;
    for (auto _ : state) {
        platform::Clock::advanceFrame();
        platform::TimerQueue::runDue();
        const double cpuStart = threadCpuMs();
        const auto start = Clock::now();
        optics->update();
        const auto viewsDone = Clock::now();
        timed.elapsed = {};
        const auto worldStart = Clock::now();
        space.update();
        const Clock::duration world = Clock::now() - worldStart - timed.elapsed;
        const auto secondStart = Clock::now();
        renderer->update();
        const auto renderStart = Clock::now();
        engineObject->render();
        const auto end = Clock::now();
        const double cpu = threadCpuMs() - cpuStart;
        if (++frame > WARM_UP_FRAMES) {
            frames.push_back(ms(end - start - world));
            rendererTimes.push_back(ms(timed.elapsed + (renderStart - secondStart)));
            renderTimes.push_back(ms(end - renderStart));
            viewTimes.push_back(ms(viewsDone - start));
            cpuTimes.push_back(cpu - ms(world));
        }
    }
    gMedianFrameMs = medianMs(frames);
    gMedianRendererMs = medianMs(rendererTimes);
    gMedianRenderMs = medianMs(renderTimes);
    gMedianViewsMs = medianMs(viewTimes);
    gMedianThreadCpuMs = medianMs(cpuTimes);
    gPhotons = space.photons().size();
    state.counters["frame-ms"] = gMedianFrameMs;
    state.counters["photons"] = gPhotons;

    stage.removeBeforePresent(finish);
    game::GameServices::clear();
    optics->dispose();
    renderer->dispose();
    space.reset();
    game::AtlasTextures::dispose();
    engineObject->dispose();
}
BENCHMARK(BM_ViewFrame)->Unit(benchmark::kMillisecond)->Iterations(WARM_UP_FRAMES + FRAMES);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("views-ms %.2f trails-ms %.2f render-ms %.2f main-thread-cpu-ms %.2f (medians)\n", gMedianViewsMs,
                gMedianRendererMs, gMedianRenderMs, gMedianThreadCpuMs);
    std::printf("frame-ms %.2f photons %u\n", gMedianFrameMs, gPhotons);
    return 0;
}
