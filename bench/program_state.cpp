// What applying a program state costs before each draw. The program is
// linked on a real headless context (so its uniform tables are real), then
// the GL table is swapped for one that does nothing, so only the CPU side
// is timed: an unchanged state (every value stopped by the value cache)
// against one whose values and model-view change on every draw.
#include <benchmark/benchmark.h>

#include <memory>

#include "base/AutoreleasePool.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "platform/GL.h"
#include "platform/GLSurface.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/RenderState.h"
#include "renderer/Texture2D.h"
#include "renderer/ccGLStateCache.h"

using namespace cairn;

namespace {

// `CC_MVPMatrix` is used without being declared in this text. The position depends on it, so a new
// model-view reaches the program as a changed uniform.
const char* const kBenchVert =
    "attribute vec4 a_position; attribute vec2 a_texCoord; attribute vec4 a_color;\n"
    "varying vec2 v_uv; varying vec4 v_color;\n"
    "uniform mat4 u_bend;\n"
    "void main() { v_uv = a_texCoord; v_color = a_color; gl_Position = CC_MVPMatrix * u_bend * a_position; }\n";
// Each uniform feeds the final colour. A GLSL compiler may drop an unused one, and
// `BM_UniformCacheHit` dereferences the lookup of `u_tint` without a check.
const char* const kBenchFrag =
    "precision lowp float; varying vec2 v_uv; varying vec4 v_color;\n"
    "uniform sampler2D u_tex; uniform vec4 u_tint; uniform float u_fade; uniform vec2 u_shift;\n"
    "void main() { gl_FragColor = texture2D(u_tex, v_uv + u_shift) * v_color * u_tint * u_fade; }\n";

struct BenchState {
    // Declared first, so the context is destroyed after the other members.
    std::unique_ptr<os::GLSurface> surface;
    AutoreleasePool pool;
    GLProgram* program = nullptr;
    GLProgramState* state = nullptr;
    Texture2D* texture = nullptr;
    // The attribute pointers set below refer to this array, so the struct must stay at one
    // address. Its zero contents do not matter, since nothing is drawn from it.
    V3F_C4B_T2F vertices[4] = {};

    // The context has to come first, since compiling, linking and the texture upload need real GL.
    // The program and state are retained so that they outlive a drain of the autorelease pool.
    BenchState() {
        surface = os::GLSurface::createHeadless(16, 16);
        Configuration::getInstance()->gatherGPUInfo();
        RenderState::initialize();
        glstate::invalidateStateCache();
        Director::getInstance();
        program = GLProgram::createWithByteArrays(kBenchVert, kBenchFrag);
        program->retain();
        state = GLProgramState::create(program);
        state->retain();
        texture = new Texture2D();
        const unsigned char texel[4] = {255, 255, 255, 255};
        texture->initWithData(texel, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1));
        state->setUniformTexture("u_tex", texture);
        state->setUniformVec4("u_tint", Vec4(1, 1, 1, 1));
        state->setUniformFloat("u_fade", 1.0f);
        state->setUniformVec2("u_shift", Vec2(0, 0));
        state->setUniformMat4("u_bend", Mat4::IDENTITY);
        state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F),
                                      &vertices[0].vertices);
        state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE,
                                      sizeof(V3F_C4B_T2F), &vertices[0].colors);
        state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(V3F_C4B_T2F),
                                      &vertices[0].texCoords);
        // Must stay last: after this, GL calls do nothing, and a program linked here would have no
        // real uniform table.
        gl::install(gl::nullTable());
    }
};

// Built on the first call and then shared by the three benchmarks, so values one of them sets are
// still there for the next.
BenchState& benchState() {
    static BenchState s;
    return s;
}

// The matrix and values stay the same through the loop, so after the first pass each apply repeats
// the one before.
void BM_ApplyUnchangedState(benchmark::State& st) {
    BenchState& b = benchState();
    Mat4 modelView;
    Mat4::createTranslation(10, 20, 0, &modelView);
    for (auto _ : st) b.state->apply(modelView);
}
BENCHMARK(BM_ApplyUnchangedState);

void BM_ApplyChangingState(benchmark::State& st) {
    BenchState& b = benchState();
    Mat4 modelView;
    float x = 0.0f;
    for (auto _ : st) {
        x += 1.0f;
        // Element 12 is the x translation of a column-major matrix. Together with `u_fade` it
        // takes the values 1, 2, 3 and so on over the first passes.
        modelView.m[12] = x;
        b.state->setUniformFloat("u_fade", x);
        b.state->apply(modelView);
    }
}
BENCHMARK(BM_ApplyChangingState);

// Calls the program directly, past the state object. The location is looked up once outside the
// loop, so the search by name is not timed, and passes after the first offer the four values
// already stored.
void BM_UniformCacheHit(benchmark::State& st) {
    BenchState& b = benchState();
    const GLint location = b.program->getUniform("u_tint")->location;
    for (auto _ : st) b.program->setUniformLocationWith4f(location, 0.5f, 0.25f, 0.125f, 1.0f);
}
BENCHMARK(BM_UniformCacheHit);

}  // namespace
