// Quad sprites drawn straight into the Renderer's runs must reach GL exactly
// as one triangles command per sprite would: the same calls in the same
// order, the same vertex and index bytes, the same draw counts. Each case
// draws a small scene both ways on one renderer and compares the traces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "RendererTestSupport.h"
#include "base/AutoreleasePool.h"
#include "platform/GLRecorder.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GroupCommand.h"
#include "renderer/Texture2D.h"
#include "scene2d/Sprite.h"

using namespace cairn;
using namespace cairn::rendertest;

namespace {

// The bytes each vertex upload and glUniformMatrix4fv was given, hashed, in
// call order; and the indices each glDrawElements read, hashed, from what
// the index buffer held then (a batch may find its indices already there).
std::vector<unsigned long long>* s_quadRunUploads = nullptr;
std::vector<unsigned long long>* s_quadRunDrawnIndices = nullptr;
std::vector<unsigned char> s_quadRunIndexBuffer;

unsigned long long quadRunHash(const void* data, GLsizeiptr size) {
    unsigned long long h = 1469598103934665603ull;
    const auto* p = static_cast<const unsigned char*>(data);
    for (GLsizeiptr i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

void GL_APIENTRY quadRunBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    if (target == GL_ELEMENT_ARRAY_BUFFER) {
        if (s_quadRunIndexBuffer.size() < static_cast<size_t>(offset + size))
            s_quadRunIndexBuffer.resize(static_cast<size_t>(offset + size));
        std::memcpy(s_quadRunIndexBuffer.data() + offset, data, static_cast<size_t>(size));
        return;
    }
    if (s_quadRunUploads) s_quadRunUploads->push_back(data ? quadRunHash(data, size) : 0);
}
void GL_APIENTRY quadRunBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum) {
    if (target == GL_ELEMENT_ARRAY_BUFFER) s_quadRunIndexBuffer.assign(static_cast<size_t>(size), 0);
    if (data || target != GL_ELEMENT_ARRAY_BUFFER) quadRunBufferSubData(target, 0, size, data);
}
void GL_APIENTRY quadRunDrawElements(GLenum, GLsizei count, GLenum, const void* offset) {
    const auto first = reinterpret_cast<uintptr_t>(offset);
    const size_t bytes = static_cast<size_t>(count) * sizeof(GLushort);
    if (!s_quadRunDrawnIndices) return;
    s_quadRunDrawnIndices->push_back(
        first + bytes <= s_quadRunIndexBuffer.size()
            ? quadRunHash(s_quadRunIndexBuffer.data() + first, static_cast<GLsizeiptr>(bytes))
            : 0);
}
void GL_APIENTRY quadRunUniformMatrix4fv(GLint, GLsizei count, GLboolean, const GLfloat* value) {
    if (s_quadRunUploads)
        s_quadRunUploads->push_back(value ? quadRunHash(value, static_cast<GLsizeiptr>(count) * 64) : 0);
}

// Programs have only the matrices among the built-in uniforms (the null
// table would find every one, the random numbers too), and those made from
// the model-view only when a test asks.
bool s_quadRunModelViewUniforms = false;
GLint GL_APIENTRY quadRunUniformLocation(GLuint, const GLchar* name) {
    if (!std::strstr(name, "Matrix")) return -1;
    const bool modelView = std::strstr(name, "MV") || std::strstr(name, "Normal");
    return modelView && !s_quadRunModelViewUniforms ? -1 : 0;
}

struct QuadRunStep {
    enum Kind { SPRITE, CUSTOM, PUSH, POP } kind = SPRITE;
    Sprite* sprite = nullptr;
    Mat4 mv;
    uint32_t flags = 0;
    float order = 0;
};

class RendererQuadRunTest : public ::testing::Test {
public:
    void SetUp() override {
        table = gl::nullTable();
        table.BufferData = quadRunBufferData;
        table.BufferSubData = quadRunBufferSubData;
        table.DrawElements = quadRunDrawElements;
        table.UniformMatrix4fv = quadRunUniformMatrix4fv;
        table.GetUniformLocation = quadRunUniformLocation;
        previous = gl::install(table);
        renderer = makeRenderer();
        s_quadRunUploads = &uploads;
        s_quadRunDrawnIndices = &drawnIndices;
        textures[0] = texture(8);
        textures[1] = texture(16);
        plain = program(false);
        readsModelView = program(true);
        // Past the pool's clear of the sprites of one case.
        for (Ref* kept : std::initializer_list<Ref*>{textures[0], textures[1], plain, readsModelView}) kept->retain();
    }
    void TearDown() override {
        steps.clear();
        PoolManager::getInstance()->getCurrentPool()->clear();
        for (Ref* kept : std::initializer_list<Ref*>{textures[0], textures[1], plain, readsModelView}) kept->release();
        s_quadRunUploads = nullptr;
        s_quadRunDrawnIndices = nullptr;
        s_quadRunIndexBuffer.clear();
        groups.clear();
        renderer.reset();
        RenderState::finalize();
        gl::install(previous);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    Texture2D* texture(int size) {
        std::vector<unsigned char> bytes(static_cast<size_t>(size * size * 4), 255);
        auto* t = new Texture2D();
        t->initWithData(bytes.data(), static_cast<ssize_t>(bytes.size()), Texture2D::PixelFormat::RGBA8888, size, size,
                        Size(static_cast<float>(size), static_cast<float>(size)));
        t->autorelease();
        return t;
    }
    GLProgramState* program(bool modelView) {
        s_quadRunModelViewUniforms = modelView;
        auto* p = new GLProgram();
        p->initWithByteArrays("void main() {}", "void main() {}");
        p->link();
        p->updateUniforms();
        p->autorelease();
        s_quadRunModelViewUniforms = false;
        EXPECT_EQ(p->readsModelView(), modelView);
        return GLProgramState::create(p);
    }
    Sprite* sprite(int textureIndex, float x, GLProgramState* state = nullptr) {
        Sprite* s = Sprite::createWithTexture(textures[textureIndex], Rect(0, 0, 4, 4));
        s->setGLProgramState(state ? state : plain);
        QuadRunStep step;
        step.sprite = s;
        Mat4::createTranslation(x, x * 0.5f, 0, &step.mv);
        steps.push_back(step);
        return s;
    }
    void custom(float order) {
        QuadRunStep step;
        step.kind = QuadRunStep::CUSTOM;
        step.order = order;
        steps.push_back(step);
    }
    void group(bool push) {
        QuadRunStep step;
        step.kind = push ? QuadRunStep::PUSH : QuadRunStep::POP;
        steps.push_back(step);
    }

    // One frame of the steps: each sprite drawn as a scene draws it, or
    // through a triangles command of its own, as sprites were drawn before.
    std::vector<std::string> frame(bool reference) {
        std::vector<TrianglesCommand> commands(steps.size());
        std::vector<Quad> quads(steps.size(), Quad(0, 0, 0, 0, Color4B()));
        std::vector<CustomCommand> customs(steps.size());
        std::vector<GroupCommand*> open;
        size_t nextGroup = 0;
        gl::Recorder rec(true);
        uploads.clear();
        drawnIndices.clear();
        for (size_t i = 0; i < steps.size(); ++i) {
            const QuadRunStep& step = steps[i];
            switch (step.kind) {
                case QuadRunStep::SPRITE: {
                    Sprite* s = step.sprite;
                    if (!reference) {
                        s->draw(renderer.get(), step.mv, step.flags);
                        break;
                    }
                    const V3F_C4B_T2F_Quad q = s->getQuad();
                    std::memcpy(static_cast<void*>(quads[i].verts.data()), &q, sizeof(q));
                    commands[i].init(s->getGlobalZOrder(), s->getTexture(), s->getGLProgramState(), s->getBlendFunc(),
                                     quads[i].triangles(), step.mv, step.flags);
                    renderer->addCommand(&commands[i]);
                    break;
                }
                case QuadRunStep::CUSTOM:
                    customs[i].init(step.order);
                    // Seen in the trace where it runs.
                    customs[i].func = [i] { glLineWidth(static_cast<GLfloat>(i)); };
                    renderer->addCommand(&customs[i]);
                    break;
                case QuadRunStep::PUSH: {
                    if (nextGroup == groups.size()) groups.push_back(std::make_unique<GroupCommand>(renderer.get()));
                    GroupCommand* g = groups[nextGroup++].get();
                    g->init(0);
                    renderer->addCommand(g);
                    renderer->pushGroup(g->getRenderQueueID());
                    break;
                }
                case QuadRunStep::POP:
                    renderer->popGroup();
                    break;
            }
        }
        renderer->clearDrawStats();
        renderer->render();
        std::vector<std::string> trace;
        size_t upload = 0, draw = 0;
        for (const gl::Call& call : rec.calls()) {
            const bool bufferWrite = call.name == "glBufferData" || call.name == "glBufferSubData";
            // The indices count where they are drawn, whenever they were
            // written.
            if (bufferWrite && call.args[0] == GL_ELEMENT_ARRAY_BUFFER) continue;
            if (call.name == "glDrawElements") {
                trace.push_back(call.text() + " " +
                                std::to_string(draw < drawnIndices.size() ? drawnIndices[draw] : 0));
                ++draw;
                continue;
            }
            if (!bufferWrite && call.name != "glUniformMatrix4fv") {
                trace.push_back(call.text());
                continue;
            }
            // The data pointer differs; what it points at must not.
            const double bytes = call.name == "glBufferSubData" ? call.args[2] : call.args[1];
            trace.push_back(call.name + "(" + std::to_string(call.args[0]) + ", " + std::to_string(bytes) + ") " +
                            std::to_string(upload < uploads.size() ? uploads[upload] : 0));
            ++upload;
        }
        trace.push_back("batches " + std::to_string(renderer->getDrawnBatches()) + ", vertices " +
                        std::to_string(renderer->getDrawnVertices()));
        return trace;
    }

    // The draw calls of the steps, having checked that both ways agree.
    // The warm-up by the commands leaves the run storage as it was, so the
    // frame compared is the first to draw the steps as runs.
    size_t expectSameAsCommands(bool warmUpByCommands = false) {
        // the untinted twins and the GL state as both find them
        frame(warmUpByCommands);
        const std::vector<std::string> runs = frame(false);
        const size_t draws = renderer->getDrawnBatches();
        const std::vector<std::string> commands = frame(true);
        EXPECT_EQ(runs.size(), commands.size());
        for (size_t i = 0; i < std::min(runs.size(), commands.size()); ++i)
            if (runs[i] != commands[i]) {
                ADD_FAILURE() << "call " << i << ": " << runs[i] << " drawn as a run, " << commands[i]
                              << " as commands";
                break;
            }
        return draws;
    }

    gl::Table table;
    gl::Table previous;
    std::unique_ptr<Renderer> renderer;
    std::vector<unsigned long long> uploads;
    std::vector<unsigned long long> drawnIndices;
    Texture2D* textures[2] = {nullptr, nullptr};
    GLProgramState* plain = nullptr;
    GLProgramState* readsModelView = nullptr;
    std::vector<QuadRunStep> steps;
    std::vector<std::unique_ptr<GroupCommand>> groups;
};

TEST_F(RendererQuadRunTest, MixedMaterialsDrawAsTheirCommandsWould) {
    const struct {
        const char* name;
        std::function<void(RendererQuadRunTest&)> build;
        size_t draws;
    } kCases[] = {
        {"textures alternate",
         [](RendererQuadRunTest& t) {
             t.sprite(0, 1);
             t.sprite(0, 2);
             t.sprite(1, 3);
             t.sprite(0, 4);
             t.sprite(0, 5);
         },
         3},
        {"blend and program differ",
         [](RendererQuadRunTest& t) {
             t.sprite(0, 1);
             t.sprite(0, 2)->setBlendFunc(BlendFunc::ADDITIVE);
             t.sprite(0, 3, t.readsModelView);
             t.sprite(0, 4, t.readsModelView);
             t.sprite(0, 5);
         },
         4},
        {"global orders sort around the runs",
         [](RendererQuadRunTest& t) {
             const float orders[] = {2, 0, -1, 2, 0, -1, 1, 2};
             float x = 0;
             for (float z : orders) t.sprite(0, ++x)->setGlobalZOrder(z);
             t.custom(2);
             t.sprite(0, ++x)->setGlobalZOrder(2);
             t.sprite(0, ++x)->setGlobalZOrder(std::numeric_limits<float>::quiet_NaN());
         },
         4},
        {"custom commands split only their own sub-queue",
         [](RendererQuadRunTest& t) {
             t.sprite(0, 1);
             t.custom(1);
             t.sprite(0, 2);
             t.custom(0);
             t.sprite(0, 3);
             t.sprite(0, 4);
         },
         2},
        {"groups draw in place",
         [](RendererQuadRunTest& t) {
             t.sprite(0, 1);
             t.group(true);
             t.sprite(0, 2);
             t.sprite(0, 3)->setGlobalZOrder(-1);
             t.group(false);
             t.sprite(0, 4);
         },
         4},
        {"a group closed between two quads of one material",
         [](RendererQuadRunTest& t) {
             t.group(true);
             t.sprite(0, 1);
             t.group(false);
             t.sprite(0, 2);
         },
         2},
        {"tinted and white quads, and a 3D one",
         [](RendererQuadRunTest& t) {
             t.sprite(0, 1);
             t.sprite(0, 2)->setColor(Color3B(255, 0, 0));
             t.sprite(0, 3);
             t.sprite(0, 4);
             t.steps.back().flags = RenderCommand::FLAGS_RENDER_AS_3D;
             t.sprite(0, 5);
         },
         2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        steps.clear();
        c.build(*this);
        EXPECT_EQ(expectSameAsCommands(), c.draws);
    }
}

TEST_F(RendererQuadRunTest, ARunLongerThanTheBatchBuffersIsCutWhereTheyFill) {
    // A command first so the cut falls inside the run; a tinted quad after
    // the cut, and a program given each batch's last model-view.
    for (GLProgramState* state : {plain, readsModelView}) {
        SCOPED_TRACE(state == plain ? "plain" : "reads the model-view");
        steps.clear();
        sprite(1, 0);
        const int quads = Renderer::VBO_SIZE / 4 + 50;
        for (int i = 0; i < quads; ++i) {
            Sprite* s = sprite(0, static_cast<float>(i % 700), state);
            if (i == quads - 10) s->setColor(Color3B(0, 255, 0));
        }
        EXPECT_EQ(expectSameAsCommands(), 3u);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

TEST_F(RendererQuadRunTest, ABatchThatSpansTwoChunksOfTheRunStorageDrawsAsOne) {
    // A sprite drawn through its command first (an order that is not a
    // number) shifts the batch cut away from the storage's chunk ends, so
    // the second batch starts on the first chunk's last quad and goes on in
    // the next. A tinted quad on either side of the chunk end, or none.
    const int chunkQuads = Renderer::VBO_SIZE / 4;
    for (int tinted : {-1, chunkQuads - 1, chunkQuads}) {
        SCOPED_TRACE("tinted quad " + std::to_string(tinted));
        steps.clear();
        sprite(0, 0)->setGlobalZOrder(std::numeric_limits<float>::quiet_NaN());
        for (int i = 0; i < chunkQuads + 3000; ++i) {
            Sprite* s = sprite(0, static_cast<float>(i % 700));
            if (i == tinted) s->setColor(Color3B(0, 0, 255));
        }
        EXPECT_EQ(expectSameAsCommands(), 2u);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

TEST_F(RendererQuadRunTest, TheRunStorageGrownOrCutBetweenFramesKeepsThePicture) {
    // Each frame's count against the last: a few quads (the storage cut to
    // them), many more (the cut chunk grown with its quads kept, then a
    // second chunk), fewer, and more again. Each count's first frame is
    // the one compared: it is the one that grows the storage.
    const int chunkQuads = Renderer::VBO_SIZE / 4;
    for (int count : {5, 3000, chunkQuads + 2000, 40, chunkQuads + 2500}) {
        SCOPED_TRACE("quads " + std::to_string(count));
        steps.clear();
        for (int i = 0; i < count; ++i) {
            Sprite* s = sprite(i % 3 == 0 ? 1 : 0, static_cast<float>(i % 500));
            if (i == count - 1) s->setOpacity(128);
        }
        expectSameAsCommands(true);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

TEST_F(RendererQuadRunTest, ASpriteThatChangesBetweenFramesIsDrawnAsItIsNow) {
    Sprite* a = sprite(0, 1);
    Sprite* b = sprite(0, 2);
    sprite(0, 3);
    EXPECT_EQ(expectSameAsCommands(), 1u);
    b->setTexture(textures[1]);
    EXPECT_EQ(expectSameAsCommands(), 3u);
    b->setTexture(textures[0]);
    a->setOpacity(10);
    steps[2].mv.translate(5, 5, 0);
    EXPECT_EQ(expectSameAsCommands(), 1u);
}

TEST_F(RendererQuadRunTest, OnlyPlainQuadsAreTakenAndNothingOutsideAVisit) {
    Sprite* s = Sprite::createWithTexture(textures[0], Rect(0, 0, 4, 4));
    s->setGLProgramState(plain);
    const V3F_C4B_T2F_Quad quad = s->getQuad();
    EXPECT_TRUE(renderer->addQuad(0, textures[0], plain, BlendFunc::ALPHA_PREMULTIPLIED, quad, Mat4(), 0));
    EXPECT_FALSE(renderer->addQuad(0, textures[0], plain, BlendFunc::ALPHA_PREMULTIPLIED, quad, Mat4(),
                                   RenderCommand::FLAGS_RENDER_AS_3D));
    EXPECT_FALSE(renderer->addQuad(std::nanf(""), textures[0], plain, BlendFunc::ALPHA_PREMULTIPLIED, quad, Mat4(), 0));
    // A function run by the render that draws a sprite: queued as a command,
    // as the run storage the batch reads from must stay where it is.
    bool taken = true;
    CustomCommand during;
    during.init(0);
    during.func = [&] {
        taken = renderer->addQuad(0, textures[0], plain, BlendFunc::ALPHA_PREMULTIPLIED, quad, Mat4(), 0);
    };
    renderer->addCommand(&during);
    renderer->render();
    EXPECT_FALSE(taken);
    // Also when the quad's run was the last thing queued before the render.
    taken = true;
    renderer->addCommand(&during);
    EXPECT_TRUE(renderer->addQuad(0, textures[0], plain, BlendFunc::ALPHA_PREMULTIPLIED, quad, Mat4(), 0));
    renderer->render();
    EXPECT_FALSE(taken);

    // A nine-slice sprite draws its own mesh through its command.
    steps.clear();
    sprite(0, 1)->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
    sprite(0, 2);
    gl::Recorder rec(true);
    s->draw(renderer.get(), Mat4(), 0);
    for (const QuadRunStep& step : steps) step.sprite->draw(renderer.get(), step.mv, 0);
    renderer->render();
    std::vector<double> counts;
    for (const gl::Call& call : rec.calls())
        if (call.name == "glDrawElements") counts.push_back(call.args[1]);
    EXPECT_EQ(counts, (std::vector<double>{6 + 54 + 6}));
}

TEST_F(RendererQuadRunTest, AQuadJoinsOnlyARunOfTheQueueOnTopOfTheGroupStack) {
    // A queue pushed with no command of its own in the main queue is never
    // drawn: the quad added under it must not join the main queue's run.
    Sprite* s = sprite(0, 1);
    s->draw(renderer.get(), Mat4(), 0);
    renderer->pushGroup(renderer->createRenderQueue());
    s->draw(renderer.get(), Mat4(), 0);
    renderer->popGroup();
    gl::Recorder rec(true);
    renderer->render();
    std::vector<double> counts;
    for (const gl::Call& call : rec.calls())
        if (call.name == "glDrawElements") counts.push_back(call.args[1]);
    EXPECT_EQ(counts, (std::vector<double>{6}));
}

TEST_F(RendererQuadRunTest, ASpriteDrawnTwiceInOneFrameShowsAtBothPlaces) {
    Sprite* s = sprite(0, 0);
    Mat4 there;
    Mat4::createTranslation(100, 0, 0, &there);
    std::vector<V3F_C4B_T2F> uploaded;
    static std::vector<V3F_C4B_T2F>* s_uploaded = nullptr;
    s_uploaded = &uploaded;
    gl::Table capture = table;
    capture.BufferData = [](GLenum target, GLsizeiptr size, const void* data, GLenum) {
        if (target != GL_ARRAY_BUFFER || !data) return;
        auto* v = static_cast<const V3F_C4B_T2F*>(data);
        s_uploaded->assign(v, v + size / static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F)));
    };
    const gl::Table before = gl::install(capture);
    s->draw(renderer.get(), Mat4(), 0);
    s->draw(renderer.get(), there, 0);
    renderer->render();
    gl::install(before);
    s_uploaded = nullptr;
    ASSERT_EQ(uploaded.size(), 8u);
    EXPECT_FLOAT_EQ(uploaded[0].vertices.x, 0.0f);
    EXPECT_FLOAT_EQ(uploaded[4].vertices.x, 100.0f);
}

// The quads go to GL through the renderer's two buffer objects, written
// over at each flush: storage is made only when a batch outgrows it, and a
// batch of quads whose indices the index buffer already holds uploads none.
TEST_F(RendererQuadRunTest, BatchesRefillTheBufferObjectsTheyDrawFrom) {
    struct Frame {
        int sprites;
        // GL_ARRAY_BUFFER and GL_ELEMENT_ARRAY_BUFFER writes: {function, size}
        std::vector<std::pair<std::string, double>> vertexWrites, indexWrites;
    };
    const double v = 4 * sizeof(V3F_C4B_T2F), i = 6 * sizeof(GLushort);
    const Frame frames[] = {
        {3, {{"glBufferData", 3 * v}}, {{"glBufferData", 3 * i}}},
        {3, {{"glBufferSubData", 3 * v}}, {}},
        {2, {{"glBufferSubData", 2 * v}}, {}},
        // Grown to twice what it held, so a scene growing by a few quads a
        // frame does not reallocate at each.
        {4,
         {{"glBufferData (storage)", 6 * v}, {"glBufferSubData", 4 * v}},
         {{"glBufferData (storage)", 6 * i}, {"glBufferSubData", 4 * i}}},
        {5, {{"glBufferSubData", 5 * v}}, {{"glBufferSubData", 5 * i}}},
        {6, {{"glBufferSubData", 6 * v}}, {{"glBufferSubData", 6 * i}}},
        {1, {{"glBufferSubData", 1 * v}}, {}},
    };
    std::vector<Sprite*> all;
    for (int k = 0; k < 6; ++k) all.push_back(sprite(0, static_cast<float>(k)));
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.sprites);
        gl::Recorder rec(true);
        for (int k = 0; k < f.sprites; ++k) all[static_cast<size_t>(k)]->draw(renderer.get(), steps[0].mv, 0);
        renderer->render();
        std::vector<std::pair<std::string, double>> vertexWrites, indexWrites;
        GLuint arrayBuffer = 0;
        for (const gl::Call& call : rec.calls()) {
            if (call.name == "glBindBuffer" && call.args[0] == GL_ARRAY_BUFFER)
                arrayBuffer = static_cast<GLuint>(call.args[1]);
            if (call.name == "glBufferData" || call.name == "glBufferSubData") {
                const bool sub = call.name == "glBufferSubData";
                if (sub) {
                    EXPECT_EQ(call.args[1], 0.0);
                }
                auto& writes = call.args[0] == GL_ARRAY_BUFFER ? vertexWrites : indexWrites;
                // Storage made to grow gets no data: the write follows.
                writes.emplace_back(call.name + (call.args[sub ? 3 : 2] != 0 ? "" : " (storage)"),
                                    call.args[sub ? 2 : 1]);
                if (call.args[0] == GL_ARRAY_BUFFER) {
                    EXPECT_NE(arrayBuffer, 0u);
                }
            }
            // From the start of the bound index buffer, not from memory.
            if (call.name == "glDrawElements") {
                EXPECT_EQ(call.text(), "glDrawElements(4, " + std::to_string(6 * f.sprites) + ", 5123, 0)");
            }
        }
        EXPECT_EQ(vertexWrites, f.vertexWrites);
        EXPECT_EQ(indexWrites, f.indexWrites);
        EXPECT_EQ(rec.count("glDrawElements"), 1u);
    }
}

}  // namespace

namespace {

TEST_F(RendererQuadRunTest, ASpriteGoneBeforeTheRenderIsNotReadAgain) {
    // A function that runs first in the render frees the sprite: its quad
    // was taken when it was visited, so nothing of it is read afterwards.
    Sprite* s = Sprite::createWithTexture(textures[0], Rect(0, 0, 4, 4));
    s->setGLProgramState(plain);
    s->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    CustomCommand release;
    release.init(-1);
    release.func = [&] { s->release(); };
    renderer->addCommand(&release);
    s->draw(renderer.get(), Mat4(), 0);
    gl::Recorder rec(true);
    renderer->render();
    EXPECT_EQ(rec.count("glDrawElements"), 1u);
}

}  // namespace
