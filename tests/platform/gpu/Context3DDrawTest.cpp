// Pictures drawn through the GPU layer, read back pixel by pixel: every batch
// program variant with every texture format it can meet, blend factors,
// scissor, render-to-texture, read-back orientation, back buffer placement
// and program constants across program switches.

#include "platform/BitmapData.h"
#include "platform/DisplayLoss.h"
#include "platform/NativeStage.h"
#include "platform/geom/Matrix3D.h"
#include "platform/geom/Rectangle.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/GpuError.h"
#include "platform/gpu/IndexBuffer3D.h"
#include "platform/gpu/Program3D.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/VertexBuffer3D.h"
#include "support/EnginePrograms.h"
#include "support/GpuHarness.h"
#include "support/PixelCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::BitmapData;
using platform::Context3D;
using platform::Matrix3D;
using platform::Program3D;
using platform::Texture;
using test_support::GpuHarness;
using test_support::imageNear;
using test_support::pixelNear;

// Twice PICTURE, so the repeating programs fill the buffer with exactly 2 × 2 tiles.
constexpr int SIZE = 32;     // back buffer, pixels
// A power of two, which the size fields of the ATF header need; the full mip chain is 16, 8, 4, 2,
// 1.
constexpr int PICTURE = 16;  // test texture, pixels

// Channels in 0..1, copied into the vertices as they are. Nothing here premultiplies them, so a
// test passes the values it wants the program to see.
struct Color {
    float r, g, b, a;
};

// 0xAARRGGBB from channels 0..255.
std::uint32_t argb(int a, int r, int g, int b) {
    // The cast comes before the shift because 255 << 24 does not fit a signed int. A channel above
    // 255 would spill into its neighbour.
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
           static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

// The engine's projection for a target of w × h pixels: (0, 0) top-left to
// (-1, 1), (w, h) to (1, -1). Its translation only works when a two-value
// position arrives with w = 1.
Matrix3D projection(int width, int height) {
    // Indices are row, then column, so column 3 is the translation. For a 32 pixel target, x = 8
    // goes to 8 · 2/32 - 1 = -0.5 and y = 8 to -0.5 + 1 = 0.5.
    Matrix3D m;
    m.set(0, 0, 2.0 / width);
    m.set(1, 1, -2.0 / height);
    m.set(0, 3, -1.0);
    m.set(1, 3, 1.0);
    return m;
}

// The engine's vertex format: x, y, r, g, b, a, u, v.
std::vector<float> quad(float x, float y, float width, float height, Color c, float u1 = 1.0f, float v1 = 1.0f) {
    // The corners come as top-left, top-right, bottom-left, bottom-right. The index list in SetUp
    // and the culling test depend on this order.
    return {x,         y,          c.r, c.g, c.b, c.a, 0.0f, 0.0f,  //
            x + width, y,          c.r, c.g, c.b, c.a, u1,   0.0f,  //
            x,         y + height, c.r, c.g, c.b, c.a, 0.0f, v1,    //
            x + width, y + height, c.r, c.g, c.b, c.a, u1,   v1};
}

// Gives each test a new harness with a 32 × 32 context, one vertex buffer for a single quad and
// one index list. The vertex buffer is shared by all draws of a test, so new corners must be
// uploaded before each draw that needs them.
class Context3DDraw : public ::testing::Test {
protected:
    void SetUp() override {
        GpuHarness::Options options;
        options.width = SIZE;
        options.height = SIZE;
        // Comes first, because context() reads through gpu and the buffers below are created from
        // that context.
        gpu = std::make_unique<GpuHarness>(options);
        vertices = context().createVertexBuffer(4, 8);
        indices = context().createIndexBuffer(6);
        // Triangles 0, 1, 2 and 1, 3, 2 share the diagonal from top-right to bottom-left, and both
        // wind clockwise on screen.
        const std::vector<std::uint16_t> quadIndices = {0, 1, 2, 1, 3, 2};
        indices.uploadFromVector(quadIndices, 0, 6);
        for (const auto& p : test_support::allEnginePrograms()) programTexts[p.name] = p;
    }

    Context3D& context() { return gpu->context(); }

    Program3D engineProgram(const std::string& name) {
        // at() throws for an unknown name, so a misspelt variant fails the test instead of
        // uploading empty program texts.
        const auto& p = programTexts.at(name);
        return gpu->program(p.vertex, p.fragment);
    }

    // Draws one quad as the quad batch does: vc0 the alpha vector, vc1..vc4
    // the projection, va0 position, va1 colour (untextured or tinted), va2
    // texture coordinates (textured), fs0 the texture.
    void drawQuad(const Program3D& program, const std::vector<float>& data, const platform::TextureBase* texture,
                  bool tinted, int targetWidth = SIZE, int targetHeight = SIZE, float parentAlpha = 1.0f) {
        // data must hold four whole vertices, 4 · 8 = 32 floats, as quad returns them.
        vertices.uploadFromVector(data, 0, 4);
        context().setProgram(&program);
        const std::array<float, 4> alpha = {parentAlpha, parentAlpha, parentAlpha, parentAlpha};
        context().setProgramConstantsFromVector("vertex", 0, std::span<const float>(alpha), 1);
        // Passed transposed, so each register holds one matrix row and m44 takes one dot product
        // per register. The size must be that of the current target, or the quad's pixel
        // coordinates land elsewhere.
        context().setProgramConstantsFromMatrix("vertex", 1, projection(targetWidth, targetHeight), true);
        context().setVertexBufferAt(0, &vertices, 0, "float2");
        // Offsets count floats within a vertex: colour follows x and y at 2, texture coordinates
        // follow the colour at 6. An untinted textured program gets no colour stream from here.
        if (texture == nullptr || tinted) context().setVertexBufferAt(1, &vertices, 2, "float4");
        if (texture != nullptr) {
            context().setTextureAt(0, texture);
            context().setVertexBufferAt(2, &vertices, 6, "float2");
        }
        context().drawTriangles(indices, 0, 2);
        // Unbinding everything keeps this draw's inputs out of the next one, which may use a
        // program with other attributes, and leaves no reference to a texture that the caller may
        // destroy right after.
        context().setTextureAt(0, nullptr);
        context().setVertexBufferAt(2, nullptr);
        context().setVertexBufferAt(1, nullptr);
        context().setVertexBufferAt(0, nullptr);
    }

    // Declared before the buffers because members are destroyed in reverse order: the buffers go
    // while the context that created them still exists.
    std::unique_ptr<GpuHarness> gpu;
    platform::VertexBuffer3D vertices;
    platform::IndexBuffer3D indices;
    std::map<std::string, test_support::EngineProgram> programTexts;
};

// ---------------------------------------------------------------------------
// The test picture: four 8 × 8 quadrants.

// Straight-alpha colours of the bitmap used for the uncompressed formats.
std::uint32_t bitmapPixel(int x, int y) {
    // Coordinates are on the 16 × 16 grid whatever the level being built; callers scale to it
    // first.
    const bool right = x >= PICTURE / 2;
    const bool bottom = y >= PICTURE / 2;
    if (!bottom) return right ? 0xFF00FF00 : 0xFFFF0000;
    // The translucent white quadrant is the one where premultiplying shows: 0x80FFFFFF is stored
    // as 0x80808080.
    return right ? 0x80FFFFFF : 0xFF0000FF;
}

BitmapData picture(int size) {
    BitmapData bitmap(size, size);
    for (int y = 0; y < size; ++y) {
        // Scaling to the full grid gives smaller mip levels the same quadrants: at size 4, x = 2
        // becomes 2 · 16 / 4 = 8, the right half. At size 1 the only pixel is red.
        for (int x = 0; x < size; ++x) bitmap.setPixel32(x, y, bitmapPixel(x * PICTURE / size, y * PICTURE / size));
    }
    return bitmap;
}

// What the texture holds for the bitmap pixel: premultiplied, then reduced to
// the format's bits (expanded back the way GL does).
std::uint32_t storedPixel(const std::string& format, int x, int y) {
    const std::uint32_t c = bitmapPixel(x, y);
    const int a = static_cast<int>(c >> 24);
    // Adding 127 before the division rounds to nearest: 255 at alpha 128 gives (32640 + 127) / 255
    // = 128.
    const auto pm = [&](int shift) { return (static_cast<int>((c >> shift) & 0xFF) * a + 127) / 255; };
    int r = pm(16), g = pm(8), b = pm(0), alpha = a;
    if (format == "bgraPacked4444") {
        // Rounds to 0..15 and multiplies by 17, so 15 becomes 255 again. A value of 128 becomes 8
        // and reads back as 136.
        const auto four = [](int v) { return ((v * 15 + 127) / 255) * 17; };
        r = four(r), g = four(g), b = four(b), alpha = four(alpha);
    } else if (format == "bgrPacked565") {
        // The top bits are repeated below to fill eight: 128 becomes 16 of 31 and reads back as
        // 128 | 4 = 132. With six bits it becomes 32 of 63 and reads back as 130.
        const auto five = [](int v) { const int q = (v * 31 + 127) / 255; return (q << 3) | (q >> 2); };
        const auto six = [](int v) { const int q = (v * 63 + 127) / 255; return (q << 2) | (q >> 4); };
        // The format has no alpha, so the pixel reads as opaque, but its colour was premultiplied
        // before: translucent white shows as the grey (132, 130, 132).
        r = five(r), g = six(g), b = five(b), alpha = 255;
    }
    return argb(alpha, r, g, b);
}

// Compressed data: one solid 4 × 4 block per block position, in the same
// quadrants (DXT1: white instead of translucent white; DXT5: translucent black).
std::uint16_t rgb565(std::uint32_t c) {
    // Low bits are cut off, not rounded. Nothing is lost here, as the compressed picture has only
    // channels of 0 or 255.
    return static_cast<std::uint16_t>(((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F));
}

std::uint32_t compressedPixel(bool alpha, int x, int y) {
    const std::uint32_t c = bitmapPixel(x, y);
    if (c != 0x80FFFFFF) return c;
    // Black is the same colour straight and premultiplied, so the translucent DXT5 quadrant needs
    // no conversion in the expected image.
    return alpha ? 0x80000000 : 0xFFFFFFFF;
}

std::vector<std::uint8_t> dxtLevel(bool alpha, int size) {
    std::vector<std::uint8_t> blocks;
    // Levels of 2 and 1 pixels still take one whole 4 × 4 block.
    const int blocksPerSide = std::max(1, size / 4);
    for (int by = 0; by < blocksPerSide; ++by) {
        for (int bx = 0; bx < blocksPerSide; ++bx) {
            // Looks up the colour at the block's corner, scaled to the picture grid: at size 8,
            // block 1 starts at 4 · 16 / 8 = 8, the right half. From size 4 down the single block
            // is red.
            const std::uint32_t c = compressedPixel(alpha, bx * 4 * PICTURE / size, by * 4 * PICTURE / size);
            if (alpha) {
                const auto a = static_cast<std::uint8_t>(c >> 24);
                // A DXT5 block begins with two alpha endpoints and six bytes of indices. Zero
                // indices pick the first endpoint for all 16 pixels.
                blocks.insert(blocks.end(), {a, a, 0, 0, 0, 0, 0, 0});
            }
            const std::uint16_t colour = rgb565(c);
            const auto lo = static_cast<std::uint8_t>(colour & 0xFF);
            const auto hi = static_cast<std::uint8_t>(colour >> 8);
            // Both colour endpoints are equal, low byte first, and the zero indices pick the
            // first. Equal endpoints select the DXT1 mode with a transparent entry, but only index
            // 3 reaches it, so the block stays opaque.
            blocks.insert(blocks.end(), {lo, hi, lo, hi, 0, 0, 0, 0});
        }
    }
    return blocks;
}

// An ATF container with the short header: raw DXT1 (code 3) or DXT5 (code 5)
// blocks per level, each followed by the empty blocks of the other GPU families.
std::vector<std::uint8_t> atf(bool alpha, int size, int levels) {
    std::vector<std::uint8_t> body;
    // The header stores sizes as exponents, so 16 is written as 4. A size that is not a power of
    // two would be rounded up here and no longer match the blocks.
    int log2 = 0;
    while ((1 << log2) < size) ++log2;
    body.push_back(static_cast<std::uint8_t>(alpha ? 5 : 3));
    body.push_back(static_cast<std::uint8_t>(log2));
    body.push_back(static_cast<std::uint8_t>(log2));
    body.push_back(static_cast<std::uint8_t>(levels));
    // Writes a length as three bytes, high byte first: the 128 bytes of a 16 × 16 DXT1 level
    // become 0, 0, 128.
    const auto length = [&](std::size_t n) {
        body.insert(body.end(), {static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
                                 static_cast<std::uint8_t>(n)});
    };
    for (int level = 0; level < levels; ++level) {
        const std::vector<std::uint8_t> blocks = dxtLevel(alpha, std::max(1, size >> level));
        length(blocks.size());
        body.insert(body.end(), blocks.begin(), blocks.end());
        // An empty block is a length of 0 with no data. A reader finds the next level by stepping
        // over these, so their number must fit the format code.
        for (int other = 0; other < (alpha ? 3 : 2); ++other) length(0);
    }
    // Built last because the header needs the finished body's length, not counting these six
    // bytes. One DXT1 level of 16 × 16 gives 4 + 3 + 128 + 2 · 3 = 141.
    std::vector<std::uint8_t> data = {'A', 'T', 'F', static_cast<std::uint8_t>(body.size() >> 16),
                                      static_cast<std::uint8_t>(body.size() >> 8),
                                      static_cast<std::uint8_t>(body.size())};
    data.insert(data.end(), body.begin(), body.end());
    return data;
}

Texture makeTexture(Context3D& context, const std::string& format, bool mipmapped) {
    Texture texture = context.createTexture(PICTURE, PICTURE, format, false);
    // Five levels are the complete chain down to 1 × 1. GL treats a texture sampled with mipmaps
    // as incomplete if a level is missing.
    const int levels = mipmapped ? 5 : 1;
    if (format == "compressed" || format == "compressedAlpha") {
        // One ATF upload carries all levels, while bitmaps go up level by level.
        texture.uploadCompressedTextureFromByteArray(atf(format == "compressedAlpha", PICTURE, levels), 0);
    } else {
        for (int level = 0; level < levels; ++level) texture.uploadFromBitmapData(picture(PICTURE >> level), level);
    }
    return texture;
}

// Gives the expected colour in picture coordinates. Compressed formats bypass storedPixel because
// their blocks are uploaded as they are, without premultiplying.
std::uint32_t texel(const std::string& format, int x, int y) {
    if (format == "compressed") return compressedPixel(false, x, y);
    if (format == "compressedAlpha") return compressedPixel(true, x, y);
    return storedPixel(format, x, y);
}

// ---------------------------------------------------------------------------

TEST_F(Context3DDraw, EveryEngineProgramUploadsAndLinks) {
    for (const auto& p : test_support::allEnginePrograms()) {
        SCOPED_TRACE(p.name);
        Program3D program = gpu->program(p.vertex, p.fragment);
        // GL never uses 0 as the name of a program object.
        EXPECT_NE(program.id(), 0u);
    }
}

// Each textured batch program draws the test picture 1:1 (clamped: once in the
// top-left; repeating: 2 × 2 tiles over the whole buffer) for each texture
// format it can be used with; tinted programs multiply by the vertex colour.
TEST_F(Context3DDraw, EveryBatchVariantDrawsTheKnownPictureForEachFormat) {
    // Only green is halved, so a tint that reaches the wrong channel shows up.
    const Color tint = {1.0f, 0.5f, 1.0f, 1.0f};
    int drawn = 0;
    for (bool tinted : {true, false}) {
        for (bool repeat : {true, false}) {
            for (bool mipmapped : {true, false}) {
                for (const char* smoothing : {"none", "bilinear", "trilinear"}) {
                    for (const char* programFormat : {"bgra", "compressed", "compressedAlpha"}) {
                        const std::string name =
                            test_support::imageProgramName(tinted, mipmapped, repeat, programFormat, smoothing);
                        Program3D program = engineProgram(name);
                        std::vector<std::string> formats = {programFormat};
                        // The packed formats have no program of their own and are sampled through
                        // the "bgra" one.
                        if (std::string(programFormat) == "bgra") formats = {"bgra", "bgraPacked4444", "bgrPacked565"};
                        for (const std::string& format : formats) {
                            SCOPED_TRACE(name + " with a \"" + format + "\" texture");
                            // Support for compressed formats depends on the GPU, so an unsupported
                            // one is skipped and not counted in drawn.
                            if (!context().supportsTextureFormat(format)) continue;
                            Texture texture = makeTexture(context(), format, mipmapped);
                            context().clear(0, 0, 0, 0);
                            const float extent = repeat ? SIZE : PICTURE;
                            // Either way one texel covers one pixel: 32 pixels span 2 · 16 texels,
                            // or 16 pixels span 16. Sampling then hits texel centres on level 0,
                            // so all three smoothing modes must give the same picture.
                            const float uv = repeat ? 2.0f : 1.0f;
                            drawQuad(program, quad(0, 0, extent, extent, tint, uv, uv), &texture, tinted);
                            const int tolerance = format == "bgraPacked4444" ? 3 : 2;
                            EXPECT_TRUE(imageNear(
                                test_support::readBackBuffer(context()),
                                [&](int x, int y) -> std::uint32_t {
                                    // Outside a clamped picture the transparent clear must remain.
                                    if (x >= extent || y >= extent) return 0;
                                    const std::uint32_t c = texel(format, x % PICTURE, y % PICTURE);
                                    if (!tinted) return c;
                                    // Full green becomes 127.5, rounded to 128; the mask below
                                    // keeps alpha, red and blue as they were.
                                    const int g = static_cast<int>(std::lround(((c >> 8) & 0xFF) * tint.g));
                                    return (c & 0xFFFF00FF) | static_cast<std::uint32_t>(g) << 8;
                                },
                                tolerance, name + "-" + format));
                            ++drawn;
                        }
                    }
                }
            }
        }
    }
    // Tint, wrapping, mipmaps and smoothing make 2 · 2 · 2 · 3 = 24 combinations, times three
    // uncompressed formats gives 72. Compressed formats add up to 48 more where supported, so this
    // limit keeps skipping from emptying the test.
    EXPECT_GE(drawn, 72);
}

TEST_F(Context3DDraw, UntexturedProgramAppliesVertexColourTimesAlphaVector) {
    Program3D program = engineProgram("QB_q");
    context().clear(0, 0, 0, 1);
    // Premultiplied drawing at parent alpha 0.5: the alpha vector scales all four channels.
    drawQuad(program, quad(8, 4, 16, 8, {1.0f, 0.5f, 0.0f, 1.0f}), nullptr, false, SIZE, SIZE, 0.5f);
    const auto image = test_support::readBackBuffer(context());
    EXPECT_TRUE(imageNear(image, [](int x, int y) {
        // Red and alpha become 0.5 · 255 = 127.5, green 0.25 · 255 = 63.75. Alpha 128 inside the
        // quad also shows that the draw replaced the opaque background instead of blending with
        // it.
        const bool inside = x >= 8 && x < 24 && y >= 4 && y < 12;
        return inside ? argb(128, 128, 64, 0) : argb(255, 0, 0, 0);
    }));
}

// result = source × source factor + destination × destination factor.
TEST_F(Context3DDraw, BlendFactorsCombineSourceAndDestination) {
    const std::array<float, 4> src = {0.8f, 0.4f, 0.2f, 0.6f};
    // Multiples of 1/255 survive the clear into an 8-bit buffer exactly, so the expected values
    // start from what is really stored.
    const std::array<float, 4> dst = {64 / 255.0f, 128 / 255.0f, 192 / 255.0f, 128 / 255.0f};
    // A second, independent statement of the ten factors for one channel; for channel 3 the colour
    // factors use alpha. An unlisted name would fall through to the last one.
    const auto factor = [&](const std::string& name, int channel) -> float {
        const float sa = src[3], da = dst[3], sc = src[static_cast<std::size_t>(channel)],
                    dc = dst[static_cast<std::size_t>(channel)];
        if (name == "one") return 1.0f;
        if (name == "zero") return 0.0f;
        if (name == "sourceAlpha") return sa;
        if (name == "sourceColor") return sc;
        if (name == "oneMinusSourceAlpha") return 1.0f - sa;
        if (name == "oneMinusSourceColor") return 1.0f - sc;
        if (name == "destinationAlpha") return da;
        if (name == "destinationColor") return dc;
        if (name == "oneMinusDestinationAlpha") return 1.0f - da;
        return 1.0f - dc;  // oneMinusDestinationColor
    };
    const char* names[] = {"one",           "zero",           "sourceAlpha",         "sourceColor",
                           "oneMinusSourceAlpha", "oneMinusSourceColor", "destinationAlpha", "destinationColor",
                           "oneMinusDestinationAlpha", "oneMinusDestinationColor"};
    struct Case {
        std::string source, destination;
    };
    std::vector<Case> cases;
    // Each name is tried alone as source factor, with the destination switched off, and as
    // destination factor beside a full source. A few pairs occur twice.
    for (const char* n : names) {
        cases.push_back({n, "zero"});
        cases.push_back({"one", n});
    }
    // The engine's blend modes (straight and premultiplied).
    cases.push_back({"sourceAlpha", "oneMinusSourceAlpha"});
    cases.push_back({"sourceAlpha", "destinationAlpha"});
    cases.push_back({"destinationColor", "oneMinusSourceAlpha"});
    cases.push_back({"one", "oneMinusSourceColor"});
    cases.push_back({"zero", "oneMinusSourceAlpha"});

    Program3D program = engineProgram("QB_q");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + ", " + c.destination);
        // Starts each case from plain replacement, so a setBlendFactors call without effect shows
        // up as the unblended source colour.
        context().setBlendFactors("one", "zero");
        context().clear(dst[0], dst[1], dst[2], dst[3]);
        context().setBlendFactors(c.source, c.destination);
        drawQuad(program, quad(0, 0, SIZE, SIZE, {src[0], src[1], src[2], src[3]}), nullptr, false);
        int expected[4];
        for (int ch = 0; ch < 4; ++ch) {
            // For sourceAlpha with oneMinusSourceAlpha, red is 0.8 · 0.6 + 64/255 · 0.4, which is
            // 148 of 255. Sums can pass 1, as red does for one with one (about 1.05), and GL
            // clamps them.
            const float v = src[static_cast<std::size_t>(ch)] * factor(c.source, ch) +
                            dst[static_cast<std::size_t>(ch)] * factor(c.destination, ch);
            expected[ch] = static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        }
        EXPECT_TRUE(pixelNear(test_support::readBackBuffer(context()), 5, 7,
                              argb(expected[3], expected[0], expected[1], expected[2])));
    }
    // Factor names are case-sensitive, and an unknown one throws.
    EXPECT_THROW(context().setBlendFactors("one", "Zero"), platform::GpuError);
}

// The scissor rectangle is in target pixels from the top-left, on the back
// buffer and in a texture alike; clear ignores it. The texture is then drawn
// onto the back buffer, which also shows that drawing into a texture and
// sampling it agree on which way is up.
TEST_F(Context3DDraw, ScissorAndRenderToTextureKeepTheTopLeftOrigin) {
    const platform::Rectangle scissor(4, 8, 10, 6);
    // x runs from 4 to 4 + 10 and y from 8 to 8 + 6. Measured from the bottom, the same rectangle
    // would cover rows 18 to 23, so a flipped origin cannot pass.
    const auto expected = [](int x, int y) {
        const bool inside = x >= 4 && x < 14 && y >= 8 && y < 14;
        return inside ? 0xFF00FF00u : 0xFFFF0000u;
    };
    Program3D colour = engineProgram("QB_q");

    // Set before the clear on purpose: red outside the rectangle proves that the clear covered the
    // whole target.
    context().setScissorRectangle(&scissor);
    context().clear(1, 0, 0, 1);
    drawQuad(colour, quad(0, 0, SIZE, SIZE, {0, 1, 0, 1}), nullptr, false);
    context().setScissorRectangle(nullptr);
    EXPECT_TRUE(imageNear(test_support::readBackBuffer(context()), expected, 0, "scissor-back-buffer"));

    Texture target = context().createTexture(SIZE, SIZE, "bgra", true);
    context().setRenderToTexture(target);
    context().setScissorRectangle(&scissor);
    context().clear(1, 0, 0, 1);
    drawQuad(colour, quad(0, 0, SIZE, SIZE, {0, 1, 0, 1}), nullptr, false);
    context().setScissorRectangle(nullptr);
    context().setRenderToBackBuffer();
    // Blue is in no expected pixel, so any part the textured quad fails to cover shows. Nearest
    // sampling at 1:1 allows the tolerance of 0 below.
    context().clear(0, 0, 1, 1);
    Program3D textured = engineProgram(test_support::imageProgramName(false, false, false, "bgra", "none"));
    drawQuad(textured, quad(0, 0, SIZE, SIZE, {1, 1, 1, 1}), &target, false);
    EXPECT_TRUE(imageNear(test_support::readBackBuffer(context()), expected, 0, "scissor-texture"));
}

TEST_F(Context3DDraw, ReadBackIsTopRowFirstAndStraightForTransparentBitmaps) {
    Program3D colour = engineProgram("QB_q");
    context().clear(0.25, 0.25, 0.25, 0.5);
    // Marks only the top four rows, so an upside-down read-back would put red at the bottom.
    drawQuad(colour, quad(0, 0, SIZE, 4, {1, 0, 0, 1}), nullptr, false);
    BitmapData opaque(SIZE, SIZE, false, 0);
    context().drawToBitmapData(opaque);
    EXPECT_TRUE(pixelNear(opaque, 3, 0, 0xFFFF0000));
    // 0.25 · 255 rounds to 64, or 0x40. An opaque bitmap takes the stored colour as it is and
    // drops the alpha of 128.
    EXPECT_TRUE(pixelNear(opaque, 3, SIZE - 1, 0xFF404040));
    // The back buffer holds (64, 64, 64, 128) premultiplied.
    BitmapData transparent(SIZE / 2, SIZE / 2, true, 0);
    context().drawToBitmapData(transparent);
    // Reading into a transparent bitmap divides by alpha: 64 · 255 / 128 = 127.5, rounded to 0x80.
    EXPECT_TRUE(pixelNear(transparent, 3, 10, 0x80808080));
    // A bitmap larger than the back buffer receives the overlap only.
    BitmapData large(SIZE + 8, SIZE + 8, false, 0xFF123456);
    context().drawToBitmapData(large);
    EXPECT_TRUE(pixelNear(large, 0, 0, 0xFFFF0000));
    // Pixel 36 lies beyond the 32 pixel buffer, so the fill colour must be untouched.
    EXPECT_TRUE(pixelNear(large, SIZE + 4, SIZE + 4, 0xFF123456, 0));
}

// A back buffer smaller than the window sits at the Stage3D's position; clear
// stays inside it and read-back starts at its corner.
TEST_F(Context3DDraw, BackBufferSitsAtTheStagePosition) {
    // Paints the whole window blue first, so the last check can tell what the smaller buffer's
    // clear touched.
    context().clear(0, 0, 1, 1);
    gpu->stage3D().setX(8);
    gpu->stage3D().setY(4);
    context().configureBackBuffer(16, 8, 0, false);
    context().clear(1, 0, 0, 1);
    Program3D colour = engineProgram("QB_q");
    // The projection uses 16 × 8, the new buffer's size; with the default size the quad would
    // shrink.
    drawQuad(colour, quad(0, 0, 4, 2, {0, 1, 0, 1}), nullptr, false, 16, 8);
    BitmapData inside(16, 8, false, 0);
    context().drawToBitmapData(inside);
    EXPECT_TRUE(pixelNear(inside, 0, 0, 0xFF00FF00));
    EXPECT_TRUE(pixelNear(inside, 15, 7, 0xFFFF0000));

    gpu->stage3D().setX(0);
    gpu->stage3D().setY(0);
    // Covers the full window again so that one read-back can see it all. Nothing is cleared in
    // between, so the earlier pixels must survive the change.
    context().configureBackBuffer(SIZE, SIZE, 0, false);
    EXPECT_TRUE(imageNear(test_support::readBackBuffer(context()), [](int x, int y) {
        // In window coordinates the green quad spans 8 to 8 + 4 and 4 to 4 + 2. It is tested first
        // because the red area, 8 to 24 by 4 to 12, contains it.
        if (x >= 8 && x < 12 && y >= 4 && y < 6) return 0xFF00FF00u;
        if (x >= 8 && x < 24 && y >= 4 && y < 12) return 0xFFFF0000u;
        return 0xFF0000FFu;
    }));
}

// Constants belong to the context: values set while another program is
// current reach the program drawn later, and switching programs back and
// forth neither loses nor re-sends them.
TEST_F(Context3DDraw, ConstantsSurviveProgramSwitches) {
    Program3D quadProgram = engineProgram("QB_q");
    // Reads position, vc1 to vc4 and fc0 only. It uses neither vc0 nor the vertex colour, so it
    // can show whether constants meant for the other program get lost.
    Program3D fill = gpu->program("m44 op, va0, vc1\n", "mov oc, fc0\n");
    const std::array<float, 4> alpha = {1, 1, 1, 1};
    const std::array<float, 4> blue = {0, 0, 1, 1};

    context().setProgram(&fill);
    // vc0 is set while fill is current, though only quadProgram needs it. If it did not carry
    // over, the first strip would not come out red.
    context().setProgramConstantsFromVector("vertex", 0, std::span<const float>(alpha));
    context().setProgramConstantsFromMatrix("vertex", 1, projection(SIZE, SIZE), true);
    context().setProgramConstantsFromVector("fragment", 0, std::span<const float>(blue));
    context().clear(0, 0, 0, 1);

    vertices.uploadFromVector(quad(0, 0, 8, SIZE, {1, 0, 0, 1}), 0, 4);
    context().setVertexBufferAt(0, &vertices, 0, "float2");
    context().setVertexBufferAt(1, &vertices, 2, "float4");
    context().setProgram(&quadProgram);
    context().drawTriangles(indices);
    context().setVertexBufferAt(1, nullptr);

    context().setProgram(&fill);
    // The vertices say red, but fill must paint blue from fc0, which was set before the switch to
    // quadProgram and back.
    vertices.uploadFromVector(quad(8, 0, 8, SIZE, {1, 0, 0, 1}), 0, 4);
    context().drawTriangles(indices);

    // Read after both programs have drawn once, so each has already received its constants and a
    // further switch has nothing left to send.
    const auto uploads = context().statistics().constantUploads;
    context().setProgram(&quadProgram);
    context().setVertexBufferAt(1, &vertices, 2, "float4");
    vertices.uploadFromVector(quad(16, 0, 8, SIZE, {0, 1, 0, 1}), 0, 4);
    context().drawTriangles(indices);
    EXPECT_EQ(context().statistics().constantUploads, uploads);

    // One picture checks all three draws: red from quadProgram, blue from fill, green from
    // quadProgram again, and the untouched clear from x = 24 on.
    EXPECT_TRUE(imageNear(test_support::readBackBuffer(context()), [](int x, int) {
        if (x < 8) return 0xFFFF0000u;
        if (x < 16) return 0xFF0000FFu;
        if (x < 24) return 0xFF00FF00u;
        return 0xFF000000u;
    }));
}

TEST_F(Context3DDraw, RepeatedStateCostsNoGlCalls) {
    Program3D program = engineProgram("QB_q");
    context().clear(0, 0, 0, 1);
    context().setBlendFactors("one", "oneMinusSourceAlpha");
    // The first draw brings all state to the values repeated below, so its changes stay out of the
    // comparison.
    drawQuad(program, quad(0, 0, 8, 8, {1, 0, 0, 1}), nullptr, false);
    // Must be a copy: a reference could follow the counters, and the differences below would then
    // be 0.
    const Context3D::Statistics before = context().statistics();
    // The same state again, including constants of equal value.
    context().setBlendFactors("one", "oneMinusSourceAlpha");
    drawQuad(program, quad(0, 0, 8, 8, {1, 0, 0, 1}), nullptr, false);
    const Context3D::Statistics& after = context().statistics();
    EXPECT_EQ(after.drawCalls, before.drawCalls + 1);
    // drawQuad binds and unbinds its streams on each call, yet a round that ends in the same state
    // must not be counted.
    EXPECT_EQ(after.stateChanges, before.stateChanges);
    // Setting constants counts as a change, whatever their values.
    EXPECT_EQ(after.constantUploads, before.constantUploads + 1);
}

// Once the stage's display is gone, the frame's clears, draws and present make
// no GL call: the driver would ask the window system for a surface.
TEST_F(Context3DDraw, NothingIsDrawnOrPresentedOnceTheDisplayIsLost) {
    Program3D program = engineProgram("QB_q");
    context().clear(0, 0, 1, 1);
    // This frame is drawn while the display still exists and is the picture that must survive.
    drawQuad(program, quad(0, 0, 8, 8, {1, 0, 0, 1}), nullptr, false);
    const auto drawCalls = context().statistics().drawCalls;
    gpu->platform().stage().displayLost(platform::DisplayLoss::connectionBroken(":0"));
    // Green, and a quad at (8, 8) where the first frame is blue, so either call taking effect
    // would change the picture.
    context().clear(0, 1, 0, 1);
    drawQuad(program, quad(8, 8, 8, 8, {1, 0, 0, 1}), nullptr, false);
    context().present();
    EXPECT_EQ(context().statistics().drawCalls, drawCalls);
    // The read-back itself still works after the loss, which is how the test can see that nothing
    // was drawn.
    EXPECT_TRUE(imageNear(test_support::readBackBuffer(context()),
                          [](int x, int y) { return x < 8 && y < 8 ? 0xFFFF0000u : 0xFF0000FFu; }));
}

// Culling names which faces go: front faces wind clockwise as the target is
// seen (y downwards); the same holds when drawing into a texture.
TEST_F(Context3DDraw, CullingFollowsTheOnScreenWinding) {
    Program3D program = engineProgram("QB_q");
    // Triangle 0, 1, 2 (top-left, top-right, bottom-left) is clockwise on screen.
    const std::vector<float> data = quad(0, 0, SIZE, SIZE, {0, 1, 0, 1});
    const std::array<float, 4> alpha = {1, 1, 1, 1};
    struct Case {
        const char* cull;
        bool drawn;
    };
    // The clockwise triangle is a front face, so "back" must keep it and "front" must remove it.
    for (const Case& c : {Case{"none", true}, Case{"back", true}, Case{"front", false}}) {
        SCOPED_TRACE(c.cull);
        context().setCulling(c.cull);
        context().clear(0, 0, 0, 1);
        vertices.uploadFromVector(data, 0, 4);
        context().setProgram(&program);
        context().setProgramConstantsFromVector("vertex", 0, std::span<const float>(alpha));
        context().setProgramConstantsFromMatrix("vertex", 1, projection(SIZE, SIZE), true);
        context().setVertexBufferAt(0, &vertices, 0, "float2");
        context().setVertexBufferAt(1, &vertices, 2, "float4");
        // Draws one triangle only. Pixel (2, 2) lies well inside its top-left half, so it is green
        // if drawn and black if culled.
        context().drawTriangles(indices, 0, 1);
        EXPECT_TRUE(pixelNear(test_support::readBackBuffer(context()), 2, 2, c.drawn ? 0xFF00FF00 : 0xFF000000));

        // The second half repeats the draw into a texture, where a flipped y axis would reverse
        // the winding and swap the results of "back" and "front".
        Texture target = context().createTexture(SIZE, SIZE, "bgra", true);
        context().setRenderToTexture(target);
        context().clear(0, 0, 0, 1);
        context().setProgram(&program);
        context().setProgramConstantsFromVector("vertex", 0, std::span<const float>(alpha));
        context().setProgramConstantsFromMatrix("vertex", 1, projection(SIZE, SIZE), true);
        vertices.uploadFromVector(data, 0, 4);
        context().setVertexBufferAt(0, &vertices, 0, "float2");
        context().setVertexBufferAt(1, &vertices, 2, "float4");
        context().setCulling(c.cull);
        context().drawTriangles(indices, 0, 1);
        context().setRenderToBackBuffer();
        // The quad that shows the texture is clockwise too, so "front" would remove it as well.
        context().setCulling("none");
        // White is neither expected colour, so a missing textured quad cannot pass for a culled
        // triangle.
        context().clear(1, 1, 1, 1);
        Program3D textured = engineProgram(test_support::imageProgramName(false, false, false, "bgra", "none"));
        drawQuad(textured, quad(0, 0, SIZE, SIZE, {1, 1, 1, 1}), &target, false);
        EXPECT_TRUE(pixelNear(test_support::readBackBuffer(context()), 2, 2, c.drawn ? 0xFF00FF00 : 0xFF000000));
    }
}

}  // namespace
