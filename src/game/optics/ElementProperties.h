#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace game {

// A fixed name -> (getter, setter) table for one element class: how the
// start-of-level scrambling, the parameter handle and tweens reach an
// element's values by name. Values travel as numbers; flags read as 1 / 0,
// colours and counts go through their class's setter (which truncates).
//
//     static const ElementProperties<Lens> kProperties = {
//         {"ior", [](const Lens& l) { return l.ior; }, [](Lens& l, double v) { l.ior = v; }},
//     };
//
// A class looks in its own table first and hands other names to its base.
template <typename T>
class ElementProperties {
public:
    using Getter = double (*)(const T&);
    using Setter = void (*)(T&, double);  // null for a read-only value

    struct Entry {
        std::string_view name;
        Getter get;
        Setter set;
    };

    ElementProperties(std::initializer_list<Entry> entries) : mEntries(entries) {}

    [[nodiscard]] const Entry* find(std::string_view name) const {
        for (const Entry& entry : mEntries) {
            if (entry.name == name) return &entry;
        }
        return nullptr;
    }

    [[nodiscard]] std::optional<double> get(const T& object, std::string_view name) const {
        const Entry* entry = find(name);
        if (!entry) return std::nullopt;
        return entry->get(object);
    }

    // nullopt when the table has no such name; false when it is read-only.
    [[nodiscard]] std::optional<bool> set(T& object, std::string_view name, double value) const {
        const Entry* entry = find(name);
        if (!entry) return std::nullopt;
        if (!entry->set) return false;
        entry->set(object, value);
        return true;
    }

private:
    std::vector<Entry> mEntries;
};

}  // namespace game
