/*
 * Controls one playing voice through its sample's audio back end. mPlaying gates the back-end
 * calls here, so after a stop or detach() only the stored volume still changes.
 */
#include "platform/SoundChannel.h"

#include "platform/Audio.h"
#include "platform/AudioBackend.h"
#include "platform/AudioSample.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

SoundChannel::SoundChannel(std::shared_ptr<AudioSample> sample, int voice, SoundTransform transform)
    : mSample(std::move(sample)), mVoice(voice), mTransform(clampVolume(transform.volume)) {}

SoundChannel::~SoundChannel() = default;

void SoundChannel::stop() {
    if (!mPlaying) return;
    // Cleared first, so that a nested stop() returns at once.
    mPlaying = false;
    mSample->backend().stop(mVoice);
    // Audio may have held the last reference: keep this alive to the end.
    const std::shared_ptr<SoundChannel> keep = Audio::untrack(mVoice);
}

void SoundChannel::setSoundTransform(const SoundTransform& transform) {
    mTransform.volume = clampVolume(transform.volume);
    if (mPlaying) mSample->backend().setVolume(mVoice, mTransform.volume);
}

// std::clamp hands NaN back unchanged, so it is replaced first.
double SoundChannel::clampVolume(double volume) { return std::clamp(std::isnan(volume) ? 0.0 : volume, 0.0, 1.0); }

}  // namespace platform
