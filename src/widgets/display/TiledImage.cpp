/*
 * Lays copies of one texture over a rectangle by moving a single Image from cell to cell and
 * adding it to quad batches. Setters store the new value, raise one of two change flags and call
 * invalidate(); validate() later brings the image up to date and rebuilds the whole grid. The
 * queue is known only from the first arrival on the stage, so earlier changes wait in _isInvalid
 * until addedToStageHandler() queues them. Bounds and hit tests read _hitArea, which the size
 * setters write at once, so they do not wait for the tiles.
 */
#include "widgets/display/TiledImage.h"

#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "engine/display/QuadBatch.h"
#include "engine/errors/ArgumentError.h"
#include "engine/errors/RangeError.h"
#include "engine/events/Event.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureSmoothing.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/toInt32.h"
#include "widgets/core/ValidationQueue.h"
#include "widgets/core/getDisplayObjectDepthFromStage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace widgets {

platform::Point TiledImage::sHelperPoint;
platform::Matrix TiledImage::sHelperMatrix;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// setTexture() must come first, as the area is computed from the texture's size: 64 x 32 at scale
// 0.5 starts as 32 x 16. NaN compares unequal to everything, so the first setWidth() and
// setHeight() take effect. With no queue yet, invalidate() only raises its flag and never asks for
// a shared pointer, which cannot exist during construction.
TiledImage::TiledImage(std::shared_ptr<engine::Texture> texture, double textureScale)
    : _originalImageWidth(NaN), _originalImageHeight(NaN), _width(NaN), _height(NaN), _textureScale(textureScale) {
    setTexture(std::move(texture));
    initializeWidthAndHeight();
    _batches.push_back(makeBatch());

    mFlattenListener = engine::makeListener([this] { flattenHandler(); });
    addEventListener(engine::Event::FLATTEN, mFlattenListener);
    mAddedToStageListener = engine::makeListener([this] { addedToStageHandler(); });
    addEventListener(engine::Event::ADDED_TO_STAGE, mAddedToStageListener);
}

TiledImage::~TiledImage() = default;

void TiledImage::initializeWidthAndHeight() {
    setWidth(_originalImageWidth * _textureScale);
    setHeight(_originalImageHeight * _textureScale);
}

platform::Rectangle TiledImage::getBounds(const engine::DisplayObject* targetSpace, platform::Rectangle* result) const {
    platform::Rectangle bounds;
    if (targetSpace == this) {
        bounds = _hitArea;
    } else {
        (void)getTransformationMatrix(targetSpace, &sHelperMatrix);
        // The extremes start reversed so that the first corner replaces them; all four corners
        // count because a rotation can put an extreme at any one.
        double minX = std::numeric_limits<double>::max();
        double maxX = -std::numeric_limits<double>::max();
        double minY = minX;
        double maxY = maxX;
        const double xs[] = {_hitArea.x, _hitArea.x + _hitArea.width};
        const double ys[] = {_hitArea.y, _hitArea.y + _hitArea.height};
        for (const double x : xs) {
            for (const double y : ys) {
                (void)engine::MatrixUtil::transformCoords(sHelperMatrix, x, y, &sHelperPoint);
                minX = std::min(minX, sHelperPoint.x);
                maxX = std::max(maxX, sHelperPoint.x);
                minY = std::min(minY, sHelperPoint.y);
                maxY = std::max(maxY, sHelperPoint.y);
            }
        }
        bounds.setTo(minX, minY, maxX - minX, maxY - minY);
    }
    if (result) *result = bounds;
    return bounds;
}

engine::DisplayObject* TiledImage::hitTest(const platform::Point& localPoint, bool forTouch) {
    // Visibility and touchability matter only for touches; a plain hit test finds a hidden image
    // too.
    if (forTouch && (!visible() || !touchable())) return nullptr;
    return _hitArea.containsPoint(localPoint) ? this : nullptr;
}

// The image is made on the first call, from the constructor, and given the new texture on later
// ones. The tile size changes but the area does not: at scale 1, going from 64 to 32 points wide
// turns a 128-point row of two tiles into four.
void TiledImage::setTexture(std::shared_ptr<engine::Texture> value) {
    if (!value) throw engine::ArgumentError("Texture cannot be null");
    if (value == _texture) return;
    _texture = std::move(value);
    if (!_image) {
        _image = std::make_shared<engine::Image>(_texture);
        _image->setTouchable(false);
    } else {
        _image->setTexture(_texture);
        _image->readjustSize();
    }
    const platform::Rectangle frame = _texture->frame();
    _originalImageWidth = frame.width;
    _originalImageHeight = frame.height;
    _layoutChanged = true;
    invalidate();
}

void TiledImage::setSmoothing(std::string_view value) {
    if (!engine::TextureSmoothing::isValid(value))
        throw engine::ArgumentError("Invalid smoothing mode: " + std::string(value));
    _smoothing.assign(value);
    _propertiesChanged = true;
    invalidate();
}

void TiledImage::setColor(std::uint32_t value) {
    if (_color == value) return;
    _color = value;
    _propertiesChanged = true;
    invalidate();
}

void TiledImage::setUseSeparateBatch(bool value) {
    if (_useSeparateBatch == value) return;
    _useSeparateBatch = value;
    _propertiesChanged = true;
    invalidate();
}

void TiledImage::setTextureScale(double value) {
    if (_textureScale == value) return;
    _textureScale = value;
    _layoutChanged = true;
    invalidate();
}

void TiledImage::setWidth(double value) {
    if (_width == value) return;
    _width = _hitArea.width = value;
    _layoutChanged = true;
    invalidate();
}

void TiledImage::setHeight(double value) {
    if (_height == value) return;
    _height = _hitArea.height = value;
    _layoutChanged = true;
    invalidate();
}

void TiledImage::setSize(double width, double height) {
    setWidth(width);
    setHeight(height);
}

void TiledImage::invalidate() {
    if (_isInvalid) return;
    _isInvalid = true;
    if (_validationQueue) _validationQueue->addControl(std::dynamic_pointer_cast<IValidating>(sharedFromThis()), false);
}

void TiledImage::addedToStageHandler() {
    // Taken before queueing, since the queue works in depth order, and counted again at each
    // arrival because the parent may differ.
    _depth = getDisplayObjectDepthFromStage(*this);
    _validationQueue = ValidationQueue::forEngine(engine::Engine::current());
    if (_isInvalid && _validationQueue)
        _validationQueue->addControl(std::dynamic_pointer_cast<IValidating>(sharedFromThis()), false);
}

void TiledImage::flatten() {
    validate();
    Sprite::flatten();
}

void TiledImage::flattenHandler() {
    // If the image is also queued, the pass that follows finds _isInvalid false and returns at
    // once.
    validate();
}

void TiledImage::validate() {
    if (!_validationQueue || !stage() || !_isInvalid) return;
    if (_isValidating) {
        _validationQueue->addControl(std::dynamic_pointer_cast<IValidating>(sharedFromThis()), true);
        return;
    }
    _isValidating = true;
    try {
        if (_propertiesChanged) {
            _image->setSmoothing(_smoothing);
            _image->setColor(_color);
        }
        // Tiles carry the smoothing and colour the image had when they were added, so a property
        // change also needs a full rebuild, after the image is updated.
        if (_propertiesChanged || _layoutChanged) rebuildTiles();
    } catch (...) {
        // Not pending any more, so that the next change queues it again; the
        // change flags stay for that attempt.
        _isValidating = false;
        _isInvalid = false;
        throw;
    }
    _layoutChanged = false;
    _propertiesChanged = false;
    _isValidating = false;
    _isInvalid = false;
}

std::shared_ptr<engine::QuadBatch> TiledImage::makeBatch() {
    auto batch = std::make_shared<engine::QuadBatch>();
    batch->setTouchable(false);
    addChild(batch);
    return batch;
}

void TiledImage::prepareBatches(std::size_t count) {
    while (_batches.size() > count) {
        _batches.back()->removeFromParent(true);
        _batches.pop_back();
    }
    while (_batches.size() < count) _batches.push_back(makeBatch());
    // Kept batches are reset too, because rebuildTiles() adds from the first tile again and the
    // old quads would otherwise remain.
    for (const auto& batch : _batches) {
        batch->setBatchable(!_useSeparateBatch);
        batch->reset();
    }
}

void TiledImage::rebuildTiles() {
    const double tileWidth = _originalImageWidth * _textureScale;
    const double tileHeight = _originalImageHeight * _textureScale;
    const std::int32_t columns = engine::toInt32(std::ceil(_width / tileWidth));
    const std::int32_t rows = engine::toInt32(std::ceil(_height / tileHeight));
    // Widened before multiplying: 100,000 columns by 100,000 rows overflows 32 bits, and the limit
    // check below needs the true count.
    const std::int64_t count = columns > 0 && rows > 0 ? static_cast<std::int64_t>(columns) * rows : 0;
    // Checked before the batches are touched: their earlier tiles stay.
    if (count > MAX_NUM_TILES) {
        throw engine::RangeError("Tiled image needs " + std::to_string(count) + " tiles, more than the " +
                                 std::to_string(MAX_NUM_TILES) + " it draws (" + std::to_string(MAX_NUM_BATCHES) +
                                 " quad batches of " + std::to_string(engine::QuadBatch::MAX_NUM_QUADS) + ")");
    }
    constexpr std::int64_t perBatch = engine::QuadBatch::MAX_NUM_QUADS;
    // Rounds up, so 8193 tiles take two batches; the minimum of one keeps the batch that batch()
    // returns when there are no tiles.
    prepareBatches(static_cast<std::size_t>(std::max<std::int64_t>(1, (count + perBatch - 1) / perBatch)));
    _image->setScaleX(_textureScale);
    _image->setScaleY(_textureScale);

    double x = 0.0;
    double y = 0.0;
    double nextX = tileWidth;
    double nextY = tileHeight;
    for (std::int64_t i = 0; i < count; ++i) {
        _image->setX(x);
        _image->setY(y);
        // The last column takes what is left: a width of 200 with 64-point tiles gives four
        // columns, the last with x = 192 and nextX = 256, so w is 8 and u is 0.125.
        const double w = nextX >= _width ? _width - x : tileWidth;
        const double h = nextY >= _height ? _height - y : tileHeight;
        _image->setWidth(w);
        _image->setHeight(h);

        // A cut tile shows the matching part of the texture, not a squeezed whole.
        const double u = w / tileWidth;
        const double v = h / tileHeight;
        // One point serves three corners in turn, so the order of the assignments matters: corner
        // 1 gets (u, 0), corner 3 (u, v) and corner 2 (0, v).
        sHelperPoint.x = u;
        sHelperPoint.y = 0.0;
        _image->setTexCoords(1, sHelperPoint);
        sHelperPoint.y = v;
        _image->setTexCoords(3, sHelperPoint);
        sHelperPoint.x = 0.0;
        _image->setTexCoords(2, sHelperPoint);

        _batches[static_cast<std::size_t>(i / perBatch)]->addImage(*_image, 1.0, nullptr);

        // The test that cut the tile's width also ends the row, so the next tile starts at the
        // left edge, one tile lower.
        if (nextX >= _width) {
            x = 0.0;
            nextX = tileWidth;
            y = nextY;
            nextY = nextY + tileHeight;
        } else {
            x = nextX;
            nextX = nextX + tileWidth;
        }
    }
}

}  // namespace widgets
