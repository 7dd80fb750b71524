// The one cull for the kinds of this tier: sprites, layers, draw nodes and
// labels, under the table of placements in CullTableSupport.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "CullTableSupport.h"
#include "TestSupport.h"
#include "files/FileUtils.h"
#include "scene2d/Layer.h"
#include "text/Label.h"

using namespace cairn;
using culltable::Kind;
using culltable::whiteTexture;

namespace {

// A sprite that draws a mark of its own beside its quad, at the window's
// centre whatever the sprite's place.
class MarkedSprite : public Sprite {
public:
    static MarkedSprite* create(Texture2D* texture) {
        auto* s = new MarkedSprite();
        s->initWithTexture(texture);
        s->_mark = LayerColor::create(Color4B(0, 255, 0, 255), 4, 4);
        s->_mark->retain();
        s->_mark->setPosition(30, 30);
        s->autorelease();
        return s;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        Sprite::draw(renderer, transform, flags);
        _mark->visit(renderer, Mat4::IDENTITY, FLAGS_TRANSFORM_DIRTY);
    }

private:
    ~MarkedSprite() override {
        if (_mark) _mark->release();
    }
    LayerColor* _mark = nullptr;
};

// A label scaled so that its laid-out box is at most 16 x 16.
Node* fitted(Label* label) {
    const Size size = label->getContentSize();
    label->setAnchorPoint(Vec2::ZERO);
    label->setScale(16 / std::max(size.width, size.height));
    return label;
}

std::vector<Kind> kinds() {
    Kind text{"", nullptr};
    text.fills = false;
    Kind ttf = text, system = text, bitmap = text;
    ttf.name = "TTF label";
    ttf.make = [] { return fitted(Label::createWithTTF("HW", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16)); };
    system.name = "system font label";
    system.make = [] { return fitted(Label::createWithSystemFont("HW", "sans", 16)); };
    bitmap.name = "bitmap font label";
    bitmap.make = [] { return fitted(Label::createWithBMFont("layout_block.fnt", "aa")); };
    std::vector<Kind> all = culltable::planeKinds();
    all.insert(all.end(), {ttf, system, bitmap});
    return all;
}

class CullTest : public culltable::CullTable<layertest::PixelSceneTest> {
protected:
    void SetUp() override {
        CullTable::SetUp();
        FileUtils::getInstance()->addSearchPath(test::fixturePath("fonts"), true);
    }
    void TearDown() override {
        std::vector<std::string> paths = FileUtils::getInstance()->getSearchPaths();
        paths.erase(std::remove_if(paths.begin(), paths.end(),
                                   [](const std::string& p) { return p.find(test::fixturePath("fonts")) == 0; }),
                    paths.end());
        FileUtils::getInstance()->setSearchPaths(paths);
        CullTable::TearDown();
    }
};

TEST_F(CullTest, EachKindDrawsWhatMayShowAndQueuesNothingElse) { eachPlacementDrawsWhatMayShow(kinds()); }

TEST_F(CullTest, AClipNarrowsTheView) { aClipNarrowsTheView(kinds()); }

TEST_F(CullTest, EveryCameraJudgesByTheSameRule) { everyCameraJudgesByTheSameRule(kinds()); }

// A label's shadow is drawn beside its glyphs: while it reaches on screen
// the label draws, glyphs off or not.
TEST_F(CullTest, ALabelsShadowThatReachesOnScreenDraws) {
    // Places and offsets in the label's sizes: the glyphs end 4 points
    // off the window, the shadow starts 6 in.
    struct Case {
        const char* name;
        std::function<void(Label*, Size)> place;
        bool shows;
    } cases[] = {
        {"glyphs off the left, shadow in",
         [](Label* l, Size s) {
             l->setPosition(-s.width - 4, 24);
             l->enableShadow(Color4B::WHITE, Size(s.width + 10, 0));
         },
         true},
        {"glyphs off the top, shadow in",
         [](Label* l, Size s) {
             l->setPosition(24, 68);
             l->enableShadow(Color4B::WHITE, Size(0, -s.height + -10));
         },
         true},
        {"glyphs and shadow off",
         [](Label* l, Size s) {
             l->setPosition(-s.width - 10, 24);
             l->enableShadow(Color4B::WHITE, Size(2, -2));
         },
         false},
    };
    const std::function<Label*()> labels[] = {
        [] { return Label::createWithBMFont("layout_block.fnt", "aa"); },
        [] { return Label::createWithTTF("HW", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16); },
        [] { return Label::createWithSystemFont("HW", "sans", 16); },
    };
    for (const auto& make : labels) {
        for (const Case& c : cases) {
            Label* label = make();
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(static_cast<int>(label->getLabelType())));
            label->setAnchorPoint(Vec2::ZERO);
            c.place(label, label->getContentSize());
            render(label);
            gl::Recorder rec(true);
            const test::Pixels p = frame();
            EXPECT_EQ(draws(rec) > 0, c.shows);
            EXPECT_EQ(dark(p), !c.shows);
        }
    }
}

// A subclass that draws more than its kind still draws what it adds: only
// the kind's own part is skipped.
TEST_F(CullTest, ASubclassThatDrawsMoreKeepsWhatItAdds) {
    MarkedSprite* s = MarkedSprite::create(whiteTexture(16));
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(-40, 24);
    render(s);
    gl::Recorder rec(true);
    const test::Pixels p = frame();
    EXPECT_EQ(draws(rec), 1u);
    EXPECT_TRUE(near(p, 32, 32, Color4B(0, 255, 0, 255)));
    s->setPosition(8, 8);
    EXPECT_TRUE(near(frame(), 12, 12, Color4B::WHITE));
}

}  // namespace
