/*
 * Drives the sound manager against a recording audio backend and reads the backend's call list to
 * tell silence from playback. The two mute accessors are handed over once; after that, changing
 * the record's fields is enough.
 */
#include "Cookies.h"
#include "SoundMan.h"

#include "platform/Audio.h"
#include "platform/NativeApplication.h"
#include "support/PlatformHarness.h"
#include "support/RecordingAudioBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using game::Cookies;
using ui::SoundMan;

// The sound manager obeys the save record's switches at each request.
TEST(CookiesSound, MuteSwitchesOfTheSaveRecordSilenceTheSoundManager) {
    test_support::PlatformHarness::Options options;
    options.withStage = false;
    test_support::PlatformHarness harness(options);
    auto backend = std::make_shared<test_support::RecordingAudioBackend>();
    platform::Audio::setBackend(backend);
    SoundMan::resetForTest();
    // Only addresses are passed, so this can come before the record is made and later changes to
    // its fields still count.
    SoundMan::setSwitches(&Cookies::musicMuted, &Cookies::effectsMuted);
    {
        std::optional<Cookies> cookies(std::in_place);
        cookies->smuted = true;
        SoundMan::playSound("click");
        EXPECT_TRUE(backend->callsStartingWith("play click ").empty());
        cookies->smuted = false;
        harness.step(30);  // past the repeat guard
        SoundMan::playSound("click");
        // Exactly one: the request made while muted was dropped, not held back to sound now.
        EXPECT_EQ(backend->callsStartingWith("play click ").size(), 1u);
        cookies->mmuted = true;
        SoundMan::playMusic();
        EXPECT_TRUE(backend->callsStartingWith("play music_mono").empty());
    }
    SoundMan::resetForTest();
    platform::Audio::setBackend(nullptr);
    platform::NativeApplication::nativeApplication().resetForTest();
}

}  // namespace
