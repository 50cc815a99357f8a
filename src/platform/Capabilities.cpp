/*
 * Answers questions about the machine and the running program. Queries that have a setter look at
 * its override first, then at the system where there is something to ask, and end in a fixed
 * default. Language lookups from the environment and from SDL both pass through
 * languageFromLocale(), so they yield the same form of code. totalMemory() has no override and
 * reads the process's figures at each call.
 */
#include "platform/Capabilities.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace platform {

namespace {

// An empty optional means no override, so false, zero or an empty string can still be forced.
struct Overrides {
    std::optional<bool> isDebugger;
    std::optional<std::string> language;
    std::optional<double> screenDPI;
    std::optional<std::string> playerType;
};

Overrides& overrides() {
    static Overrides instance;
    return instance;
}

std::string lower(std::string_view text) {
    std::string result(text);
    // The cast to unsigned char matters: std::tolower is undefined for negative char values other
    // than EOF.
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

bool isAlpha(std::string_view text) {
    for (char c : text) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    }
    // Empty text has no offending character, so it must be refused separately.
    return !text.empty();
}

std::string languageFromEnvironment() {
    // The first variable that yields a code wins, not the first one set: with LC_ALL=C and
    // LANG=de_DE.UTF-8, and the other two unset, the result is "de".
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr) continue;
        // LANGUAGE is a priority list ("fr:en"); the first entry counts.
        std::string_view text(value);
        if (const auto colon = text.find(':'); colon != std::string_view::npos) text = text.substr(0, colon);
        std::string code = Capabilities::languageFromLocale(text);
        if (!code.empty()) return code;
    }
    return {};
}

std::string languageFromSdl() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (locales == nullptr) return {};
    std::string code;
    // SDL ends the list with an entry whose language is null, so this check also covers an empty
    // list.
    if (locales[0].language != nullptr) {
        std::string locale = locales[0].language;
        // Joined with an underscore so that languageFromLocale() can find the region, which it
        // keeps for Chinese.
        if (locales[0].country != nullptr) locale += std::string("_") + locales[0].country;
        code = Capabilities::languageFromLocale(locale);
    }
    SDL_free(locales);
    return code;
}

}  // namespace

bool Capabilities::isDebugger() {
    if (overrides().isDebugger) return *overrides().isDebugger;
    // Once the variable is set it decides alone: any value but "1" means false, even in an
    // unoptimised build.
    if (const char* flag = std::getenv("LUMIVA_DEBUGGER"); flag != nullptr) {
        return std::string_view(flag) == "1";
    }
#ifdef __OPTIMIZE__
    return false;
#else
    return true;
#endif
}

void Capabilities::setIsDebugger(std::optional<bool> value) { overrides().isDebugger = value; }

std::string Capabilities::language() {
    if (overrides().language) return *overrides().language;
    if (std::string code = languageFromEnvironment(); !code.empty()) return code;
    if (std::string code = languageFromSdl(); !code.empty()) return code;
    return "xu";
}

void Capabilities::setLanguage(std::optional<std::string> value) { overrides().language = std::move(value); }

std::string Capabilities::languageFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier], or BCP 47 "language-region".
    const auto end = locale.find_first_of("_-.@");
    // Without a separator end is npos, and substr then takes the whole text.
    const std::string_view language = locale.substr(0, end);
    if (language.size() != 2 || !isAlpha(language)) return {};  // "C", "POSIX", 3-letter codes
    std::string code = lower(language);
    // Only Chinese keeps its region: "zh_TW.UTF-8" gives "zh-TW", while "pt_BR" gives "pt". A
    // region that is not two letters is dropped, so "zh-Hant" gives "zh".
    if (code == "zh" && end != std::string_view::npos && (locale[end] == '_' || locale[end] == '-')) {
        std::string_view region = locale.substr(end + 1);
        region = region.substr(0, region.find_first_of(".@"));
        if (region.size() == 2 && isAlpha(region)) {
            std::string upper(region);
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            code += "-" + upper;
        }
    }
    return code;
}

double Capabilities::screenDPI() {
    if (overrides().screenDPI) return *overrides().screenDPI;
    // The display is asked only once SDL's video subsystem is running; before that, or when the
    // query fails or reports zero, the default applies.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        float diagonal = 0.0F;
        if (SDL_GetDisplayDPI(0, &diagonal, nullptr, nullptr) == 0 && diagonal > 0.0F) {
            return static_cast<double>(diagonal);
        }
    }
    return DEFAULT_SCREEN_DPI;
}

void Capabilities::setScreenDPI(std::optional<double> value) { overrides().screenDPI = value; }

std::string Capabilities::playerType() {
    if (overrides().playerType) return *overrides().playerType;
    return "Desktop";
}

void Capabilities::setPlayerType(std::optional<std::string> value) { overrides().playerType = std::move(value); }

std::uint64_t Capabilities::totalMemory() {
    // /proc/self/statm: size resident shared ... in pages.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0;
    std::uint64_t resident = 0;
    // The second field, the pages resident in memory, is the one used; a failed read gives 0.
    if (!(statm >> size >> resident)) return 0;
    const long pageSize = sysconf(_SC_PAGESIZE);
    // With 4096-byte pages, 5000 resident pages give 20,480,000 bytes.
    return pageSize > 0 ? resident * static_cast<std::uint64_t>(pageSize) : 0;
}

// Assigning a fresh object clears all four overrides at once.
void Capabilities::resetOverrides() { overrides() = Overrides{}; }

}  // namespace platform
