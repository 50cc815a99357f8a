#pragma once

#include "platform/AudioBackend.h"

#include <map>
#include <vector>

struct Mix_Chunk;
struct _Mix_Music;

namespace platform {

// The audio back end of the game, on SDL2_mixer: 44.1 kHz 16-bit stereo,
// CHANNELS mixer channels for decoded samples plus the mixer's one music
// stream for streamed samples.
//
// SDL_mixer reports a finished channel or music from its audio thread (and
// synchronously from inside a halt). Those callbacks only read which voice
// the channel carries and append it to a locked queue; takeFinished drains
// the queue on the main thread. A voice is written into its channel's slot
// before the channel starts and cleared before it is halted, so a halt is
// never mistaken for an end, and a channel is handed out again only after
// its voice has been drained or stopped. One instance may be open at a time.
class SdlMixerBackend : public AudioBackend {
public:
    static constexpr int CHANNELS = 32;
    static constexpr int FREQUENCY = 44100;  // Hz
    static constexpr int BUFFER_FRAMES = 1024;

    SdlMixerBackend() = default;
    ~SdlMixerBackend() override;

    [[nodiscard]] bool open(std::string& whyNot) override;
    [[nodiscard]] int load(std::string_view name, Bytes bytes, bool streamed) override;
    void unload(int sample) override;
    [[nodiscard]] double length(int sample) const override;
    [[nodiscard]] int play(int sample, double startMs, int loops, double volume) override;
    void stop(int voice) override;
    void setVolume(int voice, double volume) override;
    void takeFinished(std::vector<int>& finished) override;
    void close() override;

private:
    struct Sample {
        Mix_Chunk* chunk = nullptr;   // decoded samples, owned
        _Mix_Music* music = nullptr;  // streamed samples, owned
        double lengthMs = 0.0;
    };
    struct Voice {
        int sample = 0;
        int channel = -1;            // mixer channel; -1 for the music stream
        Mix_Chunk* tail = nullptr;   // owned view into the sample when started past 0
    };

    [[nodiscard]] int playChunk(int sampleId, const Sample& sample, double startMs, int loops, int level);
    [[nodiscard]] int playMusic(int sampleId, const Sample& sample, double startMs, int loops, int level);
    void release(int voiceId, Voice& voice);

    bool mOpen = false;
    int mFrequency = 0;     // Hz, as opened
    int mFrameBytes = 0;    // bytes per sample frame (all channels)
    int mNextId = 1;
    std::map<int, Sample> mSamples;
    std::map<int, Voice> mVoices;        // voices playing now
    std::vector<int> mChannelVoice;      // per mixer channel: its voice or 0
    int mMusicVoice = 0;
    std::vector<int> mEndedAtStart;      // voices started at or past their end
    std::vector<int> mQueueScratch;      // drained finish queue, reused
};

}  // namespace platform
