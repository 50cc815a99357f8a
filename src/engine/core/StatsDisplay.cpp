/*
 * Measures the frame rate while on the stage and shows it with memory use and draw calls. Being
 * added to the stage starts the enter-frame listener and clears the counters; each event adds its
 * time, and once the interval has passed update() turns the sums into text. The draw count is not
 * measured here but set from outside through setDrawCount.
 */
#include "engine/core/StatsDisplay.h"

#include "engine/core/RenderSupport.h"
#include "engine/display/BlendMode.h"
#include "engine/display/Quad.h"
#include "engine/events/EnterFrameEvent.h"
#include "engine/events/Event.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextField.h"
#include "engine/utils/HAlign.h"
#include "engine/utils/VAlign.h"
#include "platform/Capabilities.h"

#include <cstdio>

namespace engine {

namespace {

// One decimal below 100, none from 100 on.
std::string figure(double value) {
    // The format is chosen before rounding: 59.94 gives "59.9", 128.4 gives "128", and 99.96 gives
    // "100.0".
    char text[64];
    std::snprintf(text, sizeof text, value < 100 ? "%.1f" : "%.0f", value);
    return text;
}

}  // namespace

StatsDisplay::StatsDisplay() {
    mBackground = std::make_shared<Quad>(50.0, 25.0, 0x000000, true);
    mTextField = std::make_shared<TextField>(48, 25, "", BitmapFont::MINI, BitmapFont::NATIVE_SIZE, 0xffffff);
    mTextField->setX(2);
    mTextField->setHAlign(HAlign::LEFT);
    mTextField->setVAlign(VAlign::TOP);
    // The background goes in first so that the text, a later child, is drawn on top of it.
    addChild(mBackground);
    addChild(mTextField);
    setBlendMode(BlendMode::NONE);

    addEventListener(Event::ADDED_TO_STAGE, makeListener([this] { onAddedToStage(); }));
    addEventListener(Event::REMOVED_FROM_STAGE, makeListener([this] { onRemovedFromStage(); }));
    // Kept in a member because removal has to name the same listener object that was added.
    mEnterFrameListener = makeListener([this](EnterFrameEvent& event) { onEnterFrame(event); });
}

void StatsDisplay::onAddedToStage() {
    addEventListener(Event::ENTER_FRAME, mEnterFrameListener);
    mTotalTime = 0.0;
    mFrameCount = 0;
    // With the time just cleared, the text shows a rate of 0.0 until the first interval is over.
    update();
}

void StatsDisplay::onRemovedFromStage() {
    removeEventListener(Event::ENTER_FRAME, mEnterFrameListener);
}

void StatsDisplay::onEnterFrame(EnterFrameEvent& event) {
    mTotalTime += event.passedTime();
    ++mFrameCount;
    if (mTotalTime > UPDATE_INTERVAL) {
        // Must precede the clearing, as update() divides the two sums. Frames of 0.026 s pass the
        // half second at the twentieth, and 20 / 0.52 shows as "38.5".
        update();
        mFrameCount = 0;
        mTotalTime = 0.0;
    }
}

void StatsDisplay::update() {
    mFps = mTotalTime > 0 ? mFrameCount / mTotalTime : 0.0;
    // The factor is close to 1 / 1048576, so 100,000,000 bytes show as "95.4".
    mMemory = static_cast<double>(platform::Capabilities::totalMemory()) * 0.000000954;  // bytes to MB
    // Only the figure in the text is lowered; mDrawCount keeps the value that was set.
    const int drawCount = mTotalTime > 0 ? mDrawCount - 2 : mDrawCount;
    mTextField->setText("FPS: " + figure(mFps) + "\nMEM: " + figure(mMemory) + "\nDRW: " + std::to_string(drawCount));
}

const std::string& StatsDisplay::text() const {
    return mTextField->text();
}

void StatsDisplay::render(RenderSupport& support, double parentAlpha) {
    // Draws what is pending, so the overlay's own quads start in an empty batch.
    support.finishQuadBatch();
    Sprite::render(support, parentAlpha);
}

}  // namespace engine
