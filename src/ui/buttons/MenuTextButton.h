#pragma once

#include "engine/display/Sprite.h"
#include "engine/events/EventListener.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class TextField;
class TouchEvent;
class Tween;
}  // namespace engine

namespace ui {

// One line of white text in the font "gothic", given as a language text id;
// the text is the button (no frame). The button's origin is the centre of its
// text, and it centres itself horizontally on the stage when it is added.
//
// Three scale factors, each driven by its own tween, multiply into the shown
// scale: intro (scaleFactor0, once after construction), show/hide
// (scaleFactor1) and blink (scaleFactor2). After every tween step
//     scaleX = scaleY = targetScale * scaleFactor0 * scaleFactor1 * scaleFactor2,
// so the three animations overlap without fighting. targetScale fits the
// text under the height limit (stage points) once, at construction; on the
// stage, and at every text change there, it also keeps the text within
// WIDTH_SHARE of the stage width (a long pack name on a narrow window), and
// goes back to the height limit's scale when a shorter text fits again.
//
// Build it with create(): the intro tween must hold the button, which needs
// the button's owning pointer. All tweens run on the engine's default
// juggler; dispose() takes them off it, so none runs on a disposed button.
class MenuTextButton : public engine::Sprite {
public:
    static constexpr double NO_HEIGHT_LIMIT = 10000;  // stage points
    // The widest a text may be shown at rest, as a share of the stage width.
    static constexpr double WIDTH_SHARE = 0.9;

    // intro: 0 for none, else the intro lasts 0.5 + 0.3 * intro seconds.
    static std::shared_ptr<MenuTextButton> create(std::string_view textID, double intro = 0,
                                                  double maxHeight = NO_HEIGHT_LIMIT);

    // Prefer create(); a button made directly has no intro.
    explicit MenuTextButton(std::string_view textID, double maxHeight = NO_HEIGHT_LIMIT);
    ~MenuTextButton() override;

    void dispose() override;

    [[nodiscard]] const std::string& text() const;
    // A finished text (not an id); re-centred, the scale kept.
    virtual void setText(std::string_view value);
    virtual void appendText(std::string_view value);

    virtual void hideImmidiately();
    virtual void hide();
    virtual void show();
    [[nodiscard]] bool locked() const { return _locked; }
    // Alpha 0.5 when locked; a locked button plays no click but still hears touches.
    virtual void setLocked(bool value);
    virtual void blink();
    virtual void stopBlinking();
    virtual void updateScale();
    // Off the juggler, out of its parent, disposed.
    virtual void destroy();

    [[nodiscard]] double targetScale() const { return mTargetScale; }
    [[nodiscard]] std::shared_ptr<engine::Tween> introTween() const { return mIntroTween.lock(); }
    [[nodiscard]] std::shared_ptr<engine::Tween> blinkTween() const { return mBlinkTween.lock(); }
    [[nodiscard]] std::shared_ptr<engine::Tween> scaleTween() const { return mScaleTween.lock(); }

    // Tweens drive "scaleFactor0", "scaleFactor1" and "scaleFactor2" by name.
    [[nodiscard]] std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;

    std::shared_ptr<engine::TextField> tf;
    double scaleFactor0 = 1;  // intro
    double scaleFactor1 = 1;  // show / hide
    double scaleFactor2 = 1;  // blink

protected:
    // Plays "click" on a touch that ended on an unlocked button.
    virtual void onTouch(engine::TouchEvent& event);
    // Starts the intro; needs the owning pointer (create()).
    void startIntro(double intro);
    // The shared scale tween of show() and hide().
    void startScaleTween(double endValue, std::string_view transition);

private:
    void onAdded();
    void enableTouch();
    void centreText();
    // targetScale from the height limit's scale and the stage width; the
    // shown scale follows at once when it changes.
    void fitToStage();
    [[nodiscard]] std::shared_ptr<engine::Tween> newFactorTween(std::string_view factor, double endValue,
                                                                double seconds, std::string_view transition);

    double mTargetScale = 1;
    double mHeightScale = 1;  // the height limit's scale, fixed at construction
    bool _locked = false;
    // The juggler owns running tweens; these only find them again.
    std::weak_ptr<engine::Tween> mIntroTween;
    std::weak_ptr<engine::Tween> mBlinkTween;
    std::weak_ptr<engine::Tween> mScaleTween;
    engine::EventListenerPtr mAddedListener;
    engine::EventListenerPtr mTouchListener;
};

}  // namespace ui
