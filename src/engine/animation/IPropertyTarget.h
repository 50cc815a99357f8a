#pragma once

#include <optional>
#include <string_view>

namespace engine {

// An object whose numeric properties can be read and written by name, which
// is how tweens animate them ("x", "alpha", or a game object's own values).
// Each class answers from a small fixed table (see PropertyTable); there is
// no run-time reflection.
class IPropertyTarget {
public:
    virtual ~IPropertyTarget() = default;

    // The property's value; nullopt when the object has no property of that name.
    [[nodiscard]] virtual std::optional<double> getProperty(std::string_view name) const = 0;
    // Writes the property; false (and nothing changed) when the object has no
    // writable property of that name.
    virtual bool setProperty(std::string_view name, double value) = 0;

    [[nodiscard]] bool hasProperty(std::string_view name) const { return getProperty(name).has_value(); }
};

}  // namespace engine
