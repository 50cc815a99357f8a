#pragma once

#include "engine/filters/FragmentFilter.h"

#include <array>
#include <vector>

namespace engine {

// A one-pass filter that maps every texel's colour through a 4 × 5 matrix:
// each output channel (red, green, blue, alpha; one row each) is a weighted
// sum of the straight-alpha input channels plus an offset in colour units of
// 0..255. Adjustments are concatenated: the earlier ones act first.
//
// The GPU receives the matrix as fc0..fc3 (the 4 × 4 part, one row per
// register) and fc4 (the offsets in 0..1), rebuilt after every change.
// The program "CMF" is shared by all colour matrix filters.
class ColorMatrixFilter : public FragmentFilter {
public:
    static constexpr const char* PROGRAM_NAME = "CMF";
    // The fragment program's assembly text (the vertex program is the standard one).
    static const char* const FRAGMENT_SHADER;
    static constexpr std::array<double, 20> IDENTITY = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                                                        0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    static constexpr std::array<double, 4> MIN_COLOR = {0, 0, 0, 0.0001};
    static constexpr double LUMA_R = 0.299;
    static constexpr double LUMA_G = 0.587;
    static constexpr double LUMA_B = 0.114;

    // Null (or no argument): the identity. Needs the engine and its context.
    // ArgumentError "Invalid matrix length: must be 20" for another length.
    explicit ColorMatrixFilter(const std::vector<double>* matrix = nullptr);
    explicit ColorMatrixFilter(const std::vector<double>& matrix) : ColorMatrixFilter(&matrix) {}

    // The user matrix itself: changing it in place reaches the GPU only at
    // the next change made through this class.
    [[nodiscard]] std::vector<double>& matrix() { return mUserMatrix; }
    [[nodiscard]] const std::vector<double>& matrix() const { return mUserMatrix; }
    // Null: the identity. ArgumentError "Invalid matrix length: must be 20"
    // for another length (the matrix stays as it was).
    void setMatrix(const std::vector<double>* value);
    void setMatrix(const std::vector<double>& value) { setMatrix(&value); }
    void reset();
    // Applies `matrix` (20 numbers) after the current one. ArgumentError
    // "Invalid matrix length: must be 20" for another length.
    void concat(const std::vector<double>& matrix);

    void invert();
    // -1: grey; 0: no change.
    void adjustSaturation(double sat);
    void adjustContrast(double value);
    // Added to each colour channel, in 0..1 of full scale.
    void adjustBrightness(double value);
    // -1..1 is a half turn either way around the colour wheel.
    void adjustHue(double value);

    // The form uploaded to the GPU: the 4 × 4 part row by row, then the
    // offsets / 255.
    [[nodiscard]] const std::vector<double>& shaderMatrix() const { return mShaderMatrix; }

protected:
    void createPrograms() override;
    void activate(int pass, platform::Context3D& context, Texture& texture) override;

private:
    void concatValues(std::initializer_list<double> values);
    static void copyMatrix(const std::vector<double>& from, std::vector<double>& to);
    void updateShaderMatrix();

    std::vector<double> mUserMatrix;
    std::vector<double> mShaderMatrix;
    platform::Program3D* mShaderProgram = nullptr;  // owned by the engine's registry

    static std::array<double, 20> sTmpMatrix1;  // scratch of concat
    static std::vector<double> sTmpMatrix2;     // scratch of concatValues
};

}  // namespace engine
