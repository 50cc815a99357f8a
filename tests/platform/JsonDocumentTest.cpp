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

// A record's text is read as far as it goes without guessing: bytes after
// the object are counted, not read; a member whose value the parser refuses
// is left out and named; the rest is read as parse() reads it. Text whose
// outline is no object throws.
TEST(JsonDocument, ARecordIsReadWithoutWhatCannotBeRead) {
    const std::string digits(500000, '7');
    struct Case {
        std::string label;
        std::string text;
        std::string read;  // as dumped
        std::vector<std::string> unreadable;
        std::size_t trailing;
        std::vector<std::string> twice;
    };
    const Case cases[] = {
        {"whole", R"( {"a": [1, {"b": "}"}], "c": true} )", R"({"a":[1,{"b":"}"}],"c":true})", {}, 0, {}},
        {"a NUL byte and text after the end", std::string("{\"a\":1}\0junk", 12), R"({"a":1})", {}, 5, {}},
        {"text after the end", "{\"a\":1}\n} {\"b\": 2}", R"({"a":1})", {}, 10, {}},
        {"a number over a double's range", R"({"a": 1, "x": 1e400})", R"({"a":1})", {"x"}, 0, {}},
        {"a negative one", R"({"x": -1e400, "a": 1})", R"({"a":1})", {"x"}, 0, {}},
        {"500,000 digits", R"({"a": 1, "x": )" + digits + "}", R"({"a":1})", {"x"}, 0, {}},
        {"deep inside a member", R"({"a": 1, "x": [[1, 2e999]]})", R"({"a":1})", {"x"}, 0, {}},
        {"a lone surrogate", R"({"x": "\ud800", "a": 1})", R"({"a":1})", {"x"}, 0, {}},
        {"a lone surrogate as the key", R"({"\udc00y": 1, "a": 1})", R"({"a":1})", {"\\udc00y"}, 0, {}},
        {"not JSON as a value", R"({"x": tru, "a": 1})", R"({"a":1})", {"x"}, 0, {}},
        {"all of it, twice, and junk", std::string(R"({"a": 1, "x": 1e400, "a": 2, "y": "\ud800"})") + std::string(2, '\0'),
         R"({"a":2})", {"x", "y"}, 2, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        JsonDocument::RecordReading reading;
        const JsonDocument document = JsonDocument::parseRecord(c.text, reading);
        EXPECT_EQ(document.dump(), c.read);
        EXPECT_EQ(reading.unreadableKeys, c.unreadable);
        EXPECT_EQ(reading.trailingBytes, c.trailing);
        EXPECT_EQ(reading.duplicateKeys, c.twice);
    }
    // What is no object, or no object that ends, is not read at all.
    const std::string refused[] = {
        R"({"a": 1, "x": 1e400)", R"({"a": tr ue})", R"({"a" 1})", R"({"a": 1,})", R"({"a": 1 "b": 2})",
        R"({"a": "open})", R"(["x", 1e400])", "1e400", "", std::string("\0{\"a\":1}", 8),
    };
    for (const std::string& text : refused) {
        SCOPED_TRACE(text);
        JsonDocument::RecordReading reading;
        EXPECT_THROW((void)JsonDocument::parseRecord(text, reading), platform::PlatformError);
    }
    // A list is read as parse() reads it (the caller refuses what is no object).
    JsonDocument::RecordReading reading;
    EXPECT_TRUE(JsonDocument::parseRecord("[1, 2]", reading).root().isArray());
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
