#include "game/graphics/optics/Optics.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/errors/Error.h"
#include "engine/events/Event.h"
#include "game/Space.h"
#include "game/graphics/optics/AbstractBody.h"

namespace game {

Optics* Optics::INSTANCE = nullptr;

namespace {

constexpr double SHOW_SECONDS = 0.5;
constexpr double HIDE_SECONDS = 0.4;

engine::Juggler* juggler() { return engine::Engine::currentJuggler(); }

}  // namespace

Optics::Optics() {
    if (INSTANCE != nullptr) throw engine::Error("Call Optics.INSTANCE instead of creating a new instance!");
    INSTANCE = this;
    mAddedListener = engine::makeListener([this] { onAdded(); });
    addEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
}

Optics::~Optics() {
    if (INSTANCE == this) INSTANCE = nullptr;
}

void Optics::dispose() {
    if (engine::Juggler* j = juggler()) j->removeTweens(this);
    // The fade holds the layer; dropping it breaks that cycle.
    tween.reset();
    while (!optics.empty()) {
        std::shared_ptr<AbstractBody> view = std::move(optics.back());
        optics.pop_back();
        view->destroy();
    }
    if (mAddedListener) {
        removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
        mAddedListener.reset();
    }
    engine::Sprite::dispose();
}

void Optics::onAdded() {
    if (parent() != nullptr) {
        _parent = std::static_pointer_cast<engine::DisplayObjectContainer>(engine::DisplayObject::shared(parent()));
    }
    setTouchable(false);
    removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
    mAddedListener.reset();
    optics.clear();
}

void Optics::update() {
    for (const std::shared_ptr<AbstractBody>& view : optics) view->update();
}

void Optics::focus() {
    reset();
    show();
    if (Space::INSTANCE == nullptr) return;
    for (const auto& element : Space::INSTANCE->optics()) {
        std::shared_ptr<AbstractBody> view = AbstractBody::GET_BODY(element);
        optics.push_back(view);
        addChild(view);
    }
}

void Optics::reset() {
    if (engine::Juggler* j = juggler()) j->removeTweens(this);
    while (!optics.empty()) {
        std::shared_ptr<AbstractBody> view = std::move(optics.back());
        optics.pop_back();
        view->destroy();
    }
}

void Optics::show() {
    if (auto container = _parent.lock()) container->addChild(sharedFromThis());
    startFade(SHOW_SECONDS, 1.0);
}

void Optics::hide() {
    startFade(HIDE_SECONDS, 0.0);
    std::weak_ptr<engine::DisplayObject> weakSelf = sharedFromThis();
    tween->setOnComplete([weakSelf] {
        if (auto self = weakSelf.lock()) self->removeFromParent();
    });
}

void Optics::startFade(double time, double alpha) {
    engine::Juggler* j = juggler();
    if (tween && j) j->remove(tween.get());
    tween = std::make_shared<engine::Tween>(sharedFromThis(), time, "linear");
    tween->fadeTo(alpha);
    if (j) j->add(tween);
}

}  // namespace game
