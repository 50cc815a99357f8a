/*
 * Mirrors the level's elements as handle controllers: focus() empties the layer, shows it and
 * builds one controller for each of Space's optics, update() forwards to them, and reset()
 * destroys them.
 */
#include "game/graphics/controllers/Controllers.h"

#include "game/Space.h"
#include "game/graphics/controllers/OpticController.h"

namespace game {

Controllers::Controllers() : FadingLayer(Leave::AT_ONCE), SingleInstance(this, "Controllers") {}

void Controllers::dispose() {
    reset();
    FadingLayer::dispose();
}

void Controllers::onAdded() { controllers.clear(); }

void Controllers::update() {
    for (const std::shared_ptr<OpticController>& c : controllers) c->update();
}

void Controllers::focus() {
    reset();
    show();
    if (Space::INSTANCE == nullptr) return;
    for (const auto& element : Space::INSTANCE->optics()) {
        auto controller = std::make_shared<OpticController>(element);
        controllers.push_back(controller);
        addChild(controller);
    }
}

void Controllers::reset() {
    stopTweens();
    while (!controllers.empty()) {
        // Leaves the list before destroy(), so the list does not hold a controller that is already
        // torn down.
        std::shared_ptr<OpticController> c = std::move(controllers.back());
        controllers.pop_back();
        c->destroy();
    }
}

}  // namespace game
