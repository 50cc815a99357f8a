/*
 * Recolours a texture in a single shader pass by a 4 × 5 matrix kept on the CPU. The adjust
 * methods each build a 20-number matrix and hand it through concatValues to concat, which
 * multiplies it onto the user matrix. concat and setMatrix both end in updateShaderMatrix, which
 * reorders the numbers for the registers that activate uploads. The two scratch buffers are static
 * and shared by the filters of this class, so two threads must not adjust matrices at once.
 */
#include "engine/filters/ColorMatrixFilter.h"

#include "engine/core/Engine.h"
#include "engine/errors/ArgumentError.h"
#include "engine/errors/MissingContextError.h"
#include "platform/gpu/Context3D.h"

#include <cmath>
#include <numbers>
#include <span>

namespace engine {

namespace {

// fc0..fc3: the 4 × 4 part; fc4: the offsets; fc5: MIN_COLOR.
constexpr const char* FRAGMENT_PROGRAM_TEXT =
    "tex ft0, v0,  fs0 <2d, clamp, linear, mipnone>  \n"  // the texel, premultiplied
    "max ft0, ft0, fc5              \n"                   // alpha at least 0.0001 for the division
    "div ft0.xyz, ft0.xyz, ft0.www  \n"                   // straight alpha
    "m44 ft0, ft0, fc0              \n"                   // the 4 × 4 part
    "add ft0, ft0, fc4              \n"                   // the offsets
    "mul ft0.xyz, ft0.xyz, ft0.www  \n"                   // premultiplied again
    "mov oc, ft0                    \n";

constexpr const char* INVALID_LENGTH = "Invalid matrix length: must be 20";

}  // namespace

const char* const ColorMatrixFilter::FRAGMENT_SHADER = FRAGMENT_PROGRAM_TEXT;

std::array<double, 20> ColorMatrixFilter::sTmpMatrix1{};
std::vector<double> ColorMatrixFilter::sTmpMatrix2;

// A virtual call made in the base constructor would not reach this class, so the program is
// fetched here.
ColorMatrixFilter::ColorMatrixFilter(const std::vector<double>* matrix) : FragmentFilter(SubclassTag{}, 1, 1.0) {
    createPrograms();
    setMatrix(matrix);
}

// Runs again whenever a new context arrives, since the old program pointer is then stale. The
// registry is asked first, so the source is registered only by the first filter that needs it.
void ColorMatrixFilter::createPrograms() {
    Engine* engine = Engine::current();
    if (!engine) throw MissingContextError();
    mShaderProgram = engine->getProgram(PROGRAM_NAME);
    if (!mShaderProgram) mShaderProgram = engine->registerProgramFromSource(PROGRAM_NAME, STD_VERTEX_SHADER,
                                                                            FRAGMENT_PROGRAM_TEXT);
}

// The 20 numbers fill fc0 to fc4, four to a register, which makes fc5 the next free one.
void ColorMatrixFilter::activate(int, platform::Context3D& context, Texture&) {
    context.setProgramConstantsFromVector("fragment", 0, std::span<const double>(mShaderMatrix));
    context.setProgramConstantsFromVector("fragment", 5, std::span<const double>(MIN_COLOR));
    context.setProgram(mShaderProgram);
}

void ColorMatrixFilter::setMatrix(const std::vector<double>* value) {
    // Checked before anything is written, so a refused matrix leaves the current one intact.
    if (value && value->size() != 20) throw ArgumentError(INVALID_LENGTH);
    if (!value) mUserMatrix.assign(IDENTITY.begin(), IDENTITY.end());
    else copyMatrix(*value, mUserMatrix);
    updateShaderMatrix();
}

void ColorMatrixFilter::reset() {
    setMatrix(nullptr);
}

void ColorMatrixFilter::concat(const std::vector<double>& matrix) {
    if (matrix.size() != 20) throw ArgumentError(INVALID_LENGTH);
    const std::vector<double>& m = mUserMatrix;
    const std::vector<double>& n = matrix;
    // Computes n × m, treating both as having a fifth row of 0, 0, 0, 0, 1; that row is why only
    // column 4 adds n's own offset. Brightness 0.5 followed by invert gives a red offset of -1 *
    // 127.5 + 255 = 127.5.
    for (std::size_t y = 0; y < 4; ++y) {
        const std::size_t i = y * 5;
        for (std::size_t x = 0; x < 5; ++x) {
            sTmpMatrix1[i + x] = n[i] * m[x] + n[i + 1] * m[x + 5] + n[i + 2] * m[x + 10] + n[i + 3] * m[x + 15] +
                                 (x == 4 ? n[i + 4] : 0.0);
        }
    }
    // Copied back only now, because each new row still reads all four old rows of m.
    mUserMatrix.assign(sTmpMatrix1.begin(), sTmpMatrix1.end());
    updateShaderMatrix();
}

void ColorMatrixFilter::concatValues(std::initializer_list<double> values) {
    sTmpMatrix2.clear();
    sTmpMatrix2.insert(sTmpMatrix2.end(), values);
    concat(sTmpMatrix2);
}

// Reads exactly 20 numbers, so the caller must have checked the length.
void ColorMatrixFilter::copyMatrix(const std::vector<double>& from, std::vector<double>& to) {
    to.assign(from.begin(), from.begin() + 20);
}

void ColorMatrixFilter::invert() {
    concatValues({-1, 0, 0, 0, 255, 0, -1, 0, 0, 255, 0, 0, -1, 0, 255, 0, 0, 0, 1, 0});
}

// Each colour row sums to 1, so greys stay put. At -1 the rows all become the luma weights; at 0
// the matrix is the identity.
void ColorMatrixFilter::adjustSaturation(double sat) {
    sat += 1.0;
    const double invSat = 1.0 - sat;
    const double invLumR = invSat * LUMA_R;
    const double invLumG = invSat * LUMA_G;
    const double invLumB = invSat * LUMA_B;
    concatValues({invLumR + sat, invLumG, invLumB, 0, 0,
                  invLumR, invLumG + sat, invLumB, 0, 0,
                  invLumR, invLumG, invLumB + sat, 0, 0,
                  0, 0, 0, 1, 0});
}

void ColorMatrixFilter::adjustContrast(double value) {
    const double s = value + 1.0;
    // Keeps 128 fixed while the other levels spread from it: value 1 gives s = 2 and o = -128, so
    // 128 stays 128 and 100 becomes 72.
    const double o = 128.0 * (1.0 - s);
    concatValues({s, 0, 0, 0, o, 0, s, 0, 0, o, 0, 0, s, 0, o, 0, 0, 0, 1, 0});
}

void ColorMatrixFilter::adjustBrightness(double value) {
    const double o = value * 255.0;
    concatValues({1, 0, 0, 0, o, 0, 1, 0, 0, o, 0, 0, 1, 0, o, 0, 0, 0, 1, 0});
}

// At 0 the cosine is 1 and the sine 0, which leaves the identity. The cosine and sine terms of
// each row cancel out, so a row sums to 1 and greys keep their level.
void ColorMatrixFilter::adjustHue(double value) {
    const double angle = value * std::numbers::pi;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double r = LUMA_R;
    const double g = LUMA_G;
    const double b = LUMA_B;
    concatValues({
        r + c * (1 - r) + s * (-r), g + c * (-g) + s * (-g), b + c * (-b) + s * (1 - b), 0, 0,
        r + c * (-r) + s * 0.143, g + c * (1 - g) + s * 0.140, b + c * (-b) + s * (-0.283), 0, 0,
        r + c * (-r) + s * (-(1 - r)), g + c * (-g) + s * g, b + c * (1 - b) + s * b, 0, 0,
        0, 0, 0, 1, 0});
}

void ColorMatrixFilter::updateShaderMatrix() {
    const std::vector<double>& m = mUserMatrix;
    // Column 4 is pulled out of the rows and moved to the end, scaled from 0..255 to the shader's
    // 0..1.
    mShaderMatrix = {m[0],  m[1],  m[2],  m[3],  m[5],  m[6],  m[7],  m[8],
                     m[10], m[11], m[12], m[13], m[15], m[16], m[17], m[18],
                     m[4] / 255.0, m[9] / 255.0, m[14] / 255.0, m[19] / 255.0};
}

}  // namespace engine
