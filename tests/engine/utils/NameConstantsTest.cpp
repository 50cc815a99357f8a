/*
 * Holds the alignment and scale mode names to their exact text and checks which strings each class
 * accepts. One table asks all three validators about every name, so a name leaking from one class
 * into another is caught as well as a missing one.
 */
#include "engine/utils/HAlign.h"
#include "engine/utils/ScaleMode.h"
#include "engine/utils/VAlign.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::HAlign;
using engine::ScaleMode;
using engine::VAlign;

TEST(NameConstants, Values) {
    EXPECT_EQ(std::string(HAlign::LEFT), "left");
    EXPECT_EQ(std::string(HAlign::CENTER), "center");
    EXPECT_EQ(std::string(HAlign::RIGHT), "right");
    EXPECT_EQ(std::string(VAlign::TOP), "top");
    EXPECT_EQ(std::string(VAlign::CENTER), "center");
    EXPECT_EQ(std::string(VAlign::BOTTOM), "bottom");
    EXPECT_EQ(std::string(ScaleMode::NONE), "none");
    EXPECT_EQ(std::string(ScaleMode::NO_BORDER), "noBorder");
    EXPECT_EQ(std::string(ScaleMode::SHOW_ALL), "showAll");
}

TEST(NameConstants, IsValidIsExactAndCaseSensitive) {
    struct Case { std::string name; bool hAlign; bool vAlign; bool scaleMode; };
    // "center" is the one name two classes share. The last row is five characters long, ending in
    // a null character: a comparison through a C string would stop at the null and wrongly accept
    // it as "left", so the full length has to count.
    const Case kCases[] = {
        {"left", true, false, false},     {"center", true, true, false},  {"right", true, false, false},
        {"top", false, true, false},      {"bottom", false, true, false}, {"none", false, false, true},
        {"noBorder", false, false, true}, {"showAll", false, false, true},
        {"Left", false, false, false},    {"CENTER", false, false, false}, {"noborder", false, false, false},
        {"", false, false, false},        {"left ", false, false, false}, {"middle", false, false, false},
        {std::string("left\0", 5), false, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE("\"" + c.name + "\"");
        EXPECT_EQ(HAlign::isValid(c.name), c.hAlign);
        EXPECT_EQ(VAlign::isValid(c.name), c.vAlign);
        EXPECT_EQ(ScaleMode::isValid(c.name), c.scaleMode);
    }
}

}  // namespace
