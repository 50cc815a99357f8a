/*
 * Decodes the built sound files through SDL_mixer and checks their lengths and the music's loop
 * join, then checks the layout of the version record. The fixture opens the mixer once for the
 * suite and reads back the output format; the sound tests interpret decoded bytes by that format,
 * so they first assert that opening worked. The version test reads plain text and needs no mixer.
 */
#include "AssetFiles.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Decodes the game's sounds with the mixer the game plays them with, on the
// dummy audio driver.
class SoundAssetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Decoding needs no sound card: the dummy driver unless the environment names one.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_DEFAULT);
        opened = SDL_Init(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
        // The device may open with other values than requested, and chunks are converted to what
        // it really uses, so lengths must be computed from these.
        if (opened) Mix_QuerySpec(&frequency, &format, &channels);
    }
    static void TearDownTestSuite() {
        // The mixer goes first, while the audio subsystem it runs on is still up.
        if (opened) Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // `alen` counts bytes. With 16-bit stereo a frame takes 16 / 8 * 2 = 4 bytes, so 176400 bytes
    // at 44100 Hz last 1.0 second. Needs an opened mixer, or the divisors are zero.
    static double seconds(const Mix_Chunk& chunk) {
        const int bytesPerFrame = SDL_AUDIO_BITSIZE(format) / 8 * channels;
        return static_cast<double>(chunk.alen) / bytesPerFrame / frequency;
    }

    static inline bool opened = false;
    static inline int frequency = 0;
    static inline Uint16 format = 0;
    static inline int channels = 0;
};

TEST_F(SoundAssetTest, EverySoundDecodesWithItsLength) {
    ASSERT_TRUE(opened) << SDL_GetError();
    struct Case {
        const char* name;
        double minSeconds;
        double maxSeconds;
    };
    constexpr Case kCases[] = {
        {"click", 0.03, 0.3},     {"powerup", 0.2, 1.5},       {"powerdown", 0.2, 1.5},
        {"crash", 0.3, 2.0},      {"music_mono", 60.0, 120.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Mix_Chunk* chunk = Mix_LoadWAV(assettest::assetPath(std::string(c.name) + ".ogg").c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        // EXPECT rather than ASSERT, so that a wrong length still reaches the free below.
        EXPECT_GE(seconds(*chunk), c.minSeconds);
        EXPECT_LE(seconds(*chunk), c.maxSeconds);
        Mix_FreeChunk(chunk);
    }
}

// The music restarts when it completes: its end must flow into its start,
// with no silence or jump at the join.
TEST_F(SoundAssetTest, MusicLoopJoinsWithoutAGap) {
    ASSERT_TRUE(opened) << SDL_GetError();
    // The buffer is read as 16-bit integers below; another format would be misread.
    ASSERT_EQ(format, AUDIO_S16SYS);
    Mix_Chunk* chunk = Mix_LoadWAV(assettest::assetPath("music_mono.ogg").c_str());
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    const auto* samples = reinterpret_cast<const std::int16_t*>(chunk->abuf);
    const size_t frames = chunk->alen / sizeof(std::int16_t) / static_cast<size_t>(channels);
    // Loudness of `count` frames from `from`, taken from the first channel of the interleaved
    // samples. `count` must not be zero.
    auto rms = [&](size_t from, size_t count) {
        double sum = 0.0;
        for (size_t i = from; i < from + count; ++i) {
            const double v = samples[i * static_cast<size_t>(channels)];
            sum += v * v;
        }
        return std::sqrt(sum / static_cast<double>(count));
    };
    const size_t window = static_cast<size_t>(frequency) / 20;  // 50 ms
    const double head = rms(0, window);
    const double tail = rms(frames - window, window);
    EXPECT_GT(head, 300.0);  // sounding, not faded in from silence
    EXPECT_GT(tail, 300.0);
    // The quieter end must have more than half the loudness of the other: against 1000, 500 fails
    // and 501 passes.
    EXPECT_LT(std::abs(head - tail), 0.5 * std::max(head, tail));
    // Across the join the step is no larger than ordinary steps of the wave.
    double largestStep = 0.0;
    for (size_t i = 1; i < window; ++i) {
        largestStep = std::max(largestStep, std::abs(double(samples[i * channels]) - samples[(i - 1) * channels]));
    }
    const double joinStep = std::abs(double(samples[0]) - samples[(frames - 1) * static_cast<size_t>(channels)]);
    // With a largest step of 400 the join may jump by 664; the constant leaves some room when the
    // wave is nearly flat.
    EXPECT_LE(joinStep, largestStep * 1.5 + 64.0);
    Mix_FreeChunk(chunk);
}

TEST(VersionRecord, HasBuildDateAndTimeLines) {
    const std::string text = assettest::readFile(assettest::assetPath("version.txt"));
    const size_t first = text.find("\r\n");
    ASSERT_NE(first, std::string::npos);
    const size_t second = text.find("\r\n", first + 2);
    ASSERT_NE(second, std::string::npos);
    // Exactly two line breaks: the third line ends the text without one.
    EXPECT_EQ(text.find("\r\n", second + 2), std::string::npos);
    const std::string build = text.substr(0, first);
    EXPECT_FALSE(build.empty());
    EXPECT_EQ(build.find_first_not_of("0123456789"), std::string::npos) << build;
    // Only the length is checked. With a build number of 3 digits, `first` is 3 and `second` must
    // be 15: 15 - 3 - 2 = 10.
    EXPECT_EQ(text.substr(first + 2, second - first - 2).size(), 10u);  // YYYY-MM-DD
    EXPECT_EQ(text.substr(second + 2).size(), 8u);                      // HH:MM:SS
}

}  // namespace
