// What the GPU layer refuses, and how: sizes and formats the profile does not
// allow, bad bytecode, out-of-range arguments, and the draws WebGL 1 refuses
// (strict mode). Also the wrappers' ownership rules.

#include "platform/gpu/Context3D.h"

#include "platform/BitmapData.h"
#include "platform/gpu/GpuError.h"
#include "platform/gpu/IndexBuffer3D.h"
#include "platform/gpu/Program3D.h"
#include "platform/gpu/RectangleTexture.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/VertexBuffer3D.h"
#include "platform/NativeEvent.h"
#include "shader_assembler/ShaderAssembler.h"
#include "support/GpuHarness.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using platform::BitmapData;
using platform::Context3D;
using platform::GpuError;
using platform::IndexBuffer3D;
using platform::Program3D;
using platform::RectangleTexture;
using platform::Texture;
using platform::VertexBuffer3D;
using test_support::GpuHarness;

// Drives a GPU context into refusals and compares the text of the GpuError it throws with an
// expected fragment. Most refusal tests create a GpuHarness, take its Context3D and feed it one
// bad argument, upload or draw at a time; errorOf turns the exception into a string and
// expectErrors walks a table of such calls. Cases in a table share one context, so bindings made
// by one are still there for the next unless it resets them. The static assertions settle
// ownership at compile time, and the last tests check moved-from wrappers and the order of work in
// present.
template <typename T>
constexpr bool MOVE_ONLY = std::is_move_constructible_v<T> && std::is_move_assignable_v<T> &&
                           !std::is_copy_constructible_v<T> && !std::is_copy_assignable_v<T>;
// Two copies of a wrapper would hold the same id and both would release it, so copying must not
// compile while moving must.
static_assert(MOVE_ONLY<Program3D>);
static_assert(MOVE_ONLY<VertexBuffer3D>);
static_assert(MOVE_ONLY<IndexBuffer3D>);
static_assert(MOVE_ONLY<Texture>);
static_assert(MOVE_ONLY<RectangleTexture>);
static_assert(!std::is_copy_constructible_v<Context3D>);

// Runs fn and returns the GpuError's text, or a note that nothing was thrown.
std::string errorOf(const std::function<void()>& fn) {
    // Only GpuError is caught. Another exception type passes through and fails the test instead of
    // being mistaken for a refusal.
    try {
        fn();
    } catch (const GpuError& error) {
        // The text is copied into the returned string before the exception object, which owns it,
        // is destroyed.
        return error.what();
    }
    // None of the expected fragments occurs in this text, so a call that wrongly succeeds fails
    // the comparison and the note shows up in the failure output.
    return "(no GpuError)";
}

// One row of a refusal table. The call takes the context as a parameter, so rows that need no
// other object can use lambdas without captures.
struct ErrorCase {
    const char* what;
    std::function<void(Context3D&)> call;
    const char* expected;  // part of the message
};

// Runs the rows in order on one context. The check is EXPECT, not ASSERT, so a wrong message in
// one row does not hide the results of those after it.
void expectErrors(Context3D& context, const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = errorOf([&] { c.call(context); });
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
}

TEST(Context3D, RefusesTexturesTheProfileDoesNotAllow) {
    GpuHarness gpu;
    // Each row breaks one rule where possible: 4096 and 64 are both powers of two, so only the
    // side limit can refuse them, while 100 is under the limit and fails as a power of two. Zero
    // is reported under the power-of-two rule too.
    expectErrors(gpu.context(), {
        {"too wide for baselineConstrained",
         [](Context3D& c) { (void)c.createTexture(4096, 64, "bgra", false); },
         "4096x64 exceeds the largest texture side of 2048 pixels in the \"baselineConstrained\" profile"},
        {"not a power of two", [](Context3D& c) { (void)c.createTexture(100, 64, "bgra", false); },
         "100x64 is not a power of two"},
        {"zero size", [](Context3D& c) { (void)c.createTexture(0, 64, "bgra", false); }, "not a power of two"},
        {"unknown format", [](Context3D& c) { (void)c.createTexture(64, 64, "rgba", false); },
         "unknown texture format \"rgba\""},
        {"rectangle textures", [](Context3D& c) { (void)c.createRectangleTexture(100, 50, "bgra", false); },
         "not available in the \"baselineConstrained\" profile"},
    });
    // The limit is inclusive: 2048 on both sides is accepted, and a nonzero id shows that a
    // texture was really created.
    Texture largest = gpu.context().createTexture(2048, 2048, "bgra", false);
    EXPECT_NE(largest.id(), 0u);
}

TEST(Context3D, RefusesBadUploads) {
    GpuHarness gpu;
    Context3D& context = gpu.context();
    // A 16x8 texture has the levels 16x8, 8x4, 4x2, 2x1 and 1x1, numbered 0 to 4. Level 0 takes 16
    // * 8 * 4 = 512 bytes, and one of its rows takes 64. The unequal sides also show whether a
    // message swaps width and height.
    Texture texture = context.createTexture(16, 8, "bgra", false);
    // Four vertices of eight values make 32 values, the size of the vector below.
    VertexBuffer3D vertices = context.createVertexBuffer(4, 8);
    IndexBuffer3D indices = context.createIndexBuffer(6);
    const std::vector<float> values(32, 0.0f);
    const std::array<float, 4> four = {1, 2, 3, 4};
    // Does for one call what expectErrors does for a table. The callable takes no argument because
    // it captures the texture or buffer it misuses.
    const auto mustThrow = [](const char* what, const std::function<void()>& fn, const char* expected) {
        SCOPED_TRACE(what);
        const std::string message = errorOf(fn);
        EXPECT_NE(message.find(expected), std::string::npos) << message;
    };
    mustThrow("mip level past the chain", [&] { texture.uploadFromBitmapData(BitmapData(1, 1), 5); },
              "mip level 5 is outside 0 to 4");
    mustThrow("bitmap smaller than the level", [&] { texture.uploadFromBitmapData(BitmapData(16, 4), 0); },
              "the bitmap is 16x4; mip level 0 needs 16x8");
    mustThrow("short byte array", [&] { texture.uploadFromByteArray(std::vector<std::uint8_t>(100), 0); },
              "needs 512 bytes");
    // The data is empty as well, yet the expected complaint is about the format, so the format has
    // to be checked before the bytes are read.
    mustThrow("ATF into a bgra texture", [&] { texture.uploadCompressedTextureFromByteArray({}, 0); },
              "not compressed");
    // 70 bytes are one row of 64 and 6 bytes over.
    mustThrow("partial row", [&] { texture.uploadPremultipliedRows(std::vector<std::uint8_t>(70), 0, 0); },
              "70 bytes from row 0 are not whole rows of mip level 0 (16x8)");
    // 128 bytes are two whole rows, but starting at row 7 they would fill rows 7 and 8, and the
    // level ends at row 7.
    mustThrow("rows past the level", [&] { texture.uploadPremultipliedRows(std::vector<std::uint8_t>(128), 0, 7); },
              "128 bytes from row 7 are not whole rows of mip level 0 (16x8)");
    // Four bytes would be a whole row of a 1x1 level, so the level number is what is wrong.
    mustThrow("rows of a level past the chain",
              [&] { texture.uploadPremultipliedRows(std::vector<std::uint8_t>(4), 5, 0); },
              "mip level 5 is outside 0 to 4");
    Texture packed = context.createTexture(16, 8, "bgraPacked4444", false);
    mustThrow("rows into a packed texture",
              [&] { packed.uploadPremultipliedRows(std::vector<std::uint8_t>(64), 0, 0); },
              "only \"bgra\" textures take rows");
    // The vector is long enough; the range is not, since starting at vertex 2 and writing 4 would
    // end at 6 in a buffer of 4.
    mustThrow("vertices past the end", [&] { vertices.uploadFromVector(values, 2, 4); }, "leave the buffer of 4");
    mustThrow("too few values", [&] { vertices.uploadFromVector(std::vector<float>(8), 0, 4); },
              "32 values needed, 8 given");
    // Starting at 3 and writing 6 would end at 9, past the 6 indices the buffer holds.
    mustThrow("indices past the end", [&] { indices.uploadFromVector(std::vector<std::uint16_t>(6), 3, 6); },
              "leave the buffer of 6");
    // The 32-bit overload must narrow its values, and 70000 is above 65535. Cutting it down
    // silently would point at a different vertex.
    mustThrow("32-bit index", [&] { indices.uploadFromVector(std::vector<std::uint32_t>{70000}, 0, 1); },
              "does not fit in 16 bits");
    // Register 27 is the last fragment constant, so the first of the two registers fits and the
    // second does not. The check has to cover the whole range, not just its start.
    mustThrow("constant register past the file",
              [&] { context.setProgramConstantsFromVector("fragment", 27, std::span<const float>(values), 2); },
              "registers 27 to 28 are outside the fragment constants 0 to 27");
    mustThrow("unknown program type",
              [&] { context.setProgramConstantsFromVector("pixel", 0, std::span<const float>(four)); },
              "unknown program type");
    // A float4 at offset 6 would read values 6, 7, 8 and 9, while a vertex ends at value 7.
    mustThrow("attribute past a vertex", [&] { context.setVertexBufferAt(0, &vertices, 6, "float4"); },
              "values 6 to 9 are outside a vertex of 8 values");
    mustThrow("unknown attribute format", [&] { context.setVertexBufferAt(0, &vertices, 0, "float5"); },
              "unknown format");
    mustThrow("vertex buffer too large", [&] { (void)context.createVertexBuffer(70000, 4); }, "70000 vertices");
    mustThrow("back buffer too large", [&] { context.configureBackBuffer(-1, 10, 0, false); }, "is outside 0 to");
}

TEST(Context3D, CompressedUploadsCheckTheAtfData) {
    GpuHarness gpu;
    Context3D& context = gpu.context();
    // GTEST_SKIP returns from the test body, so nothing below runs on a GPU without the format.
    if (!context.supportsTextureFormat("compressed")) GTEST_SKIP() << "no DXT textures on this GPU";
    // 4x4 pixels are exactly one DXT block, which is 8 bytes in DXT1, so a valid file stays short
    // enough to write by hand.
    Texture texture = context.createTexture(4, 4, "compressed", false);
    // Builds the ten header bytes. The size is stored as a power of two and written for both
    // sides, so 2 describes 4x4 and 3 describes 8x8.
    const auto header = [](int code, int log2Size, int count) {
        return std::vector<std::uint8_t>{'A', 'T', 'F', 0, 0, 0, static_cast<std::uint8_t>(code),
                                         static_cast<std::uint8_t>(log2Size), static_cast<std::uint8_t>(log2Size),
                                         static_cast<std::uint8_t>(count)};
    };
    auto good = header(3, 2, 1);
    // The first three bytes are the length of the block that follows, here 8. With the header this
    // makes 10 + 3 + 8 = 21 bytes.
    good.insert(good.end(), {0, 0, 8, 0, 0xF8, 0, 0xF8, 0, 0, 0, 0});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
        const char* expected;
    };
    auto cut = good;
    // Leaves 18 bytes: the length still promises 8 bytes of block data but 5 remain.
    cut.resize(cut.size() - 3);
    auto wrongLength = header(3, 2, 1);
    // The length, 4, agrees with the 4 bytes after it, so the data is not cut short and the size
    // of the block itself has to be refused.
    wrongLength.insert(wrongLength.end(), {0, 0, 4, 1, 2, 3, 4});
    // The rows that hold a bare header have no block behind it, so their messages must come from
    // checking the header first.
    const Case cases[] = {
        {"not ATF", {'P', 'N', 'G'}, "not ATF"},
        {"short header", {'A', 'T', 'F', 0, 0, 0, 3}, "header is cut short"},
        {"JPEG-XR encoded", header(1, 2, 1), "encoding this layer does not read"},
        {"bad format code", header(9, 2, 1), "invalid ATF format 9"},
        {"DXT5 for a DXT1 texture", header(5, 2, 1), "holds DXT5 blocks"},
        {"other size", header(3, 3, 1), "not 4x4"},
        {"cut short", cut, "cut short"},
        {"block of the wrong size", wrongLength, "holds 4 bytes of DXT data; it needs 8"},
    };
    // All rows use the same texture, and the valid upload further down uses it again, so a refused
    // upload must leave it usable.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = errorOf([&] { texture.uploadCompressedTextureFromByteArray(c.data, 0); });
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
    // A good upload at an offset, announced later when asked to be asynchronous.
    std::vector<std::uint8_t> shifted(5 + good.size(), 0xEE);
    // Five filler bytes come first. Reading from 0 instead of the given offset would find 0xEE
    // where the signature should be.
    std::copy(good.begin(), good.end(), shifted.begin() + 5);
    int ready = 0;
    auto listener = texture.events().addEventListener(Texture::TEXTURE_READY, [&](platform::NativeEvent&) { ++ready; });
    // The event must not fire inside the call: the count is still 0 right after it, and one
    // platform step raises it to exactly 1.
    texture.uploadCompressedTextureFromByteArray(shifted, 5, true);
    EXPECT_EQ(ready, 0);
    gpu.platform().step();
    EXPECT_EQ(ready, 1);
}

TEST(Context3D, BadBytecodeRaisesAClearError) {
    GpuHarness gpu;
    shader_assembler::ShaderAssembler assembler;
    const auto vertex = assembler.assemble("vertex", "m44 op, va0, vc0\n");
    const auto fragment = assembler.assemble("fragment", "mov oc, fc0\n");
    // The program is a single instruction, so dropping five bytes leaves its token incomplete.
    std::vector<std::uint8_t> truncated(vertex.begin(), vertex.end() - 5);
    std::vector<std::uint8_t> badOpcode = vertex;
    badOpcode[7] = 0xFF;  // first token's opcode
    struct Case {
        const char* what;
        std::vector<std::uint8_t> vertex, fragment;
    };
    // The two damaged vertex programs are paired with a good fragment program, so the fault lies
    // in one stage. In the swapped row both programs are well formed and only their places are
    // wrong.
    const Case cases[] = {
        {"empty", {}, {}},
        {"truncated token", truncated, fragment},
        {"unknown opcode", badOpcode, fragment},
        {"stages swapped", fragment, vertex},
    };
    test_support::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new program per row, so no row can pass or fail on code left by another.
        Program3D program = gpu.context().createProgram();
        EXPECT_THROW(program.upload(c.vertex, c.fragment), GpuError);
        // A program whose upload failed is not drawn with.
        IndexBuffer3D indices = gpu.context().createIndexBuffer(3);
        // Setting a program without code is accepted; the draw is what refuses it. No vertex
        // buffers are set and the index buffer was never filled, so the program has to be checked
        // before those for this message to appear.
        gpu.context().setProgram(&program);
        EXPECT_NE(errorOf([&] { gpu.context().drawTriangles(indices); }).find("has no code"), std::string::npos);
    }
}

// Strict mode refuses what WebGL 1 refuses; index checks hold in any mode,
// since an index past a vertex buffer reads outside it on GLES2.
TEST(Context3D, StrictModeRefusesWhatWebGlRefuses) {
    GpuHarness::Options options;
    // The rectangle texture below needs this profile, since \"baselineConstrained\" refuses such
    // textures.
    options.profile = "baseline";
    GpuHarness gpu(options);
    Context3D& context = gpu.context();
    // Reads attributes 0 and 1 and no sampler, so it suits the cases about attributes, indices and
    // triangle counts. The second program reads the same attributes and samples fs0.
    Program3D colour = gpu.program("m44 op, va0, vc1\nmul v0, va1, vc0\n", "mov oc, v0\n");
    Program3D textured = gpu.program("m44 op, va0, vc1\nmov v0, va1\n", "tex oc, v0, fs0 <2d, repeat, linear, mipnone>\n");
    VertexBuffer3D vertices = context.createVertexBuffer(4, 8);
    IndexBuffer3D indices = context.createIndexBuffer(6);
    indices.uploadFromVector(std::vector<std::uint16_t>{0, 1, 2, 1, 3, 2}, 0, 6);
    IndexBuffer3D pastTheEnd = context.createIndexBuffer(3);
    // With four vertices the valid indices are 0 to 3, so 4 is the first one outside.
    pastTheEnd.uploadFromVector(std::vector<std::uint16_t>{0, 1, 4}, 0, 3);
    RectangleTexture rectangle = context.createRectangleTexture(100, 50, "bgra", false);
    Texture square = context.createTexture(64, 64, "bgra", true);
    // Without DXT support this stays an empty wrapper with id 0, which is tested below before the
    // format case is run.
    Texture dxt = context.supportsTextureFormat("compressed") ? context.createTexture(4, 4, "compressed", false)
                                                               : Texture();

    // Gives a case valid bindings whatever the previous one left behind, including a texture as
    // render target. It must run before the case breaks something, or it would repair the fault.
    // It sets no program, so each case sets its own.
    const auto reset = [&] {
        context.setVertexBufferAt(0, &vertices, 0, "float2");
        context.setVertexBufferAt(1, &vertices, 2, "float4");
        context.setTextureAt(0, &square);
        context.setRenderToBackBuffer();
    };
    expectErrors(context, {
        {"unbound attribute",
         [&](Context3D& c) {
             reset();
             c.setVertexBufferAt(1, nullptr);
             c.setProgram(&colour);
             c.drawTriangles(indices);
         },
         "reads va1 but no vertex buffer is set there"},
        {"index past the vertex buffer",
         [&](Context3D& c) {
             reset();
             c.setProgram(&colour);
             c.drawTriangles(pastTheEnd);
         },
         "index 4 is past the 4 vertices"},
        {"unbound sampler",
         [&](Context3D& c) {
             reset();
             c.setTextureAt(0, nullptr);
             c.setProgram(&textured);
             c.drawTriangles(indices);
         },
         "samples fs0 but no texture is set there"},
        {"rectangle texture with repeat",
         [&](Context3D& c) {
             reset();
             c.setTextureAt(0, &rectangle);
             c.setProgram(&textured);
             c.drawTriangles(indices);
         },
         "100x50 rectangle texture with repeat or mipmaps"},
        {"sampling the render target",
         [&](Context3D& c) {
             reset();
             // The reset has already bound this texture to sampler 0, so making it the target as
             // well creates the feedback loop.
             c.setRenderToTexture(square);
             c.setProgram(&textured);
             c.drawTriangles(indices);
         },
         "samples the texture that is being drawn into"},
        {"too many triangles",
         [&](Context3D& c) {
             reset();
             c.setProgram(&colour);
             // Two triangles from index 3 would read indices 3 to 8, but the buffer ends at 5.
             c.drawTriangles(indices, 3, 2);
         },
         "2 triangles from index 3"},
        {"no program",
         [&](Context3D& c) {
             reset();
             // Needed because the program of an earlier case would otherwise still be set.
             c.setProgram(nullptr);
             c.drawTriangles(indices);
         },
         "no program is set"},
    });
    if (dxt.id() != 0) {
        expectErrors(context, {{"sampler format not matching the texture",
                                [&](Context3D& c) {
                                    reset();
                                    c.setTextureAt(0, &dxt);
                                    c.setProgram(&textured);
                                    c.drawTriangles(indices);
                                },
                                "another texture format"}});
    }

    // Outside strict mode the draws GL can make safely go ahead; the index check stays.
    Context3D::setStrictMode(false);
    // The mode is set on the class, so the same context, programs and buffers now show the
    // difference between the modes.
    reset();
    context.setVertexBufferAt(1, nullptr);
    context.setProgram(&colour);
    // Refused above with the same bindings. GL gives an attribute without an enabled array a
    // constant value, so no buffer is read for it.
    EXPECT_NO_THROW(context.drawTriangles(indices));
    EXPECT_THROW(context.drawTriangles(pastTheEnd), GpuError);
    reset();
    context.setTextureAt(0, &rectangle);
    context.setProgram(&textured);
    // OpenGL ES 2.0 treats a texture whose sides are not powers of two as incomplete when it
    // repeats, and samples black instead of failing the draw.
    EXPECT_NO_THROW(context.drawTriangles(indices));
}

TEST(Context3D, WrappersReleaseOnceAndMovedFromOnesHoldZero) {
    // Declared first so that it is destroyed last: locals go in reverse order, and the wrappers
    // below end while their context still exists.
    GpuHarness gpu;
    Context3D& context = gpu.context();
    Texture texture = context.createTexture(8, 8, "bgra", false);
    const unsigned id = texture.id();
    // Zero stands for a wrapper that owns nothing, so the comparisons below would prove nothing if
    // creation had returned it.
    ASSERT_NE(id, 0u);
    Texture moved = std::move(texture);
    EXPECT_EQ(texture.id(), 0u);  // NOLINT(bugprone-use-after-move): the moved-from state is the point
    EXPECT_EQ(moved.id(), id);
    EXPECT_EQ(moved.width(), 8);
    EXPECT_THROW(texture.uploadFromBitmapData(BitmapData(8, 8)), GpuError);
    // A pointer to an empty wrapper is an error, unlike a null pointer, which clears the sampler.
    EXPECT_THROW(context.setTextureAt(0, &texture), GpuError);
    context.setTextureAt(0, &moved);
    // Disposed while still bound to sampler 0. The second call finds id 0 and must do nothing, as
    // releasing twice could hit a newer object given the same id.
    moved.dispose();
    moved.dispose();
    EXPECT_EQ(moved.id(), 0u);

    VertexBuffer3D first = context.createVertexBuffer(4, 2);
    VertexBuffer3D second = context.createVertexBuffer(4, 2);
    const unsigned secondId = second.id();
    first = std::move(second);  // releases the first buffer
    EXPECT_EQ(first.id(), secondId);
    EXPECT_EQ(second.id(), 0u);  // NOLINT(bugprone-use-after-move)
    // The size is cleared with the id, so range checks on the emptied wrapper cannot pass on old
    // numbers.
    EXPECT_EQ(second.numVertices(), 0);
    context.setVertexBufferAt(0, &first, 0, "float2");

    Program3D program = context.createProgram();
    Program3D other = std::move(program);
    EXPECT_EQ(program.id(), 0u);  // NOLINT(bugprone-use-after-move)
    EXPECT_THROW(program.upload({}, {}), GpuError);
    EXPECT_NE(other.id(), 0u);
}

}  // namespace

namespace {

TEST(Context3D, PresentRunsTheOverlayHookFromTheBackBufferOnly) {
    GpuHarness gpu;
    Context3D& context = gpu.context();
    int overlays = 0;
    // The hook refers to a local counter that is destroyed before the harness, so it has to be
    // removed at the end of the test, and the returned value is kept for that.
    auto hook = gpu.platform().stage().addBeforePresent([&] { ++overlays; });
    context.clear(0, 0, 0, 1);
    context.present();
    EXPECT_EQ(overlays, 1);
    Texture target = context.createTexture(8, 8, "bgra", true);
    context.setRenderToTexture(target);
    EXPECT_THROW(context.present(), GpuError);
    // Still 1: present must refuse a texture target before it runs the hook, not after.
    EXPECT_EQ(overlays, 1);
    context.setRenderToBackBuffer();
    context.clear(0, 0, 0, 1);
    // The refused call leaves the context usable; once the back buffer is the target again,
    // present runs the hook as before.
    context.present();
    EXPECT_EQ(overlays, 2);
    gpu.platform().stage().removeBeforePresent(hook);
}

}  // namespace
