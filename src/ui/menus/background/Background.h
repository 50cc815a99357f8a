#pragma once

#include "widgets/display/StageLayer.h"

#include <memory>

namespace engine {
class ColorMatrixFilter;
class Image;
class Tween;
}  // namespace engine

namespace widgets {
class TiledImage;
}

namespace ui {

// The bottom layer of the UI root: the picture "bg" fitted to the stage
// (top-left aligned, overhanging on the right or at the bottom), its hue
// slowly cycling through a colour-matrix filter, the tiled "grid" over the
// whole stage and, until the first level is launched, the publisher's small
// logo in the bottom-right corner. Opaque behind the menus; faded to 30 %
// while a level is played.
//
// One instance (INSTANCE, not owned), made by the shell with std::make_shared
// and added to the UI root once; it builds itself on "addedToStage". A second
// construction throws "titlebackround instance already exists!".
class Background : public widgets::StageLayer {
public:
    static Background* INSTANCE;
    // The publisher's logo is shown; false for good once it has faded out.
    static inline bool SHOW_CORVANEL = true;

    static constexpr double PLAYING_ALPHA = 0.3;

    Background();
    ~Background() override;
    void dispose() override;

    // Fades in to alpha 1 over 1 s (2 s when slow).
    void show(bool slow = false);
    // Fades to 0.3 over 0.6 s, retires the logo, starts a slow hue drift.
    void hide();
    // A new hue animation towards a random hue over 5 s (1 s when fast); the
    // one running stops where it is.
    void animate(bool fast = false);
    // Fades the logo out over 0.6 s and removes it.
    void hideCorva();
    void init();

    // The hue shift, -1..1 (the whole colour circle); "hue" for tweens.
    double hue = 0;

    [[nodiscard]] const std::shared_ptr<engine::Image>& bgImage() const { return mBgImage; }
    [[nodiscard]] const std::shared_ptr<engine::ColorMatrixFilter>& cmFilter() const { return mCmFilter; }
    [[nodiscard]] const std::shared_ptr<widgets::TiledImage>& grid() const { return mGrid; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& corvaNel() const { return mCorvaNel; }
    [[nodiscard]] std::shared_ptr<engine::Tween> huetween() const { return mHueTween.lock(); }

    [[nodiscard]] std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;

private:
    void onAdded() override;  // init()
    void fitImage();
    void updateHue();
    void addTween(const std::shared_ptr<engine::Tween>& tween);

    std::shared_ptr<engine::Image> mBgImage;
    std::shared_ptr<engine::ColorMatrixFilter> mCmFilter;
    std::weak_ptr<engine::Tween> mHueTween;  // the juggler owns it while it runs
    std::shared_ptr<widgets::TiledImage> mGrid;
    std::shared_ptr<engine::Image> mCorvaNel;
};

}  // namespace ui
