/*
 * Turns bitmaps into a run-coded byte block and reads it back. encode writes the header and each
 * level's runs. The constructor checks only the header and the level lengths and keeps views into
 * the caller's bytes; the runs themselves are checked later, one at a time, as a LevelReader
 * reaches them. reader hands out a reader positioned at the start of a level, and decodeLevel uses
 * one to fetch a whole level and to insist that nothing is left over.
 */
#include "engine/textures/MipChainData.h"

#include "engine/errors/ArgumentError.h"
#include "platform/BitmapData.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace engine {

namespace {

constexpr std::uint8_t SIGNATURE[] = {'L', 'M', 'I', 'P'};
// Four signature bytes and three 32-bit numbers: the first level's length starts at offset 16.
constexpr std::size_t HEADER_BYTES = 16;
constexpr int MAX_SIDE = 16384;

std::uint32_t readU32(const std::uint8_t* p) {
    // Assembled from single bytes, so neither the host's byte order nor the alignment of p
    // matters. Each byte is widened to unsigned before the shift, which keeps a top byte of 128 or
    // more out of a sign bit.
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

void writeU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A power of two has one bit set, so 8 & 7 is 0 while 12 & 11 is 8. Zero would pass that test too
// and is excluded first.
bool isPowerOfTwo(std::uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

[[noreturn]] void malformed(const std::string& reason) { throw ArgumentError("Invalid mip chain data: " + reason); }

}  // namespace

// Each side halves but stops at 1 until the other gets there: 8 x 2 goes to 4 x 1, 2 x 1 and 1 x
// 1, which makes 4 levels.
int MipChainData::fullChainLevels(int width, int height) {
    int levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1, width >> 1);
        height = std::max(1, height >> 1);
        ++levels;
    }
    return levels;
}

MipChainData::MipChainData(std::span<const std::uint8_t> data) {
    if (!isMipChainData(data)) malformed("no \"LMIP\" signature");
    if (data.size() < HEADER_BYTES) malformed("the header is cut short");
    const std::uint32_t width = readU32(data.data() + 4);
    const std::uint32_t height = readU32(data.data() + 8);
    const std::uint32_t levels = readU32(data.data() + 12);
    // Tested while still unsigned: a huge value fails here instead of turning negative in the
    // casts below, and fullChainLevels gets sides of at least 1.
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height) || width > MAX_SIDE || height > MAX_SIDE) {
        malformed("unsupported size " + std::to_string(width) + " x " + std::to_string(height) +
                  " (powers of two up to " + std::to_string(MAX_SIDE) + " pixels per side)");
    }
    mWidth = static_cast<int>(width);
    mHeight = static_cast<int>(height);
    const auto fullChain = static_cast<std::uint32_t>(fullChainLevels(mWidth, mHeight));
    if (levels < 1 || levels > fullChain) {
        malformed(std::to_string(levels) + " levels, where 1 to " + std::to_string(fullChain) + " fit");
    }
    std::size_t at = HEADER_BYTES;
    for (std::uint32_t level = 0; level < levels; ++level) {
        // `at` never passes data.size(), so the subtraction cannot wrap. Comparing a length with
        // the bytes that remain, not adding it to `at`, also keeps a huge length from overflowing
        // the check.
        if (data.size() - at < 4) malformed("level " + std::to_string(level) + " is missing");
        const std::uint32_t length = readU32(data.data() + at);
        at += 4;
        if (length > data.size() - at) malformed("level " + std::to_string(level) + " runs past the end");
        mLevels.push_back(data.subspan(at, length));
        at += length;
    }
}

bool MipChainData::isMipChainData(std::span<const std::uint8_t> data) {
    // The size is tested first because std::equal reads four bytes from data without knowing where
    // it ends.
    return data.size() >= sizeof SIGNATURE && std::equal(std::begin(SIGNATURE), std::end(SIGNATURE), data.begin());
}

std::vector<std::uint8_t> MipChainData::encode(const std::vector<platform::BitmapData>& levels) {
    if (levels.empty()) throw ArgumentError("A mip chain needs at least one level");
    const int width = levels.front().width();
    const int height = levels.front().height();
    std::vector<std::uint8_t> out(std::begin(SIGNATURE), std::end(SIGNATURE));
    writeU32(out, static_cast<std::uint32_t>(width));
    writeU32(out, static_cast<std::uint32_t>(height));
    writeU32(out, static_cast<std::uint32_t>(levels.size()));
    for (std::size_t index = 0; index < levels.size(); ++index) {
        const platform::BitmapData& level = levels[index];
        const int shift = static_cast<int>(index);
        // Every level is measured against level 0: for an 8 x 2 chain, level 2 must be 2 x 1.
        // reader derives the pixel count from the same formula, since no level stores its own
        // size.
        if (level.width() != std::max(1, width >> shift) || level.height() != std::max(1, height >> shift)) {
            throw ArgumentError("Mip level " + std::to_string(index) + " has the wrong size");
        }
        const std::size_t lengthAt = out.size();
        // The length is known only once the runs are written, so four bytes are reserved here and
        // filled in after the loop.
        writeU32(out, 0);
        const std::size_t count = static_cast<std::size_t>(level.width()) * level.height();
        const std::uint8_t* px = level.pixels().data();
        // A bitmap without transparency counts as opaque whatever its fourth bytes hold.
        const auto alphaOf = [&](std::size_t i) { return level.transparent() ? int{px[i * 4 + 3]} : 255; };
        std::size_t i = 0;
        while (i < count) {
            // Alphas 0, 0, 9, 7, 0 become the runs (2 transparent, 2 stored) and (1, 0). Since i <
            // count, a run covers at least one pixel, so the loop advances and never writes the
            // empty run that nextRun rejects.
            std::size_t zeros = 0;
            while (i + zeros < count && alphaOf(i + zeros) == 0) ++zeros;
            std::size_t literals = 0;
            while (i + zeros + literals < count && alphaOf(i + zeros + literals) != 0) ++literals;
            writeU32(out, static_cast<std::uint32_t>(zeros));
            writeU32(out, static_cast<std::uint32_t>(literals));
            for (std::size_t p = i + zeros; p < i + zeros + literals; ++p) {
                // The GPU layer's premultiplication of bitmap uploads.
                const int a = alphaOf(p);
                const std::uint8_t* s = px + p * 4;
                // Adding 127 rounds to the nearest value: 100 at alpha 129 is 12900 / 255 = 50.6
                // and gives 51. At alpha 255 the colour stays unchanged.
                out.push_back(static_cast<std::uint8_t>((s[0] * a + 127) / 255));
                out.push_back(static_cast<std::uint8_t>((s[1] * a + 127) / 255));
                out.push_back(static_cast<std::uint8_t>((s[2] * a + 127) / 255));
                out.push_back(static_cast<std::uint8_t>(a));
            }
            i += zeros + literals;
        }
        // The 4 taken off is the length field itself, which the constructor steps over before it
        // applies the length.
        const auto length = static_cast<std::uint32_t>(out.size() - lengthAt - 4);
        for (int b = 0; b < 4; ++b) out[lengthAt + b] = static_cast<std::uint8_t>(length >> (8 * b));
    }
    return out;
}

MipChainData::LevelReader MipChainData::reader(int level) const {
    if (level < 0 || level >= numLevels()) {
        throw ArgumentError("Mip level " + std::to_string(level) + " is outside 0 to " +
                            std::to_string(numLevels() - 1));
    }
    const auto levelWidth = static_cast<std::size_t>(std::max(1, mWidth >> level));
    const auto levelHeight = static_cast<std::size_t>(std::max(1, mHeight >> level));
    const std::size_t pixels = levelWidth * levelHeight;
    return LevelReader(mLevels[static_cast<std::size_t>(level)], pixels, level);
}

void MipChainData::decodeLevel(int level, std::vector<std::uint8_t>& pixels) const {
    LevelReader levelReader = reader(level);
    // mLeft still holds the level's full pixel count here; read counts it down, so the buffer must
    // be sized first.
    pixels.resize(levelReader.mLeft * 4);
    levelReader.read(pixels);
    // read stops once the buffer is full and would not notice surplus bytes after the last run.
    if (!levelReader.atEnd()) malformed("level " + std::to_string(level) + " holds bytes past its pixels");
}

void MipChainData::LevelReader::nextRun() {
    if (mRuns.size() - mAt < 8) malformed("level " + std::to_string(mLevel) + " ends inside its pixels");
    mZeros = readU32(mRuns.data() + mAt);
    mLiterals = readU32(mRuns.data() + mAt + 4);
    mAt += 8;
    if (mZeros + mLiterals == 0) malformed("an empty run in level " + std::to_string(mLevel));
    // The order matters: once mZeros is known to fit in mLeft, mLeft - mZeros cannot wrap. With 10
    // pixels left, a run of 4 transparent and 7 stored pixels fails because 7 > 6. The last test
    // makes sure the stored bytes exist, so read can copy them unchecked.
    if (mZeros > mLeft || mLiterals > mLeft - mZeros || mLiterals * 4 > mRuns.size() - mAt) {
        malformed("a run of level " + std::to_string(mLevel) + " overflows the level");
    }
}

// A run may span several calls, its rest staying in mZeros and mLiterals. With a run of 3
// transparent and 5 stored pixels, a read of 4 pixels clears 3, copies 1 and leaves mLiterals at
// 4; the next call goes on from there without a new run header.
void MipChainData::LevelReader::read(std::span<std::uint8_t> out) {
    std::size_t wanted = out.size() / 4;
    if (wanted > mLeft) malformed("more pixels asked of level " + std::to_string(mLevel) + " than it has");
    std::uint8_t* to = out.data();
    while (wanted > 0) {
        if (mZeros == 0 && mLiterals == 0) nextRun();
        const std::size_t zeros = std::min(wanted, mZeros);
        std::memset(to, 0, zeros * 4);
        to += zeros * 4;
        mZeros -= zeros;
        wanted -= zeros;
        mLeft -= zeros;
        // If transparent pixels of the run remain, wanted is already 0 and nothing is copied, so
        // the two parts keep their order.
        const std::size_t literals = std::min(wanted, mLiterals);
        if (literals > 0) std::memcpy(to, mRuns.data() + mAt, literals * 4);
        to += literals * 4;
        mAt += literals * 4;
        mLiterals -= literals;
        wanted -= literals;
        mLeft -= literals;
    }
}

}  // namespace engine
