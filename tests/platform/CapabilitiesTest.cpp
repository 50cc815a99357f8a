/*
 * Checks how the language is read from locale strings and environment variables, and how overrides
 * take precedence over the environment. Variables and overrides are shared by the whole process,
 * so the tests that touch them use a fixture that clears both first and restores the variables
 * afterwards.
 */
#include "platform/Capabilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using platform::Capabilities;

TEST(Capabilities, LocaleStringsBecomeLanguageCodes) {
    struct Case { const char* locale; const char* code; };
    // Only two-letter languages count, in lower case and without region or encoding. Chinese alone
    // keeps its region: "zh-tw" gives "zh-TW" but "pt-BR" gives "pt". "ast_ES" and "e1_XX" name no
    // usable language and give an empty code.
    const Case cases[] = {
        {"fr_FR.UTF-8", "fr"}, {"en_US", "en"},       {"ru_RU.KOI8-R@cyrillic", "ru"}, {"DE", "de"},
        {"pt-BR", "pt"},       {"zh_CN.UTF-8", "zh-CN"}, {"zh-tw", "zh-TW"},           {"zh", "zh"},
        {"C", ""},             {"POSIX", ""},         {"C.UTF-8", ""},                 {"", ""},
        {"ast_ES", ""},        {"e1_XX", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(Capabilities::languageFromLocale(c.locale), c.code);
    }
}

// Hides the machine's own settings from the tests and puts them back afterwards.
class CapabilitiesEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // An unset variable is saved as nullopt, so that it is not restored as a set but empty
            // one.
            saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        Capabilities::resetOverrides();
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) ::setenv(name, value->c_str(), 1);
            else ::unsetenv(name);
        }
        Capabilities::resetOverrides();
    }
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "LUMIVA_DEBUGGER"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

TEST_F(CapabilitiesEnvironment, LanguageComesFromTheFirstVariableNamingOne) {
    ::setenv("LANG", "ru_RU.UTF-8", 1);
    EXPECT_EQ(Capabilities::language(), "ru");
    ::setenv("LC_ALL", "C", 1);  // names no language: skipped
    EXPECT_EQ(Capabilities::language(), "ru");
    ::setenv("LANGUAGE", "fr:en", 1);
    // LANGUAGE comes before the others, and the first entry of its list is used.
    EXPECT_EQ(Capabilities::language(), "fr");
    Capabilities::setLanguage("xu");
    EXPECT_EQ(Capabilities::language(), "xu");
    // Passing nullopt removes the override, and the environment decides again.
    Capabilities::setLanguage(std::nullopt);
    EXPECT_EQ(Capabilities::language(), "fr");
}

TEST_F(CapabilitiesEnvironment, OverridesAndDefaults) {
    ::setenv("LUMIVA_DEBUGGER", "1", 1);
    EXPECT_TRUE(Capabilities::isDebugger());
    Capabilities::setIsDebugger(false);
    EXPECT_FALSE(Capabilities::isDebugger());

    EXPECT_GT(Capabilities::screenDPI(), 0.0);
    Capabilities::setScreenDPI(326.0);
    EXPECT_EQ(Capabilities::screenDPI(), 326.0);

    EXPECT_EQ(Capabilities::playerType(), "Desktop");
    EXPECT_GT(Capabilities::totalMemory(), 0U);

    Capabilities::resetOverrides();
    // The variable is still "1", so the reset uncovers it from under the override.
    EXPECT_TRUE(Capabilities::isDebugger());
}

}  // namespace
