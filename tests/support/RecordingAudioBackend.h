#pragma once

#include "platform/AudioBackend.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace test_support {

// An audio back end that plays nothing and writes down what it was asked.
// Each call becomes one line of calls():
//   "load click", "load music_mono streamed", "unload click",
//   "play click 0 0 0.3 -> 4" (start ms, loops, volume -> voice),
//   "play click: no channel", "stop 4", "volume 4 0.5".
// A test ends a voice "by itself" with finish(voice); the next frame's
// completion pass then reports it. Streamed samples keep one voice, as the
// real mixer does. Install with platform::Audio::setBackend.
class RecordingAudioBackend : public platform::AudioBackend {
public:
    struct Voice {
        std::string sample;  // name of the sample
        double startMs = 0.0;
        int loops = 0;
        double volume = 1.0;
        bool playing = true;
    };

    // Knobs.
    bool openFails = false;       // open() says "no test device"
    bool noFreeChannel = false;   // every play answers 0
    std::set<std::string> undecodable;  // names whose load throws
    double sampleLengthMs = 500.0;      // length of every sample

    [[nodiscard]] bool open(std::string& whyNot) override;
    [[nodiscard]] int load(std::string_view name, Bytes bytes, bool streamed) override;
    void unload(int sample) override;
    [[nodiscard]] double length(int sample) const override;
    [[nodiscard]] int play(int sample, double startMs, int loops, double volume) override;
    void stop(int voice) override;
    void setVolume(int voice, double volume) override;
    void takeFinished(std::vector<int>& finished) override;
    void close() override;

    // Ends a playing voice as if it reached its end.
    void finish(int voice);

    [[nodiscard]] const std::vector<std::string>& calls() const { return mCalls; }
    void clearCalls() { mCalls.clear(); }
    // Calls that start with the prefix ("play click", "stop ").
    [[nodiscard]] std::vector<std::string> callsStartingWith(const std::string& prefix) const;
    [[nodiscard]] const Voice& voice(int id) const { return mVoices.at(id); }
    // Voices of the named sample, oldest first; the last one started.
    [[nodiscard]] std::vector<int> voicesOf(const std::string& sample) const;
    [[nodiscard]] int lastVoiceOf(const std::string& sample) const;
    [[nodiscard]] bool isOpen() const { return mOpen; }
    [[nodiscard]] bool isClosed() const { return mClosed; }

private:
    struct Sample {
        std::string name;
        bool streamed = false;
    };

    bool mOpen = false;
    bool mClosed = false;
    int mNextId = 1;
    std::map<int, Sample> mSamples;
    std::map<int, Voice> mVoices;  // every voice ever started
    std::vector<int> mFinished;    // ended by finish(), not yet taken
    std::vector<std::string> mCalls;
};

}  // namespace test_support
