/*
 * Builds a bounded, printable excerpt of arbitrary bytes. Each pass of the loop takes one valid
 * UTF-8 sequence or one stray byte, works out how wide it will show, and writes it only if it
 * still fits.
 */
#include "platform/TextExcerpt.h"

#include <array>

namespace platform {

namespace {

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence starting at text[i], or 0.
std::size_t sequenceLength(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;  // the second byte's range, narrowed to refuse
    unsigned char high = 0xBF; // overlong forms, surrogates and code points above U+10FFFF
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length is checked first, since at(1) would otherwise read past the end of a sequence cut
    // short.
    if (i + length > text.size() || at(1) < low || at(1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (!continuation(at(k))) return 0;
    return length;
}

void appendEscaped(std::string& out, std::string_view bytes) {
    constexpr std::array<char, 16> HEX = {'0', '1', '2', '3', '4', '5', '6', '7',
                                          '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += "\\x";
        out += HEX[byte >> 4];
        out += HEX[byte & 0xF];
    }
}

}  // namespace

std::string TextExcerpt::of(std::string_view text) {
    std::string out;
    std::size_t shown = 0;  // characters written
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = sequenceLength(text, i);
        const auto lead = static_cast<unsigned char>(text[i]);
        // U+0080 to U+009F are encoded as C2 80 to C2 9F.
        const bool c1Control = length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        const bool escaped = length == 0 || lead < 0x20 || lead == 0x7F || c1Control;
        const std::size_t taken = length == 0 ? 1 : length;
        // An escape shows four characters per byte, so a two-byte control counts 8; a valid
        // multi-byte character counts 1.
        const std::size_t width = escaped ? 4 * taken : text[i] == '\\' ? 2 : 1;
        // Tested before writing, so no escape or character is split.
        if (shown + width > MAX_CHARACTERS) break;
        if (escaped) {
            appendEscaped(out, text.substr(i, taken));
        } else if (text[i] == '\\') {
            out += "\\\\";
        } else {
            out.append(text.substr(i, taken));
        }
        shown += width;
        i += taken;
    }
    // Bytes are left only after the break: 60 letters come back whole, 61 give 60 and "... (61
    // bytes)".
    if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace platform
