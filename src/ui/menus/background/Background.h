#pragma once

#include "ui/ScreenTimers.h"
#include "widgets/display/StageLayer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class ColorMatrixFilter;
class Image;
class RenderSupport;
class RenderTexture;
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
// The layer fills the whole stage and mostly holds still (the hue drifts for
// a few seconds after a screen change, the fades are short), yet drawn live
// it costs three full-stage fills and a filter pass every frame. So once it
// has looked the same for two frames it is drawn into a stage-sized texture
// and shown from there with one opaque copy until anything it depends on
// changes (its alpha, the filter's matrix, a child's placement, alpha,
// visibility or texture, the stage or the GPU context). The copy gives the
// same pixels as the live drawing: the picture is drawn with blend mode
// "none" over the whole stage, so nothing below shows through either way.
// A layer that does not meet that (the picture hidden, moved off a corner,
// the layer itself moved, a stage too large for one GPU texture) is always
// drawn live.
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
    // show(slow) after delayMs milliseconds, unless a hide() comes first.
    void showAfter(double delayMs, bool slow = false);
    // Fades to 0.3 over 0.6 s, retires the logo, starts a slow hue drift.
    // Drops the shows still waiting in showAfter().
    //
    // Each fade (show, hide, the first fade-in) replaces the one running, so
    // the last call decides where the alpha ends: a show's second-long fade
    // never outlasts a later hide.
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
    [[nodiscard]] std::shared_ptr<engine::Tween> fadeTween() const { return mFadeTween.lock(); }

    void render(engine::RenderSupport& support, double parentAlpha) override;
    // Whether the last render showed the cached copy (for tests).
    [[nodiscard]] bool drewFromCache() const { return mDrewFromCache; }

    [[nodiscard]] std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;

private:
    void onAdded() override;  // init()
    void fitImage();
    void updateHue();
    void addTween(const std::shared_ptr<engine::Tween>& tween);
    // Replaces the running fade with one to `alpha`.
    void fadeTo(double alpha, double seconds, const char* transition);
    // What the layer's pixels depend on, as raw bits, into `state`.
    void readLayerState(double alpha, std::vector<std::uint64_t>& state) const;
    // The picture covers the stage with blend mode "none" and the layer sits
    // on the stage unmoved, so a copy can stand in for the live drawing.
    [[nodiscard]] bool canCacheLayer() const;
    // Draws the children into mLayerCache at `alpha`; false when it cannot.
    bool drawLayerCache(double alpha);
    void disposeLayerCache();

    std::shared_ptr<engine::Image> mBgImage;
    std::shared_ptr<engine::ColorMatrixFilter> mCmFilter;
    std::weak_ptr<engine::Tween> mHueTween;   // the juggler owns it while it runs
    std::weak_ptr<engine::Tween> mFadeTween;  // likewise; the alpha fade of show, hide or the first fade-in
    ScreenTimers mDelayedShows;               // showAfter()
    std::shared_ptr<widgets::TiledImage> mGrid;
    std::shared_ptr<engine::Image> mCorvaNel;

    std::shared_ptr<engine::RenderTexture> mLayerCache;  // stage-sized; null until the layer first holds still
    std::shared_ptr<engine::Image> mLayerImage;          // shows mLayerCache, unsmoothed
    std::vector<std::uint64_t> mLayerState;              // this frame's state (reused scratch)
    std::vector<std::uint64_t> mLastLayerState;          // the previous frame's
    std::uint64_t mLayerCacheSerial = 0;                 // GPU context mLayerCache was made on
    bool mLayerCached = false;  // mLayerCache holds the layer as mLastLayerState describes it
    bool mDrewFromCache = false;
};

}  // namespace ui
