#pragma once

#include "engine/core/Engine.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "platform/BitmapData.h"
#include "platform/NativeStage.h"
#include "platform/geom/Rectangle.h"
#include "support/PlatformHarness.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace test_support {

// A headless platform with an engine object on it: the platform harness
// (virtual clock, hidden window of the given size), the GPU layer's strict
// mode on, and an engine whose root is a Sprite. With waitForContext the
// context is delivered (one frame stepped) before the constructor returns;
// with start the engine is started.
//
// Every frame the engine presents is read back (after the native overlay has
// been drawn) into lastFrame(): premultiplied colours as stored, top row first.
class EngineHarness {
public:
    struct Options {
        int width = 64;   // pixels: window and native stage
        int height = 64;
        std::uint32_t color = 0x000000;  // native stage colour, the engine's clear colour
        std::optional<platform::Rectangle> viewPort;
        bool waitForContext = true;
        bool start = true;
        bool strict = true;
        // Input settings read when the engine is made: touch-point input
        // (fingers as touches, Engine::setMultitouchEnabled) and whether the
        // device has a mouse cursor (false plays a phone).
        bool multitouchEnabled = false;
        bool supportsCursor = true;
        std::uint64_t seed = 1;  // the platform's random generator
        // Read every presented frame back into lastFrame(). Off for tests
        // that only step large stages: a read-back costs more than the frame.
        bool readBack = true;
    };

    EngineHarness();
    explicit EngineHarness(const Options& options);
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    [[nodiscard]] PlatformHarness& platform() { return *mPlatform; }
    [[nodiscard]] engine::Engine& engine() { return *mEngine; }
    [[nodiscard]] const std::shared_ptr<engine::Engine>& enginePtr() { return mEngine; }
    [[nodiscard]] engine::Stage& stage() { return *mEngine->stage(); }
    // The root (a Sprite); null before the context arrives.
    [[nodiscard]] engine::Sprite* root();

    void step(int frames = 1) { mPlatform->step(frames); }
    // Steps one frame and returns the frame presented in it.
    const platform::BitmapData& renderFrame();
    [[nodiscard]] const platform::BitmapData& lastFrame() const { return mLastFrame; }
    [[nodiscard]] int framesCaptured() const { return mFramesCaptured; }

private:
    std::unique_ptr<PlatformHarness> mPlatform;
    std::shared_ptr<engine::Engine> mEngine;
    platform::NativeStage::BeforePresentPtr mCapture;
    platform::BitmapData mLastFrame{0, 0};
    int mFramesCaptured = 0;
    bool mReadBack = true;
    bool mWasStrict;
};

// A plain quad of the given size and colour placed at (x, y), in points.
inline std::shared_ptr<engine::Quad> quadAt(double x, double y, double w, double h, std::uint32_t color) {
    auto quad = std::make_shared<engine::Quad>(w, h, color);
    quad->setX(x);
    quad->setY(y);
    return quad;
}

}  // namespace test_support
