// The font "gothic" keeps its tallest glyphs (accented capitals) inside the
// line: an auto-sized menu title shows its accents inside its own box, and in
// running text an accent stays clear of the descenders of the line above.
#include "engine/display/Stage.h"
#include "engine/text/TextField.h"
#include "platform/BitmapData.h"
#include "support/MenuHarness.h"
#include "ui/Language.h"
#include "ui/buttons/MenuTextButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using test_support::MenuHarness;

constexpr std::uint32_t INK = 0x40;  // a pixel counts as ink above this in any colour channel

bool inkAt(const platform::BitmapData& frame, int x, int y) {
    const std::uint32_t p = frame.getPixel32(x, y);
    return ((p >> 16) & 0xFF) > INK || ((p >> 8) & 0xFF) > INK || (p & 0xFF) > INK;
}

// Whether each row of the frame holds ink.
std::vector<bool> inkRows(const platform::BitmapData& frame) {
    std::vector<bool> rows(static_cast<std::size_t>(frame.height()), false);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width() && !rows[static_cast<std::size_t>(y)]; ++x)
            rows[static_cast<std::size_t>(y)] = inkAt(frame, x, y);
    return rows;
}

TEST(GothicLine, AccentedTitlesStayInsideTheirBox) {
    struct Case {
        const std::string* lang;
        const char* id;
        const char* text;
    };
    const Case cases[] = {
        {&ui::Language::LANG_FR, "ABOUT", "CRÉDITS"},
        {&ui::Language::LANG_FR, "BACK", "ARRIÈRE"},
        {&ui::Language::LANG_RU, "OPTIONS", "НАСТРОЙКИ"},
    };
    MenuHarness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui::Language::setLang(*c.lang);
        auto button = ui::MenuTextButton::create(c.id, 0, 40);
        h.root().addChild(button);
        button->setY(96);
        ASSERT_EQ(button->text(), c.text);
        const platform::Rectangle box = button->getBounds(&h.engine().stage());
        const std::vector<bool> rows = inkRows(h.view().renderFrame());
        const auto first = std::find(rows.begin(), rows.end(), true);
        const auto last = std::find(rows.rbegin(), rows.rend(), true);
        ASSERT_NE(first, rows.end());
        const int top = static_cast<int>(first - rows.begin());
        const int bottom = static_cast<int>(rows.rend() - last) - 1;
        EXPECT_GE(top, static_cast<int>(box.y) - 1);
        EXPECT_LE(bottom, static_cast<int>(box.y + box.height) + 1);
        // The accent is drawn: the ink reaches close to the box's top.
        EXPECT_LE(top, static_cast<int>(box.y) + 3);
        button->destroy();
    }
}

// Each line drawn alone in the same two-line box: the deepest ink of the
// first line (descenders) ends above the tallest ink of the second (accents),
// with blank rows between.
TEST(GothicLine, AccentsClearTheDescendersOfTheLineAbove) {
    MenuHarness h;
    auto field = std::make_shared<engine::TextField>(256, 192, "", "gothic", 48, 0xFFFFFF);
    field->setVAlign("top");
    h.root().addChild(field);
    auto inkRange = [&](const char* text) {
        field->setText(text);
        const std::vector<bool> rows = inkRows(h.view().renderFrame());
        const auto first = std::find(rows.begin(), rows.end(), true);
        const auto last = std::find(rows.rbegin(), rows.rend(), true);
        EXPECT_NE(first, rows.end()) << text;
        return std::pair<int, int>(static_cast<int>(first - rows.begin()), static_cast<int>(rows.rend() - last) - 1);
    };
    const auto upper = inkRange("gjpqy\n ");
    const auto lower = inkRange(" \nÉÈЙЁ");
    EXPECT_LT(upper.second + 1, lower.first) << "descenders end at row " << upper.second << ", accents start at row "
                                            << lower.first;
}

}  // namespace
