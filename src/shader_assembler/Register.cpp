/*
 * Builds one register row, moving both names in, and formats it for the trace; range is printed as
 * the largest index allowed, not as a count of registers.
 */
#include "shader_assembler/Register.h"

#include <utility>

namespace shader_assembler {

Register::Register(std::string name, std::string longName, std::uint32_t emitCode, std::uint32_t range,
                   std::uint32_t flags)
    : mName(std::move(name)),
      mLongName(std::move(longName)),
      mEmitCode(emitCode),
      mRange(range),
      mFlags(flags) {}

std::string Register::toString() const {
    return "[Register name=\"" + mName + "\", longName=\"" + mLongName +
           "\", emitCode=" + std::to_string(mEmitCode) + ", range=" + std::to_string(mRange) +
           ", flags=" + std::to_string(mFlags) + "]";
}

}  // namespace shader_assembler
