/*
 * Assembles small shader programs from text into bytecode, translates a vertex and a fragment
 * program together, and compares the GLSL, the layout or the error message with a fixed text. The
 * hand-written programs that must be accepted go through translateText, where a GpuError would
 * escape and fail the test; those that must be refused go through translationError, which turns
 * the exception into a string. The last part feeds in the engine's programs and randomly damaged
 * copies of them. Many expectations pin exact wording and spacing, so changed translator output
 * has to be matched here.
 */
#include "platform/gpu/ShaderTranslator.h"

#include "platform/gpu/GpuError.h"
#include "shader_assembler/ShaderAssembler.h"
#include "support/EnginePrograms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::GpuError;
using platform::MipFilter;
using platform::SamplerState;
using platform::ShaderTranslator;
using platform::TextureDimension;
using platform::TextureFilter;
using platform::TextureFormat;
using platform::TextureWrap;
using platform::TranslatedProgram;
using shader_assembler::ShaderAssembler;
using Bytes = std::vector<std::uint8_t>;
using ::testing::HasSubstr;

// Writes op, v0 and v1, so it can be paired with fragment programs that read either varying, and
// an expected error then comes from the fragment side.
constexpr const char* PASS_VERTEX = "m44 op, va0, vc0\nmov v0, va1\nmov v1, va2\n";

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed assembly
// is therefore recorded with its source text, but the bytes are still returned and the test goes
// on with them.
Bytes assembleOrFail(const char* mode, const std::string& text, std::uint32_t version = 1) {
    ShaderAssembler assembler;
    Bytes bytes = assembler.assemble(mode, text, version);
    EXPECT_EQ(assembler.error(), "") << text;
    return bytes;
}

TranslatedProgram translateText(const std::string& vertex, const std::string& fragment, std::uint32_t version = 1) {
    return ShaderTranslator::translate(assembleOrFail("vertex", vertex, version),
                                       assembleOrFail("fragment", fragment, version));
}

// Returns a marker when nothing is thrown, so a missing refusal shows up as a plain text mismatch.
// An exception of another type is not caught and fails the calling test.
std::string translationError(const Bytes& vertex, const Bytes& fragment) {
    try {
        (void)ShaderTranslator::translate(vertex, fragment);
    } catch (const GpuError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(ShaderTranslator, WritesTheTintedBatchProgram) {
    const TranslatedProgram p = translateText("m44 op, va0, vc1 \nmul v0, va1, vc0 \nmov v1, va2      \n",
                                              "tex ft1,  v1, fs0 <2d,repeat,linear,mipnearest> \n"
                                              "mul  oc, ft1,  v0       \n");
    // Outputs start at zero because GLSL leaves an unwritten variable undefined and a program may
    // write only some components. The position goes through a local op so that the flip can be
    // applied once, after the last instruction.
    EXPECT_EQ(p.vertexShader,
              "#version 100\n"
              "precision highp float;\n"
              "attribute vec4 va0;\n"
              "attribute vec4 va1;\n"
              "attribute vec4 va2;\n"
              "uniform vec4 vc[5];\n"
              "uniform float u_yflip;\n"
              "varying vec4 v0;\n"
              "varying vec4 v1;\n"
              "void main() {\n"
              "    vec4 op = vec4(0.0);\n"
              "    v0 = vec4(0.0);\n"
              "    v1 = vec4(0.0);\n"
              "    op = vec4(dot(va0, vc[1]), dot(va0, vc[2]), dot(va0, vc[3]), dot(va0, vc[4]));\n"
              "    v0 = va1 * vc[0];\n"
              "    v1 = va2;\n"
              "    gl_Position = vec4(op.x, op.y * u_yflip, op.z, op.w);\n"
              "}\n");
    // The tex options leave no trace in the GLSL, where the sample is a plain texture2D call; they
    // are reported through layout.samplers instead.
    EXPECT_EQ(p.fragmentShader,
              "#version 100\n"
              "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
              "precision highp float;\n"
              "#else\n"
              "precision mediump float;\n"
              "#endif\n"
              "uniform sampler2D fs0;\n"
              "varying vec4 v0;\n"
              "varying vec4 v1;\n"
              "void main() {\n"
              "    vec4 oc = vec4(0.0);\n"
              "    vec4 ft1 = vec4(0.0);\n"
              "    ft1 = texture2D(fs0, v1.xy);\n"
              "    oc = ft1 * v0;\n"
              "    gl_FragColor = clamp(oc, 0.0, 1.0);\n"
              "}\n");
    EXPECT_EQ(p.layout.attributes, (std::vector<std::uint32_t>{0, 1, 2}));
    // The m44 reads four rows from vc1 on, so vc1 to vc4, and the mul reads vc0: the array needs 5
    // entries although the text names only two constants.
    EXPECT_EQ(p.layout.vertexConstantCount, 5u);
    EXPECT_EQ(p.layout.fragmentConstantCount, 0u);
    EXPECT_EQ(p.layout.varyings, (std::vector<std::uint32_t>{0, 1}));
    // Must stop the test on failure, since samplers[0] is read below.
    ASSERT_EQ(p.layout.samplers.size(), 1u);
    // Fields not set here keep their SamplerState defaults.
    SamplerState expected;
    expected.filter = TextureFilter::LINEAR;
    expected.mipFilter = MipFilter::NEAREST;
    expected.wrap = TextureWrap::REPEAT;
    EXPECT_EQ(p.layout.samplers[0], expected);
    EXPECT_FALSE(p.layout.usesRelativeAddressing);
}

TEST(ShaderTranslator, TranslatesEveryFragmentInstruction) {
    struct Case {
        const char* instruction;  // fragment program line(s) before "mov oc, ft0"
        std::uint32_t version;
        std::string expected;  // GLSL lines, indented as in main()
    };
    // The write mask decides which source components are used. With ft0.xy, the source fc2.w
    // becomes fc[2].ww, because a short swizzle repeats its last letter and the mask keeps two of
    // them. Matrix instructions emit only the rows the mask asks for: m34 ft0.xz from fc2 uses row
    // 0 (fc[2]) and row 2 (fc[4]). An instruction on whole vectors such as crs is computed first
    // and masked afterwards. The two cases with blocks also pin the indentation, four more spaces
    // per level.
    const Case cases[] = {
        {"mov ft0, v0", 1, "    ft0 = v0;\n"},
        {"add ft0, ft1, fc0", 1, "    ft0 = ft1 + fc[0];\n"},
        {"sub ft0.xy, ft1.yx, fc2.w", 1, "    ft0.xy = ft1.yx - fc[2].ww;\n"},
        {"mul ft5.xyz, fc1.xyz, ft5.www", 1, "    ft5.xyz = fc[1].xyz * ft5.www;\n"},
        {"div ft0.xyz, ft0.xyz, ft0.www", 1, "    ft0.xyz = ft0.xyz / ft0.www;\n"},
        {"rcp ft0.w, ft1.z", 1, "    ft0.w = 1.0 / ft1.z;\n"},
        {"min ft0, ft1, fc0.xxxx", 1, "    ft0 = min(ft1, fc[0].xxxx);\n"},
        {"max ft0, ft0, fc5", 1, "    ft0 = max(ft0, fc[5]);\n"},
        {"frc ft0, ft1", 1, "    ft0 = fract(ft1);\n"},
        {"sqt ft0, ft1", 1, "    ft0 = sqrt(ft1);\n"},
        {"rsq ft0, ft1", 1, "    ft0 = inversesqrt(ft1);\n"},
        {"pow ft0, ft1, fc0", 1, "    ft0 = pow(ft1, fc[0]);\n"},
        {"log ft0, ft1", 1, "    ft0 = log2(ft1);\n"},
        {"exp ft0, ft1", 1, "    ft0 = exp2(ft1);\n"},
        {"nrm ft0, ft1", 1, "    ft0.xyz = normalize(ft1.xyz);\n"},
        {"sin ft0, ft1", 1, "    ft0 = sin(ft1);\n"},
        {"cos ft0, ft1", 1, "    ft0 = cos(ft1);\n"},
        {"crs ft0.xz, ft1, ft2.zyxw", 1, "    ft0.xz = cross(ft1.xyz, ft2.zyx).xz;\n"},
        {"dp3 ft0.x, ft1, fc0", 1, "    ft0.x = dot(ft1.xyz, fc[0].xyz);\n"},
        {"dp4 ft0.xy, ft1, fc0", 1, "    ft0.xy = vec2(dot(ft1, fc[0]));\n"},
        {"abs ft0, ft1", 1, "    ft0 = abs(ft1);\n"},
        {"neg ft0, ft1.x", 1, "    ft0 = -ft1.xxxx;\n"},
        {"sat ft0, ft1", 1, "    ft0 = clamp(ft1, 0.0, 1.0);\n"},
        {"m33 ft0, ft1, fc0", 1,
         "    ft0.xyz = vec3(dot(ft1.xyz, fc[0].xyz), dot(ft1.xyz, fc[1].xyz), dot(ft1.xyz, fc[2].xyz));\n"},
        {"m44 ft0, ft0, fc0", 1,
         "    ft0 = vec4(dot(ft0, fc[0]), dot(ft0, fc[1]), dot(ft0, fc[2]), dot(ft0, fc[3]));\n"},
        {"m34 ft0.xz, ft1, fc2", 1, "    ft0.xz = vec2(dot(ft1, fc[2]), dot(ft1, fc[4]));\n"},
        {"m44 ft0.y, ft1, ft2", 1, "    ft0.y = dot(ft1, ft3);\n"},
        {"kil ft0.z", 1, "    if (ft0.z < 0.0) discard;\n"},
        {"tex ft0, v0, fs0 <2d, clamp, linear, mipnone>", 1, "    ft0 = texture2D(fs0, v0.xy);\n"},
        {"tex ft0.xz, v0.zw, fs1 <2d, -1>", 1, "    ft0.xz = texture2D(fs1, v0.zw, -1.0).xz;\n"},
        {"tex ft0, v1, fs2 <cube, linear>", 1, "    ft0 = textureCube(fs2, v1.xyz);\n"},
        {"sge ft0, ft1, fc0", 1, "    ft0 = vec4(greaterThanEqual(ft1, fc[0]));\n"},
        {"slt ft0.y, ft1.x, fc0", 1, "    ft0.y = float(ft1.x < fc[0].y);\n"},
        {"sgn ft0, ft1", 1, "    ft0 = sign(ft1);\n"},
        {"seq ft0.xy, ft1, fc0", 1, "    ft0.xy = vec2(equal(ft1.xy, fc[0].xy));\n"},
        {"sne ft0.w, ft1, fc0", 1, "    ft0.w = float(ft1.w != fc[0].w);\n"},
        {"ife ft1.x, fc0.y\nmov ft0, fc0\nels\nifl ft1.y, fc0.x\nmov ft0, fc1\neif\neif", 2,
         "    if (ft1.x == fc[0].y) {\n"
         "        ft0 = fc[0];\n"
         "    } else {\n"
         "        if (ft1.y < fc[0].x) {\n"
         "            ft0 = fc[1];\n"
         "        }\n"
         "    }\n"},
        {"ine ft1.x, fc0.x\neif\nifg ft1.z, fc0.w\neif", 2,
         "    if (ft1.x != fc[0].x) {\n    }\n    if (ft1.z > fc[0].w) {\n    }\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instruction);
        // The added last line is needed because a fragment program that never writes oc is
        // refused.
        const TranslatedProgram p = translateText(PASS_VERTEX, std::string(c.instruction) + "\nmov oc, ft0\n", c.version);
        EXPECT_THAT(p.fragmentShader, HasSubstr("void main() {\n"));
        const std::size_t start = p.fragmentShader.find(c.expected);
        EXPECT_NE(start, std::string::npos) << p.fragmentShader;
        // Stricter than the search above: the expected lines must be followed directly by the
        // closing ones, so an extra statement after them fails. An extra statement before them
        // would go unnoticed.
        EXPECT_THAT(p.fragmentShader, HasSubstr(c.expected + "    oc = ft0;\n    gl_FragColor = clamp(oc, 0.0, 1.0);\n"));
    }
}

TEST(ShaderTranslator, TranslatesVertexAddressingAndOutputs) {
    struct Case {
        const char* program;
        std::string expected;
    };
    // A relative index is clamped to 0 to 127, so a wild register value cannot index outside the
    // array. For m44 the row number is added before the clamp, so offset 4 gives 4, 5, 6 and 7. In
    // the last case the mask zw picks the third and fourth letters of xyzz, giving .zz and not
    // .xy.
    const Case cases[] = {
        {"mov vt0, vc[va2.y+12].x\nmov op, vt0",
         "    vt0 = vc[int(clamp(va2.y + 12.0, 0.0, 127.0))].xxxx;\n    op = vt0;\n"},
        {"m44 op, va0, vc[vt1.w+4]",
         "    op = vec4(dot(va0, vc[int(clamp(vt1.w + 4.0, 0.0, 127.0))]), "
         "dot(va0, vc[int(clamp(vt1.w + 5.0, 0.0, 127.0))]), "
         "dot(va0, vc[int(clamp(vt1.w + 6.0, 0.0, 127.0))]), "
         "dot(va0, vc[int(clamp(vt1.w + 7.0, 0.0, 127.0))]));\n"},
        {"mov op.xy, va0\nmov v2.zw, vc3.xyzz", "    op.xy = va0.xy;\n    v2.zw = vc[3].zz;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const TranslatedProgram p = translateText(c.program, "mov oc, v0");
        EXPECT_THAT(p.vertexShader, HasSubstr(c.expected + "    gl_Position = vec4(op.x, op.y * u_yflip, op.z, op.w);\n"));
    }
    // The index is known only when the shader runs, so the layout has to report a fixed constant
    // count and not one worked out from the registers named in the text.
    const TranslatedProgram relative = translateText(cases[0].program, "mov oc, v0");
    EXPECT_TRUE(relative.layout.usesRelativeAddressing);
    EXPECT_EQ(relative.layout.vertexConstantCount, ShaderTranslator::RELATIVE_CONSTANT_COUNT);
    // Here va2 serves only as an index register, yet it still has to be listed as an attribute.
    EXPECT_EQ(relative.layout.attributes, (std::vector<std::uint32_t>{2}));
    // v0 is read by the fragment program but never written: declared in both, zero.
    EXPECT_THAT(relative.vertexShader, HasSubstr("varying vec4 v0;\n"));
    EXPECT_THAT(relative.vertexShader, HasSubstr("    v0 = vec4(0.0);\n"));
}

TEST(ShaderTranslator, TranslatesEveryEngineProgramWithItsSamplerState) {
    ShaderAssembler assembler;
    for (const test_support::EngineProgram& program : test_support::allEnginePrograms()) {
        SCOPED_TRACE(program.name);
        const Bytes vertex = assembler.assemble("vertex", program.vertex);
        const Bytes fragment = assembler.assemble("fragment", program.fragment);
        const TranslatedProgram p = ShaderTranslator::translate(vertex, fragment);
        EXPECT_THAT(p.vertexShader, HasSubstr("gl_Position"));
        EXPECT_THAT(p.fragmentShader, HasSubstr("gl_FragColor"));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The checks below apply just to names that carry their options as hex digits after
        // the prefix.
        if (program.name.rfind("QB_i.", 0) != 0) continue;

        // For the digits "b" the flags are 11, that is 1 + 2 + 8: tinted, mipmapped and nearest.
        // The checks then expect attributes 0, 1, 2, clamping, mip filter NEAREST and format RGBA.
        const unsigned flags = static_cast<unsigned>(std::stoul(program.name.substr(5), nullptr, 16));
        const bool tinted = flags & 1;
        // Without tint, va1 and v0 drop out but the other registers keep their numbers, so the
        // lists have gaps.
        const std::vector<std::uint32_t> attributes = tinted ? std::vector<std::uint32_t>{0, 1, 2}
                                                             : std::vector<std::uint32_t>{0, 2};
        const std::vector<std::uint32_t> varyings = tinted ? std::vector<std::uint32_t>{0, 1}
                                                           : std::vector<std::uint32_t>{1};
        EXPECT_EQ(p.layout.attributes, attributes);
        EXPECT_EQ(p.layout.vertexConstantCount, 5u);
        EXPECT_EQ(p.layout.varyings, varyings);
        ASSERT_EQ(p.layout.samplers.size(), 1u);
        const SamplerState& s = p.layout.samplers[0];
        EXPECT_EQ(s.index, 0u);
        EXPECT_EQ(s.dimension, TextureDimension::TEXTURE_2D);
        EXPECT_EQ(s.wrap, (flags & 4) ? TextureWrap::REPEAT : TextureWrap::CLAMP);
        EXPECT_EQ(s.filter, (flags & 8) ? TextureFilter::NEAREST : TextureFilter::LINEAR);
        // Bit 16 counts only when bit 2 is set.
        const MipFilter mip = !(flags & 2) ? MipFilter::NONE : (flags & 16) ? MipFilter::LINEAR : MipFilter::NEAREST;
        EXPECT_EQ(s.mipFilter, mip);
        // Bit 32 wins if bit 64 is set as well.
        const TextureFormat format =
            (flags & 32) ? TextureFormat::DXT1 : (flags & 64) ? TextureFormat::DXT5 : TextureFormat::RGBA;
        EXPECT_EQ(s.format, format);
    }
}

TEST(ShaderTranslator, RejectsBadBytecodeClearly) {
    const Bytes vertex = assembleOrFail("vertex", PASS_VERTEX);
    const Bytes fragment = assembleOrFail("fragment", "tex ft0, v0, fs0 <2d, linear>\nmov oc, ft0");
    // A 7-byte header and 24 bytes for each of two instructions make 55 bytes. The offsets below
    // rely on this, so the test stops if it does not hold.
    ASSERT_EQ(fragment.size(), 7u + 2 * 24u);
    // Changes one byte in a copy, so the cases stay independent and an error can be traced to that
    // byte.
    auto patched = [&](std::size_t at, std::uint8_t value) {
        Bytes b = fragment;
        b.at(at) = value;
        return b;
    };
    // Within a token, as the cases use it, the opcode fills bytes 0 to 3, low byte first; the
    // write mask is byte 6 and the destination type byte 7. Source 1 starts at byte 8 with its
    // index, has its type at 12 and the relative flag in byte 15. The second source, or the
    // sampler for tex, starts at byte 16.
    constexpr std::size_t T0 = 7;       // first token
    constexpr std::size_t T1 = 7 + 24;  // second token
    const std::string prefix = "Shader bytecode (fragment program)";
    struct Case {
        const char* what;
        Bytes vertex;
        Bytes fragment;
        std::string expected;
    };
    // Some expected numbers follow from the patch. Setting the opcode's top byte to 1 gives
    // 16777216, which is 1 shifted left by 24. Dropping the last byte leaves 54, or 47 after the
    // header. Filter byte 0x20 is reported as 2 because the filter sits in the upper four bits.
    // The "limit of 8" is a count, so index 8 is the first one refused.
    const Case cases[] = {
        {"empty", vertex, {}, prefix + ": too short for its header (0 bytes, 7 needed)"},
        {"format mark", vertex, patched(0, 0xA2), prefix + ": bad format mark 0xa2 (expected 0xa0)"},
        {"type mark", vertex, patched(5, 0x00), prefix + ": bad program-type mark 0x00 (expected 0xa1)"},
        {"swapped", fragment, fragment, "Shader bytecode (vertex program): holds a fragment program"},
        {"type", vertex, patched(6, 7), prefix + ": unknown program type 0x07"},
        {"version", vertex, patched(1, 3), prefix + ": unsupported version 3"},
        {"truncated", vertex, Bytes(fragment.begin(), fragment.end() - 1),
         prefix + ": ends inside an instruction (47 bytes after the header, not a multiple of 24)"},
        {"opcode 34", vertex, patched(T1, 34), prefix + ", instruction 1: unknown opcode 34"},
        {"opcode high byte", vertex, patched(T1 + 3, 1), prefix + ", instruction 1: unknown opcode 16777216"},
        {"write mask", vertex, patched(T1 + 6, 0), prefix + ", instruction 1 (mov): bad write mask 0x00"},
        {"dest type", vertex, patched(T1 + 7, 1), prefix + ", instruction 1 (mov): register type 1 cannot be a destination"},
        {"source type", vertex, patched(T1 + 12, 9), prefix + ", instruction 1 (mov): source 1 has unknown register type 9"},
        {"reads output", vertex, patched(T1 + 12, 3), prefix + ", instruction 1 (mov): source 1 reads an output register"},
        {"reads attribute", vertex, patched(T1 + 12, 0),
         prefix + ", instruction 1 (mov): source 1 reads a vertex attribute in a fragment program"},
        {"stray offset", vertex, patched(T1 + 10, 1),
         prefix + ", instruction 1 (mov): source 1 has relative-addressing bytes without the relative flag"},
        {"relative", vertex, patched(T1 + 15, 0x80),
         prefix + ", instruction 1 (mov): source 1 uses relative addressing, not allowed in fragment programs"},
        {"unused source", vertex, patched(T1 + 20, 1), prefix + ", instruction 1 (mov): unused source field 2 is not zero"},
        {"temp index", vertex, patched(T1 + 8, 8),
         prefix + ", instruction 1 (mov): source 1 register index 8 exceeds the limit of 8"},
        {"sampler word", vertex, patched(T0 + 20, 6), prefix + ", instruction 0 (tex): bad sampler word 268435462 (low byte must be 5)"},
        {"sampler byte 3", vertex, patched(T0 + 19, 1), prefix + ", instruction 0 (tex): sampler field byte 3 is not zero"},
        {"sampler filter", vertex, patched(T0 + 23, 0x20), prefix + ", instruction 0 (tex): bad filter 2"},
        {"sampler index", vertex, patched(T0 + 16, 8), prefix + ", instruction 0 (tex): sampler register index 8 exceeds the limit of 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(translationError(c.vertex, c.fragment), c.expected);
    }
}

TEST(ShaderTranslator, RejectsWhatOpenGlEs2CannotRun) {
    struct Case {
        const char* vertex;
        const char* fragment;
        std::uint32_t version;
        std::string expected;
    };
    // Instructions are counted from 0, so "1" in a message means the second line of the program.
    const std::string frag = "Shader bytecode (fragment program), instruction ";
    // Some refusals depend on earlier instructions: the sampler conflict is reported at the second
    // tex, and a second els at instruction 2, because the first els already used up its if. The
    // last case starts at vc125, which is allowed by itself, but the four rows of m44 reach vc128,
    // one past the end. An unclosed block or an unwritten output shows only at the end of the
    // program, so those messages name no instruction.
    const Case cases[] = {
        {PASS_VERTEX, "ddx ft0, v0\nmov oc, ft0", 2, frag + "0 (ddx): opcode is not supported on OpenGL ES 2.0"},
        {PASS_VERTEX, "ted ft0, v0, fs0\nmov oc, ft0", 2, frag + "0 (ted): opcode is not supported on OpenGL ES 2.0"},
        {PASS_VERTEX, "mov oc, v0\nmov od, v0", 1, frag + "1 (mov): depth output is not supported on OpenGL ES 2.0"},
        {PASS_VERTEX, "mov fo1, v0", 2,
         frag + "0 (mov): output register oc1 needs multiple render targets, which OpenGL ES 2.0 does not have"},
        {PASS_VERTEX, "tex oc, v0, fs0 <3d>", 1, frag + "0 (tex): 3D textures are not supported on OpenGL ES 2.0"},
        {PASS_VERTEX, "tex oc, v0, fs0 <video>", 1, frag + "0 (tex): video textures are not supported on OpenGL ES 2.0"},
        {PASS_VERTEX, "tex ft0, v0, fs0 <linear>\ntex ft1, v1, fs0 <nearest>\nmov oc, ft0", 1,
         frag + "1 (tex): sampler fs0 is used with different options in one program; "
                "OpenGL ES 2.0 keeps one state per texture"},
        {PASS_VERTEX, "mov ft0, v0", 1, "Shader bytecode (fragment program): never writes the colour output (oc)"},
        {"mov vt0, va0", "mov oc, v0", 1, "Shader bytecode (vertex program): never writes the position output (op)"},
        {PASS_VERTEX, "ife ft0.x, fc0.x\nmov oc, v0", 2,
         "Shader bytecode (fragment program): an \"if\" block is never closed with \"eif\""},
        {PASS_VERTEX, "mov oc, v0\neif", 2, frag + "1 (eif): \"eif\" without an open \"if\" block"},
        {PASS_VERTEX, "ife ft0.x, fc0.x\nels\nels\neif\nmov oc, v0", 2,
         frag + "2 (els): \"els\" without an open \"if\" block"},
        {"mov op, vc[v0.x]", "mov oc, v0", 1,
         "Shader bytecode (vertex program), instruction 0 (mov): source 1 has an index register of type 4, "
         "not an attribute, constant or temporary"},
        {"m44 op, va0, vc125", "mov oc, v0", 1,
         "Shader bytecode (vertex program), instruction 0 (m44): source 2 register index 128 exceeds the limit of 128"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        EXPECT_EQ(translationError(assembleOrFail("vertex", c.vertex, c.version),
                                   assembleOrFail("fragment", c.fragment, c.version)),
                  c.expected);
    }
}

// Corrupted bytecode either translates or raises GpuError; it never crashes
// or reads outside the buffers (visible under a sanitizer).
TEST(ShaderTranslator, MangledBytecodeNeverCrashes) {
    // With a fixed seed the generator gives the same sequence on each run, so a failure can be
    // repeated. The raw output is reduced with % because the results of the standard distributions
    // differ between libraries.
    std::mt19937 random(4242);
    const std::vector<test_support::EngineProgram> programs = test_support::allEnginePrograms();
    ShaderAssembler assembler;
    int translated = 0;
    for (int round = 0; round < 3000; ++round) {
        const test_support::EngineProgram& program = programs[random() % programs.size()];
        // Assembled afresh in each round, so damage does not pile up from one round to the next.
        Bytes vertex = assembler.assemble("vertex", program.vertex);
        Bytes fragment = assembler.assemble("fragment", program.fragment);
        Bytes& target = random() % 2 ? vertex : fragment;
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            switch (random() % 4) {
                // The new length runs from 0 to the current size, so this can empty the program or
                // leave it as it was, but not grow it.
                case 0: target.resize(random() % (target.size() + 1)); break;
                case 1: target.push_back(static_cast<std::uint8_t>(random())); break;
                // Taken for 2 and 3, so overwriting a byte is twice as likely as either other
                // edit. The emptiness check avoids a remainder by zero after an earlier edit has
                // cut the program to nothing.
                default:
                    if (!target.empty()) target[random() % target.size()] = static_cast<std::uint8_t>(random());
            }
        }
        try {
            const TranslatedProgram p = ShaderTranslator::translate(vertex, fragment);
            ++translated;
            EXPECT_FALSE(p.fragmentShader.empty());
        } catch (const GpuError& e) {
            // An exception of another type is not caught here and fails the test.
            EXPECT_THAT(e.what(), HasSubstr("Shader bytecode ("));
        }
    }
    EXPECT_GT(translated, 0);  // some edits hit bytes that carry no meaning the translator checks (e.g. swizzles)
}

}  // namespace
