#pragma once

#include "platform/NativeEventDispatcher.h"
#include "platform/SoundTransform.h"

#include <memory>

namespace platform {

class AudioSample;

// One play of a Sound (made by Sound::play). It dispatches "soundComplete"
// (NativeEvent::SOUND_COMPLETE) once when the play reaches its end, between
// frames on the main thread; a stopped channel never completes.
class SoundChannel : public NativeEventDispatcher {
public:
    SoundChannel(std::shared_ptr<AudioSample> sample, int voice, SoundTransform transform);
    ~SoundChannel() override;

    // Ends the play at once. Nothing when it has already ended.
    void stop();

    // The volume the channel plays at; a new transform applies at once.
    [[nodiscard]] SoundTransform soundTransform() const { return mTransform; }
    void setSoundTransform(const SoundTransform& transform);

    // True from the play until it completes or is stopped.
    [[nodiscard]] bool playing() const { return mPlaying; }
    // The back end's id of this play.
    [[nodiscard]] int voice() const { return mVoice; }

    // A volume as played: clamped to 0..1, not-a-number as 0.
    [[nodiscard]] static double clampVolume(double volume);

private:
    friend class Audio;

    // The play is over (completed, or its back end replaced): no more calls
    // into the back end.
    void detach() { mPlaying = false; }

    std::shared_ptr<AudioSample> mSample;  // shared with the sound
    int mVoice;
    bool mPlaying = true;
    SoundTransform mTransform;
};

}  // namespace platform
