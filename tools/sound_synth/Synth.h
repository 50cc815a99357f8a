#pragma once

#include <string>
#include <vector>

namespace tools {

// One sound as mono samples in [-1, 1].
struct SynthSound {
    int sampleRate = 44100;
    std::vector<float> samples;
};

// The game's sounds, all made from oscillators and noise with fixed seeds so
// that every build yields the same files. Names: "click", "powerup",
// "powerdown", "crash", "music_mono". Throws std::invalid_argument otherwise.
[[nodiscard]] SynthSound synthesise(const std::string& name);

// Encodes as Ogg Vorbis (quality 0..1); throws std::runtime_error on failure.
void writeOggVorbis(const SynthSound& sound, const std::string& path, float quality);

}  // namespace tools
