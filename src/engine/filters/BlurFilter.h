#pragma once

#include "engine/filters/FragmentFilter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// A separable Gaussian blur: ceil(blurX) horizontal passes, then ceil(blurY)
// vertical ones. Each pass samples five texels with three weights; the two
// outer pairs are merged into one bilinear tap each, so a pass reads the
// centre and two positions to either side. A fractional amount adds one
// weaker pass.
//
// With a uniform colour the last pass outputs that colour times the blurred
// alpha, which makes a glow or, shifted, a drop shadow (drawn below the
// object by the factories).
//
// The programs "BF_n" and "BF_t" live in the engine's program registry and
// are shared by every blur filter.
class BlurFilter : public FragmentFilter {
public:
    static constexpr const char* NORMAL_PROGRAM_NAME = "BF_n";
    static constexpr const char* TINTED_PROGRAM_NAME = "BF_t";
    static constexpr double MAX_SIGMA = 2.0;

    // The assembly texts of the two blur programs (NORMAL_PROGRAM_NAME and,
    // with tinted, TINTED_PROGRAM_NAME).
    [[nodiscard]] static std::string vertexShader();
    [[nodiscard]] static std::string fragmentShader(bool tinted);

    // Amounts in passes per direction. Needs the engine and its context.
    explicit BlurFilter(double blurX = 1.0, double blurY = 1.0, double resolution = 1.0);

    // Colour 0xRRGGBB, alpha 0..1; the programs stay as they are.
    void setUniformColor(bool enable, std::uint32_t color = 0x000000, double alpha = 1.0);

    [[nodiscard]] double blurX() const { return mBlurX; }
    void setBlurX(double value);
    [[nodiscard]] double blurY() const { return mBlurY; }
    void setBlurY(double value);

    // A yellow glow below the object, tinting its last pass.
    [[nodiscard]] static std::shared_ptr<BlurFilter> createGlow(std::uint32_t color = 0xffff00, double alpha = 1.0,
                                                                double blur = 1.0, double resolution = 0.5);
    // A black shadow below the object, shifted by distance (points) along
    // angle (radians).
    [[nodiscard]] static std::shared_ptr<BlurFilter> createDropShadow(double distance = 4.0, double angle = 0.785,
                                                                      std::uint32_t color = 0x000000,
                                                                      double alpha = 0.5, double blur = 1.0,
                                                                      double resolution = 0.5);

    // Read-only views for tests and tools: the constants of the most recently activated pass.
    // Offsets in texture coordinates (near x, near y, far x, far y); weights
    // (centre, near, far, 0).
    [[nodiscard]] const std::array<double, 4>& offsets() const { return mOffsets; }
    [[nodiscard]] const std::array<double, 4>& weights() const { return mWeights; }
    [[nodiscard]] bool uniformColor() const { return mUniformColor; }
    [[nodiscard]] const std::array<double, 4>& color() const { return mColor; }

protected:
    void createPrograms() override;
    void activate(int pass, platform::Context3D& context, Texture& texture) override;

private:
    [[nodiscard]] static platform::Program3D* createProgram(bool tinted);
    void updateParameters(int pass, int textureWidth, int textureHeight);
    void updateMarginsAndPasses();

    double mBlurX;
    double mBlurY;
    bool mUniformColor = false;
    platform::Program3D* mNormalProgram = nullptr;  // owned by the engine's registry
    platform::Program3D* mTintedProgram = nullptr;  // owned by the engine's registry
    std::array<double, 4> mOffsets{0.0, 0.0, 0.0, 0.0};  // vc4
    std::array<double, 4> mWeights{0.0, 0.0, 0.0, 0.0};  // fc0
    std::array<double, 4> mColor{1.0, 1.0, 1.0, 1.0};    // fc1
    std::array<double, 5> mTmpWeights{};                  // the raw Gaussian weights of the current pass
};

}  // namespace engine
