#pragma once

#include <cstdint>
#include <string>

namespace shader_assembler {

// One sampler option of a texture lookup ("linear", "repeat", ...): the bit
// position of its 4-bit field in the sampler word and the value it puts there.
class Sampler {
public:
    Sampler(std::string name, std::uint32_t flag, std::uint32_t mask);

    [[nodiscard]] const std::string& name() const { return mName; }
    [[nodiscard]] std::uint32_t flag() const { return mFlag; }
    [[nodiscard]] std::uint32_t mask() const { return mMask; }

    // [Sampler name="linear", flag="28", mask=1]
    [[nodiscard]] std::string toString() const;

private:
    std::string mName;
    std::uint32_t mFlag;
    std::uint32_t mMask;
};

}  // namespace shader_assembler
