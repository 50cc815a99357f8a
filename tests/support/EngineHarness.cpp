/*
 * Builds a platform, puts an engine on its stage and copies presented frames into a bitmap that
 * tests can compare. The constructor's order matters: platform first, then strict mode and input
 * settings, then the engine, then the capture hook. Stepping the platform drives rendering, and
 * the hook fills the last frame and raises a counter that renderFrame() checks.
 */
#include "support/EngineHarness.h"

#include "platform/Mouse.h"
#include "platform/gpu/Context3D.h"
#include "support/PixelCompare.h"

#include <stdexcept>

namespace test_support {

EngineHarness::EngineHarness() : EngineHarness(Options{}) {}

EngineHarness::EngineHarness(const Options& options) : mWasStrict(platform::Context3D::strictMode()) {
    PlatformHarness::Options platformOptions;
    platformOptions.width = options.width;
    platformOptions.height = options.height;
    platformOptions.seed = options.seed;
    mPlatform = std::make_unique<PlatformHarness>(platformOptions);
    platform::Context3D::setStrictMode(options.strict);
    mPlatform->stage().setColor(options.color);
    if (options.multitouchEnabled) engine::Engine::setMultitouchEnabled(true);
    if (!options.supportsCursor) platform::Mouse::setSupportsCursor(false);
    const platform::Rectangle* viewPort = options.viewPort ? &*options.viewPort : nullptr;
    mEngine = std::make_shared<engine::Engine>(engine::RootClass::of<engine::Sprite>("Sprite"), &mPlatform->stage(),
                                               viewPort);
    mReadBack = options.readBack;
    mCapture = mPlatform->stage().addBeforePresent([this] {
        if (!mReadBack) return;
        // The hook can run before a context has arrived or after it was disposed; such a frame is
        // neither read nor counted.
        if (platform::Context3D* context = mEngine->context(); context && !context->isDisposed()) {
            mLastFrame = readBackBuffer(*context);
            ++mFramesCaptured;
        }
    });
    if (options.waitForContext) {
        mPlatform->step();
        if (!mEngine->context()) throw std::runtime_error("no GPU context was delivered");
    }
    if (options.start) mEngine->start();
}

EngineHarness::~EngineHarness() {
    // The hook goes first because it uses the engine, and the engine is disposed while the stage
    // it was built on still exists.
    mPlatform->stage().removeBeforePresent(mCapture);
    mEngine->dispose();
    mEngine.reset();
    platform::Context3D::setStrictMode(mWasStrict);
    mPlatform.reset();
}

engine::Sprite* EngineHarness::root() {
    return dynamic_cast<engine::Sprite*>(mEngine->root().get());
}

const platform::BitmapData& EngineHarness::renderFrame() {
    if (!mReadBack) throw std::logic_error("renderFrame: this harness reads no frames back");
    // An unchanged counter shows that the step captured nothing, so the picture of an earlier
    // frame is not returned as new.
    const int before = mFramesCaptured;
    mPlatform->step();
    if (mFramesCaptured == before) throw std::runtime_error("the engine presented no frame");
    return mLastFrame;
}

}  // namespace test_support
