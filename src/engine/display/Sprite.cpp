/*
 * Draws a container's subtree either live or from cached quad batches, and cuts drawing, bounds
 * and hit tests to an optional rectangle. flatten() only raises a flag; the next render that gets
 * past the clipping compiles the batches and lowers it, so flag and cache together decide which
 * path is taken. The clipping code shares static scratch objects, so a value in them has to be
 * used before the next clipping call.
 */
#include "engine/display/Sprite.h"

#include "engine/core/RenderSupport.h"
#include "engine/display/BlendMode.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/RectangleUtil.h"
#include "engine/utils/appendStateBits.h"

#include <algorithm>
#include <limits>

namespace engine {

platform::Matrix Sprite::sHelperMatrix;
platform::Point Sprite::sHelperPoint;
platform::Rectangle Sprite::sHelperRect;

Sprite::Sprite() : DisplayObjectContainer(SubclassTag{}) {}

Sprite::~Sprite() = default;

void Sprite::dispose() {
    disposeFlattenedContents();
    DisplayObjectContainer::dispose();
}

void Sprite::disposeFlattenedContents() {
    if (!mFlattenedContents) return;
    // Dropping a shared_ptr does not release a batch that is also held elsewhere, hence the
    // explicit dispose. The reset then makes a second call do nothing.
    for (const std::shared_ptr<QuadBatch>& batch : *mFlattenedContents) batch->dispose();
    mFlattenedContents.reset();
}

void Sprite::flatten() {
    // Raised before the broadcast, so a listener that asks isFlattened() already gets true.
    // Existing batches stay until the next render recompiles them.
    mFlattenRequested = true;
    broadcastEventWith(Event::FLATTEN);
}

void Sprite::unflatten() {
    // Also cancels a request that no render has acted on yet.
    mFlattenRequested = false;
    disposeFlattenedContents();
}

bool Sprite::isFlattened() const {
    return mFlattenedContents.has_value() || mFlattenRequested;
}

platform::Rectangle* Sprite::clipRect() {
    return mClipRect ? &*mClipRect : nullptr;
}

void Sprite::setClipRect(const platform::Rectangle* value) {
    // Writing into the stored rectangle keeps pointers handed out by clipRect() valid; they dangle
    // only once the rectangle is removed or the sprite is gone.
    if (mClipRect && value) mClipRect->setTo(value->x, value->y, value->width, value->height);
    else if (value) mClipRect = *value;
    else mClipRect.reset();
}

std::optional<platform::Rectangle> Sprite::getClipRect(const DisplayObject* targetSpace,
                                                       platform::Rectangle* result) const {
    if (!mClipRect) return std::nullopt;
    (void)getTransformationMatrix(targetSpace, &sHelperMatrix);

    // Seeded with the opposite extremes so that the first corner replaces all four. The maxima
    // start at -max() because min() of a double is the smallest positive value, which would be
    // wrong for wholly negative coordinates.
    double minX = std::numeric_limits<double>::max();
    double maxX = -std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    double maxY = -std::numeric_limits<double>::max();
    const platform::Rectangle& clip = *mClipRect;
    // Read in pairs, the arrays give the four corners. All are needed since a rotation can make
    // any of them the extreme: a 10 x 20 rectangle at the origin, turned by 90 degrees, has
    // corners (0, 0), (-20, 0), (0, 10) and (-20, 10), so its bounds are x -20, y 0, width 20,
    // height 10.
    const double xs[4] = {clip.left(), clip.left(), clip.right(), clip.right()};
    const double ys[4] = {clip.top(), clip.bottom(), clip.top(), clip.bottom()};
    for (int i = 0; i < 4; ++i) {
        (void)MatrixUtil::transformCoords(sHelperMatrix, xs[i], ys[i], &sHelperPoint);
        minX = std::min(minX, sHelperPoint.x);
        maxX = std::max(maxX, sHelperPoint.x);
        minY = std::min(minY, sHelperPoint.y);
        maxY = std::max(maxY, sHelperPoint.y);
    }
    const platform::Rectangle bounds(minX, minY, maxX - minX, maxY - minY);
    if (result) *result = bounds;
    return bounds;
}

platform::Rectangle Sprite::getBounds(const DisplayObject* targetSpace, platform::Rectangle* result) const {
    platform::Rectangle bounds = DisplayObjectContainer::getBounds(targetSpace, result);
    if (mClipRect) {
        const std::optional<platform::Rectangle> clip = getClipRect(targetSpace, &sHelperRect);
        RectangleUtil::intersect(bounds, *clip, &bounds);
        // The container was given `result` before the cut, so it is written again with the
        // intersection.
        if (result) *result = bounds;
    }
    return bounds;
}

DisplayObject* Sprite::hitTest(const platform::Point& localPoint, bool forTouch) {
    if (mClipRect && !mClipRect->containsPoint(localPoint)) return nullptr;
    return DisplayObjectContainer::hitTest(localPoint, forTouch);
}

bool Sprite::appendRenderState(std::vector<std::uint64_t>& state) const {
    if (mClipRect) return false;
    // With a request pending the cached batches are about to be replaced, so the live children
    // describe the state.
    if (!mFlattenedContents || mFlattenRequested) return DisplayObjectContainer::appendRenderState(state);
    // Flattened: what is drawn is the cached batches, whatever the children do.
    appendStateBits(state, alpha());
    appendStateBits(state, std::string_view(blendMode()));
    state.push_back(static_cast<std::uint64_t>(mFlattenedContents->size()));
    for (const std::shared_ptr<QuadBatch>& batch : *mFlattenedContents) {
        // On false, `state` keeps the entries already appended.
        if (!batch->appendRenderState(state)) return false;
    }
    return true;
}

void Sprite::render(RenderSupport& support, double parentAlpha) {
    if (mClipRect) {
        const platform::Rectangle& clip = support.pushClipRect(*getClipRect(stage(), &sHelperRect));
        // Nothing of the subtree could show, so it is skipped, but the push must still be undone.
        // A pending flatten request waits for a later render.
        if (clip.isEmpty()) {
            support.popClipRect();
            return;
        }
    }

    // An error of the subtree passes on to the caller, but the clip stack
    // (which lives from frame to frame) is left as it was found.
    try {
        if (isFlattened()) renderFlattened(support, parentAlpha);
        else DisplayObjectContainer::render(support, parentAlpha);
    } catch (...) {
        if (mClipRect) support.popClipRect();
        throw;
    }

    if (mClipRect) support.popClipRect();
}

void Sprite::renderFlattened(RenderSupport& support, double parentAlpha) {
    if (!mFlattenedContents) mFlattenedContents.emplace();
    if (mFlattenRequested) {
        QuadBatch::compile(*this, *mFlattenedContents);
        // Compiling may have drawn filter outputs with a render state of its
        // own; the scissor of this support is set again.
        support.applyClipRect();
        // Lowered only after compiling, so that an exception leaves the request standing for the
        // next render.
        mFlattenRequested = false;
    }

    // The sprite's own alpha is not baked into the batches: with 0.5 from the parent and 0.5 here
    // they are drawn at 0.25.
    const double alpha = parentAlpha * this->alpha();
    const platform::Matrix mvpMatrix = support.mvpMatrix();
    // Quads collected before this sprite are finished first, so that they stay beneath the cached
    // batches.
    support.finishQuadBatch();
    support.raiseDrawCount(static_cast<int>(mFlattenedContents->size()));

    for (const std::shared_ptr<QuadBatch>& batch : *mFlattenedContents) {
        const std::string& blendMode =
            batch->blendMode() == BlendMode::AUTO ? support.blendMode() : batch->blendMode();
        batch->renderCustom(mvpMatrix, alpha, blendMode);
    }
}

}  // namespace engine
