#pragma once

#include <cstddef>
#include <memory>

namespace platform {

class AudioBackend;
class SoundChannel;

// The program's audio output and the channels playing on it.
//
// The back end is opened at the first use (the first Sound made). When no
// device can be opened one line is logged and the program stays silent:
// sounds still load by name and every play answers no channel.
//
// Channels that end by themselves are collected from the back end once per
// frame (the native stage calls dispatchCompletions after the timers) and
// each receives "soundComplete" there, on the main thread. A playing channel
// is kept alive here until it ends or is stopped, so a play nobody holds on
// to still completes.
class Audio {
public:
    Audio() = delete;

    // Replaces the back end: every playing channel is stopped without
    // completing and the old back end is closed. Null means the SDL_mixer
    // back end, made at the next use. Sounds made earlier play no more.
    static void setBackend(std::shared_ptr<AudioBackend> backend);
    // The opened back end, or null when it could not be opened.
    [[nodiscard]] static std::shared_ptr<AudioBackend> backend();

    // Delivers "soundComplete" to every channel that played to its end since
    // the last call. Does nothing before any sound was made.
    static void dispatchCompletions();
    // Channels playing now.
    [[nodiscard]] static std::size_t playingCount();

private:
    friend class Sound;
    friend class SoundChannel;

    static void track(const std::shared_ptr<SoundChannel>& channel);
    // Forgets a stopped channel; returns it so the caller can finish with it.
    static std::shared_ptr<SoundChannel> untrack(int voice);
};

}  // namespace platform
