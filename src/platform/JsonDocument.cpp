#include "platform/JsonDocument.h"

#include "platform/PlatformError.h"

#include <nlohmann/json.hpp>

#include <utility>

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

JsonDocument JsonDocument::parse(std::string_view text) {
    JsonDocument document;
    try {
        document.mStorage->value = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw PlatformError(e.what());
    }
    return document;
}

JsonValue JsonDocument::root() const { return JsonValue(&mStorage->value); }

void JsonDocument::push(JsonDocument value) { mStorage->value.push_back(std::move(value.mStorage->value)); }

void JsonDocument::set(std::string_view key, JsonDocument value) {
    mStorage->value[std::string(key)] = std::move(value.mStorage->value);
}

std::string JsonDocument::dump(int indent, char indentChar) const {
    try {
        return mStorage->value.dump(indent, indentChar);
    } catch (const nlohmann::json::exception& e) {
        throw PlatformError(e.what());
    }
}

}  // namespace platform
