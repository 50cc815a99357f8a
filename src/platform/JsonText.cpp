#include "platform/JsonText.h"

#include "platform/PlatformError.h"

namespace platform {

namespace {

// The longest parser message quoted in an error, in bytes.
constexpr std::size_t MAX_REASON_LENGTH = 200;

}  // namespace

std::size_t JsonText::tooDeepAt(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;  // the escaped character cannot end the string
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_DEPTH) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::string_view::npos;
}

nlohmann::json JsonText::parse(std::string_view text, std::string_view label) {
    if (const std::size_t at = tooDeepAt(text); at != std::string_view::npos) {
        throw PlatformError(std::string(label) + " nests deeper than " + std::to_string(MAX_DEPTH) +
                            " levels (at offset " + std::to_string(at) + ")");
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // The reason quotes the last token read, which may be a whole string.
        std::string reason = e.what();
        if (reason.size() > MAX_REASON_LENGTH) reason = reason.substr(0, MAX_REASON_LENGTH) + "...";
        throw PlatformError(std::string(label) + " is not valid JSON: " + reason);
    }
}

std::string JsonText::excerpt(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::string: {
        const auto& s = value.get_ref<const std::string&>();
        // Invalid UTF-8 is shown replaced rather than thrown over.
        const auto quote = [](const std::string& t) {
            return nlohmann::json(t).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        };
        if (s.size() <= EXCERPT_LENGTH) return quote(s);
        // Cut on a character boundary so the excerpt stays valid UTF-8.
        std::size_t cut = EXCERPT_LENGTH;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
        return quote(s.substr(0, cut)) + "... (" + std::to_string(s.size()) + " bytes)";
    }
    case nlohmann::json::value_t::array:
        return "a list of " + std::to_string(value.size()) + (value.size() == 1 ? " value" : " values");
    case nlohmann::json::value_t::object:
        return "an object of " + std::to_string(value.size()) + (value.size() == 1 ? " key" : " keys");
    case nlohmann::json::value_t::binary:
        return "binary data";
    case nlohmann::json::value_t::discarded:
        return "nothing";
    default:
        return value.dump();  // null, a boolean or a number: short by nature
    }
}

}  // namespace platform
