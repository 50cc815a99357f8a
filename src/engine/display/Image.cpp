/*
 * Shows a texture on a quad and hands its vertices to the batching. Positions and texture
 * coordinates stay as they were set on the image, while a second, texture-adjusted copy is what
 * the two copy methods give out. A vertex change only marks that copy stale and the next copy
 * request rebuilds it, so several edits in a row cost one adjustment. Texture and smoothing mode
 * are passed along with the quad when it renders.
 */
#include "engine/display/Image.h"

#include "engine/core/RenderSupport.h"
#include "engine/errors/ArgumentError.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureSmoothing.h"
#include "engine/utils/appendStateBits.h"
#include "platform/BitmapData.h"

namespace engine {

namespace {

const Texture& requireTexture(const std::shared_ptr<Texture>& texture) {
    if (!texture) throw ArgumentError("Texture cannot be null");
    return *texture;
}

double frameWidth(const Texture& texture) {
    return texture.hasFrame() ? texture.frame().width : texture.width();
}

double frameHeight(const Texture& texture) {
    return texture.hasFrame() ? texture.frame().height : texture.height();
}

}  // namespace

// The null check sits in the arguments for Quad because the base is built first, before any
// member. The cache reads its alpha mode from mTexture, since the parameter has been moved from by
// then.
Image::Image(std::shared_ptr<Texture> texture)
    : Quad(frameWidth(requireTexture(texture)), frameHeight(requireTexture(texture)), 0xffffff,
           requireTexture(texture).premultipliedAlpha()),
      mTexture(std::move(texture)),
      mSmoothing(TextureSmoothing::BILINEAR),
      mVertexDataCache(4, mTexture->premultipliedAlpha()) {
    mVertexData.setTexCoords(0, 0.0, 0.0);
    mVertexData.setTexCoords(1, 1.0, 0.0);
    mVertexData.setTexCoords(2, 0.0, 1.0);
    mVertexData.setTexCoords(3, 1.0, 1.0);
    // Quad's constructor reaches its own empty onVertexDataChanged, not this class's override, and
    // the writes above report nothing, so the flag is raised by hand.
    mVertexDataCacheInvalid = true;
}

std::shared_ptr<Image> Image::fromBitmap(const platform::BitmapData& bitmap, bool generateMipMaps, double scale) {
    return std::make_shared<Image>(Texture::fromBitmapData(bitmap, generateMipMaps, false, scale, "bgra"));
}

void Image::textureSize(const Texture& texture, double& width, double& height) {
    width = frameWidth(texture);
    height = frameHeight(texture);
}

void Image::readjustSize() {
    double width = 0.0;
    double height = 0.0;
    textureSize(*mTexture, width, height);
    mVertexData.setPosition(0, 0.0, 0.0);
    mVertexData.setPosition(1, width, 0.0);
    mVertexData.setPosition(2, 0.0, height);
    mVertexData.setPosition(3, width, height);
    onVertexDataChanged();
}

void Image::setTexCoords(int vertexID, const platform::Point& coords) {
    setTexCoordsTo(vertexID, coords.x, coords.y);
}

void Image::setTexCoordsTo(int vertexID, double u, double v) {
    mVertexData.setTexCoords(vertexID, u, v);
    onVertexDataChanged();
}

platform::Point Image::getTexCoords(int vertexID, platform::Point* result) const {
    platform::Point coords;
    mVertexData.getTexCoords(vertexID, coords);
    if (result) *result = coords;
    return coords;
}

void Image::setTexture(std::shared_ptr<Texture> value) {
    if (!value) throw ArgumentError("Texture cannot be null");
    if (value == mTexture) return;
    mTexture = std::move(value);
    mVertexData.setPremultipliedAlpha(mTexture->premultipliedAlpha(), true);
    mVertexDataCache.setPremultipliedAlpha(mTexture->premultipliedAlpha(), false);
    onVertexDataChanged();
}

void Image::setSmoothing(std::string_view value) {
    // Parsed before anything is stored, so an invalid name leaves both the text and the mode as
    // they were.
    const std::optional<TextureSmoothing::Mode> mode = TextureSmoothing::parse(value);
    if (!mode) throw ArgumentError("Invalid smoothing mode: " + std::string(value));
    mSmoothing.assign(value);
    mSmoothingMode = *mode;
}

void Image::copyVertexDataTo(VertexData& targetData, int targetVertexID) {
    copyVertexDataTransformedTo(targetData, targetVertexID, nullptr);
}

void Image::copyVertexDataTransformedTo(VertexData& targetData, int targetVertexID, const platform::Matrix* matrix) {
    if (mVertexDataCacheInvalid) {
        mVertexDataCacheInvalid = false;
        // The adjustment works in place and must start from a fresh copy of the image's own
        // vertices; run again on adjusted values it would map them twice.
        mVertexData.copyTo(mVertexDataCache);
        mTexture->adjustVertexData(mVertexDataCache, 0, 4);
    }
    mVertexDataCache.copyTransformedTo(targetData, targetVertexID, matrix, 0, 4);
}

bool Image::appendRenderState(std::vector<std::uint64_t>& state) const {
    const ConcreteTexture* root = mTexture ? mTexture->root() : nullptr;
    // Refused before anything is appended. The pixels of such a root can change while its pointer
    // stays the same, so the values below would not show the change.
    if (root == nullptr || root->optimizedForRenderTexture()) return false;
    if (!Quad::appendRenderState(state)) return false;
    appendStateBits(state, mTexture.get());
    appendStateBits(state, root);
    state.push_back(static_cast<std::uint64_t>(mSmoothingMode));
    return true;
}

void Image::render(RenderSupport& support, double parentAlpha) {
    support.batchQuad(*this, parentAlpha, mTexture.get(), mSmoothingMode);
}

}  // namespace engine
