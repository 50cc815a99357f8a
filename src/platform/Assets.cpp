/*
 * Keeps a sorted map from names to byte spans, which add() fills and the lookups read. The map
 * owns copies of the names but only views of the bytes. get() and text() turn a missing name into
 * a PlatformError, while find() and has() report it in their result.
 */
#include "platform/Assets.h"

#include "platform/PlatformError.h"

#include <map>

namespace platform {

namespace {

// Filled during static initialisation, so it must exist before any other
// translation unit's initialisers run: a function-local static.
std::map<std::string, Assets::Bytes, std::less<>>& registry() {
    // std::less<> lets find() take a string_view without building a std::string.
    static std::map<std::string, Assets::Bytes, std::less<>> instance;
    return instance;
}

}  // namespace

Assets::Bytes Assets::get(std::string_view name) {
    const auto bytes = find(name);
    if (!bytes) throw PlatformError("Embedded asset not found: " + std::string(name));
    return *bytes;
}

std::optional<Assets::Bytes> Assets::find(std::string_view name) {
    const auto it = registry().find(name);
    if (it == registry().end()) return std::nullopt;
    return it->second;
}

bool Assets::has(std::string_view name) { return registry().find(name) != registry().end(); }

std::string Assets::text(std::string_view name) {
    const Bytes bytes = get(name);
    // The length comes from the span, so zero bytes inside the file are kept.
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<std::string> Assets::names() {
    std::vector<std::string> result;
    result.reserve(registry().size());
    for (const auto& [name, bytes] : registry()) result.push_back(name);
    return result;
}

bool Assets::add(std::string_view name, Bytes bytes) {
    // emplace leaves an existing entry untouched, so the first registration wins.
    return registry().emplace(std::string(name), bytes).second;
}

}  // namespace platform
