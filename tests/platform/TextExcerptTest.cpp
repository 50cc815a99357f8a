/*
 * Checks the one-line excerpt made of arbitrary bytes: a table pairs each input with the exact
 * text expected. Control bytes and bytes that are not valid UTF-8 come out as \xNN, and text of
 * more than 60 characters is cut and followed by its full length in bytes.
 */
#include "platform/TextExcerpt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::TextExcerpt;

TEST(TextExcerpt, ShowsEveryByteOnOneLineAndCutsLongText) {
    struct Case {
        const char* name;
        // A std::string, because an input may hold a NUL byte, at which a C string would end.
        std::string text;
        std::string expected;
    };
    // The limit counts characters of output, while the length in brackets counts bytes of input:
    // 59 letters and "éé" are 61 characters but 63 bytes. A backslash is doubled so that a literal
    // \x00 in the text cannot be taken for an escaped NUL.
    const std::string sixty(60, 'a');
    const Case cases[] = {
        {"plain text", "press", "press"},
        {"empty", "", ""},
        {"a NUL byte", std::string("a\0b", 3), "a\\x00b"},
        {"line breaks, tab and escape", "a\nb\r\t\x1b\x7f", "a\\x0Ab\\x0D\\x09\\x1B\\x7F"},
        {"a backslash", "a\\x00", "a\\\\x00"},
        {"UTF-8 kept", "été Привет", "été Привет"},
        {"a C1 control", "a\xc2\x85z", "a\\xC2\\x85z"},
        {"bytes that are no UTF-8", "a\xff\xc3(\xe2\x82", "a\\xFF\\xC3(\\xE2\\x82"},
        {"an overlong slash", "\xc0\xaf", "\\xC0\\xAF"},
        {"a surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"exactly 60 characters", sixty, sixty},
        {"61 characters", sixty + "b", sixty + "... (61 bytes)"},
        {"10 MB", std::string(10 * 1024 * 1024, 'a'), sixty + "... (10485760 bytes)"},
        // Cut on a character boundary: 59 characters, then no room for a
        // four-character escape or a two-byte letter cut in half.
        {"an escape past the end", std::string(59, 'a') + '\0', std::string(59, 'a') + "... (60 bytes)"},
        {"a letter at the end", std::string(59, 'a') + "éé", std::string(59, 'a') + "é... (63 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextExcerpt::of(c.text), c.expected);
    }
}

}  // namespace
