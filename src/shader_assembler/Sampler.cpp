/*
 * Builds one sampler option row and formats it as text, with the shift and the value in decimal.
 */
#include "shader_assembler/Sampler.h"

#include <utility>

namespace shader_assembler {

Sampler::Sampler(std::string name, std::uint32_t flag, std::uint32_t mask)
    : mName(std::move(name)), mFlag(flag), mMask(mask) {}

std::string Sampler::toString() const {
    return "[Sampler name=\"" + mName + "\", flag=\"" + std::to_string(mFlag) +
           "\", mask=" + std::to_string(mMask) + "]";
}

}  // namespace shader_assembler
