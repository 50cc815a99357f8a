/*
 * Steps single tweens by hand, without a juggler, and checks the values they write together with
 * the order of their callbacks. The fixture supplies one target and a maker whose tweens log their
 * start, repeat, removal event and completion, so one log shows the whole sequence. A tween runs
 * through its delay, its cycles with the pauses between them, and its completion, and time left
 * over from one phase flows into the next. The last cases cover a step of a million cycles and
 * what a pooled tween keeps between uses.
 */
#include "engine/animation/Tween.h"

#include "engine/animation/PropertyTable.h"
#include "engine/animation/Transitions.h"
#include "engine/errors/ArgumentError.h"
#include "engine/events/Event.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

using Log = std::vector<std::string>;

// A plain animatable game-style object.
class Dummy : public IPropertyTarget {
public:
    double x = 0.0;
    double y = 0.0;
    double alpha = 1.0;

    // Both accessors go through one table, which answers for names it does not hold, so the tween
    // sees the same set of properties when reading and writing.
    std::optional<double> getProperty(std::string_view name) const override { return table().get(*this, name); }
    bool setProperty(std::string_view name, double value) override { return table().set(*this, name, value); }

private:
    static const PropertyTable<Dummy>& table() {
        // Built on first use and shared by all Dummy objects; the accessors therefore take the
        // object as an argument. "fixed" has a getter but no setter, which gives the error case a
        // property that can be read but not written.
        static const PropertyTable<Dummy> t = {
            {"x", [](const Dummy& d) { return d.x; }, [](Dummy& d, double v) { d.x = v; }},
            {"y", [](const Dummy& d) { return d.y; }, [](Dummy& d, double v) { d.y = v; }},
            {"alpha", [](const Dummy& d) { return d.alpha; }, [](Dummy& d, double v) { d.alpha = v; }},
            {"fixed", [](const Dummy&) { return 7.0; }, nullptr},
        };
        return t;
    }
};

std::string text(const std::any& value) {
    // The pointer form of std::any_cast gives null on a wrong type where the other form throws, so
    // the types can be tried in turn and anything else becomes "?".
    if (const int* i = std::any_cast<int>(&value)) return std::to_string(*i);
    if (const std::string* s = std::any_cast<std::string>(&value)) return *s;
    return "?";
}

// Logs "<name>" followed by the callback's arguments.
Callback logging(Log& log, std::string name) {
    // The name is copied because the callback outlives this call, while the log is held by
    // reference and must outlive the callback.
    return [&log, name](const CallbackArgs& args) {
        std::string line = name;
        for (const std::any& a : args) line += " " + text(a);
        log.push_back(line);
    };
}

class TweenFixture : public ::testing::Test {
protected:
    std::shared_ptr<Dummy> target = std::make_shared<Dummy>();
    Log log;

    std::shared_ptr<Tween> make(double time, std::string_view transition = Transitions::LINEAR) {
        auto tween = std::make_shared<Tween>(target, time, transition);
        // Stands where a juggler's own listener would be, so the log shows when the tween asks to
        // be removed.
        tween->addEventListener(Event::REMOVE_FROM_JUGGLER, makeListener([this] { log.push_back("removed"); }));
        tween->setOnStart(logging(log, "start"));
        tween->setOnRepeat(logging(log, "repeat"));
        tween->setOnComplete(logging(log, "complete"));
        return tween;
    }
};

TEST_F(TweenFixture, ZeroTimeGivesTheShortestCycle) {
    auto tween = make(0.0);
    tween->animate("x", 10);
    // The time of zero is raised to 0.0001. The steps of 0.00005 and 0.0001 fall first below and
    // then beyond it.
    EXPECT_EQ(tween->totalTime(), 0.0001);
    tween->advanceTime(0.00005);
    EXPECT_FALSE(tween->isComplete());
    tween->advanceTime(0.0001);
    EXPECT_TRUE(tween->isComplete());
    EXPECT_EQ(target->x, 10);
}

TEST_F(TweenFixture, ZeroStepDoesNothing) {
    auto tween = make(1.0);
    tween->animate("x", 10);
    tween->setOnUpdate(logging(log, "update"));
    // A step of zero returns before any callback, so even the start is not reported.
    tween->advanceTime(0.0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(target->x, 0);
    EXPECT_EQ(tween->currentTime(), 0);
}

TEST_F(TweenFixture, DelayThenStartReadsStartValuesLazily) {
    auto tween = make(1.0);
    tween->animate("x", 10);
    tween->setDelay(0.5);
    target->x = 2;  // changed after animate: the tween starts from here
    tween->advanceTime(0.2);
    tween->advanceTime(0.2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(target->x, 2);
    // The three steps add up to 0.6, which is 0.1 past the delay. Start is reported only now, and
    // x is read as 2, so it stands at 2 + 0.1 * 8 = 2.8.
    tween->advanceTime(0.2);
    EXPECT_EQ(log, Log({"start"}));
    EXPECT_NEAR(tween->currentTime(), 0.1, 1e-12);
    EXPECT_NEAR(target->x, 2 + 0.1 * 8, 1e-12);
}

TEST_F(TweenFixture, RepeatReverseRunsForwardBackwardForward) {
    auto tween = make(1.0);
    tween->animate("x", 10);
    tween->setRepeatCount(3);
    tween->setReverse(true);
    std::vector<double> ends;
    tween->setOnUpdate([&] {
        // Keeps only the updates at a cycle's end. Halfway updates, with the clock at 0.5, pass
        // neither test.
        if (tween->currentTime() == tween->totalTime() || tween->currentTime() <= 0) ends.push_back(target->x);
    });
    tween->advanceTime(0.5);
    EXPECT_EQ(target->x, 5);
    for (int i = 0; i < 5; ++i) tween->advanceTime(0.5);
    EXPECT_EQ(ends, std::vector<double>({10, 0, 10}));
    // The last cycle reports no repeat. The removal event comes before the completion callback, so
    // a callback that starts the tween again is not undone by a later removal.
    EXPECT_EQ(log, Log({"start", "repeat", "repeat", "removed", "complete"}));
    EXPECT_TRUE(tween->isComplete());
    EXPECT_EQ(target->x, 10);
    tween->advanceTime(1.0);  // finished: nothing more
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(TweenFixture, EvenNumberOfReversedCyclesEndsAtTheStart) {
    target->x = 4;
    auto tween = make(1.0);
    tween->animate("x", 10);
    tween->setRepeatCount(2);
    tween->setReverse(true);
    // The first cycle runs from 4 to 10 and the reversed one back from 10 to 4, the value read at
    // the start and not 0.
    tween->advanceTime(1.0);
    tween->advanceTime(1.0);
    EXPECT_EQ(target->x, 4);
    EXPECT_TRUE(tween->isComplete());
}

TEST_F(TweenFixture, RepeatForeverNeverCompletes) {
    auto tween = make(0.5);
    tween->animate("x", 1);
    tween->setRepeatCount(0);
    for (int i = 0; i < 9; ++i) tween->advanceTime(0.5);
    EXPECT_FALSE(tween->isComplete());
    // Each of the nine steps is one full cycle, so each ends in a repeat.
    EXPECT_EQ(std::count(log.begin(), log.end(), "repeat"), 9);
}

TEST_F(TweenFixture, LeftoverTimeRunsThePauseThenTheNextCycle) {
    auto tween = make(1.0);
    tween->animate("x", 10);
    tween->setRepeatCount(2);
    tween->setRepeatDelay(0.25);
    tween->setOnUpdate(logging(log, "update"));
    tween->advanceTime(0.9);
    // Drops the start and the first update, so that only the long step below is compared.
    log.clear();
    tween->advanceTime(0.5);  // 0.1 to the end, 0.25 pause, 0.15 into cycle two
    EXPECT_EQ(log, Log({"update", "repeat", "update"}));
    // 0.15 into the second cycle of a range from 0 to 10 gives 1.5.
    EXPECT_NEAR(target->x, 1.5, 1e-12);

    // Less left than the pause: the next cycle starts in a later step.
    auto other = make(1.0);
    other->animate("y", 10);
    other->setRepeatCount(2);
    other->setRepeatDelay(0.25);
    log.clear();
    other->advanceTime(1.1);
    EXPECT_EQ(log, Log({"start", "repeat"}));
    // 1.1 leaves 0.1 after the first cycle, and 0.1 - 0.25 = -0.15. A negative clock is the part
    // of the pause still to run, and meanwhile y stays at its end value.
    EXPECT_NEAR(other->currentTime(), -0.15, 1e-12);
    EXPECT_EQ(target->y, 10);
}

TEST_F(TweenFixture, RoundToIntRoundsHalvesUp) {
    struct Case {
        double end;
        double expected;
    };
    // Halfway the raw values are 2.5, -2.5, 1.5 and -1.5. Halves go towards the larger number, so
    // -2.5 becomes -2 and not -3.
    const Case cases[] = {{5, 3}, {-5, -2}, {3, 2}, {-3, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        // The target is shared by all rounds, and each tween must start from 0 for these numbers
        // to hold.
        target->x = 0;
        auto tween = make(1.0);
        tween->animate("x", c.end);
        tween->setRoundToInt(true);
        tween->advanceTime(0.5);
        EXPECT_EQ(target->x, c.expected);
    }
}

TEST_F(TweenFixture, LastUpdatesUseTheTransitionAtItsEnds) {
    auto tween = make(1.0, Transitions::EASE_IN_BACK);
    tween->animate("x", 10);
    // The step overshoots the end, but the curve is still asked at ratio 1 and not beyond.
    tween->advanceTime(2.0);
    EXPECT_EQ(target->x, 0 + Transitions::easeInBack(1.0) * 10);
    // The end value is not forced: x is whatever the curve gives at 1, and easeInBack falls just
    // short of it there.
    EXPECT_NE(target->x, 10);

    target->x = 0;
    auto reversed = make(1.0, Transitions::EASE_OUT_BACK);
    reversed->animate("x", 10);
    reversed->setRepeatCount(2);
    reversed->setReverse(true);
    reversed->advanceTime(1.0);
    reversed->advanceTime(1.0);
    // A reversed last cycle ends on the curve's value at ratio 0, which rounding leaves slightly
    // above 0 for this curve.
    EXPECT_EQ(target->x, Transitions::easeOutBack(0.0) * 10);
}

TEST_F(TweenFixture, CallbacksGetTheirArguments) {
    auto tween = make(1.0);
    tween->animate("x", 1);
    tween->setRepeatCount(2);
    tween->setOnStartArgs({1, std::string("a")});
    tween->setOnUpdate(logging(log, "update"));
    tween->setOnUpdateArgs({2});
    tween->setOnRepeatArgs({3});
    tween->setOnCompleteArgs({std::string("done"), 4});
    tween->advanceTime(1.0);
    tween->advanceTime(1.0);
    // The update comes before the repeat or the completion of the same step, so those callbacks
    // already see the final value of the cycle.
    EXPECT_EQ(log, Log({"start 1 a", "update 2", "repeat 3", "update 2", "removed", "complete done 4"}));
}

TEST_F(TweenFixture, CompletionCallbackMayResetAndReceivesTheLeftover) {
    auto tween = std::make_shared<Tween>(target, 1.0);
    tween->animate("x", 10);
    tween->setOnComplete([&] {
        log.push_back("complete");
        // The reset inside the callback starts a fresh run, and the 0.25 left from the step of
        // 1.25 goes into it: y reaches 10 * 0.25 = 2.5.
        tween->reset(target, 1.0);
        tween->animate("y", 10);
    });
    tween->advanceTime(1.25);
    EXPECT_EQ(log, Log({"complete"}));
    EXPECT_EQ(target->x, 10);
    EXPECT_NEAR(target->y, 2.5, 1e-12);
    EXPECT_NEAR(tween->currentTime(), 0.25, 1e-12);
}

TEST_F(TweenFixture, CallbackReplacingItselfIsSafe) {
    auto tween = std::make_shared<Tween>(target, 1.0);
    tween->animate("x", 1);
    int first = 0, second = 0;
    std::string captured = "kept alive while running";
    // The string is copied into the callback and read after the callback has replaced itself. The
    // tween must therefore keep the running function alive until it returns.
    tween->setOnUpdate([&, captured] {
        tween->setOnUpdate([&] { ++second; });
        ++first;
        log.push_back(captured);
    });
    tween->advanceTime(0.5);
    tween->advanceTime(0.25);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(log, Log({"kept alive while running"}));
}

TEST_F(TweenFixture, SamePropertyTwiceLaterWins) {
    auto tween = make(1.0);
    tween->animate("x", 10);
    tween->animate("x", 20);
    tween->advanceTime(0.5);
    // The second entry reads its start after the first one wrote 5.
    EXPECT_EQ(target->x, 12.5);
    tween->advanceTime(0.5);
    EXPECT_EQ(target->x, 20);
    // The lookup returns the first entry for the name, although the later entry decides the value
    // that is written.
    EXPECT_EQ(tween->getEndValue("x"), 10);
}

TEST_F(TweenFixture, Errors) {
    try {
        (void)std::make_shared<Tween>(target, 1.0, "bouncy");
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid transiton: bouncy");
    }
    try {
        (void)std::make_shared<Tween>(target, 1.0, TransitionFunc());
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Transition must be either a string or a function");
    }
    auto tween = make(1.0);
    try {
        (void)tween->getEndValue("x");
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "The property 'x' is not animated");
    }
    tween->setTransitionFunc([](double r) { return r * r; });
    // A function set directly has no registered name, so the tween reports this fixed word.
    EXPECT_EQ(tween->transition(), "custom");

    // A property the target cannot write.
    tween->animate("fixed", 1);
    // animate accepts the name without complaint. The error appears only in the first step that
    // has to write the property.
    EXPECT_THROW(tween->advanceTime(0.5), ArgumentError);
}

TEST_F(TweenFixture, NullTargetStillRunsTimingAndCallbacks) {
    auto tween = std::make_shared<Tween>(nullptr, 1.0);
    tween->animate("x", 5);
    tween->setOnComplete(logging(log, "complete"));
    // With no target, animate records nothing, so there is no end value to return, yet the clock
    // and the callbacks go on.
    EXPECT_THROW((void)tween->getEndValue("x"), ArgumentError);
    tween->advanceTime(1.0);
    EXPECT_EQ(log, Log({"complete"}));
}

TEST_F(TweenFixture, MoveScaleFadeHelpers) {
    auto tween = make(1.0);
    tween->moveTo(3, 4);
    tween->fadeTo(0.5);
    tween->scaleTo(2);
    EXPECT_EQ(tween->getEndValue("x"), 3);
    EXPECT_EQ(tween->getEndValue("y"), 4);
    EXPECT_EQ(tween->getEndValue("alpha"), 0.5);
    // End values are stored without asking the target, which has no scale at all here. The case
    // therefore never steps the tween.
    EXPECT_EQ(tween->getEndValue("scaleY"), 2);
}

// A step spanning many cycles runs every cycle end in order, in a loop rather
// than one level of recursion per cycle.
TEST_F(TweenFixture, LongPauseRunsEveryCycleInOrderWithoutRecursion) {
    // Made without the fixture's maker, so that a million repeats are counted and not written to
    // the log as text.
    auto tween = std::make_shared<Tween>(target, 0.0625);
    tween->animate("x", 1);
    tween->setRepeatCount(0);
    long repeats = 0, updates = 0;
    tween->setOnRepeat([&] { ++repeats; });
    tween->setOnUpdate([&] { ++updates; });
    tween->advanceTime(65536.0);  // 2^20 cycles in one step
    EXPECT_EQ(repeats, 1L << 20);
    // The step ends exactly on a cycle boundary, so there is no extra update for a part of a
    // cycle.
    EXPECT_EQ(updates, 1L << 20);
}

// A tween taken from the pool starts without the nextTween of its previous use.
TEST(TweenPool, FromPoolClearsTheStaleNextTween) {
    auto target = std::make_shared<Dummy>();
    auto tween = Tween::fromPool(target, 1.0);
    tween->setNextTween(std::make_shared<Tween>(target, 1.0));
    // Returning a tween drops its target but not its nextTween, which the juggler still needs to
    // read in order to start it.
    Tween::toPool(tween);
    EXPECT_TRUE(tween->nextTween()) << "toPool leaves it for the juggler";
    EXPECT_FALSE(tween->target());

    auto again = Tween::fromPool(target, 2.0, Transitions::EASE_IN);
    // The local pointer still refers to the pooled object, so equality shows that it was reused
    // and not made anew.
    EXPECT_EQ(again, tween);
    EXPECT_FALSE(again->nextTween());
    EXPECT_EQ(again->totalTime(), 2.0);
    EXPECT_EQ(again->transition(), "easeIn");
    EXPECT_EQ(again->target(), target);
}

}  // namespace
}  // namespace engine
