// The widget toolkit's per-frame and per-touch overhead, on the GL table that
// does nothing:
// - frames of 1,000 idle widgets in 10 vertical Layouts under a root Layout,
//   against the same tree of plain nodes ("vs_nodes"): a clean layout and a
//   clean adaptRenderers should cost next to nothing;
// - a began, moved and ended touch over 500 touch-enabled widgets nested in
//   one chain (each phase climbs the chain through interceptTouchEvent),
//   against 500 nested nodes each with a bare listener ("vs_bare").
// - formatting a rich text of 2,000 characters at width 300, breaking
//   between words and between characters, against one label laying out
//   the same text within the same width ("vs_label"): splitting re-measures
//   prefixes of the run, so the cost grows with the square of its length.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "base/AutoreleasePool.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerTouch.h"
#include "core/EventTouch.h"
#include "core/Touch.h"
#include "platform/GLView.h"
#include "platform/os/GL.h"
#include "scene2d/Scene.h"
#include "text/Label.h"
#include "ui/Layout.h"
#include "ui/RichText.h"

using namespace cairn;

namespace {

class UIBenchView : public GLView {
public:
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

struct UIBenchWorld {
    Director* director = nullptr;
    Scene* scene = nullptr;

    UIBenchWorld() {
        gl::install(gl::nullTable());
        director = Director::getInstance();
        auto* view = new UIBenchView();
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::STRETCH);
        director->setOpenGLView(view);
        view->release();
        scene = Scene::create();
        scene->retain();
        director->runWithScene(scene);
        director->mainLoop(1.0f / 60);
    }
    ~UIBenchWorld() {
        director->getEventDispatcher()->removeAllEventListeners();
        scene->removeAllChildren();
        scene->release();
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    void frame() { director->mainLoop(1.0f / 60); }
};

// 10 containers of 100 leaves; widgets and layouts, or plain nodes.
Node* idleTree(bool widgets) {
    auto node = [widgets](const Size& size) -> Node* {
        Node* n;
        if (widgets) {
            ui::Widget* w = ui::Widget::create();
            w->ignoreContentAdaptWithSize(false);
            n = w;
        } else {
            n = Node::create();
        }
        n->setContentSize(size);
        return n;
    };
    Node* root;
    if (widgets) {
        ui::Layout* l = ui::Layout::create();
        l->setLayoutType(ui::Layout::Type::HORIZONTAL);
        root = l;
    } else {
        root = Node::create();
    }
    root->setContentSize(Size(960, 640));
    for (int c = 0; c < 10; ++c) {
        Node* container;
        if (widgets) {
            ui::Layout* l = ui::Layout::create();
            l->setLayoutType(ui::Layout::Type::VERTICAL);
            container = l;
        } else {
            container = Node::create();
        }
        container->setContentSize(Size(90, 640));
        for (int i = 0; i < 100; ++i) {
            Node* leaf = node(Size(80, 6));
            if (!widgets) leaf->setPosition(45, 640 - 6.0f * i);
            container->addChild(leaf);
        }
        if (!widgets) container->setPosition(96.0f * c, 0);
        root->addChild(container);
    }
    return root;
}

double nsPerFrame(UIBenchWorld& world, int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) world.frame();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_UIIdleWidgetFrames(benchmark::State& state) {
    UIBenchWorld world;
    Node* nodes = idleTree(false);
    world.scene->addChild(nodes);
    world.frame();
    const double baseline = nsPerFrame(world, 100);
    nodes->removeFromParent();
    world.scene->addChild(idleTree(true));
    world.frame();  // the one layout run
    PoolManager::getInstance()->getCurrentPool()->clear();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        world.frame();
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["vs_nodes"] = total / static_cast<double>(state.iterations()) / baseline;
}
BENCHMARK(BM_UIIdleWidgetFrames)->Unit(benchmark::kMicrosecond);

// A chain of 500; the innermost is under the finger.
Node* touchChain(bool widgets, long* claimed) {
    Node* root = nullptr;
    Node* parent = nullptr;
    for (int i = 0; i < 500; ++i) {
        Node* n;
        if (widgets) {
            ui::Widget* w = ui::Widget::create();
            w->ignoreContentAdaptWithSize(false);
            w->setTouchEnabled(true);
            w->setAnchorPoint(Vec2::ZERO);
            w->addTouchEventListener([claimed](Ref*, ui::Widget::TouchEventType) { ++*claimed; });
            n = w;
        } else {
            n = Node::create();
            auto* listener = EventListenerTouchOneByOne::create();
            listener->setSwallowTouches(true);
            listener->onTouchBegan = [claimed](Touch*, Event*) {
                ++*claimed;
                return true;
            };
            listener->onTouchMoved = [claimed](Touch*, Event*) { ++*claimed; };
            listener->onTouchEnded = [claimed](Touch*, Event*) { ++*claimed; };
            Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, n);
        }
        n->setContentSize(Size(960, 640));
        if (parent)
            parent->addChild(n);
        else
            root = n;
        parent = n;
    }
    return root;
}

struct TouchSequence {
    Touch finger;
    EventTouch began, moved, ended;
    TouchSequence() {
        finger.setTouchInfo(0, 100.0f, 100.0f);
        for (EventTouch* e : {&began, &moved, &ended}) e->setTouches({&finger});
        began.setEventCode(EventTouch::EventCode::BEGAN);
        moved.setEventCode(EventTouch::EventCode::MOVED);
        ended.setEventCode(EventTouch::EventCode::ENDED);
    }
    void run(EventDispatcher* d) {
        d->dispatchEvent(&began);
        d->dispatchEvent(&moved);
        d->dispatchEvent(&ended);
    }
};

void BM_UITouchOverNestedWidgets(benchmark::State& state) {
    UIBenchWorld world;
    EventDispatcher* d = world.director->getEventDispatcher();
    long claimed = 0;
    TouchSequence seq;
    Node* bare = touchChain(false, &claimed);
    world.scene->addChild(bare);
    world.frame();
    constexpr int kRounds = 200;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) seq.run(d);
    const double baseline =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kRounds;
    d->removeAllEventListeners();
    bare->removeFromParent();
    world.scene->addChild(touchChain(true, &claimed));
    world.frame();
    PoolManager::getInstance()->getCurrentPool()->clear();
    claimed = 0;
    double total = 0;
    for (auto _ : state) {
        start = std::chrono::steady_clock::now();
        seq.run(d);
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["vs_bare"] = total / static_cast<double>(state.iterations()) / baseline;
    state.counters["callbacks_per_touch"] = static_cast<double>(claimed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UITouchOverNestedWidgets)->Unit(benchmark::kMicrosecond);

// Words of 3 to 8 letters, the same every run.
std::string richTextWords(size_t length) {
    std::string text;
    unsigned seed = 12345;
    while (text.size() < length) {
        seed = seed * 1103515245u + 12345u;
        const size_t word = 3 + (seed >> 16) % 6;
        for (size_t i = 0; i < word && text.size() < length; ++i)
            text += static_cast<char>('a' + (seed >> (i + 3)) % 26);
        if (text.size() < length) text += ' ';
    }
    return text;
}

void BM_UIRichTextFormat(benchmark::State& state) {
    UIBenchWorld world;
    constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string text = richTextWords(2000);
    constexpr int kRounds = 20;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
        Label* label = Label::createWithTTF(text, kFont, 16, Size(300, 0));
        benchmark::DoNotOptimize(label->getContentSize());
    }
    const double baseline =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kRounds;
    PoolManager::getInstance()->getCurrentPool()->clear();
    double total = 0;
    for (auto _ : state) {
        start = std::chrono::steady_clock::now();
        ui::RichText* r = ui::RichText::create();
        r->ignoreContentAdaptWithSize(false);
        r->setContentSize(Size(300, 400));
        r->setWrapMode(static_cast<ui::RichText::WrapMode>(state.range(0)));
        r->pushBackElement(ui::RichElementText::create(0, Color3B::WHITE, 255, text, kFont, 16));
        r->formatText();
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["vs_label"] = total / static_cast<double>(state.iterations()) / baseline;
}
BENCHMARK(BM_UIRichTextFormat)->Arg(0)->Arg(1)->ArgName("char_mode")->Unit(benchmark::kMillisecond);

}  // namespace
