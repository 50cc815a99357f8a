#pragma once

#include "engine/animation/PropertyTable.h"

#include <optional>
#include <string_view>

namespace game {

// The getProperty / setProperty pair of an element class that adds named
// values to its base's: Derived::propertyTable() is asked first, Base gets
// the names it does not hold. The class derives from
// WithProperties<Derived, Base> instead of Base and declares
//     static const engine::PropertyTable<Derived>& propertyTable();
template <typename Derived, typename Base>
class WithProperties : public Base {
public:
    using Base::Base;

    [[nodiscard]] std::optional<double> getProperty(std::string_view name) const override {
        if (auto value = Derived::propertyTable().get(static_cast<const Derived&>(*this), name)) return value;
        return Base::getProperty(name);
    }
    bool setProperty(std::string_view name, double value) override {
        if (auto done = Derived::propertyTable().trySet(static_cast<Derived&>(*this), name, value)) return *done;
        return Base::setProperty(name, value);
    }
};

}  // namespace game
