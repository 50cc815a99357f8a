/*
 * Exercises the assembler that turns shader text into bytecode: exact bytes, error texts, register
 * ranges, line splitting, logging and random input. Most tests call assemble and then compare the
 * returned bytes, the stored error and the collected log. The log comes through a sink that is set
 * on the class, not on one assembler, so the fixture installs it before each test and removes it
 * afterwards. Sizes follow one rule throughout: a header of 7 bytes, then 24 bytes for each
 * instruction.
 */
#include "shader_assembler/ShaderAssembler.h"

#include "support/EnginePrograms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using shader_assembler::ShaderAssembler;
using Bytes = std::vector<std::uint8_t>;

// "A0 01 00" -> bytes; blanks and '|' only separate.
Bytes hex(const std::string& text) {
    // The digits are gathered first and paired afterwards, so the grouping in an expected string
    // is free: "0000 0F03" and "00000F03" give the same four bytes.
    Bytes bytes;
    std::string digits;
    for (char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    }
    // Stopping at i + 1 keeps the pair inside the string and skips the loop for empty text; a lone
    // last digit is dropped.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The header is A0, the version as four bytes with the lowest first, A1, and the program kind: 00
// for vertex, 01 for fragment.
const std::string VERTEX_HEADER = "A0 01 00 00 00 A1 00";
const std::string FRAGMENT_HEADER = "A0 01 00 00 00 A1 01";
// Fills the last 8 bytes of an instruction that has no second source.
const std::string ZERO8 = "00 00 00 00 00 00 00 00";

// Collects the debug log for the test's lifetime.
class ShaderAssemblerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShaderAssembler::setTraceSink([this](const std::string& line) { log.push_back(line); });
    }
    // The sink holds a pointer to this fixture, so it must be removed before the fixture is
    // destroyed; a later assembler would otherwise write into a dead vector.
    void TearDown() override { ShaderAssembler::setTraceSink({}); }

    std::vector<std::string> log;
};

// An instruction is 4 bytes of opcode, 4 of destination, 8 of first source and 8 of second source
// or sampler. For "mov oc, v0" that is 00000000, then 00000F03 (index 0, mask F, type 3), then
// 000000E4 04000000 (index 0, offset 0, swizzle E4, type 4), then zeros. An instruction without a
// destination, such as kil, leaves those 4 bytes zero and still puts its operand in the first
// source.
TEST_F(ShaderAssemblerTest, AssemblesLinesToExpectedBytes) {
    struct Case {
        const char* mode;
        const char* source;
        std::uint32_t version;
        // Numbers are written with the lowest byte first: index 70000 is 0x11170, its low 16 bits
        // are 0x1170, and the bytes read 70 11.
        std::string expected;
    };
    // A mask has one bit per component with x lowest, so xyz is 7 and xz is 5. A swizzle has two
    // bits per component, again x lowest: xyzw is E4 and wzyx is 1B. A short swizzle repeats its
    // last letter, so .xy means x, y, y, y and gives 54. In vc[va2.y+12].x the 02 is the index
    // register, 0C the offset 12, and 0180 is 0x8000 | 1 for y. The sampler bias is a signed byte:
    // -1 becomes -8, written F8, and 0.3 becomes 2.4, cut to 02.
    const Case cases[] = {
        {"fragment", "mov oc, v0", 1, FRAGMENT_HEADER + "00000000 00000F03 000000E4 04000000" + ZERO8},
        {"vertex", "m44 op, va0, vc1", 1, VERTEX_HEADER + "18000000 00000F03 000000E4 00000000 010000E4 01000000"},
        {"vertex", "mov vt0.xyz, va0", 1, VERTEX_HEADER + "00000000 00000702 000000E4 00000000" + ZERO8},
        {"vertex", "mov vt0, va0.x", 1, VERTEX_HEADER + "00000000 00000F02 00000000 00000000" + ZERO8},
        {"vertex", "mov vt1.xz, va3.xy", 1, VERTEX_HEADER + "00000000 01000502 03000054 00000000" + ZERO8},
        {"vertex", "mov vt0, va0.w", 1, VERTEX_HEADER + "00000000 00000F02 000000FF 00000000" + ZERO8},
        {"vertex", "mov vt0, va0.wzyx", 1, VERTEX_HEADER + "00000000 00000F02 0000001B 00000000" + ZERO8},
        // Upper-case suffixes are not masks: the defaults apply.
        {"vertex", "mov vt0.XY, va0.YX", 1, VERTEX_HEADER + "00000000 00000F02 000000E4 00000000" + ZERO8},
        // Relative source: index register number, offset, swizzle, type, index type, 0x8000 | component.
        {"vertex", "mov vt0, vc[va2.y+12].x", 1, VERTEX_HEADER + "00000000 00000F02 02000C00 01000180" + ZERO8},
        {"vertex", "mov vt0, vc[vt3.w]", 1, VERTEX_HEADER + "00000000 00000F02 030000E4 01020380" + ZERO8},
        // Aliases: "fi" and "v" are varyings, "oc" the fragment output.
        {"fragment", "mov oc, fi1", 1, FRAGMENT_HEADER + "00000000 00000F03 010000E4 04000000" + ZERO8},
        {"fragment", "add ft2, fc3.xxxx, v1.yyyy", 1,
         FRAGMENT_HEADER + "01000000 02000F02 03000000 01000000 01000055 04000000"},
        {"fragment", "kil ft0.x", 1, FRAGMENT_HEADER + "27000000 00000000 00000000 02000000" + ZERO8},
        {"fragment", "tex ft0, v0, fs0 <2d, clamp, linear, mipnone>", 1,
         FRAGMENT_HEADER + "28000000 00000F02 000000E4 04000000 00000000 05000010"},
        {"fragment", "tex ft1, v1, fs3 <2d,repeat,dxt5,nearest,mipnearest>", 1,
         FRAGMENT_HEADER + "28000000 01000F02 010000E4 04000000 03000000 05021001"},
        {"fragment", "tex ft0, v0, fs0 <cube, wrap, miplinear, linear, dxt1>", 1,
         FRAGMENT_HEADER + "28000000 00000F02 000000E4 04000000 00000000 05111012"},
        // Special flags accumulate; other fields keep the last option given.
        {"fragment", "tex ft0, v0, fs0 <centroid, single, linear, nearest, 3d>", 1,
         FRAGMENT_HEADER + "28000000 00000F02 000000E4 04000000 00000000 05200300"},
        // Options that are not names are the level-of-detail bias (times 8).
        {"fragment", "tex ft0, v0, fs1 <2d, -1>", 1,
         FRAGMENT_HEADER + "28000000 00000F02 000000E4 04000000 0100F800 05000000"},
        {"fragment", "tex ft0, v0, fs1 <2.5, 0.3>", 1,
         FRAGMENT_HEADER + "28000000 00000F02 000000E4 04000000 01000200 05000000"},
        {"fragment", "tex ft0, v0, fs1 <1, bogus>", 1,
         FRAGMENT_HEADER + "28000000 00000F02 000000E4 04000000 01000000 05000000"},
        {"fragment", "tex ft0, v0, fs1 <0x10>", 1,
         FRAGMENT_HEADER + "28000000 00000F02 000000E4 04000000 01008000 05000000"},
        {"fragment", "tex ft0, v0, fs0", 1,
         FRAGMENT_HEADER + "28000000 00000F02 000000E4 04000000 00000000 05000000"},
        // Version-2 opcodes: no destination, or no operands at all.
        {"fragment", "ife ft0.x, fc0.y", 2,
         "A0 02000000 A1 01 1C000000 00000000 00000000 02000000 00000055 01000000"},
        {"fragment", "els", 2, "A0 02000000 A1 01 20000000" + ZERO8 + ZERO8 + "00000000"},
        {"fragment", "ddx ft0, v0", 2, "A0 02000000 A1 01 1A000000 00000F02 000000E4 04000000" + ZERO8},
        // Comments, blank and unknown lines add nothing.
        {"vertex", "// only a comment\n\n   \nfoo bar", 1, VERTEX_HEADER},
        {"vertex", "", 1, VERTEX_HEADER},
        {"vertex", "mov vt0, va0 // copy", 1, VERTEX_HEADER + "00000000 00000F02 000000E4 00000000" + ZERO8},
        // fd accepts any index in version 1; the index is written as its low 16 bits,
        // and an overlong number saturates at 2^32 - 1 (low bits FFFF).
        {"fragment", "mov od70000, ft0", 1, FRAGMENT_HEADER + "00000000 70110F06 000000E4 02000000" + ZERO8},
        {"fragment", "mov od123456789012345678901234567890, ft0", 1,
         FRAGMENT_HEADER + "00000000 FFFF0F06 000000E4 02000000" + ZERO8},
    };
    // One assembler serves all cases, so this also shows that mode, version, error and sampler
    // options of one call do not leak into the next.
    ShaderAssembler assembler;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const Bytes bytes = assembler.assemble(c.mode, c.source, c.version);
        EXPECT_EQ(assembler.error(), "");
        EXPECT_EQ(bytes, hex(c.expected));
        // The result stays readable from the assembler after the call and equals the returned
        // bytes.
        EXPECT_EQ(assembler.bytecode(), bytes);
    }
}

TEST_F(ShaderAssemblerTest, ReportsEveryErrorWithItsLine) {
    struct Case {
        const char* mode;
        std::string source;
        std::uint32_t version;
        // Widens the register ranges: fc28 is refused without it, while the case with it goes up
        // to fc1025 to be refused.
        bool ignoreLimits;
        // Operands are counted from 0, so operand 1 is the second one written. The limit in a
        // range message is the first index refused, not the last one allowed: va8 fails with
        // "limit of 8".
        std::string expected;
    };
    const Case cases[] = {
        {"pixel", "mov oc, v0\nmov oc, v1", 1, false,
         "ERROR: mode needs to be \"fragment\" or \"vertex\" but is \"pixel\".\n  at line 0 mov oc, v0"},
        {"fragment", "ddx ft0, v0", 1, false, "error: opcode requires version 2.\n  at line 0 ddx ft0, v0"},
        {"vertex", "tex vt0, va0, fs0", 1, false,
         "error: opcode is only allowed in fragment programs.\n  at line 0 tex vt0, va0, fs0"},
        {"vertex", "mov vt0\n", 1, false,
         "error: wrong number of operands. found 1 but expected 2.\n  at line 0 mov vt0"},
        {"vertex", "m44 op, va0, vc0, vc1", 1, false,
         "error: wrong number of operands. found 4 but expected 3.\n  at line 0 m44 op, va0, vc0, vc1"},
        {"vertex", "mov vt0, VA0", 1, false,
         "error: could not find register name for operand 1 (VA0).\n  at line 0 mov vt0, VA0"},
        {"vertex", "mov vt0, ot1", 1, false,
         "error: could not find register name for operand 1 (ot1).\n  at line 0 mov vt0, ot1"},
        {"fragment", "mov ft0, vc0", 1, false,
         "error: register operand 1 (vc0) only allowed in vertex programs.\n  at line 0 mov ft0, vc0"},
        {"vertex", "mov vt0, fc0", 1, false,
         "error: register operand 1 (fc0) only allowed in fragment programs.\n  at line 0 mov vt0, fc0"},
        {"fragment", "mov ft0, fc28", 1, false,
         "error: register operand 1 (28) index exceeds limit of 28.\n  at line 0 mov ft0, fc28"},
        {"fragment", "mov ft0, fc1025", 1, true,
         "error: register operand 1 (1025) index exceeds limit of 1025.\n  at line 0 mov ft0, fc1025"},
        {"vertex", "mov vt0, va8", 2, false,
         "error: register operand 1 (8) index exceeds limit of 8.\n  at line 0 mov vt0, va8"},
        {"vertex", "mov vt0, va99999999999999999999", 1, false,
         "error: register operand 1 (99999999999999999999) index exceeds limit of 8.\n"
         "  at line 0 mov vt0, va99999999999999999999"},
        {"fragment", "mov od1, ft0", 2, false,
         "error: register operand 0 (d1) index exceeds limit of 1.\n  at line 0 mov od1, ft0"},  // alias: first letter dropped
        {"vertex", "mov vc[va0.x], va1", 1, false,
         "error: relative can not be destination\n  at line 0 mov vc[va0.x], va1"},
        {"vertex", "mov vt0, vc[ot0.x]", 1, false, "error: bad index register\n  at line 0 mov vt0, vc[ot0.x]"},
        {"vertex", "mov vt0, vc[va0]", 1, false, "error: bad index register select\n  at line 0 mov vt0, vc[va0]"},
        {"vertex", "mov vt0, vc[va0.X]", 1, false,
         "error: bad index register select\n  at line 0 mov vt0, vc[va0.X]"},
        {"vertex", "mov vt0, vc[va0.x+300]", 1, false,
         "error: index offset 300 out of bounds. [0..255]\n  at line 0 mov vt0, vc[va0.x+300]"},
        // The line index counts the lines left after line breaks collapse;
        // the quoted line is the untrimmed one.
        {"vertex", "\r\n\r\nmov vt0, va0\r\n\n\n  mov vt0  \r\n", 1, false,
         "error: wrong number of operands. found 1 but expected 2.\n  at line 2   mov vt0  "},
        {"fragment", "", 1, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // The log belongs to the fixture and would keep the entries of earlier cases, which would
        // upset the count of one below.
        log.clear();
        ShaderAssembler assembler;
        const Bytes bytes = assembler.assemble(c.mode, c.source, c.version, c.ignoreLimits);
        EXPECT_EQ(assembler.error(), c.expected);
        // The accepted case has no message, so the checks for a failed call do not apply to it.
        if (c.expected.empty()) continue;
        EXPECT_TRUE(bytes.empty());
        EXPECT_TRUE(assembler.bytecode().empty());
        // Must hold before log[0] is read.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], c.expected);
    }
}

// Fills a program to the limit, then adds one instruction, so both sides of the boundary are
// tested.
TEST_F(ShaderAssemblerTest, FailsOnTheInstructionAfterTheMaximum) {
    std::string source;
    for (std::uint32_t i = 0; i < ShaderAssembler::MAX_OPCODES; ++i) source += "mov oc, v0\n";
    ShaderAssembler assembler;
    // 7 + 24 * 2048 is 49159 bytes. The break after the last instruction adds nothing to the size.
    EXPECT_EQ(assembler.assemble(ShaderAssembler::FRAGMENT, source).size(), 7u + 24u * 2048u);
    EXPECT_EQ(assembler.error(), "");

    source += "mov oc, v1\n";
    EXPECT_TRUE(assembler.assemble(ShaderAssembler::FRAGMENT, source).empty());
    EXPECT_EQ(assembler.error(), "error: too many opcodes. maximum is 2048.\n  at line 2048 mov oc, v1");
}

// The range of a register depends on the version and on the limits switch of each call, so one
// assembler is used with changing arguments. Emptiness of the result is enough to tell refusal
// from success.
TEST_F(ShaderAssemblerTest, LimitsSwitchAndVersionSetTheRanges) {
    ShaderAssembler assembler;
    // With the last two arguments left out, the call behaves as strict version 1.
    EXPECT_TRUE(assembler.assemble("fragment", "mov ft0, fc28").empty());
    EXPECT_FALSE(assembler.assemble("fragment", "mov ft0, fc28", 1, true).empty());
    // Version 2 ends at fc63, so 63 and 64 are the two sides of the boundary.
    EXPECT_FALSE(assembler.assemble("fragment", "mov ft0, fc63", 2).empty());
    EXPECT_TRUE(assembler.assemble("fragment", "mov ft0, fc64", 2).empty());
    // The latest call's limits hold: a strict call after a lax one is strict again.
    EXPECT_TRUE(assembler.assemble("fragment", "mov ft0, fc28").empty());
    // Vertex constants have a wider range than fragment constants in the same version: 127 is the
    // last one accepted.
    EXPECT_FALSE(assembler.assemble("vertex", "mov vt0, vc127").empty());
    EXPECT_TRUE(assembler.assemble("vertex", "mov vt0, vc128").empty());
}

// A lookup without options takes those given earlier for the same sampler register, even with
// another instruction in between. This holds within one assemble call only: in the byte table
// above, a plain fs0 lookup gives 05000000 although earlier calls on that assembler gave fs0
// options.
TEST_F(ShaderAssemblerTest, SamplerOptionsCarryOverToLaterLookups) {
    ShaderAssembler assembler;
    const Bytes bytes = assembler.assemble(
        "fragment", "tex ft0, v0, fs0 <2d, clamp, linear, mipnone>\nmov ft2, ft0\ntex ft1, v1, fs0\n");
    // The iterator arithmetic below needs all three instructions to be there.
    ASSERT_EQ(bytes.size(), 7u + 3 * 24u);
    // The sampler field follows 16 bytes of opcode, destination and source, so the first one
    // covers bytes 23 to 30.
    const Bytes firstSampler(bytes.begin() + 7 + 16, bytes.begin() + 7 + 24);
    // The third instruction starts at 7 + 48 = 55, so its sampler field runs from byte 71 to the
    // end at 79.
    const Bytes lastSampler(bytes.begin() + 7 + 48 + 16, bytes.end());
    // In 05000010 the last byte holds the filter in its high half (linear is 1) and the mip mode
    // in its low half (mipnone is 0).
    EXPECT_EQ(firstSampler, hex("00000000 05000010"));
    EXPECT_EQ(lastSampler, firstSampler);
}

TEST_F(ShaderAssemblerTest, LineBreakKindsSplitAlike) {
    ShaderAssembler assembler;
    const Bytes lf = assembler.assemble("vertex", "m44 op, va0, vc1\nmov v0, va1\n");
    const Bytes crlf = assembler.assemble("vertex", "m44 op, va0, vc1\r\nmov v0, va1\r\n");
    // Form feeds and vertical tabs around the instructions, and an absent final break, must not
    // change the bytes.
    const Bytes mixed = assembler.assemble("vertex", "\f m44 op, va0, vc1\v\v\r\nmov v0, va1");
    // Shows that two instructions were really assembled; without it three empty results would also
    // compare equal.
    EXPECT_EQ(lf.size(), 7u + 48u);
    EXPECT_EQ(crlf, lf);
    EXPECT_EQ(mixed, lf);
}

// An unknown opcode is logged and skipped, and the rest still assembles without an error. The
// blank line collapses, so the lines are foo 0, comment 1, ab 2, mov 3 and xyz 4. The comment and
// the two-letter "ab" pass without a warning.
TEST_F(ShaderAssemblerTest, WarnsOnlyAboutUnknownOpcodes) {
    ShaderAssembler assembler;
    assembler.assemble("vertex", "foo bar\n// comment\n\nab\nmov vt0, va0\nxyz");
    EXPECT_EQ(assembler.error(), "");
    EXPECT_EQ(log, (std::vector<std::string>{"warning: bad line 0: foo bar", "warning: bad line 4: xyz"}));
}

// The constructor argument switches on logging of the table rows that are looked up, followed by a
// dump of the bytes. The rows show "fo" and "vi" for the source's oc and v0, because aliases are
// resolved before the lookup. The dump has groups of four bytes and four groups to a row; 16 + 15
// bytes make the 31 of one instruction with its header.
TEST_F(ShaderAssemblerTest, DebugModeLogsRowsAndBytecode) {
    ShaderAssembler assembler(true);
    assembler.assemble("fragment", "mov oc, v0");
    const std::vector<std::string> expected = {
        "[OpCode name=\"mov\", numRegister=2, emitCode=0, flags=0]",
        "[Register name=\"fo\", longName=\"fragment output\", emitCode=3, range=0, flags=33]",
        "[Register name=\"vi\", longName=\"varying\", emitCode=4, range=7, flags=99]",
        "generated bytecode:\n a0010000 00a10100 00000000 000f0300\n 0000e404 00000000 00000000 000000",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(ShaderAssemblerTest, VerboseModeTracesEachStep) {
    ShaderAssembler assembler;
    // Tracing is a public switch that takes effect on the next call, apart from the debug argument
    // of the constructor.
    assembler.verbose = true;
    assembler.assemble("vertex", "mov vt0, vc[va2.y+12].x");
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[0], "emit opcode=[OpCode name=\"mov\", numRegister=2, emitCode=0, flags=0]");
    // The two numbers after a register row are its index and its mask or swizzle: here index 0 and
    // mask 15, all four components.
    EXPECT_EQ(log[1],
              "  emit argcode=[Register name=\"vt\", longName=\"vertex temporary\", emitCode=2, range=7, "
              "flags=67][0][15]");
    EXPECT_EQ(log[2], "IS REL");
    // The select counts components from x as 0, so sel=1 is y.
    EXPECT_EQ(log[3], "RELATIVE: type=0==va sel=1==.y idx=2 offset=12");
    // For a relative source the index shown is that of the index register, 2 from va2, and the
    // swizzle 0 is .x.
    EXPECT_EQ(log[4],
              "  emit argcode=[Register name=\"vc\", longName=\"vertex constant\", emitCode=1, range=127, "
              "flags=66][2][0]");
    // The measured time differs from run to run, so only the start of the line is compared; rfind
    // from position 0 can match nowhere else.
    EXPECT_EQ(log.back().rfind("ShaderAssembler.assemble time: ", 0), 0u);

    log.clear();
    assembler.assemble("fragment", "tex ft0, v0, fs0 <linear, -0.5>");
    // Skips the four entries for the opcode and its operands, and takes the five that describe the
    // sampler.
    const std::vector<std::string> samplerLines(log.begin() + 4, log.begin() + 9);
    // 268435456 is 0x10000000, the linear filter alone. The bias is traced on its own line and is
    // not part of these bits.
    EXPECT_EQ(samplerLines, (std::vector<std::string>{"  emit sampler", "    opt: linear", "    opt: -0.5",
                                                      "    bias: -0.5", "    bits: 268435456"}));
}

// Assembles both halves of each program supplied by the test support code, all with one assembler.
TEST_F(ShaderAssemblerTest, EveryEngineProgramAssembles) {
    ShaderAssembler assembler;
    std::set<std::string> names;
    for (const test_support::EngineProgram& program : test_support::allEnginePrograms()) {
        SCOPED_TRACE(program.name);
        // insert reports false for a name already in the set, so two programs cannot share a name.
        EXPECT_TRUE(names.insert(program.name).second);
        const Bytes vertex = assembler.assemble(ShaderAssembler::VERTEX, program.vertex);
        EXPECT_EQ(assembler.error(), "");
        // More than the 7 header bytes means that at least one instruction was recognised.
        EXPECT_GT(vertex.size(), 7u);
        EXPECT_EQ((vertex.size() - 7) % 24, 0u);
        const Bytes fragment = assembler.assemble(ShaderAssembler::FRAGMENT, program.fragment);
        EXPECT_EQ(assembler.error(), "");
        EXPECT_GT(fragment.size(), 7u);
        EXPECT_EQ((fragment.size() - 7) % 24, 0u);
    }
    // Fixes the size of the batch set, so adding or removing a batch program means changing this
    // number too.
    EXPECT_EQ(test_support::batchPrograms().size(), 73u);
    // An unknown opcode leaves error() empty and is only logged, so this is the check that catches
    // a misspelled one.
    EXPECT_TRUE(log.empty());
}

// Random and mangled text must never crash or read out of bounds (run under
// a sanitizer to make the second point visible); it only ever gives bytecode
// of whole tokens or an error with an empty buffer.
TEST_F(ShaderAssemblerTest, GarbageNeverCrashes) {
    // A fixed seed repeats the same texts on each run. The values are reduced with % because the
    // output of mt19937 is fixed by the standard, while that of the library distributions is not.
    std::mt19937 random(12345);
    // Made of pieces of opcodes, register names and punctuation, so that random text often comes
    // close to real syntax and gets past the first checks.
    const std::string alphabet =
        "movaddtexm44kilifeelseifvcvavtvofcftfsfdopocodvfi0123456789[]<>.,+-xyzwXYZW/ \t\r\n\f\v_#";
    const std::vector<std::string> seeds = {"mov vt0, vc[va2.y+12].x", "tex ft0, v0, fs0 <2d, repeat, -1>",
                                            "m44 op, va0, vc1", "ife ft0.x, fc0.y"};
    ShaderAssembler assembler;
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        // Even rounds build text from nothing; odd rounds damage a valid line, which reaches
        // deeper into the parsing.
        if (round % 2 == 0) {
            const std::size_t length = random() % 200;
            for (std::size_t i = 0; i < length; ++i) {
                // About one character in ten may be any byte, including zero and values above 127.
                const auto pick = random() % 10;
                text += pick == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
            }
        } else {
            text = seeds[random() % seeds.size()];
            for (int edits = 0; edits < 4; ++edits) {
                // The position may equal the size, which is valid for an insertion but not for an
                // erasure; the test before erase sends that case to insert. The + 1 also keeps the
                // modulus above zero for empty text.
                const std::size_t at = random() % (text.size() + 1);
                if (random() % 2 && at < text.size()) text.erase(at, 1);
                else text.insert(at, 1, alphabet[random() % alphabet.size()]);
            }
        }
        // Mode, version and limits change with periods 3, 5 and 7. With the period 2 of the text
        // source these share no factor, so each combination comes up within 210 rounds.
        const char* mode = round % 3 == 0 ? "vertex" : "fragment";
        const Bytes bytes = assembler.assemble(mode, text, round % 5 == 0 ? 2 : 1, round % 7 == 0);
        if (assembler.error().empty()) {
            ASSERT_GE(bytes.size(), 7u) << text;
            ASSERT_EQ((bytes.size() - 7) % 24, 0u) << text;
        } else {
            ASSERT_TRUE(bytes.empty()) << text;
        }
    }
}

}  // namespace
