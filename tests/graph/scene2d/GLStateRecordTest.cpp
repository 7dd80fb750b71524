// The GL state record against GL itself: frames that save and restore
// state around a brush, a clip, a grid and a render texture leave the
// record holding what GL answers for every piece it claims to know, and
// the depth each leaves is judged as the pixels show.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LayerTestSupport.h"
#include "renderer/FrameBuffer.h"
#include "renderer/NativeViewPainter.h"
#include "renderer/Renderer.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/Camera.h"
#include "scene2d/CameraBackgroundBrush.h"
#include "scene2d/ClippingNode.h"
#include "scene2d/ClippingRectangleNode.h"
#include "scene2d/DrawNode.h"
#include "scene2d/GridBase.h"
#include "scene2d/Layer.h"
#include "scene2d/NodeGrid.h"
#include "scene2d/RenderTexture.h"
#include "scene2d/Sprite.h"

using namespace cairn;

namespace glstaterecordtest {

// Suits only names that answer with one integer: GL writes as many values as the name has, and
// there is room for one. The scissor box and the viewport have four and are read into arrays
// instead. A name GL rejects leaves the 0 in place and raises an error, which glGetError reports
// at the end of each test.
GLint glStateRecordInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// The answers are compared with == and no tolerance, so the record has to hold the very value GL
// gives back.
GLfloat glStateRecordFloat(GLenum name) {
    GLfloat value = 0;
    glGetFloatv(name, &value);
    return value;
}

bool glStateRecordEnabled(GLenum capability) { return glIsEnabled(capability) != GL_FALSE; }

// The first piece the record claims to know that GL holds otherwise, or
// nothing. Unknown pieces are left alone: claiming nothing is never wrong.
std::string recordMismatch() {
    // A reference to the live record, read directly. The answers to compare with come from plain
    // glGet calls, so the check neither fills in nor changes what the record knows.
    const glstate::Fixed& f = glstate::detail::g_record.fixed;
    std::string out;
    // Only the first failed comparison is kept. The order of the checks below therefore decides
    // which piece is reported when several differ.
    auto note = [&out](bool same, const std::string& what) {
        if (!same && out.empty()) out = what;
    };
    // A switch has three states. Unknown is skipped; otherwise on must meet an enabled capability,
    // and any other value counts as off.
    auto checkSwitch = [&](uint8_t known, GLenum capability, const char* name) {
        if (known != glstate::kUnknown) note((known == glstate::kOn) == glStateRecordEnabled(capability), name);
    };
    // Enums and object names share one marker for unknown. The message is put together before note
    // runs, so GL is asked twice even when the values agree.
    auto checkEnum = [&](GLenum known, GLenum query, const char* name) {
        if (known != glstate::kUnknownName)
            note(static_cast<GLint>(known) == glStateRecordInteger(query),
                 std::string(name) + ": " + std::to_string(known) + " against " +
                     std::to_string(glStateRecordInteger(query)));
    };
    checkSwitch(f.blend, GL_BLEND, "blend");
    checkEnum(f.blendSrc, GL_BLEND_SRC_RGB, "blend source");
    checkEnum(f.blendDst, GL_BLEND_DST_RGB, "blend destination");
    checkSwitch(f.depthTest, GL_DEPTH_TEST, "depth test");
    // The depth mask is a value and not a capability, so glIsEnabled cannot answer for it and the
    // boolean query is used.
    if (f.depthWrite != glstate::kUnknown) {
        GLboolean write = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
        note((f.depthWrite == glstate::kOn) == (write != GL_FALSE), "depth write");
    }
    checkEnum(f.depthFunc, GL_DEPTH_FUNC, "depth function");
    checkSwitch(f.cullFace, GL_CULL_FACE, "cull face");
    checkEnum(f.cullFaceSide, GL_CULL_FACE_MODE, "cull side");
    checkEnum(f.frontFace, GL_FRONT_FACE, "front face");
    checkSwitch(f.scissorTest, GL_SCISSOR_TEST, "scissor test");
    // The box carries a separate known flag, and its four numbers are compared only when that is
    // set.
    if (f.scissorBoxKnown) {
        GLint box[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        for (int i = 0; i < 4; ++i) note(f.scissorBox[i] == box[i], "scissor box");
    }
    checkSwitch(f.stencilTest, GL_STENCIL_TEST, "stencil test");
    // glStencilFunc sets function, reference and value mask together, so a known function vouches
    // for the other two as well.
    if (f.stencilFunc != glstate::kUnknownName) {
        checkEnum(f.stencilFunc, GL_STENCIL_FUNC, "stencil function");
        note(f.stencilRef == glStateRecordInteger(GL_STENCIL_REF), "stencil reference");
        // Only the low eight bits are compared. A recorded mask of 0xFFFFFFFF and an answer of
        // 0xFF both come to 0xFF and agree, though the full numbers differ.
        note((f.stencilValueMask & 0xFF) == (static_cast<GLuint>(glStateRecordInteger(GL_STENCIL_VALUE_MASK)) & 0xFF),
             "stencil value mask");
    }
    checkEnum(f.stencilFail, GL_STENCIL_FAIL, "stencil fail");
    checkEnum(f.stencilDepthFail, GL_STENCIL_PASS_DEPTH_FAIL, "stencil depth fail");
    checkEnum(f.stencilDepthPass, GL_STENCIL_PASS_DEPTH_PASS, "stencil pass");
    // The write mask is set by a GL call of its own, apart from the stencil function, and so has
    // its own known flag.
    if (f.stencilMaskKnown)
        note((f.stencilWriteMask & 0xFF) == (static_cast<GLuint>(glStateRecordInteger(GL_STENCIL_WRITEMASK)) & 0xFF),
             "stencil write mask");
    // 0xFF marks the mask as unknown. Otherwise bits 0 to 3 are red, green, blue and alpha, in the
    // order GL returns them: 0x07 means colour is written and alpha is not.
    if (f.colorMask != 0xFF) {
        GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        for (int i = 0; i < 4; ++i) note(((f.colorMask >> i) & 1) == (mask[i] ? 1 : 0), "colour mask");
    }
    // Only NaN differs from itself, so this skips a width that is NaN, the mark for unknown. The
    // clear depth and clear colour below use the same mark.
    if (f.lineWidth == f.lineWidth) note(f.lineWidth == glStateRecordFloat(GL_LINE_WIDTH), "line width");
    checkSwitch(f.polygonOffsetFill, GL_POLYGON_OFFSET_FILL, "polygon offset");
    if (f.viewportKnown) {
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (int i = 0; i < 4; ++i) note(f.viewport[i] == viewport[i], "viewport");
    }
    checkEnum(f.framebuffer, GL_FRAMEBUFFER_BINDING, "frame buffer");
    checkEnum(f.renderbuffer, GL_RENDERBUFFER_BINDING, "render buffer");
    if (f.clearDepth == f.clearDepth) note(f.clearDepth == glStateRecordFloat(GL_DEPTH_CLEAR_VALUE), "clear depth");
    // The first component speaks for the whole colour: if it is NaN, none of the four is compared.
    if (f.clearColor[0] == f.clearColor[0]) {
        GLfloat color[4] = {0, 0, 0, 0};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, color);
        for (int i = 0; i < 4; ++i) note(f.clearColor[i] == color[i], "clear colour");
    }
    if (f.clearStencilKnown) note(f.clearStencil == glStateRecordInteger(GL_STENCIL_CLEAR_VALUE), "clear stencil");
    return out;
}

class GLStateRecordTest : public layertest::PixelSceneTest {
protected:
    // The stencil buffer starts at 0, so a clip in one test does not meet bits that an earlier one
    // left in the same buffer.
    void SetUp() override {
        layertest::PixelSceneTest::SetUp();
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
    }
    // Static, because the builders in the case table are lambdas that capture nothing and could
    // not call a member that needs an object.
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
// first left), and after each the record must be what GL holds; the second
// frame has the pixels the case expects at one point inside and one
// outside.
TEST_F(GLStateRecordTest, SavedAndRestoredStateMatchesGLAfterEachFrame) {
    // The scene is a function and not a node, so it is built only when its turn comes, after the
    // depth test of its case has been set.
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
             // The green at (40, 40) can only come from this brush. The red square carries the
             // same camera's mask, so it is drawn after the brush and not covered by it.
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
             // This square keeps the default mask and belongs to the first camera. It must still
             // be red at (40, 40), so the second camera may clear depth but not colour.
             root->addChild(square(0, 0, 64, kRecordRed));
             Node* green = square(0, 0, 16, kRecordGreen);
             green->setCameraMask(2);
             root->addChild(green);
             return root;
         },
         8, 8, kRecordGreen, 40, 40, kRecordRed},
        {"a stencil clip", false,
         [] {
             // The stencil covers 16 to 48 on both axes. Of the 64-point green square, (32, 32)
             // shows and (4, 4) is cut away; the stencil's own red never appears.
             ClippingNode* clip = ClippingNode::create(square(16, 16, 32, kRecordRed));
             clip->addChild(square(0, 0, 64, kRecordGreen));
             return static_cast<Node*>(clip);
         },
         32, 32, kRecordGreen, 4, 4, kRecordBlack},
        {"nested stencil clips, the inner inverted, under the 2D depth test", true,
         [] {
             ClippingNode* outer = ClippingNode::create(square(0, 0, 48, kRecordRed));
             ClippingNode* inner = ClippingNode::create(square(0, 0, 24, kRecordRed));
             // Green remains where the outer stencil (0 to 48) holds and the inner one (0 to 24)
             // does not: (36, 36) passes both, while (8, 8) lies inside the inverted one and stays
             // black.
             inner->setInverted(true);
             inner->addChild(square(0, 0, 64, kRecordGreen));
             outer->addChild(inner);
             return static_cast<Node*>(outer);
         },
         36, 36, kRecordGreen, 8, 8, kRecordBlack},
        {"a rectangle clip inside another", false,
         [] {
             ClippingRectangleNode* outer = ClippingRectangleNode::create(Rect(8, 8, 48, 48));
             ClippingRectangleNode* inner = ClippingRectangleNode::create(Rect(16, 16, 32, 32));
             inner->addChild(square(0, 0, 64, kRecordGreen));
             outer->addChild(inner);
             // Drawn after the inner clip has ended. (10, 10) is inside the outer box (8 to 56)
             // but outside the inner one (16 to 48), so it turns red only if the outer scissor box
             // was put back.
             outer->addChild(square(0, 0, 12, kRecordRed));
             return static_cast<Node*>(outer);
         },
         32, 32, kRecordGreen, 10, 10, kRecordRed},
        {"a grid whose blit needs the depth test", false,
         [] {
             NodeGrid* node = NodeGrid::create();
             node->addChild(square(0, 0, 32, kRecordGreen));
             Grid3D* grid = Grid3D::create(Size(4, 3));
             // The blit wants the depth test while the Director has it off, so it must be off
             // again afterwards. The tiled grid below has the opposite setting: on for the
             // Director, not requested by the grid.
             grid->setNeedDepthTestForBlit(true);
             node->setGrid(grid);
             grid->setActive(true);
             return static_cast<Node*>(node);
         },
         8, 8, kRecordGreen, 48, 48, kRecordBlack},
        {"a tiled grid under the 2D depth test", true,
         [] {
             NodeGrid* node = NodeGrid::create();
             node->addChild(square(0, 0, 32, kRecordGreen));
             GridBase* grid = TiledGrid3D::create(Size(2, 2));
             node->setGrid(grid);
             grid->setActive(true);
             return static_cast<Node*>(node);
         },
         8, 8, kRecordGreen, 48, 48, kRecordBlack},
        {"a draw node, a custom command of the engine's", true,
         [] {
             DrawNode* node = DrawNode::create();
             node->drawSolidRect(Vec2(0, 0), Vec2(32, 32), Color4F(0, 1, 0, 1));
             return static_cast<Node*>(node);
         },
         8, 8, kRecordGreen, 48, 48, kRecordBlack},
        {"a render texture drawn into every frame, with its own depth", false,
         [] {
             Node* root = Node::create();
             RenderTexture* rt = RenderTexture::create(32, 32, Texture2D::PixelFormat::RGBA8888, 0x88F0);
             rt->setAutoDraw(true);
             rt->setClearFlags(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
             rt->setClearColor(Color4F(0, 1, 0, 1));
             // Clear depth 0.5 and clear stencil 1 differ from GL's initial 1 and 0, so a clear
             // value that is not restored, or restored in GL alone, can be told apart.
             rt->setClearDepth(0.5f);
             rt->setClearStencil(1);
             rt->addChild(square(0, 0, 16, kRecordRed));
             // Its sprite, drawn before the texture is drawn into, shows the
             // frame before's content over (0, 0) .. (32, 32).
             rt->setPosition(16, 16);
             // The position moves the child too: its square of 0 to 16 lands on 16 to 32. Hence
             // red at (24, 24) and the clear colour's green at (8, 8).
             root->addChild(rt);
             return root;
         },
         24, 24, kRecordRed, 8, 8, kRecordGreen},
    };
    // Also before every command the renderer runs, and at the end of each
    // of its sub-queues: a restore put right by a later set still shows.
    std::string duringFrame;
    // The string is captured by reference and keeps the earliest mismatch, so the message names
    // the piece that went wrong first and not what followed from it.
    director->getRenderer()->setCommandObserver([&duringFrame](RenderCommand*) {
        if (duringFrame.empty()) duringFrame = recordMismatch();
    });
    for (const Case& c : cases) {
        director->setDepthTest(c.depthTest);
        duringFrame.clear();
        render(c.build());
        EXPECT_EQ(duringFrame, "") << c.name << ", during the first frame";
        EXPECT_EQ(recordMismatch(), "") << c.name << ", after the first frame";
        // Draws the same scene again. The string is not cleared in between, so a mismatch found
        // during the first frame fails this frame's check as well.
        const test::Pixels second = frame();
        EXPECT_EQ(duringFrame, "") << c.name << ", during the second frame";
        EXPECT_EQ(recordMismatch(), "") << c.name << ", after the second frame";
        EXPECT_TRUE(near(second, c.insideX, c.insideY, c.inside)) << c.name;
        EXPECT_TRUE(near(second, c.outsideX, c.outsideY, c.outside)) << c.name;
    }
    // The observer refers to a local string, so it has to be removed before the test returns and a
    // later frame calls it. The Director is shared too, and gets its depth test switched off
    // again.
    director->getRenderer()->setCommandObserver(nullptr);
    director->setDepthTest(false);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// What draws after the frame or beside it (the native views over the
// window, the default frame buffer's clear) sets GL through the record: the
// record still holds what GL does, and what the frame left is back.
TEST_F(GLStateRecordTest, NativeViewsAndTheFrameBufferLeaveTheRecordTrue) {
    render(square(0, 0, 16, kRecordRed));
    // A copy of the values as an ordinary frame leaves them, to compare with after each draw.
    const glstate::Saved before = glstate::save(glstate::kAllPieces);
    // Compares record with record, not with GL. Of the viewport only width and height are looked
    // at.
    const auto sameAsBefore = [&before]() {
        const glstate::Fixed& now = glstate::current(glstate::kAllPieces);
        const glstate::Fixed& was = before.values;
        return now.blend == was.blend && now.blendSrc == was.blendSrc && now.blendDst == was.blendDst &&
               now.depthTest == was.depthTest && now.cullFace == was.cullFace &&
               now.scissorTest == was.scissorTest && now.viewport[2] == was.viewport[2] &&
               now.viewport[3] == was.viewport[3] && now.framebuffer == was.framebuffer;
    };
    const struct {
        const char* name;
        std::function<void()> draw;
    } cases[] = {
        {"the native view painter",
         [] {
             NativeViewPainter painter;
             // A failed ASSERT returns from this lambda only. The loop below still runs its
             // checks.
             ASSERT_TRUE(painter.begin(64, 64));
             painter.fill(Rect(4, 4, 8, 8), Color4B(0, 0, 255, 128));
             painter.setClip(Rect(0, 0, 32, 32));
             const uint8_t pixel[4] = {255, 255, 255, 255};
             painter.image(pixel, 1, 1, Rect(8, 8, 4, 4));
             painter.end();
         }},
        {"the default frame buffer's clear",
         [] {
             int view = 0;
             experimental::FrameBuffer* fbo = experimental::FrameBuffer::getOrCreateDefaultFBO(&view);
             ASSERT_NE(fbo, nullptr);
             fbo->clearFBO();
         }},
    };
    for (const auto& c : cases) {
        c.draw();
        EXPECT_EQ(recordMismatch(), "") << c.name;
        // The check before this one has shown that the record agrees with GL, so comparing records
        // is enough to show that GL's state is back. In the second case it also judges what the
        // first left after starting from a forgotten record.
        EXPECT_TRUE(sameAsBefore()) << c.name;
        // And again from state the record did not know.
        glstate::forgetStateRecords();
        // With nothing known beforehand, the code has no recorded values to rely on when it saves
        // and restores. Pieces that are still unknown afterwards pass; a wrong claim does not.
        c.draw();
        EXPECT_EQ(recordMismatch(), "") << c.name << ", from a forgotten record";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace glstaterecordtest
