/*
 * Checks how a touch point stores its position, finds it again in the space of a display object,
 * and remembers the objects under it. Each position write moves the old value into the previous
 * one, and movement is the difference of the two after both are converted to the asked-for space.
 * The chain of the target and its ancestors is taken when the target is set, so later tree changes
 * reach only a clone. The last test covers the phase constants, whose class refuses to be
 * constructed.
 */
#include "engine/events/Touch.h"

#include "engine/display/Sprite.h"
#include "engine/errors/AbstractClassError.h"
#include "engine/events/TouchPhase.h"
#include "support/TouchScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace engine {
namespace {

using lumiva_test::TestBox;
using lumiva_test::TouchScene;
using platform::Point;

TEST(Touch, NewTouchIsAnUnplacedHover) {
    Touch touch(7);
    EXPECT_EQ(touch.id(), 7);
    EXPECT_EQ(touch.phase(), TouchPhase::HOVER);
    EXPECT_EQ(touch.tapCount(), 0);
    EXPECT_EQ(touch.target(), nullptr);
    EXPECT_TRUE(touch.bubbleChain().empty());
    EXPECT_EQ(touch.pressure(), 1.0);
    EXPECT_EQ(touch.width(), 1.0);
    EXPECT_EQ(touch.height(), 1.0);
    // NaN compares unequal even to itself, so an EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(touch.timestamp()));
    // Never positioned: the location queries give not-a-number.
    TestBox space(10, 10);
    const Point location = touch.getLocation(space);
    EXPECT_TRUE(std::isnan(location.x) && std::isnan(location.y));
}

TEST(Touch, PositionWritesKeepThePreviousPosition) {
    TestBox space(10, 10);
    Touch touch(0);
    // The first write on an axis has no earlier position to keep, so the previous value becomes
    // the new one, 100, instead of NaN. Movement therefore starts at (0, 0).
    touch.setGlobalX(100);
    touch.setGlobalY(50);
    EXPECT_EQ(touch.previousGlobalX(), 100);
    EXPECT_EQ(touch.previousGlobalY(), 50);
    EXPECT_EQ(touch.getMovement(space), Point(0, 0));

    // From the second write on, the old value is kept: 110 - 100 = 10 and 45 - 50 = -5.
    touch.setGlobalX(110);
    touch.setGlobalY(45);
    EXPECT_EQ(touch.previousGlobalX(), 100);
    EXPECT_EQ(touch.previousGlobalY(), 50);
    EXPECT_EQ(touch.getMovement(space), Point(10, -5));
    EXPECT_EQ(touch.getPreviousLocation(space), Point(100, 50));
}

TEST(Touch, LocationsAreInTheSpaceOfTheGivenObject) {
    TouchScene scene;
    auto container = std::make_shared<Sprite>();
    container->setX(10);
    container->setY(10);
    container->setScaleX(2);
    container->setScaleY(2);
    scene.stage->addChild(container);

    Touch touch(0);
    touch.setGlobalX(30);
    touch.setGlobalY(30);
    // Starts at a value that is not the expected one, so a call that leaves the out-parameter
    // alone is noticed.
    Point result(-1, -1);
    const Point returned = touch.getLocation(*container, &result);
    // The container's origin is at 10 and its scale is 2: (30 - 10) / 2 = 10 on both axes.
    EXPECT_EQ(result, Point(10, 10));
    EXPECT_EQ(returned, result);

    touch.setGlobalX(50);
    touch.setGlobalY(40);
    // Movement is scaled too, but the container's origin cancels out: (50 - 30) / 2 = 10 and (40 -
    // 30) / 2 = 5.
    EXPECT_EQ(touch.getMovement(*container), Point(10, 5));

    // Off the stage, the global position is taken in the object's own topmost ancestor.
    container->removeFromParent();
    // Removed, the container is its own topmost ancestor, so its position and scale no longer
    // enter and the global values come back unchanged.
    EXPECT_EQ(touch.getLocation(*container), Point(50, 40));
}

TEST(Touch, ChainIsFixedWhenTheTargetIsSet) {
    TouchScene scene;
    Touch touch(2);
    touch.setTarget(scene.a);
    EXPECT_TRUE(touch.isTouching(scene.a.get()));
    EXPECT_TRUE(touch.isTouching(scene.parent.get()));
    EXPECT_TRUE(touch.isTouching(scene.stage.get()));
    EXPECT_FALSE(touch.isTouching(scene.b.get()));
    EXPECT_FALSE(touch.isTouching(nullptr));
    // The target itself counts: a, its parent and the stage.
    EXPECT_EQ(touch.bubbleChain().size(), 3u);

    // Reparenting is not seen by the touch; writing the same target again
    // does not rebuild the chain; its clone's chain follows the new tree.
    auto other = std::make_shared<Sprite>();
    scene.stage->addChild(other);
    other->addChild(scene.a);
    touch.setTarget(scene.a);
    EXPECT_TRUE(touch.isTouching(scene.parent.get()));
    EXPECT_FALSE(touch.isTouching(other.get()));

    // Cloning builds the chain from the target's present ancestors, so it holds other and no
    // longer the old parent.
    const std::shared_ptr<Touch> copy = touch.clone();
    EXPECT_TRUE(copy->isTouching(other.get()));
    EXPECT_FALSE(copy->isTouching(scene.parent.get()));

    touch.setTarget(nullptr);
    EXPECT_TRUE(touch.bubbleChain().empty());
    EXPECT_FALSE(touch.isTouching(scene.a.get()));
}

TEST(Touch, CloneCopiesEveryValue) {
    Touch touch(4);
    // Two different writes per axis leave current and previous values apart, so a clone that mixes
    // them up or sets both from one value fails.
    touch.setGlobalX(1);
    touch.setGlobalY(2);
    touch.setGlobalX(3);
    touch.setGlobalY(4);
    touch.setPhase(TouchPhase::MOVED);
    touch.setTapCount(2);
    touch.setTimestamp(1.5);
    touch.setPressure(0.5);
    touch.setWidth(6);
    touch.setHeight(7);
    const std::shared_ptr<Touch> copy = touch.clone();
    EXPECT_EQ(copy->id(), 4);
    EXPECT_EQ(copy->globalX(), 3);
    EXPECT_EQ(copy->globalY(), 4);
    EXPECT_EQ(copy->previousGlobalX(), 1);
    EXPECT_EQ(copy->previousGlobalY(), 2);
    EXPECT_EQ(copy->phase(), TouchPhase::MOVED);
    EXPECT_EQ(copy->tapCount(), 2);
    EXPECT_EQ(copy->timestamp(), 1.5);
    EXPECT_EQ(copy->pressure(), 0.5);
    EXPECT_EQ(copy->width(), 6);
    EXPECT_EQ(copy->height(), 7);
    touch.setGlobalX(9);
    EXPECT_EQ(copy->globalX(), 3);
}

TEST(Touch, ToStringShowsIdPositionAndPhase) {
    Touch touch(3);
    touch.setGlobalX(10.5);
    touch.setGlobalY(20);
    touch.setPhase(TouchPhase::BEGAN);
    // Whole coordinates print without a decimal part: 20, not 20.0.
    EXPECT_EQ(touch.toString(), "Touch 3: globalX=10.5, globalY=20, phase=began");
}

TEST(TouchPhase, HoldsConstantsOnly) {
    try {
        TouchPhase phase;
        FAIL() << "constructed";
    } catch (const AbstractClassError& error) {
        EXPECT_STREQ(error.what(), "Cannot instantiate abstract class");
    }
}

}  // namespace
}  // namespace engine
