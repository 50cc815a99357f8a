#pragma once

#include "engine/textures/Texture.h"

#include <memory>
#include <optional>

namespace engine {

// A rectangular region of another texture, drawn without copying pixels.
// Regions may nest; all sample the one ConcreteTexture at the bottom of the
// chain, and texture coordinates are mapped into that root through the root
// clipping, computed once at construction.
class SubTexture : public Texture {
public:
    // region: in the parent's points; none for the whole parent.
    SubTexture(std::shared_ptr<Texture> parentTexture, const std::optional<platform::Rectangle>& region,
               bool ownsParent = false);

    // Disposes the parent first when it owns it.
    void dispose() override;
    void adjustVertexData(VertexData& vertexData, int vertexID, int numVertices) override;
    void adjustTexCoords(std::vector<double>& texCoords, int startIndex = 0, int stride = 0,
                         int count = -1) override;

    [[nodiscard]] double width() const override;
    [[nodiscard]] double height() const override;
    [[nodiscard]] double nativeWidth() const override;
    [[nodiscard]] double nativeHeight() const override;
    [[nodiscard]] double scale() const override;
    [[nodiscard]] platform::TextureBase* base() const override;
    [[nodiscard]] ConcreteTexture* root() const override;
    [[nodiscard]] std::string format() const override;
    [[nodiscard]] bool mipMapping() const override;
    [[nodiscard]] bool premultipliedAlpha() const override;

    [[nodiscard]] const std::shared_ptr<Texture>& parent() const { return mParent; }
    [[nodiscard]] bool ownsParent() const { return mOwnsParent; }
    // A copy: the region as fractions of the parent's size.
    [[nodiscard]] platform::Rectangle clipping() const { return mClipping; }
    [[nodiscard]] platform::Rectangle rootClipping() const { return mRootClipping; }

private:
    void setClipping(const platform::Rectangle& clipping);

    std::shared_ptr<Texture> mParent;
    platform::Rectangle mClipping;
    platform::Rectangle mRootClipping;
    bool mOwnsParent;
};

}  // namespace engine
