/*
 * Stands in for a sound device: it plays nothing, writes the requests down as text, and keeps just
 * enough state to answer as a device would. Samples come from load and voices from play, with ids
 * drawn from one counter, so a sample and a voice never share a number. Nothing ends by itself
 * with time: a test calls finish, which queues the voice until takeFinished collects it. Public
 * switches let a test force a failed opening, an undecodable sound or a lack of channels.
 */
#include "support/RecordingAudioBackend.h"

#include "platform/PlatformError.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace test_support {

namespace {

std::string number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

bool RecordingAudioBackend::open(std::string& whyNot) {
    if (openFails) {
        whyNot = "no test device";
        return false;
    }
    mOpen = true;
    return true;
}

int RecordingAudioBackend::load(std::string_view name, Bytes, bool streamed) {
    if (!mOpen || mClosed) throw std::logic_error("load on a back end that is not open");
    // Thrown before the call is logged, so a sound that fails to decode leaves no "load" line.
    if (undecodable.count(std::string(name)) != 0) {
        throw platform::PlatformError("Cannot decode the sound \"" + std::string(name) + "\": test data");
    }
    mCalls.push_back("load " + std::string(name) + (streamed ? " streamed" : ""));
    const int id = mNextId++;
    mSamples[id] = Sample{std::string(name), streamed};
    return id;
}

void RecordingAudioBackend::unload(int sample) {
    const auto found = mSamples.find(sample);
    if (mClosed || found == mSamples.end()) return;
    mCalls.push_back("unload " + found->second.name);
    for (auto& [id, voice] : mVoices) {
        // Voices remember the sample's name, not its id, so the match is by name. They stop
        // without being reported as finished.
        if (voice.playing && voice.sample == found->second.name) voice.playing = false;
    }
    // Erased last, because the loop above still reads the name through this entry.
    mSamples.erase(found);
}

double RecordingAudioBackend::length(int sample) const {
    // Every loaded sample has the same configured length; an unknown id gives 0.
    return mSamples.count(sample) != 0 ? sampleLengthMs : 0.0;
}

int RecordingAudioBackend::play(int sample, double startMs, int loops, double volume) {
    const auto found = mSamples.find(sample);
    if (mClosed || found == mSamples.end()) throw std::logic_error("play of an unknown sample");
    const std::string& name = found->second.name;
    if (noFreeChannel) {
        mCalls.push_back("play " + name + ": no channel");
        // 0 means that no voice was started; the refused attempt is still logged.
        return 0;
    }
    if (found->second.streamed) {
        for (auto& [id, voice] : mVoices) {
            // A streamed sound has one voice at a time: playing it again silences the earlier one,
            // without a finish report.
            if (voice.playing && voice.sample == name) voice.playing = false;  // one stream
        }
    }
    const int id = mNextId++;
    mVoices[id] = Voice{name, startMs, loops, volume, true};
    // Gives, for example, "play click 0 0 1 -> 3": start, loops, volume, voice id.
    mCalls.push_back("play " + name + " " + number(startMs) + " " + std::to_string(loops) + " " + number(volume) +
                     " -> " + std::to_string(id));
    // Starting at or past the end leaves nothing to hear, so the voice is queued as finished at
    // once, whatever its loop count. It still gets an id.
    if (startMs >= sampleLengthMs) finish(id);
    return id;
}

void RecordingAudioBackend::stop(int voice) {
    mCalls.push_back("stop " + std::to_string(voice));
    const auto found = mVoices.find(voice);
    if (found != mVoices.end()) found->second.playing = false;
    // A voice that finished but was not yet collected is withdrawn, so no completion arrives after
    // a stop. Unknown ids are logged and otherwise ignored.
    std::erase(mFinished, voice);
}

void RecordingAudioBackend::setVolume(int voice, double volume) {
    mCalls.push_back("volume " + std::to_string(voice) + " " + number(volume));
    const auto found = mVoices.find(voice);
    if (found != mVoices.end()) found->second.volume = volume;
}

void RecordingAudioBackend::takeFinished(std::vector<int>& finished) {
    // Appends to the caller's list and then empties the queue, so each completion is handed over
    // once.
    finished.insert(finished.end(), mFinished.begin(), mFinished.end());
    mFinished.clear();
}

void RecordingAudioBackend::close() {
    if (!mOpen) return;
    for (auto& [id, voice] : mVoices) voice.playing = false;
    mFinished.clear();
    mOpen = false;
    // Nothing here clears this flag, so load and play keep throwing after a close.
    mClosed = true;
}

void RecordingAudioBackend::finish(int voice) {
    // An id that was never played throws from at(); one already stopped or finished throws below,
    // which exposes a test that ends a voice twice.
    auto& v = mVoices.at(voice);
    if (!v.playing) throw std::logic_error("finish of a voice that is not playing");
    v.playing = false;
    mFinished.push_back(voice);
}

std::vector<std::string> RecordingAudioBackend::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : mCalls) {
        if (call.rfind(prefix, 0) == 0) found.push_back(call);
    }
    return found;
}

std::vector<int> RecordingAudioBackend::voicesOf(const std::string& sample) const {
    std::vector<int> ids;
    for (const auto& [id, voice] : mVoices) {
        // Stopped and finished voices are included, since entries stay in mVoices after they end.
        if (voice.sample == sample) ids.push_back(id);
    }
    return ids;
}

int RecordingAudioBackend::lastVoiceOf(const std::string& sample) const {
    const std::vector<int> ids = voicesOf(sample);
    // 0 means no voice, matching what play returns when it starts none.
    return ids.empty() ? 0 : ids.back();
}

}  // namespace test_support
