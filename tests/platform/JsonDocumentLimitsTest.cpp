// What the JSON reader refuses and how errors quote values: the limits that
// keep hostile documents from overflowing the stack or flooding a message.
#include "platform/JsonDocument.h"
#include "platform/JsonValue.h"
#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::JsonDocument;

// Builds balanced text with nothing in the middle: nested(2, '[', ']') is "[[]]".
std::string nested(int depth, char open, char close) {
    return std::string(static_cast<std::size_t>(depth), open) + std::string(static_cast<std::size_t>(depth), close);
}

TEST(JsonDocumentLimits, NestingBeyondTheLimitIsRefusedBeforeParsing) {
    struct Case { const char* label; std::string text; bool refused; };
    // The cases are built from the constant, with one exactly at the limit and one a single level
    // past it, so an off-by-one in either direction fails.
    const int limit = JsonDocument::MAX_DEPTH;
    const Case cases[] = {
        {"lists at the limit", nested(limit, '[', ']'), false},
        {"lists one past the limit", nested(limit + 1, '[', ']'), true},
        {"100000 lists", nested(100000, '[', ']'), true},
        {"objects past the limit", [&] {
             std::string t;
             // Runs limit + 1 times because of the <=, which opens one object more than allowed;
             // the same number of closing braces follows the innermost 1.
             for (int i = 0; i <= limit; ++i) t += R"({"a":)";
             return t + "1" + std::string(static_cast<std::size_t>(limit) + 1, '}');
         }(), true},
        {"brackets inside strings do not count", "[\"" + std::string(100000, '[') + "\\\"[\"]", false},
        {"unclosed, truncated deep text", std::string(300, '['), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case takes one of two paths: returning is right only if it was not to be refused,
        // throwing only if it was.
        try {
            const JsonDocument document = JsonDocument::parse(c.text);
            EXPECT_FALSE(c.refused);
            EXPECT_TRUE(document.root().isArray() || document.root().isObject());
        } catch (const platform::PlatformError& e) {
            EXPECT_TRUE(c.refused) << e.what();
            // rfind() with position 0 matches at the start only. The wording also shows that the
            // depth check came first: the 300 unclosed brackets are refused for their depth, not
            // for being cut off. The 256 is written out here, so changing MAX_DEPTH means changing
            // this text.
            EXPECT_EQ(std::string(e.what()).rfind("nests deeper than 256 levels (at offset ", 0), 0U) << e.what();
        }
    }
}

TEST(JsonDocumentLimits, InvalidTextGivesABoundedError) {
    const std::string text = "[\"" + std::string(100000, 'x');  // an unterminated string
    try {
        (void)JsonDocument::parse(text);
        // Reached only if parse() accepts the text; without it a missing exception would let the
        // test pass unnoticed.
        ADD_FAILURE() << "not refused";
    } catch (const platform::PlatformError& e) {
        EXPECT_LT(std::string(e.what()).size(), 300U) << e.what();
    }
}

// The parser quotes the text it read last; an error quotes it as an excerpt
// (TextExcerpt): cut, each control byte and byte of invalid UTF-8 as \xNN,
// so the message is valid UTF-8 with no control byte, safe to print.
TEST(JsonDocumentLimits, ParserReasonsQuoteTheTextAsAnExcerpt) {
    struct Case { const char* label; std::string text; std::string quoted; };
    // In the second case \xC3 announces a two-byte character but "(" cannot continue it, so just
    // the \xC3 is written as an escape and the "(" stays readable.
    const Case cases[] = {
        {"invalid UTF-8 in a string", "{\"a\":\"\xff\xfe", "last read: '\"\\xFF"},
        {"invalid UTF-8 in a key", "{\"\xc3\x28\": 1}", "last read: '\"\\xC3('"},
        {"a DEL byte", "\x7f", "last read: '\\x7F'"},
        {"an escape byte in a string", "[\"\x1b[31m\"]", "\"<U+001B>'"},
        {"a number out of range", "[1e400]", "number overflow parsing '1e400'"},
        {"100,000 digits out of range", "[1" + std::string(100000, '0') + "e400]", "parsing '100000000"},
        {"an unterminated string", "[\"" + std::string(100000, 'x'), "last read: '\"xxxxxxxx"},
        {"no quote of the text", R"({"a" 1})", "expected ':'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            (void)JsonDocument::parse(c.text);
            ADD_FAILURE() << "not refused";
        } catch (const platform::PlatformError& e) {
            const std::string message = e.what();
            // Searches for a piece of the message, as the reason and position around the quote
            // differ from case to case.
            EXPECT_NE(message.find(c.quoted), std::string::npos) << message;
            EXPECT_LT(message.size(), 300U) << message;
            // Puts the message into a document as a string; dump() throws on invalid UTF-8 and so
            // serves as the check.
            EXPECT_NO_THROW((void)JsonDocument(message).dump()) << "not UTF-8: " << message;
            for (const char byte : message) {
                // Where char is signed, a byte of a multi-byte character is negative and would
                // fail the >= 0x20 test without this cast.
                const auto value = static_cast<unsigned char>(byte);
                EXPECT_TRUE(value >= 0x20 && value != 0x7F) << "control byte " << static_cast<int>(value);
            }
        }
    }
}

TEST(JsonDocumentLimits, ExcerptsAreShortForAnyValue) {
    struct Case { const char* label; std::string json; std::string expected; };
    // Strings are cut after at most 40 bytes and never inside a character. The 43-byte one is 39
    // letters and two 2-byte characters; byte 40 would split the first of these, so only the 39
    // letters remain. Lists and objects give just their own number of entries, which is why the
    // deepest list has 1 value.
    const Case cases[] = {
        {"short string", R"("Mirror")", "\"Mirror\""},
        {"long string", "\"" + std::string(5000, 'a') + "\"", "\"" + std::string(40, 'a') + "\"... (5000 bytes)"},
        {"long string cut on a character", "\"" + std::string(39, 'a') + "\xc3\xa9\xc3\xa9\"",
         "\"" + std::string(39, 'a') + "\"... (43 bytes)"},
        {"number", "2.5", "2.5"},
        {"null", "null", "null"},
        {"deepest list", nested(JsonDocument::MAX_DEPTH, '[', ']'), "a list of 1 value"},
        {"object", R"({"a": 1, "b": [2]})", "an object of 2 keys"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The parsed document is a temporary that lives to the end of this full expression, long
        // enough for root() and excerpt() to use it.
        EXPECT_EQ(JsonDocument::parse(c.json).root().excerpt(), c.expected);
    }
    // A value that belongs to no document can be quoted too, and reads as null.
    EXPECT_EQ(platform::JsonValue().excerpt(), "null");
}

}  // namespace
