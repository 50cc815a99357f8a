/*
 * Tests the limit on how deeply XML elements may nest. A helper builds documents of a chosen
 * depth; one test checks on which side of the limit each is accepted or refused and with what
 * message, the other that a document right at the limit is read in full.
 */
#include "platform/XmlDocument.h"

#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::XmlDocument;

// `depth` nested <a> elements, the innermost holding `inner`.
std::string nested(int depth, const std::string& inner = "") {
    std::string text;
    // Each element carries its level in n, counted from 0, so that a reader of the tree can tell
    // which one it has reached.
    for (int i = 0; i < depth; ++i) text += "<a n=\"" + std::to_string(i) + "\">";
    text += inner;
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text;
}

TEST(XmlDocument, NestingBeyondTheLimitGivesAClearError) {
    struct Case { const char* label; std::string text; bool refused; };
    const int limit = XmlDocument::MAX_DEPTH;
    // Text and comments do not count as levels. The later branch is refused because atlas and y
    // add two levels to the 256 inside, while 5000 siblings stay at depth 2, which holds only if
    // the count goes down again when an element ends.
    const Case cases[] = {
        {"at the limit", nested(limit), false},
        {"at the limit with text and comments", nested(limit, "text<!-- c -->"), false},
        {"one past the limit", nested(limit + 1), true},
        {"50000 deep", nested(50000), true},
        {"deep in a later branch", "<atlas><x/><y>" + nested(limit) + "</y></atlas>", true},
        {"wide but shallow", "<atlas>" + [] {
             std::string t;
             for (int i = 0; i < 5000; ++i) t += "<SubTexture name=\"s\"/>";
             return t;
         }() + "</atlas>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            const platform::XmlElement root = XmlDocument::parse(c.text, "texture atlas");
            // Reached only if parsing succeeded, so a document that should have been refused fails
            // here.
            EXPECT_FALSE(c.refused);
            EXPECT_FALSE(root.name.empty());
        } catch (const platform::PlatformError& e) {
            EXPECT_TRUE(c.refused) << e.what();
            EXPECT_STREQ(e.what(), "Invalid XML in texture atlas: elements nest deeper than 256 levels");
        }
    }
}

TEST(XmlDocument, TheDeepestAcceptedDocumentKeepsEveryLevel) {
    const platform::XmlElement root = XmlDocument::parse(nested(XmlDocument::MAX_DEPTH));
    const platform::XmlElement* element = &root;
    // The root is the first level.
    int depth = 1;
    while (!element->children.empty()) {
        ASSERT_EQ(element->children.size(), 1U);
        element = &element->children.front();
        ++depth;
    }
    EXPECT_EQ(depth, XmlDocument::MAX_DEPTH);
    ASSERT_NE(element->attribute("n"), nullptr);
    // The innermost of 256 elements is numbered 255, which shows that the walk ended at the right
    // one.
    EXPECT_EQ(*element->attribute("n"), std::to_string(XmlDocument::MAX_DEPTH - 1));
}

}  // namespace
