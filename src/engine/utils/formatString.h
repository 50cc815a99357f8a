#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

// The usual string form of a value as the engine's texts show it: booleans
// "true"/"false", null "null", numbers in plain decimal notation (integral
// values without a fraction).
std::string toFormatText(std::string_view text);
std::string toFormatText(bool value);
std::string toFormatText(std::nullptr_t);
std::string toFormatText(double value);
inline std::string toFormatText(const char* text) {
    return text ? toFormatText(std::string_view(text)) : toFormatText(nullptr);
}
inline std::string toFormatText(const std::string& text) { return toFormatText(std::string_view(text)); }
template <typename T>
    requires(std::integral<T> && !std::same_as<T, bool>)
std::string toFormatText(T value) {
    return std::to_string(value);
}
template <typename T>
    requires std::floating_point<T>
std::string toFormatText(T value) {
    return toFormatText(static_cast<double>(value));
}

// Replaces "{0}", "{1}", ... by the arguments' texts, one index after the
// other on the result of the previous replacement (so an argument containing
// a later placeholder is itself replaced). Placeholders without an argument
// stay as they are.
std::string formatStringTexts(std::string_view format, const std::vector<std::string>& arguments);

template <typename... Args>
std::string formatString(std::string_view format, const Args&... arguments) {
    return formatStringTexts(format, std::vector<std::string>{toFormatText(arguments)...});
}

}  // namespace engine
