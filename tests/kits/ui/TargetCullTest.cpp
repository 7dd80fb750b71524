// What draws into a target of its own (a render texture, a grid's capture,
// a camera drawing into a frame buffer) is judged against that target, not
// the window: each kind makes a green 16 x 16 thing at its node's origin,
// placed where the target holds it and the window's pass would not, and the
// target is read back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CullTableSupport.h"
#include "ParticleTestSupport.h"
#include "UITestSupport.h"
#include "image/Image.h"
#include "platform/GLRecorder.h"
#include "renderer/FrameBuffer.h"
#include "scene2d/ClippingNode.h"
#include "scene2d/ClippingRectangleNode.h"
#include "scene2d/GridBase.h"
#include "scene2d/NodeGrid.h"
#include "scene2d/RenderTexture.h"
#include "text/Label.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/UIScrollView.h"
#include "view/GLView.h"

namespace cairn {
namespace {

const Color4B kGreen(0, 255, 0, 255);
// A camera flag besides the default camera's.
constexpr unsigned short kUser1 = 2;

LayerColor* greenSquare() { return LayerColor::create(kGreen, 16, 16); }

ui::Layout* greenLayout() {
    ui::Layout* layout = ui::Layout::create();
    layout->setContentSize(Size(16, 16));
    layout->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    layout->setBackGroundColor(Color3B::GREEN);
    return layout;
}

struct Kind {
    const char* name;
    std::function<Node*()> make;
    // What a frame of the running scene must do before the node has what
    // it draws; null for none.
    std::function<void(Node*)> prime = nullptr;
};

std::vector<Kind> kinds() {
    return {
        {"sprite",
         [] {
             Sprite* s = Sprite::createWithTexture(culltable::whiteTexture(16));
             s->setAnchorPoint(Vec2::ZERO);
             s->setColor(Color3B::GREEN);
             return static_cast<Node*>(s);
         }},
        {"label",
         [] {
             Label* l = Label::createWithSystemFont("HH", "DejaVu Sans", 14);
             l->setAnchorPoint(Vec2::ZERO);
             l->setTextColor(kGreen);
             return static_cast<Node*>(l);
         }},
        {"colour layer", [] { return static_cast<Node*>(greenSquare()); }},
        {"draw node",
         [] {
             DrawNode* d = DrawNode::create();
             d->drawSolidRect(Vec2(0, 0), Vec2(16, 16), Color4F(0, 1, 0, 1));
             return static_cast<Node*>(d);
         }},
        {"particles",
         [] {
             ParticleSystemQuad* s =
                 particletest::stillParticle(culltable::whiteTexture(16), ParticleSystem::PositionType::GROUPED, 11);
             s->setStartColor(Color4F(0, 1, 0, 1));
             s->setEndColor(Color4F(0, 1, 0, 1));
             s->setSourcePosition(Vec2(8, 8));
             return static_cast<Node*>(s);
         },
         [](Node* node) { static_cast<ParticleSystemQuad*>(node)->addParticles(1); }},
        {"layout background", [] { return static_cast<Node*>(greenLayout()); }},
        {"inside a clipping rectangle",
         [] {
             // The scissor is in the target's pixels: one that holds them all.
             ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(-1000, -1000, 4000, 4000));
             clip->addChild(greenSquare());
             return static_cast<Node*>(clip);
         }},
        {"inside a stencil clip",
         [] {
             DrawNode* stencil = DrawNode::create();
             stencil->drawSolidRect(Vec2(0, 0), Vec2(16, 16), Color4F(1, 1, 1, 1));
             ClippingNode* clip = ClippingNode::create(stencil);
             clip->addChild(greenSquare());
             return static_cast<Node*>(clip);
         }},
        {"scroll view item",
         [] {
             ui::ScrollView* view = ui::ScrollView::create();
             view->setContentSize(Size(16, 16));
             view->setInnerContainerSize(Size(16, 16));
             view->addChild(greenLayout());
             return static_cast<Node*>(view);
         }},
        {"list view item",
         [] {
             ui::ListView* view = ui::ListView::create();
             view->setContentSize(Size(16, 16));
             view->pushBackCustomItem(greenLayout());
             return static_cast<Node*>(view);
         }},
    };
}

// Draws its children into a render texture between a begin and an end of
// its own, in the pass's visit or (from its update) outside any pass.
class DrawsInto : public Node {
public:
    static DrawsInto* create(RenderTexture* target, bool fromUpdate) {
        auto* node = new DrawsInto();
        node->init();
        node->autorelease();
        node->_target = target;
        target->retain();
        node->_fromUpdate = fromUpdate;
        if (fromUpdate) node->scheduleUpdate();
        return node;
    }
    ~DrawsInto() override { CC_SAFE_RELEASE(_target); }
    void visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
        if (!_fromUpdate) drawInto(renderer, parentTransform, parentFlags);
    }
    void update(float) override {
        EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
        drawInto(SceneHost::get()->getRenderer(), SceneHost::modelViewStack().top(), FLAGS_TRANSFORM_DIRTY);
    }

private:
    void drawInto(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
        _target->beginWithClear(0, 0, 0, 0);
        Node::visitTree(renderer, parentTransform, parentFlags);
        _target->end();
    }
    RenderTexture* _target = nullptr;
    bool _fromUpdate = false;
};

class TargetCullTest : public uitest::UITest {
protected:
    // A target twice the window (256 x 256 pixels for the 128 x 128 one),
    // with a stencil for the stencil clips. Its projection takes the
    // window's point (x, y) to its pixel (x, y).
    static RenderTexture* twiceTheWindow() {
        return RenderTexture::create(256, 256, Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
    }

    // Whether the square at (x, y) of the RGBA rows (bottom row first) of
    // `width` pixels holds green.
    static ::testing::AssertionResult green(const unsigned char* rows, int width, int height, int x, int y) {
        for (int j = y; j < y + 16 && j < height; ++j)
            for (int i = x; i < x + 16 && i < width; ++i) {
                const unsigned char* p = rows + (static_cast<size_t>(j) * width + i) * 4;
                if (p[1] > 100 && p[0] < 64 && p[2] < 64) return ::testing::AssertionSuccess();
            }
        return ::testing::AssertionFailure() << "no green in the square at (" << x << ", " << y << ")";
    }
    static ::testing::AssertionResult green(RenderTexture* target, int x, int y) {
        Image* image = target->newImage(false);
        if (!image || !image->getData()) {
            delete image;
            return ::testing::AssertionFailure() << "no image";
        }
        auto result = green(image->getData(), image->getWidth(), image->getHeight(), x, y);
        delete image;
        return result;
    }
    ::testing::AssertionResult greenOnScreen(int x, int y) {
        const test::Pixels p = readAll();
        std::vector<unsigned char> rows(p.rgba.size());
        // The read-back rows run from the top.
        const size_t row = static_cast<size_t>(p.width) * 4;
        for (int j = 0; j < p.height; ++j)
            std::copy_n(&p.rgba[static_cast<size_t>(p.height - 1 - j) * row], row, &rows[static_cast<size_t>(j) * row]);
        return green(rows.data(), p.width, p.height, x, y);
    }

    // Renders `content`, then one more frame with what the kind needs.
    void show(const Kind& kind, Node* node, Node* content) {
        render(content);
        if (kind.prime) kind.prime(node);
        frame();
        frame();
    }
};

TEST_F(TargetCullTest, WhatARenderTextureHoldsOutsideTheWindowIsDrawnIntoIt) {
    struct Mode {
        const char* name;
        // Puts `node` under a content node whose render draws it into
        // `target`.
        std::function<Node*(RenderTexture* target, Node* node)> place;
    } modes[] = {
        {"auto draw",
         [](RenderTexture* target, Node* node) {
             target->setAutoDraw(true);
             target->setClearFlags(GL_COLOR_BUFFER_BIT);
             target->setClearColor(Color4F(0, 0, 0, 0));
             target->addChild(node);
             return static_cast<Node*>(target);
         }},
        {"begin and end in the visit",
         [](RenderTexture* target, Node* node) {
             DrawsInto* into = DrawsInto::create(target, false);
             into->addChild(node);
             return static_cast<Node*>(into);
         }},
        {"begin and end in an update",
         [](RenderTexture* target, Node* node) {
             DrawsInto* into = DrawsInto::create(target, true);
             into->addChild(node);
             return static_cast<Node*>(into);
         }},
    };
    // Outside the window to the right, and above it.
    const Vec2 places[] = {Vec2(140, 40), Vec2(40, 140)};
    for (const Mode& mode : modes)
        for (const Kind& kind : kinds())
            for (const Vec2& place : places) {
                SCOPED_TRACE(std::string(mode.name) + ": " + kind.name + " at " + std::to_string(place.x) + ", " +
                             std::to_string(place.y));
                RenderTexture* target = twiceTheWindow();
                ASSERT_NE(target, nullptr);
                Node* node = kind.make();
                node->setPosition(place);
                show(kind, node, mode.place(target, node));
                // The next case replaces the scene in a frame whose update
                // has already drawn this one's nodes into the target.
                EXPECT_TRUE(green(target, static_cast<int>(place.x), static_cast<int>(place.y)));
            }
}

TEST_F(TargetCullTest, AGridCapturesWhatItsTextureHoldsOutsideTheCamerasView) {
    // The camera drawing the grid looks right of the window; the grid's
    // capture takes the window's own square, and its mesh shows it there.
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        NodeGrid* grid = NodeGrid::create();
        Grid3D* mesh = Grid3D::create(Size(1, 1));
        ASSERT_NE(mesh, nullptr);
        grid->setGrid(mesh);
        mesh->setActive(true);
        Node* node = kind.make();
        node->setPosition(24, 40);
        grid->addChild(node);
        Camera* camera = Camera::createOrthographic(128, 128, -1024, 1024);
        camera->setCameraFlag(kUser1);
        // After the default camera, whose pass captures nothing of it.
        camera->setDepth(1);
        camera->setPosition(200, 0);
        Node* content = Node::create();
        content->addChild(camera);
        content->addChild(grid);
        grid->setCameraMask(kUser1, true);
        render(content);
        if (kind.prime) kind.prime(node);
        frame();
        frame();
        EXPECT_TRUE(greenOnScreen(24, 40));
    }
}

TEST_F(TargetCullTest, ACameraIntoAFrameBufferShowsAllOfItsViewport) {
    // The design is 128 x 64 points cut to its middle 64 x 64 on the
    // 128 x 128 frame; into a frame buffer the camera spreads all of it over
    // the frame, two pixels a point upward.
    director->getOpenGLView()->setDesignResolutionSize(128, 64, ResolutionPolicy::COVER);
    ASSERT_NEAR(director->getVisibleOrigin().x, 32, 0.01);
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Node* node = kind.make();
        node->setPosition(8, 16);
        Node* content = Node::create();
        content->addChild(node);
        render(content);
        director->getRunningScene()->getDefaultCamera()->setFrameBufferObject(
            experimental::FrameBuffer::getOrCreateDefaultFBO(director->getOpenGLView()));
        if (kind.prime) kind.prime(node);
        frame();
        frame();
        EXPECT_TRUE(greenOnScreen(8, 32));
    }
}

TEST_F(TargetCullTest, ATargetStillCullsWhatItDoesNotHoldAndTheWindowAfterItToo) {
    using culltable::Kind;
    const auto draws = [](const gl::Recorder& rec) { return rec.count("glDrawArrays") + rec.count("glDrawElements"); };
    // Counts the draw calls of a frame of a render texture of `side`
    // pixels holding `inside` (placed at `at`) and followed in the window
    // by `after` (placed at `afterAt`); either may be null.
    const auto count = [&](int side, Node* inside, Vec2 at, Node* after, Vec2 afterAt) {
        RenderTexture* target = RenderTexture::create(side, side);
        target->setAutoDraw(true);
        Node* content = Node::create();
        content->addChild(target);
        if (inside) {
            inside->setPosition(at);
            target->addChild(inside);
        }
        if (after) {
            after->setPosition(afterAt);
            content->addChild(after);
        }
        render(content);
        gl::Recorder rec(true);
        frame();
        return draws(rec);
    };
    for (const Kind& kind : culltable::planeKinds()) {
        SCOPED_TRACE(kind.name);
        // Half the window: its projection holds the window's points 0 to 64
        // on each axis.
        const size_t empty = count(64, nullptr, Vec2(), nullptr, Vec2());
        EXPECT_EQ(count(64, kind.make(), Vec2(80, 24), nullptr, Vec2()), empty) << "in the window, not the target";
        EXPECT_EQ(count(64, kind.make(), Vec2(24, 24), nullptr, Vec2()), empty + kind.draws);
        // The window's pass goes on judging against the window.
        const size_t twice = count(256, nullptr, Vec2(), nullptr, Vec2());
        EXPECT_EQ(count(256, nullptr, Vec2(), kind.make(), Vec2(140, 40)), twice) << "after the target, off the window";
        EXPECT_EQ(count(256, nullptr, Vec2(), kind.make(), Vec2(40, 40)), twice + kind.draws);
    }
}

}  // namespace
}  // namespace cairn
