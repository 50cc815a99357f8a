#include "platform/JsonDocument.h"

#include "platform/PlatformError.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct JsonDocument::Storage {
    nlohmann::json value;
};

JsonDocument::JsonDocument() : mStorage(std::make_unique<Storage>()) {}

JsonDocument::JsonDocument(bool value) : mStorage(std::make_unique<Storage>(Storage{value})) {}

JsonDocument::JsonDocument(double value) : mStorage(std::make_unique<Storage>(Storage{value})) {}

JsonDocument::JsonDocument(std::string value) : mStorage(std::make_unique<Storage>(Storage{std::move(value)})) {}

JsonDocument::~JsonDocument() = default;

JsonDocument::JsonDocument(const JsonDocument& other) : mStorage(std::make_unique<Storage>(*other.mStorage)) {}

JsonDocument& JsonDocument::operator=(const JsonDocument& other) {
    if (this != &other) mStorage->value = other.mStorage->value;
    return *this;
}

// A moved-from document is null, never empty of storage.
JsonDocument::JsonDocument(JsonDocument&& other) : mStorage(std::make_unique<Storage>()) {
    std::swap(mStorage, other.mStorage);
}

JsonDocument& JsonDocument::operator=(JsonDocument&& other) noexcept {
    if (this != &other) {
        mStorage->value = std::move(other.mStorage->value);
        other.mStorage->value = nullptr;
    }
    return *this;
}

JsonDocument JsonDocument::object() {
    JsonDocument document;
    document.mStorage->value = nlohmann::json::object();
    return document;
}

JsonDocument JsonDocument::array() {
    JsonDocument document;
    document.mStorage->value = nlohmann::json::array();
    return document;
}

namespace {

// The longest parser reason quoted in an error, in bytes (it quotes the last
// token read, which may be a whole string).
constexpr std::size_t MAX_REASON_LENGTH = 200;

// The byte offset where the nesting first passes `limit`, or npos. Only
// brackets outside strings count; the text need not be valid JSON.
std::size_t tooDeepAt(std::string_view text, int limit) {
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
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::string_view::npos;
}

void refuseTooDeep(std::string_view text, int limit) {
    if (const std::size_t at = tooDeepAt(text, limit); at != std::string_view::npos) {
        throw PlatformError("nests deeper than " + std::to_string(limit) + " levels (at offset " +
                            std::to_string(at) + ")");
    }
}

PlatformError parseError(const nlohmann::json::exception& e) {
    std::string reason = e.what();
    if (reason.size() > MAX_REASON_LENGTH) reason = reason.substr(0, MAX_REASON_LENGTH) + "...";
    return PlatformError(reason);
}

}  // namespace

JsonDocument JsonDocument::parse(std::string_view text) {
    refuseTooDeep(text, MAX_DEPTH);
    JsonDocument document;
    try {
        document.mStorage->value = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw parseError(e);
    }
    return document;
}

JsonDocument JsonDocument::parse(std::string_view text, std::vector<std::string>& duplicateKeys) {
    refuseTooDeep(text, MAX_DEPTH);
    // The keys met so far in each object being read, innermost last; the
    // parser reports every key before its value, so a key met twice in one
    // object is known before the second value replaces the first.
    std::vector<std::set<std::string>> open;
    const auto watch = [&open, &duplicateKeys](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        switch (event) {
            case nlohmann::json::parse_event_t::object_start:
                open.emplace_back();
                break;
            case nlohmann::json::parse_event_t::object_end:
                if (!open.empty()) open.pop_back();
                break;
            case nlohmann::json::parse_event_t::key:
                if (!open.empty() && !open.back().insert(parsed.get<std::string>()).second)
                    duplicateKeys.push_back(parsed.get<std::string>());
                break;
            default:
                break;
        }
        return true;
    };
    JsonDocument document;
    try {
        document.mStorage->value = nlohmann::json::parse(text, watch);
    } catch (const nlohmann::json::exception& e) {
        throw parseError(e);
    }
    return document;
}

JsonValue JsonDocument::root() const { return JsonValue(&mStorage->value); }

void JsonDocument::push(JsonDocument value) { mStorage->value.push_back(std::move(value.mStorage->value)); }

void JsonDocument::set(std::string_view key, JsonDocument value) {
    mStorage->value[std::string(key)] = std::move(value.mStorage->value);
}

bool JsonDocument::erase(std::string_view key) {
    if (!mStorage->value.is_object()) return false;
    const auto it = mStorage->value.find(key);
    if (it == mStorage->value.end()) return false;
    mStorage->value.erase(it);
    return true;
}

std::string JsonDocument::dump(int indent, char indentChar) const {
    try {
        return mStorage->value.dump(indent, indentChar);
    } catch (const nlohmann::json::exception& e) {
        throw PlatformError(e.what());
    }
}

}  // namespace platform
