// System-font text rendering: a 200-character paragraph wrapped in a box,
// with and without shrink-to-fit (one layout per point size tried).
#include <benchmark/benchmark.h>

#include <string>

#include "image/Device.h"

using namespace cairn;

namespace {

// Times Device::getTextureDataForText on one fixed paragraph. renderParagraph builds the font
// definition and text once, then renders them afresh on each iteration; the two benchmarks differ
// only in the overflow value they pass.
std::string paragraph() {
    std::string s;
    const char* words[] = {"cairn ", "renders ", "system ", "font ", "text ", "into ", "bitmaps ", "for ", "labels "};
    // Nine words make 55 characters a cycle, so the loop ends in the fourth cycle at 201 and the
    // resize cuts one trailing space.
    for (int i = 0; s.size() < 200; ++i) s += words[i % 9];
    s.resize(200);
    return s;
}

void renderParagraph(benchmark::State& state, int overflow) {
    FontDefinition def;
    def._fontName = "Arial";
    def._fontSize = 28;
    def._dimensions = Size(240, 120);
    def._overflow = overflow;
    const std::string text = paragraph();
    for (auto _ : state) {
        int w = 0, h = 0;
        bool pma = false;
        Data d = Device::getTextureDataForText(text.c_str(), def, 0x33, w, h, pma);
        benchmark::DoNotOptimize(d.getBytes());
    }
}

void BM_TextWrapped(benchmark::State& state) { renderParagraph(state, 0); }
void BM_TextWrappedShrinkToFit(benchmark::State& state) { renderParagraph(state, 2); }

BENCHMARK(BM_TextWrapped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextWrappedShrinkToFit)->Unit(benchmark::kMillisecond);

}  // namespace
