#include "platform/FramePacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using platform::FramePacer;
using namespace std::chrono_literals;

TEST(FramePacer, SixtyFramesTakeExactlyOneSecondWhateverTheDisplayDoes) {
    const FramePacer::Clock::time_point start{};
    FramePacer pacer(start);
    // A loop whose presents do not wait (no vsync) and whose work takes 1 ms:
    // frame k starts at k/60 s, never earlier.
    std::vector<FramePacer::Clock::duration> starts;
    FramePacer::Clock::time_point now = start;
    for (int frame = 0; frame <= 60; ++frame) {
        now += pacer.nextWait(now);
        starts.push_back(now - start);
        now += 1ms;
    }
    EXPECT_EQ(starts[0], 0ns);
    EXPECT_EQ(starts[1], 16'666'666ns);
    EXPECT_EQ(starts[3], 50ms);
    EXPECT_EQ(starts[60], 1s);
}

TEST(FramePacer, FramesThatRunLateDoNotWaitAndAStallResynchronises) {
    const FramePacer::Clock::time_point start{};
    FramePacer pacer(start);
    EXPECT_EQ(pacer.nextWait(start), 0ns);
    // A frame that took 20 ms: the next one is already due.
    EXPECT_EQ(pacer.nextWait(start + 20ms), 0ns);
    // Back on time: waits for its deadline at 2/60 s.
    EXPECT_GT(pacer.nextWait(start + 21ms), 0ns);
    // A 1 s stall: no burst of catch-up frames; the next frame waits a full period.
    EXPECT_EQ(pacer.nextWait(start + 1s), 0ns);
    EXPECT_EQ(pacer.nextWait(start + 1s), FramePacer::PERIOD);
}

}  // namespace
