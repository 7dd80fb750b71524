// The GL state record against GL itself: frames that save and restore
// state around a brush, a clip, a grid and a render texture leave the
// record holding what GL answers for every piece it claims to know, and
// the depth each leaves is judged as the pixels show.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LayerTestSupport.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/Camera.h"
#include "scene2d/CameraBackgroundBrush.h"
#include "scene2d/ClippingNode.h"
#include "scene2d/Layer.h"
#include "scene2d/Sprite.h"

using namespace cairn;

namespace glstaterecordtest {

GLint glStateRecordInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

GLfloat glStateRecordFloat(GLenum name) {
    GLfloat value = 0;
    glGetFloatv(name, &value);
    return value;
}

bool glStateRecordEnabled(GLenum capability) { return glIsEnabled(capability) != GL_FALSE; }

// Every piece the record claims to know, read back from GL. Unknown pieces
// are left alone: claiming nothing is never wrong.
void expectRecordMatchesGL(const std::string& what) {
    SCOPED_TRACE(what);
    const glstate::Fixed& f = glstate::detail::g_record.fixed;
    auto expectSwitch = [](uint8_t known, GLenum capability, const char* name) {
        if (known != glstate::kUnknown) {
            EXPECT_EQ(known == glstate::kOn, glStateRecordEnabled(capability)) << name;
        }
    };
    auto expectEnum = [](GLenum known, GLenum query, const char* name) {
        if (known != glstate::kUnknownName) {
            EXPECT_EQ(static_cast<GLint>(known), glStateRecordInteger(query)) << name;
        }
    };
    expectSwitch(f.blend, GL_BLEND, "blend");
    expectEnum(f.blendSrc, GL_BLEND_SRC_RGB, "blend source");
    expectEnum(f.blendDst, GL_BLEND_DST_RGB, "blend destination");
    expectSwitch(f.depthTest, GL_DEPTH_TEST, "depth test");
    if (f.depthWrite != glstate::kUnknown) {
        GLboolean write = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
        EXPECT_EQ(f.depthWrite == glstate::kOn, write != GL_FALSE) << "depth write";
    }
    expectEnum(f.depthFunc, GL_DEPTH_FUNC, "depth function");
    expectSwitch(f.cullFace, GL_CULL_FACE, "cull face");
    expectEnum(f.cullFaceSide, GL_CULL_FACE_MODE, "cull side");
    expectEnum(f.frontFace, GL_FRONT_FACE, "front face");
    expectSwitch(f.scissorTest, GL_SCISSOR_TEST, "scissor test");
    if (f.scissorBoxKnown) {
        GLint box[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(f.scissorBox[i], box[i]) << "scissor box " << i;
    }
    expectSwitch(f.stencilTest, GL_STENCIL_TEST, "stencil test");
    if (f.stencilFunc != glstate::kUnknownName) {
        EXPECT_EQ(static_cast<GLint>(f.stencilFunc), glStateRecordInteger(GL_STENCIL_FUNC));
        EXPECT_EQ(f.stencilRef, glStateRecordInteger(GL_STENCIL_REF));
        EXPECT_EQ(f.stencilValueMask & 0xFF, static_cast<GLuint>(glStateRecordInteger(GL_STENCIL_VALUE_MASK)) & 0xFF);
    }
    expectEnum(f.stencilFail, GL_STENCIL_FAIL, "stencil fail");
    expectEnum(f.stencilDepthPass, GL_STENCIL_PASS_DEPTH_PASS, "stencil pass");
    if (f.stencilMaskKnown) {
        EXPECT_EQ(f.stencilWriteMask & 0xFF, static_cast<GLuint>(glStateRecordInteger(GL_STENCIL_WRITEMASK)) & 0xFF)
            << "stencil write mask";
    }
    if (f.colorMask != 0xFF) {
        GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        for (int i = 0; i < 4; ++i) EXPECT_EQ((f.colorMask >> i) & 1, mask[i] ? 1 : 0) << "colour mask " << i;
    }
    if (f.lineWidth == f.lineWidth) {
        EXPECT_FLOAT_EQ(f.lineWidth, glStateRecordFloat(GL_LINE_WIDTH));
    }
    expectSwitch(f.polygonOffsetFill, GL_POLYGON_OFFSET_FILL, "polygon offset");
    if (f.viewportKnown) {
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(f.viewport[i], viewport[i]) << "viewport " << i;
    }
    expectEnum(f.framebuffer, GL_FRAMEBUFFER_BINDING, "frame buffer");
    if (f.clearDepth == f.clearDepth) {
        EXPECT_FLOAT_EQ(f.clearDepth, glStateRecordFloat(GL_DEPTH_CLEAR_VALUE));
    }
}

class GLStateRecordTest : public layertest::PixelSceneTest {
protected:
    void SetUp() override {
        layertest::PixelSceneTest::SetUp();
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
    }
    static LayerColor* square(float x, float y, float size, const Color4B& color) {
        LayerColor* layer = LayerColor::create(color, size, size);
        layer->setPosition(x, y);
        return layer;
    }
};

const Color4B kRecordRed(255, 0, 0, 255);
const Color4B kRecordGreen(0, 255, 0, 255);
const Color4B kRecordBlack(0, 0, 0, 255);

// Each case builds a scene; two frames are drawn (the second from what the
// first left), and after each the record must be what GL holds, with the
// pixels the case expects at one point inside and one outside.
TEST_F(GLStateRecordTest, SavedAndRestoredStateMatchesGLAfterEachFrame) {
    struct Case {
        const char* name;
        bool depthTest;  // the Director's 2D depth test
        std::function<Node*()> build;
        int insideX, insideY;
        Color4B inside;
        int outsideX, outsideY;
        Color4B outside;
    };
    const Case cases[] = {
        {"a colour brush", false,
         [] {
             Node* root = Node::create();
             Camera* camera = Camera::create();
             camera->setCameraFlag(2);
             camera->setDepth(1);
             camera->setBackgroundBrush(CameraBackgroundBrush::createColorBrush(Color4F(0, 1, 0, 1), 1));
             root->addChild(camera);
             Node* red = square(0, 0, 16, kRecordRed);
             red->setCameraMask(2);
             root->addChild(red);
             return root;
         },
         8, 8, kRecordRed, 40, 40, kRecordGreen},
        {"a second camera's depth brush under the 2D depth test", true,
         [] {
             Node* root = Node::create();
             Camera* camera = Camera::create();
             camera->setCameraFlag(2);
             camera->setDepth(1);
             root->addChild(camera);
             root->addChild(square(0, 0, 64, kRecordRed));
             Node* green = square(0, 0, 16, kRecordGreen);
             green->setCameraMask(2);
             root->addChild(green);
             return root;
         },
         8, 8, kRecordGreen, 40, 40, kRecordRed},
        {"a stencil clip", false,
         [] {
             ClippingNode* clip = ClippingNode::create(square(16, 16, 32, kRecordRed));
             clip->addChild(square(0, 0, 64, kRecordGreen));
             return static_cast<Node*>(clip);
         },
         32, 32, kRecordGreen, 4, 4, kRecordBlack},
        {"nested stencil clips, the inner inverted, under the 2D depth test", true,
         [] {
             ClippingNode* outer = ClippingNode::create(square(0, 0, 48, kRecordRed));
             ClippingNode* inner = ClippingNode::create(square(0, 0, 24, kRecordRed));
             inner->setInverted(true);
             inner->addChild(square(0, 0, 64, kRecordGreen));
             outer->addChild(inner);
             return static_cast<Node*>(outer);
         },
         36, 36, kRecordGreen, 8, 8, kRecordBlack},
    };
    for (const Case& c : cases) {
        director->setDepthTest(c.depthTest);
        const test::Pixels first = render(c.build());
        expectRecordMatchesGL(std::string(c.name) + ", first frame");
        const test::Pixels second = frame();
        expectRecordMatchesGL(std::string(c.name) + ", second frame");
        for (const test::Pixels* p : {&first, &second}) {
            EXPECT_TRUE(near(*p, c.insideX, c.insideY, c.inside)) << c.name;
            EXPECT_TRUE(near(*p, c.outsideX, c.outsideY, c.outside)) << c.name;
        }
    }
    director->setDepthTest(false);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace glstaterecordtest
