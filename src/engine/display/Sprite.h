#pragma once

#include "engine/display/DisplayObjectContainer.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {

class QuadBatch;

// The concrete container: base of every screen, layer and view. It adds two
// optional features to the container:
//
// Flattening: flatten() asks for the whole subtree to be compiled, at the
// next render, into a few cached quad batches in the sprite's own space
// (colours and alphas below the sprite baked in; filters in the subtree
// drawn in as they are then). Later renders draw only those batches, one draw
// call each, until flatten() is called again or unflatten(). The sprite's own
// position, scale, rotation and alpha still apply at every draw; hit tests,
// bounds and events keep using the live children.
//
// Clipping: a rectangle in the sprite's own space limits drawing (through
// the render support's clip stack, as the axis-aligned bounds of the turned
// rectangle on the stage), hit tests and bounds.
class Sprite : public DisplayObjectContainer {
public:
    Sprite();
    ~Sprite() override;

    // Disposes the cached batches, then the container.
    void dispose() override;
    // The container's bounds cut to the clipping rectangle; no overlap gives
    // (0, 0, 0, 0).
    [[nodiscard]] platform::Rectangle getBounds(const DisplayObject* targetSpace,
                                                platform::Rectangle* result = nullptr) const override;
    // Null outside the clipping rectangle, else the container's hit test.
    [[nodiscard]] DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;
    void render(RenderSupport& support, double parentAlpha) override;
    // False while clipped; the cached batches while flattened; otherwise the
    // container's state.
    [[nodiscard]] bool appendRenderState(std::vector<std::uint64_t>& state) const override;

    // Requests a (re)compilation at the next render and broadcasts "flatten"
    // into the subtree at once, so lazily built descendants bring their
    // quads up to date first.
    virtual void flatten();
    // Drops the cached batches; the children are drawn live again.
    virtual void unflatten();
    // Cached batches exist or a compilation is requested.
    [[nodiscard]] virtual bool isFlattened() const;

    // The sprite's own clipping rectangle (not a copy: changing it changes
    // the clipping), or null.
    [[nodiscard]] virtual platform::Rectangle* clipRect();
    // With a rectangle already set, the new values are copied into it;
    // otherwise a copy of the new one is stored. Null removes the clipping.
    virtual void setClipRect(const platform::Rectangle* value);
    void setClipRect(const platform::Rectangle& value) { setClipRect(&value); }
    // The axis-aligned bounds of the clipping rectangle in targetSpace (null:
    // the space above the topmost ancestor); nullopt without a clipping
    // rectangle. Fills `result` when given.
    [[nodiscard]] virtual std::optional<platform::Rectangle> getClipRect(const DisplayObject* targetSpace,
                                                                         platform::Rectangle* result = nullptr) const;

    // Read-only views for tests and tools: the cached batches (null while none exist).
    [[nodiscard]] const std::vector<std::shared_ptr<QuadBatch>>* flattenedContents() const {
        return mFlattenedContents ? &*mFlattenedContents : nullptr;
    }

private:
    void disposeFlattenedContents();
    void renderFlattened(RenderSupport& support, double parentAlpha);

    std::optional<std::vector<std::shared_ptr<QuadBatch>>> mFlattenedContents;  // owned; disposed here
    bool mFlattenRequested = false;
    std::optional<platform::Rectangle> mClipRect;  // the sprite's own space

    // Scratch of the clipping paths; a result in them lives until the next
    // call. Main thread only.
    static platform::Matrix sHelperMatrix;
    static platform::Point sHelperPoint;
    static platform::Rectangle sHelperRect;
};

}  // namespace engine
