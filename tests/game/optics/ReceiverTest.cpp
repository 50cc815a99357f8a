/*
 * Checks how a receiver turns photons inside its circle into a smoothed value, and what follows
 * when that value crosses its thresholds: ready, overload, breaking and recovery. In the timed
 * tests a feeder supplies a fixed number of photons per step, and exact update counts pin down the
 * smoothing. Sounds and events recorded by the harness show the transitions in order. Recovery
 * runs on a timer beside the steps, so its tests follow the clock as well. The remaining tests
 * call update() on a single receiver to check which photons count, for how much, and which are
 * absorbed.
 */
#include "game/optics/Receiver.h"

#include "game/Space.h"
#include "game/SpaceEvent.h"
#include "platform/Clock.h"
#include "platform/TimerQueue.h"
#include "support/GameWorldHarness.h"
#include "support/PhotonFeeder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using game::Photon;
using game::Receiver;
using game::Space;
using test_support::PhotonFeeder;

using Names = std::vector<std::string>;

class ReceiverTest : public ::testing::Test {
protected:
    // A feeder at the receiver's centre, acting just before it every step.
    std::shared_ptr<Receiver> fed(int perStep, bool breakable = false, bool transparent = false,
                                  bool speedSensitive = false) {
        feeder = std::make_shared<PhotonFeeder>(200, 200, perStep, 0.0, 0.0, Space::RED);
        auto r = std::make_shared<Receiver>(200, 200, 20, Space::RED, 1, transparent, breakable, speedSensitive);
        // The feeder has to be registered first: elements act in this order, and the other way
        // round the receiver would see each photon one step late.
        world.space().addOpticPart(feeder);
        world.space().addOpticPart(r);
        return r;
    }
    // Steps until the condition holds; returns the number of the update at
    // which it first did (1-based), or 0 after `limit` updates.
    template <typename Condition>
    int updatesUntil(Condition condition, int limit = 1000) {
        // The condition is tested after each step, and counting starts afresh with every call, so
        // consecutive calls give relative numbers.
        for (int n = 1; n <= limit; ++n) {
            world.step();
            if (condition()) return n;
        }
        return 0;
    }

    test_support::GameWorldHarness world;
    std::shared_ptr<PhotonFeeder> feeder;
};

TEST_F(ReceiverTest, OnePhotonPerStepIsReadyAfter88Updates) {
    auto r = fed(1);
    // The value approaches one photon per step gradually, which is why a steady feed needs many
    // updates to pass the threshold.
    EXPECT_EQ(updatesUntil([&] { return r->ready; }), 88);
    EXPECT_GT(r->value, Receiver::READY_THRESH);
    ASSERT_EQ(world.sounds.names(), Names{"powerup"});
    EXPECT_EQ(world.sounds.requests[0].minIntervalMs, 250);
    EXPECT_FALSE(world.sounds.requests[0].overlap);
    EXPECT_EQ(world.space().photons().size(), 0u);  // every fed photon was absorbed
}

TEST_F(ReceiverTest, ThreePhotonsPerStepReadyAt12OverAt32BrokenAt33) {
    auto r = fed(3, true);
    EXPECT_EQ(updatesUntil([&] { return r->ready; }), 12);
    // The helper counts from the update that made the receiver ready, hence the difference.
    EXPECT_EQ(updatesUntil([&] { return r->value > Receiver::OVERLOAD_THRESH; }), 32 - 12);
    EXPECT_FALSE(r->broken);
    const double value = r->value;
    // The overload is noticed one update after it arises: the value passes the threshold in the
    // 32nd, and the 33rd finds it there, breaks the receiver and skips the smoothing.
    world.step();  // the 33rd
    EXPECT_TRUE(r->broken);
    EXPECT_FALSE(r->ready);
    EXPECT_EQ(r->value, value);  // not smoothed in the breaking step
    EXPECT_TRUE(r->recoveryTimerRunning());
    EXPECT_EQ(world.sounds.names(), (Names{"powerup", "crash"}));
    EXPECT_EQ(world.events.back(), game::SpaceEvent::RECEIVERS_NOT_READY);

    world.step(300);  // five seconds of ticks while the feed goes on
    // With three photons per step the value stays above the recovery threshold, so the timer's
    // ticks go by without repairing anything.
    EXPECT_TRUE(r->broken);
    EXPECT_TRUE(r->ready);  // the smoothing still runs, silently
    EXPECT_EQ(world.sounds.names(), (Names{"powerup", "crash"}));
    EXPECT_EQ(world.events.back(), game::SpaceEvent::RECEIVERS_NOT_READY);
}

TEST_F(ReceiverTest, RecoversAtTheFirstTickAfterTheValueFellBelowOneAndAHalf) {
    auto r = fed(3, true);
    ASSERT_EQ(updatesUntil([&] { return r->broken; }), 33);
    const int brokeAt = platform::getTimer();
    // Lets the value climb close to 3, so that the first ticks after the feed is cut still find it
    // too high.
    world.step(100);
    // Down to one photon a step: the value sinks towards 1, below the
    // recovery threshold but still ready.
    feeder->count = 1;

    // Ticks come every 500 ms from the break; each runs before that frame's step.
    double valueAtPreviousTick = r->value;
    int lastTick = brokeAt;
    for (int frame = 0; frame < 600 && r->broken; ++frame) {
        // The timer fires before the step within a frame, so the value read here is the one a tick
        // in this frame gets to see.
        const double before = r->value;
        world.step();
        const int now = platform::getTimer();
        // The break itself is also a multiple of 500; starting lastTick there keeps it from being
        // taken for a tick.
        if ((now - brokeAt) % 500 == 0 && now != lastTick) {
            // Updated just for ticks that left the receiver broken, so at recovery it still holds
            // the value of the last tick that refused.
            if (r->broken) valueAtPreviousTick = before;
            lastTick = now;
        }
        // Three conditions together pin the moment: the frame is a tick, the value is below the
        // threshold, and at the tick before it was not.
        if (!r->broken) {
            EXPECT_EQ((now - brokeAt) % 500, 0);
            EXPECT_LT(before, Receiver::RECOVERY_THRESH);
            EXPECT_GE(valueAtPreviousTick, Receiver::RECOVERY_THRESH);
        }
    }
    ASSERT_FALSE(r->broken);
    EXPECT_FALSE(r->recoveryTimerRunning());
    EXPECT_FALSE(r->ready);  // value restarted from 0, so the step after the tick reports not ready
    EXPECT_LT(r->value, 0.05);
    // The second powerup is the recovery's own; the powerdown comes from the step in the same
    // frame, which finds the restarted value too low.
    EXPECT_EQ(world.sounds.names(), (Names{"powerup", "crash", "powerup", "powerdown"}));
}

TEST_F(ReceiverTest, ANonBreakableReceiverNeverBreaks) {
    auto r = fed(10);
    // Ten photons per step push the value far past the overload threshold, where a breakable
    // receiver would have crashed.
    world.step(400);
    EXPECT_FALSE(r->broken);
    EXPECT_GT(r->value, 9);
    EXPECT_EQ(world.sounds.names(), Names{"powerup"});
    EXPECT_EQ(world.events.back(), game::SpaceEvent::ALL_RECEIVERS_READY);
}

TEST_F(ReceiverTest, LosingTheFeedSaysPowerdown) {
    auto r = fed(1);
    // 150 updates are well beyond the 88 that this feed needs to make the receiver ready.
    world.step(150);
    feeder->count = 0;
    // The helper returns 0 when it gives up, so a positive number means the receiver did drop out.
    EXPECT_GT(updatesUntil([&] { return !r->ready; }), 0);
    EXPECT_EQ(world.sounds.names(), (Names{"powerup", "powerdown"}));
}

// A level reset stops the recovery timer: no stray "powerup" later, and no
// callback reaches a receiver that has gone with its level.
TEST_F(ReceiverTest, ResetCancelsTheRecoveryTimer) {
    auto r = fed(3, true);
    ASSERT_EQ(updatesUntil([&] { return r->broken; }), 33);
    ASSERT_TRUE(r->recoveryTimerRunning());
    // Makes the test meaningful: with a high value the tick would do nothing anyway, and a timer
    // left running would go unnoticed.
    r->value = 0;  // would recover at the next tick

    world.space().reset();
    EXPECT_FALSE(r->recoveryTimerRunning());
    EXPECT_EQ(platform::TimerQueue::pending(), 0u);
    r.reset();  // the last owner lets go
    // Three seconds, enough for six ticks if the timer were still alive.
    world.step(180);
    EXPECT_EQ(world.sounds.names(), (Names{"powerup", "crash"}));
}

TEST_F(ReceiverTest, InsideTestIsStrict) {
    struct Case {
        const char* what;
        double x, y;
        bool inside;
    };
    // The squared distance has to be below 20 * 20 = 400. The point (216, 216) lies inside the box
    // but gives 16 * 16 * 2 = 512, and (200, 220) gives exactly 400, which is already outside.
    const Case kCases[] = {
        {"centre", 200, 200, true},       {"just inside", 219.9, 200, true}, {"on the circle", 200, 220, false},
        {"on the box corner", 220, 220, false}, {"box but not circle", 216, 216, false}, {"outside", 260, 200, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Receiver r(200, 200, 20, Space::RED);
        Photon& p = world.space().createPhoton(c.x, c.y, 0, 1, Space::RED);
        r.update();
        EXPECT_EQ(r.photonsPerFrame, c.inside ? 1 : 0);
        EXPECT_EQ(p.queued(), c.inside);
        // Clears the absorbed photon. A missed one stays in the world, but at angle 0 it drifts to
        // the right from where it was, so the next receiver does not count it.
        world.step();
    }
}

TEST_F(ReceiverTest, CountingRulesByColourTransparencyAndSpeed) {
    struct Case {
        const char* what;
        std::uint32_t receiverColor;
        bool transparent, speedSensitive;
        std::uint32_t photonColor;
        double speed;
        double counted;
        bool absorbed;
    };
    // The world's correction factor is 0.5 here.
    const Case kCases[] = {
        {"red takes red", Space::RED, false, false, Space::RED, 2, 1, true},
        {"red absorbs green uncounted", Space::RED, false, false, Space::GREEN, 2, 0, true},
        {"red absorbs white uncounted", Space::RED, false, false, Space::WHITE, 2, 0, true},
        {"white takes green", Space::WHITE, false, false, Space::GREEN, 2, 1, true},
        {"white takes white", Space::WHITE, false, false, Space::WHITE, 2, 1, true},
        {"by speed", Space::BLUE, false, true, Space::BLUE, 3, 3, true},
        {"by speed, wrong colour", Space::BLUE, false, true, Space::RED, 3, 0, true},
        {"transparent", Space::GREEN, true, false, Space::GREEN, 2, 0.5, false},
        {"transparent, wrong colour", Space::GREEN, true, false, Space::RED, 2, 0, false},
        {"transparent by speed", Space::GREEN, true, true, Space::GREEN, 3, 2.25, false},
    };
    world.space().screenSizeCorrectionFactor = 0.5;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Receiver r(200, 200, 20, c.receiverColor, 1, c.transparent, false, c.speedSensitive);
        Photon& p = world.space().createPhoton(205, 195, 1.0, c.speed, c.photonColor);
        r.update();
        EXPECT_EQ(r.photonsPerFrame, c.counted);
        EXPECT_EQ(p.queued(), c.absorbed);
        world.step();
        // A transparent receiver leaves its photon in the world, where the next case would count
        // it too; extinguishing and one more step empty the space.
        world.space().extinguish();
        world.step();
    }
}

TEST_F(ReceiverTest, ATransparentReceiverCountsAPhotonEveryStepItIsInside) {
    auto r = std::make_shared<Receiver>(200, 200, 20, Space::RED, 1, true);
    world.space().addOpticPart(r);
    world.space().createPhoton(150, 200, 0, 2, Space::RED);
    int stepsCounted = 0;
    for (int i = 0; i < 60; ++i) {
        world.step();
        if (r->photonsPerFrame > 0) ++stepsCounted;
    }
    // At x = 180 and 220 the photon is exactly on the circle and does not count, which leaves (218
    // - 182) / 2 + 1 = 19 positions.
    EXPECT_EQ(stepsCounted, 19);  // x = 182, 184, .. 218
    EXPECT_EQ(world.space().photons().size(), 1u);
}

TEST_F(ReceiverTest, ColourByName) {
    Receiver r(100, 100, 10, Space::RED, 2.0, true, true, true);
    EXPECT_EQ(r.toString(), "Receiver");
    EXPECT_EQ(r.targetPhotonsPerFrame, 2.0);
    EXPECT_TRUE(r.transparent && r.breakable && r.speedSensitive);
    ASSERT_TRUE(r.setProperty("color", Space::GREEN));
    EXPECT_EQ(r.color, Space::GREEN);
    // The colour is stored as an integer but read by name as a double, so the expected value is
    // converted.
    EXPECT_EQ(r.getProperty("color"), static_cast<double>(Space::GREEN));
}

}  // namespace
