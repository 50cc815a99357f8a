/*
 * Holds one back end and a map from voice ids to the channels playing on it. backend() opens the
 * output on demand; track() and untrack() add and remove channels as they start and stop.
 * dispatchCompletions() takes the ended voices from the back end, removes their channels from the
 * map and sends each one its event.
 */
#include "platform/Audio.h"

#include "platform/AudioBackend.h"
#include "platform/Log.h"
#include "platform/NativeEvent.h"
#include "platform/SdlMixerBackend.h"
#include "platform/SoundChannel.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

struct State {
    std::shared_ptr<AudioBackend> installed;  // set but maybe not yet opened
    bool tried = false;                        // open() was called on `installed`
    bool opened = false;
    std::map<int, std::shared_ptr<SoundChannel>> playing;  // by voice
    std::vector<int> finished;                             // scratch of dispatchCompletions
    bool dispatching = false;

    // Only a back end that opened successfully is closed when the state is destroyed.
    ~State() {
        if (opened) installed->close();
    }
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void Audio::setBackend(std::shared_ptr<AudioBackend> backend) {
    State& s = state();
    // Detach first: the channels must not call into the closed back end.
    std::map<int, std::shared_ptr<SoundChannel>> playing;
    // Swapping empties the shared map before any channel is detached, and the local map keeps the
    // channels alive until the function returns.
    playing.swap(s.playing);
    for (auto& [voice, channel] : playing) channel->detach();
    if (s.opened) s.installed->close();
    s.installed = std::move(backend);
    s.tried = false;
    s.opened = false;
}

std::shared_ptr<AudioBackend> Audio::backend() {
    State& s = state();
    if (!s.tried) {
        // Set before opening, so a failed open is neither retried nor logged again until
        // setBackend() resets the flag.
        s.tried = true;
        if (!s.installed) s.installed = std::make_shared<SdlMixerBackend>();
        std::string whyNot;
        s.opened = s.installed->open(whyNot);
        if (!s.opened) Log::write("Audio: no sound output (" + whyNot + "); the game plays silently");
    }
    return s.opened ? s.installed : nullptr;
}

void Audio::dispatchCompletions() {
    State& s = state();
    // A nested call from a listener returns here; otherwise it would clear the list the outer loop
    // is still walking.
    if (!s.opened || s.dispatching) return;
    s.dispatching = true;
    s.finished.clear();
    s.installed->takeFinished(s.finished);
    // By index: a listener may play, stop or even replace the back end.
    for (std::size_t i = 0; i < s.finished.size(); ++i) {
        const auto found = s.playing.find(s.finished[i]);
        // A listener earlier in this batch may have stopped this voice; it then left the map and
        // gets no completion event.
        if (found == s.playing.end()) continue;
        // The local pointer keeps the channel alive while its listeners run, even if the map held
        // the last reference.
        const std::shared_ptr<SoundChannel> channel = std::move(found->second);
        s.playing.erase(found);
        channel->detach();
        NativeEvent complete(NativeEvent::SOUND_COMPLETE);
        channel->dispatchEvent(complete);
    }
    s.finished.clear();
    s.dispatching = false;
}

std::size_t Audio::playingCount() { return state().playing.size(); }

void Audio::track(const std::shared_ptr<SoundChannel>& channel) { state().playing[channel->voice()] = channel; }

std::shared_ptr<SoundChannel> Audio::untrack(int voice) {
    State& s = state();
    const auto found = s.playing.find(voice);
    if (found == s.playing.end()) return nullptr;
    std::shared_ptr<SoundChannel> channel = std::move(found->second);
    s.playing.erase(found);
    return channel;
}

}  // namespace platform
