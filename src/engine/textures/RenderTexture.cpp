/*
 * Renders display objects into a texture through a private RenderSupport. drawBundled frames the
 * work: it swaps the two textures in persistent mode, binds and clears the target, copies the
 * earlier content back, runs the block and leaves through finishBundle. draw opens such a bundle
 * by itself, unless mDrawing shows that one is open, and then goes straight to renderObject.
 */
#include "engine/textures/RenderTexture.h"

#include "engine/core/Engine.h"
#include "engine/core/RenderSupport.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "engine/errors/MissingContextError.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/TextureSmoothing.h"

#include <utility>

namespace engine {

platform::Rectangle RenderTexture::sClipRect;

std::shared_ptr<Texture> RenderTexture::createTexture(int width, int height, double scale) {
    std::shared_ptr<Texture> texture = Texture::empty(width, height, PMA, false, true, scale, "bgra");
    // After a context loss (when the engine restores textures at all) the
    // content comes back empty.
    ConcreteTexture* root = texture->root();
    // The action is stored inside the very texture it points to, so the raw pointer cannot outlive
    // its target, and a shared pointer here would keep the texture alive through itself.
    root->setOnRestore([root] { root->clear(); });
    return texture;
}

RenderTexture::RenderTexture(int width, int height, bool persistent, double scale)
    : SubTexture(createTexture(width, height, scale), platform::Rectangle(0.0, 0.0, width, height), true) {
    // parent() stays this first texture for good, while mActiveTexture changes places with
    // mBufferTexture. That is why base() and root() are overridden to ask mActiveTexture.
    mActiveTexture = parent();
    mSupport = std::make_unique<RenderSupport>();
    const ConcreteTexture* root = mActiveTexture->root();
    // The projection spans the root, which can be larger than the requested size. Both textures
    // are created with the same arguments, so one projection serves either target.
    mSupport->setOrthographicProjection(0.0, 0.0, root->width(), root->height());

    if (persistent) {
        mBufferTexture = createTexture(width, height, scale);
        mHelperImage = std::make_shared<Image>(mBufferTexture);
        mHelperImage->setSmoothing(TextureSmoothing::NONE);
    }
}

RenderTexture::~RenderTexture() = default;

platform::TextureBase* RenderTexture::base() const {
    return mActiveTexture->base();
}

ConcreteTexture* RenderTexture::root() const {
    return mActiveTexture->root();
}

void RenderTexture::draw(DisplayObject* object, const platform::Matrix* matrix, double alpha, int antiAliasing) {
    if (!object) return;
    if (mDrawing) renderObject(*object, matrix, alpha);
    else drawBundled([&] { renderObject(*object, matrix, alpha); }, antiAliasing);
}

void RenderTexture::renderObject(DisplayObject& object, const platform::Matrix* matrix, double alpha) {
    // Reset for each object, or the transformation of one draw would carry over to the next in the
    // same bundle.
    mSupport->loadIdentity();
    mSupport->setBlendMode(object.blendMode());
    if (matrix) mSupport->prependMatrix(*matrix);
    else mSupport->transformMatrix(object);
    object.render(*mSupport, alpha);
}

void RenderTexture::drawBundled(const std::function<void()>& drawingBlock, int) {
    // Checked before the swap, so a failed call leaves the textures in their roles.
    if (!Engine::currentContext()) throw MissingContextError();

    if (isPersistent()) {
        // With the latest content in A, the swap makes B the target and A the source of the copy.
        // The helper image must be pointed at A again, as it still shows the texture of the
        // previous turn.
        std::swap(mActiveTexture, mBufferTexture);
        mHelperImage->setTexture(mBufferTexture);
    }

    sClipRect.setTo(0.0, 0.0, mActiveTexture->width(), mActiveTexture->height());
    mSupport->pushClipRect(sClipRect);
    try {
        mSupport->setRenderTarget(mActiveTexture);
        mSupport->clear();

        // The first bundle has no earlier content to copy; it only sets the flag, and later ones
        // copy.
        if (isPersistent() && mBufferReady) mHelperImage->render(*mSupport, 1.0);
        else mBufferReady = true;

        mDrawing = true;
        if (drawingBlock) drawingBlock();
    } catch (...) {
        finishBundle();
        throw;
    }
    // Outside the try block, so an error thrown by finishBundle itself does not run it a second
    // time.
    finishBundle();
}

void RenderTexture::finishBundle() {
    mDrawing = false;
    // The pending quads must go out while the texture is still the target and the clip rectangle
    // still applies; after the target changes they would land in the back buffer.
    mSupport->finishQuadBatch();
    mSupport->nextFrame();
    mSupport->setRenderTarget(nullptr);
    mSupport->popClipRect();
}

void RenderTexture::clear() {
    if (!Engine::currentContext()) throw MissingContextError();
    // Clearing the active texture is enough: the next bundle swaps, clears the other one as its
    // new target and copies from this empty one, so older content does not return.
    mSupport->setRenderTarget(mActiveTexture);
    mSupport->clear();
    mSupport->setRenderTarget(nullptr);
}

void RenderTexture::dispose() {
    if (mDisposed) return;
    mDisposed = true;
    mSupport->dispose();
    mActiveTexture->dispose();
    if (mBufferTexture) {
        mBufferTexture->dispose();
        mHelperImage->dispose();
    }
    // The parent is one of the textures disposed above and is disposed again here through
    // ownership, which ConcreteTexture allows.
    SubTexture::dispose();
}

}  // namespace engine
