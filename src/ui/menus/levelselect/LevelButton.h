#pragma once

#include "engine/display/Sprite.h"
#include "engine/events/EventListener.h"

#include <memory>

namespace engine {
class Image;
class TextField;
class TouchEvent;
class Tween;
}  // namespace engine

namespace ui {

// One level on the level select screen: a round disc with a glow, the
// level's number within its pack, a lock while the level is locked and a
// tick once it has been passed. Additive blending.
//
// On reaching the stage it takes the size of 1.6 round buttons and flies in
// over 3 s from a point pulled towards the stage centre (a button d points
// from the centre starts d * d / 1000 points nearer to it) to its resting
// place (initX, initY).
//
// Appearance by state (set locked first, then passed):
//   locked             lock shown, number hidden, not touchable, plain glow
//   open, not passed   number shown, touchable, glow with tripled green
//   passed             number (unless locked), plain glow, tick on top
// A tap that ends on an open button raises LevelButtonEvent "launchlevel" on
// the button and plays "click"; a locked one does nothing.
class LevelButton : public engine::Sprite {
public:
    static constexpr double SIZE_IN_ROUND_BUTTONS = 1.6;
    static constexpr double FLY_IN_SECONDS = 3.0;

    // id: the number shown (index within the pack + 1); levelID: absolute
    // level index; (x, y): the resting place in the parent.
    LevelButton(int id, int levelID, int x, int y);
    ~LevelButton() override;
    void dispose() override;

    void setPassed(bool value);
    [[nodiscard]] bool locked() const;
    void setLocked(bool value);
    // Off the juggler, no more touches, out of the parent and disposed.
    void destroy();

    int levelID;
    int id;

    [[nodiscard]] double initX() const { return mInitX; }
    [[nodiscard]] double initY() const { return mInitY; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& glow() const { return bg; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& lockImage() const { return lock; }
    [[nodiscard]] const std::shared_ptr<engine::TextField>& titleField() const { return title; }
    [[nodiscard]] const std::shared_ptr<engine::Sprite>& tickHolder() const { return passedSprite; }
    [[nodiscard]] std::shared_ptr<engine::Tween> flyIn() const { return tween.lock(); }

private:
    void onAdded();
    void onTouch(engine::TouchEvent& event);

    double mInitX;
    double mInitY;
    std::weak_ptr<engine::Tween> tween;  // the juggler owns it while it runs
    std::shared_ptr<engine::Image> bg;
    std::shared_ptr<engine::Image> body;
    std::shared_ptr<engine::TextField> title;
    std::shared_ptr<engine::Image> lock;
    std::shared_ptr<engine::Sprite> passedSprite;
    std::shared_ptr<engine::Image> passedTick;
    engine::EventListenerPtr mAddedListener;
    engine::EventListenerPtr mTouchListener;
};

}  // namespace ui
