#pragma once

#include "engine/errors/Error.h"
#include "game/optics/AbstractOpt.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class AbstractBody;

// The element views by name: "game.graphics.optics::" + element class name +
// "Body" (for example "game.graphics.optics::ColorFilterBody") to the
// function that builds that view for an element. The game's views are the
// rows of one table in BodyRegistry.cpp; the key is the element's own class
// name (its toString()), never a base class's, so a ColorFilter, which
// extends Luminophore, gets its own view.
class BodyRegistry {
public:
    using Factory = std::function<std::shared_ptr<AbstractBody>(const std::shared_ptr<AbstractOpt>&)>;

    BodyRegistry() = delete;

    // A new view for the element from the factory registered as viewName.
    // Error "No element view is registered as <viewName>" when there is none;
    // ArgumentError for a null element.
    [[nodiscard]] static std::shared_ptr<AbstractBody> create(std::string_view viewName,
                                                              const std::shared_ptr<AbstractOpt>& element);
    [[nodiscard]] static bool has(std::string_view viewName);
    // Every registered view name, sorted.
    [[nodiscard]] static std::vector<std::string> names();
    // Registers one more view (tests register stand-ins). False, and nothing
    // changes, when the name is taken.
    static bool add(std::string_view viewName, Factory factory);
    // Drops a view added with add(); the game's own rows stay.
    static void remove(std::string_view viewName);

    // The factory of a view class View for elements of class Element: builds
    // View from the element; Error when the element is not an Element.
    template <typename View, typename Element>
    [[nodiscard]] static Factory factory() {
        return [](const std::shared_ptr<AbstractOpt>& element) -> std::shared_ptr<AbstractBody> {
            auto typed = std::dynamic_pointer_cast<Element>(element);
            if (!typed) throw engine::Error("The view registered for " + element->toString() +
                                            " cannot draw an element of another class");
            return std::make_shared<View>(std::move(typed));
        };
    }

private:
    static std::map<std::string, Factory, std::less<>>& table();
    static const std::vector<std::string>& builtInNames();
};

}  // namespace game
