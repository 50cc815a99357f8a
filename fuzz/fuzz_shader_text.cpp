// Shader assembly text: the first byte picks the program type and limits.
#include "shader_assembler/ShaderAssembler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static shader_assembler::ShaderAssembler assembler;
    const std::uint8_t options = data[0];
    const std::string_view mode =
        (options & 1) != 0 ? shader_assembler::ShaderAssembler::FRAGMENT : shader_assembler::ShaderAssembler::VERTEX;
    const std::uint32_t version = (options & 2) != 0 ? 2 : 1;
    const bool ignoreLimits = (options & 4) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto bytecode = assembler.assemble(mode, text, version, ignoreLimits);
    // Either bytecode or an error, never both nor neither.
    if (bytecode.empty() == assembler.error().empty()) std::abort();
    return 0;
}
