// Mip chains baked at build time: the bytes the tool writes, the reader's
// checks on malformed data, and that a texture made from a baked chain draws
// exactly what the same picture uploaded as a bitmap draws.

#include "engine/display/Image.h"
#include "engine/errors/ArgumentError.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/MipChainData.h"
#include "engine/textures/Texture.h"
#include "platform/BitmapData.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

// A picture with transparent space, soft edges and opaque colour: x gives
// alpha, y the colour, a transparent band in the middle.
platform::BitmapData testPicture(int width, int height) {
    // Starts fully transparent, so the pixels the loop skips below stay zero.
    platform::BitmapData picture(width, height, true, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // For width 16 the band is x 5 to 7; for width 4 it is the single column x = 1. It
            // puts zero pixels between coloured ones in a row, so the encoded rows alternate
            // between zeros and literals.
            if (x >= width / 3 && x < width / 2) continue;
            // Both divisions need a side of at least 2 pixels. At width 16 alpha is 17 * x: 0 in
            // the first column, 136 at x = 8, 255 in the last.
            const std::uint32_t alpha = static_cast<std::uint32_t>(x * 255 / (width - 1));
            const std::uint32_t red = static_cast<std::uint32_t>(y * 255 / (height - 1));
            picture.setPixel32(x, y, (alpha << 24) | (red << 16) | 0x0040C0);
        }
    }
    return picture;
}

// Level 0 is the picture itself; the callback appends the smaller ones. It ignores the level
// number, so a level's index in the result relies on the order in which forEachMipLevel calls
// back.
std::vector<platform::BitmapData> chainOf(const platform::BitmapData& picture) {
    std::vector<platform::BitmapData> levels{picture};
    ConcreteTexture::forEachMipLevel(picture,
                                     [&levels](int, const platform::BitmapData& level) { levels.push_back(level); });
    return levels;
}

TEST(MipChainData, EncodedLevelsDecodeToThePremultipliedPixels) {
    const std::vector<platform::BitmapData> levels = chainOf(testPicture(16, 8));
    ASSERT_EQ(levels.size(), 5u);  // 16x8, 8x4, 4x2, 2x1, 1x1
    const std::vector<std::uint8_t> bytes = MipChainData::encode(levels);
    const MipChainData chain(bytes);
    EXPECT_EQ(chain.width(), 16);
    EXPECT_EQ(chain.height(), 8);
    ASSERT_EQ(chain.numLevels(), 5);
    // One buffer serves every level, from 16x8 down to 1x1, so decodeLevel has to shrink it as
    // well; the size check below would catch bytes left from a larger level.
    std::vector<std::uint8_t> pixels;
    for (int level = 0; level < chain.numLevels(); ++level) {
        SCOPED_TRACE(level);
        chain.decodeLevel(level, pixels);
        const platform::BitmapData& expected = levels[static_cast<std::size_t>(level)];
        ASSERT_EQ(pixels.size(), expected.pixels().size());
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            // The source pixels hold straight colour with alpha in the fourth byte, while the
            // decoded ones are multiplied by alpha and rounded. Colour 192 at alpha 136 gives
            // (26112 + 127) / 255 = 102.
            const int a = expected.pixels()[i + 3];
            for (int c = 0; c < 3; ++c) EXPECT_EQ(pixels[i + c], (expected.pixels()[i + c] * a + 127) / 255);
            EXPECT_EQ(pixels[i + 3], a);
        }
    }
    // Read in pieces that cut through runs, the reader gives the same bytes.
    std::vector<std::uint8_t> whole;
    chain.decodeLevel(0, whole);
    MipChainData::LevelReader reader = chain.reader(0);
    std::vector<std::uint8_t> pieces;
    // The counts are pixels and add up to 128, the whole 16x8 level. The first cut falls between x
    // = 2 and x = 3 of the top row, inside the coloured stretch from x = 1 to 4, so the reader
    // must remember its place within a run.
    for (const std::size_t count : {3u, 1u, 20u, 7u, 97u}) {
        std::vector<std::uint8_t> piece(count * 4);
        reader.read(piece);
        pieces.insert(pieces.end(), piece.begin(), piece.end());
    }
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(pieces, whole);
}

// Two stages are covered: the constructor checks the header and the extent of the levels,
// decodeLevel checks the runs inside a level.
TEST(MipChainData, MalformedDataIsRefusedWithAClearText) {
    // A 4x4 picture gives three levels (4x4, 2x2, 1x1), which is where the "1 to 3 fit" in the
    // texts below comes from.
    const std::vector<std::uint8_t> good = MipChainData::encode(chainOf(testPicture(4, 4)));
    // Copies the good chain and overwrites four bytes, lowest byte first. The offsets used are 4
    // for the width, 8 for the height, 12 for the level count, 16 for the length of level 0, then
    // 20 and 24 for the zeros and literals of its first run.
    const auto withWord = [&good](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> bytes = good;
        for (int b = 0; b < 4; ++b) bytes[at + b] = static_cast<std::uint8_t>(value >> (8 * b));
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    // All but the first two cases damage a single thing in a good chain, so the check named in the
    // text is the one that fires. "cut" drops the last two bytes: levels 0 and 1 still fit, and
    // the text names level 2.
    const std::vector<Case> cases = {
        {"signature", {'L', 'M', 'I', 'X', 0, 0, 0, 0}, "Invalid mip chain data: no \"LMIP\" signature"},
        {"short header", {'L', 'M', 'I', 'P', 4, 0}, "Invalid mip chain data: the header is cut short"},
        {"odd width", withWord(4, 6),
         "Invalid mip chain data: unsupported size 6 x 4 (powers of two up to 16384 pixels per side)"},
        {"huge height", withWord(8, 1u << 20),
         "Invalid mip chain data: unsupported size 4 x 1048576 (powers of two up to 16384 pixels per side)"},
        {"no levels", withWord(12, 0), "Invalid mip chain data: 0 levels, where 1 to 3 fit"},
        {"too many levels", withWord(12, 4), "Invalid mip chain data: 4 levels, where 1 to 3 fit"},
        {"level past the end", withWord(16, 0xFFFFFF), "Invalid mip chain data: level 0 runs past the end"},
        {"cut", std::vector<std::uint8_t>(good.begin(), good.end() - 2),
         "Invalid mip chain data: level 2 runs past the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const MipChainData chain(c.bytes);
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // Runs that do not fit their level: found when the level is read.
    struct RunCase {
        const char* name;
        std::uint32_t zeros, literals;
        std::string message;
    };
    // Level 0 has 16 pixels, so 17 zeros are one too many. 16 literals would fit that pixel count,
    // so the last case depends on the check against the bytes stored for the level.
    const RunCase runCases[] = {
        {"empty run", 0, 0, "Invalid mip chain data: an empty run in level 0"},
        {"too many zeros", 17, 0, "Invalid mip chain data: a run of level 0 overflows the level"},
        {"literals past the bytes", 0, 16, "Invalid mip chain data: a run of level 0 overflows the level"},
    };
    for (const RunCase& c : runCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = withWord(20, c.zeros);
        for (int b = 0; b < 4; ++b) bytes[24 + b] = static_cast<std::uint8_t>(c.literals >> (8 * b));
        // Built outside the try on purpose: the header and lengths are still good, so an error
        // here would fail the test instead of passing for the expected one.
        const MipChainData chain(bytes);
        std::vector<std::uint8_t> pixels;
        try {
            chain.decodeLevel(0, pixels);
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// The baked chain is the one uploadBitmapData makes at run time: drawn at
// full size and minified (sampling the small levels), both textures give the
// same pixels.
TEST(MipChainData, ABakedTextureDrawsLikeTheBitmapItWasMadeFrom) {
    // Comes first because making a texture needs a running engine context.
    test_support::EngineHarness harness;
    const platform::BitmapData picture = testPicture(64, 64);
    const std::vector<std::uint8_t> bytes = MipChainData::encode(chainOf(picture));
    std::shared_ptr<Texture> fromBitmap = Texture::fromBitmapData(picture, true);
    // 64x64 is already a power of two, so the root has exactly the chain's size and uploadMipChain
    // accepts it.
    std::shared_ptr<Texture> baked = Texture::empty(64, 64, true, true, false, 1.0);
    baked->root()->uploadMipChain(MipChainData(bytes));
    EXPECT_TRUE(baked->root()->mipLevelsComplete());
    // At 0.3 about 3.3 texels fall on a pixel, between levels 1 and 2; at 0.1 it is 10, between
    // levels 3 and 4.
    for (const double scale : {1.0, 0.3, 0.1}) {
        SCOPED_TRACE(scale);
        std::vector<std::uint8_t> frames[2];
        int index = 0;
        for (const std::shared_ptr<Texture>& texture : {fromBitmap, baked}) {
            auto image = std::make_shared<Image>(texture);
            image->setScaleX(scale);
            image->setScaleY(scale);
            // Trilinear smoothing blends two neighbouring levels, so a wrong small level would
            // show in the frame.
            image->setSmoothing("trilinear");
            harness.root()->addChild(image);
            // The pixels are copied out, so the first frame can still be compared after the second
            // is rendered.
            frames[index++] = harness.renderFrame().pixels();
            harness.root()->removeChild(image.get());
        }
        // Exact equality, without tolerance: both ways must put the same bytes on the GPU.
        EXPECT_EQ(frames[0], frames[1]);
    }
    // A chain of another size is refused.
    std::shared_ptr<Texture> other = Texture::empty(32, 32, true, true, false, 1.0);
    try {
        other->root()->uploadMipChain(MipChainData(bytes));
        ADD_FAILURE() << "accepted";
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "The mip chain is 64 x 64 pixels, the texture 32 x 32");
    }
}

}  // namespace
}  // namespace engine
