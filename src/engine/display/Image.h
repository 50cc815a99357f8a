#pragma once

#include "engine/display/Quad.h"
#include "engine/textures/TextureSmoothing.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {
class BitmapData;
}

namespace engine {

class Texture;

// A quad showing a texture, sized to the texture's frame (or its size when
// it has none). The image's own vertices hold the geometry and texture
// coordinates in the image's terms (0..1 over the region); a cache holds them
// as drawn - moved by the frame, mapped into the root texture - and is rebuilt
// only after a change. The texture is shared, never disposed by the image.
class Image : public Quad {
public:
    // ArgumentError "Texture cannot be null" for null.
    explicit Image(std::shared_ptr<Texture> texture);

    // An image of a new texture made from the bitmap.
    [[nodiscard]] static std::shared_ptr<Image> fromBitmap(const platform::BitmapData& bitmap,
                                                           bool generateMipMaps = true, double scale = 1.0);

    // Sizes the quad to the current texture's frame (or size).
    virtual void readjustSize();
    virtual void setTexCoords(int vertexID, const platform::Point& coords);
    virtual void setTexCoordsTo(int vertexID, double u, double v);
    // As set on the image (not the texture-adjusted values).
    [[nodiscard]] virtual platform::Point getTexCoords(int vertexID, platform::Point* result = nullptr) const;

    [[nodiscard]] const std::shared_ptr<Texture>& texture() const { return mTexture; }
    // ArgumentError "Texture cannot be null"; the same texture does nothing;
    // the size stays until readjustSize.
    virtual void setTexture(std::shared_ptr<Texture> value);
    [[nodiscard]] const std::string& smoothing() const { return mSmoothing; }
    // ArgumentError "Invalid smoothing mode: <value>" unless "none",
    // "bilinear" or "trilinear".
    virtual void setSmoothing(std::string_view value);

    void copyVertexDataTo(VertexData& targetData, int targetVertexID = 0) override;
    void copyVertexDataTransformedTo(VertexData& targetData, int targetVertexID = 0,
                                     const platform::Matrix* matrix = nullptr) override;
    void render(RenderSupport& support, double parentAlpha) override;
    // False for a texture drawn into at run time (a render texture).
    [[nodiscard]] bool appendRenderState(std::vector<std::uint64_t>& state) const override;

protected:
    void onVertexDataChanged() override { mVertexDataCacheInvalid = true; }

private:
    // The texture's frame size, or its size without a frame.
    static void textureSize(const Texture& texture, double& width, double& height);

    std::shared_ptr<Texture> mTexture;
    std::string mSmoothing;
    TextureSmoothing::Mode mSmoothingMode = TextureSmoothing::Mode::BILINEAR;  // mSmoothing as batching compares it
    VertexData mVertexDataCache;
    bool mVertexDataCacheInvalid = true;
};

}  // namespace engine
