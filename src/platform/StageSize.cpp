/*
 * Turns text such as "1024x768" into a stage size, or nothing when either side fails its check.
 */
#include "platform/StageSize.h"

#include <charconv>
#include <system_error>

namespace platform {

namespace {

// Digits only: from_chars would also take a leading '-'.
bool parseSide(std::string_view text, int& value) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An overflow sets error; "10px" leaves end short of the text's end.
    return error == std::errc() && end == text.data() + text.size() && value >= 1 &&
           value <= StageSize::MAX_SIDE;
}

}  // namespace

std::optional<StageSize> StageSize::parse(std::string_view text) {
    // The first x splits: "1x2x3" leaves "2x3" as height, which parseSide refuses.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    StageSize size;
    if (!parseSide(text.substr(0, x), size.width) || !parseSide(text.substr(x + 1), size.height)) return std::nullopt;
    return size;
}

}  // namespace platform
