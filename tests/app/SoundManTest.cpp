/*
 * Drives the static SoundMan with a virtual clock and checks both the calls its audio back end
 * records and the maps and channels it keeps. An effect request first meets the mute switch, then
 * a crash silences the power-up, then the repeat guard decides, and only then is an old play cut
 * and a new one started. Music takes another path: playMusic opens a channel, and its completion,
 * delivered with a frame, starts the next play. Because this state outlives a test, the fixture
 * resets it before and after each one. Within a test the clock must only move forward.
 */
#include "SoundMan.h"

#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/PlatformError.h"
#include "platform/SoundChannel.h"
#include "support/PlatformHarness.h"
#include "support/LogCapture.h"
#include "support/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using test_support::RecordingAudioBackend;
using ui::SoundMan;

// Virtual clock, a recording back end and the two switches as plain flags.
class SoundManTest : public ::testing::Test {
protected:
    SoundManTest() : harness(noStage()) {
        platform::Audio::setBackend(backend);
        SoundMan::resetForTest();
        // The lambdas read the fixture's flags at each call, so a test can flip musicMuted or
        // effectsMuted midway without setting the switches again.
        SoundMan::setSwitches([this] { return musicMuted; }, [this] { return effectsMuted; });
    }
    ~SoundManTest() override {
        // The switches hold a pointer to this fixture while SoundMan is static and outlives it, so
        // the reset has to run before the fixture is gone.
        SoundMan::resetForTest();
        platform::Audio::setBackend(nullptr);
    }

    static test_support::PlatformHarness::Options noStage() {
        test_support::PlatformHarness::Options options;
        options.withStage = false;
        return options;
    }

    // Moves the program clock to an absolute time in ms (forward only).
    static void at(int ms) { platform::Clock::advanceMs(ms - platform::Clock::milliseconds()); }

    [[nodiscard]] int plays(const std::string& name) const {
        // The space after the name ends the match there, so a longer name with the same beginning
        // is not counted.
        return static_cast<int>(backend->callsStartingWith("play " + name + " ").size());
    }

    test_support::PlatformHarness harness;
    // Shared with platform::Audio, so the recorded calls stay readable here while the back end is
    // in use.
    std::shared_ptr<RecordingAudioBackend> backend = std::make_shared<RecordingAudioBackend>();
    bool musicMuted = false;
    bool effectsMuted = false;
};

// A request plays only when more than 250 ms have passed since the previous request for that
// effect, whether or not that one was heard. Dropped requests therefore extend the silence.
TEST_F(SoundManTest, RepeatGuardMeasuresFromThePreviousRequest) {
    struct Request {
        int at;  // program time, ms
        bool plays;
    };
    struct Case {
        const char* what;
        std::vector<Request> requests;
    };
    // In the first case 5100 is dropped but moves the mark, so 5300 is only 200 ms later and is
    // dropped too, although 300 ms have passed since the play; 5600 is 300 ms after 5300 and
    // plays. The limit itself is excluded: 250 ms is dropped, 251 ms plays. With no earlier
    // request the mark counts as 0.
    const Case cases[] = {
        {"100 ms, then 200 ms after the dropped request (300 after the play)",
         {{5000, true}, {5100, false}, {5300, false}, {5600, true}}},
        {"exactly the quiet time is too soon", {{5000, true}, {5250, false}, {5501, true}}},
        {"the first request measures from time 0", {{251, true}}},
        {"a first request within 250 ms of start is dropped", {{250, false}, {501, true}}},
        {"requests kept up at 250 ms stay silent", {{5000, true}, {5250, false}, {5500, false}, {5750, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clock and SoundMan go back together: at() cannot move backwards, and a mark of 5600 left
        // from one case would lie ahead of the next case's times.
        platform::Clock::reset(platform::ClockMode::Virtual);
        SoundMan::resetForTest();
        SoundMan::setSwitches([this] { return musicMuted; }, [this] { return effectsMuted; });
        backend->clearCalls();
        int expected = 0;
        for (const Request& r : c.requests) {
            SCOPED_TRACE(r.at);
            at(r.at);
            SoundMan::playSound("click");
            if (r.plays) ++expected;
            EXPECT_EQ(plays("click"), expected);
            // The mark moves with dropped requests as well, which is what keeps steady requests at
            // 250 ms silent.
            EXPECT_EQ(SoundMan::sfxTimeouts.at("click"), r.at);
        }
    }
}

TEST_F(SoundManTest, EffectsHaveTheirOwnGuardsAndPlayAtThirdVolume) {
    // Starts well away from time 0, because a first request in the opening 250 ms would be
    // dropped.
    at(5000);
    SoundMan::playSound("click");
    SoundMan::playSound("powerdown");
    at(5100);
    SoundMan::playSound("powerup");
    SoundMan::playSound("click");  // dropped: only click's guard is running
    EXPECT_EQ(plays("click"), 1);
    EXPECT_EQ(plays("powerdown"), 1);
    EXPECT_EQ(plays("powerup"), 1);
    for (const char* name : {"click", "powerdown", "powerup"}) {
        SCOPED_TRACE(name);
        const RecordingAudioBackend::Voice& voice = backend->voice(backend->lastVoiceOf(name));
        EXPECT_DOUBLE_EQ(voice.volume, 0.3);
        EXPECT_EQ(voice.startMs, 0.0);
        EXPECT_EQ(voice.loops, 0);
        EXPECT_TRUE(voice.playing);
    }
    // Each sound is decoded once, at its first play.
    at(5400);
    // 300 ms after the dropped click at 5100, so it plays again, using the sound already loaded.
    SoundMan::playSound("click");
    EXPECT_EQ(backend->callsStartingWith("load click").size(), 1u);
}

TEST_F(SoundManTest, NewPlayOfAnEffectCutsItsPreviousPlay) {
    at(5000);
    SoundMan::playSound("powerup");
    const int first = backend->lastVoiceOf("powerup");
    at(5300);
    // Still playing after 300 ms, so the stop seen below comes from the second request and not
    // from the sound running out.
    EXPECT_TRUE(backend->voice(first).playing);
    SoundMan::playSound("powerup");
    const int second = backend->lastVoiceOf("powerup");
    ASSERT_NE(second, first);
    EXPECT_FALSE(backend->voice(first).playing);
    EXPECT_TRUE(backend->voice(second).playing);
    EXPECT_EQ(SoundMan::sfxChans.at("powerup")->voice(), second);
    // The cut comes before the new play.
    const std::vector<std::string> calls = backend->calls();
    const auto stop = std::find(calls.begin(), calls.end(), "stop " + std::to_string(first));
    ASSERT_NE(stop, calls.end());
    // rfind with position 0 returns 0 only when the string starts with the text, so the call right
    // after the stop must be the new play.
    EXPECT_EQ((stop + 1)->rfind("play powerup", 0), 0u);
}

TEST_F(SoundManTest, CrashStopsPowerupEvenWhenTheCrashIsDropped) {
    at(5000);
    SoundMan::playSound("crash");
    at(5100);
    SoundMan::playSound("powerup");
    // Played as a control: the crash must silence the power-up and leave the power-down running.
    SoundMan::playSound("powerdown");
    const int powerup = backend->lastVoiceOf("powerup");
    at(5200);
    SoundMan::playSound("crash");  // 200 ms after the last crash: dropped
    // The dropped crash starts nothing and also leaves the earlier crash playing; its only effect
    // is on the power-up.
    EXPECT_EQ(plays("crash"), 1);
    EXPECT_FALSE(backend->voice(powerup).playing);
    EXPECT_TRUE(backend->voice(backend->lastVoiceOf("powerdown")).playing);
    EXPECT_TRUE(backend->voice(backend->lastVoiceOf("crash")).playing);
}

TEST_F(SoundManTest, CrashWithoutAnyPowerupPlaysNormally) {
    at(5000);
    SoundMan::playSound("crash");
    EXPECT_EQ(plays("crash"), 1);
    // Looking for a power-up to stop must not add an empty entry for it.
    EXPECT_EQ(SoundMan::sfxChans.count("powerup"), 0u);
}

TEST_F(SoundManTest, MutedEffectsLeaveNoTrace) {
    at(5000);
    SoundMan::playSound("click");
    SoundMan::playSound("powerup");
    effectsMuted = true;
    at(5100);
    SoundMan::playSound("click");
    SoundMan::playSound("crash");  // muted: does not silence the power-up either
    at(5200);
    SoundMan::playSound("click");
    // Muted requests return before the guard, so the mark stays at 5000. Had the click at 5200
    // moved it, the one at 5300 would come only 100 ms later and be dropped.
    EXPECT_EQ(SoundMan::sfxTimeouts.at("click"), 5000);
    EXPECT_EQ(SoundMan::sfxTimeouts.count("crash"), 0u);
    EXPECT_TRUE(backend->callsStartingWith("load crash").empty());
    EXPECT_TRUE(backend->voice(backend->lastVoiceOf("powerup")).playing);
    effectsMuted = false;
    at(5300);
    SoundMan::playSound("click");  // 300 ms after the last request made while on
    EXPECT_EQ(plays("click"), 2);
}

TEST_F(SoundManTest, EffectsMutedFromTheStartLoadNothing) {
    effectsMuted = true;
    // The requests are 500 ms apart, so the repeat guard cannot be what keeps them silent; only
    // the mute switch can.
    for (int t = 1000; t <= 3000; t += 500) {
        at(t);
        for (const char* name : {"click", "crash", "powerup", "powerdown"}) SoundMan::playSound(name);
    }
    EXPECT_TRUE(backend->calls().empty());
    EXPECT_TRUE(SoundMan::sfx.empty());
    EXPECT_TRUE(SoundMan::sfxTimeouts.empty());
}

TEST_F(SoundManTest, WithoutAFreeChannelTheRequestEndsEmptyAndTheNextTriesAgain) {
    at(5000);
    SoundMan::playSound("powerup");
    const int first = backend->lastVoiceOf("powerup");
    backend->noFreeChannel = true;
    at(5300);
    SoundMan::playSound("powerup");
    EXPECT_FALSE(backend->voice(first).playing);  // cut before the play failed
    // The entry exists but holds null, unlike an effect never requested, which has no entry. Code
    // that finds a channel in the map must still check it for null.
    ASSERT_EQ(SoundMan::sfxChans.count("powerup"), 1u);
    EXPECT_EQ(SoundMan::sfxChans.at("powerup"), nullptr);
    at(5400);
    SoundMan::playSound("crash");  // no power-up channel to stop: no failure
    EXPECT_EQ(SoundMan::sfxChans.at("crash"), nullptr);
    backend->noFreeChannel = false;
    // 400 ms after the failed request at 5300, which moved the mark like any other, so the guard
    // lets this one through.
    at(5700);
    SoundMan::playSound("powerup");
    ASSERT_NE(SoundMan::sfxChans.at("powerup"), nullptr);
    EXPECT_TRUE(SoundMan::sfxChans.at("powerup")->playing());
}

TEST_F(SoundManTest, UnknownEffectIsRefusedByTheLookup) {
    at(5000);
    try {
        SoundMan::playSound("whistle");
        // Reached only if playSound returns normally; the try block is there so that the message
        // can be compared as well as the type.
        FAIL() << "no error";
    } catch (const platform::PlatformError& error) {
        EXPECT_STREQ(error.what(), "Embedded asset not found: whistle");
    }
    // The failed lookup must not leave an empty sound behind for a later request to find.
    EXPECT_EQ(SoundMan::sfx.count("whistle"), 0u);
    // Other effects are unaffected.
    SoundMan::playSound("click");
    EXPECT_EQ(plays("click"), 1);
}

TEST_F(SoundManTest, MusicRestartsFromItsBeginningEachTimeItCompletes) {
    at(1000);
    SoundMan::playMusic();
    ASSERT_NE(SoundMan::musicCh, nullptr);
    EXPECT_EQ(backend->callsStartingWith("load music_mono"), (std::vector<std::string>{"load music_mono streamed"}));
    // The first play plus one restart in each of the three rounds gives four plays in the end, all
    // from a single load.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int voice = SoundMan::musicCh->voice();
        const RecordingAudioBackend::Voice& played = backend->voice(voice);
        EXPECT_EQ(played.startMs, 0.0);
        // No loop count is used: every repeat is a new play that SoundMan starts when the previous
        // one completes.
        EXPECT_EQ(played.loops, 0);
        EXPECT_DOUBLE_EQ(played.volume, 1.0);
        backend->finish(voice);
        // The completion arrives with the next frame, not from inside the mixer.
        EXPECT_EQ(SoundMan::musicCh->voice(), voice);
        // This frame delivers the completion, and its handler replaces musicCh, so the voice
        // number had to be read beforehand.
        harness.step();
        ASSERT_NE(SoundMan::musicCh, nullptr);
        EXPECT_NE(SoundMan::musicCh->voice(), voice);
        EXPECT_TRUE(backend->voice(SoundMan::musicCh->voice()).playing);
    }
    EXPECT_EQ(plays("music_mono"), 4);
    EXPECT_EQ(backend->callsStartingWith("load music_mono").size(), 1u);
}

TEST_F(SoundManTest, MusicSwitchedOffAtStartThenOnThenOffAfterARepeat) {
    musicMuted = true;
    at(1000);
    SoundMan::playMusic();
    harness.step(60);
    // Switched-off music is not even loaded, so both the sound and its channel are null.
    EXPECT_EQ(SoundMan::music, nullptr);
    EXPECT_EQ(SoundMan::musicCh, nullptr);
    EXPECT_TRUE(backend->calls().empty());
    SoundMan::stopMusic();  // nothing to stop: no failure

    musicMuted = false;  // the options screen switches it on...
    SoundMan::playMusic();
    ASSERT_NE(SoundMan::music, nullptr);
    ASSERT_NE(SoundMan::musicCh, nullptr);
    // Forces one repeat before switching off, so stopMusic must act on the channel of the latest
    // play and not on the one playMusic first opened.
    backend->finish(SoundMan::musicCh->voice());
    harness.step();
    const int repeated = SoundMan::musicCh->voice();
    EXPECT_TRUE(backend->voice(repeated).playing);

    musicMuted = true;  // ...and off again
    SoundMan::stopMusic();
    EXPECT_FALSE(backend->voice(repeated).playing);
    // Ten seconds of frames, enough to expose a completion handler that survived the stop and
    // would start the music again.
    harness.step(600);
    EXPECT_EQ(plays("music_mono"), 2);  // stopped music raises no completion

    musicMuted = false;
    SoundMan::playMusic();  // from its beginning, on the same sound
    EXPECT_EQ(plays("music_mono"), 3);
    EXPECT_EQ(backend->callsStartingWith("load music_mono").size(), 1u);
    EXPECT_TRUE(SoundMan::musicCh->playing());
}

TEST_F(SoundManTest, MusicWithoutAFreeChannelIsEmptyAndUnwatched) {
    backend->noFreeChannel = true;
    SoundMan::playMusic();
    EXPECT_NE(SoundMan::music, nullptr);
    // The sound is loaded and kept, only the channel is missing. stopMusic must accept that, and
    // the next playMusic must be able to try again.
    EXPECT_EQ(SoundMan::musicCh, nullptr);
    SoundMan::stopMusic();
    harness.step(10);
    backend->noFreeChannel = false;
    SoundMan::playMusic();
    ASSERT_NE(SoundMan::musicCh, nullptr);
    EXPECT_TRUE(SoundMan::musicCh->playing());
}

TEST_F(SoundManTest, SecondPlayMusicReplacesTheFirstPlay) {
    SoundMan::playMusic();
    const int first = SoundMan::musicCh->voice();
    SoundMan::playMusic();
    EXPECT_FALSE(backend->voice(first).playing);
    SoundMan::stopMusic();
    // Goes through every music voice ever started, so a play left running without a channel to
    // reach it would be found.
    for (const int voice : backend->voicesOf("music_mono")) EXPECT_FALSE(backend->voice(voice).playing);
    harness.step(10);
    // Still two: neither the replaced play nor the stopped one may count as completed and start a
    // third.
    EXPECT_EQ(plays("music_mono"), 2);
}

TEST_F(SoundManTest, WithoutSoundOutputEverythingIsSilentAndSafe) {
    test_support::LogCapture log;
    auto silent = std::make_shared<RecordingAudioBackend>();
    // Makes opening the output fail, as on a machine without a sound device.
    silent->openFails = true;
    platform::Audio::setBackend(silent);
    SoundMan::resetForTest();
    at(5000);
    SoundMan::playMusic();
    SoundMan::playSound("click");
    SoundMan::playSound("crash");
    harness.step(10);
    SoundMan::stopMusic();
    EXPECT_EQ(SoundMan::musicCh, nullptr);
    // at() would throw if the entry were missing, so this also shows that the request was handled
    // and ended with a null channel.
    EXPECT_EQ(SoundMan::sfxChans.at("click"), nullptr);
    EXPECT_TRUE(silent->calls().empty());
    // Three play requests give one message: the missing output is reported once, not for each
    // sound.
    EXPECT_EQ(log.count("Audio: no sound output (no test device); the game plays silently"), 1u);
}

}  // namespace
