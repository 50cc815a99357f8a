#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The build stamp embedded in the program ("version.txt": build number,
// creation date and creation time, one per line, separated by CR LF). Static
// members only; read once at start-up so that the stamp reaches the log.
class Version {
public:
    Version() = delete;

    // Reads the embedded record (once; later calls do nothing) and writes
    // "BUILD: n", "DATE: d", "TIME: t" to the log. Without an embedded record
    // the text is empty: build 0, date and time null.
    static void init();
    // The parse itself: BUILD is the first line as a number, truncated to an
    // unsigned 32-bit value (0 for text that is no number); the date and time
    // are the second and third lines, or nothing when missing.
    static void initFromText(std::string_view text);

    static inline std::uint32_t BUILD = 0;
    static inline std::optional<std::string> CREATION_DATE;
    static inline std::optional<std::string> CREATION_TIME;

private:
    static inline bool initialised = false;
};
