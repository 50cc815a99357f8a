#include "platform/JsonDocument.h"

#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <string>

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
