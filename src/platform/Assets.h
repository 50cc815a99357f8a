#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Files compiled into the program (see lumiva_embed in cmake/Embed.cmake),
// looked up by the name they were embedded under. The bytes are static data:
// spans stay valid for the whole run.
class Assets {
public:
    using Bytes = std::span<const std::uint8_t>;

    Assets() = delete;

    // The bytes of an embedded file; PlatformError "Embedded asset not found:
    // <name>" when there is none.
    [[nodiscard]] static Bytes get(std::string_view name);
    // The bytes, or nothing when no file has that name.
    [[nodiscard]] static std::optional<Bytes> find(std::string_view name);
    [[nodiscard]] static bool has(std::string_view name);
    // The bytes as text (UTF-8 as stored, no conversion).
    [[nodiscard]] static std::string text(std::string_view name);
    // Every embedded name, sorted.
    [[nodiscard]] static std::vector<std::string> names();

    // Registers static bytes under a name; called by the generated code at
    // start-up. A second registration of the same name is ignored (the same
    // file linked twice) and returns false.
    static bool add(std::string_view name, Bytes bytes);
};

}  // namespace platform
