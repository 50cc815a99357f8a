#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace game {

class AbstractOpt;

// The fourteen element classes by the names level documents give them
// ("partClassName"): what each constructor takes, which document keys feed
// it, and which properties the handles and the scrambling may reach by name.
// Being a table, it lets a document be checked completely before the first
// element is built.
class ElementRegistry {
public:
    // How a constructor parameter reads its value: a missing value gives
    // not-a-number (Number), 0 (Int, Uint) or false; null gives 0 or false.
    enum class Kind { Number, Int, Uint, Boolean };

    // Builds an element from exactly one converted value per parameter
    // (flags as 1 / 0, integers already truncated).
    using Factory = std::shared_ptr<AbstractOpt> (*)(const std::vector<double>& arguments);

    struct ElementClass {
        std::string_view name;
        bool straight;                      // a segment element: its document gives an "angle"
        std::vector<std::string_view> keys;  // document keys after x, y, radius (and angle), in constructor order
        std::vector<Kind> parameters;        // every constructor parameter, x first
        std::vector<double> defaults;        // per parameter; used only when a document gives fewer values
        std::size_t required;                // parameters without a default
        std::vector<std::string_view> properties;  // values reachable by name (besides x, y, radius, angle)
        Factory make;

        [[nodiscard]] bool hasProperty(std::string_view property) const;
        // The kind of the document key, for checking its JSON type.
        [[nodiscard]] Kind keyKind(std::size_t keyIndex) const;
    };

    // A constructor never takes more values than this.
    static constexpr std::size_t MAX_ARGUMENTS = 8;

    ElementRegistry() = delete;

    // The class of that name, or null.
    [[nodiscard]] static const ElementClass* find(std::string_view name);
    [[nodiscard]] static const std::vector<ElementClass>& all();
};

}  // namespace game
