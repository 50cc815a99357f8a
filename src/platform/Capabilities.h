#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Facts about the program and the device. Each can be overridden (tests set a
// fixed language, density and debugger flag); resetOverrides() returns to
// what the device says.
class Capabilities {
public:
    static constexpr double DEFAULT_SCREEN_DPI = 132.0;  // when the display does not say

    Capabilities() = delete;

    // Debug mode: an override, else LUMIVA_DEBUGGER in the environment (true
    // only when it is "1"), else true in unoptimised builds.
    [[nodiscard]] static bool isDebugger();
    static void setIsDebugger(std::optional<bool> value);

    // The device language as a lower-case ISO 639-1 code ("en", "fr", "ru"),
    // Chinese with its region ("zh-CN", "zh-TW"), or "xu" when unknown.
    // Read from LANGUAGE, LC_ALL, LC_MESSAGES, LANG (first that names a
    // language), then from SDL's preferred locales.
    [[nodiscard]] static std::string language();
    static void setLanguage(std::optional<std::string> value);
    // One locale string ("fr_FR.UTF-8", "pt-BR", "C") to the code above; "" for
    // a locale that names no language ("C", "POSIX", empty, malformed).
    [[nodiscard]] static std::string languageFromLocale(std::string_view locale);

    // Dots per inch of the main display, DEFAULT_SCREEN_DPI when unknown.
    [[nodiscard]] static double screenDPI();
    static void setScreenDPI(std::optional<double> value);

    // The kind of program: "Desktop" unless overridden.
    [[nodiscard]] static std::string playerType();
    static void setPlayerType(std::optional<std::string> value);

    // Memory in use by the process, bytes (resident set); 0 when unknown.
    [[nodiscard]] static std::uint64_t totalMemory();

    static void resetOverrides();
};

}  // namespace platform
