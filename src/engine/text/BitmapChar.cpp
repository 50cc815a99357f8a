/*
 * Keeps a glyph's metrics and kerning table, and makes new images of its texture on request. The
 * texture may be null, and the glyph then measures 0 by 0.
 */
#include "engine/text/BitmapChar.h"

#include "engine/display/Image.h"
#include "engine/textures/Texture.h"

namespace engine {

BitmapChar::BitmapChar(int id, std::shared_ptr<Texture> texture, double xOffset, double yOffset, double xAdvance)
    : mTexture(std::move(texture)), mCharID(id), mXOffset(xOffset), mYOffset(yOffset), mXAdvance(xAdvance) {}

void BitmapChar::addKerning(int charID, double amount) {
    // A glyph without kerning pairs carries only a null pointer, which getKerning must test before
    // looking anything up.
    if (!mKernings) mKernings = std::make_unique<std::unordered_map<int, double>>();
    (*mKernings)[charID] = amount;
}

double BitmapChar::getKerning(int charID) const {
    if (!mKernings) return 0.0;
    const auto it = mKernings->find(charID);
    return it == mKernings->end() ? 0.0 : it->second;
}

std::shared_ptr<Image> BitmapChar::createImage() const {
    return std::make_shared<Image>(mTexture);
}

double BitmapChar::width() const {
    return mTexture ? mTexture->width() : 0.0;
}

double BitmapChar::height() const {
    return mTexture ? mTexture->height() : 0.0;
}

}  // namespace engine
