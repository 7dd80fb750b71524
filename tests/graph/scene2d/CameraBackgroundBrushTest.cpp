// Camera background brushes on the headless surface, with and without
// vertex-array objects: what each kind leaves in the colour and depth
// buffers (depth read back through a probe drawn with depth test LESS), the
// GL state they put back, brushes that were never initialised, and the
// camera passes of a scene, each starting from its camera's brush.
#include <gtest/gtest.h>

#include <functional>

#include "CameraPassTestSupport.h"
#include "platform/GLRecorder.h"
#include "renderer/CustomCommand.h"
#include "renderer/RenderState.h"
#include "renderer/Texture2D.h"
#include "scene2d/Camera.h"
#include "scene2d/CameraBackgroundBrush.h"
#include "scene2d/DrawNode.h"
#include "scene2d/RenderTexture.h"
#include "scene2d/Scene.h"
#include "scene2d/Sprite.h"

using namespace cairn;
using namespace cairn::camerapass;

namespace camerabrushtest {

const Color4F kBlue(0, 0, 1, 1);
const Color4F kGreen(0, 1, 0, 1);

class CameraBackgroundBrushTest : public layertest::PixelSceneTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        layertest::PixelSceneTest::SetUp();
        if (GetParam() && !Configuration::getInstance()->supportsShareableVAO())
            GTEST_SKIP() << "the driver offers no vertex-array objects";
        useVAOs(GetParam());
        ASSERT_EQ(Configuration::getInstance()->supportsShareableVAO(), GetParam());
        probe = std::make_unique<DepthProbe>();
        camera = Camera::create();
    }
    void TearDown() override {
        probe.reset();
        useVAOs(true);
        layertest::PixelSceneTest::TearDown();
    }
    // Blue everywhere, depth `depth` (window range 0..1) everywhere.
    void clearTo(float depth) {
        glViewport(0, 0, surfaceWidth(), surfaceHeight());
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(kBlue.r, kBlue.g, kBlue.b, kBlue.a);
        glClearDepthf(depth);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Whether a probe at clip depth z passes the depth test at the centre.
    bool probeShows(float z) {
        probe->fill(z, kGreen);
        return near(readAll(), 32, 32, Color4B(0, 255, 0, 255));
    }

    std::unique_ptr<DepthProbe> probe;
    Camera* camera = nullptr;
};

TEST_P(CameraBackgroundBrushTest, DepthBrushesResetDepthAndLeaveColour) {
    // The camera's own brush: depth 1, nothing else.
    CameraBackgroundBrush* own = camera->getBackgroundBrush();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getBrushType(), CameraBackgroundBrush::BrushType::DEPTH);
    EXPECT_TRUE(camera->isBrushValid());
    clearTo(0);
    camera->clearBackground();
    const test::Pixels after = readAll();
    EXPECT_TRUE(near(after, 32, 32, Color4B(0, 0, 255, 255))) << "colour untouched";
    EXPECT_TRUE(near(after, 1, 62, Color4B(0, 0, 255, 255)));
    clearTo(0);
    camera->clearBackground();
    EXPECT_TRUE(probeShows(0.99f)) << "depth is 1 everywhere";

    // Depth 0 is window depth 0.5: beyond mid depth is hidden, before it not.
    struct Case {
        float brushDepth;
        float probeZ;
        bool shows;
    } cases[] = {{0, 0.5f, false}, {0, -0.5f, true}, {-1, -0.9f, false}, {0.5f, 0.4f, true}, {0.5f, 0.6f, false}};
    for (const Case& c : cases) {
        CameraBackgroundDepthBrush* brush = CameraBackgroundBrush::createDepthBrush(c.brushDepth);
        ASSERT_NE(brush, nullptr);
        clearTo(1);
        brush->drawBackground(camera);
        EXPECT_EQ(probeShows(c.probeZ), c.shows) << "brush " << c.brushDepth << " probe " << c.probeZ;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(CameraBackgroundBrushTest, ColourBrushPaintsAndBlends) {
    struct Case {
        Color4F color;
        Color4B want;
    } cases[] = {{Color4F(1, 0, 0, 1), Color4B(255, 0, 0, 255)},
                 {Color4F(1, 0, 0, 0.5f), Color4B(128, 0, 127, 255)},
                 {Color4F(0, 1, 0, 0), Color4B(0, 0, 255, 255)}};
    for (const Case& c : cases) {
        CameraBackgroundColorBrush* brush = CameraBackgroundBrush::createColorBrush(c.color, 0);
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(brush->getBrushType(), CameraBackgroundBrush::BrushType::COLOR);
        clearTo(1);
        brush->drawBackground(camera);
        const test::Pixels p = readAll();
        EXPECT_TRUE(near(p, 32, 32, c.want, 2)) << c.color.a;
        EXPECT_TRUE(near(p, 0, 0, c.want, 2)) << "the whole viewport";
        EXPECT_TRUE(near(p, 63, 63, c.want, 2));
        EXPECT_FALSE(probeShows(0.5f)) << "depth 0 as well";
    }

    // A colour changed later is uploaded again.
    CameraBackgroundColorBrush* brush = CameraBackgroundBrush::createColorBrush(Color4F(1, 0, 0, 1), 1);
    brush->setColor(Color4F(0, 1, 0, 1));
    clearTo(1);
    brush->drawBackground(camera);
    EXPECT_TRUE(near(readAll(), 32, 32, Color4B(0, 255, 0, 255)));

    // init builds the quad in its starting colour, nearly transparent black,
    // over a colour set before it.
    auto* fresh = new CameraBackgroundColorBrush();
    fresh->setColor(Color4F(1, 0, 0, 1));
    ASSERT_TRUE(fresh->init());
    clearTo(1);
    fresh->drawBackground(camera);
    EXPECT_TRUE(near(readAll(), 32, 32, Color4B(0, 0, 254, 255), 1));
    fresh->release();
}

TEST_P(CameraBackgroundBrushTest, BrushesPutBackTheStateTheyChange) {
    struct Case {
        bool depthTest;
        GLenum depthFunc;
        bool depthWrite;
    } cases[] = {{false, GL_LESS, false}, {true, GL_LEQUAL, true}, {true, GL_GREATER, false}};
    CameraBackgroundColorBrush* colour = CameraBackgroundBrush::createColorBrush(Color4F(1, 0, 0, 1), 0);
    for (const Case& c : cases) {
        for (CameraBackgroundBrush* brush :
             {camera->getBackgroundBrush(), static_cast<CameraBackgroundBrush*>(colour)}) {
            if (c.depthTest)
                glEnable(GL_DEPTH_TEST);
            else
                glDisable(GL_DEPTH_TEST);
            glDepthFunc(c.depthFunc);
            glDepthMask(c.depthWrite ? GL_TRUE : GL_FALSE);
            glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
            glStencilMask(0x0F);
            // Set behind the state record, which is told so.
            glstate::forgetStateRecords();
            brush->drawBackground(camera);
            EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), c.depthTest ? GL_TRUE : GL_FALSE);
            GLint func = 0, stencil = 0;
            glGetIntegerv(GL_DEPTH_FUNC, &func);
            glGetIntegerv(GL_STENCIL_WRITEMASK, &stencil);
            EXPECT_EQ(func, static_cast<GLint>(c.depthFunc));
            GLboolean write = GL_FALSE, mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
            glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
            glGetBooleanv(GL_COLOR_WRITEMASK, mask);
            EXPECT_EQ(write, c.depthWrite ? GL_TRUE : GL_FALSE);
            EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]) << "colour writes on afterwards";
            EXPECT_EQ(stencil & 0xFF, 0xFF) << "every stencil bit writable afterwards";
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(CameraBackgroundBrushTest, BrushesThatDrawNothing) {
    // Made by "new" and never initialised: no program and no buffers yet.
    auto* bareDepth = new CameraBackgroundDepthBrush();
    auto* bareColour = new CameraBackgroundColorBrush();
    auto* bareSky = new CameraBackgroundSkyBoxBrush();
    EXPECT_EQ(bareDepth->getDepth(), 0.0f);
    EXPECT_TRUE(bareSky->isActived());
    EXPECT_TRUE(bareSky->isTextureValid());
    CameraBackgroundSkyBoxBrush* inactive = CameraBackgroundSkyBoxBrush::create();
    ASSERT_NE(inactive, nullptr);
    inactive->setActived(false);
    EXPECT_FALSE(inactive->isValid());
    CameraBackgroundSkyBoxBrush* noCamera = CameraBackgroundSkyBoxBrush::create();
    CameraBackgroundBrush* none = CameraBackgroundBrush::createNoneBrush();
    EXPECT_EQ(none->getBrushType(), CameraBackgroundBrush::BrushType::NONE);
    EXPECT_TRUE(none->isValid());

    struct Case {
        const char* name;
        CameraBackgroundBrush* brush;
        Camera* camera;
    } cases[] = {{"none", none, camera},
                 {"uninitialised depth", bareDepth, camera},
                 {"uninitialised colour", bareColour, camera},
                 {"uninitialised sky", bareSky, camera},
                 {"inactive sky", inactive, camera},
                 {"sky without camera", noCamera, nullptr}};
    for (const Case& c : cases) {
        clearTo(0);
        const size_t batches = director->getRenderer()->getDrawnBatches();
        c.brush->drawBackground(c.camera);
        EXPECT_TRUE(near(readAll(), 32, 32, Color4B(0, 0, 255, 255))) << c.name;
        EXPECT_FALSE(probeShows(0.5f)) << c.name << ": depth left at 0";
        EXPECT_EQ(director->getRenderer()->getDrawnBatches(), batches) << c.name;
    }

    // A camera without a brush clears nothing either.
    camera->setBackgroundBrush(nullptr);
    EXPECT_EQ(camera->getBackgroundBrush(), nullptr);
    EXPECT_FALSE(camera->isBrushValid());
    clearTo(0);
    camera->clearBackground();
    EXPECT_FALSE(probeShows(0.5f));
    camera->setBackgroundBrush(inactive);
    EXPECT_FALSE(camera->isBrushValid());

    // Once initialised the bare depth brush works like a made one.
    ASSERT_TRUE(bareDepth->init());
    bareDepth->setDepth(1);
    clearTo(0);
    bareDepth->drawBackground(camera);
    EXPECT_TRUE(probeShows(0.5f));
    for (CameraBackgroundBrush* b : std::initializer_list<CameraBackgroundBrush*>{bareDepth, bareColour, bareSky})
        b->release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A depth brush in each pass: a node in front of the first camera's depth
// would hide what the second camera draws behind it, unless the second
// pass starts from its own brush.
TEST_P(CameraBackgroundBrushTest, EachCameraPassStartsFromItsBrush) {
    auto* content = Node::create();
    content->addChild(OpaqueQuadNode::create(probe.get(), -0.5f, Color4F(1, 0, 0, 1), 1, false));
    content->addChild(OpaqueQuadNode::create(probe.get(), 0.5f, kGreen, 2, false));
    Camera* second = Camera::create();
    second->setCameraFlag(2);
    second->setDepth(1);
    content->addChild(second);
    test::Pixels p = render(content);
    // Red at the near half of depth, then green behind it from the second
    // camera: visible only because its pass reset depth to 1.
    EXPECT_TRUE(near(p, 16, 32, Color4B(0, 255, 0, 255))) << "second pass drew behind the first pass's depth";
    EXPECT_TRUE(near(p, 48, 32, Color4B(0, 0, 0, 255))) << "clear colour on the right half";

    // A half-transparent colour brush blends over the previous camera's
    // colour; the none brush keeps the previous pass's depth.
    second->setBackgroundBrush(CameraBackgroundBrush::createColorBrush(Color4F(0, 0, 1, 0.5f), 1));
    p = frame();
    EXPECT_TRUE(near(p, 48, 32, Color4B(0, 0, 127, 255))) << "blue at half over black";
    EXPECT_TRUE(near(p, 16, 32, Color4B(0, 255, 0, 255)));
    second->setBackgroundBrush(CameraBackgroundBrush::createNoneBrush());
    p = frame();
    EXPECT_TRUE(near(p, 16, 32, Color4B(255, 0, 0, 255))) << "the first pass's depth hides the second's quad";
}

namespace {
GLuint g_drawElementsSeen = 0;
void(GL_APIENTRY* g_realDrawElements)(GLenum, GLsizei, GLenum, const void*) = nullptr;
void GL_APIENTRY countDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    ++g_drawElementsSeen;
    g_realDrawElements(mode, count, type, indices);
}
}  // namespace

// The depth-1 brush is left out only where the renderer's own frame clear
// left depth 1 everywhere and nothing since is something the engine cannot
// vouch for; a probe at shownZ then tells what depth the brush left.
TEST_P(CameraBackgroundBrushTest, TheFarBrushIsLeftOutOnlyOverTheRenderersFarClear) {
    gl::Table counting = gl::g_table;
    g_realDrawElements = counting.DrawElements;
    counting.DrawElements = countDrawElements;
    const gl::Table previous = gl::install(counting);
    Renderer* renderer = director->getRenderer();
    CustomCommand custom;
    struct Case {
        const char* name;
        std::function<void()> beforeClear;
        std::function<void()> afterClear;
        bool drawn;
        float shownZ;  // a probe here shows
    } cases[] = {
        {"nothing since the renderer's clear", nullptr, nullptr, false, 0.99f},
        // As a GL node's handler: depth 0.25 written behind the records.
        {"a script's depth draw", nullptr,
         [&] {
             probe->draw(-1, -1, 1, 1, -0.5f, kGreen, true);
             glDisable(GL_DEPTH_TEST);
             glstate::forgetStateRecords();
         },
         true, 0.5f},
        // A GL node's handler, in a custom command: behind the records, and
        // it forgets them.
        {"a GL node's draw", nullptr,
         [&] {
             custom.init(0);
             custom.func = [&] {
                 probe->draw(-1, -1, 1, 1, -0.5f, kGreen, true);
                 glDisable(GL_DEPTH_TEST);
                 glstate::forgetStateRecords();
             };
             renderer->addCommand(&custom);
             renderer->render();
         },
         true, 0.5f},
        // The engine's own custom commands set GL through the record: a draw
        // node's pass leaves the window's depth known, and the brush out.
        {"a draw node's pass", nullptr,
         [&] {
             DrawNode* node = DrawNode::create();
             node->drawSolidRect(Vec2(0, 0), Vec2(32, 32), Color4F(0, 1, 0, 1));
             node->visit(renderer, Mat4::IDENTITY, 0);
             renderer->render();
         },
         false, 0.99f},
        {"a render texture's begin and end", nullptr,
         [&] {
             RenderTexture* rt = RenderTexture::create(8, 8);
             rt->beginWithClear(0, 0, 0, 1, 0);
             rt->end();
             renderer->render();
         },
         true, 0.99f},
        // The frame's clear reaches depth 0, or only the scissor box.
        {"a clear depth of 0 left before the clear", [] { glClearDepthf(0); },
         [] {
             glClearDepthf(1);
             glstate::forgetStateRecords();
         },
         true, 0.99f},
        {"a scissor left on at the clear",
         [&] {
             clearTo(0);
             glClearDepthf(1);
             glEnable(GL_SCISSOR_TEST);
             glScissor(16, 16, 32, 32);
         },
         [] {
             glDisable(GL_SCISSOR_TEST);
             glstate::forgetStateRecords();
         },
         true, 0.99f},
        // As a script's gl rows, which make the record forget what it keeps.
        {"a depth range that puts the far plane at 0.5", nullptr,
         [] {
             glDepthRangef(0, 0.5f);
             glstate::forgetStateRecords();
         },
         true, -0.5f},
        {"a polygon offset left on", nullptr,
         [] {
             glEnable(GL_POLYGON_OFFSET_FILL);
             glPolygonOffset(0, -1000);
             glstate::forgetStateRecords();
         },
         true, 0.99f},
    };
    for (const Case& c : cases) {
        glDisable(GL_DEPTH_TEST);
        glViewport(0, 0, surfaceWidth(), surfaceHeight());
        glClearDepthf(1);
        if (c.beforeClear) c.beforeClear();
        // Everything above was behind the state record.
        glstate::forgetStateRecords();
        renderer->clear();
        if (c.afterClear) c.afterClear();
        g_drawElementsSeen = 0;
        camera->clearBackground();
        glDepthRangef(0, 1);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_SCISSOR_TEST);
        EXPECT_EQ(g_drawElementsSeen != 0, c.drawn) << c.name;
        EXPECT_TRUE(probeShows(c.shownZ)) << c.name;
        GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
        GLint stencil = 0;
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &stencil);
        EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]) << c.name;
        EXPECT_EQ(stencil & 0xFF, 0xFF) << c.name;
        // A brush that drew leaves the depth unknown, and so does a second
        // brush after it.
        g_drawElementsSeen = 0;
        camera->clearBackground();
        EXPECT_EQ(g_drawElementsSeen != 0, c.drawn) << c.name << ", a second brush";
    }
    gl::install(previous);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Whole frames of the Director: where every call was the engine's own the
// far brushes are left out (no depth function "always", which only a drawn
// brush sets here); a first pass that wrote depth through the Director's
// depth test makes the second camera's brush draw. The picture is the same.
TEST_P(CameraBackgroundBrushTest, FramesLeaveOutTheFarBrushesWhereOnlyTheEngineDrew) {
    const unsigned char white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(white, sizeof(white), Texture2D::PixelFormat::RGBA8888, 2, 2, Size(2, 2)));
    auto quad = [&](float x, const Color3B& color, unsigned short mask, float z) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setTextureRect(Rect(0, 0, 32, 64));
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(x, 0);
        s->setPositionZ(z);
        s->setColor(color);
        s->setCameraMask(mask);
        return s;
    };
    auto* content = Node::create();
    // The first pass's blue is in front of the second pass's red.
    content->addChild(quad(0, Color3B(0, 0, 255), 1, 10));
    content->addChild(quad(0, Color3B(255, 0, 0), 2, 0));
    Camera* second = Camera::create();
    second->setCameraFlag(2);
    second->setDepth(1);
    content->addChild(second);
    render(content);
    struct Case {
        bool depthTest;
        size_t brushesDrawn;
    } cases[] = {{false, 0}, {true, 1}};
    for (const Case& c : cases) {
        director->setDepthTest(c.depthTest);
        frame();
        gl::Recorder rec(true);
        const test::Pixels p = frame();
        size_t always = 0;
        for (const std::string& t : rec.texts("glDepthFunc")) always += t == "glDepthFunc(519)" ? 1 : 0;
        EXPECT_EQ(always, c.brushesDrawn) << "depth test " << c.depthTest;
        EXPECT_TRUE(near(p, 16, 32, Color4B(255, 0, 0, 255)))
            << "the second pass over the first, depth test " << c.depthTest;
    }
    director->setDepthTest(false);
    texture->release();
}

INSTANTIATE_TEST_SUITE_P(VertexArrays, CameraBackgroundBrushTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithVAO") : std::string("WithoutVAO");
                         });

}  // namespace camerabrushtest
