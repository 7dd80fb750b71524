// The Renderer on a real headless context: draw calls per material, the
// pixels of blended quads, the order of the sub-queues and of group
// commands, and the GL state it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "RendererTestSupport.h"
#include "platform/GLRecorder.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GroupCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/Texture2D.h"

using namespace cairn;
using namespace cairn::rendertest;

namespace {

// Positions are taken as clip coordinates, so the CPU-side transform is all
// that places a vertex.
GLuint rendererTestProgram() {
    const char* vs =
        "attribute vec4 a_position; attribute vec4 a_color; varying vec4 v_color;\n"
        "void main() { gl_Position = a_position; v_color = a_color; }\n";
    const char* fs =
        "precision mediump float; varying vec4 v_color;\n"
        "void main() { gl_FragColor = v_color; }\n";
    return test::linkProgram(vs, fs, {"a_position", "a_color"});
}

class RendererTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        renderer = makeRenderer();
        program = rendererTestProgram();
        glstate::useProgram(program);
    }
    void TearDown() override {
        glstate::deleteProgram(program);
        renderer.reset();
        // Programs are made in this test's context and die with it.
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        RenderState::finalize();
        test::GLTest::TearDown();
    }

    // A custom command that notes its name when it runs.
    CustomCommand* marker(const std::string& name, float globalOrder) {
        markers.emplace_back(std::make_unique<CustomCommand>());
        CustomCommand* cmd = markers.back().get();
        cmd->init(globalOrder, Mat4(), 0);
        cmd->func = [this, name] { ran.push_back(name); };
        return cmd;
    }

    std::unique_ptr<Renderer> renderer;
    GLuint program = 0;
    std::vector<std::unique_ptr<CustomCommand>> markers;
    std::vector<std::string> ran;
};

TEST_F(RendererTest, QuadsOfOneMaterialAreOneDrawCall) {
    Quad quad(-1, -1, -0.5f, -0.5f, Color4B(255, 255, 255, 255));
    TrianglesCommand a, b, c;
    for (TrianglesCommand* cmd : {&a, &b, &c})
        cmd->init(0, GLuint(0), nullptr, BlendFunc::ALPHA_PREMULTIPLIED, quad.triangles(), Mat4(), 0);

    gl::Recorder rec(true);
    renderer->addCommand(&a);
    renderer->addCommand(&b);
    renderer->addCommand(&c);
    renderer->render();
    EXPECT_EQ(rec.count("glDrawElements"), 1u);

    rec.clear();
    renderer->addCommand(&a);
    renderer->addCommand(&b);
    renderer->addCommand(marker("custom", 0));
    renderer->addCommand(&c);
    renderer->render();
    EXPECT_EQ(rec.count("glDrawElements"), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"custom"}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Both upload paths: a VAO with a mapped buffer, and plain buffers with
// attribute pointers set before each draw.
class RendererPathTest : public RendererTest, public ::testing::WithParamInterface<bool> {};

const GLubyte* GL_APIENTRY rendererTestNoVAO(GLenum pname) {
    static std::string filtered;
    const GLubyte* real = gl::nullTable().GetString(pname);
    if (pname != GL_EXTENSIONS) return real;
    filtered = "GL_OES_mapbuffer";
    return reinterpret_cast<const GLubyte*>(filtered.c_str());
}

TEST_P(RendererPathTest, OverlappingQuadsBlend) {
    if (!GetParam()) {
        glstate::bindVAO(0);
        gl::Table table = gl::g_table;
        table.GetString = rendererTestNoVAO;
        gl::Table previous = gl::install(table);
        Configuration::getInstance()->gatherGPUInfo();
        gl::install(previous);
        ASSERT_FALSE(Configuration::getInstance()->supportsShareableVAO());
        renderer.reset();
        auto fresh = std::make_unique<Renderer>();
        fresh->initGLView();
        renderer = std::move(fresh);
    } else if (!Configuration::getInstance()->supportsShareableVAO()) {
        GTEST_SKIP() << "the driver offers no vertex-array objects";
    }

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    // Red on the left three quarters; half-transparent blue of the same
    // shape moved right by half the width, through its model-view matrix.
    Quad red(-1, -1, 0.5f, 1, Color4B(255, 0, 0, 255));
    Quad blue(-1, -1, 0.5f, 1, Color4B(0, 0, 255, 128));
    Mat4 moved;
    Mat4::createTranslation(0.5f, 0, 0, &moved);
    TrianglesCommand a, b;
    a.init(0, GLuint(0), nullptr, BlendFunc::ALPHA_NON_PREMULTIPLIED, red.triangles(), Mat4(), 0);
    b.init(0, GLuint(0), nullptr, BlendFunc::ALPHA_NON_PREMULTIPLIED, blue.triangles(), moved, 0);
    // Two frames: the second draws from buffers that already exist.
    for (int frame = 0; frame < 2; ++frame) {
        renderer->addCommand(&a);
        renderer->addCommand(&b);
        renderer->render();
    }
    EXPECT_EQ(renderer->getDrawnBatches(), 2u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const test::Pixels pixels = readAll();
    auto near = [&](int x, int r, int g, int bl) {
        const uint8_t* p = pixels.at(x, 32);
        return std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - bl) <= 2;
    };
    // Drawn twice: opaque red covers the first frame, blue alone blends
    // over itself.
    EXPECT_TRUE(near(8, 255, 0, 0)) << pixels.hex(8, 32);      // red only
    EXPECT_TRUE(near(32, 127, 0, 128)) << pixels.hex(32, 32);  // blue over red
    EXPECT_TRUE(near(56, 0, 0, 191)) << pixels.hex(56, 32);    // blue over blue over black

    if (!GetParam()) Configuration::getInstance()->gatherGPUInfo();
}

INSTANTIATE_TEST_SUITE_P(UploadPaths, RendererPathTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("VAOAndMapBuffer") : std::string("PlainBuffers");
                         });

TEST_F(RendererTest, SubQueuesDrawInTheirOrder) {
    struct Entry {
        const char* name;
        float order;
        bool is3D;
        bool transparent;
    };
    struct Case {
        const char* what;
        std::vector<Entry> queued;
        std::vector<std::string> drawn;
    };
    const Case cases[] = {
        {"global orders",
         {{"2", 2, false, true},
          {"0", 0, false, true},
          {"-1", -1, false, true},
          {"1", 1, false, true},
          {"-2", -2, false, true}},
         {"-2", "-1", "0", "1", "2"}},
        {"equal orders keep queuing order",
         {{"a", 3, false, true}, {"b", 3, false, true}, {"c", -3, false, true}, {"d", -3, false, true}},
         {"c", "d", "a", "b"}},
        {"3D before 2D at order 0, opaque before transparent",
         {{"2d", 0, false, true},
          {"t1", 0, true, true},
          {"o1", 0, true, false},
          {"t2", 0, true, true},
          {"o2", 0, true, false}},
         {"o1", "o2", "t1", "t2", "2d"}},
        {"3D flag ignored away from order 0",
         {{"pos3d", 1, true, false}, {"zero", 0, false, true}, {"neg3d", -1, true, true}},
         {"neg3d", "zero", "pos3d"}},
    };
    for (const Case& c : cases) {
        ran.clear();
        for (const Entry& e : c.queued) {
            CustomCommand* cmd = marker(e.name, e.order);
            cmd->set3D(e.is3D);
            cmd->setTransparent(e.transparent);
            renderer->addCommand(cmd);
        }
        renderer->render();
        EXPECT_EQ(ran, c.drawn) << c.what;
    }

    // A command of no known type is sorted like the others and skipped.
    struct Unknown : RenderCommand {};
    Unknown unknown;
    ran.clear();
    renderer->addCommand(&unknown);
    renderer->addCommand(marker("after", 0));
    renderer->render();
    EXPECT_EQ(ran, (std::vector<std::string>{"after"}));
}

TEST_F(RendererTest, GroupsDrawTheirQueueInPlace) {
    GroupCommand first(renderer.get());
    auto second = std::make_unique<GroupCommand>(renderer.get());
    // Queue 0 is the main queue.
    EXPECT_EQ(first.getRenderQueueID(), 1);
    EXPECT_EQ(second->getRenderQueueID(), 2);
    const int freed = second->getRenderQueueID();
    second.reset();
    GroupCommand third(renderer.get());
    EXPECT_EQ(third.getRenderQueueID(), freed);

    // The group's negative orders are drawn at the group's place, not
    // before the main queue's other commands.
    first.init(0);
    renderer->addCommand(marker("before", 0));
    renderer->addCommand(&first);
    renderer->pushGroup(first.getRenderQueueID());
    renderer->addCommand(marker("inner 0", 0));
    renderer->addCommand(marker("inner -5", -5));
    third.init(0);
    renderer->addCommand(&third);
    renderer->pushGroup(third.getRenderQueueID());
    renderer->addCommand(marker("nested", 0));
    renderer->popGroup();
    renderer->popGroup();
    renderer->addCommand(marker("after", 0));
    renderer->addCommand(marker("main -1", -1));
    renderer->render();
    EXPECT_EQ(ran, (std::vector<std::string>{"main -1", "before", "inner -5", "inner 0", "nested", "after"}));

    // Everything was emptied: a second render draws nothing.
    ran.clear();
    renderer->render();
    EXPECT_TRUE(ran.empty());

    // A group's queue left empty for a frame is sorted again when it is
    // filled again.
    first.init(0);
    renderer->addCommand(&first);
    renderer->pushGroup(first.getRenderQueueID());
    renderer->addCommand(marker("again -3", -3));
    renderer->addCommand(marker("again -7", -7));
    renderer->popGroup();
    renderer->render();
    EXPECT_EQ(ran, (std::vector<std::string>{"again -7", "again -3"}));
    ran.clear();

    // An unmatched pop keeps the main queue.
    renderer->popGroup();
    renderer->addCommand(marker("still queued", 0));
    renderer->render();
    EXPECT_EQ(ran, (std::vector<std::string>{"still queued"}));
}

// A node a script keeps past the Director's end holds its group command
// after the Renderer is gone; giving its id back and taking a new one must
// not reach the dead Renderer.
TEST_F(RendererTest, AGroupCommandOutlivesItsRenderer) {
    auto viewless = makeRenderer(false);
    auto group = std::make_unique<GroupCommand>(viewless.get());
    EXPECT_EQ(group->getRenderQueueID(), 1);
    viewless.reset();
    group->init(0);
    EXPECT_EQ(group->getRenderQueueID(), 0) << "without a Renderer only the main queue's id is left";
    group.reset();
}

// However a visit queued its groups, drawing never walks into a queue it is
// drawing already: a group queued into its own queue, two groups queued
// into each other, and a render asked for by a command while it runs. What
// is left is drawn once, in order, and the refusal is logged.
TEST_F(RendererTest, AQueueIsNeverDrawnFromInsideItself) {
    GroupCommand first(renderer.get());
    GroupCommand second(renderer.get());
    first.init(0);
    second.init(0);
    struct Case {
        const char* name;
        std::function<void()> queue;
        std::vector<std::string> drawn;
        const char* logged;
    };
    const Case cases[] = {
        {"a group inside its own queue",
         [&] {
             renderer->addCommand(&first);
             renderer->pushGroup(first.getRenderQueueID());
             renderer->addCommand(marker("inner", 0));
             renderer->addCommand(&first);
             renderer->addCommand(marker("inner after", 0));
             renderer->popGroup();
         },
         {"before", "inner", "inner after", "after"},
         "reached again while it is drawn"},
        {"two groups inside each other",
         [&] {
             renderer->addCommand(&first);
             renderer->pushGroup(first.getRenderQueueID());
             renderer->addCommand(&second);
             renderer->pushGroup(second.getRenderQueueID());
             renderer->addCommand(marker("second", 0));
             renderer->addCommand(&first);
             renderer->popGroup();
             renderer->addCommand(marker("first", 0));
             renderer->popGroup();
         },
         {"before", "second", "first", "after"},
         "reached again while it is drawn"},
        {"a render from a command",
         [&] {
             CustomCommand* asks = marker("asks", 0);
             asks->func = [this] {
                 ran.push_back("asks");
                 renderer->render();
             };
             renderer->addCommand(asks);
         },
         {"before", "asks", "after"},
         "a render inside a render"},
    };
    for (const Case& c : cases) {
        ran.clear();
        test::LogCapture log;
        renderer->addCommand(marker("before", 0));
        c.queue();
        renderer->addCommand(marker("after", 0));
        renderer->render();
        EXPECT_EQ(ran, c.drawn) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
        EXPECT_EQ(log.lines().size(), 1u) << c.name << ": logged once a render";
        // The queues were emptied: the next render draws nothing.
        ran.clear();
        renderer->render();
        EXPECT_TRUE(ran.empty()) << c.name;
    }
}

TEST_F(RendererTest, WithoutAGLViewNothingIsDrawnAndQueuesEmpty) {
    auto viewless = makeRenderer(false);
    viewless->addCommand(marker("dropped", 0));
    viewless->render();
    viewless->initGLView();
    viewless->render();
    EXPECT_TRUE(ran.empty());
}

TEST_F(RendererTest, StateAroundAQueueIsPutBack) {
    glEnable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);

    GLboolean insideDepthWrite = GL_FALSE;
    bool insideDepthTest = false;
    CustomCommand* opaque = marker("opaque", 0);
    opaque->set3D(true);
    opaque->setTransparent(false);
    opaque->func = [&] {
        insideDepthTest = glIsEnabled(GL_DEPTH_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &insideDepthWrite);
    };
    renderer->addCommand(opaque);
    renderer->addCommand(marker("2d", 0));
    renderer->render();
    EXPECT_TRUE(insideDepthTest);
    EXPECT_TRUE(insideDepthWrite);

    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_TRUE(depthWrite);

    auto* defaults = RenderState::StateBlock::getDefaultState();
    EXPECT_TRUE(defaults->isCullFace());
    EXPECT_FALSE(defaults->isDepthTest());
    EXPECT_TRUE(defaults->isDepthWrite());
}

TEST_F(RendererTest, ClearAndDepthTestKeepTheDefaultBlockTrue) {
    renderer->setClearColor(Color4F(0, 1, 0, 1));
    renderer->clear();
    const test::Pixels pixels = readAll();
    EXPECT_EQ(pixels.hex(10, 10), "0,255,0,255");
    EXPECT_FALSE(RenderState::StateBlock::getDefaultState()->isDepthWrite());

    renderer->setDepthTest(true);
    EXPECT_TRUE(renderer->isDepthTest());
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_LEQUAL);
    EXPECT_EQ(RenderState::StateBlock::getDefaultState()->getDepthFunction(), GL_LEQUAL);
    renderer->setDepthTest(false);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(RenderState::StateBlock::getDefaultState()->isDepthTest());
}

}  // namespace

namespace {

TEST_F(RendererTest, TexturesAndTheirAlphaCompanionsAreBoundPerDraw) {
    const unsigned char pixel[4] = {255, 255, 255, 255};
    auto* color = new Texture2D();
    auto* alpha = new Texture2D();
    ASSERT_TRUE(color->initWithData(pixel, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    ASSERT_TRUE(alpha->initWithData(pixel, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    color->setAlphaTexture(alpha);

    Quad quad(-1, -1, 0, 0, Color4B(255, 255, 255, 255));
    V3F_C4B_T2F_Quad quads[1];
    quads[0].tl = quad.verts[0];
    quads[0].bl = quad.verts[1];
    quads[0].tr = quad.verts[2];
    quads[0].br = quad.verts[3];
    TrianglesCommand sprite;
    QuadCommand atlas;
    sprite.init(0, color, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, quad.triangles(), Mat4(), 0);
    atlas.init(0, alpha, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, quads, 1, Mat4(), 0);
    EXPECT_EQ(sprite.getTextureID(), color->getName());
    EXPECT_EQ(sprite.getAlphaTextureID(), alpha->getName());
    EXPECT_EQ(atlas.getAlphaTextureID(), 0u);

    gl::Recorder rec(true);
    renderer->addCommand(&sprite);
    renderer->addCommand(&atlas);
    renderer->render();
    EXPECT_EQ(rec.count("glDrawElements"), 2u);
    const std::string unit1 = "glActiveTexture(" + std::to_string(GL_TEXTURE1) + ")";
    const std::string bindAlpha = "glBindTexture(3553, " + std::to_string(alpha->getName()) + ")";
    const auto calls = rec.allTexts();
    const auto at = std::find(calls.begin(), calls.end(), unit1);
    ASSERT_NE(at, calls.end());
    EXPECT_NE(std::find(at, calls.end(), bindAlpha), calls.end());

    color->release();
    alpha->release();
}

}  // namespace

namespace {

TEST_F(RendererTest, TheLastVertexSlotsOfAFlushDrawOnRealGL) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Filler takes all but the last four vertex slots; the red quad's
    // indices are then 65,532 .. 65,535. The blue quad no longer fits and
    // goes to a second flush.
    Mesh filler(Renderer::VBO_SIZE - 4, 3);
    Quad red(-1, -1, 0, 1, Color4B(255, 0, 0, 255));
    Quad blue(0, -1, 1, 1, Color4B(0, 0, 255, 255));
    TrianglesCommand a, b, c;
    a.init(0, GLuint(0), nullptr, BlendFunc::DISABLE, filler.triangles(), Mat4(), 0);
    b.init(0, GLuint(0), nullptr, BlendFunc::DISABLE, red.triangles(), Mat4(), 0);
    c.init(0, GLuint(0), nullptr, BlendFunc::DISABLE, blue.triangles(), Mat4(), 0);
    renderer->addCommand(&a);
    renderer->addCommand(&b);
    renderer->addCommand(&c);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 2u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const test::Pixels pixels = readAll();
    EXPECT_EQ(pixels.hex(16, 32), "255,0,0,255");
    EXPECT_EQ(pixels.hex(48, 32), "0,0,255,255");
}

}  // namespace

namespace {

TEST_F(RendererTest, TheBatchIsDrawnWithItsProgramState) {
    // The program takes its projection from the host.
    const IdentityRenderHost host;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glstate::useProgram(0);
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP);
    ASSERT_NE(state, nullptr);

    Quad left(-1, -1, 0, 1, Color4B(0, 255, 0, 255));
    Quad right(0, -1, 1, 1, Color4B(0, 255, 0, 255));
    TrianglesCommand a, b;
    a.init(0, GLuint(0), state, BlendFunc::DISABLE, left.triangles(), Mat4(), 0);
    b.init(0, GLuint(0), state, BlendFunc::DISABLE, right.triangles(), Mat4(), 0);
    renderer->addCommand(&a);
    renderer->addCommand(&b);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const test::Pixels pixels = readAll();
    EXPECT_EQ(pixels.hex(16, 32), "0,255,0,255");
    EXPECT_EQ(pixels.hex(48, 32), "0,255,0,255");
}

}  // namespace
