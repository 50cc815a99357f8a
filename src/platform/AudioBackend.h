#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What the sound objects (Sound, SoundChannel) need from an audio output: the
// seam between them and the mixer. The game uses SdlMixerBackend; tests use a
// recording fake. Every call comes from the main thread.
//
// A loaded sound is a "sample" and one play of it a "voice"; both are named by
// ids the back end hands out (never 0, never reused while the back end lives).
// A voice ends either by itself (it played to its end: takeFinished reports
// it once) or by stop() (it is never reported).
class AudioBackend {
public:
    using Bytes = std::span<const std::uint8_t>;

    AudioBackend() = default;
    virtual ~AudioBackend() = default;
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;

    // Opens the output device; called once, before anything else. On failure
    // returns false and says why in whyNot; the back end is not used again.
    [[nodiscard]] virtual bool open(std::string& whyNot) = 0;

    // Decodes encoded sound data (OGG Vorbis, WAV). A streamed sample is
    // decoded while it plays (long music) and has one voice at a time: playing
    // it again stops its previous voice. The bytes stay valid for the whole
    // run. Throws PlatformError naming the sound when the data do not decode.
    [[nodiscard]] virtual int load(std::string_view name, Bytes bytes, bool streamed) = 0;
    // Frees a sample, stopping its voices (unreported). Unknown ids are ignored.
    virtual void unload(int sample) = 0;
    // Length of a sample in milliseconds (0 when unknown).
    [[nodiscard]] virtual double length(int sample) const = 0;

    // Starts a voice at startMs into the sample (0 <= startMs), played once
    // and then `loops` more times from startMs (loops >= 0), at the volume
    // (0 to 1) from its first sample on. A start at or past the end makes a
    // voice that has ended at once. Returns the voice id, or 0 when no output
    // channel is free.
    [[nodiscard]] virtual int play(int sample, double startMs, int loops, double volume) = 0;
    // Ends a voice at once; it is never reported as finished. Voices that
    // already ended are ignored.
    virtual void stop(int voice) = 0;
    // Volume of a playing voice, 0 (silent) to 1 (as recorded).
    virtual void setVolume(int voice, double volume) = 0;

    // Appends the voices that ended by themselves since the last call, in the
    // order they ended, and forgets them.
    virtual void takeFinished(std::vector<int>& finished) = 0;

    // Stops every voice (unreported), frees every sample and releases the
    // device. Later calls of unload are ignored. Safe to call twice.
    virtual void close() = 0;
};

}  // namespace platform
