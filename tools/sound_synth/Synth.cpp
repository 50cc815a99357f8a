/*
 * Computes named mono sounds from formulas and encodes them as Ogg Vorbis files. synthesise()
 * picks a recipe by name; the recipe sums oscillators, noise and bells into a zeroed buffer and
 * scales the result to a set peak. The short effects fade their ends before that scaling, while
 * the music goes through echo and reverb instead and gets no fade. Random choices come from fixed
 * seeds, so a recipe repeats itself from run to run. The one state shared between calls is the
 * sine table, built on first use and only read afterwards. writeOggVorbis() is a separate last
 * step that works on finished samples.
 */
#include "Synth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>

// All sounds are built from three ingredients: table sine oscillators (fast
// enough to render 90 s of music in about a second), seeded noise, and
// exponential envelopes. The music is rendered into a ring: every note, echo
// and reverb tail that runs past the end continues at the start, so that the
// file restarts without a seam.

namespace tools {

namespace {

// Turns seconds into sample counts throughout. The delay lengths in ringReverb() are given in
// samples, so another rate would change the sound of the reverb.
constexpr int RATE = 44100;
constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2.0 * PI;

class SineTable {
public:
    SineTable() {
        // The loop includes SIZE itself: this extra entry repeats the start of the cycle, so that
        // reading entry i + 1 works for the last step too.
        for (size_t i = 0; i <= SIZE; ++i) mTable[i] = static_cast<float>(std::sin(TWO_PI * static_cast<double>(i) / SIZE));
    }
    // phase in cycles, any value
    [[nodiscard]] float operator()(double phase) const {
        // Taking off the floor, not the truncated value, folds negative phases correctly: -0.25
        // becomes 0.75 and lands on entry 6144.
        const double p = (phase - std::floor(phase)) * SIZE;
        const auto i = static_cast<size_t>(p);
        const float f = static_cast<float>(p - static_cast<double>(i));
        return mTable[i] + (mTable[i + 1] - mTable[i]) * f;
    }

private:
    static constexpr size_t SIZE = 8192;
    std::array<float, SIZE + 1> mTable{};
};

// The table is filled on the first call only; the language makes that safe even if several threads
// arrive together.
const SineTable& sine() {
    static const SineTable table;
    return table;
}

// xorshift32: tiny, seedable and the same on every platform.
class Noise {
public:
    // Zero is replaced because shifts and exclusive-ors of zero stay zero, and the generator would
    // be stuck.
    explicit Noise(std::uint32_t seed) : mState(seed != 0 ? seed : 1u) {}
    [[nodiscard]] float next() {  // uniform in [-1, 1)
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return static_cast<float>(mState) / 2147483648.0f - 1.0f;
    }
    // Uses up one value of the same sequence as next(), so an added or removed call changes all
    // that follow.
    [[nodiscard]] double unit() { return (next() + 1.0f) * 0.5; }

private:
    std::uint32_t mState;
};

// Note 69 is 440 Hz and 12 notes double it: 81 gives 880 Hz.
double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Attack then exponential decay; times in seconds.
double pluck(double t, double attack, double decay) {
    if (t < 0.0) return 0.0;
    const double a = t < attack ? t / attack : 1.0;
    return a * std::exp(-t / decay);
}

void normalise(std::vector<float>& s, float peak) {
    float maxAbs = 0.0f;
    for (float v : s) maxAbs = std::max(maxAbs, std::fabs(v));
    // Silence has no peak to scale and would divide by zero, so it is left as it is.
    if (maxAbs <= 0.0f) return;
    const float k = peak / maxAbs;
    for (float& v : s) v *= k;
}

// A short fade at both ends removes clicks from effects that start or stop on
// a non-zero sample.
void fadeEnds(std::vector<float>& s, double seconds) {
    // At most half the buffer is used for each side, so the two fades never overlap in a very
    // short sound.
    const auto n = std::min(s.size() / 2, static_cast<size_t>(seconds * RATE));
    for (size_t i = 0; i < n; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(n);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

std::vector<float> makeBuffer(double seconds) { return std::vector<float>(static_cast<size_t>(seconds * RATE), 0.0f); }

// A bell: a few partials, each decaying on its own; ratios and weights per bell.
void addBell(std::vector<float>& out, double start, double freq, double gain, double decay, bool wrap) {
    struct Partial { double ratio; double weight; double decayScale; };
    constexpr Partial partials[] = {{1.0, 1.0, 1.0}, {2.0, 0.35, 0.6}, {2.76, 0.18, 0.35}, {5.4, 0.06, 0.15}};
    // Six decay times bring the main partial down to about 0.25 % (e to the power -6), low enough
    // to stop there without a click.
    const auto total = static_cast<size_t>((decay * 6.0 + 0.05) * RATE);
    const auto begin = static_cast<long>(start * RATE);
    const auto n = static_cast<long>(out.size());
    for (size_t i = 0; i < total; ++i) {
        long idx = begin + static_cast<long>(i);
        // With wrap, the part past the end comes round to the start of the buffer; without it, the
        // tail is cut off at the end.
        if (wrap) idx %= n;
        if (idx < 0 || idx >= n) break;
        const double t = static_cast<double>(i) / RATE;
        double v = 0.0;
        for (const Partial& p : partials) {
            // Partials above 19845 Hz are left out, as those beyond half the sample rate would
            // fold back as false lower tones. A 4000 Hz bell loses its 5.4 partial (21600 Hz) this
            // way.
            if (freq * p.ratio > RATE * 0.45) continue;
            v += p.weight * sine()(freq * p.ratio * t) * pluck(t, 0.004, decay * p.decayScale);
        }
        out[static_cast<size_t>(idx)] += static_cast<float>(v * gain);
    }
}

SynthSound click() {
    auto s = makeBuffer(0.09);
    Noise noise(7);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double body = sine()(1760.0 * t) * 0.6 + sine()(2640.0 * t) * 0.25 + sine()(880.0 * t) * 0.5;
        const double env = pluck(t, 0.0015, 0.014);
        // A burst of noise that fades seven times faster than the body, which gives the onset its
        // sharp edge.
        const double tick = noise.next() * pluck(t, 0.0003, 0.002) * 0.3;
        s[i] = static_cast<float>(body * env + tick);
    }
    fadeEnds(s, 0.002);
    normalise(s, 0.9f);
    return {RATE, std::move(s)};
}

SynthSound powerUp() {
    auto s = makeBuffer(0.95);
    // A rising major arpeggio with a soft glide underneath: "switched on".
    constexpr double notes[] = {81, 85, 88, 93};  // A5 C#6 E6 A6
    // Notes start 65 ms apart and ring longer one by one, with decays from 0.16 to 0.31 s. Their
    // tails run past the 0.95 s buffer, so the end fade below is needed.
    for (size_t k = 0; k < std::size(notes); ++k) {
        addBell(s, 0.065 * static_cast<double>(k), midiToHz(notes[k]), 0.5, 0.16 + 0.05 * static_cast<double>(k), false);
    }
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double f = 330.0 + 550.0 * std::min(1.0, t / 0.3);
        // The phase is summed sample by sample because the frequency moves. Multiplying the
        // current frequency by t would bend the pitch wrongly during the glide.
        phase += f / RATE;
        s[i] += static_cast<float>(0.35 * sine()(phase) * pluck(t, 0.03, 0.12));
    }
    fadeEnds(s, 0.004);
    normalise(s, 0.9f);
    return {RATE, std::move(s)};
}

SynthSound powerDown() {
    auto s = makeBuffer(0.95);
    constexpr double notes[] = {88, 84, 81, 76};  // E6 C6 A5 E5: falling, minor
    for (size_t k = 0; k < std::size(notes); ++k) {
        addBell(s, 0.08 * static_cast<double>(k), midiToHz(notes[k]), 0.45, 0.14 + 0.04 * static_cast<double>(k), false);
    }
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / RATE;
        // Falls by equal ratios rather than equal steps, two octaves in 0.45 s: 660 Hz at the
        // start, 330 Hz halfway, 165 Hz from then on.
        const double f = 660.0 * std::pow(0.25, std::min(1.0, t / 0.45));
        phase += f / RATE;
        s[i] += static_cast<float>(0.4 * sine()(phase) * pluck(t, 0.01, 0.16));
    }
    fadeEnds(s, 0.004);
    normalise(s, 0.85f);
    return {RATE, std::move(s)};
}

SynthSound crash() {
    auto s = makeBuffer(1.1);
    Noise noise(1234567);
    // Filter memory and phase have to live outside the loop, since each sample continues from the
    // one before.
    double low = 0.0;
    double low2 = 0.0;
    double thumpPhase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / RATE;
        // Noise through a two-pole low-pass whose cut-off falls from 5 kHz to 250 Hz.
        const double cutoff = 250.0 + 4750.0 * std::exp(-t / 0.12);
        // Turns the cut-off into the share of the new input taken per sample: about 0.51 at 5 kHz
        // and 0.035 at 250 Hz. It is worked out anew each time because the cut-off moves.
        const double a = 1.0 - std::exp(-TWO_PI * cutoff / RATE);
        low += a * (noise.next() - low);
        low2 += a * (low - low2);
        const double burst = low2 * 2.2 * pluck(t, 0.002, 0.2);
        // A falling thump for weight.
        thumpPhase += (45.0 + 130.0 * std::exp(-t / 0.08)) / RATE;
        const double thump = sine()(thumpPhase) * pluck(t, 0.003, 0.16) * 0.8;
        s[i] = static_cast<float>(burst + thump);
    }
    // Crackles: a few short sparks in the first 0.45 s.
    for (int k = 0; k < 14; ++k) {
        // Continues the generator used for the burst, so a different buffer length also changes
        // where and how high the sparks sound.
        const double start = noise.unit() * 0.45;
        addBell(s, start, 1800.0 + noise.unit() * 2600.0, 0.12, 0.012, false);
    }
    fadeEnds(s, 0.01);
    normalise(s, 0.9f);
    return {RATE, std::move(s)};
}

// Schroeder reverberator run twice around the ring; the second pass is kept,
// so the tail of the end already sounds at the start.
void ringReverb(std::vector<float>& s, double wet) {
    // store is a small low-pass inside the feedback path: high tones lose more on each trip, so
    // the tail grows duller as it fades.
    struct Comb { std::vector<float> line; size_t pos = 0; float feedback; float damp; float store = 0.0f; };
    struct AllPass { std::vector<float> line; size_t pos = 0; };
    // Lengths in samples, chosen unequal so that the repeats of the combs do not fall together
    // into one audible beat.
    constexpr size_t combLengths[] = {1557, 1617, 1491, 1422, 1277, 1356};
    constexpr size_t allPassLengths[] = {556, 441, 341};
    std::vector<Comb> combs;
    // Each line is twice the listed length, so the first comb repeats after 3114 samples, about 71
    // ms.
    for (size_t len : combLengths) combs.push_back({std::vector<float>(len * 2, 0.0f), 0, 0.86f, 0.3f});
    std::vector<AllPass> allPasses;
    for (size_t len : allPassLengths) allPasses.push_back({std::vector<float>(len, 0.0f), 0});
    std::vector<float> out(s.size());
    // The first pass only fills the delay lines, and they are not cleared before the second. s
    // must stay unchanged until both passes are done, which is why the result goes into out.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < s.size(); ++i) {
            // Scaled down because six combs are summed and each builds up through its feedback, to
            // as much as 1 / (1 - 0.86), about 7 times, on a steady input.
            const float in = s[i] * 0.12f;
            float acc = 0.0f;
            for (Comb& c : combs) {
                const float y = c.line[c.pos];
                c.store = y * (1.0f - c.damp) + c.store * c.damp;
                c.line[c.pos] = in + c.store * c.feedback;
                c.pos = (c.pos + 1) % c.line.size();
                acc += y;
            }
            for (AllPass& ap : allPasses) {
                const float buffered = ap.line[ap.pos];
                const float y = -acc + buffered;
                ap.line[ap.pos] = acc + buffered * 0.5f;
                ap.pos = (ap.pos + 1) % ap.line.size();
                acc = y;
            }
            if (pass == 1) out[i] = acc;
        }
    }
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(s[i] * (1.0 - wet) + out[i] * wet * 3.0);
}

// Feedback echo around the ring (delay in seconds), again two passes.
void ringEcho(std::vector<float>& s, double delay, float feedback, float mix) {
    // The music passes 0.5625 s, which gives 24806 samples. The delay has to be at least one
    // sample long, as the position is taken modulo d.
    const auto d = static_cast<size_t>(delay * RATE);
    std::vector<float> line(d, 0.0f);
    std::vector<float> out(s.size());
    size_t pos = 0;
    for (int pass = 0; pass < 2; ++pass) {
        float damp = 0.0f;
        for (size_t i = 0; i < s.size(); ++i) {
            const float y = line[pos];
            damp = damp * 0.4f + y * 0.6f;  // each repeat a little darker
            line[pos] = s[i] + damp * feedback;
            pos = (pos + 1) % d;
            if (pass == 1) out[i] = y;
        }
    }
    for (size_t i = 0; i < s.size(); ++i) s[i] += out[i] * mix;
}

SynthSound music() {
    // 80 beats a minute, 4 beats a bar, 2 bars a chord, 16 chords: 96 s.
    constexpr double BEAT = 0.75;
    constexpr double CHORD = 8 * BEAT;
    // Notes are MIDI numbers, and the bells rise from low to high so that a step of one index is a
    // step to the next note. A pad has four voices, so the last chord names 64 twice.
    struct Chord { double bass; std::array<double, 4> pad; std::array<double, 5> bells; };
    // A minor, drifting: Am9 Fmaj7 Cadd9 G6 Dm9 Fmaj9 Am7 Esus4 (MIDI notes).
    const std::array<Chord, 8> chords = {{
        {45, {57, 60, 64, 71}, {76, 79, 81, 83, 84}},
        {41, {53, 57, 60, 64}, {72, 76, 77, 79, 81}},
        {48, {55, 60, 62, 64}, {72, 74, 76, 79, 84}},
        {43, {55, 59, 62, 64}, {74, 76, 79, 81, 83}},
        {50, {53, 57, 60, 64}, {72, 74, 77, 81, 84}},
        {41, {57, 60, 64, 67}, {72, 76, 79, 81, 84}},
        {45, {55, 60, 64, 67}, {72, 76, 79, 81, 84}},
        {40, {57, 59, 64, 64}, {71, 76, 81, 83, 88}},
    }};
    const double length = CHORD * 16;
    auto s = makeBuffer(length);
    const auto n = s.size();

    // Pads: two slightly detuned voices per note, slow swell, long release.
    for (size_t c = 0; c < 16; ++c) {
        const Chord& chord = chords[c % chords.size()];
        const double start = CHORD * static_cast<double>(c);
        const double hold = CHORD;
        const double release = 3.5;
        // A chord sounds for 9.5 s but the next one starts after 6 s, so they blend for 3.5 s. The
        // last chord's release goes round to the start through the modulo below.
        const auto total = static_cast<size_t>((hold + release) * RATE);
        const auto begin = static_cast<size_t>(start * RATE);
        for (size_t v = 0; v < chord.pad.size(); ++v) {
            const double f = midiToHz(chord.pad[v]);
            const double gain = 0.06;
            for (size_t i = 0; i < total; ++i) {
                const double t = static_cast<double>(i) / RATE;
                double env = std::min(1.0, t / 2.2);
                if (t > hold) env *= std::exp(-(t - hold) / (release / 3.0));
                // The voices lie 0.23 % above and below the note. At 440 Hz that makes them beat
                // about twice a second, and the offset of 0.31 cycles keeps them from starting in
                // step.
                const double a = sine()(f * 1.0023 * t) + sine()(f * 0.9977 * t + 0.31);
                const double h = 0.22 * sine()(2.0 * f * t + 0.1) + 0.07 * sine()(3.0 * f * t + 0.7);
                s[(begin + i) % n] += static_cast<float>((a * 0.5 + h) * env * gain);
            }
        }
        // Bass: one soft sine per chord.
        const double fb = midiToHz(chord.bass);
        for (size_t i = 0; i < total; ++i) {
            const double t = static_cast<double>(i) / RATE;
            double env = std::min(1.0, t / 0.8);
            if (t > hold) env *= std::exp(-(t - hold) / 0.8);
            const double v = sine()(fb * t) + 0.15 * sine()(2.0 * fb * t);
            s[(begin + i) % n] += static_cast<float>(v * env * 0.14);
        }
    }

    // Bells: a sparse, unhurried melody drawn from each chord's own notes.
    std::vector<float> bells(n, 0.0f);
    // Each beat draws one value for a rest and at least three more for a note. A change to the
    // density or the steps therefore alters the melody from that point on.
    Noise choice(20240601);
    size_t last = 2;
    for (size_t c = 0; c < 16; ++c) {
        const Chord& chord = chords[c % chords.size()];
        const bool second = c >= 8;  // the second half answers the first with more notes
        for (int beat = 0; beat < 8; ++beat) {
            const double p = choice.unit();
            const double density = (beat % 2 == 0 ? 0.55 : 0.22) + (second ? 0.12 : 0.0);
            if (p > density) continue;
            // Mostly step to a neighbouring bell note so the line sings.
            const double step = choice.unit();
            // Below 0.4 the line steps down, from 0.4 to 0.8 up, otherwise it jumps. At the lowest
            // note a downward draw turns into a step up; at the highest an upward draw turns into
            // a jump. The index carries over to the next chord.
            if (step < 0.4 && last > 0) --last;
            else if (step < 0.8 && last + 1 < chord.bells.size()) ++last;
            else last = static_cast<size_t>(choice.unit() * chord.bells.size()) % chord.bells.size();
            // Moves each note by up to 10 ms either way, so the timing is not machine-like.
            const double start = CHORD * static_cast<double>(c) + BEAT * beat + (choice.unit() - 0.5) * 0.02;
            addBell(bells, start, midiToHz(chord.bells[last]), 0.085, 1.1, true);
        }
    }
    ringEcho(bells, BEAT * 0.75, 0.42f, 0.45f);
    for (size_t i = 0; i < n; ++i) s[i] += bells[i];

    // A slow swell of the whole mix, 12 s a period, 8 periods per loop.
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        s[i] *= static_cast<float>(0.88 + 0.12 * sine()(t / 12.0));
    }
    // Comes after the swell, so that the tails ring on over it. No end fade follows: it would
    // leave a dip where the loop restarts.
    ringReverb(s, 0.35);
    normalise(s, 0.6f);
    return {RATE, std::move(s)};
}

}  // namespace

// Names must match exactly. Each call renders the sound from scratch, which matters most for the
// 96 s of music.
SynthSound synthesise(const std::string& name) {
    if (name == "click") return click();
    if (name == "powerup") return powerUp();
    if (name == "powerdown") return powerDown();
    if (name == "crash") return crash();
    if (name == "music_mono") return music();
    throw std::invalid_argument("unknown sound '" + name + "'");
}

void writeOggVorbis(const SynthSound& sound, const std::string& path, float quality) {
    // The deleter closes the file on every way out, including the exceptions below. The Vorbis
    // structures have no such owner and must be cleared by hand.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) throw std::runtime_error("cannot write '" + path + "'");

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, sound.sampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("the Vorbis encoder refuses the settings");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "Lumiva");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4C554D49);  // fixed serial: identical files on every build
    ogg_page page;
    ogg_packet packet;

    bool ok = true;
    // Once a write has failed, ok stays false and later pages are skipped. Encoding still runs to
    // its end, so the structures are released before the error is thrown.
    auto writePage = [&](const ogg_page& p) {
        ok = ok && std::fwrite(p.header, 1, static_cast<size_t>(p.header_len), file.get()) == static_cast<size_t>(p.header_len);
        ok = ok && std::fwrite(p.body, 1, static_cast<size_t>(p.body_len), file.get()) == static_cast<size_t>(p.body_len);
    };

    ogg_packet header;
    ogg_packet headerComment;
    ogg_packet headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    // A decoder needs the three header packets first and in this order. The flush after them
    // forces out a page even if it is not full, so the audio starts on a page of its own.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page) != 0) writePage(page);

    constexpr size_t CHUNK = 4096;
    size_t offset = 0;
    bool eos = false;
    while (!eos) {
        // Becomes 0 once all samples are handed over. That round reports the end to the encoder,
        // which then releases what it still holds.
        const size_t count = std::min(CHUNK, sound.samples.size() - offset);
        if (count > 0) {
            // The library owns this buffer: samples are copied into its only channel first, then
            // the count is reported.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            std::copy_n(sound.samples.data() + offset, count, buffer[0]);
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            offset += count;
        } else {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                // Hands out pages as they fill up. The last packet carries the end mark, which
                // closes the final page, and seeing that mark on a page ends the outer loop.
                while (!eos && ogg_stream_pageout(&stream, &page) != 0) {
                    writePage(page);
                    if (ogg_page_eos(&page) != 0) eos = true;
                }
            }
        }
    }

    // Released in the reverse order of setup, with info last because the encoder state was built
    // on it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (!ok) throw std::runtime_error("writing '" + path + "' failed");
}

}  // namespace tools
