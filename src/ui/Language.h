#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Every text the game shows, in English, French and Russian, looked up by id
// in the current language. The table is fixed at start-up: the text of id X
// in a language is stored under the full name X + suffix ("PLAY_fr"), so some
// ids have no text in some languages; such a lookup answers the English text
// (or, without one, the French, then the Russian). Only an id that no
// language has answers the visible placeholder "MISSING ID: " + id, instead
// of failing.
class Language {
public:
    Language() = delete;

    static inline const std::string LANG_EN = "_en";
    static inline const std::string LANG_FR = "_fr";
    static inline const std::string LANG_RU = "_ru";

    // The suffix of the current language; empty until detect() or setLang().
    static inline std::optional<std::string> currentLang;

    // Chooses the language from the device's language code (ISO 639-1, such
    // as "en", "fr", "ru", sometimes with a region as in "zh-CN", or "xu"
    // when the platform does not know it): the constant "LANG_" + the code in
    // upper case when it exists, else English. The start-up code passes the
    // platform's reported language.
    static void detect(std::string_view languageCode);
    static void setLang(const std::string& lang);

    // The text of id in the current language, else in another (see above);
    // never fails. Before any language is set every id gives the placeholder.
    [[nodiscard]] static std::string getStringByID(std::string_view id);

    // The ids of the table, in table order.
    [[nodiscard]] static const std::vector<std::string>& ids();
    // Every text of the table in every language (for font coverage checks).
    [[nodiscard]] static std::vector<std::string> allTexts();
};

}  // namespace ui
