// Label layout on a GL table that does nothing: setString + updateContent
// of 2,000 Latin and Cyrillic characters on a warm DejaVu Sans atlas, plain
// and with SHRINK overflow (every round restores the size and shrinks
// again), per glyph and as a multiple ("x_batch") of inserting the same
// quads into a SpriteBatchNode directly through one reused sprite.
// And a frame of 200 labels of 40 characters whose texts all change: set,
// laid out, visited and rendered, per glyph against the same baseline.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/StringUtils.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteBatchNode.h"
#include "text/FontAtlas.h"
#include "text/Label.h"

using namespace cairn;

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr size_t kGlyphs = 2000;
constexpr float kSize = 16;

struct Engine {
    Engine() {
        // The null table goes in before the director is first touched, and the table it replaces
        // is kept for the destructor.
        previous = gl::install(gl::nullTable());
        Director::getInstance();
        Configuration::getInstance()->gatherGPUInfo();
    }
    ~Engine() {
        // The pool is cleared on both sides of the director's shutdown, and the old table comes
        // back last, so GL calls made during teardown still reach the null table.
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::getInstance()->end();
        Director::getInstance()->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        gl::install(previous);
    }
    gl::Table previous;
};

// 2,000 characters of Latin and Cyrillic words; `shift` rotates the word
// list so that consecutive rounds set different strings of one length.
std::string text(int shift) {
    static const char* const words[] = {"lorem", "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82",
                                        "ipsum", "\xd0\xbc\xd0\xb8\xd1\x80",
                                        "dolor", "\xd1\x82\xd0\xb5\xd0\xba\xd1\x81\xd1\x82",
                                        "amet",  "\xd1\x81\xd0\xbb\xd0\xbe\xd0\xb2\xd0\xbe"};
    std::string out;
    std::u32string probe;
    size_t chars = 0;
    // Length is counted in code points, not bytes, since a Cyrillic letter takes two bytes in
    // UTF-8. With shift 0, one turn of the eight words is 46 characters with spaces; 43 turns make
    // 1978, three more words make 1997, and the next would overshoot.
    for (int i = shift; chars < kGlyphs; ++i) {
        const std::string word = std::string(words[i % 8]) + " ";
        StringUtils::UTF8ToUTF32(word, probe);
        if (chars + probe.size() > kGlyphs) break;
        out += word;
        chars += probe.size();
    }
    // Pads to exactly kGlyphs, three characters for shift 0, so each text has the same length and
    // the per-glyph division holds.
    while (chars < kGlyphs) {
        out += "x";
        ++chars;
    }
    return out;
}

// Returns a retained label that the caller must release, or null if the font does not load. Laying
// out two texts first puts the glyphs into the atlas, as later texts use the same words and
// padding, so the timed rounds do not pay for rasterising them.
Label* warmLabel(bool shrink) {
    Label* label = Label::createWithTTF("", kFont, kSize);
    if (!label) return nullptr;
    label->retain();
    if (shrink) {
        label->setOverflow(Label::Overflow::SHRINK);
        label->setDimensions(400, 300);
    } else {
        label->setMaxLineWidth(400);
    }
    label->setString(text(0));
    label->updateContent();
    label->setString(text(1));
    label->updateContent();
    return label;
}

// Nanoseconds a glyph of the baseline: the label's quads, copied out once,
// stamped into a batch node of the same page by one reused sprite.
double batchNanosPerGlyph() {
    // Measured once per process and then reused, so the first call needs a live Engine. A result
    // of 0 means there is no baseline, which is why callers test it before dividing.
    static const double nanos = [] {
        Label* label = warmLabel(false);
        if (!label || label->getBatchNodes().empty()) return 0.0;
        SpriteBatchNode* page = label->getBatchNodes().at(0);
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(page->getTexture(), 29);
        Sprite* stamp = Sprite::create();
        stamp->setAnchorPoint(Vec2(0, 1));
        stamp->setBatchNode(batch);
        std::vector<Rect> rects;
        std::vector<Vec2> positions;
        const auto* atlas = label->getFontAtlas();
        for (const auto& info : label->getLettersInfo()) {
            // Letters without a valid quad or a definition are skipped in both vectors together,
            // so index i names the same letter in each.
            if (!info.valid) continue;
            FontLetterDefinition def;
            if (!atlas->getLetterDefinitionForChar(info.utf32Char, def)) continue;
            rects.emplace_back(def.U, def.V, def.width, def.height);
            positions.emplace_back(info.positionX, info.positionY);
        }
        // Room for all quads is reserved before the clock starts, so growing the atlas from its
        // initial 29 is not timed.
        batch->reserveCapacity(static_cast<ssize_t>(rects.size()));
        constexpr int kRounds = 50;
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < kRounds; ++r) {
            // Each round starts empty, so index i always appends. Otherwise the batch would gain a
            // whole text per round.
            batch->getTextureAtlas()->removeAllQuads();
            for (size_t i = 0; i < rects.size(); ++i) {
                stamp->setTextureRect(rects[i], false, rects[i].size);
                stamp->setPosition(positions[i]);
                batch->insertQuadFromSprite(stamp, static_cast<ssize_t>(i));
            }
        }
        const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
        label->release();
        // Divides by all 2,000 characters, not by the quads stamped, to use the same divisor as
        // the layout figures.
        return spent.count() / kRounds / static_cast<double>(kGlyphs);
    }();
    return nanos;
}

void layout(benchmark::State& state, bool shrink) {
    Engine engine;
    // Needs the engine above, and runs before the clock starts.
    const double baseline = batchNanosPerGlyph();
    Label* label = warmLabel(shrink);
    if (!label) {
        state.SkipWithError("DejaVu Sans did not load");
        return;
    }
    // Neither text is the one warmLabel set last, and the rounds alternate between them, so every
    // setString brings a real change.
    const std::string texts[2] = {text(2), text(3)};
    int round = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        label->setString(texts[round & 1]);
        // A changed box restores the base size, so each round shrinks anew.
        if (shrink) label->setDimensions(400.0f + static_cast<float>(round & 1), 300);
        label->updateContent();
        ++round;
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    const double perGlyph = spent.count() / static_cast<double>(state.iterations()) / static_cast<double>(kGlyphs);
    state.counters["ns_per_glyph"] = perGlyph;
    if (baseline > 0) state.counters["x_batch"] = perGlyph / baseline;
    // Read after the last round; with SHRINK it shows the size the label settled on.
    state.counters["font_size"] = label->getRenderingFontSize();
    label->release();
}

void BM_LabelsChangingText(benchmark::State& state) {
    Engine engine;
    const double baseline = batchNanosPerGlyph();
    constexpr int kLabels = 200;
    constexpr size_t kChars = 40;
    const std::string fill = " the quick brown fox jumps over the lazy dog";
    auto textFor = [&](int frame, int i) {
        // The offsets keep the numbers at six and three digits, so the text does not shift as they
        // count up: frame 1, label 5 starts "100001 105 the quick". The cut then leaves exactly 40
        // characters.
        std::string t = std::to_string(100000 + frame) + " " + std::to_string(100 + i) + fill;
        return t.substr(0, kChars);
    };
    Node* root = Node::create();
    root->retain();
    for (int i = 0; i < kLabels; ++i) {
        Label* label = Label::createWithTTF(textFor(0, i), kFont, 12);
        if (!label) {
            state.SkipWithError("DejaVu Sans did not load");
            // Drops the labels already added along with the root, while the engine is still alive.
            root->release();
            return;
        }
        // Four columns and 50 rows; the integer division i / 4 is the row, so the last label sits
        // at 720, 627.2.
        label->setPosition(static_cast<float>(i % 4) * 240, static_cast<float>(i / 4) * 12.8f);
        root->addChild(label);
    }
    Renderer* renderer = Director::getInstance()->getRenderer();
    int frame = 0;
    double seconds = 0;
    for (auto _ : state) {
        ++frame;
        const auto start = std::chrono::steady_clock::now();
        // The cast relies on the root having only labels as children. Building the strings is part
        // of the timed frame.
        for (int i = 0; i < kLabels; ++i) static_cast<Label*>(root->getChildren().at(i))->setString(textFor(frame, i));
        renderer->clearDrawStats();
        // No updateContent call is made here, so the pending layout is done on the way through the
        // visit, which also queues the draw commands that render() then works off.
        root->visit(renderer, Mat4::IDENTITY, 0);
        renderer->render();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // A frame holds 200 x 40 = 8000 characters, spaces included, so 1 ms a frame is 125 ns per
    // glyph.
    const double perGlyph = seconds * 1e9 / static_cast<double>(state.iterations()) / (kLabels * kChars);
    state.counters["ns_per_glyph"] = perGlyph;
    if (baseline > 0) state.counters["x_batch"] = perGlyph / baseline;
    root->release();
}

void BM_LabelLayoutPlain(benchmark::State& state) { layout(state, false); }
void BM_LabelLayoutShrink(benchmark::State& state) { layout(state, true); }

}  // namespace

BENCHMARK(BM_LabelLayoutPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelLayoutShrink)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelsChangingText)->Unit(benchmark::kMicrosecond);
