/*
 * Reads a JSON tree through an untyped pointer to one of its nodes, so the JSON library's types
 * stay inside this code. The type tests check the pointer before the node, and the other methods
 * build on them. Lookups hand back further views into the same tree, which hold only while their
 * node lives.
 */
#include "platform/JsonValue.h"

#include <nlohmann/json.hpp>

#include <cassert>
#include <cmath>

namespace platform {

namespace {

using json = nlohmann::json;

// The cast is unchecked: p must be non-null and point to a json node.
const json& node(const void* p) { return *static_cast<const json*>(p); }

}  // namespace

// A view without a node answers false here and to the other type tests, though dump() writes it as
// "null".
bool JsonValue::isNull() const { return mNode != nullptr && node(mNode).is_null(); }
bool JsonValue::isBoolean() const { return mNode != nullptr && node(mNode).is_boolean(); }
bool JsonValue::isNumber() const { return mNode != nullptr && node(mNode).is_number(); }
bool JsonValue::isString() const { return mNode != nullptr && node(mNode).is_string(); }
bool JsonValue::isArray() const { return mNode != nullptr && node(mNode).is_array(); }
bool JsonValue::isObject() const { return mNode != nullptr && node(mNode).is_object(); }
bool JsonValue::isUnreadable() const { return mNode != nullptr && node(mNode).is_discarded(); }

bool JsonValue::asBoolean() const {
    assert(isBoolean());
    return node(mNode).get<bool>();
}

// Integers are converted too, so beyond 2^53 they can round: 9007199254740993 reads as
// 9007199254740992.
double JsonValue::asNumber() const {
    assert(isNumber());
    return node(mNode).get<double>();
}

// The reference points into the node, so it must not outlive it.
const std::string& JsonValue::asString() const {
    assert(isString());
    return node(mNode).get_ref<const std::string&>();
}

// Zero, NaN and "" count as false, but an empty list or object counts as true.
bool JsonValue::truthy() const {
    if (mNode == nullptr || isNull() || isUnreadable()) return false;
    if (isBoolean()) return asBoolean();
    if (isNumber()) {
        const double d = asNumber();
        return d != 0 && !std::isnan(d);
    }
    if (isString()) return !asString().empty();
    return true;
}

std::size_t JsonValue::size() const { return isArray() || isObject() ? node(mNode).size() : 0; }

JsonValue JsonValue::operator[](std::size_t index) const {
    assert(isArray() && index < size());
    return JsonValue(&node(mNode)[index]);
}

// A missing key gives a view without a node, while a key holding null gives one whose isNull() is
// true.
JsonValue JsonValue::find(std::string_view key) const {
    if (!isObject()) return {};
    const json& object = node(mNode);
    const auto it = object.find(key);
    return it == object.end() ? JsonValue() : JsonValue(&*it);
}

// Names come in the object's sorted order, not that of the text.
std::vector<std::string> JsonValue::keys() const {
    std::vector<std::string> names;
    if (!isObject()) return names;
    names.reserve(node(mNode).size());
    for (const auto& member : node(mNode).items()) names.push_back(member.key());
    return names;
}

// Throws on a string that is not valid UTF-8, unlike excerpt().
std::string JsonValue::dump() const { return mNode == nullptr ? "null" : node(mNode).dump(); }

std::string JsonValue::excerpt() const {
    if (mNode == nullptr) return "null";
    const json& value = node(mNode);
    // Invalid UTF-8 is shown replaced rather than thrown over.
    const auto quote = [](const std::string& text) {
        return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
    };
    switch (value.type()) {
    case json::value_t::string: {
        const std::string& text = value.get_ref<const std::string&>();
        if (text.size() <= EXCERPT_LENGTH) return quote(text);
        // Cut on a character boundary.
        std::size_t cut = EXCERPT_LENGTH;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        // If a two-byte character straddles the limit, cut steps back one byte and drops it whole;
        // the size given is the full text's.
        return quote(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
    }
    case json::value_t::array:
        return "a list of " + std::to_string(value.size()) + (value.size() == 1 ? " value" : " values");
    case json::value_t::object:
        return "an object of " + std::to_string(value.size()) + (value.size() == 1 ? " key" : " keys");
    case json::value_t::binary:
        return "binary data";
    case json::value_t::discarded:
        return "a value that cannot be read";
    default:
        return value.dump();  // null, a boolean or a number: short by nature
    }
}

}  // namespace platform
