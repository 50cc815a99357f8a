#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Outside text (a field of a file, a command-line value) as an error message
// quotes it: bounded, on one line and safe to print. Each control character
// (bytes 0x00-0x1F and 0x7F, and U+0080-U+009F) and each byte that is not
// part of valid UTF-8 is written as \xNN, a backslash as \\, so a NUL byte
// neither cuts the message short nor an escape sequence reaches the
// terminal. Text longer than MAX_CHARACTERS characters (an escape counting
// as the four it shows) is cut there, on a character boundary, and ends
// with "... (N bytes)", N being the whole text's length.
class TextExcerpt {
public:
    static constexpr std::size_t MAX_CHARACTERS = 60;

    TextExcerpt() = delete;

    [[nodiscard]] static std::string of(std::string_view text);
};

}  // namespace platform
