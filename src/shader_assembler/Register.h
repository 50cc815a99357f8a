#pragma once

#include <cstdint>
#include <string>

namespace shader_assembler {

// One row of the assembler's register table: the canonical two-letter name,
// a readable long name, the register type code of the bytecode, the largest
// index allowed under the current version and limits, and REG_* flags.
class Register {
public:
    Register(std::string name, std::string longName, std::uint32_t emitCode, std::uint32_t range,
             std::uint32_t flags);

    [[nodiscard]] const std::string& name() const { return mName; }
    [[nodiscard]] const std::string& longName() const { return mLongName; }
    [[nodiscard]] std::uint32_t emitCode() const { return mEmitCode; }
    [[nodiscard]] std::uint32_t range() const { return mRange; }
    [[nodiscard]] std::uint32_t flags() const { return mFlags; }

    // [Register name="va", longName="vertex attribute", emitCode=0, range=7, flags=66]
    [[nodiscard]] std::string toString() const;

private:
    std::string mName;
    std::string mLongName;
    std::uint32_t mEmitCode;
    std::uint32_t mRange;
    std::uint32_t mFlags;
};

}  // namespace shader_assembler
