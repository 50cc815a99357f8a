#pragma once

#include "engine/display/DisplayObject.h"
#include "engine/utils/VertexData.h"

#include <cstdint>
#include <memory>

namespace engine {

// An axis-aligned rectangle of four coloured vertices in its own space:
// 0 top-left (0, 0), 1 top-right (width, 0), 2 bottom-left (0, height),
// 3 bottom-right (width, height). It draws by joining the render support's
// current quad batch.
//
// tinted() tells the batching whether the quad may show anything other than
// the plain texture (or white): some vertex is not opaque white, or the
// object's alpha is below 1. It is kept up to date on every colour and alpha
// change, including vertex writes made while the object alpha is below 1.
class Quad : public DisplayObject {
public:
    Quad(double width, double height, std::uint32_t color = 0xffffff, bool premultipliedAlpha = true);

    [[nodiscard]] platform::Rectangle getBounds(const DisplayObject* targetSpace,
                                                platform::Rectangle* result = nullptr) const override;
    void render(RenderSupport& support, double parentAlpha) override;
    [[nodiscard]] bool appendRenderState(std::vector<std::uint64_t>& state) const override;
    void setAlpha(double value) override;

    // Vertex indices 0..3; others raise RangeError.
    [[nodiscard]] virtual std::uint32_t getVertexColor(int vertexID) const;
    virtual void setVertexColor(int vertexID, std::uint32_t color);
    [[nodiscard]] virtual double getVertexAlpha(int vertexID) const;
    virtual void setVertexAlpha(int vertexID, double alpha);
    // The colour of vertex 0; writing sets all four.
    [[nodiscard]] virtual std::uint32_t color() const;
    virtual void setColor(std::uint32_t value);
    virtual void copyVertexDataTo(VertexData& targetData, int targetVertexID = 0);
    virtual void copyVertexDataTransformedTo(VertexData& targetData, int targetVertexID = 0,
                                             const platform::Matrix* matrix = nullptr);
    [[nodiscard]] bool tinted() const { return mTinted; }
    [[nodiscard]] bool premultipliedAlpha() const { return mVertexData.premultipliedAlpha(); }

protected:
    // Called after every change of the vertices.
    virtual void onVertexDataChanged() {}
    // mTinted after a change: `tintedByChange`, or the object alpha below 1,
    // or any vertex not opaque white.
    void updateTinted(bool tintedByChange);

    bool mTinted = false;
    VertexData mVertexData;

private:
    static platform::Matrix sHelperMatrix;
};

}  // namespace engine
