#pragma once

#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/events/EventListener.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "widgets/core/IValidating.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Image;
class Texture;
}  // namespace engine

namespace widgets {

class ValidationQueue;

// Fills a rectangle of any size with copies of one texture laid edge to
// edge from the top-left corner, row by row; the copies in the last column
// and row are cut at the edge (their texture coordinates shortened), not
// squeezed. Its children are quad batches with one quad per tile, stamped
// from one reused image, filled in order and each up to the MAX_NUM_QUADS it
// holds: an area of up to 8192 tiles (a 64-point tile covers 7680 x 4320)
// costs one draw call, a larger one a draw call per further 8192 tiles (eight
// for the grid on a 16384 x 16384 stage). Only the first batch stays when the
// area shrinks again.
//
// Changes only mark the image invalid; the tiles are rebuilt at most once per
// frame by the engine's validation queue (or at once by a flattening
// ancestor's "flatten" broadcast), and only while the image is on the stage.
//
// Unlike other display objects, writing width and height sets the size of
// the tiled area; it does not scale the object. Units: points.
class TiledImage : public engine::Sprite, public IValidating {
public:
    // ArgumentError "Texture cannot be null". The area starts as one tile.
    explicit TiledImage(std::shared_ptr<engine::Texture> texture, double textureScale = 1.0);
    ~TiledImage() override;

    [[nodiscard]] platform::Rectangle getBounds(const engine::DisplayObject* targetSpace,
                                                platform::Rectangle* result = nullptr) const override;
    // The image itself inside its area (left and top edges included), never a tile.
    [[nodiscard]] engine::DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;
    // Brings the tiles up to date, then flattens as a sprite does, so the
    // cached batches hold current tiles.
    void flatten() override;
    [[nodiscard]] double width() const override { return _width; }
    void setWidth(double value) override;
    [[nodiscard]] double height() const override { return _height; }
    void setHeight(double value) override;

    [[nodiscard]] const std::shared_ptr<engine::Texture>& texture() const { return _texture; }
    // ArgumentError "Texture cannot be null"; the area keeps its size.
    virtual void setTexture(std::shared_ptr<engine::Texture> value);
    [[nodiscard]] const std::string& smoothing() const { return _smoothing; }
    // ArgumentError "Invalid smoothing mode: <value>".
    virtual void setSmoothing(std::string_view value);
    [[nodiscard]] std::uint32_t color() const { return _color; }
    virtual void setColor(std::uint32_t value);
    [[nodiscard]] bool useSeparateBatch() const { return _useSeparateBatch; }
    virtual void setUseSeparateBatch(bool value);
    [[nodiscard]] double textureScale() const { return _textureScale; }
    virtual void setTextureScale(double value);
    [[nodiscard]] std::int32_t depth() const override { return _depth; }
    virtual void setSize(double width, double height);
    // Rebuilds the tiles when invalid and on the stage with a queue.
    // RangeError when the area would need more than MAX_NUM_TILES tiles; the
    // earlier tiles stay then, and the next change tries again.
    void validate() override;

    // The most batches, and so tiles, one image draws: 32 batches of 8192,
    // four times what the grid needs on the largest stage the game opens
    // (16384 x 16384 in 64-point tiles). Beyond it the area is refused
    // rather than filled with millions of quads.
    static constexpr int MAX_NUM_BATCHES = 32;
    static constexpr std::int64_t MAX_NUM_TILES =
        static_cast<std::int64_t>(MAX_NUM_BATCHES) * engine::QuadBatch::MAX_NUM_QUADS;

    [[nodiscard]] bool isInvalid() const { return _isInvalid; }
    // The first batch: tiles 0 to 8191.
    [[nodiscard]] const std::shared_ptr<engine::QuadBatch>& batch() const { return _batches.front(); }
    // Every batch in use, in drawing order; never empty.
    [[nodiscard]] const std::vector<std::shared_ptr<engine::QuadBatch>>& batches() const { return _batches; }

protected:
    virtual void invalidate();

private:
    void initializeWidthAndHeight();
    void flattenHandler();
    void addedToStageHandler();
    void rebuildTiles();
    // Adds or removes batches until there are `count`, all reset.
    void prepareBatches(std::size_t count);
    [[nodiscard]] std::shared_ptr<engine::QuadBatch> makeBatch();

    bool _propertiesChanged = true;
    bool _layoutChanged = true;
    platform::Rectangle _hitArea;
    std::vector<std::shared_ptr<engine::QuadBatch>> _batches;  // children, first always there
    std::shared_ptr<engine::Image> _image;
    double _originalImageWidth;
    double _originalImageHeight;
    double _width;
    double _height;
    std::shared_ptr<engine::Texture> _texture;
    std::string _smoothing = "bilinear";
    std::uint32_t _color = 0xffffff;
    bool _useSeparateBatch = true;
    double _textureScale = 1.0;
    bool _isValidating = false;
    bool _isInvalid = false;
    std::shared_ptr<ValidationQueue> _validationQueue;
    std::int32_t _depth = -1;

    engine::EventListenerPtr mFlattenListener;
    engine::EventListenerPtr mAddedToStageListener;

    // Scratch for texture coordinates and bounds, shared by all tiled images.
    static platform::Point sHelperPoint;
    static platform::Matrix sHelperMatrix;
};

}  // namespace widgets
