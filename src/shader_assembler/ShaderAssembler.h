#pragma once

#include "shader_assembler/OpCode.h"
#include "shader_assembler/Register.h"
#include "shader_assembler/Sampler.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace shader_assembler {

// Turns shader assembly text into shader bytecode, one vertex or fragment
// program per call.
//
// Bytecode: a 7-byte header (0xA0, version as u32, 0xA1, program type 0 vertex
// or 1 fragment), then one 24-byte token per instruction: opcode (u32),
// destination (u16 index, write mask, type), two 8-byte source fields (u16
// index, offset, swizzle, type, index type, u16 relative word), the second
// replaced by a sampler field for texture lookups. Little-endian throughout.
//
// Errors in the text never throw: error() holds the message with the failing
// line appended, the returned buffer is empty, and the message also goes to
// the debug log (see setTraceSink). Unknown opcodes are skipped with a warning.
//
// Numbers in the text are read saturating at 2^32 - 1, compared with the
// register ranges as read and written as their low 16 bits, so no input, however
// long or strange, overflows or reads outside the line.
class ShaderAssembler {
public:
    // Receives every line of the assembler's debug log (errors, warnings and,
    // when switched on, the debug and verbose traces).
    using TraceSink = std::function<void(const std::string&)>;

    static constexpr std::uint32_t MAX_OPCODES = 2048;
    static constexpr std::string_view FRAGMENT = "fragment";
    static constexpr std::string_view VERTEX = "vertex";

    static constexpr std::uint32_t SAMPLER_TYPE_SHIFT = 8;
    static constexpr std::uint32_t SAMPLER_DIM_SHIFT = 12;
    static constexpr std::uint32_t SAMPLER_SPECIAL_SHIFT = 16;
    static constexpr std::uint32_t SAMPLER_REPEAT_SHIFT = 20;
    static constexpr std::uint32_t SAMPLER_MIPMAP_SHIFT = 24;
    static constexpr std::uint32_t SAMPLER_FILTER_SHIFT = 28;

    static constexpr std::uint32_t REG_WRITE = 1;
    static constexpr std::uint32_t REG_READ = 2;
    static constexpr std::uint32_t REG_FRAG = 32;
    static constexpr std::uint32_t REG_VERT = 64;

    static constexpr std::uint32_t OP_SCALAR = 1;
    static constexpr std::uint32_t OP_SPECIAL_TEX = 8;
    static constexpr std::uint32_t OP_SPECIAL_MATRIX = 16;
    static constexpr std::uint32_t OP_FRAG_ONLY = 32;
    static constexpr std::uint32_t OP_VERT_ONLY = 64;
    static constexpr std::uint32_t OP_NO_DEST = 128;
    static constexpr std::uint32_t OP_VERSION2 = 256;
    static constexpr std::uint32_t OP_INCNEST = 512;
    static constexpr std::uint32_t OP_DECNEST = 1024;

    explicit ShaderAssembler(bool debugging = false);

    // Assembles one program. mode is FRAGMENT or VERTEX; with ignoreLimits
    // every register accepts indices up to 1024. Returns the bytecode (empty
    // when error() is not empty); bytecode() keeps it until the next call.
    std::vector<std::uint8_t> assemble(std::string_view mode, std::string_view source,
                                       std::uint32_t version = 1, bool ignoreLimits = false);

    [[nodiscard]] const std::string& error() const { return _error; }
    [[nodiscard]] const std::vector<std::uint8_t>& bytecode() const { return _bytecode; }

    // Sets where the debug log goes for every assembler; an empty function
    // restores the default, which writes each message as a line to stderr.
    static void setTraceSink(TraceSink sink);

    // Logs the steps of every instruction and the time taken.
    bool verbose = false;

private:
    static void init();
    static void initregmap(std::uint32_t version, bool ignoreLimits);
    static void trace(const std::string& message);

    static inline bool initialized = false;
    static std::map<std::string, OpCode, std::less<>> OPMAP;
    static std::map<std::string, Sampler, std::less<>> SAMPLEMAP;
    // Rebuilt by every assemble() for that call's version and limits.
    static std::map<std::string, Register, std::less<>> REGMAP;

    std::vector<std::uint8_t> _bytecode;
    std::string _error;
    bool debugEnabled;  // logs every table row looked up and the bytecode made
};

}  // namespace shader_assembler
