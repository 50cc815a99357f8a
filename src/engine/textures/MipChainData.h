#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform {
class BitmapData;
}

namespace engine {

// A texture's mip chain baked at build time (the atlas pages): every level
// already averaged and premultiplied, in the byte order of the GPU layer's row
// uploads (R, G, B, A; platform::Texture::uploadPremultipliedRows), so a
// texture is made from it without decoding a picture or computing a level at
// start-up.
//
// Layout, all numbers little-endian 32-bit: the letters "LMIP", the width and
// height in pixels (powers of two), the number of levels (1 to a full chain),
// then per level the byte length of its runs and the runs. A level's pixels,
// rows top to bottom, are stored as runs of three parts: a count of
// transparent pixels (all four bytes 0), a count of pixels that follow, and
// those pixels' bytes. Transparent space is much of an atlas page, so the runs
// keep the pages small while decoding them costs no more than a copy.
class MipChainData {
public:
    // Reads the header and the level table of `data`, which must outlive this
    // object (embedded assets are static). ArgumentError with a clear text for
    // anything malformed: another signature, a size that is not a power of
    // two or above 16384, a level count outside 1 to the full chain, a level
    // table that runs past the end.
    explicit MipChainData(std::span<const std::uint8_t> data);

    // Number of levels of a complete mip chain of a width x height texture
    // (down to 1 x 1).
    [[nodiscard]] static int fullChainLevels(int width, int height);

    // At least the 4-byte signature "LMIP".
    [[nodiscard]] static bool isMipChainData(std::span<const std::uint8_t> data);

    // The bytes of a chain whose level i is levels[i] (level 0 first, each
    // max(1, side >> i) pixels per side, straight alpha), premultiplied with
    // the rounding the GPU layer applies to bitmaps. For the build tools.
    [[nodiscard]] static std::vector<std::uint8_t> encode(const std::vector<platform::BitmapData>& levels);

    [[nodiscard]] int width() const { return mWidth; }    // pixels
    [[nodiscard]] int height() const { return mHeight; }  // pixels
    [[nodiscard]] int numLevels() const { return static_cast<int>(mLevels.size()); }

    // Decodes one level's pixels in order, a piece at a time, so a level can
    // go to the GPU in strips through a small buffer. Reads the chain's
    // bytes, which must outlive it.
    class LevelReader {
    public:
        // The next out.size() / 4 pixels' premultiplied R, G, B, A bytes.
        // ArgumentError when the runs end early or overflow the level.
        void read(std::span<std::uint8_t> out);
        // Whether every pixel was read and no byte is left over.
        [[nodiscard]] bool atEnd() const { return mLeft == 0 && mZeros == 0 && mLiterals == 0 && mAt == mRuns.size(); }

    private:
        friend class MipChainData;
        LevelReader(std::span<const std::uint8_t> runs, std::size_t pixels, int level)
            : mRuns(runs), mLeft(pixels), mLevel(level) {}
        void nextRun();

        std::span<const std::uint8_t> mRuns;
        std::size_t mAt = 0;        // bytes of mRuns consumed
        std::size_t mLeft;          // pixels of the level not read yet
        std::size_t mZeros = 0;     // left in the current run
        std::size_t mLiterals = 0;  // left in the current run
        int mLevel;
    };

    // A reader of level `level` (0 to numLevels() - 1; ArgumentError otherwise).
    [[nodiscard]] LevelReader reader(int level) const;
    // The whole level at once into `pixels` (resized to the level's size).
    // ArgumentError when the level's runs do not cover its pixels exactly.
    void decodeLevel(int level, std::vector<std::uint8_t>& pixels) const;

private:
    int mWidth = 0;
    int mHeight = 0;
    std::vector<std::span<const std::uint8_t>> mLevels;  // each level's runs, inside the caller's bytes
};

}  // namespace engine
