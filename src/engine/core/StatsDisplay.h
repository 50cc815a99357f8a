#pragma once

#include "engine/display/Sprite.h"
#include "engine/events/EventListener.h"

#include <memory>
#include <string>

namespace engine {

class EnterFrameEvent;
class Quad;
class TextField;

// The statistics overlay: a 50 x 25 point box of three lines in the built-in
// font "mini" - frames per second, memory in use (MB) and the draw calls of
// the last frame. The engine shows it on demand (Engine::showStatsAt) and
// writes the draw count after every frame; the overlay measures the frame
// rate itself, as the average over each half second of enter-frame events.
// It draws opaque (blend mode "none") and never joins the batch of what was
// drawn before it.
class StatsDisplay : public Sprite {
public:
    static constexpr double UPDATE_INTERVAL = 0.5;  // seconds between two refreshes of the text

    StatsDisplay();

    // Recomputes the frame rate and memory figure and rewrites the text.
    void update();
    void render(RenderSupport& support, double parentAlpha) override;
    // Builds what it draws while rendering: cannot tell beforehand.
    [[nodiscard]] bool appendRenderState(std::vector<std::uint64_t>&) const override { return false; }

    [[nodiscard]] int drawCount() const { return mDrawCount; }
    void setDrawCount(int value) { mDrawCount = value; }
    [[nodiscard]] double fps() const { return mFps; }
    void setFps(double value) { mFps = value; }
    [[nodiscard]] double memory() const { return mMemory; }  // MB
    void setMemory(double value) { mMemory = value; }
    // The three lines as last written.
    [[nodiscard]] const std::string& text() const;

private:
    void onAddedToStage();
    void onRemovedFromStage();
    void onEnterFrame(EnterFrameEvent& event);

    std::shared_ptr<Quad> mBackground;
    std::shared_ptr<TextField> mTextField;
    int mFrameCount = 0;
    double mTotalTime = 0.0;  // seconds since the last refresh
    double mFps = 0.0;
    double mMemory = 0.0;
    int mDrawCount = 0;
    EventListenerPtr mEnterFrameListener;
};

}  // namespace engine
