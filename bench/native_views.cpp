// A native text control drawn over the frame while it is edited, on a GL
// table that makes no calls: the painter keeps the text's bitmap while the
// text and its look stay, so a frame costs a texture upload and two quads.
// The baseline renders the same text through the system-font renderer, as
// each frame would without the cache. Read the ratio of the two.
#include <benchmark/benchmark.h>

#include <string>

#include "image/Device.h"
#include "renderer/NativeViewPainter.h"
#include "platform/GL.h"
#include "platform/NativeTextInput.h"
#include "image/FontDefinition.h"

using namespace cairn;

namespace {

NativeTextPicture picture() {
    NativeTextPicture p;
    p.frame = Rect(10, 20, 300, 40);
    p.textRect = Rect(15, 25, 290, 30);
    p.text = "player-name@example.org";
    p.fontSize = 18;
    p.color = Color4B(20, 40, 160, 255);
    p.caret = true;
    return p;
}

void BM_TextRenderedEachFrame(benchmark::State& state) {
    const NativeTextPicture p = picture();
    FontDefinition def;
    def._fontName = p.fontName;
    def._fontSize = p.fontSize * 2;
    def._enableWrap = false;
    for (auto _ : state) {
        int w = 0, h = 0;
        bool pma = true;
        Data d = Device::getTextureDataForText(p.text.c_str(), def, 1, w, h, pma);
        benchmark::DoNotOptimize(d.getBytes());
    }
}

void BM_ControlDrawnOverTheFrame(benchmark::State& state) {
    const gl::Table old = gl::install(gl::nullTable());
    {
        NativeViewPainter painter;
        const NativeTextPicture p = picture();
        for (auto _ : state) {
            if (!painter.begin(640, 960)) {
                state.SkipWithError("the painter did not start");
                break;
            }
            painter.textPicture(p, 2.0f);
            painter.end();
        }
    }
    gl::install(old);
}

BENCHMARK(BM_TextRenderedEachFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ControlDrawnOverTheFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
