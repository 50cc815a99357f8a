/*
 * Reads optional keys of a level entry by the JSON type found there; a missing key or an
 * unexpected type gives a default result, not an exception.
 */
#include "EntryKeys.h"

#include <nlohmann/json.hpp>

#include <string>

namespace level_runner {

bool truthy(const nlohmann::json& entry, const char* key) {
    // find also returns end() when entry is not an object, so such an entry reads as having no
    // keys.
    const auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0;
    if (it->is_string()) return !it->get_ref<const std::string&>().empty();
    return true;
}

double numberOr(const nlohmann::json& entry, const char* key, double fallback) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_number() ? it->get<double>() : fallback;
}

}  // namespace level_runner
