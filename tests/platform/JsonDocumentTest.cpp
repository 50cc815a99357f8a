#include "platform/JsonDocument.h"

#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::JsonDocument;
using platform::JsonValue;

TEST(JsonDocument, TruthTestOfEveryKindOfValue) {
    const JsonDocument document = JsonDocument::parse(
        R"({"f": false, "t": true, "zero": 0, "negZero": -0.0, "one": 1, "half": 0.5, "empty": "", "text": "0",
            "null": null, "list": [], "object": {}})");
    const JsonValue root = document.root();
    struct Case { const char* key; bool truthy; };
    constexpr Case kCases[] = {{"f", false},    {"t", true},     {"zero", false}, {"negZero", false},
                               {"one", true},   {"half", true},  {"empty", false}, {"text", true},
                               {"null", false}, {"list", true},  {"object", true}, {"missing", false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(root.find(c.key).truthy(), c.truthy);
    }
}

TEST(JsonDocument, MissingValuesAreNoTypeAtAll) {
    const JsonDocument document = JsonDocument::parse(R"({"list": [1, "a"]})");
    const JsonValue missing = document.root().find("nothing");
    EXPECT_FALSE(missing.exists());
    EXPECT_FALSE(missing.isNull());
    EXPECT_EQ(missing.dump(), "null");
    EXPECT_FALSE(document.root().find("list").find("x").exists());  // find on a list
    const JsonValue list = document.root().find("list");
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list[0].asNumber(), 1);
    EXPECT_EQ(list[1].asString(), "a");
}

TEST(JsonDocument, BadTextIsAPlatformErrorWithTheParsersReason) {
    try {
        (void)JsonDocument::parse(R"({"optics": [)");
        FAIL() << "no error";
    } catch (const platform::PlatformError& e) {
        EXPECT_NE(std::string(e.what()).find("parse error"), std::string::npos) << e.what();
    }
}

// A key twice in one object is named (once per extra time), wherever the
// object is; the same key in two objects is no repeat. The object keeps the
// key's last value, as parse() alone does.
TEST(JsonDocument, KeysHeldTwiceInOneObjectAreNamed) {
    struct Case {
        const char* text;
        std::vector<std::string> twice;
    };
    const Case cases[] = {
        {R"({"a": 1, "b": 2})", {}},
        {R"({"a": 1, "a": 2})", {"a"}},
        {R"({"a": 1, "b": 0, "a": 2, "a": 3})", {"a", "a"}},
        {R"({"a": {"x": 1}, "b": {"x": 2}})", {}},
        {R"({"a": {"x": 1, "x": 2}})", {"x"}},
        {R"({"a": {"a": 1}, "b": 2})", {}},
        {R"({"a": {"a": 1}, "a": 2})", {"a"}},
        {R"([{"k": 1}, {"k": 1, "k": 2}])", {"k"}},
        {R"({"\u0061": 1, "a": 2})", {"a"}},  // spelled otherwise, the same key
        {R"([1, "a", "a"])", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> twice;
        const JsonDocument document = JsonDocument::parse(c.text, twice);
        EXPECT_EQ(twice, c.twice);
        EXPECT_EQ(document.dump(), JsonDocument::parse(c.text).dump());
    }
    std::vector<std::string> twice;
    EXPECT_EQ(JsonDocument::parse(R"({"a": 1, "a": 2})", twice).root().find("a").asNumber(), 2);
    EXPECT_THROW((void)JsonDocument::parse(R"({"a": 1, "a": )", twice), platform::PlatformError);
}

// A value as far as it was read, for comparing: compact JSON with "?" for
// each piece that could not be read.
std::string shown(const JsonValue& value) {
    if (value.isUnreadable()) return "?";
    std::string text;
    if (value.isArray()) {
        for (std::size_t i = 0; i < value.size(); ++i) text += (i > 0 ? "," : "") + shown(value[i]);
        return "[" + text + "]";
    }
    if (value.isObject()) {
        for (const std::string& key : value.keys())
            text += (text.empty() ? "" : ",") + JsonDocument(key).dump() + ":" + shown(value.find(key));
        return "{" + text + "}";
    }
    return value.dump();
}

std::string nested(std::size_t depth, const std::string& inside = "") {
    return std::string(depth, '[') + inside + std::string(depth, ']');
}

// A record's text is read as far as it goes without guessing: bytes after
// the object are counted, not read; a member whose value the parser refuses,
// that would not be written back as it reads or that nests too deep is left
// out and named, and what can be read of it is set aside; the rest is read
// as parse() reads it. Text whose outline is no object throws.
TEST(JsonDocument, ARecordIsReadWithoutWhatCannotBeRead) {
    const std::string digits(500000, '7');
    const std::string zeros(500000, '0');
    // Nesting in a member of the record's object, one level below it.
    const std::size_t deepest = JsonDocument::MAX_DEPTH - 1;
    struct Case {
        std::string label;
        std::string text;
        std::string read;  // as dumped
        std::vector<std::string> unreadable;
        std::size_t trailing;
        std::vector<std::string> twice;
        std::string partial = "null";  // as shown()
    };
    const Case cases[] = {
        {"whole", R"( {"a": [1, {"b": "}"}], "c": true} )", R"({"a":[1,{"b":"}"}],"c":true})", {}, 0, {}},
        {"a NUL byte and text after the end", std::string("{\"a\":1}\0junk", 12), R"({"a":1})", {}, 5, {}},
        {"text after the end", "{\"a\":1}\n} {\"b\": 2}", R"({"a":1})", {}, 10, {}},
        {"a number over a double's range", R"({"a": 1, "x": 1e400})", R"({"a":1})", {"x"}, 0, {}, R"({"x":?})"},
        {"a negative one", R"({"x": -1e400, "a": 1})", R"({"a":1})", {"x"}, 0, {}, R"({"x":?})"},
        {"500,000 digits", R"({"a": 1, "x": )" + digits + "}", R"({"a":1})", {"x"}, 0, {}, R"({"x":?})"},
        {"a number below a double's range", R"({"a": 1, "x": 1e-400})", R"({"a":1})", {"x"}, 0, {}, R"({"x":?})"},
        {"0.000...1 with 500,000 zeros", R"({"a": 1, "x": [0.)" + zeros + "1]}", R"({"a":1})", {"x"}, 0, {},
         R"({"x":[?]})"},
        {"zeros, and the smallest doubles, read", R"({"a": [0.0e-400, -0, 0e9, 0.000, 5e-324, -2.5e-320]})",
         R"({"a":[0.0,0,0.0,0.0,5e-324,-2.5e-320]})", {}, 0, {}},
        {"deep inside a member", R"({"a": 1, "x": [[1, 2e999]]})", R"({"a":1})", {"x"}, 0, {}, R"({"x":[[1,?]]})"},
        {"a lone surrogate", R"({"x": "\ud800", "a": 1})", R"({"a":1})", {"x"}, 0, {}, R"({"x":?})"},
        {"a lone surrogate in a list", R"({"x": [true, "\ud800", false]})", "{}", {"x"}, 0, {},
         R"({"x":[true,?,false]})"},
        {"invalid UTF-8 in a list", "{\"x\": [true, \"\xff\xfe\", false], \"a\": 1}", R"({"a":1})", {"x"}, 0, {},
         R"({"x":[true,?,false]})"},
        {"an object with a key that cannot be read, in a list", R"({"x": [{"\ud800": 1, "b": 2}, {"c": 3}]})", "{}",
         {"x"}, 0, {}, R"({"x":[?,{"c":3}]})"},
        {"a lone surrogate as the key", R"({"\udc00y": 1, "a": 1})", R"({"a":1})", {"\\udc00y"}, 0, {}},
        {"not JSON as a value", R"({"x": tru, "a": 1})", R"({"a":1})", {"x"}, 0, {}, R"({"x":?})"},
        {"not JSON inside a list", R"({"x": [1, tru, -]})", "{}", {"x"}, 0, {}, R"({"x":[1,?,?]})"},
        {"brackets and commas that make no JSON", R"({"x": [1 2], "y": [1,], "a": 1})", R"({"a":1})", {"x", "y"}, 0,
         {}},
        {"nested to the limit", R"({"a": )" + nested(deepest) + "}", R"({"a":)" + nested(deepest) + "}", {}, 0, {}},
        {"nested one past the limit", R"({"a": 1, "x": )" + nested(deepest + 1) + "}", R"({"a":1})", {"x"}, 0, {},
         R"({"x":)" + nested(deepest, "?") + "}"},
        {"nested 100,000 deep", R"({"x": )" + nested(100000) + R"(, "a": 1})", R"({"a":1})", {"x"}, 0, {},
         R"({"x":)" + nested(deepest, "?") + "}"},
        {"a flag nested too deep, in a list", R"({"x": [true, )" + nested(300) + ", false]}", "{}", {"x"}, 0, {},
         R"({"x":[true,)" + nested(deepest - 1, "?") + ",false]}"},
        {"a key held twice, the last value unreadable", R"({"a": 1, "a": 1e400})", "{}", {"a"}, 0, {"a"},
         R"({"a":?})"},
        {"a key held twice, the first value unreadable", R"({"a": 1e400, "a": 1})", R"({"a":1})", {}, 0, {"a"}},
        {"all of it, twice, and junk",
         std::string(R"({"a": 1, "x": 1e400, "a": 2, "y": "\ud800"})") + std::string(2, '\0'), R"({"a":2})",
         {"x", "y"}, 2, {"a"}, R"({"x":?,"y":?})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        JsonDocument::RecordReading reading;
        const JsonDocument document = JsonDocument::parseRecord(c.text, reading);
        EXPECT_EQ(document.dump(), c.read);
        EXPECT_EQ(reading.unreadableKeys, c.unreadable);
        EXPECT_EQ(reading.trailingBytes, c.trailing);
        EXPECT_EQ(reading.duplicateKeys, c.twice);
        EXPECT_EQ(shown(reading.partialValues.root()), c.partial);
    }
    // What is no object, or no object that ends, is not read at all.
    const std::string refused[] = {
        R"({"a": 1, "x": 1e400)", R"({"a": tr ue})", R"({"a" 1})", R"({"a": 1,})", R"({"a": 1 "b": 2})",
        R"({"a": "open})", R"(["x", 1e400])", "1e400", "", std::string("\0{\"a\":1}", 8),
        R"({"a": 1e-400 "b": 2})", R"({"a": )" + nested(100000) + R"( "b": 2})", std::string(100000, '{'),
    };
    for (const std::string& text : refused) {
        SCOPED_TRACE(text.substr(0, 40));
        JsonDocument::RecordReading reading;
        EXPECT_THROW((void)JsonDocument::parseRecord(text, reading), platform::PlatformError);
    }
    // A list is read as parse() reads it (the caller refuses what is no object).
    JsonDocument::RecordReading reading;
    EXPECT_TRUE(JsonDocument::parseRecord("[1, 2]", reading).root().isArray());
}

// A piece that could not be read is no value of any type, and not true.
TEST(JsonDocument, AnUnreadablePieceIsNoValue) {
    JsonDocument::RecordReading reading;
    (void)JsonDocument::parseRecord(R"({"x": [1e400]})", reading);
    const JsonValue piece = reading.partialValues.root().find("x")[0];
    EXPECT_TRUE(piece.exists());
    EXPECT_TRUE(piece.isUnreadable());
    EXPECT_FALSE(piece.isNull() || piece.isBoolean() || piece.isNumber() || piece.isString() || piece.isArray() ||
                 piece.isObject());
    EXPECT_FALSE(piece.truthy());
    EXPECT_EQ(piece.excerpt(), "a value that cannot be read");
    EXPECT_FALSE(reading.partialValues.root().find("x").isUnreadable());
}

TEST(JsonDocument, BuiltValuesReadBackAndDump) {
    JsonDocument rows = JsonDocument::array();
    JsonDocument row = JsonDocument::array();
    row.push(JsonDocument(true));
    row.push(JsonDocument(false));
    rows.push(std::move(row));
    JsonDocument record = JsonDocument::object();
    record.set("rows", std::move(rows));
    record.set("init", JsonDocument(true));
    EXPECT_EQ(record.dump(), R"({"init":true,"rows":[[true,false]]})");
    EXPECT_TRUE(record.root().find("rows")[0][0].asBoolean());
    EXPECT_TRUE(row.root().isNull());  // moved from
}

}  // namespace
