/*
 * Loads a named sound into the current audio back end and starts plays of it. The constructor does
 * the loading; without a back end mSample stays null, and play then returns null and length 0. A
 * play turns its arguments into a voice number, wraps that in a SoundChannel and hands the channel
 * to Audio::track.
 */
#include "platform/Sound.h"

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/AudioBackend.h"
#include "platform/AudioSample.h"
#include "platform/SoundChannel.h"
#include "platform/SoundTransform.h"

#include <utility>

namespace platform {

Sound::Sound(std::string_view name, Mode mode) : mName(name), mMode(mode) {
    const Assets::Bytes bytes = Assets::get(name);
    std::shared_ptr<AudioBackend> backend = Audio::backend();
    if (!backend) return;
    const int id = backend->load(name, bytes, mode == Mode::Streamed);
    mSample = std::make_shared<AudioSample>(std::move(backend), id);
}

Sound::~Sound() = default;

std::shared_ptr<SoundChannel> Sound::play(double startTime, int loops) {
    return play(startTime, loops, SoundTransform());
}

std::shared_ptr<SoundChannel> Sound::play(double startTime, int loops, const SoundTransform& transform) {
    // A sound made before the back end was replaced has nothing to play on.
    if (!mSample || mSample->backendPtr() != Audio::backend()) return nullptr;
    if (!(startTime > 0.0)) startTime = 0.0;  // negative or not a number
    if (loops < 0) loops = 0;
    if (mMode == Mode::Streamed) {
        // One stream: the previous play ends here, as stopped.
        if (const std::shared_ptr<SoundChannel> previous = mLastChannel.lock()) previous->stop();
    }
    // Clamped once, so the voice and the channel's transform start from the same volume.
    const double volume = SoundChannel::clampVolume(transform.volume);
    const int voice = mSample->backend().play(mSample->id(), startTime, loops, volume);
    if (voice == 0) return nullptr;
    auto channel = std::make_shared<SoundChannel>(mSample, voice, SoundTransform(volume));
    Audio::track(channel);
    // Held weakly: remembering the last play does not keep its channel alive.
    mLastChannel = channel;
    return channel;
}

double Sound::length() const { return mSample ? mSample->backend().length(mSample->id()) : 0.0; }

}  // namespace platform
