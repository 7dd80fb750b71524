// Triangle batching on the recording table: which commands share a draw
// call, where a flush happens, and that nothing is written past the batch
// buffers however large a command is.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "TestSupport.h"
#include "RendererTestSupport.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "platform/GLRecorder.h"
#include "renderer/BatchCommand.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/MeshCommand.h"
#include "renderer/QuadCommand.h"
#include "scene2d/Camera.h"
#include "scene2d/Scene.h"

using namespace cairn;
using namespace cairn::rendertest;

namespace {

class RendererBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec = std::make_unique<gl::Recorder>();
        renderer = makeRenderer();
        rec->clear();
    }
    void TearDown() override {
        renderer.reset();
        rec.reset();
        RenderState::finalize();
    }
    // glDrawElements index counts, in order.
    std::vector<double> drawCounts() const {
        std::vector<double> out;
        for (const auto& c : rec->calls())
            if (c.name == "glDrawElements") out.push_back(c.args[1]);
        return out;
    }

    std::unique_ptr<gl::Recorder> rec;
    std::unique_ptr<Renderer> renderer;
};

TEST_F(RendererBatchTest, EqualMaterialsShareOneDrawUntilSomethingElseComes) {
    Quad quad(0, 0, 1, 1, Color4B(255, 255, 255, 255));
    TrianglesCommand a, b, skip, c;
    CustomCommand custom;
    int drawsBeforeCustom = -1;
    custom.func = [&] { drawsBeforeCustom = static_cast<int>(rec->count("glDrawElements")); };

    for (TrianglesCommand* cmd : {&a, &b, &skip, &c})
        cmd->init(0, 5, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, quad.triangles(), Mat4(), 0);
    EXPECT_EQ(a.getMaterialID(), c.getMaterialID());
    skip.setSkipBatching(true);

    renderer->addCommand(&a);
    renderer->addCommand(&b);
    renderer->addCommand(&c);
    renderer->render();
    EXPECT_EQ(drawCounts(), (std::vector<double>{18}));
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer->getDrawnVertices(), 18u);

    // A custom command ends the batch; the one after it draws on its own.
    rec->clear();
    renderer->addCommand(&a);
    renderer->addCommand(&b);
    renderer->addCommand(&custom);
    renderer->addCommand(&c);
    renderer->render();
    EXPECT_EQ(drawCounts(), (std::vector<double>{12, 6}));
    EXPECT_EQ(drawsBeforeCustom, 1);

    // A command that skips batching stands alone between equal neighbours.
    rec->clear();
    renderer->addCommand(&a);
    renderer->addCommand(&skip);
    renderer->addCommand(&c);
    renderer->render();
    EXPECT_EQ(drawCounts(), (std::vector<double>{6, 6, 6}));
}

TEST_F(RendererBatchTest, IndicesAreOffsetAndPositionsTransformedOnTheCPU) {
    // The second command's indices follow the first command's vertices, and
    // its positions carry its own matrix.
    Quad quad(0, 0, 1, 1, Color4B(1, 2, 3, 4));
    TrianglesCommand a, b;
    Mat4 moved;
    Mat4::createTranslation(10, 20, 30, &moved);
    a.init(0, 1, nullptr, BlendFunc::DISABLE, quad.triangles(), Mat4(), 0);
    b.init(0, 1, nullptr, BlendFunc::DISABLE, quad.triangles(), moved, 0);

    // Capture the index upload of the flush.
    struct Capture {
        std::vector<unsigned short> indices;
        std::vector<V3F_C4B_T2F> verts;
    };
    static Capture* s_capture = nullptr;
    Capture capture;
    s_capture = &capture;
    gl::Table table = gl::nullTable();
    table.BufferData = [](GLenum target, GLsizeiptr size, const void* data, GLenum) {
        if (!data) return;
        if (target == GL_ELEMENT_ARRAY_BUFFER) {
            auto* p = static_cast<const unsigned short*>(data);
            s_capture->indices.assign(p, p + size / 2);
        } else if (target == GL_ARRAY_BUFFER) {
            auto* p = static_cast<const V3F_C4B_T2F*>(data);
            s_capture->verts.assign(p, p + size / 24);
        }
    };
    // No map support: the vertices go through glBufferData as well.
    table.MapBufferOES = [](GLenum, GLenum) -> void* { return nullptr; };
    gl::Table previous = gl::install(table);

    renderer->addCommand(&a);
    renderer->addCommand(&b);
    renderer->render();
    gl::install(previous);
    s_capture = nullptr;

    EXPECT_EQ(capture.indices, (std::vector<unsigned short>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
    ASSERT_EQ(capture.verts.size(), 8u);
    EXPECT_FLOAT_EQ(capture.verts[3].vertices.x, 1.0f);
    EXPECT_FLOAT_EQ(capture.verts[7].vertices.x, 11.0f);
    EXPECT_FLOAT_EQ(capture.verts[7].vertices.y, 20.0f);
    EXPECT_FLOAT_EQ(capture.verts[7].vertices.z, 30.0f);
    EXPECT_EQ(capture.verts[7].colors.a, 4);
    // The caller's geometry is left as it was.
    EXPECT_FLOAT_EQ(quad.verts[3].vertices.x, 1.0f);
}

TEST_F(RendererBatchTest, FlushesWhenTheBatchBuffersWouldOverflow) {
    // 16 x 4096 vertices fill the vertex buffer exactly (and 16 x 6144
    // indices the index buffer): one flush. One vertex more draws the
    // pending commands first.
    Mesh mesh(4096, 6144);
    Mesh extra(1, 3);
    std::vector<TrianglesCommand> cmds(17);
    for (int i = 0; i < 16; ++i) {
        cmds[static_cast<size_t>(i)].init(0, 1, nullptr, BlendFunc::DISABLE, mesh.triangles(), Mat4(), 0);
        renderer->addCommand(&cmds[static_cast<size_t>(i)]);
    }
    renderer->render();
    EXPECT_EQ(drawCounts(), (std::vector<double>{98304}));

    rec->clear();
    cmds[16].init(0, 1, nullptr, BlendFunc::DISABLE, extra.triangles(), Mat4(), 0);
    for (auto& cmd : cmds) renderer->addCommand(&cmd);
    renderer->render();
    EXPECT_EQ(drawCounts(), (std::vector<double>{98304, 3}));

    // Few vertices but too many indices flush as well.
    rec->clear();
    Mesh indexHeavy(3, 60000);
    TrianglesCommand first, second;
    first.init(0, 1, nullptr, BlendFunc::DISABLE, indexHeavy.triangles(), Mat4(), 0);
    second.init(0, 1, nullptr, BlendFunc::DISABLE, indexHeavy.triangles(), Mat4(), 0);
    renderer->addCommand(&first);
    renderer->addCommand(&second);
    renderer->render();
    EXPECT_EQ(drawCounts(), (std::vector<double>{60000, 60000}));
}

TEST_F(RendererBatchTest, ACommandLargerThanTheBatchBuffersIsDrawnOnItsOwn) {
    Quad quad(0, 0, 1, 1, Color4B(255, 255, 255, 255));
    Mesh huge(70000, 120000);
    TrianglesCommand before, big, after;
    before.init(0, 1, nullptr, BlendFunc::DISABLE, quad.triangles(), Mat4(), 0);
    big.init(0, 1, nullptr, BlendFunc::DISABLE, huge.triangles(), Mat4(), 0);
    after.init(0, 1, nullptr, BlendFunc::DISABLE, quad.triangles(), Mat4(), 0);
    renderer->addCommand(&before);
    renderer->addCommand(&big);
    renderer->addCommand(&after);
    renderer->render();
    EXPECT_EQ(drawCounts(), (std::vector<double>{6, 120000, 6}));

    // Only the vertices 16-bit indices can reach are uploaded.
    bool sawClampedUpload = false;
    for (const auto& c : rec->calls())
        if (c.name == "glBufferData" && c.args[0] == GL_ARRAY_BUFFER && c.args[1] == 65536.0 * 24)
            sawClampedUpload = true;
    EXPECT_TRUE(sawClampedUpload);
}

TEST_F(RendererBatchTest, ManyMaterialsGrowTheBatchArray) {
    Quad quad(0, 0, 1, 1, Color4B(255, 255, 255, 255));
    std::vector<TrianglesCommand> cmds(600);
    for (size_t i = 0; i < cmds.size(); ++i) {
        cmds[i].init(0, static_cast<GLuint>(i + 1), nullptr, BlendFunc::DISABLE, quad.triangles(), Mat4(), 0);
        renderer->addCommand(&cmds[i]);
    }
    renderer->render();
    const auto counts = drawCounts();
    ASSERT_EQ(counts.size(), 600u);
    // The last draw starts after the 599 quads before it.
    const auto draws = rec->texts("glDrawElements");
    EXPECT_EQ(draws.back(), "glDrawElements(4, 6, 5123, " + std::to_string(599 * 6 * 2) + ")");
}

TEST_F(RendererBatchTest, UnreadableGeometryIsNotCopied) {
    TrianglesCommand broken;
    TrianglesCommand::Triangles t;
    t.vertCount = 4;
    t.indexCount = 6;  // both arrays null
    broken.init(0, 1, nullptr, BlendFunc::DISABLE, t, Mat4(), 0);
    renderer->addCommand(&broken);
    renderer->render();
    EXPECT_EQ(rec->count("glDrawElements"), 0u);
}

TEST(TrianglesCommandTest, InitTrimsIndicesAndHashesOnlyOnChange) {
    Quad quad(0, 0, 1, 1, Color4B(255, 255, 255, 255));
    auto triangles = quad.triangles();
    TrianglesCommand cmd;
    struct Case {
        int indices;
        int expected;
    };
    for (Case c : {Case{8, 6}, Case{9, 9}, Case{7, 6}, Case{2, 0}}) {
        triangles.indexCount = c.indices;
        cmd.init(0, 1, nullptr, BlendFunc::DISABLE, triangles, Mat4(), 0);
        EXPECT_EQ(cmd.getIndexCount(), c.expected) << c.indices;
    }

    // Nothing hashed for the construction values.
    TrianglesCommand plain;
    plain.init(0, GLuint(0), nullptr, BlendFunc::DISABLE, triangles, Mat4(), 0);
    EXPECT_EQ(plain.getMaterialID(), 0u);

    auto* stateA = reinterpret_cast<GLProgramState*>(0x1000);
    auto* stateB = reinterpret_cast<GLProgramState*>(0x2000);
    TrianglesCommand one, two, other;
    one.init(0, 3, stateA, BlendFunc::ALPHA_PREMULTIPLIED, triangles, Mat4(), 0);
    two.init(5, 3, stateA, BlendFunc::ALPHA_PREMULTIPLIED, triangles, Mat4(), 0);
    other.init(0, 3, stateB, BlendFunc::ALPHA_PREMULTIPLIED, triangles, Mat4(), 0);
    EXPECT_EQ(one.getMaterialID(), two.getMaterialID());
    EXPECT_NE(one.getMaterialID(), other.getMaterialID());
    EXPECT_NE(one.getMaterialID(), 0u);

    // Only the model-view changes: same id.
    const uint32_t id = one.getMaterialID();
    Mat4 moved;
    Mat4::createTranslation(1, 2, 3, &moved);
    one.init(0, 3, stateA, BlendFunc::ALPHA_PREMULTIPLIED, triangles, moved, 0);
    EXPECT_EQ(one.getMaterialID(), id);
    one.init(0, 3, stateA, BlendFunc::ADDITIVE, triangles, moved, 0);
    EXPECT_NE(one.getMaterialID(), id);
}

TEST(QuadCommandTest, SharedIndicesGrowByAQuarterAndNeverWrap) {
    std::vector<V3F_C4B_T2F_Quad> quads(20000);
    if (QuadCommand::getSharedIndicesCapacity() == -1) {
        // First use in the process: at least 2,048 requested, a quarter more
        // allocated.
        QuadCommand first;
        first.init(0, 1, nullptr, BlendFunc::DISABLE, quads.data(), 0, Mat4(), 0);
        EXPECT_EQ(QuadCommand::getSharedIndicesCapacity(), 2560);
    }

    const int before = QuadCommand::getSharedIndicesCapacity();
    const int request = (before / 6 + 10) * 6;
    {
        QuadCommand grower;
        grower.init(0, 1, nullptr, BlendFunc::DISABLE, quads.data(), request / 6, Mat4(), 0);
        EXPECT_EQ(QuadCommand::getSharedIndicesCapacity(), std::min(static_cast<int>(request * 1.25), 65536));
        EXPECT_EQ(grower.getIndexCount(), request);
        EXPECT_EQ(grower.getVertexCount(), request / 6 * 4);
        const unsigned short* idx = grower.getIndices();
        const int last = request / 6 - 1;
        EXPECT_EQ(idx[last * 6 + 0], last * 4);
        EXPECT_EQ(idx[last * 6 + 3], last * 4 + 3);
        EXPECT_EQ(idx[last * 6 + 5], last * 4 + 1);
    }  // frees the array it replaced; the current one stays

    // More quads than the shared indices can cover are cut to what they
    // cover, so no index is read past the array or wraps past 65,535.
    test::LogCapture log;
    QuadCommand tooMany;
    tooMany.init(0, 1, nullptr, BlendFunc::DISABLE, quads.data(), 20000, Mat4(), 0);
    EXPECT_EQ(tooMany.getIndexCount(), QuadCommand::MAX_QUADS * 6);
    EXPECT_LE(tooMany.getIndexCount(), QuadCommand::getSharedIndicesCapacity());
    EXPECT_EQ(QuadCommand::getSharedIndicesCapacity(), 65536);
    const unsigned short* idx = tooMany.getIndices();
    EXPECT_EQ(idx[tooMany.getIndexCount() - 1], (QuadCommand::MAX_QUADS - 1) * 4 + 1);
    EXPECT_TRUE(log.contains("QuadCommand"));
}

}  // namespace

namespace {

// Queues one 3D custom command per entry, at the given z, while the scene
// visits it.
class RendererBatchTestDepthNode : public Node {
public:
    struct Entry {
        std::string name;
        float z;
        bool transparent;
    };
    std::vector<Entry> entries;
    std::vector<std::unique_ptr<CustomCommand>> commands;
    std::vector<std::string>* ran = nullptr;

    void draw(Renderer* renderer, const Mat4&, uint32_t flags) override {
        commands.clear();
        for (const Entry& e : entries) {
            commands.emplace_back(std::make_unique<CustomCommand>());
            CustomCommand* cmd = commands.back().get();
            Mat4 mv;
            Mat4::createTranslation(0, 0, e.z, &mv);
            cmd->init(0, mv, flags | RenderCommand::FLAGS_RENDER_AS_3D);
            cmd->setTransparent(e.transparent);
            const std::string name = e.name;
            cmd->func = [this, name] { ran->push_back(name); };
            renderer->addCommand(cmd);
        }
    }
};

TEST_F(RendererBatchTest, TransparentCommandsDrawFarthestFirst) {
    Scene* scene = Scene::create();
    scene->retain();
    scene->getDefaultCamera()->setVisible(false);
    // A camera at the origin looking down -z: a command's depth is -z.
    Camera* camera = Camera::createOrthographic(64, 64, -100, 100);
    scene->addChild(camera);
    auto* node = new RendererBatchTestDepthNode();
    std::vector<std::string> ran;
    node->ran = &ran;
    node->entries = {{"near", -2, true}, {"opaque", -1, false}, {"far", -5, true}, {"farther", -9, true}};
    scene->addChild(node);
    node->release();
    scene->onEnter();

    scene->render(renderer.get(), Mat4());
    EXPECT_EQ(ran, (std::vector<std::string>{"opaque", "farther", "far", "near"}));
    ASSERT_EQ(node->commands.size(), 4u);
    EXPECT_FLOAT_EQ(node->commands[2]->getDepth(), 5.0f);

    // Outside a camera pass the depth keeps what it was.
    node->commands[2]->init(0, Mat4(), RenderCommand::FLAGS_RENDER_AS_3D);
    EXPECT_FLOAT_EQ(node->commands[2]->getDepth(), 5.0f);
    EXPECT_TRUE(node->commands[2]->is3D());
    node->commands[2]->init(0.0f);
    EXPECT_TRUE(node->commands[2]->is3D());
    node->commands[2]->init(0, Mat4(), 0);
    EXPECT_FALSE(node->commands[2]->is3D());
    EXPECT_FLOAT_EQ(node->commands[2]->getDepth(), 0.0f);

    scene->onExit();
    scene->release();
}

TEST_F(RendererBatchTest, GroupCommandsTakeTheDirectorsRenderer) {
    Renderer* directors = Director::getInstance()->getRenderer();
    ASSERT_NE(directors, nullptr);
    int id = 0;
    {
        GroupCommand group;
        id = group.getRenderQueueID();
        EXPECT_GE(id, 1);
    }
    GroupCommand again;
    EXPECT_EQ(again.getRenderQueueID(), id);
}

}  // namespace

namespace {

TEST_F(RendererBatchTest, MeshCommandsOfOneMaterialShareTheirBind) {
    MeshCommand a, b, skip, c;
    for (MeshCommand* cmd : {&a, &b, &skip, &c}) {
        cmd->init(0, 1, nullptr, nullptr, 10, 11, GL_TRIANGLES, GL_UNSIGNED_SHORT, 3, Mat4(), 0);
        cmd->genMaterialID(1, nullptr, 10, 11, BlendFunc::DISABLE);
        EXPECT_TRUE(cmd->is3D());
    }
    skip.setSkipBatching(true);
    Quad quad(0, 0, 1, 1, Color4B(255, 255, 255, 255));
    TrianglesCommand sprite;
    sprite.init(0, 1, nullptr, BlendFunc::DISABLE, quad.triangles(), Mat4(), 0);

    // Without a run: one bind, three draws, one unbind. The pending sprite
    // is drawn before the first mesh.
    renderer->addCommand(&sprite);
    for (MeshCommand* cmd : {&a, &b, &c}) {
        cmd->set3D(false);  // keep them in the 2D queue with the sprite
        renderer->addCommand(cmd);
    }
    renderer->render();
    EXPECT_EQ(drawCounts(), (std::vector<double>{6, 3, 3, 3}));
    EXPECT_EQ(rec->count("glGenVertexArraysOES"), 1u);

    // One that skips batching ends the run and binds for itself.
    rec->clear();
    for (MeshCommand* cmd : {&a, &skip, &c}) {
        cmd->set3D(false);
        renderer->addCommand(cmd);
    }
    renderer->render();
    EXPECT_EQ(drawCounts(), (std::vector<double>{3, 3, 3}));
    // a's layout reused; c builds its own for its new run.
    EXPECT_EQ(rec->count("glGenVertexArraysOES"), 1u);
    std::vector<std::string> binds;
    for (const auto& t : rec->texts("glBindBuffer"))
        if (t == "glBindBuffer(34962, 10)") binds.push_back(t);
    // Bound directly only by the command that runs alone, and once for c's
    // new vertex-array object.
    EXPECT_EQ(binds.size(), 2u);
}

}  // namespace

namespace {

TEST_F(RendererBatchTest, BatchCommandsRunAfterThePendingTriangles) {
    Quad quad(0, 0, 1, 1, Color4B(255, 255, 255, 255));
    TrianglesCommand sprite;
    sprite.init(0, 1, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, quad.triangles(), Mat4(), 0);
    BatchCommand atlas;  // without an atlas it sets its state and draws nothing
    atlas.init(0, nullptr, BlendFunc::ADDITIVE, nullptr, Mat4(), 0);
    renderer->addCommand(&sprite);
    renderer->addCommand(&atlas);
    renderer->render();
    const auto calls = rec->allTexts();
    const auto draw = std::find_if(calls.begin(), calls.end(),
                                   [](const std::string& c) { return c.rfind("glDrawElements", 0) == 0; });
    const auto blend = std::find(calls.begin(), calls.end(), "glBlendFunc(770, 1)");
    ASSERT_NE(draw, calls.end());
    ASSERT_NE(blend, calls.end());
    EXPECT_LT(draw, blend);
}

}  // namespace
