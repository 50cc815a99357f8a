#include "engine/filters/BlurFilter.h"

#include "engine/core/Engine.h"
#include "engine/errors/MissingContextError.h"
#include "engine/filters/FragmentFilterMode.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/Texture.h"
#include "platform/gpu/Context3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <string>

namespace engine {

namespace {

// v0: the texel itself; v2, v3: one near offset to either side; v1, v4: one
// far offset to either side. vc4 = (near x, near y, far x, far y).
constexpr const char* VERTEX_PROGRAM =
    "m44 op, va0, vc0       \n"
    "mov v0, va1            \n"
    "sub v1, va1, vc4.zwxx  \n"
    "sub v2, va1, vc4.xyxx  \n"
    "add v3, va1, vc4.xyxx  \n"
    "add v4, va1, vc4.zwxx  \n";

// fc0 = (centre weight, near weight, far weight, unused).
constexpr const char* FRAGMENT_PROGRAM_TAPS =
    "tex ft0,  v0, fs0 <2d, clamp, linear, mipnone> \n"
    "mul ft5, ft0, fc0.xxxx                         \n"
    "tex ft1,  v1, fs0 <2d, clamp, linear, mipnone> \n"
    "mul ft1, ft1, fc0.zzzz                         \n"
    "add ft5, ft5, ft1                              \n"
    "tex ft2,  v2, fs0 <2d, clamp, linear, mipnone> \n"
    "mul ft2, ft2, fc0.yyyy                         \n"
    "add ft5, ft5, ft2                              \n"
    "tex ft3,  v3, fs0 <2d, clamp, linear, mipnone> \n"
    "mul ft3, ft3, fc0.yyyy                         \n"
    "add ft5, ft5, ft3                              \n"
    "tex ft4,  v4, fs0 <2d, clamp, linear, mipnone> \n"
    "mul ft4, ft4, fc0.zzzz                         \n";

constexpr const char* FRAGMENT_PROGRAM_NORMAL_END = "add  oc, ft5, ft4                              \n";

// fc1 = tint (r, g, b, alpha): the tint times the blurred alpha, premultiplied,
// scaled by the tint's alpha.
constexpr const char* FRAGMENT_PROGRAM_TINTED_END =
    "add ft5, ft5, ft4                              \n"
    "mul ft5.xyz, fc1.xyz, ft5.www                  \n"
    "mul oc, ft5, fc1.wwww                          \n";

}  // namespace

BlurFilter::BlurFilter(double blurX, double blurY, double resolution)
    : FragmentFilter(SubclassTag{}, 1, resolution), mBlurX(blurX), mBlurY(blurY) {
    createPrograms();
    updateMarginsAndPasses();
}

std::shared_ptr<BlurFilter> BlurFilter::createGlow(std::uint32_t color, double alpha, double blur,
                                                   double resolution) {
    auto glow = std::make_shared<BlurFilter>(blur, blur, resolution);
    glow->setMode(FragmentFilterMode::BELOW);
    glow->setUniformColor(true, color, alpha);
    return glow;
}

std::shared_ptr<BlurFilter> BlurFilter::createDropShadow(double distance, double angle, std::uint32_t color,
                                                         double alpha, double blur, double resolution) {
    auto shadow = std::make_shared<BlurFilter>(blur, blur, resolution);
    shadow->setOffsetX(std::cos(angle) * distance);
    shadow->setOffsetY(std::sin(angle) * distance);
    shadow->setMode(FragmentFilterMode::BELOW);
    shadow->setUniformColor(true, color, alpha);
    return shadow;
}

std::string BlurFilter::vertexShader() { return VERTEX_PROGRAM; }

std::string BlurFilter::fragmentShader(bool tinted) {
    return std::string(FRAGMENT_PROGRAM_TAPS) + (tinted ? FRAGMENT_PROGRAM_TINTED_END : FRAGMENT_PROGRAM_NORMAL_END);
}

void BlurFilter::createPrograms() {
    mNormalProgram = createProgram(false);
    mTintedProgram = createProgram(true);
}

platform::Program3D* BlurFilter::createProgram(bool tinted) {
    const std::string name = tinted ? TINTED_PROGRAM_NAME : NORMAL_PROGRAM_NAME;
    Engine* engine = Engine::current();
    if (!engine) throw MissingContextError();
    if (platform::Program3D* program = engine->getProgram(name)) return program;
    return engine->registerProgramFromSource(name, VERTEX_PROGRAM, fragmentShader(tinted));
}

void BlurFilter::activate(int pass, platform::Context3D& context, Texture& texture) {
    // The filter quad's texture coordinates span the whole GPU texture, so
    // a texel is 1 / its pixel size, not 1 / the size of the region in use
    // (the two differ when a fractional resolution rounds a pass texture
    // into a larger power-of-two one).
    const ConcreteTexture* root = texture.root();
    const double width = root ? root->nativeWidth() : texture.nativeWidth();
    const double height = root ? root->nativeHeight() : texture.nativeHeight();
    updateParameters(pass, static_cast<int>(width), static_cast<int>(height));

    context.setProgramConstantsFromVector("vertex", 4, std::span<const double>(mOffsets));
    context.setProgramConstantsFromVector("fragment", 0, std::span<const double>(mWeights));

    const platform::Program3D* program = mNormalProgram;
    if (mUniformColor && pass == numPasses() - 1) {
        context.setProgramConstantsFromVector("fragment", 1, std::span<const double>(mColor));
        program = mTintedProgram;
    }
    context.setProgram(program);
}

void BlurFilter::updateParameters(int pass, int textureWidth, int textureHeight) {
    double sigma = 0.0;
    double pixelSize = 0.0;
    const bool horizontal = mBlurX > pass;
    if (horizontal) {
        sigma = std::min(1.0, mBlurX - pass);
        pixelSize = 1.0 / textureWidth;
    } else {
        sigma = std::min(1.0, mBlurY - (pass - std::ceil(mBlurX)));
        pixelSize = 1.0 / textureHeight;
    }

    const double s = MAX_SIGMA * sigma;
    const double twoSigmaSquared = 2.0 * s * s;
    if (twoSigmaSquared > 0.0) {
        const double multiplier = 1.0 / std::sqrt(twoSigmaSquared * std::numbers::pi);
        for (int i = 0; i < 5; ++i)
            mTmpWeights[static_cast<std::size_t>(i)] = multiplier * std::exp(-(i * i) / twoSigmaSquared);
    } else {
        // A sigma too small to square (underflow) is no blur at all.
        mTmpWeights = {1.0, 0.0, 0.0, 0.0, 0.0};
    }

    mWeights[0] = mTmpWeights[0];
    mWeights[1] = mTmpWeights[1] + mTmpWeights[2];
    mWeights[2] = mTmpWeights[3] + mTmpWeights[4];
    const double invSum = 1.0 / (mWeights[0] + 2.0 * mWeights[1] + 2.0 * mWeights[2]);
    mWeights[0] *= invSum;
    mWeights[1] *= invSum;
    mWeights[2] *= invSum;

    // The bilinear positions between the merged texels. A tiny sigma leaves
    // a merged weight of exactly 0 (its taps underflow); the position is
    // then 0 / 0, so the unused tap sits on its first texel instead.
    double nearOffset = (pixelSize * mTmpWeights[1] + 2.0 * pixelSize * mTmpWeights[2]) / mWeights[1];
    double farOffset = (3.0 * pixelSize * mTmpWeights[3] + 4.0 * pixelSize * mTmpWeights[4]) / mWeights[2];
    if (!std::isfinite(nearOffset)) nearOffset = pixelSize;
    if (!std::isfinite(farOffset)) farOffset = 3.0 * pixelSize;

    if (horizontal) mOffsets = {nearOffset, 0.0, farOffset, 0.0};
    else mOffsets = {0.0, nearOffset, 0.0, farOffset};
}

void BlurFilter::updateMarginsAndPasses() {
    if (mBlurX == 0.0 && mBlurY == 0.0) mBlurX = 0.001;
    setNumPasses(static_cast<int>(std::ceil(mBlurX) + std::ceil(mBlurY)));
    setMarginX((3.0 + std::ceil(mBlurX)) / resolution());
    setMarginY((3.0 + std::ceil(mBlurY)) / resolution());
}

void BlurFilter::setBlurX(double value) {
    mBlurX = value;
    updateMarginsAndPasses();
}

void BlurFilter::setBlurY(double value) {
    mBlurY = value;
    updateMarginsAndPasses();
}

void BlurFilter::setUniformColor(bool enable, std::uint32_t color, double alpha) {
    mColor[0] = ((color >> 16) & 0xff) / 255.0;
    mColor[1] = ((color >> 8) & 0xff) / 255.0;
    mColor[2] = (color & 0xff) / 255.0;
    mColor[3] = alpha;
    mUniformColor = enable;
}

}  // namespace engine
