/*
 * Steps jugglers, delayed calls and tweens by hand with fixed time steps and checks what ran, in
 * which order, and what the juggler still holds. Probes write their names to a shared log as they
 * are stepped, and a probe's action can then add, remove or purge objects in the middle of that
 * pass. The slot list is checked beside the log, because a removed object first leaves a null
 * slot, which a pass closes only when it comes across it. The later cases drive the juggler's
 * shortcuts for delayed calls and tweens, including the tween pool, which outlives a single
 * juggler.
 */
#include "engine/animation/Juggler.h"

#include "engine/animation/DelayedCall.h"
#include "engine/animation/PropertyTable.h"
#include "engine/animation/Tween.h"
#include "engine/errors/ArgumentError.h"
#include "engine/events/Event.h"
#include "support/TestBox.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Logs its name at each step and runs an optional action after that.
class Probe : public IAnimatable {
public:
    // Keeps a reference to the log, so the log must still exist whenever the probe is stepped.
    Probe(std::string name, Log& log) : mName(std::move(name)), mLog(log) {}
    void advanceTime(double) override {
        // The name is logged before the action runs, so a probe that removes itself or purges the
        // juggler still shows up for this step.
        mLog.push_back(mName);
        if (action) action();
    }
    // Set after construction, so that a lambda can capture the probes it removes or adds. A probe
    // with no action only logs.
    std::function<void()> action;

private:
    std::string mName;
    Log& mLog;
};

class JugglerFixture : public ::testing::Test {
protected:
    std::shared_ptr<Probe> probe(const std::string& name) { return std::make_shared<Probe>(name, log); }

    // Counts the gaps that removals have left and no pass has closed yet. std::count returns a
    // signed number, hence the cast for comparing with unsigned values.
    std::size_t nullSlots() const {
        return static_cast<std::size_t>(
            std::count(juggler.objects().begin(), juggler.objects().end(), nullptr));
    }

    Juggler juggler;
    Log log;
};

TEST_F(JugglerFixture, AddIgnoresNullAndDuplicates) {
    auto a = probe("a");
    juggler.add(a);
    juggler.add(a);
    juggler.add(nullptr);
    // The second add of the same object and the null add both leave the list alone, so one step
    // logs "a" once.
    EXPECT_EQ(juggler.objects().size(), 1u);
    EXPECT_TRUE(juggler.contains(a.get()));
    juggler.remove(nullptr);
    juggler.advanceTime(0.1);
    EXPECT_EQ(log, Log({"a"}));
}

TEST_F(JugglerFixture, ElapsedTimeGrowsEvenWhenEmpty) {
    juggler.advanceTime(0.25);
    juggler.advanceTime(0.5);
    // 0.25, 0.5 and their sum are exact in binary, so an exact comparison holds here.
    EXPECT_EQ(juggler.elapsedTime(), 0.75);
}

TEST_F(JugglerFixture, RemovingAnObjectNotYetReachedSkipsIt) {
    auto a = probe("a"), b = probe("b"), c = probe("c");
    // a stands in slot 0 and runs first, so b's slot 1 is already empty when the pass gets there.
    a->action = [&] { juggler.remove(b.get()); };
    // Objects are stepped in the order they were added, so the order of this list decides the
    // order of the log.
    for (auto& p : {a, b, c}) juggler.add(p);
    juggler.advanceTime(0.1);
    EXPECT_EQ(log, Log({"a", "c"}));
    // b's slot was reached empty, so the same pass closed the gap.
    EXPECT_EQ(juggler.objects(), (std::vector<std::shared_ptr<IAnimatable>>{a, c}));
}

TEST_F(JugglerFixture, ObjectRemovingItselfAfterAGapNullsItsMovedSlot) {
    auto a = probe("a"), b = probe("b"), c = probe("c");
    for (auto& p : {a, b, c}) juggler.add(p);
    juggler.remove(a.get());
    // b moves down to slot 0 before its step, and removes itself there.
    b->action = [&] { juggler.remove(b.get()); };
    // The slots start as null, b, c. b moves to slot 0 and removes itself there, then c moves to
    // slot 1, which leaves null, c. The removal must clear the slot b stands in now, not the one
    // it had when the pass began.
    juggler.advanceTime(0.1);
    EXPECT_EQ(log, Log({"b", "c"}));
    EXPECT_EQ(juggler.objects()[0], nullptr);
    EXPECT_EQ(juggler.objects()[1], c);
    EXPECT_FALSE(juggler.contains(b.get()));
    log.clear();
    // This pass meets the null in slot 0, moves c into it and cuts the list to one slot.
    juggler.advanceTime(0.1);
    EXPECT_EQ(log, Log({"c"}));
    EXPECT_EQ(juggler.objects().size(), 1u);
}

TEST_F(JugglerFixture, ObjectsAddedDuringAPassStartNextPass) {
    using Slots = std::vector<std::shared_ptr<IAnimatable>>;
    auto a = probe("a"), b = probe("b"), late = probe("late");
    // a removes itself behind the write index: no gap is closed in this pass,
    // its slot stays null and the new object stays where it was appended.
    a->action = [&] {
        juggler.remove(a.get());
        juggler.add(late);
    };
    juggler.add(a);
    juggler.add(b);
    // The slots go from a, b to null, b, late. The new object lies beyond the range this pass
    // steps, so it does not appear in the log yet.
    juggler.advanceTime(0.1);
    EXPECT_EQ(log, Log({"a", "b"}));
    EXPECT_EQ(juggler.objects(), (Slots{nullptr, b, late}));
    log.clear();
    // The gap at slot 0 is now met at the start of the pass, so b and late each move down one slot
    // and both are stepped.
    juggler.advanceTime(0.1);
    EXPECT_EQ(log, Log({"b", "late"}));
    EXPECT_EQ(juggler.objects(), (Slots{b, late}));
}

TEST_F(JugglerFixture, ObjectsAddedDuringAPassMoveDownBehindSurvivorsWhenGapsClose) {
    using Slots = std::vector<std::shared_ptr<IAnimatable>>;
    auto a = probe("a"), b = probe("b"), c = probe("c"), late1 = probe("late1"), late2 = probe("late2");
    a->action = [&] {
        juggler.remove(b.get());
        juggler.add(late1);
        juggler.add(late2);
    };
    for (auto& p : {a, b, c}) juggler.add(p);
    // After a's action the slots are a, null, c, late1, late2. c moves to slot 1, and the two
    // additions follow to slots 2 and 3 in the order they were added, without being stepped.
    juggler.advanceTime(0.1);
    EXPECT_EQ(log, Log({"a", "c"}));
    EXPECT_EQ(juggler.objects(), (Slots{a, c, late1, late2}));
}

TEST_F(JugglerFixture, PurgeDuringAPassKeepsOnlyLaterAdditions) {
    auto a = probe("a"), b = probe("b"), late = probe("late");
    a->action = [&] {
        // b was part of the running pass but must not be stepped after the purge, while late,
        // added after it, has to survive.
        juggler.purge();
        juggler.add(late);
    };
    juggler.add(a);
    juggler.add(b);
    juggler.advanceTime(0.1);
    EXPECT_EQ(log, Log({"a"}));
    log.clear();
    juggler.advanceTime(0.1);
    EXPECT_EQ(log, Log({"late"}));
    EXPECT_EQ(juggler.objects().size(), 1u);
}

TEST_F(JugglerFixture, NestedJugglersAdvanceTogether) {
    // A juggler can itself be added to a juggler. It hands the time it receives on to its own
    // objects, so the inner probe logs at the inner juggler's place in the outer order.
    auto inner = std::make_shared<Juggler>();
    inner->add(probe("inner"));
    juggler.add(inner);
    juggler.add(probe("outer"));
    juggler.advanceTime(0.5);
    EXPECT_EQ(log, Log({"inner", "outer"}));
    EXPECT_EQ(inner->elapsedTime(), 0.5);
}

TEST_F(JugglerFixture, DelayCallPassesItsArguments) {
    Log calls;
    auto call = juggler.delayCall(
        [&](const CallbackArgs& args) {
            // std::any_cast throws unless the type matches exactly, which is why the call below
            // passes a std::string and not a literal, which would be stored as a const char
            // pointer.
            calls.push_back(std::any_cast<std::string>(args.at(0)) + std::to_string(std::any_cast<int>(args.at(1))));
        },
        0.5, std::string("level"), 7);
    ASSERT_TRUE(call);
    juggler.advanceTime(0.25);
    EXPECT_TRUE(calls.empty());
    // The two steps add up to exactly 0.5, the delay, so the call fires in this one and leaves the
    // juggler.
    juggler.advanceTime(0.25);
    EXPECT_EQ(calls, Log({"level7"}));
    EXPECT_TRUE(call->isComplete());
    EXPECT_FALSE(juggler.contains(call.get()));

    // A null callback gives a null result, so callers that may pass one have to check what they
    // get back.
    EXPECT_EQ(juggler.delayCall(nullptr, 1.0), nullptr);
}

TEST(DelayedCall, ZeroDelayFiresInTheFirstLongEnoughStep) {
    int calls = 0;
    DelayedCall call([&] { ++calls; }, 0.0);
    // A delay of zero is raised to 0.0001. Doubling 0.00005 is exact in binary, so the second step
    // reaches that total precisely.
    EXPECT_EQ(call.totalTime(), 0.0001);
    call.advanceTime(0.00005);
    EXPECT_EQ(calls, 0);
    call.advanceTime(0.00005);
    EXPECT_EQ(calls, 1);
}

TEST(DelayedCall, RepeatForeverFiresOncePerPeriodWithinAStep) {
    int calls = 0;
    DelayedCall call([&] { ++calls; }, 0.1);
    // A repeat count of 0 means without end. The step of 0.35 holds three periods of 0.1, and the
    // remaining 0.05 stays on the clock for the next step.
    call.setRepeatCount(0);
    call.advanceTime(0.35);
    EXPECT_EQ(calls, 3);
    EXPECT_NEAR(call.currentTime(), 0.05, 1e-12);
    EXPECT_FALSE(call.isComplete());
}

TEST(DelayedCall, RepeatCountThreeThenLeavesTheJuggler) {
    Juggler juggler;
    Log log;
    auto call = juggler.delayCall([&] { log.push_back("call"); }, 0.1);
    call->setRepeatCount(3);
    // The event tells the juggler to let the call go. It comes after the third and last call, and
    // the last two of the five steps find nothing to run.
    call->addEventListener(Event::REMOVE_FROM_JUGGLER, makeListener([&] { log.push_back("removed"); }));
    for (int i = 0; i < 5; ++i) juggler.advanceTime(0.1);
    EXPECT_EQ(log, Log({"call", "call", "call", "removed"}));
    EXPECT_TRUE(call->isComplete());
    EXPECT_FALSE(juggler.contains(call.get()));
}

TEST(DelayedCall, ResetFromInsideItsCallIsSafe) {
    int first = 0, second = 0;
    // Declared before it is filled, so that the lambda can refer to the variable and reset the
    // very call that is running it.
    std::shared_ptr<DelayedCall> call;
    call = std::make_shared<DelayedCall>(
        [&] {
            ++first;
            // This replaces the callback while it is still executing. The new one needs its own
            // full 0.5, which the second step supplies.
            call->reset([&] { ++second; }, 0.5);
        },
        0.25);
    call->advanceTime(0.25);
    call->advanceTime(0.5);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

// A long pause fires every period in a loop, without one level of recursion
// per period.
TEST(DelayedCall, LongPauseFiresEveryPeriodInALoop) {
    long calls = 0;
    // 0.0625 is a power of two, so 65536 / 0.0625 is exactly 1048576 periods and the clock ends on
    // exactly 0.
    DelayedCall call([&] { ++calls; }, 0.0625);
    call.setRepeatCount(0);
    call.advanceTime(65536.0);  // 2^20 periods
    EXPECT_EQ(calls, 1L << 20);
    EXPECT_EQ(call.currentTime(), 0.0);
}

// The smallest animation target: it knows "x" alone and refuses other names, so "y" can serve as
// an unknown property in the shortcut cases.
class Dummy : public IPropertyTarget {
public:
    double x = 0.0;
    std::optional<double> getProperty(std::string_view name) const override {
        return name == "x" ? std::optional<double>(x) : std::nullopt;
    }
    bool setProperty(std::string_view name, double value) override {
        if (name != "x") return false;
        x = value;
        return true;
    }
};

TEST_F(JugglerFixture, TweenShortcutAppliesSettingsAndAnimatesTheRest) {
    auto box = std::make_shared<lumiva_test::TestBox>(10, 10);
    Log calls;
    juggler.tween(box, 1.0,
                  {{"x", 100.0},
                   {"alpha", 0},
                   {"delay", 0.5},
                   {"transition", "easeIn"},
                   {"repeatCount", 2},
                   {"reverse", true},
                   {"onComplete", Callback([&](const CallbackArgs& a) { calls.push_back(std::any_cast<std::string>(a[0])); })},
                   {"onCompleteArgs", CallbackArgs{std::string("finished")}}});
    EXPECT_TRUE(juggler.containsTweens(box.get()));
    // The first 0.5 is used up by the delay, so x has not moved yet.
    juggler.advanceTime(0.5);
    EXPECT_EQ(box->x(), 0);
    juggler.advanceTime(0.5);
    EXPECT_EQ(box->x(), 12.5);  // easeIn(0.5) = 0.125
    // Alpha runs from 1 to 0, so at the eased ratio 0.125 it stands at 1 - 0.125.
    EXPECT_EQ(box->alpha(), 0.875);
    // 0.5 finishes the first cycle and the other 1.0 covers the whole reversed one, so both cycles
    // end within this step.
    juggler.advanceTime(1.5);
    EXPECT_EQ(box->x(), 0);  // the reversed second cycle ends at the start
    EXPECT_EQ(calls, Log({"finished"}));
    EXPECT_FALSE(juggler.containsTweens(box.get()));
}

TEST_F(JugglerFixture, TweenShortcutRefusesUnknownNamesAndBadValues) {
    auto target = std::make_shared<Dummy>();
    // The pool is shared by the whole process and earlier cases may have filled it, so its size is
    // only compared with an earlier reading.
    const std::size_t pooled = Tween::poolSize();
    try {
        // One unknown name refuses the whole call, even though "x" is valid.
        juggler.tween(target, 1.0, {{"x", 5.0}, {"y", 3.0}});
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid property: y");
    }
    // "reverse" is a setting that takes a bool, so a number is refused and not converted.
    EXPECT_THROW(juggler.tween(target, 1.0, {{"reverse", 1.0}}), ArgumentError);
    EXPECT_THROW(juggler.tween(target, 1.0, {{"transition", "wobble"}}), ArgumentError);
    EXPECT_TRUE(juggler.objects().empty());
    // A refused shortcut may have used up a pooled tween, but it must not add one.
    EXPECT_LE(Tween::poolSize(), pooled);

    // A value that is not a number animates towards 0.
    target->x = 10;
    juggler.tween(target, 1.0, {{"x", std::string("far")}});
    juggler.advanceTime(1.0);
    EXPECT_EQ(target->x, 0);
}

// A finished tween goes back to the pool and starts its nextTween once; taken
// from the pool again, it does not start the nextTween of its previous use.
TEST_F(JugglerFixture, CompletedPooledTweenGoesBackAndStartsItsNextTween) {
    auto target = std::make_shared<Dummy>();
    auto next = std::make_shared<Tween>(target, 1.0);
    next->animate("x", 50);
    juggler.tween(target, 1.0, {{"x", 10.0}, {"nextTween", next}});
    // Read after the shortcut has taken its tween, so the return of that tween shows as exactly
    // one more.
    const std::size_t pooled = Tween::poolSize();

    juggler.advanceTime(1.0);
    EXPECT_EQ(target->x, 10);
    EXPECT_EQ(Tween::poolSize(), pooled + 1);
    // The finished tween's slot is null; the chained tween was appended.
    EXPECT_TRUE(juggler.contains(next.get()));
    // The slots are now null, next: next was added during the pass and gets no time from it.
    EXPECT_EQ(nullSlots(), 1u);

    juggler.advanceTime(0.5);
    // next reads its start value in its first step, after the first tween has left x at 10, so
    // halfway to 50 is 30.
    EXPECT_EQ(target->x, 30);
    EXPECT_EQ(nullSlots(), 0u);
    juggler.advanceTime(0.5);
    EXPECT_FALSE(juggler.contains(next.get()));

    // The same tween object comes back from the pool for the next shortcut.
    juggler.tween(target, 1.0, {{"x", 0.0}});
    // Taking the tween out again undoes the one return counted above.
    EXPECT_EQ(Tween::poolSize(), pooled);
    juggler.advanceTime(1.0);
    EXPECT_EQ(target->x, 0);
    EXPECT_FALSE(juggler.contains(next.get())) << "a stale nextTween started again";
}

TEST_F(JugglerFixture, RemoveTweensComparesTargetsByIdentity) {
    auto a = std::make_shared<Dummy>();
    // Holds the same values as a, so only a comparison by address tells the two targets apart.
    auto twin = std::make_shared<Dummy>();
    auto tweenA = std::make_shared<Tween>(a, 1.0);
    auto tweenTwin = std::make_shared<Tween>(twin, 1.0);
    auto other = probe("other");
    juggler.add(tweenA);
    juggler.add(tweenTwin);
    juggler.add(other);
    juggler.removeTweens(a.get());
    EXPECT_FALSE(juggler.contains(tweenA.get()));
    EXPECT_TRUE(juggler.contains(tweenTwin.get()));
    EXPECT_TRUE(juggler.contains(other.get()));
    // Removal also takes the juggler's listener off the tween, so a tween that lives on no longer
    // reports to it.
    EXPECT_FALSE(tweenA->hasEventListener(Event::REMOVE_FROM_JUGGLER));
    EXPECT_FALSE(juggler.containsTweens(nullptr));
    juggler.removeTweens(nullptr);
}

TEST(Juggler, ObjectsOutlivingTheJugglerKeepNoListenerBoundToIt) {
    auto target = std::make_shared<Dummy>();
    auto tween = std::make_shared<Tween>(target, 1.0);
    {
        // The inner scope ends the juggler before the tween. The tween then finishes on its own,
        // and its removal event must not reach the juggler that is gone.
        Juggler juggler;
        juggler.add(tween);
        EXPECT_TRUE(tween->hasEventListener(Event::REMOVE_FROM_JUGGLER));
    }
    EXPECT_FALSE(tween->hasEventListener(Event::REMOVE_FROM_JUGGLER));
    tween->advanceTime(1.0);
    EXPECT_TRUE(tween->isComplete());
}

}  // namespace
}  // namespace engine
