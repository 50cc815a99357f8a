#pragma once

#include <cstdint>
#include <string>

namespace shader_assembler {

// One row of the assembler's opcode table: the mnemonic, the opcode value
// written into the bytecode, how many operands the text must give and the
// OP_* flags of ShaderAssembler.
class OpCode {
public:
    OpCode(std::string name, std::uint32_t emitCode, std::uint32_t numRegister, std::uint32_t flags);

    [[nodiscard]] const std::string& name() const { return mName; }
    [[nodiscard]] std::uint32_t emitCode() const { return mEmitCode; }
    [[nodiscard]] std::uint32_t numRegister() const { return mNumRegister; }
    [[nodiscard]] std::uint32_t flags() const { return mFlags; }

    // Text form used by the debug log:
    // [OpCode name="mov", numRegister=2, emitCode=0, flags=0]
    [[nodiscard]] std::string toString() const;

private:
    std::string mName;
    std::uint32_t mEmitCode;
    std::uint32_t mNumRegister;
    std::uint32_t mFlags;
};

}  // namespace shader_assembler
