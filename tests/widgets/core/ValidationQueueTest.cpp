// The validation queue: order of a pass, re-entrance, delay, failures, and the
// depth below the stage.

#include "engine/animation/Juggler.h"
#include "engine/core/Engine.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "support/EngineHarness.h"
#include "widgets/core/IValidating.h"
#include "widgets/core/ValidationQueue.h"
#include "widgets/core/getDisplayObjectDepthFromStage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace widgets {
namespace {

using test_support::EngineHarness;

// Records its validations (by name) into a shared log; `onValidate` runs inside.
class Recorder : public IValidating {
public:
    Recorder(std::string name, std::int32_t depth, std::vector<std::string>& log)
        : mName(std::move(name)), mDepth(depth), mLog(log) {}
    [[nodiscard]] std::int32_t depth() const override { return mDepth; }
    void validate() override {
        // The name is logged before the callback runs, so a validation that throws is still
        // recorded.
        mLog.push_back(mName);
        if (onValidate) onValidate();
    }
    std::function<void()> onValidate;

private:
    std::string mName;
    std::int32_t mDepth;
    // Refers to the fixture's log, so several recorders write into one sequence and their order
    // can be compared.
    std::vector<std::string>& mLog;
};

class ValidationQueueTest : public ::testing::Test {
protected:
    std::shared_ptr<Recorder> make(const std::string& name, std::int32_t depth) {
        return std::make_shared<Recorder>(name, depth, log);
    }

    EngineHarness harness;
    // Needs the harness's engine, so it has to stay declared after the harness: members are
    // initialised in the order of their declaration.
    std::shared_ptr<ValidationQueue> queue = ValidationQueue::forEngine(&harness.engine());
    std::vector<std::string> log;
};

TEST_F(ValidationQueueTest, OneQueuePerEngine) {
    EXPECT_EQ(ValidationQueue::forEngine(nullptr), nullptr);
    EXPECT_EQ(ValidationQueue::forEngine(&harness.engine()), queue);
}

// Objects are added in the order 5, 2, 3, 5. The repeated one does not count again, and the pass
// runs them as 2, 3, 5.
TEST_F(ValidationQueueTest, NearestToTheStageFirstAndEachObjectOnce) {
    auto deep = make("5", 5);
    auto top = make("2", 2);
    auto middle = make("3", 3);
    queue->addControl(deep);
    queue->addControl(top);
    queue->addControl(middle);
    queue->addControl(deep);
    EXPECT_EQ(queue->numQueued(), 3u);
    queue->advanceTime(0);
    EXPECT_EQ(log, (std::vector<std::string>{"2", "3", "5"}));
    // A second pass finds nothing: an object leaves the queue when it is validated and must be
    // added again for another turn.
    queue->advanceTime(0);
    EXPECT_EQ(log.size(), 3u);
}

// Calls no advanceTime() itself; the engine step alone has to reach the queue through the juggler.
TEST_F(ValidationQueueTest, TheJugglerRunsAPassEveryFrame) {
    auto a = make("a", 1);
    queue->addControl(a);
    EXPECT_TRUE(harness.engine().juggler().contains(queue.get()));
    harness.step();
    EXPECT_EQ(log, std::vector<std::string>{"a"});
}

// While 3 is being validated, 6 is still waiting and 4 is added. It must be sorted in before 6,
// not appended after it.
TEST_F(ValidationQueueTest, ObjectsQueuedDuringAPassJoinItInDepthOrder) {
    auto first = make("3", 3);
    auto last = make("6", 6);
    auto joining = make("4", 4);
    first->onValidate = [&] { queue->addControl(joining); };
    queue->addControl(last);
    queue->addControl(first);
    queue->advanceTime(0);
    EXPECT_EQ(log, (std::vector<std::string>{"3", "4", "6"}));
}

TEST_F(ValidationQueueTest, ObjectsQueuedWithDelayWaitForTheNextPass) {
    auto first = make("a", 1);
    auto delayed = make("b", 2);
    first->onValidate = [&] {
        EXPECT_TRUE(queue->isValidating());
        // Without the delay flag, b at depth 2 would follow a in this same pass.
        queue->addControl(delayed, true);
    };
    queue->addControl(first);
    queue->advanceTime(0);
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    EXPECT_FALSE(queue->isValidating());
    queue->advanceTime(0);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

// A failing validate() leaves the pass with its error, and the queue keeps
// working: the objects not validated yet and the delayed ones follow in the
// next pass, later objects are validated as usual.
TEST_F(ValidationQueueTest, AnErrorDuringAPassDoesNotStopLaterValidation) {
    auto failing = make("fail", 1);
    auto after = make("after", 2);
    auto delayed = make("delayed", 3);
    // Queues a delayed object before throwing, so the error meets both an object still waiting in
    // this pass and one meant for the next.
    failing->onValidate = [&] {
        queue->addControl(delayed, true);
        throw std::runtime_error("broken");
    };
    queue->addControl(failing);
    queue->addControl(after);
    EXPECT_THROW(queue->advanceTime(0), std::runtime_error);
    // The flag has to be cleared even though the pass was left through an exception.
    EXPECT_FALSE(queue->isValidating());
    failing->onValidate = nullptr;
    queue->advanceTime(0);
    // "fail" appears just once: an object whose validation threw is not tried again unless someone
    // queues it anew.
    EXPECT_EQ(log, (std::vector<std::string>{"fail", "after", "delayed"}));
    auto fresh = make("new", 1);
    queue->addControl(fresh);
    queue->advanceTime(0);
    EXPECT_EQ(log.back(), "new");
}

// The queue only finds its objects: one that is gone before its pass (its
// owner let it go) is skipped, and nothing keeps it alive.
TEST_F(ValidationQueueTest, ObjectsGoneBeforeTheirPassAreSkipped) {
    auto kept = make("kept", 2);
    auto dropped = make("dropped", 1);
    auto delayedDropped = make("delayed", 3);
    kept->onValidate = [&] {
        queue->addControl(delayedDropped, true);
        // Drops the last owner after the delayed queuing, so the delayed objects are shown to be
        // held weakly as well as the ordinary ones.
        delayedDropped.reset();
    };
    queue->addControl(dropped);
    queue->addControl(kept);
    const std::weak_ptr<Recorder> watched = dropped;
    dropped.reset();
    EXPECT_TRUE(watched.expired());
    queue->advanceTime(0);
    // The first pass deals with the ordinary objects; the second reaches the delayed one, which is
    // gone by then.
    queue->advanceTime(0);
    EXPECT_EQ(log, std::vector<std::string>{"kept"});
    EXPECT_EQ(queue->numQueued(), 0u);
}

TEST_F(ValidationQueueTest, DisposeLeavesTheJuggler) {
    queue->addControl(make("a", 1));
    queue->dispose();
    EXPECT_FALSE(harness.engine().juggler().contains(queue.get()));
}

TEST_F(ValidationQueueTest, DepthCountsTheStepsUpToTheStage) {
    auto outer = std::make_shared<engine::Sprite>();
    auto inner = std::make_shared<engine::Sprite>();
    outer->addChild(inner);
    // An object with a parent but no stage above it gives -1, not its depth within the detached
    // tree.
    EXPECT_EQ(getDisplayObjectDepthFromStage(*inner), -1);
    harness.stage().addChild(outer);
    EXPECT_EQ(getDisplayObjectDepthFromStage(harness.stage()), 0);
    EXPECT_EQ(getDisplayObjectDepthFromStage(*outer), 1);
    EXPECT_EQ(getDisplayObjectDepthFromStage(*inner), 2);
}

}  // namespace
}  // namespace widgets
