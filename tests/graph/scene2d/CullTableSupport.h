#pragma once
// The one cull's table of placements, shared by the tests of every tier
// whose kinds tell where they draw. A kind makes a 16 x 16 thing at its
// node's origin in the 64 x 64 window (2D projection, points are pixels);
// each placement is checked by the draw calls the frame makes and by its
// picture.
#include <gtest/gtest.h>

#include <functional>
#include <string>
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

namespace cairn {
namespace culltable {

inline Texture2D* whiteTexture(int side) {
    std::vector<unsigned char> bytes(static_cast<size_t>(side) * side * 4, 255);
    auto* texture = new Texture2D();
    texture->initWithData(bytes.data(), static_cast<ssize_t>(bytes.size()), Texture2D::PixelFormat::RGBA8888, side,
                          side, Size(static_cast<float>(side), static_cast<float>(side)));
    texture->autorelease();
    return texture;
}

struct Kind {
    const char* name;
    // A 16 x 16 thing (or one inside that square) at the node's origin.
    std::function<Node*()> make;
    // What a frame of the running scene must do before the node has what
    // it draws (a particle system's particles); null for none.
    std::function<void(Node*)> prime = nullptr;
    // Draw calls when it shows.
    size_t draws = 1;
    // Whether it fills its square with `colour`, so that the case's pixel
    // is that colour; otherwise only some light must show.
    bool fills = true;
    Color4B colour = Color4B::WHITE;
    // Whether its commands are ordered by its global order, so that the
    // cull judges it by its clip only when the two orders agree. A fast
    // map's are ordered by its cells' depth, which here is its clip's: the
    // clip always clips it, and only the window judges it.
    bool followsItsGlobalZ = true;
    // Whether a thing a point off the view queues nothing. A classic map
    // keeps a cell and a tile's reach of margin around the cells in view,
    // and draws them; the picture stays the same.
    bool tight = true;
};

// A node's order and its descendants': a kind that draws through children
// (a map's layers) is ordered by theirs.
inline void setGlobalZOrderBelow(Node* node, float z) {
    node->setGlobalZOrder(z);
    for (Node* child : node->getChildren()) setGlobalZOrderBelow(child, z);
}

// The kinds of the scene tier that fill their square with white.
inline std::vector<Kind> planeKinds() {
    return {
        {"sprite",
         [] {
             Sprite* s = Sprite::createWithTexture(whiteTexture(16));
             s->setAnchorPoint(Vec2::ZERO);
             return static_cast<Node*>(s);
         }},
        {"colour layer", [] { return static_cast<Node*>(LayerColor::create(Color4B::WHITE, 16, 16)); }},
        {"gradient",
         [] {
             LayerGradient* g = LayerGradient::create(Color4B::WHITE, Color4B::WHITE);
             g->setContentSize(Size(16, 16));
             return static_cast<Node*>(g);
         }},
        {"draw node",
         [] {
             DrawNode* d = DrawNode::create();
             d->drawSolidRect(Vec2(0, 0), Vec2(16, 16), Color4F(1, 1, 1, 1));
             return static_cast<Node*>(d);
         }},
    };
}

template <class Base>
class CullTable : public Base {
protected:
    using Base::director;
    using Base::frame;
    using Base::near;
    using Base::render;

    static size_t draws(const gl::Recorder& rec) { return rec.count("glDrawArrays") + rec.count("glDrawElements"); }
    static bool dark(const test::Pixels& p) {
        for (size_t i = 0; i < p.rgba.size(); i += 4)
            if (p.rgba[i] > 8 || p.rgba[i + 1] > 8 || p.rgba[i + 2] > 8) return false;
        return true;
    }
    static ::testing::AssertionResult lit(const Kind& kind, const test::Pixels& p, int x, int y) {
        if (kind.fills) return near(p, x, y, kind.colour);
        if (dark(p)) return ::testing::AssertionFailure() << "nothing shows";
        return ::testing::AssertionSuccess();
    }

    // Renders `content` and gives what the kind needs one more frame.
    void renderPrimed(const Kind& kind, Node* node, Node* content) {
        render(content);
        if (kind.prime) {
            kind.prime(node);
            frame();
        }
    }

    void eachPlacementDrawsWhatMayShow(const std::vector<Kind>& kinds) {
        struct Case {
            const char* name;
            // Places the node (under `parent`, in the scene's content).
            std::function<void(Node* node, Node* parent)> place;
            bool shows;
            // A pixel the thing covers (from the bottom left), or none.
            bool lit;
            int x, y;
        } cases[] = {
            {"in view", [](Node* n, Node*) { n->setPosition(24, 24); }, true, true, 32, 32},
            {"partly in, left", [](Node* n, Node*) { n->setPosition(-8, 24); }, true, true, 4, 32},
            {"partly in, top", [](Node* n, Node*) { n->setPosition(24, 56); }, true, true, 32, 60},
            {"outside the left", [](Node* n, Node*) { n->setPosition(-17, 24); }, false, false, 0, 0},
            {"outside the right", [](Node* n, Node*) { n->setPosition(65, 24); }, false, false, 0, 0},
            {"outside the bottom", [](Node* n, Node*) { n->setPosition(24, -17); }, false, false, 0, 0},
            {"outside the top", [](Node* n, Node*) { n->setPosition(24, 65); }, false, false, 0, 0},
            {"a turned parent brings it in",
             [](Node* n, Node* parent) {
                 n->setPosition(-20, -20);
                 parent->setPosition(32, 32);
                 parent->setRotation(180);
             },
             true, true, 44, 44},
            {"a turned parent takes it off",
             [](Node* n, Node* parent) {
                 n->setPosition(40, 0);
                 parent->setPosition(32, 32);
                 parent->setRotation(90);
             },
             false, false, 0, 0},
            {"a scaled parent brings it in",
             [](Node* n, Node* parent) {
                 n->setPosition(100, 100);
                 parent->setScale(0.25f);
             },
             true, true, 27, 27},
            {"a scaled parent takes it off",
             [](Node* n, Node* parent) {
                 n->setPosition(20, 20);
                 parent->setScale(4);
             },
             false, false, 0, 0},
            {"a depth of its own draws",
             [](Node* n, Node*) {
                 n->setPosition(-40, 24);
                 n->setPositionZ(1);
             },
             true, false, 0, 0},
            {"a parent turned out of the plane draws",
             [](Node* n, Node* parent) {
                 n->setPosition(-40, 24);
                 parent->setRotation3D(Vec3(30, 0, 0));
             },
             true, false, 0, 0},
            {"a perspective of its own draws",
             [](Node* n, Node*) {
                 n->setPosition(-40, 24);
                 Mat4 m = Mat4::IDENTITY;
                 m.m[3] = 0.001f;
                 n->setAdditionalTransform(m);
             },
             true, false, 0, 0},
        };
        for (const Kind& kind : kinds) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
                Node* parent = Node::create();
                Node* node = kind.make();
                parent->addChild(node);
                c.place(node, parent);
                renderPrimed(kind, node, parent);
                gl::Recorder rec(true);
                const test::Pixels p = frame();
                if (kind.tight || c.shows)
                    EXPECT_EQ(draws(rec), c.shows ? kind.draws : 0u);
                else
                    EXPECT_LE(draws(rec), kind.draws);
                if (c.lit) {
                    EXPECT_TRUE(lit(kind, p, c.x, c.y));
                } else if (!c.shows) {
                    EXPECT_TRUE(dark(p));
                }
            }
        }
    }

    // A clip narrows what its subtree is judged against: inside the window
    // but outside the clip queues nothing; a node ordered apart from the
    // clip draws outside its commands and is judged by the window alone.
    // `clipAround` puts the node under a clip of the window's (0, 0, 32, 32)
    // and gives the clip's root.
    static Node* clippingRectangleAround(Node* node) {
        ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(0, 0, 32, 32));
        clip->addChild(node);
        return clip;
    }
    void aClipNarrowsTheView(const std::vector<Kind>& kinds,
                             const std::function<Node*(Node*)>& clipAround = clippingRectangleAround) {
        struct Case {
            const char* name;
            Vec2 at;
            float globalZ;
            bool inClip;
        } cases[] = {
            {"inside the clip", Vec2(8, 8), 0, true},
            {"in the window, outside the clip", Vec2(40, 40), 0, false},
            {"outside the clip, ordered apart", Vec2(40, 40), 1, false},
        };
        for (const Kind& kind : kinds) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
                Node* node = kind.make();
                node->setPosition(c.at);
                setGlobalZOrderBelow(node, c.globalZ);
                renderPrimed(kind, node, clipAround(node));
                gl::Recorder rec(true);
                const test::Pixels p = frame();
                const bool judged = c.globalZ == 0 || !kind.followsItsGlobalZ;
                const bool judgedByTheClip = c.globalZ == 0 && kind.followsItsGlobalZ;
                const bool shows = c.inClip || (c.globalZ != 0 && kind.followsItsGlobalZ);
                if (kind.tight || !judged)
                    EXPECT_EQ(draws(rec), c.inClip || !judgedByTheClip ? kind.draws : 0u);
                else
                    EXPECT_LE(draws(rec), kind.draws);
                const int x = static_cast<int>(c.at.x) + 8, y = static_cast<int>(c.at.y) + 8;
                if (kind.fills)
                    EXPECT_EQ(near(p, x, y, kind.colour), shows);
                else
                    EXPECT_EQ(dark(p), !shows);
            }
        }
    }

    // A second camera is judged by the same rule as the default one, from
    // where it stands.
    void everyCameraJudgesByTheSameRule(const std::vector<Kind>& kinds) {
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(kind.name);
            Scene* scene = Scene::create();
            Camera* other = Camera::create();
            other->setCameraFlag(2);
            scene->addChild(other);
            Node* node = kind.make();
            node->setPosition(-40, 24);
            node->setCameraMask(2);
            scene->addChild(node);
            if (director->getRunningScene())
                director->replaceScene(scene);
            else
                director->runWithScene(scene);
            director->mainLoop(0);
            if (kind.prime) {
                kind.prime(node);
                frame();
            }
            {
                gl::Recorder rec(true);
                EXPECT_TRUE(dark(frame()));
                EXPECT_EQ(draws(rec), 0u) << "where the default camera stands";
            }
            other->setPosition(other->getPosition() - Vec2(64, 0));
            gl::Recorder rec(true);
            EXPECT_TRUE(lit(kind, frame(), 32, 32));
            EXPECT_EQ(draws(rec), kind.draws) << "moved over it";
        }
    }
};

}  // namespace culltable
}  // namespace cairn
