/*
 * Keeps a rectangle as four vertices and answers its bounds, colours and alphas from them. A
 * vertex colour or alpha write changes the data, calls onVertexDataChanged so that a subclass can
 * drop what it derived, and then works out mTinted again. Rendering passes the quad itself to the
 * render support, and the copy methods write its vertices into a target, transformed if a matrix
 * is given.
 */
#include "engine/display/Quad.h"

#include "engine/utils/appendStateBits.h"

#include "engine/core/RenderSupport.h"
#include "engine/display/DisplayObjectContainer.h"

namespace engine {

platform::Matrix Quad::sHelperMatrix;

Quad::Quad(double width, double height, std::uint32_t color, bool premultipliedAlpha)
    : DisplayObject(SubclassTag{}), mVertexData(4, premultipliedAlpha) {
    mTinted = color != 0xffffff;
    mVertexData.setPosition(0, 0.0, 0.0);
    mVertexData.setPosition(1, width, 0.0);
    mVertexData.setPosition(2, 0.0, height);
    mVertexData.setPosition(3, width, height);
    for (int i = 0; i < 4; ++i) mVertexData.setColorAndAlpha(i, color, 1.0);
    onVertexDataChanged();
}

// All vertices are looked at again, so turning one vertex back to white does not clear the flag
// while another is still coloured.
void Quad::updateTinted(bool tintedByChange) {
    mTinted = tintedByChange || alpha() < 1.0 || mVertexData.tinted();
}

platform::Rectangle Quad::getBounds(const DisplayObject* targetSpace, platform::Rectangle* result) const {
    platform::Rectangle bounds;
    platform::Point corner;
    mVertexData.getPosition(3, corner);
    if (targetSpace == this) {
        bounds.setTo(0.0, 0.0, corner.x, corner.y);
    } else if (targetSpace == static_cast<const DisplayObject*>(static_cast<const DisplayObjectContainer*>(parent())) && rotation() == 0.0 && skewX() == 0.0 && skewY() == 0.0) {
        const double sx = scaleX();
        const double sy = scaleY();
        bounds.setTo(x() - pivotX() * sx, y() - pivotY() * sy, corner.x * sx, corner.y * sy);
        if (sx < 0.0) {
            bounds.width *= -1.0;
            bounds.x -= bounds.width;
        }
        if (sy < 0.0) {
            bounds.height *= -1.0;
            bounds.y -= bounds.height;
        }
    } else {
        // In any other space the corners may be turned, so the box is taken around all four
        // transformed vertices.
        const platform::Matrix matrix = getTransformationMatrix(targetSpace, &sHelperMatrix);
        bounds = mVertexData.getBounds(&matrix, 0, 4);
    }
    if (result) *result = bounds;
    return bounds;
}

bool Quad::appendRenderState(std::vector<std::uint64_t>& state) const {
    appendStateBits(state, alpha());
    appendStateBits(state, std::string_view(blendMode()));
    state.push_back(mVertexData.premultipliedAlpha() ? 1 : 0);
    for (const double v : mVertexData.rawData()) appendStateBits(state, v);
    return true;
}

void Quad::render(RenderSupport& support, double parentAlpha) {
    support.batchQuad(*this, parentAlpha);
}

void Quad::setAlpha(double value) {
    // Stored first, because updateTinted reads alpha() back.
    DisplayObject::setAlpha(value);
    updateTinted(value < 1.0);
}

std::uint32_t Quad::getVertexColor(int vertexID) const {
    return mVertexData.getColor(vertexID);
}

void Quad::setVertexColor(int vertexID, std::uint32_t color) {
    mVertexData.setColor(vertexID, color);
    onVertexDataChanged();
    updateTinted(color != 0xffffff);
}

double Quad::getVertexAlpha(int vertexID) const {
    return mVertexData.getAlpha(vertexID);
}

void Quad::setVertexAlpha(int vertexID, double alpha) {
    mVertexData.setAlpha(vertexID, alpha);
    onVertexDataChanged();
    updateTinted(alpha != 1.0);
}

std::uint32_t Quad::color() const {
    return mVertexData.getColor(0);
}

void Quad::setColor(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) setVertexColor(i, value);
    updateTinted(value != 0xffffff || alpha() != 1.0);
}

void Quad::copyVertexDataTo(VertexData& targetData, int targetVertexID) {
    mVertexData.copyTo(targetData, targetVertexID);
}

void Quad::copyVertexDataTransformedTo(VertexData& targetData, int targetVertexID, const platform::Matrix* matrix) {
    mVertexData.copyTransformedTo(targetData, targetVertexID, matrix, 0, 4);
}

}  // namespace engine
