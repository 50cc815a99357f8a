/*
 * Plays embedded sounds end to end and checks length, volume, stopping, completion and failure.
 * Each sound is built from an asset name, play() hands out a channel, and listeners on it wait for
 * SOUND_COMPLETE. Mixing goes on by itself, but completions are picked up while the harness steps
 * frames, so a test waiting for one has to keep stepping.
 */
#include "platform/Sound.h"

#include "platform/Audio.h"
#include "platform/NativeEvent.h"
#include "platform/PlatformError.h"
#include "platform/SdlMixerBackend.h"
#include "platform/SoundChannel.h"
#include "platform/SoundTransform.h"
#include "support/PlatformHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::Audio;
using platform::NativeEvent;
using platform::Sound;
using platform::SoundChannel;
using platform::SoundTransform;

// The real SDL_mixer back end on the dummy audio driver, which mixes in real
// time. Waits are bounded generously; nothing depends on exact timing.
class SoundTest : public ::testing::Test {
protected:
    SoundTest() : harness(noStage()) {}

    static test_support::PlatformHarness::Options noStage() {
        test_support::PlatformHarness::Options options;
        options.withStage = false;
        return options;
    }

    // Steps frames, sleeping a little between them, until done() or the
    // real-time limit.
    template <typename Done>
    bool stepUntil(Done done, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            harness.step();
            // Tested after the step, so a true result always follows a frame; the sleep then gives
            // the mixer real time to advance.
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Built afresh for each test and destroyed after the test body's locals, so the test's own
    // sounds and channel pointers are released first.
    test_support::PlatformHarness harness;
};

TEST_F(SoundTest, EveryEmbeddedSoundLoadsPlaysAndStops) {
    struct Case {
        const char* name;
        Sound::Mode mode;
        double minMs;
        double maxMs;
    };
    const Case cases[] = {
        {"click", Sound::Mode::Decoded, 30, 300},         {"powerup", Sound::Mode::Decoded, 200, 1500},
        {"powerdown", Sound::Mode::Decoded, 200, 1500},   {"crash", Sound::Mode::Decoded, 300, 2000},
        {"music_mono", Sound::Mode::Streamed, 60000, 120000},
    };
    ASSERT_NE(Audio::backend(), nullptr) << "the dummy audio driver did not open";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sound sound(c.name, c.mode);
        EXPECT_GE(sound.length(), c.minMs);
        EXPECT_LE(sound.length(), c.maxMs);
        const std::shared_ptr<SoundChannel> channel = sound.play(0, 0, SoundTransform(0.3));
        ASSERT_NE(channel, nullptr);
        EXPECT_TRUE(channel->playing());
        channel->setSoundTransform(SoundTransform(0.8));
        // Exact equality is intended: the channel must hand back the value it was given. Read back
        // from SDL_mixer's integer scale of 0 to 128, it would be 102 / 128 = 0.796875.
        EXPECT_EQ(channel->soundTransform().volume, 0.8);
        channel->stop();
        EXPECT_FALSE(channel->playing());
    }
    EXPECT_EQ(Audio::playingCount(), 0u);
}

TEST_F(SoundTest, ShortSoundCompletesOnTheMainThread) {
    Sound click("click");
    const std::shared_ptr<SoundChannel> channel = click.play();
    ASSERT_NE(channel, nullptr);
    std::vector<std::thread::id> threads;
    channel->addEventListener(NativeEvent::SOUND_COMPLETE,
                              [&](NativeEvent&) { threads.push_back(std::this_thread::get_id()); });
    ASSERT_TRUE(stepUntil([&] { return !threads.empty(); })) << "no completion within 5 s";
    // Comparing whole lists checks two things at once: exactly one completion so far, delivered on
    // the thread that steps the harness.
    EXPECT_EQ(threads, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_FALSE(channel->playing());
    // Once only, and the channel is free again.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    harness.step(5);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_NE(click.play(), nullptr);
}

// The second argument of play() counts repeats, so the witness runs the click twice. By the time
// it finishes, the other click would have ended too, which makes a count of zero meaningful rather
// than merely early.
TEST_F(SoundTest, StoppedSoundRaisesNoCompletion) {
    Sound click("click");
    const std::shared_ptr<SoundChannel> stopped = click.play();
    const std::shared_ptr<SoundChannel> witness = click.play(0, 1);  // twice as long as the stopped one
    ASSERT_NE(stopped, nullptr);
    ASSERT_NE(witness, nullptr);
    int stoppedCompletions = 0;
    bool witnessDone = false;
    stopped->addEventListener(NativeEvent::SOUND_COMPLETE, [&](NativeEvent&) { ++stoppedCompletions; });
    witness->addEventListener(NativeEvent::SOUND_COMPLETE, [&](NativeEvent&) { witnessDone = true; });
    stopped->stop();
    ASSERT_TRUE(stepUntil([&] { return witnessDone; }));
    EXPECT_EQ(stoppedCompletions, 0);
}

TEST_F(SoundTest, StreamedPlayStartedPastItsEndCompletesAtOnce) {
    Sound music("music_mono", Sound::Mode::Streamed);
    // A start beyond the end still yields a channel, not null. The listener is attached after
    // play() yet misses nothing, because no frame has run in between.
    const std::shared_ptr<SoundChannel> channel = music.play(music.length() + 1000.0);
    ASSERT_NE(channel, nullptr);
    bool done = false;
    channel->addEventListener(NativeEvent::SOUND_COMPLETE, [&](NativeEvent&) { done = true; });
    harness.step();
    EXPECT_TRUE(done);
}

TEST_F(SoundTest, DecodedPlayStartedNearItsEndCompletesEarly) {
    Sound crash("crash");
    // For a 300 ms sound this starts at 280. Had the start been ignored, the elapsed time would
    // reach the full length and break the bound below.
    const std::shared_ptr<SoundChannel> tail = crash.play(crash.length() - 20.0);
    ASSERT_NE(tail, nullptr);
    bool done = false;
    tail->addEventListener(NativeEvent::SOUND_COMPLETE, [&](NativeEvent&) { done = true; });
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(stepUntil([&] { return done; }));
    // Far less than the whole sound (at least 300 ms) would take.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(static_cast<int>(crash.length())));
}

// No frame is stepped here and powerup lasts at least 200 ms, so the first channels should still
// be busy when the last is taken. stop() then has to free one at once.
TEST_F(SoundTest, AllChannelsBusyGivesNullUntilOneIsFree) {
    Sound powerup("powerup");
    std::vector<std::shared_ptr<SoundChannel>> channels;
    for (int i = 0; i < platform::SdlMixerBackend::CHANNELS; ++i) {
        channels.push_back(powerup.play());
        ASSERT_NE(channels.back(), nullptr) << i;
    }
    EXPECT_EQ(powerup.play(), nullptr);
    channels.front()->stop();
    EXPECT_NE(powerup.play(), nullptr);
}

TEST_F(SoundTest, DataThatIsNoSoundIsAClearError) {
    struct Case {
        const char* name;
        Sound::Mode mode;
        const char* prefix;
    };
    const Case cases[] = {
        {"test/all-bytes.bin", Sound::Mode::Decoded, "Cannot decode the sound \"test/all-bytes.bin\": "},
        {"test/all-bytes.bin", Sound::Mode::Streamed, "Cannot decode the sound \"test/all-bytes.bin\": "},
        {"test/empty.txt", Sound::Mode::Decoded, "Cannot decode the sound \"test/empty.txt\": no data"},
        {"test/pixels.png", Sound::Mode::Streamed, "Cannot decode the sound \"test/pixels.png\": "},
        {"missing", Sound::Mode::Decoded, "Embedded asset not found: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Sound sound(c.name, c.mode);
            // FAIL() returns from the test, so the first entry that loads ends the loop. An
            // exception of another type passes the catch and fails the test too.
            FAIL() << "no error";
        } catch (const platform::PlatformError& error) {
            // rfind from position 0 can match only at the start, so the rest of the message is
            // left open.
            EXPECT_EQ(std::string(error.what()).rfind(c.prefix, 0), 0u) << error.what();
        }
    }
    // Failed loads must leave the back end usable for a good sound.
    Sound click("click");
    EXPECT_NE(click.play(), nullptr);
}

}  // namespace
