/*
 * Turns a vertex and a fragment bytecode program into GLSL ES source and a layout listing the
 * registers, constants and samplers they use. ShaderTranslator::translate runs a ProgramReader on
 * each program, which throws GpuError at the first problem, then merges the register sets and
 * wraps declarations around the bodies printed by GlslWriter. The writer does no checks of its
 * own, so each rule it depends on has to be enforced by the reader. Both work from one opcode
 * table, which holds the field rules for decoding and the GLSL templates for printing.
 */
#include "platform/gpu/ShaderTranslator.h"

#include "platform/gpu/GpuError.h"

#include <array>
#include <bit>
#include <charconv>
#include <iterator>
#include <map>
#include <set>

// Bytecode layout read here (little-endian): a 7-byte header (0xA0, version
// u32, 0xA1, type 0 vertex / 1 fragment), then 24-byte tokens: opcode u32;
// destination (index u16, write mask, register type); source 1 and source 2
// (index u16, relative offset, swizzle, register type, index register type,
// u16 with bit 15 set for relative addressing and the index component below);
// for texture lookups source 2 is a sampler field (index u16, bias × 8 as a
// signed byte, 0, sampler word).
//
// Translation runs in two passes: decode and validate both programs, noting
// every register used; then write GLSL, since varyings and constants must be
// declared before main() and the vertex shader must declare every varying the
// fragment shader reads.

namespace platform {
namespace {

enum class Stage { VERTEX, FRAGMENT };

// The values are those of the register-type bytes in the bytecode, which are switched on directly,
// so they cannot be renumbered.
enum RegisterType : std::uint8_t {
    ATTRIBUTE = 0,
    CONSTANT = 1,
    TEMPORARY = 2,
    OUTPUT = 3,
    VARYING = 4,
    SAMPLER = 5,
    DEPTH_OUTPUT = 6,
};

// Selects the branch of GlslWriter::write that prints an opcode. Another componentwise opcode
// needs just a table row with a template, while a new kind needs a branch there as well.
enum class Kind {
    COMPONENTWISE,  // one GLSL expression per lane set, written as a template
    DOT3,
    DOT4,
    NORMALIZE,
    CROSS,
    MATRIX33,
    MATRIX44,
    MATRIX34,
    TEXTURE,
    KILL,
    IF,
    ELSE,
    END_IF,
    UNSUPPORTED,
};

// One row of the opcode table. hasDest and sources tell the reader which token fields to decode
// and which must be all zero. A texture lookup counts one source, because its second source field
// is decoded as a sampler instead.
struct OpInfo {
    const char* name = nullptr;  // null: no such opcode
    Kind kind = Kind::UNSUPPORTED;
    bool hasDest = false;
    int sources = 0;
    bool version2 = false;
    bool fragmentOnly = false;
    // COMPONENTWISE: A and B stand for the sources; "vector"/"scalar" forms
    // differ only for the comparisons. IF: the comparison operator.
    const char* expr = nullptr;
    // Same as expr when makeOpTable gets no separate scalar form, so the writer can use it for one
    // lane without a null check. It stays null for the other kinds.
    const char* scalarExpr = nullptr;
};

// One past the highest opcode. readToken compares with it before indexing the table.
constexpr std::uint32_t OPCODE_COUNT = 46;

// Rows sit at their opcode number. The numbers skipped here, 34 to 37, keep a null name and are
// reported as unknown, while UNSUPPORTED rows carry a name so that the error can say which opcode
// was refused.
std::array<OpInfo, OPCODE_COUNT> makeOpTable() {
    std::array<OpInfo, OPCODE_COUNT> t{};
    auto cw = [&](std::uint32_t code, const char* name, int sources, const char* expr,
                  const char* scalarExpr = nullptr) {
        t[code] = {name, Kind::COMPONENTWISE, true, sources, false, false, expr, scalarExpr ? scalarExpr : expr};
    };
    cw(0, "mov", 1, "A");
    cw(1, "add", 2, "A + B");
    cw(2, "sub", 2, "A - B");
    cw(3, "mul", 2, "A * B");
    cw(4, "div", 2, "A / B");
    cw(5, "rcp", 1, "1.0 / A");
    cw(6, "min", 2, "min(A, B)");
    cw(7, "max", 2, "max(A, B)");
    cw(8, "frc", 1, "fract(A)");
    cw(9, "sqt", 1, "sqrt(A)");
    cw(10, "rsq", 1, "inversesqrt(A)");
    cw(11, "pow", 2, "pow(A, B)");
    cw(12, "log", 1, "log2(A)");
    cw(13, "exp", 1, "exp2(A)");
    t[14] = {"nrm", Kind::NORMALIZE, true, 1};
    cw(15, "sin", 1, "sin(A)");
    cw(16, "cos", 1, "cos(A)");
    t[17] = {"crs", Kind::CROSS, true, 2};
    t[18] = {"dp3", Kind::DOT3, true, 2};
    t[19] = {"dp4", Kind::DOT4, true, 2};
    cw(20, "abs", 1, "abs(A)");
    cw(21, "neg", 1, "-A");
    cw(22, "sat", 1, "clamp(A, 0.0, 1.0)");
    t[23] = {"m33", Kind::MATRIX33, true, 2};
    t[24] = {"m44", Kind::MATRIX44, true, 2};
    t[25] = {"m34", Kind::MATRIX34, true, 2};
    // Derivatives need an extension GLES2 does not promise.
    t[26] = {"ddx", Kind::UNSUPPORTED, true, 1, true, true};
    t[27] = {"ddy", Kind::UNSUPPORTED, true, 1, true, true};
    t[28] = {"ife", Kind::IF, false, 2, true, false, "=="};
    t[29] = {"ine", Kind::IF, false, 2, true, false, "!="};
    t[30] = {"ifg", Kind::IF, false, 2, true, false, ">"};
    t[31] = {"ifl", Kind::IF, false, 2, true, false, "<"};
    t[32] = {"els", Kind::ELSE, false, 0, true};
    t[33] = {"eif", Kind::END_IF, false, 0, true};
    // Explicit-level lookups have no GLES2 fragment-shader form.
    t[38] = {"ted", Kind::UNSUPPORTED, true, 1, true, true};
    t[39] = {"kil", Kind::KILL, false, 1, false, true};
    t[40] = {"tex", Kind::TEXTURE, true, 1, false, true};
    // GLSL's vector comparisons return a bvec and do not accept scalars, hence the two forms. For
    // two lanes slt becomes vec2(lessThan(a, b)), for one lane float(a < b); both turn true into
    // 1.0 and false into 0.0.
    cw(41, "sge", 2, "VEC(greaterThanEqual(A, B))", "float(A >= B)");
    cw(42, "slt", 2, "VEC(lessThan(A, B))", "float(A < B)");
    cw(43, "sgn", 1, "sign(A)");
    cw(44, "seq", 2, "VEC(equal(A, B))", "float(A == B)");
    cw(45, "sne", 2, "VEC(notEqual(A, B))", "float(A != B)");
    return t;
}

// Built on first use and kept until the process ends, so the OpInfo pointers held by decoded
// instructions stay valid.
const std::array<OpInfo, OPCODE_COUNT>& opTable() {
    static const std::array<OpInfo, OPCODE_COUNT> table = makeOpTable();
    return table;
}

constexpr char COMPONENTS[] = "xyzw";
// The 15 bits below it hold the index component, which readSource limits to 0 to 3.
constexpr std::uint16_t RELATIVE_BIT = 0x8000;

// Bit 0 of mask stands for x and bit 3 for w, so 0x5 writes x and z.
struct Dest {
    std::uint16_t index = 0;
    std::uint8_t mask = 0;
    std::uint8_t type = 0;
};

// What index means depends on isRelative(). Normally it is the register to read; for a relative
// source it is the number of the register that supplies the index, with its type in indexType, and
// offset is added to the value found there. vc[va1.x + 4] arrives as index 1, offset 4, type
// CONSTANT, indexType ATTRIBUTE and relative 0x8000.
struct Source {
    std::uint16_t index = 0;
    std::uint8_t offset = 0;
    std::uint8_t swizzle = 0;
    std::uint8_t type = 0;
    std::uint8_t indexType = 0;
    std::uint16_t relative = 0;

    [[nodiscard]] bool isRelative() const { return (relative & RELATIVE_BIT) != 0; }
    // Two bits per lane, x lowest. 0xE4 yields 0, 1, 2, 3 for lanes 0 to 3, the plain xyzw order,
    // and 0x00 yields x for each lane.
    [[nodiscard]] std::uint32_t component(std::uint32_t lane) const { return (swizzle >> (lane * 2)) & 3u; }
};

struct SamplerField {
    std::uint16_t index = 0;
    std::int8_t bias = 0;  // level-of-detail bias × 8
    SamplerState state;
};

// Parts that the opcode does not use keep their defaults. info points into the static table and is
// non-null in every instruction that read() stores.
struct Instruction {
    std::uint32_t opcode = 0;
    const OpInfo* info = nullptr;
    Dest dest;
    Source source1;
    Source source2;
    SamplerField sampler;
};

// Largest index per register type for each version (the assembler's default
// limits); index 0 of the pair is version 1, index 1 version 2.
struct Limits {
    std::uint32_t attribute, vertexConstant, temporary, varying, fragmentConstant, sampler;
};
// The limits are inclusive: 7 temporaries in version 1 means vt0 to vt7, and 27 in version 2 means
// vt0 to vt27.
constexpr Limits LIMITS[2] = {{7, 127, 7, 7, 27, 7}, {7, 250, 27, 11, 63, 7}};

// Like readU32, this does no bounds check. readHeader tests the length before its first read and
// refuses partial tokens, so the later reads stay inside the span.
std::uint16_t readU16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t readU32(std::span<const std::uint8_t> b, std::size_t at) {
    // The bytes are widened to unsigned before shifting; as plain int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

bool allZero(std::span<const std::uint8_t> b) {
    for (std::uint8_t v : b) {
        if (v != 0) return false;
    }
    return true;
}

std::string hexByte(std::uint32_t v) {
    static constexpr char HEX[] = "0123456789abcdef";
    return std::string("0x") + HEX[(v >> 4) & 0xF] + HEX[v & 0xF];
}

// GLSL ES 1.00 does not convert int to float implicitly, so a bare "4" next to a float would not
// compile. 4 therefore becomes "4.0", while -0.5 already has its point and stays as it is.
// to_chars ignores the locale, so the decimal mark is a point everywhere.
std::string floatLiteral(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// Serves both the error messages and the identifiers in the GLSL body. A changed prefix must be
// changed in the declarations written by translate() too, or the body would name undeclared
// variables.
const char* typeName(std::uint8_t type, Stage stage) {
    const bool vertex = stage == Stage::VERTEX;
    switch (type) {
        case ATTRIBUTE: return "va";
        case CONSTANT: return vertex ? "vc" : "fc";
        case TEMPORARY: return vertex ? "vt" : "ft";
        case OUTPUT: return vertex ? "op" : "oc";
        case VARYING: return "v";
        case SAMPLER: return "fs";
        case DEPTH_OUTPUT: return "od";
        default: return "?";
    }
}

// Decodes and validates one program, collecting what it uses.
class ProgramReader {
public:
    ProgramReader(std::span<const std::uint8_t> bytes, Stage stage) : mBytes(bytes), mStage(stage) {}

    // Has to run once, before the accessors are used, since it fills what they return. A program
    // of just a header passes readHeader with a count of 0 and is then refused because it never
    // writes its output.
    void read() {
        readHeader();
        const std::size_t count = (mBytes.size() - 7) / 24;
        int nesting = 0;
        // One flag per open block, telling whether its "els" has been seen. It grows and shrinks
        // together with nesting, so testing nesting == 0 first keeps back() and pop_back() off an
        // empty vector.
        std::vector<bool> elseSeen;
        for (std::size_t i = 0; i < count; ++i) {
            // Set before decoding, because fail() puts this number into its message.
            mTokenIndex = i;
            Instruction instruction = readToken(7 + i * 24);
            switch (instruction.info->kind) {
                case Kind::IF:
                    ++nesting;
                    elseSeen.push_back(false);
                    break;
                case Kind::ELSE:
                    if (nesting == 0 || elseSeen.back()) fail(instruction, "\"els\" without an open \"if\" block");
                    elseSeen.back() = true;
                    break;
                case Kind::END_IF:
                    if (nesting == 0) fail(instruction, "\"eif\" without an open \"if\" block");
                    --nesting;
                    elseSeen.pop_back();
                    break;
                default: break;
            }
            mInstructions.push_back(instruction);
        }
        if (nesting != 0) failProgram("an \"if\" block is never closed with \"eif\"");
        // A write to any lane counts, even inside an "if" block. Lanes that are not reached keep
        // the zero that translate() gives op and oc at the start of main().
        if (!mWritesOutput) {
            failProgram(mStage == Stage::VERTEX ? "never writes the position output (op)"
                                                : "never writes the colour output (oc)");
        }
    }

    [[nodiscard]] const std::vector<Instruction>& instructions() const { return mInstructions; }
    [[nodiscard]] const std::set<std::uint32_t>& attributes() const { return mAttributes; }
    [[nodiscard]] const std::set<std::uint32_t>& temporaries() const { return mTemporaries; }
    [[nodiscard]] const std::set<std::uint32_t>& varyingsWritten() const { return mVaryingsWritten; }
    [[nodiscard]] const std::set<std::uint32_t>& varyingsRead() const { return mVaryingsRead; }
    [[nodiscard]] std::uint32_t constantCount() const { return mConstantCount; }
    [[nodiscard]] bool usesRelative() const { return mUsesRelative; }
    [[nodiscard]] const std::map<std::uint32_t, SamplerState>& samplers() const { return mSamplers; }

private:
    [[nodiscard]] std::string programName() const {
        return mStage == Stage::VERTEX ? "vertex program" : "fragment program";
    }

    [[noreturn]] void failProgram(const std::string& reason) const {
        throw GpuError("Shader bytecode (" + programName() + "): " + reason);
    }

    [[noreturn]] void fail(const Instruction& instruction, const std::string& reason) const {
        // info is still null when the opcode itself is unknown; the message then leaves out the
        // name.
        const std::string op = instruction.info ? std::string(" (") + instruction.info->name + ")" : "";
        throw GpuError("Shader bytecode (" + programName() + "), instruction " + std::to_string(mTokenIndex) + op +
                       ": " + reason);
    }

    void readHeader() {
        // Comes first because the checks below index bytes 0 to 6.
        if (mBytes.size() < 7) {
            failProgram("too short for its header (" + std::to_string(mBytes.size()) + " bytes, 7 needed)");
        }
        if (mBytes[0] != 0xA0) failProgram("bad format mark " + hexByte(mBytes[0]) + " (expected 0xa0)");
        if (mBytes[5] != 0xA1) failProgram("bad program-type mark " + hexByte(mBytes[5]) + " (expected 0xa1)");
        const std::uint8_t expectedType = mStage == Stage::VERTEX ? 0 : 1;
        if (mBytes[6] != expectedType) {
            // The opposite stage gets its own message, which makes two programs passed in swapped
            // order easy to recognise. When a vertex program is expected, 1 - expectedType is 1,
            // the fragment mark.
            failProgram(mBytes[6] == 1 - expectedType
                            ? std::string("holds a ") + (expectedType ? "vertex" : "fragment") + " program"
                            : "unknown program type " + hexByte(mBytes[6]));
        }
        mVersion = readU32(mBytes, 1);
        if (mVersion != 1 && mVersion != 2) failProgram("unsupported version " + std::to_string(mVersion));
        // Depends on the version check just above, which leaves only index 0 or 1.
        mLimits = &LIMITS[mVersion - 1];
        // 55 bytes are a header and two whole tokens; 60 bytes leave 5 over and are refused. This
        // is what lets readToken take 24 bytes without checking.
        if ((mBytes.size() - 7) % 24 != 0) {
            failProgram("ends inside an instruction (" + std::to_string(mBytes.size() - 7) +
                        " bytes after the header, not a multiple of 24)");
        }
    }

    // Decodes the 24 bytes at `at`. The opcode is settled first, because its table row decides how
    // the remaining fields are read. Nonzero bytes in a field the opcode does not use are refused
    // rather than ignored.
    Instruction readToken(std::size_t at) {
        Instruction in;
        in.opcode = readU32(mBytes, at);
        if (in.opcode >= OPCODE_COUNT || opTable()[in.opcode].name == nullptr) {
            fail(in, "unknown opcode " + std::to_string(in.opcode));
        }
        in.info = &opTable()[in.opcode];
        const OpInfo& op = *in.info;
        if (op.version2 && mVersion < 2) fail(in, "opcode needs a version-2 program");
        if (op.fragmentOnly && mStage == Stage::VERTEX) fail(in, "opcode is only allowed in fragment programs");
        if (op.kind == Kind::UNSUPPORTED) fail(in, "opcode is not supported on OpenGL ES 2.0");

        const auto destBytes = mBytes.subspan(at + 4, 4);
        const auto source1Bytes = mBytes.subspan(at + 8, 8);
        const auto source2Bytes = mBytes.subspan(at + 16, 8);
        const bool samplerOp = op.kind == Kind::TEXTURE;

        if (op.hasDest) {
            in.dest = {readU16(destBytes, 0), destBytes[2], destBytes[3]};
            checkDest(in);
        } else if (!allZero(destBytes)) {
            fail(in, "destination field of an opcode without destination is not zero");
        }
        if (op.sources >= 1) {
            in.source1 = readSource(in, source1Bytes, 1);
        } else if (!allZero(source1Bytes)) {
            fail(in, "unused source field 1 is not zero");
        }
        if (samplerOp) {
            in.sampler = readSampler(in, source2Bytes);
        } else if (op.sources >= 2) {
            in.source2 = readSource(in, source2Bytes, 2);
        } else if (!allZero(source2Bytes)) {
            fail(in, "unused source field 2 is not zero");
        }

        // Matrix opcodes read consecutive registers from source 2.
        const int rows = op.kind == Kind::MATRIX44 ? 4 : (op.kind == Kind::MATRIX33 || op.kind == Kind::MATRIX34) ? 3 : 1;
        if (op.sources >= 2) noteSource(in, in.source2, 2, rows);
        if (op.sources >= 1) noteSource(in, in.source1, 1, 1);
        return in;
    }

    void checkDest(const Instruction& in) {
        const Dest& d = in.dest;
        // The writer relies on at least one lane being set; with none it would have no lane list
        // to print. Bits above the lowest four name no lane.
        if (d.mask == 0 || d.mask > 0xF) fail(in, "bad write mask " + hexByte(d.mask));
        switch (d.type) {
            case TEMPORARY:
                checkIndex(in, d.index, mLimits->temporary, "destination");
                // Recorded on writes as well as reads, since a temporary that is written but never
                // read still appears in the body and needs a declaration.
                mTemporaries.insert(d.index);
                break;
            case OUTPUT:
                if (d.index != 0) {
                    fail(in, "output register " + std::string(typeName(d.type, mStage)) + std::to_string(d.index) +
                                 " needs multiple render targets, which OpenGL ES 2.0 does not have");
                }
                mWritesOutput = true;
                break;
            case VARYING:
                if (mStage == Stage::FRAGMENT) fail(in, "a fragment program cannot write varyings");
                checkIndex(in, d.index, mLimits->varying, "destination");
                mVaryingsWritten.insert(d.index);
                break;
            case DEPTH_OUTPUT:
                fail(in, "depth output is not supported on OpenGL ES 2.0");
            default:
                fail(in, "register type " + std::to_string(d.type) + " cannot be a destination");
        }
    }

    // limit is the highest index allowed: with 7, index 7 passes and 8 fails. The message adds one
    // to give the number of registers, here 8.
    void checkIndex(const Instruction& in, std::uint32_t index, std::uint32_t limit, const std::string& what) const {
        if (index > limit) {
            fail(in, what + " register index " + std::to_string(index) + " exceeds the limit of " +
                         std::to_string(limit + 1));
        }
    }

    // Decodes the field and checks its addressing bytes only. The register type and range of a
    // direct read are left to noteSource, which is told how many rows the opcode reads.
    Source readSource(const Instruction& in, std::span<const std::uint8_t> b, int which) {
        Source s{readU16(b, 0), b[2], b[3], b[4], b[5], readU16(b, 6)};
        const std::string field = "source " + std::to_string(which);
        if (!s.isRelative()) {
            if (s.offset != 0 || s.indexType != 0 || s.relative != 0) {
                fail(in, field + " has relative-addressing bytes without the relative flag");
            }
            return s;
        }
        if (mStage == Stage::FRAGMENT) fail(in, field + " uses relative addressing, not allowed in fragment programs");
        if (s.type != CONSTANT) fail(in, field + " uses relative addressing on a register that is not a constant");
        // Masks off the flag bit; what remains picks x, y, z or w of the index register, so it
        // cannot exceed 3.
        if ((s.relative & 0x7FFF) > 3) fail(in, field + " has a bad index component");
        if (s.indexType != ATTRIBUTE && s.indexType != CONSTANT && s.indexType != TEMPORARY) {
            fail(in, field + " has an index register of type " + std::to_string(s.indexType) +
                         ", not an attribute, constant or temporary");
        }
        mUsesRelative = true;
        return s;
    }

    // Validates a read of `rows` consecutive registers and records them.
    void noteSource(const Instruction& in, const Source& s, int which, int rows) {
        const std::string field = "source " + std::to_string(which);
        if (s.isRelative()) {
            // The constant reached is known only when the shader runs. What can be checked now is
            // the register supplying the index, and recording it gets it declared.
            noteRead(in, s.indexType, s.index, field + " index register");
            return;  // the constant array covers every register a relative read can reach
        }
        for (int r = 0; r < rows; ++r) noteRead(in, s.type, s.index + static_cast<std::uint32_t>(r), field);
    }

    // index is 32 bits wide, so a row added to a 16-bit register number cannot wrap round to a
    // small, valid one. The cases that call fail() need no break because it never returns.
    void noteRead(const Instruction& in, std::uint8_t type, std::uint32_t index, const std::string& field) {
        const bool vertex = mStage == Stage::VERTEX;
        switch (type) {
            case ATTRIBUTE:
                if (!vertex) fail(in, field + " reads a vertex attribute in a fragment program");
                checkIndex(in, index, mLimits->attribute, field);
                mAttributes.insert(index);
                break;
            case CONSTANT:
                checkIndex(in, index, vertex ? mLimits->vertexConstant : mLimits->fragmentConstant, field);
                // The constants become one array that must reach the highest index used: reading
                // only vc9 gives a count of 10.
                mConstantCount = std::max(mConstantCount, index + 1);
                break;
            case TEMPORARY:
                checkIndex(in, index, mLimits->temporary, field);
                mTemporaries.insert(index);
                break;
            case VARYING:
                checkIndex(in, index, mLimits->varying, field);
                // Accepted in both stages. A varying that the vertex program reads back is
                // declared and zeroed by translate() just like a written one.
                mVaryingsRead.insert(index);
                break;
            case OUTPUT: fail(in, field + " reads an output register");
            case SAMPLER: fail(in, field + " reads a texture sampler outside a texture lookup");
            case DEPTH_OUTPUT: fail(in, field + " reads the depth output");
            default: fail(in, field + " has unknown register type " + std::to_string(type));
        }
    }

    // Above its low byte the sampler word is a row of 4-bit fields. 0x12100005 splits into filter
    // 1, mip 2, wrap 1 and zero for special, dimension and format, which gives a 2D lookup with
    // linear filtering and repeat wrapping.
    SamplerField readSampler(const Instruction& in, std::span<const std::uint8_t> b) {
        SamplerField f;
        f.index = readU16(b, 0);
        f.bias = static_cast<std::int8_t>(b[2]);
        if (b[3] != 0) fail(in, "sampler field byte 3 is not zero");
        const std::uint32_t word = readU32(b, 4);
        // The low byte is the register type, and 5 is SAMPLER.
        if ((word & 0xFF) != 5) fail(in, "bad sampler word " + std::to_string(word) + " (low byte must be 5)");
        const std::uint32_t format = (word >> 8) & 0xF;
        const std::uint32_t dimension = (word >> 12) & 0xF;
        const std::uint32_t special = (word >> 16) & 0xF;
        const std::uint32_t wrap = (word >> 20) & 0xF;
        const std::uint32_t mip = (word >> 24) & 0xF;
        const std::uint32_t filter = (word >> 28) & 0xF;
        checkIndex(in, f.index, mLimits->sampler, "sampler");
        if (format == 3) fail(in, "video textures are not supported on OpenGL ES 2.0");
        if (format > 3) fail(in, "bad texture format " + std::to_string(format));
        if (dimension == 2) fail(in, "3D textures are not supported on OpenGL ES 2.0");
        if (dimension > 2) fail(in, "bad texture dimension " + std::to_string(dimension));
        if (special > 7) fail(in, "bad special sampler flags " + std::to_string(special));
        if (wrap > 1) fail(in, "bad wrap mode " + std::to_string(wrap));
        if (mip > 2) fail(in, "bad mipmap mode " + std::to_string(mip));
        if (filter > 1) fail(in, "bad filter " + std::to_string(filter));
        f.state.index = f.index;
        // A plain cast, as for mipFilter below, so the enumerators must keep the bytecode's
        // numbers 0 to 2. The range checks above stop larger values.
        f.state.format = static_cast<TextureFormat>(format);
        f.state.dimension = dimension == 1 ? TextureDimension::CUBE : TextureDimension::TEXTURE_2D;
        f.state.specialFlags = static_cast<std::uint8_t>(special);
        f.state.wrap = wrap == 1 ? TextureWrap::REPEAT : TextureWrap::CLAMP;
        f.state.mipFilter = static_cast<MipFilter>(mip);
        f.state.filter = filter == 1 ? TextureFilter::LINEAR : TextureFilter::NEAREST;

        // GLES2 keeps sampling state per texture, so one unit can hold one state only.
        const auto [it, inserted] = mSamplers.emplace(f.index, f.state);
        // The bias is not part of the compared state, because it is written into each lookup. Two
        // lookups through fs0 may therefore differ in bias, but not in wrap mode or filter.
        if (!inserted && !(it->second == f.state)) {
            fail(in, "sampler fs" + std::to_string(f.index) +
                         " is used with different options in one program; OpenGL ES 2.0 keeps one state per texture");
        }
        return f;
    }

    // A view, not a copy: the caller's bytes must stay alive until read() has returned.
    std::span<const std::uint8_t> mBytes;
    Stage mStage;
    std::uint32_t mVersion = 1;
    const Limits* mLimits = &LIMITS[0];
    std::size_t mTokenIndex = 0;
    std::vector<Instruction> mInstructions;
    std::set<std::uint32_t> mAttributes;
    std::set<std::uint32_t> mTemporaries;
    std::set<std::uint32_t> mVaryingsWritten;
    std::set<std::uint32_t> mVaryingsRead;
    std::uint32_t mConstantCount = 0;
    bool mUsesRelative = false;
    bool mWritesOutput = false;
    std::map<std::uint32_t, SamplerState> mSamplers;
};

// Writes the body of main() for one decoded program.
class GlslWriter {
public:
    explicit GlslWriter(Stage stage) : mStage(stage) {}

    // Appends to mOut, so one writer serves one program. The instructions must come from a
    // ProgramReader that finished without throwing.
    std::string body(const std::vector<Instruction>& instructions) {
        for (const Instruction& in : instructions) write(in);
        return mOut;
    }

private:
    [[nodiscard]] std::string registerName(std::uint8_t type, std::uint32_t index) const {
        // Constants are elements of a uniform array and need brackets. The output is a single
        // variable without a number, and the other types get one variable per register.
        if (type == CONSTANT) return std::string(typeName(type, mStage)) + "[" + std::to_string(index) + "]";
        if (type == OUTPUT) return typeName(type, mStage);
        return typeName(type, mStage) + std::to_string(index);
    }

    // The register a source reads, row `row` of a matrix operand.
    [[nodiscard]] std::string sourceBase(const Source& s, std::uint32_t row = 0) const {
        // A matrix row moves to the next register: it is added to the register number here, and to
        // the constant offset for a relative operand below.
        if (!s.isRelative()) return registerName(s.type, s.index + row);
        // Clamped into the declared array: an index out of range reads an
        // edge register instead of undefined memory.
        std::string index = registerName(s.indexType, s.index) + "." + COMPONENTS[s.relative & 3];
        const std::uint32_t offset = s.offset + row;
        // The sum stays in floats, as the index register holds floats, and int() cuts it down at
        // the end. For va1.x with offset 4 the index text is "va1.x + 4.0"; an offset of 0 adds
        // nothing.
        if (offset != 0) index += " + " + floatLiteral(offset);
        return "vc[int(clamp(" + index + ", 0.0, " + floatLiteral(ShaderTranslator::RELATIVE_CONSTANT_COUNT - 1) +
               "))]";
    }

    // The source's swizzled components for the given lanes, as GLSL.
    [[nodiscard]] std::string lanes(const Source& s, const std::vector<std::uint32_t>& laneList,
                                    std::uint32_t row = 0) const {
        const std::string base = sourceBase(s, row);
        std::string letters;
        // One letter per requested lane, so the operand is as wide as the lanes being written. For
        // lanes 0 and 2, swizzle 0xE4 gives ".xz" and 0x00 gives ".xx".
        for (std::uint32_t lane : laneList) letters += COMPONENTS[s.component(lane)];
        return letters == "xyzw" ? base : base + "." + letters;
    }

    // Lanes come out in ascending order, so the letters of the destination and of the operands
    // line up: mask 0xA gives 1 and 3, that is y and w.
    static std::vector<std::uint32_t> maskLanes(std::uint32_t mask) {
        std::vector<std::uint32_t> result;
        for (std::uint32_t lane = 0; lane < 4; ++lane) {
            if (mask & (1u << lane)) result.push_back(lane);
        }
        return result;
    }

    static std::string vectorType(std::size_t n) { return n == 1 ? "float" : "vec" + std::to_string(n); }

    [[nodiscard]] std::string destName(const Dest& d, std::uint32_t mask) const {
        std::string name = registerName(d.type, d.index);
        if (mask == 0xF) return name;
        name += '.';
        for (std::uint32_t lane : maskLanes(mask)) name += COMPONENTS[lane];
        return name;
    }

    // Statements inside main() start four spaces in, and each open "if" adds four more.
    void line(const std::string& text) { mOut += std::string(4 * (mDepth + 1), ' ') + text + "\n"; }

    void assign(const Dest& d, std::uint32_t mask, const std::string& value) {
        if (mask == 0) return;  // e.g. m33 writing only w: nothing to do
        line(destName(d, mask) + " = " + value + ";");
    }

    // Selects the masked lanes of a full-width result (vecN with N = width).
    static std::string select(const std::string& value, std::uint32_t mask, std::uint32_t width) {
        // With width 3, full is 7: mask 7 returns the value unchanged and mask 5 appends ".xz". An
        // empty mask leaves a bare dot at the end, but assign() drops that statement.
        const std::uint32_t full = (1u << width) - 1;
        if (mask == full) return value;
        std::string letters;
        for (std::uint32_t lane : maskLanes(mask)) letters += COMPONENTS[lane];
        return value + "." + letters;
    }

    static std::string replaceAll(std::string text, std::string_view what, const std::string& with) {
        // The search resumes behind the inserted text, so a replacement that contained the pattern
        // would not be expanded again.
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
            text.replace(at, what.size(), with);
        }
        return text;
    }

    void write(const Instruction& in) {
        const OpInfo& op = *in.info;
        const std::uint32_t mask = in.dest.mask;
        const std::vector<std::uint32_t> masked = maskLanes(mask);
        static const std::vector<std::uint32_t> XYZ = {0, 1, 2};
        static const std::vector<std::uint32_t> XYZW = {0, 1, 2, 3};
        static const std::vector<std::uint32_t> X = {0};
        switch (op.kind) {
            case Kind::COMPONENTWISE: {
                // An add to vt0.y from va0 and vc2, both with swizzle 0xE4, turns "A + B" into "A
                // + vc[2].y", then "va0.y + vc[2].y", and is printed as "vt0.y = va0.y +
                // vc[2].y;".
                const bool scalar = masked.size() == 1;
                std::string expr = scalar ? op.scalarExpr : op.expr;
                // Substitute B before A: no source text contains a capital B.
                if (op.sources >= 2) expr = replaceAll(expr, "B", lanes(in.source2, masked));
                expr = replaceAll(expr, "A", lanes(in.source1, masked));
                // Can come last because operand text is all lower case and so never contains VEC.
                expr = replaceAll(expr, "VEC", vectorType(masked.size()));
                assign(in.dest, mask, expr);
                break;
            }
            case Kind::DOT3:
            case Kind::DOT4: {
                // The operands use the first three or all four swizzled lanes whatever the write
                // mask is; the mask only decides where the result goes.
                const auto& width = op.kind == Kind::DOT3 ? XYZ : XYZW;
                const std::string dot = "dot(" + lanes(in.source1, width) + ", " + lanes(in.source2, width) + ")";
                // A dot product is one float, and GLSL does not assign a float to several lanes.
                // Writing xyz therefore wraps it as vec3(dot(...)), which repeats the value in
                // each lane.
                assign(in.dest, mask, masked.size() == 1 ? dot : vectorType(masked.size()) + "(" + dot + ")");
                break;
            }
            case Kind::NORMALIZE:
                // The result has only x, y and z, so w is taken out of the mask and the
                // destination keeps its old w.
                assign(in.dest, mask & 7u, select("normalize(" + lanes(in.source1, XYZ) + ")", mask & 7u, 3));
                break;
            case Kind::CROSS:
                assign(in.dest, mask & 7u,
                       select("cross(" + lanes(in.source1, XYZ) + ", " + lanes(in.source2, XYZ) + ")", mask & 7u, 3));
                break;
            case Kind::MATRIX33:
            case Kind::MATRIX44:
            case Kind::MATRIX34: {
                // Lane r of the result is the dot product with row register r.
                const bool threeColumns = op.kind == Kind::MATRIX33;
                // m33 and m34 produce three lanes; a w in their mask is ignored, as for nrm and
                // crs.
                const std::uint32_t written = op.kind == Kind::MATRIX44 ? mask : (mask & 7u);
                const auto& width = threeColumns ? XYZ : XYZW;
                std::vector<std::string> dots;
                // The row number is the lane number, not a position in the list. Mask 0x6 takes
                // the dot products with rows 1 and 2 and writes them to y and z.
                for (std::uint32_t row : maskLanes(written)) {
                    dots.push_back("dot(" + lanes(in.source1, width) + ", " + lanes(in.source2, width, row) + ")");
                }
                // Reached by m33 or m34 with only w in the mask.
                if (dots.empty()) break;
                std::string value = dots.size() == 1 ? dots[0] : vectorType(dots.size()) + "(";
                if (dots.size() > 1) {
                    for (std::size_t i = 0; i < dots.size(); ++i) value += (i ? ", " : "") + dots[i];
                    value += ")";
                }
                // All rows go into one assignment, because the destination may also be a source.
                // GLSL evaluates the whole right side before storing, whereas one statement per
                // row would let later rows read lanes already overwritten.
                assign(in.dest, written, value);
                break;
            }
            case Kind::TEXTURE: {
                // A cube lookup takes a three-part direction, a 2D lookup two coordinates; this
                // also has to match the sampler type that translate() declares.
                const bool cube = in.sampler.state.dimension == TextureDimension::CUBE;
                std::string lookup = std::string(cube ? "textureCube(" : "texture2D(") +
                                     ShaderTranslator::samplerName(in.sampler.index) + ", " +
                                     lanes(in.source1, cube ? XYZ : std::vector<std::uint32_t>{0, 1});
                // The field holds eighths, so a byte of -4 prints ", -0.5". GLSL ES allows this
                // argument only in fragment shaders, which holds here because the table marks tex
                // as fragment-only.
                if (in.sampler.bias != 0) lookup += ", " + floatLiteral(in.sampler.bias / 8.0);
                lookup += ")";
                assign(in.dest, mask, select(lookup, mask, 4));
                break;
            }
            case Kind::KILL:
                // Only the first swizzled lane is tested, and a value of exactly zero keeps the
                // fragment.
                line("if (" + lanes(in.source1, X) + " < 0.0) discard;");
                break;
            case Kind::IF:
                // Compares a single lane of each source, since GLSL needs one bool here. The brace
                // stays open until the matching "eif".
                line("if (" + lanes(in.source1, X) + " " + op.expr + " " + lanes(in.source2, X) + ") {");
                ++mDepth;
                break;
            case Kind::ELSE:
                // Steps out to print the brace line, then back in for the new branch. The reader's
                // pairing checks keep mDepth from falling below zero, which would give line() a
                // wrong indent count.
                --mDepth;
                line("} else {");
                ++mDepth;
                break;
            case Kind::END_IF:
                --mDepth;
                line("}");
                break;
            case Kind::UNSUPPORTED: break;  // rejected while reading
        }
    }

    Stage mStage;
    std::string mOut;
    int mDepth = 0;
};

// Starting at zero matters because GLSL leaves uninitialised locals undefined, and a program may
// read a register before writing it or write only some of its lanes.
void declareTemporaries(std::string& out, const char* prefix, const std::set<std::uint32_t>& temporaries) {
    for (std::uint32_t t : temporaries) out += "    vec4 " + std::string(prefix) + std::to_string(t) + " = vec4(0.0);\n";
}

}  // namespace

// Names the attribute in its declaration, while the body gets its name from registerName. Both
// must give the same text.
std::string ShaderTranslator::attributeName(std::uint32_t index) { return "va" + std::to_string(index); }

std::string ShaderTranslator::samplerName(std::uint32_t index) { return "fs" + std::to_string(index); }

// Both programs are read before any GLSL is written, so a GpuError leaves no partial result. If
// both are faulty, the vertex program's error is the one reported.
TranslatedProgram ShaderTranslator::translate(std::span<const std::uint8_t> vertexBytecode,
                                              std::span<const std::uint8_t> fragmentBytecode) {
    ProgramReader vertex(vertexBytecode, Stage::VERTEX);
    vertex.read();
    ProgramReader fragment(fragmentBytecode, Stage::FRAGMENT);
    fragment.read();

    TranslatedProgram result;
    ShaderLayout& layout = result.layout;
    // The sets and the sampler map iterate in ascending order without duplicates, so the lists in
    // the layout are sorted by register number.
    layout.attributes.assign(vertex.attributes().begin(), vertex.attributes().end());
    layout.usesRelativeAddressing = vertex.usesRelative();
    layout.vertexConstantCount = vertex.constantCount();
    if (layout.usesRelativeAddressing) {
        // The clamp printed for relative reads goes up to RELATIVE_CONSTANT_COUNT - 1, so the
        // array must be at least that long. A higher direct index still makes it longer.
        layout.vertexConstantCount = std::max(layout.vertexConstantCount, RELATIVE_CONSTANT_COUNT);
    }
    layout.fragmentConstantCount = fragment.constantCount();
    for (const auto& [index, state] : fragment.samplers()) layout.samplers.push_back(state);
    // A varying read by the fragment shader has to be declared in the vertex shader too, or
    // linking fails. If the vertex program writes v0 and the fragment program reads v0 and v1,
    // both shaders declare both.
    std::set<std::uint32_t> varyings = vertex.varyingsWritten();
    varyings.insert(vertex.varyingsRead().begin(), vertex.varyingsRead().end());
    varyings.insert(fragment.varyingsRead().begin(), fragment.varyingsRead().end());
    layout.varyings.assign(varyings.begin(), varyings.end());
    layout.vertexTemporaries.assign(vertex.temporaries().begin(), vertex.temporaries().end());
    layout.fragmentTemporaries.assign(fragment.temporaries().begin(), fragment.temporaries().end());

    std::string varyingDeclarations;
    for (std::uint32_t v : layout.varyings) varyingDeclarations += "varying vec4 v" + std::to_string(v) + ";\n";

    std::string& vs = result.vertexShader;
    // The version directive must come before everything else in the shader, and without it the
    // driver has no need to see an error, as 100 is the default.
    vs = "#version 100\nprecision highp float;\n";
    for (std::uint32_t a : layout.attributes) vs += "attribute vec4 " + attributeName(a) + ";\n";
    // GLSL ES does not allow arrays of length zero, so a program without constants gets no
    // declaration.
    if (layout.vertexConstantCount > 0) {
        vs += "uniform vec4 vc[" + std::to_string(layout.vertexConstantCount) + "];\n";
    }
    vs += "uniform float " + std::string(Y_FLIP_UNIFORM) + ";\n";
    vs += varyingDeclarations;
    vs += "void main() {\n    vec4 op = vec4(0.0);\n";
    declareTemporaries(vs, "vt", vertex.temporaries());
    // Goes before the body so that a varying the vertex program never writes, or writes in part,
    // reaches the fragment shader as zero rather than undefined. After the body it would wipe the
    // results.
    for (std::uint32_t v : layout.varyings) vs += "    v" + std::to_string(v) + " = vec4(0.0);\n";
    vs += GlslWriter(Stage::VERTEX).body(vertex.instructions());
    // op is a local variable so that the body can write it lane by lane; the flip factor is
    // applied once, to the final y.
    vs += "    gl_Position = vec4(op.x, op.y * " + std::string(Y_FLIP_UNIFORM) + ", op.z, op.w);\n}\n";

    std::string& fs = result.fragmentShader;
    // Fragment shaders have no default float precision in GLSL ES, and highp is optional there, so
    // the macro decides. The vertex shader can ask for highp directly, as it is required in that
    // stage.
    fs = "#version 100\n#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n";
    if (layout.fragmentConstantCount > 0) {
        fs += "uniform vec4 fc[" + std::to_string(layout.fragmentConstantCount) + "];\n";
    }
    for (const SamplerState& s : layout.samplers) {
        fs += std::string("uniform ") + (s.dimension == TextureDimension::CUBE ? "samplerCube " : "sampler2D ") +
              samplerName(s.index) + ";\n";
    }
    fs += varyingDeclarations;
    fs += "void main() {\n    vec4 oc = vec4(0.0);\n";
    declareTemporaries(fs, "ft", fragment.temporaries());
    fs += GlslWriter(Stage::FRAGMENT).body(fragment.instructions());
    // Colours are limited to 0 to 1 in the shader itself, after the body has finished with oc.
    fs += "    gl_FragColor = clamp(oc, 0.0, 1.0);\n}\n";
    return result;
}

}  // namespace platform
