// The engine object: frame order, start and stop, viewport and content scale,
// the program registry, the lost context and the fatal-error text.

#include "engine/core/Engine.h"

#include "engine/animation/IAnimatable.h"
#include "engine/animation/Juggler.h"
#include "engine/core/RenderSupport.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/errors/ArgumentError.h"
#include "engine/errors/IllegalOperationError.h"
#include "engine/errors/MissingContextError.h"
#include "engine/events/Event.h"
#include "engine/events/TouchProcessor.h"
#include "platform/Multitouch.h"
#include "platform/NativeMouseEvent.h"
#include "platform/NativeOverlay.h"
#include "platform/NativeTextField.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/ErrorEvent.h"
#include "platform/gpu/GpuError.h"
#include "platform/gpu/Program3D.h"
#include "platform/gpu/Stage3D.h"
#include "shader_assembler/ShaderAssembler.h"
#include "support/EngineHarness.h"
#include "support/LogCapture.h"
#include "support/PixelCompare.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

// The overlay holds native display objects; the engine puts text fields there.
std::shared_ptr<platform::NativeTextField> textAt(const platform::NativeOverlay& overlay, int index) {
    // The cast gives null for another kind of child. The failed check does not stop the test, so a
    // caller would then go on with that null.
    auto field = std::dynamic_pointer_cast<platform::NativeTextField>(overlay.getChildAt(index));
    EXPECT_TRUE(field);
    return field;
}

using test_support::EngineHarness;
using Log = std::vector<std::string>;

// Records the frame steps it sees in a shared log.
class RecordingProcessor : public TouchProcessor {
public:
    // The log is held by reference and belongs to the fixture, because the processor itself is
    // handed over to the engine.
    RecordingProcessor(Stage& stage, Log& log) : TouchProcessor(stage), mLog(log) {}
    void advanceTime(double passedTime) override {
        mLog.push_back("touches");
        // The queue holds the newest report at the front.
        for (auto r = mQueue.rbegin(); r != mQueue.rend(); ++r)
            reports.push_back(std::to_string(r->touchID) + " " + r->phase + " " + std::to_string(int(r->globalX)) +
                              "," + std::to_string(int(r->globalY)));
        // Runs last because the base class works through the queue, and the reports have to be
        // read before that.
        TouchProcessor::advanceTime(passedTime);
    }
    Log reports;

private:
    Log& mLog;
};

// Stands in the engine's juggler and keeps each time it is given, so a test can check both its
// place in the frame and how much time was passed on.
class LoggingAnimatable : public IAnimatable {
public:
    explicit LoggingAnimatable(Log& log) : mLog(log) {}
    void advanceTime(double time) override {
        mLog.push_back("juggler");
        passed.push_back(time);
    }
    std::vector<double> passed;

private:
    Log& mLog;
};

// Logs its place in the frame and then draws as usual, so the frame stays a real one.
class LoggingQuad : public Quad {
public:
    explicit LoggingQuad(Log& log) : Quad(4, 4), mLog(log) {}
    void render(RenderSupport& support, double parentAlpha) override {
        mLog.push_back("render");
        Quad::render(support, parentAlpha);
    }

private:
    Log& mLog;
};

// Puts one logging object at each stage of the frame, all writing to the same log, so the order of
// its entries is the order of the frame.
struct FrameOrder : ::testing::Test {
    EngineHarness harness;
    Log log;
    // Does not own the processor: the engine does, and the pointer is good only as long as the
    // engine keeps it.
    RecordingProcessor* processor = nullptr;
    std::shared_ptr<LoggingAnimatable> animatable;

    void SetUp() override {
        auto recording = std::make_unique<RecordingProcessor>(harness.stage(), log);
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
        processor = recording.get();
        harness.engine().setTouchProcessor(std::move(recording));
        animatable = std::make_shared<LoggingAnimatable>(log);
        harness.engine().juggler().add(animatable);
        auto quad = std::make_shared<LoggingQuad>(log);
        // The event reaches objects on the stage, so the quad must be added below for this entry
        // to appear.
        quad->addEventListener(Event::ENTER_FRAME, makeListener([this] { log.push_back("enterFrame"); }));
        harness.root()->addChild(quad);
    }
};

TEST_F(FrameOrder, TouchesThenEnterFrameThenJugglerThenRender) {
    harness.step();
    EXPECT_EQ(log, Log({"touches", "enterFrame", "juggler", "render"}));
    // One virtual frame of time, counted from start().
    ASSERT_EQ(animatable->passed.size(), 1u);
    // The tolerance of 2 ms is far below one frame of about 16.7 ms, so a missing or doubled frame
    // would still fail.
    EXPECT_NEAR(animatable->passed[0], 1.0 / 60.0, 0.002);
}

TEST_F(FrameOrder, StopKeepsRenderingWithoutTimeAndSuspendStopsBoth) {
    // A plain stop only halts time: each of the two steps still draws but runs no touches,
    // enterFrame or juggler.
    harness.engine().stop();
    harness.step(2);
    EXPECT_EQ(log, Log({"render", "render"}));
    log.clear();
    // With true, drawing stops as well, so the two steps leave the log empty.
    harness.engine().stop(true);
    harness.step(2);
    EXPECT_TRUE(log.empty());
    // A start brings all four stages back and takes a new time reference. Without that, the
    // juggler would receive the four stopped frames in one jump.
    harness.engine().start();
    harness.step();
    EXPECT_EQ(log, Log({"touches", "enterFrame", "juggler", "render"}));
    // The time spent stopped is not passed on.
    EXPECT_NEAR(animatable->passed.back(), 1.0 / 60.0, 0.002);
}

TEST_F(FrameOrder, NativeMouseEventsReachTheProcessorThroughTheViewport) {
    harness.engine().setViewPort(platform::Rectangle(0, 0, 32, 32));  // the stage stays 64 × 64
    // Sends an event to the native stage in window pixels, the way real input arrives, so the
    // engine's own conversion is part of the test.
    const auto mouse = [&](const char* type, double x, double y, bool down) {
        platform::NativeMouseEvent event(type, x, y, false, false, false, down);
        harness.platform().stage().dispatchEvent(event);
    };
    mouse(platform::NativeMouseEvent::MOUSE_MOVE, 4, 4, false);
    mouse(platform::NativeMouseEvent::MOUSE_DOWN, 5, 5, true);
    mouse(platform::NativeMouseEvent::MOUSE_MOVE, 6, 6, true);
    mouse(platform::NativeMouseEvent::MOUSE_UP, 7, 7, false);
    // The events are only queued when they arrive, and the processor sees them in this step. The
    // stage is 64 wide over 32 pixels, so each coordinate doubles: 4 becomes 8 and 7 becomes 14.
    // The release gives two reports, the end of the touch and a hover at the same point.
    harness.step();
    EXPECT_EQ(processor->reports,
              Log({"0 hover 8,8", "0 began 10,10", "0 moved 12,12", "0 ended 14,14", "0 hover 14,14"}));
}

TEST_F(FrameOrder, StoppedEngineQueuesNoTouches) {
    harness.engine().stop();
    platform::NativeMouseEvent event(platform::NativeMouseEvent::MOUSE_DOWN, 5, 5, false, false, false, true);
    harness.platform().stage().dispatchEvent(event);
    // The event is dropped on arrival and not kept, so a later start would not replay it.
    EXPECT_EQ(processor->numQueued(), 0);
}

TEST(EngineConstruction, RefusesAMissingStageOrRootClass) {
    // Only the platform is set up, because the other harness would make an engine of its own.
    test_support::PlatformHarness platformHarness;
    try {
        // Both arguments are missing here, and the message names the stage, so the stage is
        // checked first.
        Engine engine(RootClass{}, nullptr);
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Stage must not be null");
    }
    try {
        Engine engine(RootClass{}, &platformHarness.stage());
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Root class must not be null");
    }
    // A constructor that throws must not leave itself behind as the current engine.
    EXPECT_EQ(Engine::current(), nullptr);
}

TEST(EngineConstruction, StaticSettingsAreRefusedOnceAnEngineExists) {
    EngineHarness::Options options;
    options.waitForContext = false;
    EngineHarness harness(options);
    // Read before the refused call, to show that the check comes before the input mode is written.
    const std::string before = platform::Multitouch::inputMode();
    try {
        Engine::setMultitouchEnabled(true);
        FAIL();
    } catch (const IllegalOperationError& e) {
        EXPECT_STREQ(e.what(), "'multitouchEnabled' must be set before Engine instance is created");
    }
    EXPECT_EQ(platform::Multitouch::inputMode(), before);
    EXPECT_THROW(Engine::setHandleLostContext(true), IllegalOperationError);
    // The refused setting keeps its value as well, so the exception means that nothing was
    // changed.
    EXPECT_FALSE(Engine::handleLostContext());
}

TEST(EngineConstruction, RootIsMadeWhenTheContextArrives) {
    EngineHarness::Options options;
    options.waitForContext = false;
    EngineHarness harness(options);
    int created = 0;
    // The listener can be added in time because the harness does not wait for the context, and the
    // root is made only in the step below.
    harness.engine().addEventListener(Event::ROOT_CREATED, makeListener([&] { ++created; }));
    EXPECT_EQ(harness.engine().root(), nullptr);
    harness.step();
    ASSERT_NE(harness.root(), nullptr);
    // The root is the stage's first child, and the event reports it exactly once.
    EXPECT_EQ(harness.stage().getChildAt(0), harness.engine().root());
    EXPECT_EQ(created, 1);
}

// The back-buffer size reads 0 until the first viewport update, then the
// viewport's size.
TEST(EngineViewPort, BackBufferReadsZeroBeforeTheFirstViewportUpdate) {
    EngineHarness::Options options;
    options.waitForContext = false;
    EngineHarness harness(options);
    EXPECT_EQ(harness.engine().backBufferWidth(), 0);
    EXPECT_EQ(harness.engine().backBufferHeight(), 0);
    harness.step();
    // The first step brings the context and with it the first viewport update, which takes the
    // harness's width of 64.
    EXPECT_EQ(harness.engine().backBufferWidth(), 64);
}

TEST(EngineViewPort, ViewportIsClippedToTheNativeStage) {
    struct Case {
        platform::Rectangle viewPort;
        int backBufferWidth, backBufferHeight;
        double stage3DX, stage3DY;
    };
    // The second viewport reaches from -8 to 72 and from -4 to 92. Only the part over the 64 × 64
    // window is kept, so the buffer is 64 × 64 at 0, 0. The third lies wholly inside and keeps its
    // size and position.
    const Case cases[] = {
        {{0, 0, 64, 64}, 64, 64, 0, 0},
        {{-8, -4, 80, 96}, 64, 64, 0, 0},
        {{16, 8, 32, 16}, 32, 16, 16, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewPort.x);
        EngineHarness::Options options;
        options.viewPort = c.viewPort;
        // Each case gets a new engine, so no viewport is an update of the one before it.
        EngineHarness harness(options);
        EXPECT_EQ(harness.engine().backBufferWidth(), c.backBufferWidth);
        EXPECT_EQ(harness.engine().backBufferHeight(), c.backBufferHeight);
        EXPECT_EQ(harness.engine().context()->backBufferWidth(), c.backBufferWidth);
        EXPECT_EQ(harness.engine().stage3D().x(), c.stage3DX);
        EXPECT_EQ(harness.engine().stage3D().y(), c.stage3DY);
        // The stage takes the viewport's full width, not the clipped one: 80 in the second case,
        // although the buffer is only 64 wide.
        EXPECT_EQ(harness.stage().stageWidth(), static_cast<int>(c.viewPort.width));
    }
}

TEST(EngineViewPort, ContentScaleFollowsTheViewportOverTheStageSize) {
    EngineHarness harness;
    EXPECT_DOUBLE_EQ(harness.engine().contentScaleFactor(), 1.0);
    harness.stage().setStageWidth(32);
    harness.stage().setStageHeight(32);
    // The scale is pixels over points: a viewport of 64 over a stage of 32 gives 2.
    EXPECT_DOUBLE_EQ(Engine::currentContentScaleFactor(), 2.0);
    // A 4 × 4-point quad covers 8 × 8 pixels.
    auto quad = std::make_shared<Quad>(4, 4, 0xFF0000);
    harness.root()->addChild(quad);
    const platform::BitmapData& frame = harness.renderFrame();
    // The quad ends at pixel 8, so 7 is still red and 9 already shows the black stage. The edge
    // itself is left untested.
    EXPECT_TRUE(test_support::pixelNear(frame, 7, 7, 0xFFFF0000));
    EXPECT_TRUE(test_support::pixelNear(frame, 9, 9, 0xFF000000));
}

TEST(EngineViewPort, WrittenViewportIsACopyTakenAtTheNextRender) {
    EngineHarness harness;
    platform::Rectangle rect(0, 0, 32, 32);
    harness.engine().setViewPort(rect);
    // Changed after the call and before the render, so a stored reference would give a buffer of
    // 10 and not 32.
    rect.width = 10;
    harness.step();
    EXPECT_EQ(harness.engine().backBufferWidth(), 32);
}

// A viewport of zero size draws nothing and maps no touches (no division by
// zero).
TEST(EngineViewPort, ZeroSizeViewportDrawsNothingAndIgnoresTouches) {
    EngineHarness harness;
    auto recording = std::make_unique<TouchProcessor>(harness.stage());
    TouchProcessor* processor = recording.get();
    harness.engine().setTouchProcessor(std::move(recording));
    harness.engine().setViewPort(platform::Rectangle(0, 0, 0, 0));
    const int captured = harness.framesCaptured();
    harness.step();
    // The count of captured frames is compared with the one before the step, because the harness
    // may already have captured some while starting.
    EXPECT_EQ(harness.framesCaptured(), captured);
    platform::NativeMouseEvent event(platform::NativeMouseEvent::MOUSE_DOWN, 5, 5, false, false, false, true);
    harness.platform().stage().dispatchEvent(event);
    // Mapping a touch divides by the viewport's size, so the touch has to be dropped before that.
    EXPECT_EQ(processor->numQueued(), 0);
}

// dispose removes the touch listeners of the types registered at
// construction, even after the input mode has changed the touch event types.
TEST(EngineDispose, RemovesTheTouchListenersItAdded) {
    EngineHarness::Options options;
    options.waitForContext = false;
    EngineHarness harness(options);
    platform::NativeStage& stage = harness.platform().stage();
    // Shows that the listener was there at first. Without this the checks after dispose could pass
    // for an engine that never added any.
    ASSERT_TRUE(stage.hasEventListener(platform::NativeMouseEvent::MOUSE_DOWN));
    // dispose must go by the list it kept at construction. If it asked for the touch types again
    // now, the mouse listeners would stay behind.
    platform::Multitouch::setInputMode("touchPoint");  // changes touchEventTypes
    harness.engine().dispose();
    // Goes beyond touches: the frame, key and resize listeners must be gone too, or the native
    // stage would call an engine that is disposed.
    for (const char* type : {"mouseDown", "mouseMove", "mouseUp", "touchBegin", "enterFrame", "keyDown", "resize"}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(stage.hasEventListener(type));
    }
    EXPECT_EQ(Engine::current(), nullptr);
}

// Offers one valid pair of shaders, both as bytecode. Members are initialised in the order they
// are declared, so the assembler has to stand before the two arrays it fills.
struct ProgramRegistry : ::testing::Test {
    EngineHarness harness;
    shader_assembler::ShaderAssembler assembler;
    std::vector<std::uint8_t> vertex = assembler.assemble("vertex", "m44 op, va0, vc1 \nmul v0, va1, vc0 \n");
    std::vector<std::uint8_t> fragment = assembler.assemble("fragment", "mov oc, v0 \n");
};

TEST_F(ProgramRegistry, RegisterReplaceDeleteAndLookUp) {
    Engine& engine = harness.engine();
    EXPECT_EQ(engine.getProgram("p"), nullptr);
    // Registering the name again replaces this program, so the pointer is not used after the next
    // call.
    platform::Program3D* first = engine.registerProgram("p", vertex, fragment);
    EXPECT_TRUE(engine.hasProgram("p"));
    platform::Program3D* second = engine.registerProgramFromSource("p", "m44 op, va0, vc1 \nmul v0, va1, vc0 \n",
                                                                   "mov oc, v0 \n");
    EXPECT_EQ(engine.getProgram("p"), second);
    (void)first;
    engine.deleteProgram("p");
    EXPECT_FALSE(engine.hasProgram("p"));
    // Deleting an unknown name is no error, so callers need not check first.
    engine.deleteProgram("never");  // nothing happens
}

TEST_F(ProgramRegistry, BatchProgramsAreRegisteredOncePerContext) {
    // One plain quad is enough: drawing it registers the batch programs that are looked up below.
    harness.root()->addChild(std::make_shared<Quad>(4, 4));
    harness.step();
    EXPECT_TRUE(harness.engine().hasProgram("QB_q"));
    EXPECT_TRUE(harness.engine().hasProgram("QB_i.4f"));
    (*harness.engine().contextData())["mine"] = 42;
    // The entries are std::any, so they must be read back with the exact type that was stored,
    // here int.
    EXPECT_EQ(std::any_cast<int>(harness.engine().contextData()->at("mine")), 42);
}

TEST_F(ProgramRegistry, RejectedBytecodeKeepsNeitherProgram) {
    Engine& engine = harness.engine();
    engine.registerProgram("p", vertex, fragment);
    const std::vector<std::uint8_t> garbage = {1, 2, 3};
    // The old program is removed before the new one is accepted. A rejected upload therefore
    // leaves the name empty and does not bring the old program back.
    EXPECT_THROW(engine.registerProgram("p", garbage, garbage), platform::GpuError);
    EXPECT_FALSE(engine.hasProgram("p"));
    // Text that does not assemble fails before a program exists, so the name is never taken.
    EXPECT_ANY_THROW(engine.registerProgramFromSource("q", "bogus text", "mov oc, v0"));
    EXPECT_FALSE(engine.hasProgram("q"));
}

// Registering without a context fails with MissingContextError before it
// touches the registry: the program under the name stays.
TEST(ProgramRegistryWithoutContext, FailsBeforeTouchingTheRegistry) {
    EngineHarness harness;
    shader_assembler::ShaderAssembler assembler;
    const auto vertex = assembler.assemble("vertex", "m44 op, va0, vc1 \nmul v0, va1, vc0 \n");
    const auto fragment = assembler.assemble("fragment", "mov oc, v0 \n");
    platform::Program3D* kept = harness.engine().registerProgram("p", vertex, fragment);
    // Disposes the context directly, so the engine still holds its registry and its pointer to the
    // context when the next call comes.
    harness.engine().context()->dispose();  // the context is gone ("Disposed")
    try {
        harness.engine().registerProgram("p", vertex, fragment);
        FAIL();
    } catch (const MissingContextError& e) {
        EXPECT_STREQ(e.what(), "Engine context is missing");
    }
    EXPECT_THROW(harness.engine().registerProgramFromSource("p", "mov op, va0", "mov oc, v0"), MissingContextError);
    // Unlike rejected bytecode, a missing context is noticed before the old program is removed, so
    // the same pointer is still registered.
    EXPECT_EQ(harness.engine().getProgram("p"), kept);
}

// Drawing the stage into a bitmap draws it with a context; without one it
// raises MissingContextError.
TEST(StageDrawToBitmap, DrawsTheStageOrRaisesMissingContext) {
    EngineHarness harness;
    auto quad = std::make_shared<Quad>(8, 8, 0x00FF00);
    harness.root()->addChild(quad);
    std::shared_ptr<platform::BitmapData> bitmap = harness.stage().drawToBitmapData();
    // The bitmap takes the size of the stage, 64, not that of the quad. The check ends the test on
    // a mismatch, because pixels are read next.
    ASSERT_EQ(bitmap->width(), 64);
    EXPECT_TRUE(test_support::pixelNear(*bitmap, 4, 4, 0xFF00FF00));
    // This point lies outside the 8 × 8 quad and shows the stage colour, opaque black.
    EXPECT_TRUE(test_support::pixelNear(*bitmap, 20, 20, 0xFF000000));

    harness.engine().context()->dispose();
    try {
        (void)harness.stage().drawToBitmapData();
        FAIL();
    } catch (const MissingContextError& e) {
        EXPECT_STREQ(e.what(), "Engine context is missing");
    }
}

// The count of pixels near a colour in a region.
int countNear(const platform::BitmapData& image, std::uint32_t color, int tolerance) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const std::uint32_t p = image.getPixel32(x, y);
            bool near = true;
            // Compares blue, green and red in turn and leaves alpha out. All three must lie within
            // the tolerance, and a difference equal to it still counts as near.
            for (int shift : {0, 8, 16}) {
                const int a = static_cast<int>((p >> shift) & 0xFF);
                const int b = static_cast<int>((color >> shift) & 0xFF);
                if (std::abs(a - b) > tolerance) near = false;
            }
            count += near ? 1 : 0;
        }
    }
    return count;
}

TEST(LostContext, EndsInTheFatalErrorTextOnTheOverlay) {
    EngineHarness::Options options;
    // Larger than the default stage, so that the error box leaves some of the stage colour visible
    // around it.
    options.width = 200;
    options.height = 120;
    EngineHarness harness(options);
    // Has to exist before the loss, since it is there to catch the message logged then.
    test_support::LogCapture logs;
    // Covers the whole stage in blue, so black pixels in the final picture prove that the old
    // frame is gone.
    harness.root()->addChild(std::make_shared<Quad>(200, 120, 0x0000FF));
    harness.step();
    harness.engine().stage3D().simulateContextLoss();
    harness.step(2);  // the new context is announced, then a frame passes

    // The engine stops itself, so no later frame draws with what the lost context held.
    EXPECT_FALSE(harness.engine().isStarted());
    EXPECT_EQ(logs.count("[Engine] The device context was lost. Enable 'Engine.handleLostContext' to avoid this error."),
              1u);
    platform::NativeOverlay& overlay = harness.engine().nativeOverlay();
    // The test ends here if the text is missing, because the lines below read the first child.
    ASSERT_EQ(overlay.numChildren(), 1);
    EXPECT_EQ(textAt(overlay, 0)->text(), "Fatal error: The application lost the device context!");
    EXPECT_DOUBLE_EQ(textAt(overlay, 0)->width(), 150.0);

    // Nothing presents any more but the overlay: a dark red box with white
    // text in the middle of the stage colour.
    ASSERT_GT(overlay.fallbackPresentCount(), 0);
    const platform::BitmapData& picture = overlay.lastFallbackFrame();
    EXPECT_TRUE(test_support::pixelNear(picture, 2, 2, 0xFF000000));
    // The box is 150 wide in the middle of 200, so it begins at (200 - 150) / 2 = 25. Column 27
    // lies just inside its left edge, and row 60 is half of the height of 120.
    EXPECT_TRUE(test_support::pixelNear(picture, 27, 60, 0xFF440000));
    // Smoothed letter edges are not pure white, hence the wide tolerance. The box colour is flat
    // and is counted exactly in the next line.
    EXPECT_GT(countNear(picture, 0xFFFFFF, 40), 20);
    EXPECT_GT(countNear(picture, 0x440000, 0), 500);
}

TEST(FatalErrors, Stage3DErrorsShowTheirTextAboveTheGpuPicture) {
    EngineHarness harness;
    harness.root()->addChild(std::make_shared<Quad>(64, 64, 0x00FF00));
    // This error number has a fixed text of its own, so the event's "x" must not appear. The
    // second error has an unknown number, and there the event's text is shown after a prefix.
    platform::ErrorEvent noContext(platform::NativeEvent::ERROR, platform::ErrorEvent::CONTEXT_NOT_AVAILABLE, "x");
    harness.engine().stage3D().dispatchEvent(noContext);
    platform::ErrorEvent other(platform::NativeEvent::ERROR, 1234, "broken");
    harness.engine().stage3D().dispatchEvent(other);
    platform::NativeOverlay& overlay = harness.engine().nativeOverlay();
    // Each error adds its own text field and does not replace the one before it.
    ASSERT_EQ(overlay.numChildren(), 2);
    EXPECT_EQ(textAt(overlay, 0)->text(),
              "Context3D not available! Possible reasons: wrong renderMode or missing device support.");
    EXPECT_EQ(textAt(overlay, 1)->text(), "Stage3D error: broken");
    // Drawn over the GPU picture in the presented frame.
    const platform::BitmapData& frame = harness.renderFrame();
    // The corner still shows the green quad, so the overlay covers only its own boxes and the
    // engine goes on drawing after these errors.
    EXPECT_TRUE(test_support::pixelNear(frame, 1, 1, 0xFF00FF00));
    EXPECT_GT(countNear(frame, 0x440000, 0), 50);
}

}  // namespace
}  // namespace engine
