/*
 * Plays fully decoded samples on mixer channels and streamed ones on the single music stream,
 * giving each started play a voice id. When a voice ends by itself, the audio thread finds its id
 * in an atomic slot and queues it under a mutex; takeFinished() later drains that queue on the
 * main thread, frees the channel and reports the id. stop() empties the slot first, so a halted
 * voice is not reported. open() has to succeed before load() or play() can work, and close() ends
 * the voices before it frees the samples they read.
 */
#include "platform/SdlMixerBackend.h"

#include "platform/PlatformError.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <string>

namespace platform {

namespace {

// Shared with SDL_mixer's callbacks, which take no user data and run on the
// audio thread. The voice slots are written by the main thread only.
std::array<std::atomic<int>, SdlMixerBackend::CHANNELS> sChannelVoice{};
std::atomic<int> sMusicVoice{0};
std::mutex sQueueMutex;
std::vector<int> sFinishedQueue;  // voices that ended, guarded by sQueueMutex
bool sInstanceOpen = false;       // main thread only

// Only queues the id, because SDL_mixer functions must not be called from its callbacks. The
// channel stays reserved in mChannelVoice until takeFinished() releases it.
void SDLCALL onChannelFinished(int channel) {
    if (channel < 0 || channel >= SdlMixerBackend::CHANNELS) return;
    const int voice = sChannelVoice[static_cast<std::size_t>(channel)].load();
    if (voice == 0) return;  // halted by stop(), or not ours
    std::lock_guard<std::mutex> lock(sQueueMutex);
    sFinishedQueue.push_back(voice);
}

void SDLCALL onMusicFinished() {
    const int voice = sMusicVoice.load();
    if (voice == 0) return;
    std::lock_guard<std::mutex> lock(sQueueMutex);
    sFinishedQueue.push_back(voice);
}

// Volume 0..1 (clamped, not-a-number as 0) to the mixer's 0..MIX_MAX_VOLUME.
int mixerLevel(double volume) {
    // Not-a-number is replaced first, since std::clamp would let it through to lround. A volume of
    // 0.5 gives 64 of 128.
    const double clamped = std::clamp(std::isnan(volume) ? 0.0 : volume, 0.0, 1.0);
    return static_cast<int>(std::lround(clamped * MIX_MAX_VOLUME));
}

std::string mixerError() {
    const char* error = Mix_GetError();
    return error != nullptr && *error != '\0' ? error : "unknown error";
}

}  // namespace

SdlMixerBackend::~SdlMixerBackend() { close(); }

bool SdlMixerBackend::open(std::string& whyNot) {
    if (mOpen) return true;
    // The slots, the queue and the mixer's hooks are global, so a second instance would mix its
    // voices with the first one's.
    if (sInstanceOpen) {
        whyNot = "another mixer is already open";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        whyNot = std::string("no audio driver: ") + SDL_GetError();
        return false;
    }
    Mix_Init(MIX_INIT_OGG);  // without it OGG data fail to decode, reported at load
    if (Mix_OpenAudio(FREQUENCY, AUDIO_S16SYS, 2, BUFFER_FRAMES) != 0) {
        whyNot = "cannot open the audio device: " + mixerError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // The device may run at another rate or channel count than requested, so length and offset
    // sums use what it reports. 16-bit stereo gives 2 * 2 = 4 bytes a frame.
    Mix_QuerySpec(&frequency, &format, &channels);
    mFrequency = frequency;
    mFrameBytes = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    Mix_AllocateChannels(CHANNELS);
    mChannelVoice.assign(CHANNELS, 0);
    for (auto& slot : sChannelVoice) slot.store(0);
    sMusicVoice.store(0);
    {
        std::lock_guard<std::mutex> lock(sQueueMutex);
        sFinishedQueue.clear();
        sFinishedQueue.reserve(4 * CHANNELS);
    }
    Mix_ChannelFinished(onChannelFinished);
    Mix_HookMusicFinished(onMusicFinished);
    mOpen = true;
    sInstanceOpen = true;
    return true;
}

int SdlMixerBackend::load(std::string_view name, Bytes bytes, bool streamed) {
    const std::string what = "Cannot decode the sound \"" + std::string(name) + "\": ";
    if (!mOpen) throw PlatformError(what + "the audio device is not open");
    if (bytes.empty()) throw PlatformError(what + "no data");
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (source == nullptr) throw PlatformError(what + SDL_GetError());
    Sample sample;
    if (streamed) {
        // The stream reads the bytes while it plays; they are static data.
        sample.music = Mix_LoadMUS_RW(source, 1);
        if (sample.music == nullptr) throw PlatformError(what + mixerError());
        const double seconds = Mix_MusicDuration(sample.music);
        // An unknown duration comes back negative and is kept as 0, which playMusic() takes as no
        // known end to check the start against.
        sample.lengthMs = seconds > 0.0 ? seconds * 1000.0 : 0.0;
    } else {
        // The 1 hands the source over: the mixer closes it, also when decoding fails.
        sample.chunk = Mix_LoadWAV_RW(source, 1);
        if (sample.chunk == nullptr) throw PlatformError(what + mixerError());
        // alen counts bytes in the device's format: at 4 bytes a frame and 44100 Hz, 176400 bytes
        // are 44100 frames, or 1000 ms.
        const double frames = static_cast<double>(sample.chunk->alen) / mFrameBytes;
        sample.lengthMs = frames * 1000.0 / mFrequency;
    }
    // Samples and voices draw from one counter that close() does not reset, so an id from before a
    // reopen matches nothing made later.
    const int id = mNextId++;
    mSamples.emplace(id, sample);
    return id;
}

void SdlMixerBackend::unload(int sampleId) {
    const auto found = mSamples.find(sampleId);
    if (found == mSamples.end()) return;
    // Ids are collected first because stop() erases from mVoices, which would invalidate the
    // loop's iterator. The voices must end before the sample is freed, as they still read its
    // data.
    std::vector<int> voices;
    for (const auto& [voiceId, voice] : mVoices) {
        if (voice.sample == sampleId) voices.push_back(voiceId);
    }
    for (const int voiceId : voices) stop(voiceId);
    if (found->second.chunk != nullptr) Mix_FreeChunk(found->second.chunk);
    if (found->second.music != nullptr) Mix_FreeMusic(found->second.music);
    mSamples.erase(found);
}

double SdlMixerBackend::length(int sampleId) const {
    const auto found = mSamples.find(sampleId);
    return found == mSamples.end() ? 0.0 : found->second.lengthMs;
}

// Returns the new voice's id, or 0 when nothing was started.
int SdlMixerBackend::play(int sampleId, double startMs, int loops, double volume) {
    const auto found = mSamples.find(sampleId);
    if (!mOpen || found == mSamples.end()) return 0;
    // Written as a negation so that not-a-number also becomes 0.
    if (!(startMs > 0.0)) startMs = 0.0;
    // A negative count would make the mixer repeat without end.
    loops = std::max(loops, 0);
    const int level = mixerLevel(volume);
    return found->second.chunk != nullptr ? playChunk(sampleId, found->second, startMs, loops, level)
                                          : playMusic(sampleId, found->second, startMs, loops, level);
}

int SdlMixerBackend::playChunk(int sampleId, const Sample& sample, double startMs, int loops, int level) {
    int channel = -1;
    for (int c = 0; c < CHANNELS; ++c) {
        // Both tests are needed: a channel that has gone quiet may have an end still queued, and
        // reusing it early would let takeFinished() clear the new voice's slot.
        if (mChannelVoice[static_cast<std::size_t>(c)] == 0 && Mix_Playing(c) == 0) {
            channel = c;
            break;
        }
    }
    if (channel < 0) return 0;

    Mix_Chunk* chunk = sample.chunk;
    Mix_Chunk* tail = nullptr;
    if (startMs > 0.0) {
        // Starting part-way: a view of the decoded data from that frame on,
        // which also makes every loop restart there.
        const double frame = std::floor(startMs * mFrequency / 1000.0);
        const double totalFrames = static_cast<double>(chunk->alen / static_cast<Uint32>(mFrameBytes));
        // Compared as doubles, before the cast below, so a huge start time cannot overflow Uint32.
        if (frame >= totalFrames) {
            const int voice = mNextId++;
            mEndedAtStart.push_back(voice);  // nothing left to play: it ends at once
            return voice;
        }
        // Whole frames keep the samples and stereo sides aligned: 500 ms at 44100 Hz is frame
        // 22050, at 4 bytes a frame offset 88200.
        const Uint32 offset = static_cast<Uint32>(frame) * static_cast<Uint32>(mFrameBytes);
        tail = Mix_QuickLoad_RAW(chunk->abuf + offset, chunk->alen - offset);
        if (tail == nullptr) return 0;
        // The view starts at full volume, so the sample's own level is carried over. It borrows
        // the sample's buffer, and freeing it later leaves that buffer alone.
        tail->volume = chunk->volume;
        chunk = tail;
    }

    const int voice = mNextId++;
    const auto slot = static_cast<std::size_t>(channel);
    sChannelVoice[slot].store(voice);  // before it starts: an early end still finds it
    Mix_Volume(channel, level);
    if (Mix_PlayChannel(channel, chunk, loops) < 0) {
        sChannelVoice[slot].store(0);
        if (tail != nullptr) Mix_FreeChunk(tail);
        return 0;
    }
    mChannelVoice[slot] = voice;
    mVoices.emplace(voice, Voice{sampleId, channel, tail});
    return voice;
}

int SdlMixerBackend::playMusic(int sampleId, const Sample& sample, double startMs, int loops, int level) {
    // One stream: a new play replaces the previous one, which counts as stopped.
    if (mMusicVoice != 0) stop(mMusicVoice);
    if (sample.lengthMs > 0.0 && startMs >= sample.lengthMs) {
        const int voice = mNextId++;
        mEndedAtStart.push_back(voice);  // nothing left to play: it ends at once
        return voice;
    }
    const int voice = mNextId++;
    sMusicVoice.store(voice);
    Mix_VolumeMusic(level);
    // For the music stream the count is of plays, not of repeats.
    const int plays = loops < 0x7FFFFFFF ? loops + 1 : loops;
    // The fade call is used for its start position, in seconds (1500 ms is 1.5), with a fade of 0
    // ms.
    const int result = startMs > 0.0 ? Mix_FadeInMusicPos(sample.music, plays, 0, startMs / 1000.0)
                                     : Mix_PlayMusic(sample.music, plays);
    if (result != 0) {
        sMusicVoice.store(0);
        return 0;
    }
    mMusicVoice = voice;
    // Channel -1 marks the music stream for stop(), setVolume(), release() and takeFinished().
    mVoices.emplace(voice, Voice{sampleId, -1, nullptr});
    return voice;
}

// An unknown id, or one already reported as finished, does nothing.
void SdlMixerBackend::stop(int voiceId) {
    if (std::erase(mEndedAtStart, voiceId) > 0) return;
    const auto found = mVoices.find(voiceId);
    if (found == mVoices.end()) return;
    Voice& voice = found->second;
    if (voice.channel >= 0) {
        sChannelVoice[static_cast<std::size_t>(voice.channel)].store(0);  // the halt below is no end
        Mix_HaltChannel(voice.channel);
    } else {
        sMusicVoice.store(0);
        Mix_HaltMusic();
    }
    release(voiceId, voice);
    mVoices.erase(found);
}

// Leaves the entry in mVoices for the caller to erase, which lets close() call this while looping
// over the map.
void SdlMixerBackend::release(int voiceId, Voice& voice) {
    if (voice.channel >= 0) {
        mChannelVoice[static_cast<std::size_t>(voice.channel)] = 0;
    } else if (mMusicVoice == voiceId) {
        mMusicVoice = 0;
    }
    // The channel no longer reads the view: it was halted, or it ended.
    if (voice.tail != nullptr) Mix_FreeChunk(voice.tail);
    voice.tail = nullptr;
}

void SdlMixerBackend::setVolume(int voiceId, double volume) {
    const auto found = mVoices.find(voiceId);
    if (found == mVoices.end()) return;
    const int level = mixerLevel(volume);
    if (found->second.channel >= 0) {
        Mix_Volume(found->second.channel, level);
    } else {
        Mix_VolumeMusic(level);
    }
}

// Appends to the caller's list without clearing it.
void SdlMixerBackend::takeFinished(std::vector<int>& finished) {
    finished.insert(finished.end(), mEndedAtStart.begin(), mEndedAtStart.end());
    mEndedAtStart.clear();
    if (!mOpen) return;
    mQueueScratch.clear();
    {
        std::lock_guard<std::mutex> lock(sQueueMutex);
        // The lock covers only the swap. Freeing a view below takes the mixer's own lock, which
        // the audio thread holds while its callback waits for this mutex, so keeping both could
        // deadlock.
        mQueueScratch.swap(sFinishedQueue);
    }
    for (const int voiceId : mQueueScratch) {
        const auto found = mVoices.find(voiceId);
        if (found == mVoices.end()) continue;  // stopped after it ended: not reported
        Voice& voice = found->second;
        if (voice.channel >= 0) {
            sChannelVoice[static_cast<std::size_t>(voice.channel)].store(0);
        } else {
            sMusicVoice.store(0);  // still the stream's voice: a new play would have stopped it
        }
        release(voiceId, voice);
        mVoices.erase(found);
        finished.push_back(voiceId);
    }
    mQueueScratch.clear();  // keeps its capacity for the next swap
}

void SdlMixerBackend::close() {
    mEndedAtStart.clear();
    if (!mOpen) return;
    // Hooks and slots go first, so the halts below queue no ends.
    Mix_ChannelFinished(nullptr);
    Mix_HookMusicFinished(nullptr);
    for (auto& slot : sChannelVoice) slot.store(0);
    sMusicVoice.store(0);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // Views point into the samples' buffers, so they are released before the samples, and both
    // before the mixer closes.
    for (auto& [voiceId, voice] : mVoices) release(voiceId, voice);
    mVoices.clear();
    for (auto& [id, sample] : mSamples) {
        if (sample.chunk != nullptr) Mix_FreeChunk(sample.chunk);
        if (sample.music != nullptr) Mix_FreeMusic(sample.music);
    }
    mSamples.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    {
        std::lock_guard<std::mutex> lock(sQueueMutex);
        sFinishedQueue.clear();
    }
    mOpen = false;
    sInstanceOpen = false;
}

}  // namespace platform
