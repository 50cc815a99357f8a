/*
 * Presents a part of another texture by arithmetic alone. The constructor turns the region into
 * fractions of the parent and setClipping folds these into fractions of the root. The two adjust
 * methods use the root fractions to move texture coordinates, while the size getters use the
 * parent fractions and the remaining getters ask the parent, which passes the question down the
 * chain.
 */
#include "engine/textures/SubTexture.h"

#include "engine/errors/ArgumentError.h"
#include "engine/errors/RangeError.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/utils/VertexData.h"

namespace engine {

namespace {
platform::Point sHelperPoint;  // scratch for reading texture coordinates; main thread only
}

SubTexture::SubTexture(std::shared_ptr<Texture> parentTexture, const std::optional<platform::Rectangle>& region,
                       bool ownsParent)
    : Texture(SubclassTag{}), mParent(std::move(parentTexture)), mOwnsParent(ownsParent) {
    if (!mParent) throw ArgumentError("Texture cannot be null");
    if (region) {
        const double w = mParent->width();
        const double h = mParent->height();
        // Points become fractions of the parent: in a parent 256 points wide, x 32 and width 64
        // give 0.125 and 0.25.
        setClipping({region->x / w, region->y / h, region->width / w, region->height / h});
    } else {
        setClipping({0.0, 0.0, 1.0, 1.0});
    }
}

// Walks from the parent towards the root, placing the rectangle inside each enclosing region in
// turn. Clipping x 0.5, width 0.5 in a parent with x 0.25, width 0.5 gives x 0.25 + 0.5 * 0.5 =
// 0.5 and width 0.25. Each step uses p->mClipping; p->mRootClipping already contains the levels
// further down, which the loop would then apply twice.
void SubTexture::setClipping(const platform::Rectangle& clipping) {
    mClipping = clipping;
    mRootClipping = clipping;
    const SubTexture* p = dynamic_cast<const SubTexture*>(mParent.get());
    while (p) {
        const platform::Rectangle& c = p->mClipping;
        mRootClipping.x = c.x + mRootClipping.x * c.width;
        mRootClipping.y = c.y + mRootClipping.y * c.height;
        mRootClipping.width *= c.width;
        mRootClipping.height *= c.height;
        p = dynamic_cast<const SubTexture*>(p->mParent.get());
    }
}

void SubTexture::dispose() {
    // Without ownership the parent stays usable, for instance for other regions cut from it.
    if (mOwnsParent) mParent->dispose();
    Texture::dispose();
}

void SubTexture::adjustVertexData(VertexData& vertexData, int vertexID, int numVertices) {
    Texture::adjustVertexData(vertexData, vertexID, numVertices);
    const platform::Rectangle& r = mRootClipping;
    // The coordinates are rewritten in place and must be relative to this region (0 to 1 across
    // it); mapping the same vertices twice would shrink them into the region again.
    for (int i = vertexID; i < vertexID + numVertices; ++i) {
        vertexData.getTexCoords(i, sHelperPoint);
        vertexData.setTexCoords(i, r.x + sHelperPoint.x * r.width, r.y + sHelperPoint.y * r.height);
    }
}

void SubTexture::adjustTexCoords(std::vector<double>& texCoords, int startIndex, int stride, int count) {
    if (startIndex < 0 || stride < 0) throw RangeError("Invalid texture coordinate range");
    const int length = static_cast<int>(texCoords.size());
    // stride is the number of other values between two pairs. A negative count means as many pairs
    // as fit: 10 values from index 0 with stride 2 give (10 - 0 - 2) / 4 + 1 = 3 pairs, at 0, 4
    // and 8.
    if (count < 0) count = (length - startIndex - 2) / (stride + 2) + 1;
    // Pairs that would run past the list are an error, not a silent overrun.
    if (count > 0 && startIndex + (count - 1) * (stride + 2) + 1 >= length)
        throw RangeError("Texture coordinate index out of range");
    const platform::Rectangle& r = mRootClipping;
    int index = startIndex;
    for (int i = 0; i < count; ++i) {
        texCoords[static_cast<std::size_t>(index)] = r.x + texCoords[static_cast<std::size_t>(index)] * r.width;
        texCoords[static_cast<std::size_t>(index) + 1] =
            r.y + texCoords[static_cast<std::size_t>(index) + 1] * r.height;
        index += 2 + stride;
    }
}

// Uses mClipping, not mRootClipping, because the parent's width already reflects its own region.
// Half of a half of a 256-point root is 128 * 0.5 = 64.
double SubTexture::width() const { return mParent->width() * mClipping.width; }
double SubTexture::height() const { return mParent->height() * mClipping.height; }
double SubTexture::nativeWidth() const { return mParent->nativeWidth() * mClipping.width; }
double SubTexture::nativeHeight() const { return mParent->nativeHeight() * mClipping.height; }
// A region cuts pixels out without resampling them, so the ratio of pixels to points stays the
// parent's.
double SubTexture::scale() const { return mParent->scale(); }
platform::TextureBase* SubTexture::base() const { return mParent->base(); }
ConcreteTexture* SubTexture::root() const { return mParent->root(); }
std::string SubTexture::format() const { return mParent->format(); }
bool SubTexture::mipMapping() const { return mParent->mipMapping(); }
bool SubTexture::premultipliedAlpha() const { return mParent->premultipliedAlpha(); }

}  // namespace engine
