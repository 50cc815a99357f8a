#pragma once

// The shader assembly texts of every GPU program the engine builds: the 73
// quad-batch programs and the blur and colour-matrix filter programs, written
// out exactly as the engine assembles them (blanks and line feeds included),
// so the assembler, translator and GPU layer tests all check the real set.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct EngineProgram {
    std::string name;
    std::string vertex;    // shader assembly, vertex program
    std::string fragment;  // shader assembly, fragment program
};

// The filters' standard vertex program: position times vc0..vc3, texture
// coordinates passed on in v0.
inline const std::string FILTER_STD_VERTEX_SHADER = "m44 op, va0, vc0 \nmov v0, va1      \n";
inline const std::string FILTER_STD_FRAGMENT_SHADER = "tex oc, v0, fs0 <2d, clamp, linear, mipnone>";

// "<2d,clamp,linear,mipnone>" and its like, as the batch writes them.
inline std::string textureLookupFlags(const std::string& format, bool mipmapped, bool repeat,
                                      const std::string& smoothing) {
    std::string options = "2d";
    options += repeat ? ",repeat" : ",clamp";
    if (format == "compressed") options += ",dxt1";
    else if (format == "compressedAlpha") options += ",dxt5";
    if (smoothing == "none") options += mipmapped ? ",nearest,mipnearest" : ",nearest,mipnone";
    else if (smoothing == "bilinear") options += mipmapped ? ",linear,mipnearest" : ",linear,mipnone";
    else options += mipmapped ? ",linear,miplinear" : ",linear,mipnone";
    return "<" + options + ">";
}

inline std::string imageProgramName(bool tinted, bool mipmapped, bool repeat, const std::string& format,
                                    const std::string& smoothing) {
    unsigned bits = 0;
    if (tinted) bits |= 1;
    if (mipmapped) bits |= 2;
    if (repeat) bits |= 4;
    if (smoothing == "none") bits |= 8;
    else if (smoothing == "trilinear") bits |= 16;
    if (format == "compressed") bits |= 32;
    else if (format == "compressedAlpha") bits |= 64;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", bits);
    return std::string("QB_i.") + hex;
}

// "QB_q" first, then the 72 textured programs in the batch's nesting order.
inline std::vector<EngineProgram> batchPrograms() {
    std::vector<EngineProgram> programs;
    programs.push_back({"QB_q", "m44 op, va0, vc1 \nmul v0, va1, vc0 \n", "mov oc, v0       \n"});
    for (bool tinted : {true, false}) {
        for (bool repeat : {true, false}) {
            for (bool mipmapped : {true, false}) {
                for (const char* smoothing : {"none", "bilinear", "trilinear"}) {
                    for (const char* format : {"bgra", "compressed", "compressedAlpha"}) {
                        const std::string vertex = tinted
                            ? "m44 op, va0, vc1 \nmul v0, va1, vc0 \nmov v1, va2      \n"
                            : "m44 op, va0, vc1 \nmov v1, va2      \n";
                        std::string fragment = tinted
                            ? "tex ft1,  v1, fs0 <\?\?\?> \nmul  oc, ft1,  v0       \n"
                            : "tex  oc,  v1, fs0 <\?\?\?> \n";
                        fragment.replace(fragment.find("<\?\?\?>"), 5,
                                         textureLookupFlags(format, mipmapped, repeat, smoothing));
                        programs.push_back({imageProgramName(tinted, mipmapped, repeat, format, smoothing), vertex,
                                            fragment});
                    }
                }
            }
        }
    }
    return programs;
}

inline std::string blurVertexShader() {
    return "m44 op, va0, vc0       \n"
           "mov v0, va1            \n"
           "sub v1, va1, vc4.zwxx  \n"
           "sub v2, va1, vc4.xyxx  \n"
           "add v3, va1, vc4.xyxx  \n"
           "add v4, va1, vc4.zwxx  \n";
}

inline std::string blurFragmentShader(bool tinted) {
    std::string text =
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
    if (tinted) {
        text +=
            "add ft5, ft5, ft4                              \n"
            "mul ft5.xyz, fc1.xyz, ft5.www                  \n"
            "mul oc, ft5, fc1.wwww                          \n";
    } else {
        text += "add  oc, ft5, ft4                              \n";
    }
    return text;
}

inline std::string colorMatrixFragmentShader() {
    return "tex ft0, v0,  fs0 <2d, clamp, linear, mipnone>  \n"
           "max ft0, ft0, fc5              \n"
           "div ft0.xyz, ft0.xyz, ft0.www  \n"
           "m44 ft0, ft0, fc0              \n"
           "add ft0, ft0, fc4              \n"
           "mul ft0.xyz, ft0.xyz, ft0.www  \n"
           "mov oc, ft0                    \n";
}

inline std::vector<EngineProgram> filterPrograms() {
    return {
        {"BF_n", blurVertexShader(), blurFragmentShader(false)},
        {"BF_t", blurVertexShader(), blurFragmentShader(true)},
        {"CMF", FILTER_STD_VERTEX_SHADER, colorMatrixFragmentShader()},
        // The filter base's own default pair.
        {"FragmentFilter.std", FILTER_STD_VERTEX_SHADER, FILTER_STD_FRAGMENT_SHADER},
    };
}

inline std::vector<EngineProgram> allEnginePrograms() {
    std::vector<EngineProgram> programs = batchPrograms();
    for (EngineProgram& p : filterPrograms()) programs.push_back(std::move(p));
    return programs;
}

}  // namespace test_support
