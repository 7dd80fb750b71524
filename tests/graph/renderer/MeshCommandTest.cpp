// Mesh commands through the Renderer on the recording table: a run of equal
// material ids binds once, draws each, unbinds once; with a material every
// pass of the current technique draws.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RendererTestSupport.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "platform/GLRecorder.h"
#include "renderer/Material.h"
#include "renderer/MeshCommand.h"
#include "renderer/Pass.h"
#include "renderer/Technique.h"

using namespace cairn;
using namespace cairn::rendertest;

namespace {

class MeshCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec = std::make_unique<gl::Recorder>();
        pool = std::make_unique<AutoreleasePool>("mesh command test");
        renderer = makeRenderer();
        counters = Director::getInstance()->getRenderer();
        counters->clearDrawStats();
        rec->clear();
    }
    void TearDown() override {
        renderer.reset();
        pool.reset();
        rec.reset();
        RenderState::finalize();
    }
    // Call texts in order, keeping only those that tell the phases apart.
    std::vector<std::string> phases() const {
        std::vector<std::string> out;
        for (const auto& c : rec->calls())
            if (c.name == "glDrawElements" || c.name == "glDepthFunc" || c.name == "glBindVertexArrayOES")
                out.push_back(c.text());
        return out;
    }

    std::unique_ptr<gl::Recorder> rec;
    std::unique_ptr<AutoreleasePool> pool;
    std::unique_ptr<Renderer> renderer;
    Renderer* counters = nullptr;
};

TEST_F(MeshCommandTest, ARunOfOneMaterialIdBindsOnceDrawsEachAndUnbindsOnce) {
    ASSERT_TRUE(Configuration::getInstance()->supportsShareableVAO());
    RenderState::StateBlock* block = RenderState::StateBlock::create();
    block->setDepthFunction(GL_ALWAYS);

    MeshCommand commands[3];
    for (MeshCommand& cmd : commands) {
        cmd.init(0, 7, nullptr, block, 10, 11, GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, Mat4(), 0);
        cmd.genMaterialID(7, nullptr, 10, 11, BlendFunc::DISABLE);
        renderer->addCommand(&cmd);
    }
    EXPECT_EQ(commands[0].getMaterialID(), commands[2].getMaterialID());
    renderer->render();

    // preBatchDraw: the first command builds its vertex-array object and
    // binds it; three batchDraws (the block's state applied once, as GL then
    // holds it); one postBatchDraw: unbind and restore the default state.
    EXPECT_EQ(rec->count("glGenVertexArraysOES"), 1u);
    const std::vector<std::string> seen = phases();
    ASSERT_FALSE(seen.empty());
    const std::string vao = seen[0];
    EXPECT_NE(vao, "glBindVertexArrayOES(0)");
    const std::string draw = "glDrawElements(4, 6, 5123, 0)";
    EXPECT_EQ(seen, (std::vector<std::string>{vao, "glBindVertexArrayOES(0)", vao, "glDepthFunc(519)", draw, draw, draw,
                                              "glBindVertexArrayOES(0)", "glDepthFunc(513)"}));
    EXPECT_EQ(counters->getDrawnBatches(), 3u);
    EXPECT_EQ(counters->getDrawnVertices(), 18u);
}

TEST_F(MeshCommandTest, WithAMaterialEveryPassOfTheCurrentTechniqueDraws) {
    Material* material = Material::createWithGLStateProgram(nullptr);
    ASSERT_NE(material, nullptr);
    Technique* technique = material->getTechnique();
    ASSERT_NE(technique, nullptr);
    technique->getStateBlock()->setDepthFunction(GL_ALWAYS);
    technique->addPass(Pass::create(technique));
    ASSERT_EQ(technique->getPassCount(), 2);
    // Another technique that must not draw.
    Technique* other = Technique::create(material);
    other->setName("other");
    material->addTechnique(other);

    MeshCommand commands[3];
    for (MeshCommand& cmd : commands) {
        cmd.init(0, material, 10, 11, GL_TRIANGLES, GL_UNSIGNED_INT, 3, Mat4(), 0);
        cmd.genMaterialID(0, material, 10, 11, BlendFunc::DISABLE);
        renderer->addCommand(&cmd);
    }
    renderer->render();

    // The layout is the passes' business: no vertex-array object of the
    // command's own. Each pass applies the chain's state and restores it.
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) {
        expected.push_back("glDepthFunc(519)");
        expected.push_back("glDrawElements(4, 3, 5125, 0)");
        expected.push_back("glDepthFunc(513)");
    }
    EXPECT_EQ(phases(), expected);
    EXPECT_EQ(counters->getDrawnBatches(), 6u);
    EXPECT_EQ(counters->getDrawnVertices(), 18u);

    // A command that skips batching draws its passes by itself too; a
    // technique without passes draws nothing.
    rec->clear();
    commands[0].setSkipBatching(true);
    renderer->addCommand(&commands[0]);
    material->setTechnique("other");
    renderer->addCommand(&commands[1]);
    renderer->render();
    EXPECT_EQ(rec->count("glDrawElements"), 0u);
    material->setTechnique("missing");
    EXPECT_EQ(material->getTechnique(), other);
}

}  // namespace
