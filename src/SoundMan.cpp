#include "SoundMan.h"

#include "platform/Clock.h"
#include "platform/NativeEvent.h"
#include "platform/Sound.h"
#include "platform/SoundChannel.h"
#include "platform/SoundTransform.h"

#include <utility>

namespace ui {

namespace {

constexpr const char* MUSIC_NAME = "music_mono";
constexpr double SFX_VOLUME = 0.3;

}  // namespace

void SoundMan::setSwitches(MuteSwitch musicMutedReader, MuteSwitch effectsMutedReader) {
    musicMuted = std::move(musicMutedReader);
    effectsMuted = std::move(effectsMutedReader);
}

void SoundMan::playMusic() {
    if (musicMuted && musicMuted()) return;
    if (!music) music = std::make_shared<platform::Sound>(MUSIC_NAME, platform::Sound::Mode::Streamed);
    startMusic();
}

void SoundMan::startMusic() {
    musicCh = music->play(0, 0);
    if (!musicCh) return;  // no free channel: nothing to watch, the next request tries again
    if (!musicCompleteListener) {
        musicCompleteListener = std::make_shared<platform::NativeListener>(&SoundMan::onMusicComplete);
    }
    musicCh->addEventListener(platform::NativeEvent::SOUND_COMPLETE, musicCompleteListener);
}

void SoundMan::onMusicComplete(platform::NativeEvent&) {
    // Played to its end: again from the beginning. A stopped channel never
    // completes, so stopped music stays silent.
    if (music) startMusic();
}

void SoundMan::stopMusic() {
    if (musicCh) musicCh->stop();
}

void SoundMan::playSound(const std::string& name, int minInterval) {
    if (effectsMuted && effectsMuted()) return;  // no trace: the time is not taken
    const int now = platform::getTimer();
    int& last = sfxTimeouts[name];  // a first request measures from 0
    const int elapsed = now - last;
    last = now;
    if (elapsed > minInterval) {
        auto sound = sfx.find(name);
        if (sound == sfx.end()) sound = sfx.emplace(name, std::make_shared<platform::Sound>(name)).first;
        std::shared_ptr<platform::SoundChannel>& channel = sfxChans[name];
        if (channel) channel->stop();  // the previous play is cut
        channel = sound->second->play(0, 0, platform::SoundTransform(SFX_VOLUME));
    }
    if (name == "crash") {
        // A breaking receiver silences the power-up, even when the crash
        // itself was dropped by its guard.
        const auto powerup = sfxChans.find("powerup");
        if (powerup != sfxChans.end() && powerup->second) powerup->second->stop();
    }
}

void SoundMan::resetForTest() {
    if (musicCh && musicCompleteListener) {
        musicCh->removeEventListener(platform::NativeEvent::SOUND_COMPLETE, musicCompleteListener);
    }
    music.reset();
    musicCh.reset();
    sfx.clear();
    sfxChans.clear();
    sfxTimeouts.clear();
    musicMuted = nullptr;
    effectsMuted = nullptr;
}

}  // namespace ui
