// Context requests, the "context3DCreate" and "error" events, and what a lost
// or disposed context looks like to the objects that hold it.

#include "platform/gpu/Stage3D.h"

#include "platform/NativeEvent.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/ErrorEvent.h"
#include "platform/gpu/GpuError.h"
#include "platform/gpu/IndexBuffer3D.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/VertexBuffer3D.h"
#include "support/GpuHarness.h"
#include "support/LogCapture.h"
#include "support/PlatformHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Context3D;
using platform::GpuError;
using platform::NativeEvent;
using platform::Stage3D;

// Member order matters: stage3D is built from the harness's stage, so harness has to be declared
// first, which also makes it outlive stage3D.
class Stage3DTest : public ::testing::Test {
protected:
    Stage3DTest() : harness(options()), stage3D(harness.stage()) {}

    // Static because it runs in the constructor's initializer list, before the members exist.
    static test_support::PlatformHarness::Options options() {
        test_support::PlatformHarness::Options o;
        o.width = 64;
        o.height = 64;
        return o;
    }

    test_support::PlatformHarness harness;
    Stage3D stage3D;
};

TEST_F(Stage3DTest, ContextArrivesAtTheNextFrameNotInsideTheRequest) {
    int created = 0;
    auto listener = stage3D.addEventListener(NativeEvent::CONTEXT3D_CREATE, [&](NativeEvent& event) {
        ++created;
        EXPECT_EQ(event.target(), &stage3D);
        // The context must already be readable inside the listener, not only after the event.
        EXPECT_NE(stage3D.context3D(), nullptr);
    });
    // The request is only noted here; the event is sent by the next step, so a caller can still
    // add listeners after asking.
    stage3D.requestContext3D("auto", "baselineConstrained");
    EXPECT_EQ(created, 0);
    EXPECT_EQ(stage3D.context3D(), nullptr);
    EXPECT_TRUE(stage3D.requestPending());
    harness.step();
    EXPECT_EQ(created, 1);
    ASSERT_NE(stage3D.context3D(), nullptr);
    EXPECT_NE(stage3D.context3D()->driverInfo(), "Disposed");
    EXPECT_EQ(stage3D.context3D()->profile(), "baselineConstrained");
    // Further frames must not announce the same context again.
    harness.step(3);
    EXPECT_EQ(created, 1);
}

TEST_F(Stage3DTest, HigherPriorityListenersRunFirstAndMayStopTheOthers) {
    std::vector<std::string> calls;
    // Added lowest first, to show that priority, not order, decides.
    auto batch = stage3D.addEventListener(NativeEvent::CONTEXT3D_CREATE, [&](NativeEvent&) { calls.push_back("batch"); });
    bool stop = false;
    auto engine = stage3D.addEventListener(
        NativeEvent::CONTEXT3D_CREATE,
        [&](NativeEvent& event) {
            calls.push_back("engine");
            if (stop) event.stopImmediatePropagation();
        },
        10);
    stage3D.requestContext3D("auto", "baselineConstrained");
    harness.step();
    EXPECT_EQ(calls, (std::vector<std::string>{"engine", "batch"}));

    calls.clear();
    stop = true;
    // The replacement for a lost context is announced through the same event, so the second round
    // needs no new request.
    stage3D.simulateContextLoss();
    harness.step();
    EXPECT_EQ(calls, (std::vector<std::string>{"engine"}));
}

TEST_F(Stage3DTest, UnavailableProfileEndsInAnErrorEvent) {
    int errors = 0;
    int created = 0;
    auto onError = stage3D.addEventListener(NativeEvent::ERROR, [&](NativeEvent& event) {
        ++errors;
        auto* error = dynamic_cast<platform::ErrorEvent*>(&event);
        // A failed ASSERT leaves only this lambda, not the test; it keeps the null pointer from
        // being used below.
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->errorID(), 3702);
        EXPECT_NE(error->text().find("standard"), std::string::npos);
    });
    auto onCreate = stage3D.addEventListener(NativeEvent::CONTEXT3D_CREATE, [&](NativeEvent&) { ++created; });
    stage3D.requestContext3D("auto", "standard");
    // A failure is held back until the next frame, just like a success.
    EXPECT_EQ(errors, 0);
    harness.step();
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(stage3D.context3D(), nullptr);
}

TEST_F(Stage3DTest, UnknownNamesAreRefusedAtOnce) {
    EXPECT_THROW(stage3D.requestContext3D("direct", "baseline"), GpuError);
    // Profile names are matched by case, so the capital letter is enough for a refusal.
    EXPECT_THROW(stage3D.requestContext3D("auto", "Baseline"), GpuError);
    // A refused request must leave nothing pending that a later frame would act on.
    EXPECT_FALSE(stage3D.requestPending());
}

TEST_F(Stage3DTest, LostContextReadsDisposedAndANewOneIsAnnounced) {
    int created = 0;
    auto listener = stage3D.addEventListener(NativeEvent::CONTEXT3D_CREATE, [&](NativeEvent&) { ++created; });
    stage3D.requestContext3D("auto", "baselineConstrained");
    harness.step();
    // Holding the pointer keeps the lost context alive, so it can still be questioned, and ensures
    // that the new context cannot reuse its address, which the comparison below relies on.
    const std::shared_ptr<Context3D> first = stage3D.context3D();
    ASSERT_NE(first, nullptr);
    // Four vertices of 2 floats each take the 8 values uploaded below, so that upload is refused
    // for the lost context and not for its size.
    platform::VertexBuffer3D buffer = first->createVertexBuffer(4, 2);
    platform::Texture texture = first->createTexture(4, 4, "bgra", false);

    stage3D.simulateContextLoss();
    EXPECT_EQ(first->driverInfo(), "Disposed");
    EXPECT_TRUE(first->isDisposed());
    EXPECT_THROW(first->clear(), GpuError);
    EXPECT_THROW(buffer.uploadFromVector(std::vector<float>(8, 0.0f), 0, 4), GpuError);
    // The loss takes effect at once, but the new context is announced only at the next step.
    EXPECT_EQ(created, 1);

    harness.step();
    EXPECT_EQ(created, 2);
    const std::shared_ptr<Context3D> second = stage3D.context3D();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_NE(second->driverInfo(), "Disposed");
    // Objects of the lost context are refused by the new one and release nothing.
    EXPECT_THROW(second->setTextureAt(0, &texture), GpuError);
    EXPECT_THROW(second->setVertexBufferAt(0, &buffer, 0, "float2"), GpuError);
    texture.dispose();
    buffer.dispose();
    EXPECT_EQ(texture.id(), 0u);
}

TEST_F(Stage3DTest, DisposeIsFinalAndSafeTwice) {
    int created = 0;
    auto listener = stage3D.addEventListener(NativeEvent::CONTEXT3D_CREATE, [&](NativeEvent&) { ++created; });
    stage3D.requestContext3D("auto", "baselineConstrained");
    harness.step();
    const std::shared_ptr<Context3D> context = stage3D.context3D();
    platform::IndexBuffer3D indices = context->createIndexBuffer(6);
    // Disposes first with an explicit false and then with the default argument; the second call
    // must change nothing.
    context->dispose(false);
    context->dispose();
    EXPECT_EQ(context->driverInfo(), "Disposed");
    stage3D.simulateContextLoss();  // nothing left to lose
    harness.step();
    // Unlike a loss, disposal brings no replacement, even when a loss is simulated afterwards.
    EXPECT_EQ(created, 1);
    // Destroying an object of a disposed context is harmless.
    indices = platform::IndexBuffer3D();
    EXPECT_EQ(indices.id(), 0u);
}

TEST(Stage3D, HarnessGivesAConfiguredStrictContext) {
    // Pins the harness's setup, so that a changed setting shows here and not as puzzling failures
    // in tests built on it.
    test_support::GpuHarness gpu;
    EXPECT_TRUE(Context3D::strictMode());
    EXPECT_EQ(gpu.context().backBufferWidth(), 64);
    EXPECT_EQ(gpu.context().maxTextureSize(), 2048);
    EXPECT_FALSE(gpu.context().supportsRectangleTextures());
}

}  // namespace
