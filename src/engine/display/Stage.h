#pragma once

#include "engine/display/DisplayObjectContainer.h"
#include "engine/events/EnterFrameEvent.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class BitmapData;
}

namespace engine {

// Root of the engine's display tree: the stage size in points, the background
// colour, and the per-frame "enterFrame" broadcast. Display objects register
// themselves for the broadcast while they are on the stage and listen for
// "enterFrame", so a frame costs one dispatch per registered object however
// large the tree. The stage cannot be moved, scaled, rotated, skewed or
// filtered.
class Stage : public DisplayObjectContainer {
public:
    Stage(int width, int height, std::uint32_t color = 0);
    ~Stage() override;

    // The enter-frame broadcast: the one stored event, reset with the passed
    // time (seconds) as data, goes to every registered object in
    // registration order (twice to an object registered twice).
    void advanceTime(double passedTime);

    // Null outside 0 ≤ x ≤ stageWidth, 0 ≤ y ≤ stageHeight (edges inside);
    // inside, the topmost child hit or else the stage itself.
    [[nodiscard]] DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;

    // engine-internal: appends without looking for duplicates.
    void addEnterFrameListener(DisplayObject& listener);
    // engine-internal: removes the first occurrence, if any.
    void removeEnterFrameListener(const DisplayObject& listener);
    [[nodiscard]] int numEnterFrameListeners() const { return static_cast<int>(mEnterFrameListeners.size()); }
    // engine-internal: "enterFrame" asked of the stage itself is answered
    // from the registration list, without walking the tree.
    void getChildEventListeners(DisplayObject* object, std::string_view type,
                                std::vector<std::shared_ptr<DisplayObject>>& listeners) override;

    // 0xRRGGBB; used at the next clear.
    [[nodiscard]] std::uint32_t color() const { return mColor; }
    void setColor(std::uint32_t value) { mColor = value; }
    // Points. A write only stores the value: no event, no viewport change.
    [[nodiscard]] int stageWidth() const { return mWidth; }
    void setStageWidth(int value) { mWidth = value; }
    [[nodiscard]] int stageHeight() const { return mHeight; }
    void setStageHeight(int value) { mHeight = value; }

    // Each throws IllegalOperationError with its fixed text and changes nothing.
    void setWidth(double value) override;
    void setHeight(double value) override;
    void setX(double value) override;
    void setY(double value) override;
    void setScaleX(double value) override;
    void setScaleY(double value) override;
    void setRotation(double value) override;
    void setSkewX(double value) override;
    void setSkewY(double value) override;
    void setFilter(std::shared_ptr<FragmentFilter> value) override;

    // Draws the stage into the back buffer, copies it into `destination`
    // (a new bitmap of the back buffer's size when null) and presents it.
    // MissingContextError "Engine context is missing" without a GPU context;
    // the temporary render state is released in every case.
    std::shared_ptr<platform::BitmapData> drawToBitmapData(std::shared_ptr<platform::BitmapData> destination = nullptr);

protected:
    [[nodiscard]] Stage* asStage() override { return this; }
    [[nodiscard]] const Stage* asStage() const override { return this; }

private:
    // `owner` tells a live registration from one whose object has gone, and
    // tells apart two objects that lived at the same address.
    struct EnterFrameEntry {
        DisplayObject* object;
        std::weak_ptr<EventDispatcher> owner;
    };
    [[nodiscard]] static bool isSameObject(const EnterFrameEntry& entry, const DisplayObject& object);

    int mWidth;
    int mHeight;
    std::uint32_t mColor;
    EnterFrameEvent mEnterFrameEvent;
    std::vector<EnterFrameEntry> mEnterFrameListeners;  // registration order; duplicates kept

};

}  // namespace engine
