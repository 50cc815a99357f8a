// Compiles and links the translated engine programs with the real OpenGL ES
// 2.0 driver (headless: SDL_VIDEODRIVER=offscreen) and draws with one of
// them, so the GLSL we generate is checked by a GLSL compiler, not by eye.

#include "platform/gpu/ShaderTranslator.h"

#include "shader_assembler/ShaderAssembler.h"
#include "support/EnginePrograms.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::ShaderTranslator;
using platform::TranslatedProgram;
using shader_assembler::ShaderAssembler;

// Feeds shader source through the assembler, the translator and the OpenGL ES 2.0 driver, and
// checks what the driver makes of it. The fixture opens one hidden window and context for the
// whole suite, and its tests are skipped with a stored reason if that fails. In a test, translate
// turns assembly text into GLSL and link compiles both stages and joins them, printing the
// numbered source when the driver objects. The last test goes on to draw into a texture and read
// the pixels back. GL state outlives a single test, so each one deletes the programs it linked.
std::string withLineNumbers(const std::string& source) {
    std::istringstream in(source);
    std::ostringstream out;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) out << n << ": " << line << "\n";
    return out.str();
}

class GlesContext : public ::testing::Test {
protected:
    // Runs once before the first test. A machine without video or OpenGL ES is not a failure here,
    // so the reason is stored for SetUp to report.
    static void SetUpTestSuite() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            sSkipReason = std::string("no video: ") + SDL_GetError();
            return;
        }
        // SDL reads these attributes when it creates the window and the context, so they have to
        // be set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        sWindow = SDL_CreateWindow("shader test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        // If the window failed, the context stays null too, so the single check on the context
        // covers both failures.
        if (sWindow) sContext = SDL_GL_CreateContext(sWindow);
        if (!sContext) sSkipReason = std::string("no OpenGL ES 2.0 context: ") + SDL_GetError();
    }

    static void TearDownTestSuite() {
        // The context goes before the window it was created for.
        if (sContext) SDL_GL_DeleteContext(sContext);
        if (sWindow) SDL_DestroyWindow(sWindow);
        // A repeated run in the same process calls the setup again. If that failed, an old pointer
        // here would let the tests run on a deleted context.
        sContext = nullptr;
        sWindow = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the tests can use GL without
        // checking for a context.
        if (!sContext) GTEST_SKIP() << sSkipReason;
    }

    // Returns the shader even when it did not compile. The failure is recorded without stopping,
    // so the link step still runs and both stages get reported.
    static GLuint compile(GLenum type, const std::string& source) {
        const GLuint shader = glCreateShader(type);
        const char* text = source.c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint ok = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            std::array<char, 4096> log{};
            glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
            // Driver logs refer to line numbers, so the source is printed with them.
            ADD_FAILURE() << "shader compile failed: " << log.data() << "\n" << withLineNumbers(source);
        }
        return shader;
    }

    // Links a translated program with attribute n bound to location n; 0 on failure.
    static GLuint link(const TranslatedProgram& p) {
        const GLuint program = glCreateProgram();
        const GLuint vs = compile(GL_VERTEX_SHADER, p.vertexShader);
        const GLuint fs = compile(GL_FRAGMENT_SHADER, p.fragmentShader);
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        for (std::uint32_t a : p.layout.attributes) {
            // A binding takes effect at the next link, so this has to come before glLinkProgram.
            // The drawing test relies on it when it feeds attributes 0 and 1 by number.
            glBindAttribLocation(program, a, ShaderTranslator::attributeName(a).c_str());
        }
        glLinkProgram(program);
        // An attached shader is only marked for deletion here and goes away with the program, so
        // the caller has a single object to delete.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            std::array<char, 4096> log{};
            glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
            ADD_FAILURE() << "link failed: " << log.data() << "\n"
                          << withLineNumbers(p.vertexShader) << withLineNumbers(p.fragmentShader);
            glDeleteProgram(program);
            return 0;
        }
        return program;
    }

    // Assembles and translates a pair of stages. EXPECT is used because ASSERT needs a function
    // that returns void. The error is checked after each stage, so a failure points to the stage
    // that caused it.
    static TranslatedProgram translate(const std::string& vertex, const std::string& fragment,
                                       std::uint32_t version = 1) {
        ShaderAssembler assembler;
        const auto v = assembler.assemble("vertex", vertex, version);
        EXPECT_EQ(assembler.error(), "");
        const auto f = assembler.assemble("fragment", fragment, version);
        EXPECT_EQ(assembler.error(), "");
        return ShaderTranslator::translate(v, f);
    }

    static inline SDL_Window* sWindow = nullptr;
    static inline SDL_GLContext sContext = nullptr;
    static inline std::string sSkipReason;
};

TEST_F(GlesContext, EveryEngineProgramCompilesAndLinks) {
    for (const test_support::EngineProgram& program : test_support::allEnginePrograms()) {
        SCOPED_TRACE(program.name);
        const TranslatedProgram p = translate(program.vertex, program.fragment);
        const GLuint id = link(p);
        // Stops at the first program that fails, since the uniform queries below need a linked
        // one.
        ASSERT_NE(id, 0u);
        // The driver returns -1 for a uniform the linked program does not use, so this shows that
        // the flip takes part in the result and is not merely declared.
        EXPECT_NE(glGetUniformLocation(id, std::string(ShaderTranslator::Y_FLIP_UNIFORM).c_str()), -1);
        for (const auto& s : p.layout.samplers) {
            EXPECT_NE(glGetUniformLocation(id, ShaderTranslator::samplerName(s.index).c_str()), -1);
        }
        glDeleteProgram(id);
    }
}

// One program per stage that uses every opcode, mask form and addressing mode
// the translator supports.
TEST_F(GlesContext, EverySupportedInstructionCompiles) {
    // The matrix in vc[va1.x+4] is found through an attribute at run time, and the 3-row matrix
    // forms write just xyz. Masks such as .yz and .w check that partial writes become valid GLSL
    // assignments.
    const std::string vertex =
        "mov vt0, va0\n"
        "m44 op, va0, vc[va1.x+4]\n"
        "m33 vt1.xyz, va1, vc0\n"
        "m34 vt2.xyz, va1, vc0\n"
        "add vt3, vt0, vc1.xxyy\nsub vt3.x, vt3.y, vc1\nmul vt3.yz, vt3, vt1.w\ndiv vt3, vt3, vc2\n"
        "rcp vt4, vt3\nmin vt4.x, vt4, vt3\nmax vt4, vt4, vt3\nfrc vt4, vt4\nsqt vt4, vt4\nrsq vt4, vt4\n"
        "pow vt4, vt4, vc3\nlog vt4, vt4\nexp vt4, vt4\nnrm vt5.xyz, vt4\nsin vt5.w, vt4\ncos vt5, vt5\n"
        "crs vt6.xyz, vt5, vt4\ndp3 vt6.w, vt5, vt4\ndp4 vt7, vt6, vt5\nabs vt7, vt7\nneg vt7.xy, vt7\n"
        "sat vt7, vt7\nsge vt6, vt7, vt5\nslt vt6.x, vt7, vt5\nseq vt6.yz, vt7, vt5\nsne vt6.w, vt7, vt5\n"
        "sgn vt6, vt6\n"
        "mov v0, vt6\nmov v1.xy, vt7\nmov v7, va2\n";
    // The ine block sits inside the els branch, so the two eif lines in a row close the inner and
    // then the outer block. The samplers cover a 2D texture with a mip bias and a cube texture
    // read through a mask.
    const std::string fragment =
        "tex ft0, v0, fs0 <2d, repeat, linear, miplinear, -2>\n"
        "tex ft1.xw, v1, fs1 <cube, clamp, nearest>\n"
        "ife ft0.x, fc0.y\nmul ft0, ft0, fc1\nels\nine ft0.y, fc0.x\nsub ft0, ft0, fc2\neif\neif\n"
        "ifg ft1.x, fc0.z\nadd ft0, ft0, ft1\neif\nifl ft1.y, fc0.w\nsat ft0, ft0\neif\n"
        "kil ft0.w\n"
        "m44 ft2, ft0, fc3\nmov oc, ft2\n";
    // Version 2 is needed for the conditional blocks; translate assembles as version 1 by default.
    const GLuint id = link(translate(vertex, fragment, 2));
    EXPECT_NE(id, 0u);
    // Also reached after a failed link: GL ignores the deletion of program 0.
    glDeleteProgram(id);
}

// Draws the untinted-quad program ("QB_q") into a texture: checks that the
// matrix in vc1..vc4 places the quad, that vertex colour times vc0 arrives,
// and that u_yflip mirrors the picture vertically.
TEST_F(GlesContext, DrawsWithTheQuadProgramAndFlipsOnRequest) {
    const test_support::EngineProgram quad = test_support::batchPrograms().front();
    // The attributes and constants below fit this program alone, so a reordered list must stop the
    // test here.
    ASSERT_EQ(quad.name, "QB_q");
    const TranslatedProgram p = translate(quad.vertex, quad.fragment);
    const GLuint program = link(p);
    ASSERT_NE(program, 0u);

    constexpr int SIZE = 64;
    GLuint texture = 0;
    GLuint framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Null allocates the pixels without filling them; the clear before each draw gives them a
    // known value.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, SIZE, SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, SIZE, SIZE);
    // glUniform calls write to the program in use, so it has to be selected before the constants
    // are set.
    glUseProgram(program);

    // Two-float positions (z, w arrive as 0, 1) covering clip-space y 0..1,
    // the upper half; four-float colours.
    const float positions[] = {-1, 0, 1, 0, -1, 1, 1, 1};
    // Red is halved here and green by vc0, so 0.5 * 1 and 1 * 0.5 both give 0.5. Losing either the
    // vertex colour or the constant would change one of the two channels.
    const float colours[] = {0.5f, 1, 0, 1, 0.5f, 1, 0, 1, 0.5f, 1, 0, 1, 0.5f, 1, 0, 1};
    // No buffer object is bound, so GL keeps the address of this array and reads it at draw time.
    // The arrays must stay alive until the last draw.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, colours);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // vc0 scales the colour; vc1..vc4 is the identity, one row per register.
    const float constants[] = {1, 0.5f, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Twenty floats fill five registers, vc0 to vc4, from one location.
    glUniform4fv(glGetUniformLocation(program, "vc"), 5, constants);

    // Clears before drawing, so the flipped picture is not laid over the upright one. The cleared
    // alpha of 0 also tells empty pixels from drawn ones, which have 255.
    auto drawAndRead = [&](float yFlip) {
        glUniform1f(glGetUniformLocation(program, "u_yflip"), yFlip);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        std::vector<std::uint8_t> pixels(SIZE * SIZE * 4);
        glReadPixels(0, 0, SIZE, SIZE, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    auto pixelAt = [&](const std::vector<std::uint8_t>& pixels, int x, int row) {
        // Four bytes a pixel, rows one after another: x 10 in row 48 starts at (48 * 64 + 10) * 4
        // = 12328.
        const std::size_t at = (static_cast<std::size_t>(row) * SIZE + x) * 4;
        return std::array<int, 4>{pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    };
    const std::array<int, 4> drawn = {128, 128, 0, 255};
    const std::array<int, 4> clear = {0, 0, 0, 0};
    auto near = [](std::array<int, 4> a, std::array<int, 4> b) {
        for (int i = 0; i < 4; ++i) {
            // Half of 255 is 127.5, which a driver may store as 127 or 128, so a difference of one
            // is allowed.
            if (std::abs(a[i] - b[i]) > 1) return false;
        }
        return true;
    };

    // glReadPixels rows count from the bottom: row 48 is in the upper half.
    const auto upright = drawAndRead(1.0f);
    EXPECT_TRUE(near(pixelAt(upright, 10, 48), drawn));
    EXPECT_TRUE(near(pixelAt(upright, 10, 16), clear));
    // Negating y moves the quad from clip-space 0..1 to -1..0, so row 16 is now covered and row 48
    // is empty.
    const auto flipped = drawAndRead(-1.0f);
    EXPECT_TRUE(near(pixelAt(flipped, 10, 48), clear));
    EXPECT_TRUE(near(pixelAt(flipped, 10, 16), drawn));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The context is shared with other tests, and the enabled attributes still point at arrays
    // that end with this function.
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    // The program is still in use, so GL marks it and deletes it once another one is selected or
    // the context goes.
    glDeleteProgram(program);
}

}  // namespace
