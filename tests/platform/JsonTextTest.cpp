/*
 * Checks how JSON text is turned into values and how its failures are worded. Depth is measured on
 * the raw text before parsing, a parse error comes back as a message of bounded length, and the
 * excerpt of a value stays short whatever its size. The second argument of parse is the name its
 * messages begin with.
 */
#include "platform/JsonText.h"

#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::JsonText;

// Nothing is put between the brackets: nested(2, '[', ']') gives "[[]]". Objects need a key at
// each level, so their case below builds its own text.
std::string nested(int depth, char open, char close) {
    return std::string(static_cast<std::size_t>(depth), open) + std::string(static_cast<std::size_t>(depth), close);
}

TEST(JsonText, NestingBeyondTheLimitIsRefusedBeforeParsing) {
    struct Case { const char* label; std::string text; bool refused; };
    const int limit = JsonText::MAX_DEPTH;
    const Case cases[] = {
        {"lists at the limit", nested(limit, '[', ']'), false},
        {"lists one past the limit", nested(limit + 1, '[', ']'), true},
        {"100000 lists", nested(100000, '[', ']'), true},
        {"objects past the limit", [&] {
             // The loop runs limit + 1 times, one level too many, and the closing braces must
             // match that count.
             std::string t;
             for (int i = 0; i <= limit; ++i) t += R"({"a":)";
             return t + "1" + std::string(static_cast<std::size_t>(limit) + 1, '}');
         }(), true},
        {"brackets inside strings do not count", "[\"" + std::string(100000, '[') + "\\\"[\"]", false},
        {"unclosed, truncated deep text", std::string(300, '['), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The scan gives npos for text within the limit, so it has to agree with what parse does
        // below.
        EXPECT_EQ(JsonText::tooDeepAt(c.text) != std::string::npos, c.refused);
        if (c.refused) {
            try {
                (void)JsonText::parse(c.text, "the level");
                ADD_FAILURE() << "not refused";
            } catch (const platform::PlatformError& e) {
                EXPECT_NE(std::string(e.what()).find("the level nests deeper than 256 levels"), std::string::npos)
                    << e.what();
            }
        } else {
            EXPECT_NO_THROW((void)JsonText::parse(c.text));
        }
    }
}

TEST(JsonText, InvalidTextGivesABoundedError) {
    const std::string text = "[\"" + std::string(100000, 'x');  // an unterminated string
    try {
        (void)JsonText::parse(text, "the save");
        ADD_FAILURE() << "not refused";
    } catch (const platform::PlatformError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("the save is not valid JSON: ", 0), 0U) << message;
        // The input is over 100000 bytes long, so a message this short cannot be quoting all of
        // it.
        EXPECT_LT(message.size(), 400U);
    }
}

TEST(JsonText, ExcerptsAreShortForAnyValue) {
    nlohmann::json deep = nlohmann::json::array();
    // Moving the value into each new list avoids copying the whole depth again on every turn.
    for (int i = 0; i < 100000; ++i) deep = nlohmann::json::array({std::move(deep)});
    struct Case { const char* label; nlohmann::json value; std::string expected; };
    const Case cases[] = {
        {"short string", "Mirror", "\"Mirror\""},
        {"long string", std::string(5000, 'a'), "\"" + std::string(40, 'a') + "\"... (5000 bytes)"},
        {"invalid UTF-8", std::string("a\xff"), "\"a\xef\xbf\xbd\""},
        {"number", 2.5, "2.5"},
        {"null", nullptr, "null"},
        {"deep list", std::move(deep), "a list of 1 value"},
        {"object", nlohmann::json{{"a", 1}, {"b", 2}}, "an object of 2 keys"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A string of 5000 bytes is cut to its first 40 with the full size added. The byte ff is
        // not valid UTF-8 and comes out as U+FFFD, the bytes ef bf bd.
        EXPECT_EQ(JsonText::excerpt(c.value), c.expected);
    }
}

}  // namespace
