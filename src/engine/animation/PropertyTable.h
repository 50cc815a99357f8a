#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

// A fixed name -> (getter, setter) table for one class, the building block of
// IPropertyTarget implementations:
//
//     static const PropertyTable<Lens> kTable = {
//         {"angle", [](const Lens& l) { return l.angle; }, [](Lens& l, double v) { l.angle = v; }},
//     };
//     std::optional<double> Lens::getProperty(std::string_view n) const { return kTable.get(*this, n); }
//
// A subclass with more properties keeps its own table and falls back to its
// base class's getProperty / setProperty for names it does not hold (trySet
// tells "not mine" apart from "read-only"). Values travel as numbers: flags
// read as 1 / 0; colours and counts go through their class's setter.
template <typename T>
class PropertyTable {
public:
    using Getter = double (*)(const T&);
    using Setter = void (*)(T&, double);  // null for a read-only property

    struct Entry {
        std::string_view name;
        Getter get;
        Setter set;
    };

    PropertyTable(std::initializer_list<Entry> entries) : mEntries(entries) {}

    [[nodiscard]] const Entry* find(std::string_view name) const {
        for (const Entry& entry : mEntries)
            if (entry.name == name) return &entry;
        return nullptr;
    }

    [[nodiscard]] std::optional<double> get(const T& object, std::string_view name) const {
        const Entry* entry = find(name);
        if (!entry) return std::nullopt;
        return entry->get(object);
    }

    // False when the name is unknown or read-only.
    bool set(T& object, std::string_view name, double value) const { return trySet(object, name, value).value_or(false); }

    // nullopt when the table has no such name (so a subclass can hand the
    // name to its base class); false when it is read-only.
    [[nodiscard]] std::optional<bool> trySet(T& object, std::string_view name, double value) const {
        const Entry* entry = find(name);
        if (!entry) return std::nullopt;
        if (!entry->set) return false;
        entry->set(object, value);
        return true;
    }

private:
    std::vector<Entry> mEntries;
};

}  // namespace engine
