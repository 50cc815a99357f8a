#pragma once

#include "engine/textures/SubTexture.h"

#include <functional>
#include <memory>

namespace platform {
class Matrix;
}

namespace engine {

class DisplayObject;
class Image;
class RenderSupport;

// A texture that display objects are drawn into at any moment (not only in
// the engine's render pass), with a render state of its own. Anything can
// show it like another texture, an Image for instance.
//
// Persistent mode (the default) keeps what was drawn before: two textures of
// equal size take turns as the draw target. Binding a GPU target clears it,
// so each drawing bundle first copies the previous content out of the other
// texture (one full-size quad, skipped on the very first draw) and then draws
// the new objects on top. base() and root() follow the texture of the latest
// draw, so an image of this texture always shows the latest content.
//
// Drawing is clipped to (0, 0, width, height) in points, so nothing lands in
// the padding of a power-of-two root.
//
// Make it with std::make_shared. Needs the engine's GPU context.
class RenderTexture : public SubTexture {
public:
    // Width and height in points; a scale ≤ 0 is the engine's content scale
    // factor.
    RenderTexture(int width, int height, bool persistent = true, double scale = -1.0);
    ~RenderTexture() override;

    // Releases both textures, the helper image and the render state. Safe twice.
    void dispose() override;

    // Draws the object (with its children) with its own transformation, or
    // with `matrix` instead when given; alpha multiplies the object's.
    // Inside a drawBundled block it joins that bundle. A null object does
    // nothing. The anti-aliasing level is accepted and has no effect.
    virtual void draw(DisplayObject* object, const platform::Matrix* matrix = nullptr, double alpha = 1.0,
                      int antiAliasing = 0);
    // Runs the block with this texture as the target; every draw() inside
    // joins one bundle (one swap, one clear, one copy). The render state is
    // restored even when the block throws; the error then goes on.
    // MissingContextError "Engine context is missing" without a context.
    virtual void drawBundled(const std::function<void()>& drawingBlock, int antiAliasing = 0);
    // Makes the latest content fully transparent.
    // MissingContextError "Engine context is missing" without a context.
    virtual void clear();
    [[nodiscard]] virtual bool isPersistent() const { return mBufferTexture != nullptr; }

    [[nodiscard]] platform::TextureBase* base() const override;
    [[nodiscard]] ConcreteTexture* root() const override;

private:
    static constexpr bool PMA = true;  // both textures hold premultiplied alpha

    [[nodiscard]] static std::shared_ptr<Texture> createTexture(int width, int height, double scale);
    void renderObject(DisplayObject& object, const platform::Matrix* matrix, double alpha);
    // Ends a bundle: draws what is batched, resets the render state and
    // returns drawing to the back buffer.
    void finishBundle();

    std::shared_ptr<Texture> mActiveTexture;  // target of the current or latest draw
    std::shared_ptr<Texture> mBufferTexture;  // the content before the latest draw; null when not persistent
    std::shared_ptr<Image> mHelperImage;      // shows mBufferTexture; null when not persistent
    bool mDrawing = false;
    bool mBufferReady = false;
    bool mDisposed = false;
    std::unique_ptr<RenderSupport> mSupport;

    static platform::Rectangle sClipRect;  // scratch of drawBundled; main thread only
};

}  // namespace engine
