#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The one reader of JSON text from outside the program (level documents,
// solutions, the local store). Nesting deeper than MAX_DEPTH is refused before
// anything is built: writing or comparing such a value recurses once per
// level, and a few hundred kilobytes of '[' would overflow the stack.
class JsonText {
public:
    JsonText() = delete;

    // Far above any document we write (levels nest 3 deep, the store 4).
    static constexpr int MAX_DEPTH = 256;
    // The longest text an excerpt quotes, in bytes.
    static constexpr std::size_t EXCERPT_LENGTH = 40;

    // The parsed value. PlatformError "<label> is not valid JSON: <reason>"
    // or "<label> nests deeper than 256 levels (at offset <n>)".
    [[nodiscard]] static nlohmann::json parse(std::string_view text, std::string_view label = "document");

    // The byte offset where the nesting first passes MAX_DEPTH, or npos. Only
    // brackets outside strings count; the text need not be valid JSON.
    [[nodiscard]] static std::size_t tooDeepAt(std::string_view text);

    // A short, bounded description of a value for error messages: a string
    // quoted (cut at EXCERPT_LENGTH bytes), a number, or the kind and size of
    // a list or object. Never walks into the value, so any depth is safe.
    [[nodiscard]] static std::string excerpt(const nlohmann::json& value);
};

}  // namespace platform
