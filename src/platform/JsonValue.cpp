#include "platform/JsonValue.h"

#include <nlohmann/json.hpp>

#include <cassert>
#include <cmath>

namespace platform {

namespace {

using json = nlohmann::json;

const json& node(const void* p) { return *static_cast<const json*>(p); }

}  // namespace

bool JsonValue::isNull() const { return mNode != nullptr && node(mNode).is_null(); }
bool JsonValue::isBoolean() const { return mNode != nullptr && node(mNode).is_boolean(); }
bool JsonValue::isNumber() const { return mNode != nullptr && node(mNode).is_number(); }
bool JsonValue::isString() const { return mNode != nullptr && node(mNode).is_string(); }
bool JsonValue::isArray() const { return mNode != nullptr && node(mNode).is_array(); }
bool JsonValue::isObject() const { return mNode != nullptr && node(mNode).is_object(); }

bool JsonValue::asBoolean() const {
    assert(isBoolean());
    return node(mNode).get<bool>();
}

double JsonValue::asNumber() const {
    assert(isNumber());
    return node(mNode).get<double>();
}

const std::string& JsonValue::asString() const {
    assert(isString());
    return node(mNode).get_ref<const std::string&>();
}

bool JsonValue::truthy() const {
    if (mNode == nullptr || isNull()) return false;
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

JsonValue JsonValue::find(std::string_view key) const {
    if (!isObject()) return {};
    const json& object = node(mNode);
    const auto it = object.find(key);
    return it == object.end() ? JsonValue() : JsonValue(&*it);
}

std::string JsonValue::dump() const { return mNode == nullptr ? "null" : node(mNode).dump(); }

}  // namespace platform
