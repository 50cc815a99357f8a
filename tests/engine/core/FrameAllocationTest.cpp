// A steady scene costs the engine no heap allocation per frame: the frame
// loop, the batching and the GPU uploads reuse what earlier frames made.
// Counts C++ allocations (operator new) on this thread while frames are
// drawn; the GPU driver's own C allocations are not counted.

#include "engine/core/Engine.h"

#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/textures/Texture.h"
#include "platform/BitmapData.h"
#include "platform/NativeStage.h"
#include "platform/gpu/Context3D.h"
#include "support/PlatformHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

thread_local bool tCounting = false;
thread_local long tAllocations = 0;

void* countedAllocation(std::size_t size) {
    if (tCounting) ++tAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return countedAllocation(size); }
void* operator new[](std::size_t size) { return countedAllocation(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace engine {
namespace {

TEST(FrameAllocation, SteadySceneAllocatesNothingPerFrame) {
    test_support::PlatformHarness::Options options;
    options.width = 256;
    options.height = 256;
    test_support::PlatformHarness platform(options);
    auto engineObject = std::make_shared<Engine>(RootClass::of<Sprite>("Sprite"), &platform.stage());
    platform.step();  // the GPU context arrives
    ASSERT_NE(engineObject->context(), nullptr);
    auto* root = dynamic_cast<Sprite*>(engineObject->root().get());
    ASSERT_NE(root, nullptr);

    // Images in one batch, a half-transparent group (the tinted program),
    // coloured quads (the untextured program) and a second blend mode.
    auto texture = Texture::fromBitmapData(platform::BitmapData(16, 16, true, 0xff80c0ff), false);
    std::vector<std::shared_ptr<DisplayObject>> moving;
    for (int i = 0; i < 300; ++i) {
        auto image = std::make_shared<Image>(texture);
        root->addChild(image);
        moving.push_back(image);
    }
    auto faded = std::make_shared<Sprite>();
    faded->setAlpha(0.5);
    root->addChild(faded);
    for (int i = 0; i < 50; ++i) {
        auto image = std::make_shared<Image>(texture);
        faded->addChild(image);
        moving.push_back(image);
    }
    for (int i = 0; i < 50; ++i) {
        auto quad = std::make_shared<Quad>(8, 8, 0x3366ff);
        quad->setBlendMode(i % 2 == 0 ? "add" : "normal");
        root->addChild(quad);
        moving.push_back(quad);
    }

    int frame = 0;
    const auto drawFrame = [&] {
        for (std::size_t i = 0; i < moving.size(); ++i) {
            moving[i]->setX(static_cast<double>((i * 7 + static_cast<std::size_t>(frame) * 3) % 240));
            moving[i]->setY(static_cast<double>((i * 13 + static_cast<std::size_t>(frame)) % 240));
            moving[i]->setRotation(frame * 0.01);
        }
        engineObject->render();
        ++frame;
    };
    for (int i = 0; i < 5; ++i) drawFrame();  // batches, buffers, programs and the ring are made

    tAllocations = 0;
    tCounting = true;
    for (int i = 0; i < 20; ++i) drawFrame();
    tCounting = false;
    EXPECT_EQ(tAllocations, 0) << "heap allocations in 20 frames of a steady scene";
    engineObject->dispose();
}

}  // namespace
}  // namespace engine
