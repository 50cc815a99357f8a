#include "game/graphics/controllers/Controllers.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/errors/Error.h"
#include "engine/events/Event.h"
#include "game/Space.h"
#include "game/graphics/controllers/OpticController.h"

namespace game {

Controllers* Controllers::INSTANCE = nullptr;

namespace {

constexpr double SHOW_SECONDS = 0.5;
constexpr double HIDE_SECONDS = 0.4;

engine::Juggler* juggler() { return engine::Engine::currentJuggler(); }

}  // namespace

Controllers::Controllers() {
    if (INSTANCE != nullptr) throw engine::Error("Call Controllers.INSTANCE instead of creating a new instance!");
    INSTANCE = this;
    mAddedListener = engine::makeListener([this] { onAdded(); });
    addEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
}

Controllers::~Controllers() {
    if (INSTANCE == this) INSTANCE = nullptr;
}

void Controllers::dispose() {
    if (engine::Juggler* j = juggler()) j->removeTweens(this);
    tween.reset();  // the fade holds the layer
    while (!controllers.empty()) {
        std::shared_ptr<OpticController> c = std::move(controllers.back());
        controllers.pop_back();
        c->destroy();
    }
    if (mAddedListener) {
        removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
        mAddedListener.reset();
    }
    engine::Sprite::dispose();
}

void Controllers::onAdded() {
    if (parent() != nullptr) {
        _parent = std::static_pointer_cast<engine::DisplayObjectContainer>(engine::DisplayObject::shared(parent()));
    }
    removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
    mAddedListener.reset();
    controllers.clear();
}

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
    if (engine::Juggler* j = juggler()) j->removeTweens(this);
    while (!controllers.empty()) {
        std::shared_ptr<OpticController> c = std::move(controllers.back());
        controllers.pop_back();
        c->destroy();
    }
}

void Controllers::show() {
    if (auto container = _parent.lock()) container->addChild(sharedFromThis());
    startFade(SHOW_SECONDS, 1.0);
}

void Controllers::hide() {
    startFade(HIDE_SECONDS, 0.0);
    removeFromParent();
}

void Controllers::startFade(double time, double alpha) {
    engine::Juggler* j = juggler();
    if (tween && j) j->remove(tween.get());
    tween = std::make_shared<engine::Tween>(sharedFromThis(), time, "linear");
    tween->fadeTo(alpha);
    if (j) j->add(tween);
}

}  // namespace game
