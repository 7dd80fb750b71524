// What binding and unbinding a material pass costs per draw on a GL table
// that does nothing: a chain whose blocks mark nothing, against one where
// material, technique and pass each mark a state (so every bind restores and
// re-applies through the default block).
#include <benchmark/benchmark.h>

#include "base/AutoreleasePool.h"
#include "base/Mat4.h"
#include "platform/GL.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/RenderState.h"
#include "renderer/Technique.h"
#include "renderer/ccGLStateCache.h"

using namespace cairn;

namespace {

void materialsBindPass(benchmark::State& state, bool marked) {
    gl::Table previous = gl::install(gl::nullTable());
    RenderState::initialize();
    glstate::invalidateStateCache();
    {
        AutoreleasePool pool;
        Material* material = Material::createWithGLStateProgram(nullptr);
        Technique* technique = material->getTechnique();
        Pass* pass = technique->getPassByIndex(0);
        if (marked) {
            material->getStateBlock()->setDepthTest(false);
            technique->getStateBlock()->setDepthWrite(true);
            pass->getStateBlock()->setCullFace(true);
        }
        const Mat4 mv;
        for (auto _ : state) {
            pass->bind(mv);
            pass->unbind();
            benchmark::ClobberMemory();
        }
    }
    RenderState::finalize();
    gl::install(previous);
}

void BM_MaterialsBindUnmarkedPass(benchmark::State& state) { materialsBindPass(state, false); }
void BM_MaterialsBindMarkedPass(benchmark::State& state) { materialsBindPass(state, true); }

}  // namespace

BENCHMARK(BM_MaterialsBindUnmarkedPass);
BENCHMARK(BM_MaterialsBindMarkedPass);
