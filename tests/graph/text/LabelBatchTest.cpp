// TrueType labels through the renderer's batches: labels of one font page,
// colour and blend share one draw call and give the pixels of the label's
// own draw routine; another colour, an effect, a shadow or a second draw in
// one frame draw apart. And a label re-laid with a new text of the same
// length asks the heap for no more with 80 letters than with 10.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "text/Label.h"

namespace labelbatchtest {
std::atomic<long> g_allocations{0};
}  // namespace labelbatchtest

// Counts every allocation of this test program; every form forwards to
// malloc and free, so the sanitizers still see each block.
namespace labelbatchtest {
void* allocate(std::size_t size) noexcept {
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* allocateOrThrow(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
}  // namespace labelbatchtest

void* operator new(std::size_t size) { return labelbatchtest::allocateOrThrow(size); }
void* operator new[](std::size_t size) { return labelbatchtest::allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return labelbatchtest::allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return labelbatchtest::allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace cairn {
namespace {

class LabelBatchTest : public texttest::FontTest {
protected:
    Label* ttf(const std::string& text, float x, float y) {
        Label* label = Label::createWithTTF(text, texttest::dejaVuSans(), 16);
        if (!label) return nullptr;
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(x, y);
        return label;
    }
    // Visits `root` and renders, as a frame does; the draw calls it took.
    size_t draw(Node* root, test::Pixels* pixels = nullptr) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        Renderer* renderer = director->getRenderer();
        renderer->clearDrawStats();
        root->visit(renderer, Mat4::IDENTITY, 0);
        renderer->render();
        if (pixels) *pixels = readAll();
        return renderer->getDrawnBatches();
    }
};

TEST_F(LabelBatchTest, LabelsOfOneMaterialDrawInOneCallWithTheSamePixels) {
    Node* root = Node::create();
    for (int i = 0; i < 3; ++i) root->addChild(ttf("Wave " + std::to_string(i) + " AVAWg", 8, 8 + 24.5f * i));
    test::Pixels batched;
    EXPECT_EQ(draw(root, &batched), 1u);
    // Drawn again in the same frame, each label takes its own draw routine.
    test::Pixels own;
    EXPECT_EQ(draw(root, &own), 3u);
    ASSERT_EQ(batched.rgba.size(), own.rgba.size());
    EXPECT_TRUE(batched.rgba == own.rgba) << "the batched labels differ from their own draw";
    size_t lit = 0;
    for (size_t i = 0; i < batched.rgba.size(); i += 4) lit += batched.rgba[i] > 0;
    EXPECT_GT(lit, 100u) << "the labels drew nothing";

    // A text colour of their own, and then a node colour that tints the
    // quads: the same bytes again, through whichever program draws them.
    for (Node* child : root->getChildren())
        static_cast<Label*>(child)->setTextColor(Color4B(200, 120, 40, 230));
    for (int tinted = 0; tinted < 2; ++tinted) {
        if (tinted) root->getChildren().at(1)->setColor(Color3B(90, 255, 160));
        director->drawScene();  // a new frame: the batched draw again
        EXPECT_EQ(draw(root, &batched), 1u);
        EXPECT_EQ(draw(root, &own), 3u);
        EXPECT_TRUE(batched.rgba == own.rgba) << "the coloured batched labels differ from their own draw, tinted "
                                              << tinted;
    }
}

struct SecondLabelCase {
    const char* what;
    std::function<void(Label*)> change;
    size_t drawCalls;
};

TEST_F(LabelBatchTest, ADifferentMaterialOrEffectDrawsApart) {
    const std::vector<SecondLabelCase> cases = {
        {"same text colour", [](Label* l) { l->setTextColor(Color4B::WHITE); }, 1},
        {"node colour only (in the vertices)", [](Label* l) { l->setColor(Color3B(255, 0, 0)); }, 1},
        {"other text colour", [](Label* l) { l->setTextColor(Color4B(0, 255, 0, 255)); }, 2},
        {"outline (its own outline and fill passes)", [](Label* l) { l->enableOutline(Color4B::BLUE, 1); }, 3},
        {"shadow", [](Label* l) { l->enableShadow(); }, 3},
        {"additive blend", [](Label* l) { l->setBlendFunc(BlendFunc::ADDITIVE); }, 2},
    };
    for (const SecondLabelCase& c : cases) {
        Node* root = Node::create();
        root->addChild(ttf("first", 8, 8));
        Label* second = ttf("second", 8, 40);
        root->addChild(second);
        // Laid out first: the first layout takes the page's blend function.
        second->getContentSize();
        c.change(second);
        EXPECT_EQ(draw(root), c.drawCalls) << c.what;
    }
}

TEST_F(LabelBatchTest, ReLayoutAllocatesNoMoreForLongerTexts) {
    // The allocations of the fourth re-layout with a new text of `length`
    // letters, every glyph already on the page: the first ones may still
    // grow the label's buffers.
    auto relayout = [this](size_t length) {
        std::string texts[2];
        for (size_t i = 0; i < length; ++i) {
            texts[0] += "ab"[i % 2];
            texts[1] += "ba"[i % 2];
        }
        Label* label = ttf(texts[1], 0, 0);
        label->retain();
        Node* root = Node::create();
        root->addChild(label);
        long counted = 0;
        for (int round = 0; round < 4; ++round) {
            const std::string& text = texts[round % 2];
            const long before = labelbatchtest::g_allocations.load();
            label->setString(text);
            label->getContentSize();
            counted = labelbatchtest::g_allocations.load() - before;
        }
        draw(root);
        label->release();
        return counted;
    };
    const long shortText = relayout(10);
    const long longText = relayout(80);
    EXPECT_EQ(longText, shortText) << "a re-layout allocates per letter";
    // The font hands over its kerning array as a new block; no temporary
    // strings beside it.
    EXPECT_LE(longText, 2) << "allocations of one re-layout";
}

}  // namespace
}  // namespace cairn
