// The widget toolkit's per-frame and per-touch overhead, on the GL table that
// does nothing:
// - frames of 1,000 idle widgets in 10 vertical Layouts under a root Layout,
//   against the same tree of plain nodes ("vs_nodes"): a clean layout and a
//   clean adaptRenderers should cost next to nothing;
// - a began, moved and ended touch over 500 touch-enabled widgets nested in
//   one chain (each phase climbs the chain through interceptTouchEvent),
//   against 500 nested nodes each with a bare listener ("vs_bare");
// - the same touch over 500 nested buttons (press and release hooks, the
//   bounce actions started and stopped) against 500 nested plain widgets
//   ("vs_widgets"); the click sound goes to a player that does nothing.
// - formatting a rich text of 2,000 characters at width 300, breaking
//   between words and between characters, against one label laying out
//   the same text within the same width ("vs_label"): splitting re-measures
//   prefixes of the run, so the cost grows with the square of its length.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "core/EventListenerTouch.h"
#include "core/EventTouch.h"
#include "core/Touch.h"
#include "director/Director.h"
#include "null_gl_world.h"
#include "platform/GL.h"
#include "scene2d/ActionManager.h"
#include "scene2d/EventDispatcher.h"
#include "scene2d/Scene.h"
#include "text/Label.h"
#include "ui/Button.h"
#include "ui/Layout.h"
#include "ui/RichText.h"

using namespace cairn;

namespace {

using UIBenchWorld = bench::NullGLWorld;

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

// A chain of 500 touch-enabled buttons or plain widgets.
Node* buttonChain(bool buttons, long* claimed) {
    Node* root = nullptr;
    Node* parent = nullptr;
    for (int i = 0; i < 500; ++i) {
        ui::Widget* w;
        if (buttons) {
            w = ui::Button::create();
        } else {
            w = ui::Widget::create();
            w->setTouchEnabled(true);
        }
        w->ignoreContentAdaptWithSize(false);
        w->setAnchorPoint(Vec2::ZERO);
        w->setContentSize(Size(960, 640));
        w->addTouchEventListener([claimed](Ref*, ui::Widget::TouchEventType) { ++*claimed; });
        if (parent)
            parent->addChild(w);
        else
            root = w;
        parent = w;
    }
    return root;
}

void BM_UITouchOverNestedButtons(benchmark::State& state) {
    UIBenchWorld world;
    ui::ClickSoundPlayer previous = ui::setClickSoundPlayer([](const std::string&) {});
    EventDispatcher* d = world.director->getEventDispatcher();
    long claimed = 0;
    TouchSequence seq;
    Node* plain = buttonChain(false, &claimed);
    world.scene->addChild(plain);
    world.frame();
    constexpr int kRounds = 200;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
        seq.run(d);
        world.director->getActionManager()->update(1.0f / 60);
    }
    const double baseline =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kRounds;
    d->removeAllEventListeners();
    plain->removeFromParent();
    world.scene->addChild(buttonChain(true, &claimed));
    world.frame();
    PoolManager::getInstance()->getCurrentPool()->clear();
    claimed = 0;
    double total = 0;
    for (auto _ : state) {
        start = std::chrono::steady_clock::now();
        seq.run(d);
        world.director->getActionManager()->update(1.0f / 60);
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    ui::setClickSoundPlayer(previous);
    state.counters["vs_widgets"] = total / static_cast<double>(state.iterations()) / baseline;
    state.counters["callbacks_per_touch"] = static_cast<double>(claimed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UITouchOverNestedButtons)->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- sliders
// A drag of 1,000 moves over a slider (each move reads the percent from the
// touch, cuts the progress texture rect and sends one event), against the
// same touches over a plain touch-enabled widget of the slider's size
// ("vs_widget").
#include "renderer/Texture2D.h"
#include "scene2d/SpriteFrame.h"
#include "scene2d/SpriteFrameCache.h"
#include "ui/Slider.h"

namespace {

struct SliderDrag {
    Touch finger;
    EventTouch began, moved, ended;
    SliderDrag() {
        began.setEventCode(EventTouch::EventCode::BEGAN);
        moved.setEventCode(EventTouch::EventCode::MOVED);
        ended.setEventCode(EventTouch::EventCode::ENDED);
        for (EventTouch* e : {&began, &moved, &ended}) e->setTouches({&finger});
    }
    void run(EventDispatcher* d) {
        finger.setTouchInfo(0, 100.0f, 320.0f);
        d->dispatchEvent(&began);
        for (int i = 0; i < 1000; ++i) {
            finger.setTouchInfo(0, 100.0f + 0.75f * static_cast<float>(i), 320.0f);
            d->dispatchEvent(&moved);
        }
        d->dispatchEvent(&ended);
    }
};

void BM_UISliderDrag(benchmark::State& state) {
    UIBenchWorld world;
    EventDispatcher* d = world.director->getEventDispatcher();
    SliderDrag drag;

    ui::Widget* plain = ui::Widget::create();
    plain->ignoreContentAdaptWithSize(false);
    plain->setContentSize(Size(800, 40));
    plain->setTouchEnabled(true);
    plain->setPosition(Vec2(480, 320));
    world.scene->addChild(plain);
    world.frame();
    drag.run(d);  // warm
    constexpr int kRounds = 100;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) drag.run(d);
    const double baseline =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kRounds;
    plain->removeFromParent();

    std::vector<unsigned char> pixels(64 * 64 * 4, 255);
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 64, 64,
                          Size(64, 64));
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 64, 8)), "bench_slider_bar");
    frames->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 16, 16, 16)), "bench_slider_ball");
    ui::Slider* slider = ui::Slider::create("bench_slider_bar", "bench_slider_ball", ui::Widget::TextureResType::PLIST);
    slider->loadProgressBarTexture("bench_slider_bar", ui::Widget::TextureResType::PLIST);
    slider->ignoreContentAdaptWithSize(false);
    slider->setContentSize(Size(800, 40));
    slider->setPosition(Vec2(480, 320));
    long events = 0;
    slider->addEventListener([&events](Ref*, ui::Slider::EventType) { ++events; });
    world.scene->addChild(slider);
    world.frame();
    PoolManager::getInstance()->getCurrentPool()->clear();
    double total = 0;
    for (auto _ : state) {
        start = std::chrono::steady_clock::now();
        drag.run(d);
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["vs_widget"] = total / static_cast<double>(state.iterations()) / baseline;
    state.counters["events_per_drag"] = static_cast<double>(events) / static_cast<double>(state.iterations());
    state.counters["final_percent"] = slider->getPercent();
    slider->removeFromParent();
    frames->removeSpriteFrames();
    texture->release();
}
BENCHMARK(BM_UISliderDrag)->Unit(benchmark::kMicrosecond);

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

// ---- scroll containers -----------------------------------------------------------
// - one frame of 1,000 idle button-like widgets (a widget with one sprite)
//   in a clipping ListView, against the same widgets in an unclipped
//   vertical Layout ("vs_layout", and the draw calls of each: stencil
//   clipping splits batches);
// - 1,000 items pushed, then the one refresh frame, per item, against 100
//   ("per_item_vs_100" near 1 means the refresh is linear);
// - 60 drag steps over a 1,000-page page view, each finding the current
//   page, against a 10-page view ("vs_10_pages" stays small: a binary
//   search);
// - 50 pages added with the indicator on, against off ("vs_no_indicator":
//   each dot decodes its own copy of the circle image).

#include "renderer/Renderer.h"
#include "scene2d/SceneUtils.h"
#include "scene2d/Sprite.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/UIEmbeddedImages.h"

namespace {

ui::Widget* benchButton() {
    ui::Widget* w = ui::Widget::create();
    w->ignoreContentAdaptWithSize(false);
    w->setContentSize(Size(960, 24));
    w->setTouchEnabled(true);
    Sprite* picture = utils::createSpriteFromBase64Cached(ui::embedded::kBodyImage, "/__bodyImage");
    picture->setScale(80, 24);
    picture->setPosition(Vec2(480, 12));
    w->addProtectedChild(picture);
    return w;
}

double nsForFrame(UIBenchWorld& world) {
    const auto start = std::chrono::steady_clock::now();
    world.frame();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

void BM_UIListViewIdleFrame(benchmark::State& state) {
    UIBenchWorld world;
    Renderer* renderer = world.director->getRenderer();
    ui::Layout* plain = ui::Layout::create();
    plain->setLayoutType(ui::Layout::Type::VERTICAL);
    plain->setContentSize(Size(960, 24000));
    plain->setPosition(Vec2(0, 640 - 24000));
    for (int i = 0; i < 1000; ++i) plain->addChild(benchButton());
    world.scene->addChild(plain);
    world.frame();
    world.frame();
    const double baseline = nsPerFrame(world, 50);
    const double plainCalls = static_cast<double>(renderer->getDrawnBatches());
    plain->removeFromParent();

    ui::ListView* list = ui::ListView::create();
    list->setContentSize(Size(960, 640));
    for (int i = 0; i < 1000; ++i) list->pushBackCustomItem(benchButton());
    world.scene->addChild(list);
    world.frame();
    PoolManager::getInstance()->getCurrentPool()->clear();
    double total = 0;
    for (auto _ : state) total += nsForFrame(world);
    state.counters["vs_layout"] = total / static_cast<double>(state.iterations()) / baseline;
    state.counters["draw_calls"] = static_cast<double>(renderer->getDrawnBatches());
    state.counters["draw_calls_layout"] = plainCalls;
}
BENCHMARK(BM_UIListViewIdleFrame)->Unit(benchmark::kMicrosecond);

double nsPerPushedItem(UIBenchWorld& world, int count) {
    ui::ListView* list = ui::ListView::create();
    list->setContentSize(Size(960, 640));
    world.scene->addChild(list);
    std::vector<ui::Widget*> items;
    for (int i = 0; i < count; ++i) items.push_back(benchButton());
    const auto start = std::chrono::steady_clock::now();
    for (ui::Widget* w : items) list->pushBackCustomItem(w);
    world.frame();
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    list->removeFromParent();
    PoolManager::getInstance()->getCurrentPool()->clear();
    return ns / count;
}

void BM_UIListViewPushThenRefresh(benchmark::State& state) {
    UIBenchWorld world;
    double small = 0;
    for (int i = 0; i < 5; ++i) small += nsPerPushedItem(world, 100) / 5;
    double total = 0;
    for (auto _ : state) total += nsPerPushedItem(world, 1000);
    const double perItem = total / static_cast<double>(state.iterations());
    state.counters["ns_per_item"] = perItem;
    state.counters["per_item_vs_100"] = perItem / small;
}
BENCHMARK(BM_UIListViewPushThenRefresh)->Unit(benchmark::kMillisecond);

ui::PageView* benchPages(int count) {
    ui::PageView* pv = ui::PageView::create();
    pv->setContentSize(Size(960, 640));
    for (int i = 0; i < count; ++i) pv->addPage(ui::Widget::create());
    pv->doLayout();
    pv->setCurrentPageIndex(count / 2);
    return pv;
}

double nsPerDragStep(ui::PageView* pv) {
    pv->beginTouchScroll(nullptr);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 60; ++i) pv->scrollChildren(Vec2(i % 2 ? -7.0f : 5.0f, 0));
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    pv->stopOverallScroll();
    return ns / 60;
}

void BM_UIPageViewDragSteps(benchmark::State& state) {
    UIBenchWorld world;
    ui::PageView* few = benchPages(10);
    ui::PageView* many = benchPages(1000);
    few->retain();
    many->retain();
    double baseline = 0;
    for (int i = 0; i < 20; ++i) baseline += nsPerDragStep(few) / 20;
    double total = 0;
    for (auto _ : state) total += nsPerDragStep(many);
    state.counters["vs_10_pages"] = total / static_cast<double>(state.iterations()) / baseline;
    few->release();
    many->release();
}
BENCHMARK(BM_UIPageViewDragSteps)->Unit(benchmark::kMicrosecond);

double nsToAddPages(bool indicator) {
    ui::PageView* pv = ui::PageView::create();
    pv->setContentSize(Size(960, 640));
    pv->setIndicatorEnabled(indicator);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i) pv->addPage(ui::Widget::create());
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    PoolManager::getInstance()->getCurrentPool()->clear();
    return ns;
}

void BM_UIPageViewAddPagesWithIndicator(benchmark::State& state) {
    UIBenchWorld world;
    double baseline = 0;
    for (int i = 0; i < 10; ++i) baseline += nsToAddPages(false) / 10;
    double total = 0;
    for (auto _ : state) total += nsToAddPages(true);
    state.counters["vs_no_indicator"] = total / static_cast<double>(state.iterations()) / baseline;
}
BENCHMARK(BM_UIPageViewAddPagesWithIndicator)->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- a list mostly outside its clip --------------------------------------------
// A full-screen vertical list of 1,000 items (each a 940 x 40 layout with a
// solid background and two system-font texts, and by the argument: nothing
// else, a nine-sliced button with a title, an image view, a check box, or
// all three) jumped to a new percent every frame, in alternating blocks
// against the same list of 100 items ("vs_100_items", with the draw calls
// of a frame of each at its top, where both show the same rows,
// "draws_1000" and "draws_100", and the median frame times,
// "us_frame_1000" and "us_frame_100"): what lies outside the list's
// clip should cost next to nothing, so the ratio should stay near 1.
// "vs_100_items_same_rows" jumps the long list only across as many rows as
// the short one has: what is left of the first ratio above this one is the
// cost of showing ten times as many different rows (their memory and
// their textures not in the caches), not of the rows out of view. The
// bundle bench/lists runs the same lists in the engine with its GL, where
// a frame also pays the driver.

#include <algorithm>

#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Text.h"

namespace {

enum ListItemKind { TEXT_ONLY, BUTTON, IMAGE_VIEW, CHECK_BOX, ALL_THREE };

// The frames the items' widgets show, cut from one white texture.
void addListFrames() {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    if (frames->getSpriteFrameByName("bench_list_button")) return;
    std::vector<unsigned char> pixels(64 * 64 * 4, 255);
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888, 64, 64,
                          Size(64, 64));
    frames->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 48, 24)), "bench_list_button");
    frames->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 32, 30, 30)), "bench_list_image");
    frames->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(32, 32, 24, 24)), "bench_list_box");
    frames->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(48, 0, 16, 16)), "bench_list_cross");
    texture->release();
}

ui::ListView* listOfRows(int items, ListItemKind kind) {
    addListFrames();
    constexpr auto plist = ui::Widget::TextureResType::PLIST;
    ui::ListView* list = ui::ListView::create();
    list->setDirection(ui::ScrollView::Direction::VERTICAL);
    list->setContentSize(Size(960, 640));
    for (int i = 0; i < items; ++i) {
        ui::Layout* item = ui::Layout::create();
        item->setContentSize(Size(940, 40));
        item->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
        item->setBackGroundColor(Color3B(static_cast<uint8_t>(40 + i % 5 * 30), 60, 90));
        ui::Text* name = ui::Text::create("Item " + std::to_string(i), "Arial", 18);
        name->setPosition(Vec2(120, 20));
        item->addChild(name);
        ui::Text* value = ui::Text::create(std::to_string(i * 37 % 1000) + " points", "Arial", 18);
        value->setPosition(Vec2(800, 20));
        item->addChild(value);
        if (kind == BUTTON || kind == ALL_THREE) {
            ui::Button* button = ui::Button::create("bench_list_button", "", "", plist);
            button->setScale9Enabled(true);
            button->setCapInsets(Rect(6, 6, 36, 12));
            button->setContentSize(Size(120, 32));
            button->setTitleText("Buy");
            button->setPosition(Vec2(600, 20));
            item->addChild(button);
        }
        if (kind == IMAGE_VIEW || kind == ALL_THREE) {
            ui::ImageView* image = ui::ImageView::create("bench_list_image", plist);
            image->setPosition(Vec2(30, 20));
            item->addChild(image);
        }
        if (kind == CHECK_BOX || kind == ALL_THREE) {
            ui::CheckBox* box = ui::CheckBox::create("bench_list_box", "bench_list_cross", plist);
            box->setSelected(i % 2 == 0);
            box->setPosition(Vec2(450, 20));
            item->addChild(box);
        }
        list->pushBackCustomItem(item);
    }
    return list;
}

struct ListBlock {
    double nsPerFrame = 0;
    size_t draws = 0;
};

// `reach` scales the percents jumped to.
ListBlock runListBlock(UIBenchWorld& world, ui::ListView* list, int frames, int* step, float reach = 1) {
    ListBlock block;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        list->jumpToPercentVertical(static_cast<float>(*step * 7 % 101) * reach);
        ++*step;
        world.frame();
    }
    block.nsPerFrame =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / frames;
    block.draws = world.director->getRenderer()->getDrawnBatches();
    return block;
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_ListFrameOutsideClip(benchmark::State& state) {
    UIBenchWorld world;
    const auto kind = static_cast<ListItemKind>(state.range(0));
    ui::ListView* small = listOfRows(100, kind);
    ui::ListView* large = listOfRows(1000, kind);
    world.scene->addChild(small);
    world.scene->addChild(large);
    large->setVisible(false);
    world.frame();
    small->setVisible(false);
    large->setVisible(true);
    world.frame();
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The share of the long list's scroll range that spans the short one's.
    const float viewHeight = large->getContentSize().height;
    const float sameRows = (small->getInnerContainerSize().height - viewHeight) /
                           std::max(1.0f, large->getInnerContainerSize().height - viewHeight);
    std::vector<double> ratios, sameRowRatios, smallFrames, largeFrames;
    ListBlock smallBlock, largeBlock;
    int step = 0;
    for (auto _ : state) {
        small->setVisible(true);
        large->setVisible(false);
        smallBlock = runListBlock(world, small, 20, &step);
        small->setVisible(false);
        large->setVisible(true);
        largeBlock = runListBlock(world, large, 20, &step);
        ratios.push_back(largeBlock.nsPerFrame / smallBlock.nsPerFrame);
        sameRowRatios.push_back(runListBlock(world, large, 20, &step, sameRows).nsPerFrame / smallBlock.nsPerFrame);
        smallFrames.push_back(smallBlock.nsPerFrame);
        largeFrames.push_back(largeBlock.nsPerFrame);
    }
    // Both at their top, showing the same rows.
    for (ui::ListView* list : {small, large}) {
        small->setVisible(list == small);
        large->setVisible(list == large);
        list->jumpToTop();
        world.frame();
        (list == small ? smallBlock : largeBlock).draws = world.director->getRenderer()->getDrawnBatches();
    }
    state.counters["vs_100_items"] = medianOf(ratios);
    state.counters["vs_100_items_same_rows"] = medianOf(sameRowRatios);
    state.counters["us_frame_100"] = medianOf(smallFrames) / 1000;
    state.counters["us_frame_1000"] = medianOf(largeFrames) / 1000;
    state.counters["draws_1000"] = static_cast<double>(largeBlock.draws);
    state.counters["draws_100"] = static_cast<double>(smallBlock.draws);
}
BENCHMARK(BM_ListFrameOutsideClip)
    ->ArgName("items_text_button_image_check_all")
    ->DenseRange(TEXT_ONLY, ALL_THREE)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

}  // namespace
