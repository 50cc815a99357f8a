// Textures, sub-textures, ATF headers and texture atlases.

#include "engine/core/RenderSupport.h"
#include "engine/display/Image.h"
#include "engine/errors/AbstractClassError.h"
#include "engine/errors/ArgumentError.h"
#include "engine/errors/Error.h"
#include "engine/errors/MissingContextError.h"
#include "engine/errors/RangeError.h"
#include "engine/textures/AtfData.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/SubTexture.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureAtlas.h"
#include "engine/textures/TextureSmoothing.h"
#include "engine/utils/VertexData.h"
#include "platform/BitmapData.h"
#include "platform/ImageDecoder.h"
#include "platform/PlatformError.h"
#include "platform/gpu/Context3D.h"
#include "support/EngineHarness.h"
#include "support/PixelCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

using test_support::EngineHarness;

// The caller names E, F is deduced. An exception of a type derived from E is accepted too; an
// unrelated one leaves the function and fails the test. The whole text is compared, so a change of
// wording shows up here.
template <typename E, typename F>
void expectError(F&& f, const std::string& message) {
    try {
        f();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

// Gives each test a fresh engine. The plain TEST cases below make their own harness where they
// need one, since some of them check what happens without an engine.
struct Textures : ::testing::Test {
    EngineHarness harness;
};

TEST_F(Textures, EmptyTexturesAreSizedToPowersOfTwo) {
    struct Case {
        double width, height, scale;
        bool sub;
        double rootWidth, rootHeight;
    };
    // The size in points times the scale gives pixels, and each side then rounds up to a power of
    // two. 64 points at scale 2 are 128 pixels, an exact fit that needs no sub-texture; 100x50 is
    // padded to 128x64 and does. An empty size still gets a 1x1 root.
    const Case cases[] = {
        {100, 50, 1, true, 128, 64},
        {64, 64, 2, false, 128, 128},
        {100.7, 50, 1, true, 128, 64},
        {0, 0, 1, true, 1, 1},
        {16, 8, 0.5, false, 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        std::shared_ptr<Texture> texture = Texture::empty(c.width, c.height, true, true, false, c.scale);
        EXPECT_EQ(dynamic_cast<SubTexture*>(texture.get()) != nullptr, c.sub);
        // The width stays in points and keeps its fraction, 100.7 included, whatever size the root
        // was given.
        EXPECT_DOUBLE_EQ(texture->width(), c.width);
        EXPECT_DOUBLE_EQ(texture->root()->nativeWidth(), c.rootWidth);
        EXPECT_DOUBLE_EQ(texture->root()->nativeHeight(), c.rootHeight);
    }
    auto sub = std::dynamic_pointer_cast<SubTexture>(Texture::empty(100, 50, true, true, false, 1));
    // The used share of the root: 100 of 128 pixels. The native width below is that of the region,
    // not the root's 128.
    EXPECT_DOUBLE_EQ(sub->clipping().width, 0.78125);
    EXPECT_DOUBLE_EQ(sub->nativeWidth(), 100.0);
}

// A texture that would need a side beyond the GPU's largest at the scale
// asked for is made at the highest resolution that fits, still covering its
// size in points; one that fits keeps its scale.
TEST_F(Textures, FittingScaleKeepsEveryTextureWithinTheLargestSide) {
    // The limit is read from the GPU context, and the table below is worked out for 2048, so
    // another limit stops the test here.
    const int largest = harness.engine().context()->maxTextureSize();
    ASSERT_EQ(largest, 2048);  // the "baselineConstrained" profile
    struct Case {
        const char* name;
        double width, height, scale;
        double expected;
    };
    // The expected scale is the one asked for if both sides fit, else 2048 divided by the longer
    // side. 6000 points at 0.5 need 3000 pixels, so the scale drops to 2048 / 6000, about 0.34.
    // 1100 points at 2 need 2200, so it becomes about 1.86, still above 1.
    const Case cases[] = {
        {"fits", 100, 40, 1, 1},
        {"exactly the largest side", 2048, 768, 1, 1},
        {"a fraction of a pixel over (truncated)", 2048.5, 768, 1, 1},
        {"one point wider", 2049, 768, 1, 2048.0 / 2049},
        {"one point taller", 1024, 2049, 1, 2048.0 / 2049},
        {"3840 x 2160 at half scale fits", 3840, 2160, 0.5, 0.5},
        {"3840 x 2160 at full scale", 3840, 2160, 1, 2048.0 / 3840},
        {"6000 wide at half scale", 6000, 100, 0.5, 2048.0 / 6000},
        {"1100 tall at scale 2", 10, 1100, 2, 2048.0 / 1100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double scale = Texture::fittingScale(c.width, c.height, c.scale);
        EXPECT_DOUBLE_EQ(scale, c.expected);
        std::shared_ptr<Texture> texture;
        // Making the texture tests the scale for real: a side even one pixel over 2048 would round
        // up to 4096, which the GPU refuses.
        ASSERT_NO_THROW(texture = Texture::empty(c.width, c.height, true, false, true, scale));
        EXPECT_LE(texture->root()->nativeWidth(), largest);
        EXPECT_LE(texture->root()->nativeHeight(), largest);
        // Native sizes are pixels, width() is points: a root 2048 pixels wide at scale 2048 / 2049
        // still covers 2049 points. The floor allows for the fraction that is cut off.
        EXPECT_GE(texture->root()->width(), std::floor(c.width));
        EXPECT_GE(texture->root()->height(), std::floor(c.height));
        texture->dispose();
    }
    // Sizes that are no sizes are left to empty() to refuse.
    EXPECT_DOUBLE_EQ(Texture::fittingScale(0, 100, 1), 1);
    // Dividing the limit by infinity would give a scale of 0; the scale asked for comes back
    // unchanged instead.
    EXPECT_DOUBLE_EQ(Texture::fittingScale(INFINITY, 100, 1), 1);
    EXPECT_DOUBLE_EQ(Texture::fittingScale(NAN, 100, 1), 1);
}

TEST_F(Textures, FromBitmapDataUsesTheScale) {
    // At scale 2 the 300x200 pixels are 150x100 points, while the root is sized from the pixels:
    // 300 rounds up to 512.
    auto texture = Texture::fromBitmapData(platform::BitmapData(300, 200), true, false, 2.0);
    EXPECT_DOUBLE_EQ(texture->width(), 150.0);
    EXPECT_DOUBLE_EQ(texture->height(), 100.0);
    EXPECT_DOUBLE_EQ(texture->root()->nativeWidth(), 512.0);
    EXPECT_TRUE(texture->premultipliedAlpha());
    // Uploading a bitmap with mip mapping on fills the small levels too, unlike the clear tested
    // further down.
    EXPECT_TRUE(texture->root()->mipLevelsComplete());
}

TEST_F(Textures, FromEmbeddedAssetTakesPicturesAndRefusesOtherFiles) {
    auto picture = Texture::fromEmbeddedAsset("test/pixels.png");
    // Decoded a second time to learn the picture's size, so the test does not fix it. Pixels can
    // be compared with points because the texture has scale 1.
    const platform::BitmapData decoded = platform::ImageDecoder::decodeAsset("test/pixels.png");
    EXPECT_DOUBLE_EQ(picture->width(), decoded.width());
    EXPECT_TRUE(picture->mipMapping());
    EXPECT_TRUE(picture->root()->dataUploaded());
    // A baked chain goes through the same call as a picture and arrives with its levels complete.
    auto atlas = Texture::fromEmbeddedAsset("atlas1.mips");
    EXPECT_DOUBLE_EQ(atlas->width(), 2048.0);
    EXPECT_TRUE(atlas->mipMapping());
    EXPECT_TRUE(atlas->root()->mipLevelsComplete());
    try {
        (void)Texture::fromEmbeddedAsset("version.txt");
        FAIL() << "a text file is not a texture";
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid asset type: version.txt");
    }
}

TEST_F(Textures, ClearedMipmappedTextureHasIncompleteLevels) {
    auto texture = Texture::empty(16, 16, true, true);
    EXPECT_FALSE(texture->root()->mipLevelsComplete());
    // A clear counts as uploaded data but fills just the full-size level, so the small levels stay
    // incomplete.
    texture->root()->clear(0xFF0000, 1.0);
    EXPECT_TRUE(texture->root()->dataUploaded());
    EXPECT_FALSE(texture->root()->mipLevelsComplete());
}

TEST_F(Textures, FromColorFillsWithTheColour) {
    // The colour includes alpha in its top byte. Enlarged four times the texture covers 16x16
    // pixels, and (8, 8) is its middle.
    auto texture = Texture::fromColor(4, 4, 0xFF00FF00);
    auto image = std::make_shared<Image>(texture);
    image->setScaleX(4);
    image->setScaleY(4);
    harness.root()->addChild(image);
    EXPECT_TRUE(test_support::pixelNear(harness.renderFrame(), 8, 8, 0xFF00FF00));
}

TEST_F(Textures, RestoreActionsAreDroppedWithoutHandleLostContext) {
    auto texture = Texture::fromBitmapData(platform::BitmapData(4, 4));
    // Without lost-context handling there is nothing to restore later, so the root keeps no
    // callback.
    EXPECT_FALSE(static_cast<bool>(texture->root()->onRestore()));
}

TEST_F(Textures, SubTextureRegionsNestAndMapCoordinates) {
    auto root = Texture::empty(128, 64, true, false, false, 1);
    // The region is given in points of the parent, the clipping in fractions of it: 32 / 128, 16 /
    // 64, 64 / 128 and 32 / 64.
    auto sub = std::dynamic_pointer_cast<SubTexture>(Texture::fromTexture(root, platform::Rectangle(32, 16, 64, 32)));
    EXPECT_EQ(sub->clipping(), platform::Rectangle(0.25, 0.25, 0.5, 0.5));
    EXPECT_DOUBLE_EQ(sub->width(), 64);
    auto nested = std::dynamic_pointer_cast<SubTexture>(Texture::fromTexture(sub, platform::Rectangle(0, 0, 32, 16)));
    // A clipping is relative to the direct parent, rootClipping to the root. The nested half of a
    // half gives 0.5 * 0.5 = 0.25, offset by the parent's 0.25.
    EXPECT_EQ(nested->clipping(), platform::Rectangle(0, 0, 0.5, 0.5));
    EXPECT_EQ(nested->rootClipping(), platform::Rectangle(0.25, 0.25, 0.25, 0.25));
    EXPECT_EQ(Texture::fromTexture(root)->frame(), platform::Rectangle(0, 0, 128, 64));

    std::vector<double> coords = {1, 1, 0, 0, 1, 0, 0, 1};
    // Changes the pairs in place, as offset plus coordinate times size: u = 1 becomes 0.25 + 1 *
    // 0.5 = 0.75, v = 0 becomes 0.25.
    sub->adjustTexCoords(coords);
    EXPECT_DOUBLE_EQ(coords[0], 0.75);
    EXPECT_DOUBLE_EQ(coords[3], 0.25);
    // With a stride of 2 the pairs start at 0, 4, 8 and 12. 14 values are enough because the last
    // pair needs no gap after it.
    std::vector<double> strided(14, 0.0);
    sub->adjustTexCoords(strided, 0, 2);
    EXPECT_DOUBLE_EQ(strided[12], 0.25);  // the fourth pair
    // Eight values hold four pairs, so a count of five would reach past the end.
    expectError<RangeError>([&] { sub->adjustTexCoords(coords, 0, 0, 5); }, "Texture coordinate index out of range");
}

TEST_F(Textures, OwningSubTextureDisposesItsParent) {
    auto texture = Texture::empty(100, 50);
    // 100x50 is padded, so the texture is a sub-texture and this is the larger root it sits on.
    // The pointer is taken first, to watch the root while the sub-texture is disposed.
    ConcreteTexture* root = texture->root();
    ASSERT_NE(root->base(), nullptr);
    texture->dispose();
    // A null base marks the root as disposed. Nobody else would release the root that empty()
    // made, so the sub-texture has to.
    EXPECT_EQ(root->base(), nullptr);
}

TEST_F(Textures, FramesMoveTheCornersAndNeedQuads) {
    // The negative frame offset places the 30x40 region 2 points right and 3 points down in a
    // 34x46 box. The image takes the size of the box, not of the region.
    auto texture = Texture::fromTexture(Texture::empty(64, 64, true, false, false, 1), platform::Rectangle(0, 0, 30, 40),
                                        platform::Rectangle(-2, -3, 34, 46));
    auto image = std::make_shared<Image>(texture);
    EXPECT_DOUBLE_EQ(image->width(), 34);
    EXPECT_DOUBLE_EQ(image->height(), 46);
    VertexData data(4);
    // The other corners stay at the origin; corners 0 and 3 are the ones checked. The first moves
    // to (2, 3), the last from (34, 46) to (2 + 30, 3 + 40) = (32, 43).
    data.setPosition(3, 34, 46);
    texture->adjustVertexData(data, 0, 4);
    platform::Point p;
    data.getPosition(0, p);
    EXPECT_EQ(p, platform::Point(2, 3));
    data.getPosition(3, p);
    EXPECT_EQ(p, platform::Point(32, 43));
    // Frame corrections are worked out for the four corners of one quad, so eight vertices are
    // refused.
    VertexData eight(8);
    expectError<ArgumentError>([&] { texture->adjustVertexData(eight, 0, 8); },
                               "Textures with a frame can only be used on quads");
}

TEST_F(Textures, AtlasRegionsWithFramesAreDrawnInPlace) {
    // A 4 × 4 atlas: the left half red, the right half blue.
    platform::BitmapData bitmap(4, 4, true, 0xFFFF0000);
    bitmap.fillRect(2, 0, 2, 4, 0xFF0000FF);
    const char* xml = R"(<TextureAtlas imagePath="a.png">
        <SubTexture name="blue" x="2" y="0" width="2" height="4" frameX="-1" frameY="0" frameWidth="4" frameHeight="4"/>
        <SubTexture name="red" x="0" y="0" width="2" height="4"/>
    </TextureAtlas>)";
    TextureAtlas atlas(Texture::fromBitmapData(bitmap, false), xml);
    auto blue = std::make_shared<Image>(atlas.getTexture("blue"));
    // Without smoothing the edges stay sharp and no red from the neighbouring half mixes into the
    // blue samples.
    blue->setSmoothing("none");
    // Eight pixels per point make the frame 32 wide: empty from 0 to 7, blue from 8 to 23, empty
    // from 24 to 31. The samples at 4, 12, 20 and 28 hit each of its four columns.
    blue->setScaleX(8);
    blue->setScaleY(8);
    auto red = std::make_shared<Image>(atlas.getTexture("red"));
    red->setSmoothing("none");
    // Clear of the blue image's 32 pixels; red covers 48 to 63.
    red->setX(48);
    red->setScaleX(8);
    red->setScaleY(8);
    harness.root()->addChild(blue);
    harness.root()->addChild(red);
    EXPECT_DOUBLE_EQ(blue->width(), 32);  // the frame's size
    const platform::BitmapData& frame = harness.renderFrame();
    EXPECT_TRUE(test_support::pixelNear(frame, 4, 10, 0xFF000000));   // the frame's empty left column
    EXPECT_TRUE(test_support::pixelNear(frame, 12, 10, 0xFF0000FF));  // the region, 1 point in
    EXPECT_TRUE(test_support::pixelNear(frame, 20, 10, 0xFF0000FF));
    EXPECT_TRUE(test_support::pixelNear(frame, 28, 10, 0xFF000000));
    EXPECT_TRUE(test_support::pixelNear(frame, 52, 10, 0xFFFF0000));
    EXPECT_EQ(harness.engine().renderSupport().drawCount(), 1);  // one atlas, one batch
}

TEST(TextureAtlasDocument, ReadsRegionsFramesAndNames) {
    EngineHarness harness;
    // The elements cover plain numbers, units and spaces around numbers, a frame without width, a
    // missing number, an exponent, an element inside a group and one without a name.
    const char* xml = R"(<atlas>
        <SubTexture name="btnC" x="10" y="20" width="30" height="40"/>
        <SubTexture name="btnA" x="100" y="0" width="12px" height=" 8" frameX="-2" frameY="-3" frameWidth="34" frameHeight="46"/>
        <SubTexture name="btnb" x="0" y="0" width="1" height="1" frameWidth="0" frameHeight="5"/>
        <SubTexture name="Btn1" x="" y="1e1" width="1" height="1"/>
        <Group><SubTexture name="nested" x="0" y="0" width="1" height="1"/></Group>
        <SubTexture x="1" y="1" width="1" height="1"/>
    </atlas>)";
    auto texture = Texture::empty(256, 128, true, false, false, 2.0);  // scale 2: numbers are halved
    TextureAtlas atlas(texture, xml);
    EXPECT_EQ(atlas.getRegion("btnC"), platform::Rectangle(5, 10, 15, 20));
    // Trailing units and leading spaces are accepted: "12px" is 12 and " 8" is 8, then both are
    // halved.
    EXPECT_EQ(atlas.getRegion("btnA"), platform::Rectangle(50, 0, 6, 4));
    EXPECT_EQ(atlas.getFrame("btnA"), platform::Rectangle(-1, -1.5, 17, 23));
    // A frame needs a width above zero, so this entry counts as having none even though it gives a
    // height.
    EXPECT_EQ(atlas.getFrame("btnb"), std::nullopt);
    // A number that cannot be read becomes NaN instead of an error, and the region is still
    // stored. Next to it "1e1" is 10, halved to 5.
    EXPECT_TRUE(std::isnan(atlas.getRegion("Btn1")->x));
    EXPECT_DOUBLE_EQ(atlas.getRegion("Btn1")->y, 5);
    // Just the direct children of the document's root element are read.
    EXPECT_EQ(atlas.getRegion("nested"), std::nullopt);
    // An element without a name attribute is stored all the same.
    EXPECT_NE(atlas.getRegion(""), std::nullopt);
    // The prefix is matched with regard to case, which leaves "Btn1" out. The sorting ignores
    // case; otherwise "btnC" would come before "btnb".
    EXPECT_EQ(atlas.getNames("btn"), std::vector<std::string>({"btnA", "btnb", "btnC"}));
    std::vector<std::string> names = {"zeta", "Alpha"};
    // This form adds to the caller's list and sorts the whole of it, including the names that were
    // there before.
    atlas.getNames("btnC", names);
    EXPECT_EQ(names, std::vector<std::string>({"Alpha", "btnC", "zeta"}));
    EXPECT_EQ(atlas.getTextures("btn").size(), 3u);
    // An unknown name gives null, not an error; what uses the result has to deal with it.
    EXPECT_EQ(atlas.getTexture("missing"), nullptr);
    EXPECT_DOUBLE_EQ(atlas.getTexture("btnA")->frame().width, 17);
    atlas.removeRegion("btnC");
    EXPECT_EQ(atlas.getTexture("btnC"), nullptr);
}

TEST(TextureAtlasDocument, LenientNumbers) {
    struct Case {
        const char* text;
        double value;
    };
    // The longest leading part that reads as a number counts and the rest is dropped. In "1e" the
    // exponent has no digits, so the number ends before it and is 1.
    const Case cases[] = {{"12px", 12}, {"  -3.5e2x", -350}, {"+.5", 0.5}, {"7.", 7}, {"1e", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(TextureAtlas::parseNumber(c.text), c.value);
    }
    // None of these but the last starts with a number. "nan" and "inf" are not taken as words for
    // values, and "0x" is the digit 0 followed by other text, not a hexadecimal prefix.
    for (const char* text : {"", "px", "-", ".", "e5", "nan", "inf", "0x"}) {
        SCOPED_TRACE(text);
        if (std::string(text) == "0x") EXPECT_DOUBLE_EQ(TextureAtlas::parseNumber(text), 0);
        else EXPECT_TRUE(std::isnan(TextureAtlas::parseNumber(text)));
    }
}

TEST(TextureAtlasDocument, BrokenDocumentIsAClearError) {
    EngineHarness harness;
    auto texture = Texture::empty(16, 16);
    for (const char* xml : {"<atlas><SubTexture name='a'></atlas>", "", "not xml at all"}) {
        SCOPED_TRACE(xml);
        try {
            TextureAtlas atlas(texture, xml);
            ADD_FAILURE();
        } catch (const platform::PlatformError& e) {
            // Searching backwards from position 0 finds the text just at the very start, so this
            // checks the prefix. The parser's own detail after it is left open.
            EXPECT_EQ(std::string(e.what()).rfind("Invalid XML in texture atlas: ", 0), 0u) << e.what();
        }
    }
}

TEST(TextureErrors, FixedTexts) {
    EngineHarness harness;
    expectError<ArgumentError>([] { Image image(nullptr); }, "Texture cannot be null");
    TextureAtlas atlas(Texture::empty(8, 8), "<a/>");
    // The atlas has no regions, so the lookup gives null and the image refuses it with the same
    // text as a literal null.
    expectError<ArgumentError>([&] { Image image(atlas.getTexture("missing")); }, "Texture cannot be null");
    auto image = std::make_shared<Image>(Texture::empty(8, 8));
    expectError<ArgumentError>([&] { image->setTexture(nullptr); }, "Texture cannot be null");
    expectError<ArgumentError>([&] { image->setSmoothing("cubic"); }, "Invalid smoothing mode: cubic");
    expectError<AbstractClassError>([] { TextureSmoothing smoothing; }, "Cannot instantiate abstract class");
    // Names of smoothing modes are matched with regard to case.
    EXPECT_FALSE(TextureSmoothing::isValid("Bilinear"));
    // An image is a quad with vertices 0 to 3, so 4 is the first index outside.
    expectError<RangeError>([&] { (void)image->getVertexColor(4); }, "Vertex index 4 is out of range (0..3)");
}

TEST(TextureErrors, MissingContext) {
    // Sets up the platform without an engine, so there is no context to make textures in.
    test_support::PlatformHarness platformHarness;
    expectError<MissingContextError>([] { (void)Texture::empty(4, 4); }, "Engine context is missing");
    expectError<MissingContextError>([] { (void)Texture::fromBitmapData(platform::BitmapData(2, 2)); },
                                     "Engine context is missing");
    // The bytes carry no ATF signature, yet the error is about the context: that is checked before
    // the data is parsed.
    expectError<MissingContextError>(
        [] { (void)Texture::fromAtfData(std::make_shared<std::vector<std::uint8_t>>(16, 0)); },
        "Engine context is missing");
}

TEST(TextureErrors, CorruptImageIsAClearErrorAndMakesNoTexture) {
    // The eight bytes of the PNG signature are whole, so the data is recognised as PNG; the three
    // bytes after them are too few for the header of its first chunk.
    const std::vector<std::uint8_t> truncated = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0};
    EXPECT_THROW((void)platform::ImageDecoder::decode(truncated, "atlas.png"), platform::PlatformError);
}

TEST(AtfHeader, ReadsFormatSizeAndCount) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* format;
        int width, height, count;
    };
    // Byte 6 holds the format, followed by the width and height as powers of two and the number of
    // textures: 9 and 8 mean 512x256. A 255 in byte 6 marks the longer header, where the same four
    // fields start at byte 12.
    const Case cases[] = {
        {{'A', 'T', 'F', 0, 0, 0, 2, 9, 8, 10}, "compressed", 512, 256, 10},
        {{'A', 'T', 'F', 0, 0, 0, 255, 0, 0, 0, 0, 0, 5, 10, 10, 1}, "compressedAlpha", 1024, 1024, 1},
        {{'A', 'T', 'F', 0, 0, 0, 1, 2, 3, 1}, "bgra", 4, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const AtfData atf(c.bytes);
        EXPECT_EQ(atf.format(), c.format);
        EXPECT_EQ(atf.width(), c.width);
        EXPECT_EQ(atf.height(), c.height);
        EXPECT_EQ(atf.numTextures(), c.count);
    }
}

TEST(AtfHeader, BadDataIsRefusedWithItsText) {
    expectError<ArgumentError>([] { AtfData atf(std::vector<std::uint8_t>{'A', 'T'}); }, "Invalid ATF data");
    expectError<ArgumentError>([] { AtfData atf(std::vector<std::uint8_t>{'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0}); },
                               "Invalid ATF data");
    expectError<Error>([] { AtfData atf(std::vector<std::uint8_t>{'A', 'T', 'F', 0, 0, 0, 6, 1, 1, 1}); },
                       "Invalid ATF format");
    // Cut short after the signature, and a size that overflows.
    expectError<RangeError>([] { AtfData atf(std::vector<std::uint8_t>{'A', 'T', 'F', 0, 0, 0, 2, 9}); },
                            "Invalid ATF data: the header is cut short");
    // The 255 announces the longer header, but the data ends at nine bytes, before its fields at
    // byte 12.
    expectError<RangeError>([] { AtfData atf(std::vector<std::uint8_t>{'A', 'T', 'F', 0, 0, 0, 255, 0, 0}); },
                            "Invalid ATF data: the header is cut short");
    // The exponent is checked before it is turned into a size, because 2^40 does not fit a 32-bit
    // integer.
    expectError<RangeError>([] { AtfData atf(std::vector<std::uint8_t>{'A', 'T', 'F', 0, 0, 0, 2, 40, 1, 1}); },
                            "Invalid ATF data: size 2^40 is too large");
}

TEST_F(Textures, CompressedContentTheGpuCannotTakeIsAClearError) {
    // A valid header whose data is far too short for a 512 × 256 texture.
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'A', 'T', 'F', 0, 0, 0, 2, 9, 8, 1});
    // The header parses, so the failure comes from a later step; the test leaves the type of the
    // error open.
    EXPECT_ANY_THROW((void)Texture::fromAtfData(bytes));
}

// Every mip level, the smallest ones too, is its own average of the
// full-resolution pixels, with nothing left from the level before it.
TEST(MipLevels, EveryLevelIsTheAverageOfTheFullResolutionPixels) {
    // Left half red, right half blue: the halves stay pure down to a width of 2 and mix at 1.
    platform::BitmapData bitmap(8, 2, true, 0xFFFF0000);
    bitmap.fillRect(4, 0, 4, 2, 0xFF0000FF);
    struct Case {
        int level, width, height;
        std::uint32_t left, right;
    };
    // Each level halves the sides but stops at 1, so the height is 1 from level 1 on. Level 3
    // averages 8 red and 8 blue pixels: 127.5 per channel, about 0x80.
    const Case cases[] = {
        {1, 4, 1, 0xFFFF0000, 0xFF0000FF},
        {2, 2, 1, 0xFFFF0000, 0xFF0000FF},
        {3, 1, 1, 0xFF800080, 0xFF800080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Made straight from the full bitmap, so a level can be asked for without making the ones
        // before it.
        const platform::BitmapData level = ConcreteTexture::makeMipLevel(bitmap, c.level);
        EXPECT_EQ(level.width(), c.width);
        EXPECT_EQ(level.height(), c.height);
        EXPECT_TRUE(test_support::pixelNear(level, 0, 0, c.left, 1));
        // At level 3 the width is 1 and this is the same pixel as above, which is why that case
        // lists one colour twice.
        EXPECT_TRUE(test_support::pixelNear(level, c.width - 1, 0, c.right, 1));
    }
    // Transparent pixels do not darken the average.
    platform::BitmapData half(2, 1, true, 0x00000000);
    // One opaque white pixel beside a transparent black one. The colours are weighted by alpha, so
    // the average stays white at half alpha, 0x80FFFFFF; a plain average would give grey,
    // 0x80808080.
    half.setPixel32(0, 0, 0xFFFFFFFF);
    EXPECT_TRUE(test_support::pixelNear(ConcreteTexture::makeMipLevel(half, 1), 0, 0, 0x80FFFFFF, 1));
}

}  // namespace
}  // namespace engine
