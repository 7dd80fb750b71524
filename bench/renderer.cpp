// The renderer's CPU cost per frame on a GL table that does nothing: sprite
// quads of one material (gathered into few draw calls) and quads that
// alternate between two textures (one draw call each, where the state cache
// decides how many GL calls a draw costs). The quads of one material also
// go in as a sprite's draw hands them over, transformed into the runs
// (Renderer::addQuad); "vs_commands" is that frame's time over the frame of
// one command per quad, both timed here under the same load.
#include "renderer/Renderer.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <memory>
#include <vector>

#include "core/Configuration.h"
#include "platform/GL.h"
#include "platform/GLRecorder.h"
#include "renderer/QuadCommand.h"
#include "renderer/RenderState.h"
#include "renderer/Texture2D.h"
#include "renderer/TrianglesCommand.h"
#include "renderer/ccGLStateCache.h"

using namespace cairn;

namespace {

struct Sprite {
    V3F_C4B_T2F_Quad quad;
    unsigned short indices[6] = {0, 1, 2, 3, 2, 1};
    Mat4 transform;
    TrianglesCommand command;
};

struct Scene {
    std::unique_ptr<Renderer> renderer;
    std::vector<Sprite> sprites;

    explicit Scene(size_t count) : sprites(count) {
        gl::install(gl::nullTable());
        Configuration::getInstance()->gatherGPUInfo();
        RenderState::initialize();
        glstate::invalidateStateCache();
        renderer = std::make_unique<Renderer>();
        renderer->initGLView();
        for (size_t i = 0; i < count; ++i) {
            Sprite& s = sprites[i];
            const float x = static_cast<float>(i % 100) * 10.0f, y = static_cast<float>(i / 100) * 10.0f;
            s.quad.tl.vertices = Vec3(0, 16, 0);
            s.quad.bl.vertices = Vec3(0, 0, 0);
            s.quad.tr.vertices = Vec3(16, 16, 0);
            s.quad.br.vertices = Vec3(16, 0, 0);
            for (V3F_C4B_T2F* v : {&s.quad.tl, &s.quad.bl, &s.quad.tr, &s.quad.br})
                v->colors = Color4B(255, 255, 255, 255);
            Mat4::createTranslation(x, y, 0, &s.transform);
        }
    }

    // What a frame of sprites costs: every command initialised again and
    // queued, then the render.
    void frame(GLuint textureA, GLuint textureB) {
        for (size_t i = 0; i < sprites.size(); ++i) {
            Sprite& s = sprites[i];
            TrianglesCommand::Triangles t;
            t.verts = &s.quad.tl;
            t.indices = s.indices;
            t.vertCount = 4;
            t.indexCount = 6;
            s.command.init(0, (i & 1) ? textureB : textureA, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, t, s.transform,
                           0);
            renderer->addCommand(&s.command);
        }
        renderer->clearDrawStats();
        renderer->render();
    }

    // The same frame of one material through the runs.
    void runsFrame(Texture2D* texture) {
        for (Sprite& s : sprites)
            renderer->addQuad(0, texture, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, s.quad, s.transform, 0);
        renderer->clearDrawStats();
        renderer->render();
    }
};

double rendererThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_SameMaterialQuads(benchmark::State& state) {
    Scene scene(static_cast<size_t>(state.range(0)));
    for (auto _ : state) scene.frame(7, 7);
    state.counters["draw_calls"] = static_cast<double>(scene.renderer->getDrawnBatches());
    state.counters["quads_per_s"] = benchmark::Counter(
        static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    RenderState::finalize();
}
BENCHMARK(BM_SameMaterialQuads)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_SameMaterialQuadRuns(benchmark::State& state) {
    Scene scene(static_cast<size_t>(state.range(0)));
    std::vector<unsigned char> pixels(16 * 16 * 4, 255);
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 16, 16,
                          Size(16, 16));
    // The command frame first, for the ratio; the thread's CPU time, as
    // wall time on a loaded machine mostly counts the waits for a core.
    const int commandFrames = 50;
    double start = rendererThreadSeconds();
    for (int i = 0; i < commandFrames; ++i) scene.frame(texture->getName(), texture->getName());
    const double commandSeconds = (rendererThreadSeconds() - start) / commandFrames;
    start = rendererThreadSeconds();
    for (auto _ : state) scene.runsFrame(texture);
    const double runSeconds = (rendererThreadSeconds() - start) / static_cast<double>(state.iterations());
    state.counters["draw_calls"] = static_cast<double>(scene.renderer->getDrawnBatches());
    state.counters["ns_per_quad"] = runSeconds * 1e9 / static_cast<double>(state.range(0));
    state.counters["vs_commands"] = runSeconds / commandSeconds;
    texture->release();
    RenderState::finalize();
}
BENCHMARK(BM_SameMaterialQuadRuns)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_AlternatingTextures(benchmark::State& state) {
    Scene scene(static_cast<size_t>(state.range(0)));
    // One frame recorded outside the timing, for the GL calls a draw costs.
    double glCallsPerDraw = 0;
    {
        gl::Recorder rec;
        scene.frame(7, 8);
        glCallsPerDraw = static_cast<double>(rec.calls().size()) /
                         static_cast<double>(std::max<size_t>(1, rec.count("glDrawElements")));
    }
    for (auto _ : state) scene.frame(7, 8);
    state.counters["draw_calls"] = static_cast<double>(scene.renderer->getDrawnBatches());
    state.counters["gl_calls_per_draw"] = glCallsPerDraw;
    state.counters["quads_per_s"] = benchmark::Counter(
        static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    RenderState::finalize();
}
BENCHMARK(BM_AlternatingTextures)->Arg(10000)->Unit(benchmark::kMillisecond);

// Atlas-style drawing: a few quad commands of many quads each.
void BM_QuadCommands(benchmark::State& state) {
    gl::install(gl::nullTable());
    Configuration::getInstance()->gatherGPUInfo();
    RenderState::initialize();
    glstate::invalidateStateCache();
    auto renderer = std::make_unique<Renderer>();
    renderer->initGLView();
    const int perCommand = 1000;
    std::vector<V3F_C4B_T2F_Quad> quads(static_cast<size_t>(state.range(0)));
    std::vector<QuadCommand> commands(quads.size() / perCommand);
    Mat4 mv;
    for (auto _ : state) {
        for (size_t i = 0; i < commands.size(); ++i) {
            commands[i].init(0, 7, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &quads[i * perCommand], perCommand, mv, 0);
            renderer->addCommand(&commands[i]);
        }
        renderer->clearDrawStats();
        renderer->render();
    }
    state.counters["draw_calls"] = static_cast<double>(renderer->getDrawnBatches());
    RenderState::finalize();
}
BENCHMARK(BM_QuadCommands)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
