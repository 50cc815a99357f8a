/*
 * Builds one opcode row, moving the name in, and formats it as a single line of text, with the
 * numbers in decimal, for the assembler's trace output.
 */
#include "shader_assembler/OpCode.h"

#include <utility>

namespace shader_assembler {

OpCode::OpCode(std::string name, std::uint32_t emitCode, std::uint32_t numRegister, std::uint32_t flags)
    : mName(std::move(name)), mEmitCode(emitCode), mNumRegister(numRegister), mFlags(flags) {}

std::string OpCode::toString() const {
    return "[OpCode name=\"" + mName + "\", numRegister=" + std::to_string(mNumRegister) +
           ", emitCode=" + std::to_string(mEmitCode) + ", flags=" + std::to_string(mFlags) + "]";
}

}  // namespace shader_assembler
