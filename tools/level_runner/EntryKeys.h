#pragma once

#include <nlohmann/json_fwd.hpp>

namespace level_runner {

// The keys of an element entry of a level document, read as the level
// manager reads them (platform::JsonValue::truthy, LevelMan's numbers).

// Whether `key` is set: missing, null, false, 0 and "" are not; any other
// value is (lists and objects too, even empty).
[[nodiscard]] bool truthy(const nlohmann::json& entry, const char* key);

// The number under `key`, or `fallback` when it is missing or not a number.
[[nodiscard]] double numberOr(const nlohmann::json& entry, const char* key, double fallback);

}  // namespace level_runner
