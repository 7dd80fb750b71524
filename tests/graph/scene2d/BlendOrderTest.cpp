// A draw whose blend function is (GL_ONE, GL_ZERO) replaces the pixels with
// its own colour, whatever drew before it: sprites of earlier global orders,
// a 3D material pass and its restore, the frame before, and a pass with the
// default render state. Every blend switch (the renderer's queues, state
// blocks, the cache's own function) must leave the cache's records true.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "LayerTestSupport.h"
#include "renderer/CustomCommand.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "scene2d/Sprite.h"

using namespace cairn;

namespace blendordertest {

// The clear colour every case blends over.
const Color4B kGrey(64, 64, 64, 255);

// A clip-space rectangle in one colour, drawn through the state cache as a
// material pass draws: the blend state is whatever the pass's state block
// left, never set here.
class FlatQuad {
public:
    FlatQuad() {
        const char* vs = "attribute vec4 a_position; void main() { gl_Position = a_position; }\n";
        const char* fs = "precision mediump float; uniform vec4 u_color; void main() { gl_FragColor = u_color; }\n";
        _program = test::linkProgram(vs, fs, {"a_position"});
    }
    ~FlatQuad() { glstate::deleteProgram(_program); }
    void draw(float left, float right, const Color4F& color) {
        const GLfloat corners[] = {left, -1, 0, 1, right, -1, 0, 1, left, 1, 0, 1, right, 1, 0, 1};
        glstate::useProgram(_program);
        glUniform4f(glGetUniformLocation(_program, "u_color"), color.r, color.g, color.b, color.a);
        glstate::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glstate::enableVertexAttribs(1u);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, corners);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

private:
    GLuint _program = 0;
};

// A 3D material pass: binds its state block, draws, and (as a mesh's unbind
// does) restores the defaults when `restores`.
class PassNode : public Node {
public:
    static PassNode* create(FlatQuad* quad, RenderState::StateBlock* block, float left, float right,
                            const Color4F& color, bool restores) {
        auto* node = new PassNode();
        node->init();
        node->_quad = quad;
        node->_block = block;
        block->retain();
        node->_left = left;
        node->_right = right;
        node->_color = color;
        node->_restores = restores;
        node->autorelease();
        return node;
    }
    ~PassNode() override { CC_SAFE_RELEASE(_block); }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t) override {
        _command.init(0, transform, RenderCommand::FLAGS_RENDER_AS_3D);
        _command.func = [this] {
            _block->bind();
            _quad->draw(_left, _right, _color);
            if (_restores) RenderState::StateBlock::restore(0);
        };
        renderer->addCommand(&_command);
    }

private:
    FlatQuad* _quad = nullptr;
    RenderState::StateBlock* _block = nullptr;
    float _left = 0;
    float _right = 0;
    Color4F _color;
    bool _restores = false;
    CustomCommand _command;
};

class BlendOrderTest : public layertest::PixelSceneTest {
protected:
    void SetUp() override {
        layertest::PixelSceneTest::SetUp();
        director->setClearColor(Color4F(kGrey.r / 255.0f, kGrey.g / 255.0f, kGrey.b / 255.0f, 1));
        white = textureOf(255);
        halfWhite = textureOf(128);
        quad = std::make_unique<FlatQuad>();
    }
    void TearDown() override {
        quad.reset();
        CC_SAFE_RELEASE_NULL(white);
        CC_SAFE_RELEASE_NULL(halfWhite);
        layertest::PixelSceneTest::TearDown();
    }
    static Texture2D* textureOf(unsigned char alpha) {
        const unsigned char pixels[16] = {255, 255, 255, alpha, 255, 255, 255, alpha,
                                          255, 255, 255, alpha, 255, 255, 255, alpha};
        auto* texture = new Texture2D();
        texture->initWithData(pixels, sizeof(pixels), Texture2D::PixelFormat::RGBA8888, 2, 2, Size(2, 2));
        return texture;
    }
    // A sprite over x..x+w, the whole height.
    Sprite* sprite(Texture2D* texture, float x, float w, const Color3B& color, BlendFunc blend, float order) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setTextureRect(Rect(0, 0, w, 64));
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(x, 0);
        s->setColor(color);
        s->setBlendFunc(blend);
        s->setGlobalZOrder(order);
        return s;
    }

    Texture2D* white = nullptr;
    Texture2D* halfWhite = nullptr;
    std::unique_ptr<FlatQuad> quad;
};

const BlendFunc kAdditive = {GL_SRC_ALPHA, GL_ONE};
const BlendFunc kReplace = {GL_ONE, GL_ZERO};

// The replacing sprite is (200, 0, 0) at alpha 128 on the left half: it
// must read (200, 0, 0). Over the grey (64) an additive function would give
// (164, 64, 64), the alpha function (132, 32, 32). The right half shows what
// the earlier draws left.
TEST_F(BlendOrderTest, AReplacingDrawShowsItsOwnColourWhateverCameBefore) {
    const Color3B red(200, 0, 0);
    const Color3B green(0, 100, 0);
    struct Case {
        const char* name;
        std::function<Node*()> build;
        int frames;
        Color4B right;
    };
    const Case cases[] = {
        // Additive at -2 and a replacing one at -1 in the corner, then the
        // replacing sprite at 0 in the next queue.
        {"after an additive sprite in an earlier global order",
         [&] {
             Node* n = Node::create();
             n->addChild(sprite(white, 32, 32, green, kAdditive, -2));
             n->addChild(sprite(white, 60, 4, green, kReplace, -1));
             n->addChild(sprite(halfWhite, 0, 32, red, kReplace, 0));
             return n;
         },
         1, Color4B(64, 164, 64, 255)},
        // The additive pass restores the defaults, as a mesh's unbind does,
        // and the 2D queue switches blending back on.
        {"after an additive 3D material pass",
         [&] {
             Node* n = Node::create();
             RenderState::StateBlock* additive = RenderState::StateBlock::create();
             additive->setBlendFunc(kAdditive);
             n->addChild(PassNode::create(quad.get(), additive, 0, 1, Color4F(0, 100 / 255.0f, 0, 1), true));
             n->addChild(sprite(halfWhite, 0, 32, red, kReplace, 0));
             return n;
         },
         1, Color4B(64, 164, 64, 255)},
        // The first frame ends on a replacing draw after an additive one;
        // the second frame's first draw replaces.
        {"in the frame after one that ended additive",
         [&] {
             Node* n = Node::create();
             n->addChild(sprite(halfWhite, 0, 32, red, kReplace, 0));
             n->addChild(sprite(white, 32, 32, green, kAdditive, 0));
             n->addChild(sprite(white, 60, 4, green, kReplace, 1));
             return n;
         },
         2, Color4B(64, 164, 64, 255)},
        {"after an alpha-blended sprite",
         [&] {
             Node* n = Node::create();
             n->addChild(sprite(halfWhite, 32, 32, green, BlendFunc::ALPHA_NON_PREMULTIPLIED, -2));
             n->addChild(sprite(white, 60, 4, green, kReplace, -1));
             n->addChild(sprite(halfWhite, 0, 32, red, kReplace, 0));
             return n;
         },
         1, Color4B(32, 82, 32, 255)},
        // A pass with the default state (blending on, (GL_ONE, GL_ZERO))
        // after an additive pass that restored the defaults.
        {"a pass with the default render state after an additive pass",
         [&] {
             Node* n = Node::create();
             RenderState::StateBlock* additive = RenderState::StateBlock::create();
             additive->setBlendFunc(kAdditive);
             n->addChild(PassNode::create(quad.get(), additive, 0, 1, Color4F(0, 100 / 255.0f, 0, 1), true));
             n->addChild(PassNode::create(quad.get(), RenderState::StateBlock::create(), -1, 0,
                                          Color4F(200 / 255.0f, 0, 0, 0.5f), false));
             return n;
         },
         1, Color4B(64, 164, 64, 255)},
    };
    for (const Case& c : cases) {
        test::Pixels p = render(c.build());
        for (int f = 1; f < c.frames; ++f) p = frame();
        EXPECT_TRUE(near(p, 16, 32, Color4B(200, 0, 0, 255))) << c.name;
        EXPECT_TRUE(near(p, 48, 32, c.right)) << c.name << ": the earlier draw";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace blendordertest
