/*
 * Checks the text lookup of the user interface: how a device language code becomes a current
 * language, and which text an id then yields. The tests choose a language with detect or setLang
 * and afterwards ask getStringByID, which reads that shared choice. Several tests walk whole
 * groups of ids through English, French and Russian, looking for the "MISSING ID: " placeholder.
 * The rest check the layout of the credits and the id table itself.
 */
#include "ui/Language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class LanguageTest : public ::testing::Test {
protected:
    // The current language is static state that outlives a test. It is cleared before and after
    // each one, so that the test that looks up texts before detect starts without a language
    // whatever ran earlier.
    void SetUp() override { ui::Language::currentLang.reset(); }
    void TearDown() override { ui::Language::currentLang.reset(); }
};

TEST_F(LanguageTest, DetectPicksTheSuffixOfTheDeviceLanguage) {
    struct Case {
        const char* code;
        const char* expected;
    };
    // The code is matched as a whole and without regard to case: "FR" gives "_fr", while "fr-FR"
    // and "LANG_FR" match nothing and end at "_en", as do unknown codes and the empty one.
    constexpr Case kCases[] = {
        {"fr", "_fr"}, {"en", "_en"}, {"ru", "_ru"}, {"de", "_en"}, {"zh-CN", "_en"},
        {"xu", "_en"}, {"", "_en"},   {"FR", "_fr"}, {"fr-FR", "_en"}, {"LANG_FR", "_en"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.code);
        // No reset is needed between cases, because a further detect replaces the earlier choice,
        // also when it falls back to English.
        ui::Language::detect(c.code);
        // Must come before the dereference below, which is undefined on an empty optional.
        ASSERT_TRUE(ui::Language::currentLang.has_value());
        EXPECT_EQ(*ui::Language::currentLang, c.expected);
    }
}

// A text the chosen language lacks comes in English (or, without English, in
// the first language that has it); only an id no language has shows the
// placeholder.
TEST_F(LanguageTest, LookUpsFollowTheCurrentLanguageAndFallBackForGaps) {
    struct Case {
        const char* code;
        const char* id;
        const char* expected;
    };
    // Examples of each route: French has its own "BACK"; it lacks "AREYOUSURE" and borrows the
    // English text; "UI_IOR_of_FRESNEL" has no English either, so even "en" gets the French one;
    // "LEVELPACK_11" exists nowhere and gives the placeholder with the id appended. Ids are
    // case-sensitive, so "play" is not found although "PLAY" is.
    const Case kCases[] = {
        {"fr", "PLAY", "COMMENCER LE JEU"},
        {"en", "PLAY", "PLAY"},
        {"ru", "PLAY", "ИГРАТЬ"},
        {"de", "BACK", "BACK"},
        {"fr", "BACK", "ARRIÈRE"},
        {"fr", "AREYOUSURE", "ARE YOU SURE?"},
        {"fr", "DONE", "DONE!"},
        {"ru", "AREYOUSURE", "ВЫ УВЕРЕНЫ?"},
        {"en", "LEVELPACK_10", "ECLIPSE"},
        {"en", "LEVELPACK_11", "MISSING ID: LEVELPACK_11"},
        {"ru", "LEVELPACK_11", "MISSING ID: LEVELPACK_11"},
        {"en", "AWARD_7", "SPEED OF LIGHT"},
        {"ru", "AWARD_7", "SPEED OF LIGHT"},
        {"fr", "AWARD_8", "ENLIGHTENED"},
        {"en", "UI_IOR_of_FRESNEL", "Force de la lentille de Fresnel"},
        {"ru", "UI_IOR_of_FRESNELMIRROR", "Courbure du miroir de Fresnel"},
        {"fr", "UI_Separator", "Separation"},
        {"ru", "UI_Separator", "Разделение"},
        {"de", "AREYOUSURE", "ARE YOU SURE?"},
        {"en", "play", "MISSING ID: play"},
        {"en", "", "MISSING ID: "},
        // A language constant is not a text.
        {"en", "LANG", "MISSING ID: LANG"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.id);
        ui::Language::detect(c.code);
        EXPECT_EQ(ui::Language::getStringByID(c.id), c.expected);
    }
}

TEST_F(LanguageTest, BeforeDetectEveryLookUpGivesThePlaceholder) {
    EXPECT_EQ(ui::Language::getStringByID("PLAY"), "MISSING ID: PLAY");
    // setLang takes the suffix itself, not a device code such as "fr", and lookups follow it at
    // once.
    ui::Language::setLang("_fr");
    EXPECT_EQ(ui::Language::getStringByID("PLAY"), "COMMENCER LE JEU");
}

TEST_F(LanguageTest, TheTutorialSpeaksEveryLanguage) {
    std::vector<std::string> ids = {"GREETINGS_1", "GREETINGS_2", "TUT_BASICS_13_2", "ENDTUTORIAL", "PROCEED",
                                    "SKIPTUTORIAL"};
    // Adds the plain step ids 0 to 18; TUT_BASICS_13_2 does not fit that numbering and is
    // therefore listed by hand above.
    for (int step = 0; step <= 18; ++step) ids.push_back("TUT_BASICS_" + std::to_string(step));
    for (const char* code : {"en", "fr", "ru"}) {
        ui::Language::detect(code);
        for (const std::string& id : ids) {
            SCOPED_TRACE(std::string(code) + " " + id);
            // npos means the text does not begin with the placeholder. A text borrowed from
            // another language passes too.
            EXPECT_EQ(ui::Language::getStringByID(id).rfind("MISSING ID: ", 0), std::string::npos);
        }
    }
}

TEST_F(LanguageTest, EveryScreenIdHasATextInEveryLanguageExceptTheKnownGaps) {
    const std::vector<std::string> screenIds = {"PLAY", "OPTIONS", "ABOUT", "MOREGAMES", "BACK", "LEVELSELECT",
                                                "MUSIC", "SFX", "ON", "OFF", "RESETPROGRESS", "CREDITS", "LEVELPACK",
                                                "PROCEED", "SKIPTUTORIAL"};
    for (const char* code : {"en", "fr", "ru"}) {
        ui::Language::detect(code);
        for (const std::string& id : screenIds) {
            SCOPED_TRACE(std::string(code) + " " + id);
            EXPECT_EQ(ui::Language::getStringByID(id).rfind("MISSING ID: ", 0), std::string::npos);
        }
        // Packs run from 0 to 10. Number 11 stays out, as the lookup test expects the placeholder
        // for it.
        for (int pack = 0; pack <= 10; ++pack) {
            SCOPED_TRACE(pack);
            EXPECT_EQ(ui::Language::getStringByID("LEVELPACK_" + std::to_string(pack)).rfind("MISSING", 0),
                      std::string::npos);
        }
    }
}

// The credits: four sections apart by one empty line, a heading and then one
// name (two in the last section), so the credits screen lays them out alike.
TEST_F(LanguageTest, CreditsHaveFourSectionsWithTheirHeadings) {
    struct Case {
        const char* code;
        std::vector<std::string> headings;
    };
    const Case kCases[] = {
        {"en", {"CODE, GRAPHICS, SOUND:", "CHARACTERS:", "MUSIC:", "TRANSLATION:"}},
        {"fr", {"IDÉE, CODE, GRAPHIQUES:", "PERSONNAGES:", "MUSIQUE:", "TRADUCTION:"}},
        {"ru", {"ИДЕЯ И РЕАЛИЗАЦИЯ:", "ПЕРСОНАЖИ:", "МУЗЫКА:", "ПЕРЕВОД:"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.code);
        ui::Language::detect(c.code);
        const std::string text = ui::Language::getStringByID("CREDITS");
        // A carriage return would stay at the end of its line, and a blank line holding one would
        // no longer count as empty in the split below.
        EXPECT_EQ(text.find('\r'), std::string::npos);
        // Starts with one open section, and every empty line opens another, so four sections mean
        // exactly three empty lines. A line break at the very end would count as one more empty
        // line and give a fifth section.
        std::vector<std::vector<std::string>> sections(1);
        size_t start = 0;
        while (true) {
            const size_t end = text.find('\n', start);
            // On the last line end is npos, which makes the length huge; substr cuts it to what is
            // left. The loop ends only after that line has been stored.
            const std::string line = text.substr(start, end - start);
            if (line.empty()) sections.emplace_back();
            else sections.back().push_back(line);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // Both size checks are assertions because the indexing after them relies on four sections,
        // each with at least a heading.
        ASSERT_EQ(sections.size(), 4u);
        for (size_t s = 0; s < 4; ++s) {
            ASSERT_EQ(sections[s].size(), s == 3 ? 3u : 2u);
            EXPECT_EQ(sections[s][0], c.headings[s]);
            for (size_t k = 1; k < sections[s].size(); ++k) EXPECT_EQ(sections[s][k], "LUMIVA TEAM");
        }
    }
}

TEST_F(LanguageTest, TableIdsAreUniqueAndEachHasSomeText) {
    const auto& ids = ui::Language::ids();
    // The exact size is pinned, so adding or removing an id means changing this number as well.
    ASSERT_EQ(ids.size(), 135u);
    // Sorted in a copy because adjacent_find sees only neighbouring duplicates.
    std::vector<std::string> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        bool found = false;
        for (const char* code : {"en", "fr", "ru"}) {
            ui::Language::detect(code);
            // One language with a text is enough. The comparison uses the full placeholder for
            // this id, and a hit is kept through the remaining languages.
            found = found || ui::Language::getStringByID(id) != "MISSING ID: " + id;
        }
        EXPECT_TRUE(found);
    }
}

}  // namespace
