#pragma once

#include "engine/display/Sprite.h"
#include "engine/events/EventListener.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Image;
class TouchEvent;
class Tween;
}  // namespace engine

namespace game {

// The game's round icon button: a background with an icon centred on it,
// both atlas regions, scaled so that the button's width is the UI's round
// button size. It pops in and out with a 0.35 s scale tween and can pulse.
// Element handles and the buttons of the in-game bar are UIButtons.
//
// The shown scale is one value for the whole class (targetScale()): every
// construction sets it from the button being built, and every show, pulse
// and reset of every button uses the current value.
//
// Listeners hear the engine's "touch" events on the button as usual; a touch
// of the button that ends is also reported as a UIButtonEvent "button_click"
// dispatched on the button (it does not bubble).
//
// The tweens run on the engine's default juggler and hold the button while
// they run; dispose() takes them off it.
class UIButton : public engine::Sprite {
public:
    static constexpr double TWEEN_SECONDS = 0.35;  // show and hide
    static constexpr double BLINK_SECONDS = 0.2;   // each way
    static constexpr double BLINK_SCALE = 0.7;     // of targetScale, at the pulse's low point
    static constexpr std::string_view HIT_THIS = "hitThis0000";

    // Either name may be empty: that image is not made. An unknown region
    // name throws the atlas lookup's error.
    UIButton(std::string_view iconName, std::string_view bgName);
    ~UIButton() override;

    // NaN until the first button is built.
    [[nodiscard]] static double targetScale();

    void dispose() override;

    // true shows (animated, only when hidden), false is hide().
    virtual void show(bool value);
    // Only when shown: stays visible but untouchable while it shrinks to 0
    // in 0.35 s, then invisible.
    virtual void hide();
    // Invisible at scale 0 at once; running tweens are left running.
    virtual void hideImmidiately();
    // An endless pulse between targetScale and 0.7 of it; hidden and
    // touchable stay as they are.
    virtual void blink();
    virtual void stopBlinking();
    // The same name does nothing; an empty name removes the icon. An unknown
    // region throws the atlas lookup's error and changes nothing.
    virtual void changeIcon(std::string_view name);
    // The pointer image "hitThis0000", pointing at the button from its upper
    // left; needs a background.
    void setHitThisVisible(bool value);

    [[nodiscard]] bool hidden() const { return mHidden; }
    [[nodiscard]] const std::string& iconID() const { return mIconID; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& icon() const { return mIcon; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& bg() const { return mBg; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& hitThisSprite() const { return mHitThisSprite; }
    [[nodiscard]] std::shared_ptr<engine::Tween> showTween() const { return mShowTween.lock(); }
    [[nodiscard]] std::shared_ptr<engine::Tween> blinkTween() const { return mBlinkTween.lock(); }

protected:
    virtual void onTouch(engine::TouchEvent& event);

private:
    [[nodiscard]] static std::shared_ptr<engine::Image> centredImage(std::string_view name);
    void makeUnvisible();
    void stopTweens();

    bool mHidden = false;
    std::string mIconID;
    std::shared_ptr<engine::Image> mIcon;
    std::shared_ptr<engine::Image> mBg;
    std::shared_ptr<engine::Image> mHitThisSprite;
    // The juggler owns running tweens; these only find them again.
    std::weak_ptr<engine::Tween> mShowTween;
    std::weak_ptr<engine::Tween> mBlinkTween;
    engine::EventListenerPtr mTouchListener;
};

}  // namespace game
