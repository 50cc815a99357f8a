#pragma once

#include "platform/BitmapData.h"
#include "platform/NativeListener.h"
#include "platform/NativeStage.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class NativeDisplayObject;

// The native layer above the GPU picture (native display objects drawn over
// the Stage3D's picture): the engine's fatal-error text and the shell's
// preloader (NativeTextField, PreloaderAnimation). Its children are placed in overlay units; the overlay's x, y
// (native stage pixels) and scale map them onto the window, so content placed
// in stage points lines up with the engine's picture.
//
// Drawing: while a GPU context presents frames, the overlay is drawn with GL
// just before each present (the native stage's before-present hook). In a
// frame in which nothing was presented - no context, a lost one, or an
// engine that stopped drawing - and the overlay has children, it presents the
// window itself: the stage colour with the overlay on top, through GL when a
// GL context is current, else through SDL's window surface. The last picture
// it presented this way is kept for inspection (lastFallbackFrame).
class NativeOverlay {
public:
    // Added to the stage: it is drawn from the next frame on.
    explicit NativeOverlay(NativeStage& stage);
    ~NativeOverlay();
    NativeOverlay(const NativeOverlay&) = delete;
    NativeOverlay& operator=(const NativeOverlay&) = delete;

    // Removes the overlay from the stage: nothing is drawn any more. Safe twice.
    void removeFromStage();
    [[nodiscard]] bool onStage() const { return mStage != nullptr; }

    // Topmost last.
    void addChild(std::shared_ptr<NativeDisplayObject> child);
    void removeChild(const NativeDisplayObject* child);
    [[nodiscard]] int numChildren() const { return static_cast<int>(mChildren.size()); }
    [[nodiscard]] const std::shared_ptr<NativeDisplayObject>& getChildAt(int index) const;

    double x = 0.0;  // native stage pixels
    double y = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;

    // Draws the children over `target` (native stage pixels), "over" blending.
    void compose(BitmapData& target) const;
    // The last frame the overlay presented without the GPU, or an empty
    // bitmap; and how many it presented so.
    [[nodiscard]] const BitmapData& lastFallbackFrame() const { return mFallbackFrame; }
    [[nodiscard]] int fallbackPresentCount() const { return mFallbackPresents; }

private:
    struct GlResources;

    void drawWithGl();
    void onFrameEnd();
    void fallbackPresent();

    NativeStage* mStage;
    std::vector<std::shared_ptr<NativeDisplayObject>> mChildren;
    NativeStage::BeforePresentPtr mBeforePresent;
    NativeListenerPtr mFrameListener;
    bool mPresentedThisFrame = false;
    BitmapData mFallbackFrame{0, 0};
    int mFallbackPresents = 0;
    std::unique_ptr<GlResources> mGl;
};

}  // namespace platform
