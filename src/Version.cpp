/*
 * Turns the embedded stamp text into three static values and logs them. init() fetches the text
 * once and passes it to initFromText(), which cuts it into lines, converts the first to a number
 * and keeps the next two as they are. Lines that are absent become null, not an error.
 */
#include "Version.h"

#include "engine/utils/toInt32.h"
#include "platform/Assets.h"
#include "platform/Log.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Returns at least one piece, so the caller may read pieces[0] unchecked: empty text gives one
// empty piece. A lone LF does not split, and text ending in CR LF gives an empty last piece.
std::vector<std::string> splitCrLf(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find("\r\n", start);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + 2;
    }
}

// The whole text as a number (decimal or hexadecimal, as strtod reads it):
// surrounding white space ignored, empty text 0, anything else that is not
// wholly a number NaN, which the build number then turns into 0.
double toNumber(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return 0.0;
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    const std::string trimmed = text.substr(first, last - first + 1);
    char* end = nullptr;
    const double value = std::strtod(trimmed.c_str(), &end);
    // strtod stops at the first character it cannot use: for "12a" it stops after two of the three
    // characters, so the result is NaN, not 12.
    if (end != trimmed.c_str() + trimmed.size()) return std::nan("");
    return value;
}

std::string orNull(const std::optional<std::string>& value) { return value ? *value : "null"; }

}  // namespace

void Version::init() {
    if (initialised) return;
    // Set before the read, so a read that throws is not tried again by a later call.
    initialised = true;
    initFromText(platform::Assets::has("version.txt") ? platform::Assets::text("version.txt") : std::string());
}

void Version::initFromText(std::string_view text) {
    const std::vector<std::string> pieces = splitCrLf(text);
    BUILD = static_cast<std::uint32_t>(engine::toInt32(toNumber(pieces[0])));
    // A line that is present but empty stays an empty string; only an absent one is null.
    CREATION_DATE = pieces.size() > 1 ? std::optional<std::string>(pieces[1]) : std::nullopt;
    CREATION_TIME = pieces.size() > 2 ? std::optional<std::string>(pieces[2]) : std::nullopt;
    platform::trace("BUILD:", BUILD);
    platform::trace("DATE:", orNull(CREATION_DATE));
    platform::trace("TIME:", orNull(CREATION_TIME));
}
