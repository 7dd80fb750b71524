// Glyph rendering into atlases on a GL table that does nothing: preparing
// 2,000 distinct DejaVu Sans glyphs in a fresh atlas, plain, outlined and
// as distance fields, each reported per glyph and as a multiple of the warm
// call that finds every glyph already present ("x_warm").
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <string>

#include "base/AutoreleasePool.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "platform/GL.h"
#include "text/FontAtlas.h"
#include "text/FontFreeType.h"

using namespace cairn;

namespace {

// Times how long a font atlas takes to prepare a fixed set of glyphs. prepareFresh sets up an
// Engine, gets a warm baseline from an atlas that already holds the glyphs, then gives each
// iteration a new atlas to fill. All three benchmarks share the text from glyphs() and vary only
// the distance-field flag and the outline width. The Engine must exist before any atlas is made,
// because it installs the GL table and puts the former one back at the end.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr size_t kGlyphs = 2000;
constexpr float kSize = 16;

// The first 2,000 characters the face maps, from U+0021 on.
const std::u32string& glyphs() {
    // Built on the first call and kept, so reading the font file does not recur in the timed
    // loops. If the library or the face cannot be opened the string is empty, which prepareFresh
    // turns into a skipped benchmark.
    static const std::u32string text = [] {
        std::u32string out;
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, kFont, 0, &face) == 0) {
            FT_UInt index = 0;
            // FreeType reports the end of the character map by setting the glyph index to 0, so a
            // font with fewer characters ends the loop early.
            for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0 && out.size() < kGlyphs;
                 c = FT_Get_Next_Char(face, c, &index))
                if (c > 0x20) out.push_back(static_cast<char32_t>(c));
            FT_Done_Face(face);
        }
        if (library) FT_Done_FreeType(library);
        return out;
    }();
    return text;
}

struct Engine {
    Engine() {
        previous = gl::install(gl::nullTable());
        Director::getInstance();
        Configuration::getInstance()->gatherGPUInfo();
    }
    ~Engine() {
        Director::getInstance()->end();
        Director::getInstance()->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        // Comes last, so the director's shutdown still runs against the table that does nothing.
        gl::install(previous);
    }
    gl::Table previous;
};

FontAtlas* freshAtlas(bool distanceField, float outline) {
    FontFreeType* font = FontFreeType::create(kFont, kSize, GlyphCollection::DYNAMIC, nullptr, distanceField, outline);
    return font ? font->createFontAtlas() : nullptr;
}

// Microseconds a glyph of the warm call: every glyph is found present.
double warmMicrosPerGlyph(bool distanceField, float outline) {
    FontAtlas* atlas = freshAtlas(distanceField, outline);
    // Zero stands for no baseline; prepareFresh then reports x_warm as 0 instead of dividing by
    // it.
    if (!atlas) return 0;
    // This first call does the rendering and is left out of the timing; the 200 rounds below find
    // the glyphs in place.
    atlas->prepareLetterDefinitions(glyphs());
    constexpr int kRounds = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) benchmark::DoNotOptimize(atlas->prepareLetterDefinitions(glyphs()));
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    atlas->release();
    return spent.count() / kRounds / static_cast<double>(glyphs().size());
}

void prepareFresh(benchmark::State& state, bool distanceField, float outline) {
    Engine engine;
    if (glyphs().size() < kGlyphs) {
        state.SkipWithError("the font maps fewer than 2,000 characters");
        return;
    }
    const double warm = warmMicrosPerGlyph(distanceField, outline);
    double spent = 0;
    // Creating and releasing the atlas happen with the timer paused, so an iteration counts just
    // the filling of an empty atlas.
    for (auto _ : state) {
        state.PauseTiming();
        FontAtlas* atlas = freshAtlas(distanceField, outline);
        state.ResumeTiming();
        // A clock of its own gives the per-glyph counters a number to work with; the library's
        // timer is not read here.
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(atlas->prepareLetterDefinitions(glyphs()));
        spent += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        atlas->release();
        // Drains what the iteration left in the pool, so that it does not pile up over the run.
        PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    const double perGlyph = spent / static_cast<double>(state.iterations()) / static_cast<double>(kGlyphs);
    state.counters["us_per_glyph"] = perGlyph;
    state.counters["x_warm"] = warm > 0 ? perGlyph / warm : 0;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kGlyphs));
}

void BM_PrepareGlyphsPlain(benchmark::State& state) { prepareFresh(state, false, 0); }
void BM_PrepareGlyphsOutlined(benchmark::State& state) { prepareFresh(state, false, 2); }
void BM_PrepareGlyphsDistanceField(benchmark::State& state) { prepareFresh(state, true, 0); }

BENCHMARK(BM_PrepareGlyphsPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareGlyphsOutlined)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareGlyphsDistanceField)->Unit(benchmark::kMillisecond);

}  // namespace
