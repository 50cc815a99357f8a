/*
 * Runs sounds and channels against a back end that records its calls, so no test needs a real
 * audio device. A typical test plays a sound, ends its voice by hand with finish, then steps the
 * harness, because "soundComplete" is expected from a frame step and not from finish itself. The
 * back end is shared state, installed through Audio::setBackend, so the fixture puts a new one in
 * place for each test and takes it out afterwards. The checks then compare what the channel
 * reports with what the back end was asked to do.
 */
#include "platform/Audio.h"

#include "platform/NativeEvent.h"
#include "platform/PlatformError.h"
#include "platform/Sound.h"
#include "platform/SoundChannel.h"
#include "platform/SoundTransform.h"
#include "platform/TimerQueue.h"
#include "platform/UncaughtErrors.h"
#include "support/LogCapture.h"
#include "support/PlatformHarness.h"
#include "support/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::Audio;
using platform::NativeEvent;
using platform::Sound;
using platform::SoundChannel;
using platform::SoundTransform;
using test_support::RecordingAudioBackend;

// The sound objects over the recording back end, driven by the frame loop.
class AudioTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the harness and the back end both exist
    // although they are declared further down.
    AudioTest() { Audio::setBackend(backend); }
    // The body of a destructor runs before the members go, so audio lets go of the back end while
    // the harness is still alive.
    ~AudioTest() override { Audio::setBackend(nullptr); }

    // Counts "soundComplete" on a channel.
    static std::shared_ptr<int> countCompletions(SoundChannel& channel) {
        // The listener holds its own share of the counter, so counting stays valid however long
        // the channel keeps the listener.
        auto count = std::make_shared<int>(0);
        channel.addEventListener(NativeEvent::SOUND_COMPLETE, [count](NativeEvent&) { ++*count; });
        return count;
    }

    test_support::PlatformHarness harness;
    std::shared_ptr<RecordingAudioBackend> backend = std::make_shared<RecordingAudioBackend>();
};

TEST_F(AudioTest, CompletionComesOnceBetweenTheTimersAndEnterFrame) {
    Sound click("click");
    const std::shared_ptr<SoundChannel> channel = click.play();
    ASSERT_NE(channel, nullptr);
    std::vector<std::string> order;
    channel->addEventListener(NativeEvent::SOUND_COMPLETE, [&](NativeEvent& event) {
        EXPECT_EQ(event.target(), channel.get());
        EXPECT_FALSE(channel->playing());
        order.push_back("complete");
    });
    harness.stage().addEventListener(NativeEvent::ENTER_FRAME, [&](NativeEvent&) { order.push_back("frame"); });
    // One frame without a pending end gives the leading "frame" entry, which shows that a playing
    // voice completes nothing.
    harness.step();
    // The timer is set before the voice ends, and both are due in the next step, so that step
    // alone decides their order.
    platform::setTimeout([&] { order.push_back("timer"); }, 0);
    backend->finish(channel->voice());
    EXPECT_EQ(order, std::vector<std::string>{"frame"});  // nothing from inside the mixer
    harness.step(3);
    // The first entry is from the step before the end. The next step adds timer, complete and
    // frame, and the two remaining steps add one frame each, six in all.
    EXPECT_EQ(order, (std::vector<std::string>{"frame", "timer", "complete", "frame", "frame", "frame"}));
    EXPECT_EQ(Audio::playingCount(), 0u);
}

TEST_F(AudioTest, StoppedChannelNeverCompletes) {
    Sound click("click");
    struct Case {
        const char* what;
        bool endsBeforeTheStop;
    };
    // In the second case the end is already recorded but waits for the next step, so stop has to
    // cancel a pending completion as well.
    for (const Case c : {Case{"stopped while playing", false}, Case{"ended, then stopped in the same frame", true}}) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<SoundChannel> channel = click.play();
        const auto completions = countCompletions(*channel);
        if (c.endsBeforeTheStop) backend->finish(channel->voice());
        channel->stop();
        channel->stop();  // twice is harmless
        EXPECT_FALSE(channel->playing());
        // Several frames give a completion that is merely late the chance to show up.
        harness.step(5);
        EXPECT_EQ(*completions, 0);
        // Two stops lead to a single call to the back end, even for a voice that had already
        // ended.
        EXPECT_EQ(backend->callsStartingWith("stop ").size(), 1u);
        // Without this, the second case would also count the "stop " call of the first.
        backend->clearCalls();
    }
    EXPECT_EQ(Audio::playingCount(), 0u);
}

TEST_F(AudioTest, PlayNobodyHoldsStillCompletes) {
    Sound powerup("powerup");
    int completions = 0;
    // The voice number is copied out because the channel is out of reach when the test ends the
    // play.
    int voice = 0;
    {
        const std::shared_ptr<SoundChannel> channel = powerup.play();
        voice = channel->voice();
        channel->addEventListener(NativeEvent::SOUND_COMPLETE, [&](NativeEvent&) { ++completions; });
    }
    // The test's only handle is gone, yet the play still counts, so its listener can still be
    // reached.
    EXPECT_EQ(Audio::playingCount(), 1u);
    backend->finish(voice);
    harness.step();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Audio::playingCount(), 0u);
}

TEST_F(AudioTest, ListenersMayPlayAgainAndAThrowingOneHarmsNoOther) {
    Sound music("music_mono", Sound::Mode::Streamed);
    Sound click("click");
    std::shared_ptr<SoundChannel> current = music.play();
    std::shared_ptr<SoundChannel> other = click.play();
    int restarts = 0;
    int otherCompletions = 0;
    // A std::function captured by reference lets the listener register itself again on the channel
    // it starts.
    std::function<void(NativeEvent&)> restart = [&](NativeEvent&) {
        ++restarts;
        // This drops the test's handle to the very channel that is dispatching, so the dispatch
        // must not depend on that handle. The throw comes last, when the new play is already set
        // up.
        current = music.play();
        current->addEventListener(NativeEvent::SOUND_COMPLETE, restart);
        throw std::runtime_error("listener failed");
    };
    current->addEventListener(NativeEvent::SOUND_COMPLETE, restart);
    other->addEventListener(NativeEvent::SOUND_COMPLETE, [&](NativeEvent&) { ++otherCompletions; });
    test_support::LogCapture log;
    backend->finish(current->voice());
    // Both ends wait for the same step, so an exception that escaped from one listener could cost
    // the other its event.
    backend->finish(other->voice());
    harness.step();
    // One restart means that the new play did not complete within the step that started it.
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(otherCompletions, 1);
    EXPECT_EQ(log.count("listener failed"), 1u);
    ASSERT_TRUE(current->playing());
    // The second round proves that a listener added during a dispatch works on the new channel.
    backend->finish(current->voice());
    harness.step();
    EXPECT_EQ(restarts, 2);
}

TEST_F(AudioTest, StreamedSoundPlaysOnOneChannelDecodedOnMany) {
    Sound music("music_mono", Sound::Mode::Streamed);
    const std::shared_ptr<SoundChannel> first = music.play();
    const auto firstCompletions = countCompletions(*first);
    // The second play takes over the stream. The first channel counts as stopped, not finished, so
    // it gets no completion.
    const std::shared_ptr<SoundChannel> second = music.play();
    EXPECT_FALSE(first->playing());
    EXPECT_TRUE(second->playing());
    EXPECT_FALSE(backend->voice(first->voice()).playing);
    harness.step(3);
    EXPECT_EQ(*firstCompletions, 0);

    Sound click("click");
    const std::shared_ptr<SoundChannel> a = click.play();
    const std::shared_ptr<SoundChannel> b = click.play();
    EXPECT_TRUE(a->playing());
    EXPECT_TRUE(b->playing());
    // Each sound is loaded once, however often it plays, and the streamed one is loaded in its own
    // mode.
    EXPECT_EQ(backend->callsStartingWith("load "),
              (std::vector<std::string>{"load music_mono streamed", "load click"}));
}

TEST_F(AudioTest, PlayArgumentsAreMadeSafe) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double startTime;
        int loops;
        double volume;
        double playedStart;
        int playedLoops;
        double playedVolume;
    };
    // Negative and NaN values become 0 and a volume above 1 becomes 1: {-5, -1, -0.5} plays as {0,
    // 0, 0.0} and volume 7.0 as 1.0. Values in range must arrive unchanged.
    const Case cases[] = {
        {0, 0, 1.0, 0, 0, 1.0},         {250, 2, 0.3, 250, 2, 0.3},  {-5, -1, -0.5, 0, 0, 0.0},
        {nan, 0, nan, 0, 0, 0.0},       {10, 1, 7.0, 10, 1, 1.0},
    };
    Sound click("click");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.startTime) + " " + std::to_string(c.loops) + " " + std::to_string(c.volume));
        const std::shared_ptr<SoundChannel> channel = click.play(c.startTime, c.loops, SoundTransform(c.volume));
        ASSERT_NE(channel, nullptr);
        const RecordingAudioBackend::Voice& voice = backend->voice(channel->voice());
        EXPECT_EQ(voice.startMs, c.playedStart);
        EXPECT_EQ(voice.loops, c.playedLoops);
        EXPECT_EQ(voice.volume, c.playedVolume);
        // The channel reports the limited volume too, not the one that was asked for.
        EXPECT_EQ(channel->soundTransform().volume, c.playedVolume);
        channel->stop();
    }
}

TEST_F(AudioTest, VolumeChangesReachThePlayOnlyWhilePlaying) {
    Sound click("click");
    const std::shared_ptr<SoundChannel> channel = click.play();
    channel->setSoundTransform(SoundTransform(0.25));
    // The limit also holds for later changes: 3.0 is recorded as 1.
    channel->setSoundTransform(SoundTransform(3.0));
    channel->stop();
    // After the stop the channel still remembers the new volume, but the back end gets no third
    // call.
    channel->setSoundTransform(SoundTransform(0.5));
    EXPECT_EQ(channel->soundTransform().volume, 0.5);
    const std::string voice = std::to_string(channel->voice());
    EXPECT_EQ(backend->callsStartingWith("volume "), (std::vector<std::string>{"volume " + voice + " 0.25",
                                                                               "volume " + voice + " 1"}));
}

TEST_F(AudioTest, StartAtOrPastTheEndCompletesInTheNextFrame) {
    backend->sampleLengthMs = 400.0;
    Sound click("click");
    EXPECT_EQ(click.length(), 400.0);
    // The start equals the length of 400 ms, so nothing is left to play. The caller still gets a
    // channel, and the end waits for the next step, which leaves time to add a listener.
    const std::shared_ptr<SoundChannel> channel = click.play(400.0);
    ASSERT_NE(channel, nullptr);
    const auto completions = countCompletions(*channel);
    harness.step();
    EXPECT_EQ(*completions, 1);
}

TEST_F(AudioTest, NoFreeChannelGivesNull) {
    Sound click("click");
    backend->noFreeChannel = true;
    EXPECT_EQ(click.play(), nullptr);
    // A refused play must not stay behind in the count.
    EXPECT_EQ(Audio::playingCount(), 0u);
}

TEST_F(AudioTest, BadNamesAndBadDataAreClearErrors) {
    struct Case {
        const char* name;
        const char* message;
    };
    // This name passes the asset lookup and fails only in decoding, which leads to the second
    // message.
    backend->undecodable = {"test/all-bytes.bin"};
    const Case cases[] = {
        {"nope", "Embedded asset not found: nope"},
        {"test/all-bytes.bin", "Cannot decode the sound \"test/all-bytes.bin\": test data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Sound sound(c.name);
            // The constructor itself must throw, before any play. FAIL leaves the test, so a miss
            // here also skips the remaining names.
            FAIL() << "no error";
        } catch (const platform::PlatformError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    Sound click("click");  // the back end is still fine
    EXPECT_NE(click.play(), nullptr);
}

TEST_F(AudioTest, WithoutADeviceSoundsAreSilentAndNamesStillChecked) {
    auto silent = std::make_shared<RecordingAudioBackend>();
    silent->openFails = true;
    Audio::setBackend(silent);
    // The capture starts after the back end is installed, so the expected line must come from
    // later use of the sounds.
    test_support::LogCapture log;
    Sound click("click");
    Sound music("music_mono", Sound::Mode::Streamed);
    EXPECT_EQ(click.play(), nullptr);
    EXPECT_EQ(music.play(0, 0, SoundTransform(0.5)), nullptr);
    EXPECT_EQ(click.length(), 0.0);
    EXPECT_THROW(Sound("nope"), platform::PlatformError);
    harness.step(3);
    // Two sounds and two plays give one message, not one for each.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Audio: no sound output (no test device); the game plays silently"});
    // No load or play may reach a back end that did not open.
    EXPECT_TRUE(silent->calls().empty());
}

TEST_F(AudioTest, ReplacingTheBackendEndsEveryPlayWithoutCompletion) {
    Sound click("click");
    const std::shared_ptr<SoundChannel> channel = click.play();
    const auto completions = countCompletions(*channel);
    backend->finish(channel->voice());  // ended but not yet delivered
    auto next = std::make_shared<RecordingAudioBackend>();
    Audio::setBackend(next);
    EXPECT_TRUE(backend->isClosed());
    EXPECT_FALSE(channel->playing());
    // Stopping a channel whose back end is closed must do no harm.
    channel->stop();
    harness.step(3);
    EXPECT_EQ(*completions, 0);
    // A sound stays tied to the back end it was made on, so it has to be created again to be heard
    // on the new one.
    EXPECT_EQ(click.play(), nullptr);  // made on the old back end
    Sound fresh("click");
    EXPECT_NE(fresh.play(), nullptr);
    EXPECT_EQ(next->callsStartingWith("play click").size(), 1u);
}

TEST_F(AudioTest, SoundDataOutliveTheSoundWhileItsChannelPlays) {
    std::shared_ptr<SoundChannel> channel;
    {
        Sound crash("crash");
        channel = crash.play();
    }
    // The sound object is gone, but its data must stay loaded while the channel plays from it.
    EXPECT_TRUE(backend->callsStartingWith("unload").empty());
    const auto completions = countCompletions(*channel);
    backend->finish(channel->voice());
    harness.step();
    EXPECT_EQ(*completions, 1);
    // With the play over, the test's handle is the last thing to let go of before a single unload
    // is expected.
    channel.reset();
    EXPECT_EQ(backend->callsStartingWith("unload"), std::vector<std::string>{"unload crash"});
}

}  // namespace
