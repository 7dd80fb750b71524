// The one cull: each kind that tells where it draws, under one table of
// placements, checked by the draw calls the frame makes and by its picture.
// A 16 x 16 thing of each kind sits at its node's origin in the 64 x 64
// window (2D projection, points are pixels).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "LayerTestSupport.h"
#include "platform/GLRecorder.h"
#include "renderer/Texture2D.h"
#include "scene2d/Camera.h"
#include "scene2d/ClippingRectangleNode.h"
#include "scene2d/DrawNode.h"
#include "scene2d/Layer.h"
#include "scene2d/Scene.h"
#include "scene2d/Sprite.h"

using namespace cairn;
using namespace cairn::layertest;

namespace {

Texture2D* whiteTexture(int side) {
    std::vector<unsigned char> bytes(static_cast<size_t>(side) * side * 4, 255);
    auto* texture = new Texture2D();
    texture->initWithData(bytes.data(), static_cast<ssize_t>(bytes.size()), Texture2D::PixelFormat::RGBA8888, side,
                          side, Size(static_cast<float>(side), static_cast<float>(side)));
    texture->autorelease();
    return texture;
}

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

struct Kind {
    const char* name;
    std::function<Node*()> make;
};

std::vector<Kind> kinds() {
    return {
        {"sprite",
         [] {
             Sprite* s = Sprite::createWithTexture(whiteTexture(16));
             s->setAnchorPoint(Vec2::ZERO);
             return static_cast<Node*>(s);
         }},
        {"colour layer", [] { return static_cast<Node*>(LayerColor::create(Color4B::WHITE, 16, 16)); }},
        {"gradient", [] { return static_cast<Node*>(LayerGradient::create(Color4B::WHITE, Color4B::WHITE)); }},
        {"draw node",
         [] {
             DrawNode* d = DrawNode::create();
             d->drawSolidRect(Vec2(0, 0), Vec2(16, 16), Color4F(1, 1, 1, 1));
             return static_cast<Node*>(d);
         }},
    };
}

class CullTest : public PixelSceneTest {
protected:
    size_t draws(const gl::Recorder& rec) { return rec.count("glDrawArrays") + rec.count("glDrawElements"); }
    static bool dark(const test::Pixels& p) {
        for (size_t i = 0; i < p.rgba.size(); i += 4)
            if (p.rgba[i] > 8 || p.rgba[i + 1] > 8 || p.rgba[i + 2] > 8) return false;
        return true;
    }
};

TEST_F(CullTest, EachKindDrawsWhatMayShowAndQueuesNothingElse) {
    struct Case {
        const char* name;
        // Places the node (under `parent`, in the scene's content).
        std::function<void(Node* node, Node* parent)> place;
        size_t draws;
        // A pixel the thing covers (from the bottom left), or none.
        bool lit;
        int x, y;
    } cases[] = {
        {"in view", [](Node* n, Node*) { n->setPosition(24, 24); }, 1, true, 32, 32},
        {"partly in, left", [](Node* n, Node*) { n->setPosition(-8, 24); }, 1, true, 4, 32},
        {"partly in, top", [](Node* n, Node*) { n->setPosition(24, 56); }, 1, true, 32, 60},
        {"outside the left", [](Node* n, Node*) { n->setPosition(-17, 24); }, 0, false, 0, 0},
        {"outside the right", [](Node* n, Node*) { n->setPosition(65, 24); }, 0, false, 0, 0},
        {"outside the bottom", [](Node* n, Node*) { n->setPosition(24, -17); }, 0, false, 0, 0},
        {"outside the top", [](Node* n, Node*) { n->setPosition(24, 65); }, 0, false, 0, 0},
        {"a turned parent brings it in",
         [](Node* n, Node* parent) {
             n->setPosition(-20, -20);
             parent->setPosition(32, 32);
             parent->setRotation(180);
         },
         1, true, 44, 44},
        {"a turned parent takes it off",
         [](Node* n, Node* parent) {
             n->setPosition(40, 0);
             parent->setPosition(32, 32);
             parent->setRotation(90);
         },
         0, false, 0, 0},
        {"a scaled parent brings it in",
         [](Node* n, Node* parent) {
             n->setPosition(100, 100);
             parent->setScale(0.25f);
         },
         1, true, 27, 27},
        {"a scaled parent takes it off",
         [](Node* n, Node* parent) {
             n->setPosition(20, 20);
             parent->setScale(4);
         },
         0, false, 0, 0},
        {"a depth of its own draws",
         [](Node* n, Node*) {
             n->setPosition(-40, 24);
             n->setPositionZ(1);
         },
         1, false, 0, 0},
        {"a parent turned out of the plane draws",
         [](Node* n, Node* parent) {
             n->setPosition(-40, 24);
             parent->setRotation3D(Vec3(30, 0, 0));
         },
         1, false, 0, 0},
        {"a perspective of its own draws",
         [](Node* n, Node*) {
             n->setPosition(-40, 24);
             Mat4 m = Mat4::IDENTITY;
             m.m[3] = 0.001f;
             n->setAdditionalTransform(m);
         },
         1, false, 0, 0},
    };
    for (const Kind& kind : kinds()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
            Node* parent = Node::create();
            Node* node = kind.make();
            node->setContentSize(Size(16, 16));
            parent->addChild(node);
            c.place(node, parent);
            render(parent);
            gl::Recorder rec(true);
            const test::Pixels p = frame();
            EXPECT_EQ(draws(rec), c.draws);
            if (c.lit) {
                EXPECT_TRUE(near(p, c.x, c.y, Color4B::WHITE));
            } else if (c.draws == 0) {
                EXPECT_TRUE(dark(p));
            }
        }
    }
}

// A clip narrows what its subtree is judged against: inside the window
// but outside the clip queues nothing; a node ordered apart from the clip
// draws outside its commands and is judged by the window alone.
TEST_F(CullTest, AClipNarrowsTheView) {
    struct Case {
        const char* name;
        Vec2 at;
        float globalZ;
        size_t draws;
    } cases[] = {
        {"inside the clip", Vec2(8, 8), 0, 1},
        {"in the window, outside the clip", Vec2(40, 40), 0, 0},
        {"outside the clip, ordered apart", Vec2(40, 40), 1, 1},
    };
    for (const Kind& kind : kinds()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
            ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(0, 0, 32, 32));
            Node* node = kind.make();
            node->setContentSize(Size(16, 16));
            node->setPosition(c.at);
            node->setGlobalZOrder(c.globalZ);
            clip->addChild(node);
            render(clip);
            gl::Recorder rec(true);
            const test::Pixels p = frame();
            EXPECT_EQ(draws(rec), c.draws);
            EXPECT_EQ(near(p, static_cast<int>(c.at.x) + 8, static_cast<int>(c.at.y) + 8, Color4B::WHITE),
                      c.draws == 1);
        }
    }
}

// A second camera is judged by the same rule as the default one, from
// where it stands.
TEST_F(CullTest, EveryCameraJudgesByTheSameRule) {
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Scene* scene = Scene::create();
        Camera* other = Camera::create();
        other->setCameraFlag(2);
        scene->addChild(other);
        Node* node = kind.make();
        node->setContentSize(Size(16, 16));
        node->setPosition(-40, 24);
        node->setCameraMask(2);
        scene->addChild(node);
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        director->mainLoop(0);
        {
            gl::Recorder rec(true);
            EXPECT_TRUE(dark(frame()));
            EXPECT_EQ(draws(rec), 0u) << "where the default camera stands";
        }
        other->setPosition(other->getPosition() - Vec2(64, 0));
        gl::Recorder rec(true);
        EXPECT_TRUE(near(frame(), 32, 32, Color4B::WHITE));
        EXPECT_EQ(draws(rec), 1u) << "moved over it";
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
