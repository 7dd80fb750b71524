// CPU-side texture costs on a GL table that does nothing: repacking a
// 2048 x 2048 RGBA8888 image into the 16-bit layouts (against a plain copy
// of the same bytes), and refreshing the GL copy of 10,000 dirty atlas quads
// (against copying the quads by hand).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/AutoreleasePool.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "platform/GL.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

using namespace cairn;

namespace {

constexpr int kSide = 2048;
constexpr int kQuads = 10000;

// The first caller builds the image and later ones share it, so the benchmarks take their
// reference before the timed loop and the fill is never measured.
const std::vector<unsigned char>& image() {
    static std::vector<unsigned char> pixels = [] {
        std::vector<unsigned char> p(static_cast<size_t>(kSide) * kSide * 4);
        // Keeps bits 24 to 31 of the product, which vary from byte to byte: i = 1 gives 158 and i
        // = 2 gives 60.
        for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<unsigned char>(i * 2654435761u >> 24);
        return p;
    }();
    return pixels;
}

// The result is released with std::free, so `target` must be a format for which the conversion
// hands over a malloc'd buffer of its own. A pointer into `pixels` would free the shared image.
void convertTo(benchmark::State& state, Texture2D::PixelFormat target) {
    const std::vector<unsigned char>& pixels = image();
    for (auto _ : state) {
        unsigned char* out = nullptr;
        ssize_t outLen = 0;
        Texture2D::convertDataToFormat(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                       Texture2D::PixelFormat::RGBA8888, target, &out, &outLen);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    // Counts the 16,777,216 source bytes of each pass, not the 16-bit output of half that size, so
    // the rate compares directly with BM_CopyRGBA8888.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
}

void BM_CopyRGBA8888(benchmark::State& state) {
    const std::vector<unsigned char>& pixels = image();
    for (auto _ : state) {
        // Allocation and release stay inside the loop because convertTo also frees a new buffer on
        // each pass.
        auto* out = static_cast<unsigned char*>(std::malloc(pixels.size()));
        std::memcpy(out, pixels.data(), pixels.size());
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
}

void BM_ConvertRGBA8888ToRGBA4444(benchmark::State& state) { convertTo(state, Texture2D::PixelFormat::RGBA4444); }
void BM_ConvertRGBA8888ToRGB565(benchmark::State& state) { convertTo(state, Texture2D::PixelFormat::RGB565); }

// Setup installs the GL table before anything that may call GL. Teardown runs the other way: the
// atlas goes first, the Director gets one mainLoop to act on end(), the pool is emptied, and only
// then does the earlier table return.
struct AtlasBench {
    AtlasBench() {
        previous = gl::install(gl::nullTable());
        Director::getInstance();
        Configuration::getInstance()->gatherGPUInfo();
        atlas = new TextureAtlas();
        atlas->initWithTexture(nullptr, kQuads);
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        for (int i = 0; i < kQuads; ++i) quads[i].tl.vertices.x = static_cast<float>(i);
        atlas->increaseTotalQuadsWith(kQuads);
    }
    ~AtlasBench() {
        atlas->release();
        Director::getInstance()->end();
        Director::getInstance()->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        gl::install(previous);
    }
    gl::Table previous;
    TextureAtlas* atlas = nullptr;
};

// Asking for the quads again on each pass keeps every drawQuads an upload of the full 10,000.
void BM_AtlasUploadDirtyQuads(benchmark::State& state) {
    AtlasBench bench;
    for (auto _ : state) {
        bench.atlas->getQuads();  // marks all of them dirty
        bench.atlas->drawQuads();
    }
    // The label tells which upload path was timed, as figures from the two are not comparable.
    state.SetLabel(bench.atlas->usesVAO() ? "mapped buffer" : "buffer sub-data");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kQuads);
}

void BM_CopyQuadsByHand(benchmark::State& state) {
    // Both vectors are filled on construction, so their memory has been touched before timing
    // starts.
    std::vector<V3F_C4B_T2F_Quad> source(kQuads), target(kQuads);
    for (auto _ : state) {
        std::memcpy(static_cast<void*>(target.data()), source.data(), sizeof(V3F_C4B_T2F_Quad) * kQuads);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kQuads);
}

BENCHMARK(BM_CopyRGBA8888)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertRGBA8888ToRGBA4444)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertRGBA8888ToRGB565)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtlasUploadDirtyQuads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyQuadsByHand)->Unit(benchmark::kMicrosecond);

}  // namespace
