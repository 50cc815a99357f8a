/*
 * Turns values into text and puts such texts into a format string in place of {0}, {1} and so on.
 * A placeholder without a matching argument stays in the text.
 */
#include "engine/utils/formatString.h"

#include <charconv>
#include <cmath>

namespace engine {

std::string toFormatText(std::string_view text) { return std::string(text); }

std::string toFormatText(bool value) { return value ? "true" : "false"; }

std::string toFormatText(std::nullptr_t) { return "null"; }

std::string toFormatText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0.0) return "0";  // also for -0
    // Shortest text that reads back as the same number, never in exponent form.
    char buffer[400];
    // The buffer holds even the largest double, which has 309 digits before the point when written
    // without an exponent.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) return std::to_string(value);
    return std::string(buffer, end);
}

std::string formatStringTexts(std::string_view format, const std::vector<std::string>& arguments) {
    std::string text(format);
    // Arguments are inserted one after another into the whole text, so a placeholder inside an
    // earlier argument is filled by a later one: "{0}-{1}" with "{1}" and "b" gives "b-b".
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string placeholder = "{" + std::to_string(i) + "}";
        std::string next;
        next.reserve(text.size());
        std::size_t from = 0;
        for (std::size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, from)) {
            next.append(text, from, at - from);
            next += arguments[i];
            // Searching goes on behind the placeholder in the old text, so an argument containing
            // its own placeholder cannot cause an endless loop.
            from = at + placeholder.size();
        }
        next.append(text, from, std::string::npos);
        text = std::move(next);
    }
    return text;
}

}  // namespace engine
