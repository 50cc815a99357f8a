#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class AudioSample;
class SoundChannel;
class SoundTransform;

// A sound compiled into the program (see Assets), found by its name.
//
// Decoded sounds are decoded once, at construction, and may play on any
// number of channels at the same time (effects). Streamed sounds are decoded
// while they play (long music) and play on one channel at a time: a new play
// stops the previous one, which then does not complete.
class Sound {
public:
    enum class Mode { Decoded, Streamed };

    // PlatformError "Embedded asset not found: <name>" when no file has the
    // name, "Cannot decode the sound "<name>": <why>" when it is no sound.
    // Without an audio device the name is still checked but nothing decodes.
    explicit Sound(std::string_view name, Mode mode = Mode::Decoded);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Starts a play startTime milliseconds into the sound, played once and
    // then `loops` more times from startTime (a negative or not-a-number start
    // counts as 0, negative loops as 0), at the transform's volume (full when
    // none is given). Returns the new channel, or null when no channel is
    // free or there is no sound output.
    std::shared_ptr<SoundChannel> play(double startTime = 0.0, int loops = 0);
    std::shared_ptr<SoundChannel> play(double startTime, int loops, const SoundTransform& transform);

    // Length in milliseconds (0 without sound output).
    [[nodiscard]] double length() const;
    [[nodiscard]] const std::string& name() const { return mName; }
    [[nodiscard]] Mode mode() const { return mMode; }

private:
    std::string mName;
    Mode mMode;
    std::shared_ptr<AudioSample> mSample;  // null when silent
    std::weak_ptr<SoundChannel> mLastChannel;  // streamed sounds: the play to replace
};

}  // namespace platform
