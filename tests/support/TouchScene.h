#pragma once

#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "support/TestBox.h"

#include <memory>
#include <string>
#include <vector>

namespace lumiva_test {

// Adds to `object` a "touch" listener that appends one line per event to
// `log`: "<name>: <id>:<phase> ..." for the touches that concern the object
// (TouchEvent::getTouches), in the event's order. Returns the listener.
inline engine::EventListenerPtr logTouches(engine::DisplayObject& object, const std::string& name,
                                           std::vector<std::string>& log) {
    engine::DisplayObject* self = &object;
    auto listener = engine::makeListener([&log, self, name](engine::TouchEvent& event) {
        std::string line = name + ":";
        for (const auto& touch : event.getTouches(self))
            line += " " + std::to_string(touch->id()) + ":" + touch->phase();
        log.push_back(line);
    });
    object.addEventListener(engine::TouchEvent::TOUCH, listener);
    return listener;
}

// A small touchable tree on a 480 × 320 stage:
//   stage
//   └── parent (Sprite at 0, 0)
//       ├── a: 100 × 100 box at (10, 10)
//       └── b: 100 × 100 box at (200, 10)
// and a log (logTouches) of the "touch" events each of them hears.
struct TouchScene {
    static constexpr int WIDTH = 480;
    static constexpr int HEIGHT = 320;

    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>(WIDTH, HEIGHT);
    std::shared_ptr<engine::Sprite> parent = std::make_shared<engine::Sprite>();
    std::shared_ptr<TestBox> a = std::make_shared<TestBox>(100, 100, "a");
    std::shared_ptr<TestBox> b = std::make_shared<TestBox>(100, 100, "b");
    std::vector<std::string> log;
    std::vector<engine::EventListenerPtr> listeners;

    TouchScene() {
        a->setX(10);
        a->setY(10);
        b->setX(200);
        b->setY(10);
        parent->addChild(a);
        parent->addChild(b);
        stage->addChild(parent);
        listen(*a, "a");
        listen(*b, "b");
        listen(*parent, "parent");
    }
    ~TouchScene() = default;
    TouchScene(const TouchScene&) = delete;
    TouchScene& operator=(const TouchScene&) = delete;

    // Logs the events `object` hears under `name`.
    void listen(engine::DisplayObject& object, const std::string& name) {
        listeners.push_back(logTouches(object, name, log));
    }

    // The log so far, emptied.
    std::vector<std::string> takeLog() {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }
};

}  // namespace lumiva_test
