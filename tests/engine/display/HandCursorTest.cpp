/*
 * Feeds simulated hover touches through a TouchProcessor bound to the scene's stage and checks the
 * cursor that ends up set on the global Mouse. That cursor is shared by the whole process, so
 * set-up and tear-down both put it back to AUTO. A queued touch is handled once time advances, so
 * the helper queues one and then advances by a sixtieth of a second.
 */
#include "engine/display/DisplayObject.h"

#include "engine/events/TouchPhase.h"
#include "engine/events/TouchProcessor.h"
#include "platform/Mouse.h"
#include "platform/MouseCursor.h"
#include "platform/NativeApplication.h"
#include "support/TouchScene.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using lumiva_test::TouchScene;

class HandCursorTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Mouse::setCursor(platform::MouseCursor::AUTO); }
    void TearDown() override {
        platform::Mouse::setCursor(platform::MouseCursor::AUTO);
        platform::NativeApplication::nativeApplication().resetForTest();
    }
    void hover(double x, double y) {
        processor.enqueue(0, TouchPhase::HOVER, x, y);
        processor.advanceTime(1.0 / 60.0);
    }

    TouchScene scene;
    // Takes the stage from scene, so it must stay declared after it.
    TouchProcessor processor{*scene.stage};
};

TEST_F(HandCursorTest, ButtonCursorWhileTheMouseIsOverTheObject) {
    scene.a->setUseHandCursor(true);
    EXPECT_TRUE(scene.a->useHandCursor());
    hover(20, 20);
    EXPECT_EQ(platform::Mouse::cursor(), platform::MouseCursor::BUTTON);
    hover(30, 20);
    EXPECT_EQ(platform::Mouse::cursor(), platform::MouseCursor::BUTTON);
    hover(220, 20);  // a hears the mouse leave
    EXPECT_EQ(platform::Mouse::cursor(), platform::MouseCursor::AUTO);
}

TEST_F(HandCursorTest, SwitchedOffTheObjectNoLongerChangesTheCursor) {
    scene.a->setUseHandCursor(true);
    // Switched on first, so this covers turning the cursor off, not the default.
    scene.a->setUseHandCursor(false);
    hover(20, 20);
    EXPECT_EQ(platform::Mouse::cursor(), platform::MouseCursor::AUTO);
    // Its other touch listeners are untouched.
    EXPECT_EQ(scene.takeLog().front(), "a: 0:hover");
}

}  // namespace
}  // namespace engine
