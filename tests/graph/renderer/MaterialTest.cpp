// Materials read from material files: what a file builds (techniques,
// passes, state blocks, uniforms, samplers), what binding a pass does to GL,
// and the pixels of a quad drawn with each technique.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShaderTestSupport.h"
#include "TextureTestSupport.h"
#include "base/AutoreleasePool.h"
#include "core/Properties.h"
#include "director/Director.h"
#include "files/FileUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/Primitive.h"
#include "renderer/RenderHost.h"
#include "renderer/Technique.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexIndexBuffer.h"
#include "renderer/VertexIndexData.h"
#include "scene2d/Node.h"

using namespace cairn;

namespace {

using Block = RenderState::StateBlock;

class MaterialTest : public shadertest::ShaderGLTest {
protected:
    void SetUp() override {
        ShaderGLTest::SetUp();
        FileUtils* fu = FileUtils::getInstance();
        savedSearchPaths = fu->getSearchPaths();
        const unsigned char white[4] = {255, 255, 255, 255};
        texturetest::writeSolidPng(dir.file("materials_white.png"), 1, 1, white);
        fu->addSearchPath(dir.path(), true);
        fu->addSearchPath(test::fixturePath("materials"), true);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override {
        _pool.reset();
        Director::getInstance()->getTextureCache()->removeAllTextures();
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        ShaderGLTest::TearDown();
    }

    // A full-surface quad of positions and texture coordinates in one
    // interleaved buffer, drawn through the pass.
    void drawQuad(Pass* pass) {
        const float verts[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, -1, 1, 0, 0, 1, 1, 1, 0, 1, 1};
        VertexBuffer* vb = VertexBuffer::create(5 * sizeof(float), 4);
        ASSERT_NE(vb, nullptr);
        vb->updateVertices(verts, 4, 0);
        VertexData* data = VertexData::create();
        data->setStream(vb, VertexStreamAttribute(0, GLProgram::VERTEX_ATTRIB_POSITION, GL_FLOAT, 3));
        data->setStream(vb, VertexStreamAttribute(3 * sizeof(float), GLProgram::VERTEX_ATTRIB_TEX_COORD, GL_FLOAT, 2));
        Primitive* quad = Primitive::create(data, nullptr, GL_TRIANGLE_STRIP);
        quad->setCount(4);
        pass->bind(Mat4());
        quad->draw();
        pass->unbind();
    }

    test::TempDir dir;
    std::vector<std::string> savedSearchPaths;
};

TEST_F(MaterialTest, AFileWithTwoTechniquesBuildsItsPassesAndStates) {
    Material* material = Material::createWithFilename("two_techniques.material");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->getName(), "quad");
    ASSERT_EQ(material->getTechniqueCount(), 2);
    Technique* lit = material->getTechniqueByIndex(0);
    Technique* unlit = material->getTechniqueByName("unlit");
    ASSERT_NE(unlit, nullptr);
    EXPECT_EQ(lit->getName(), "lit");
    EXPECT_EQ(material->getTechnique(), lit);
    EXPECT_EQ(material->getTechniqueByIndex(2), nullptr);

    // Each level holds only its own entries.
    EXPECT_EQ(material->getStateBlock()->getBits(), Block::RS_DEPTH_TEST);
    EXPECT_EQ(lit->getStateBlock()->getBits(), Block::RS_DEPTH_WRITE);
    EXPECT_EQ(unlit->getStateBlock()->getBits(), 0);

    ASSERT_EQ(lit->getPassCount(), 2);
    Pass* first = lit->getPassByIndex(0);
    EXPECT_EQ(first->getStateBlock()->getBits(), Block::RS_CULL_FACE | Block::RS_CULL_FACE_SIDE);
    EXPECT_EQ(first->getStateBlock()->getCullFaceSide(), GL_FRONT_AND_BACK);
    EXPECT_FALSE(first->getStateBlock()->isDepthWrite());
    ASSERT_NE(first->getGLProgramState(), nullptr);

    // A namespace of an unknown kind ends the reading of its pass: the
    // render state before it counts, the shader after it does not.
    Pass* second = lit->getPassByIndex(1);
    EXPECT_EQ(second->getStateBlock()->getBits(), 0);  // blendSrc ONE is the default
    EXPECT_EQ(second->getGLProgramState(), nullptr);

    // Both samplers name one cached texture, so the parameters the unlit
    // technique's sampler set last hold for every user of it.
    Texture2D* texture = Director::getInstance()->getTextureCache()->getTextureForKey(
        FileUtils::getInstance()->fullPathForFilename("materials_white.png"));
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->hasMipmaps());
    glstate::bindTexture2D(texture->getName());
    GLint wrapS = 0, minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(wrapS, GL_REPEAT);
    EXPECT_EQ(minFilter, GL_NEAREST);

    // The pass hash: program, texture (all ones without one), block hash.
    const uint32_t program = first->getGLProgramState()->getGLProgram()->getProgram();
    EXPECT_EQ(first->getHash(), program ^ 0xFFFFFFFFu ^ 0x12345678u);
    first->setTexture(texture);
    EXPECT_EQ(first->getHash(), program ^ texture->getName() ^ 0x12345678u);
    first->setTexture(nullptr);

    EXPECT_EQ(first->getTopmost(nullptr), material);
    EXPECT_EQ(first->getTopmost(material), lit);
    EXPECT_EQ(first->getTopmost(first), nullptr);
}

TEST_F(MaterialTest, AQuadDrawnWithEachTechniqueShowsItsUniformsAndStates) {
    Material* material = Material::createWithFilename("two_techniques.material");
    ASSERT_NE(material, nullptr);
    Pass* pass = material->getTechnique()->getPassByIndex(0);

    // Culling both faces drops the quad: nothing drawn.
    drawQuad(pass);
    EXPECT_TRUE(pixelNear(test::readPixels(0, 0, 64, 64), 32, 32, Color4B(0, 0, 0, 0)));
    // The pass unbinds what the chain changed.
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

    // While bound: the material turns depth testing off, the technique's
    // depth writing survives the pass's default value.
    pass->bind(Mat4());
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_TRUE);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    pass->unbind();
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_FALSE);

    // Without culling the tint uniform colours the white texture.
    pass->getStateBlock()->setCullFace(false);
    drawQuad(pass);
    const test::Pixels lit = test::readPixels(0, 0, 64, 64);
    EXPECT_TRUE(pixelNear(lit, 1, 1, Color4B(255, 128, 0, 255)));
    EXPECT_TRUE(pixelNear(lit, 62, 62, Color4B(255, 128, 0, 255)));

    material->setTechnique("unlit");
    material->setTechnique("no such technique");
    ASSERT_EQ(material->getTechnique()->getName(), "unlit");
    drawQuad(material->getTechnique()->getPassByIndex(0));
    EXPECT_TRUE(pixelNear(test::readPixels(0, 0, 64, 64), 32, 32, Color4B(0, 0, 255, 255)));
}

TEST_F(MaterialTest, APassWithoutProgramStateDrawsWithTheTargetsAndClonesStayApart) {
    Material* material = Material::createWithFilename("two_techniques.material");
    ASSERT_NE(material, nullptr);
    material->setTechnique("unlit");
    Pass* unlitPass = material->getTechnique()->getPassByIndex(0);
    Pass* empty = material->getTechniqueByName("lit")->getPassByIndex(1);
    empty->getStateBlock()->setDepthTest(false);

    Node* node = Node::create();
    node->setGLProgramState(unlitPass->getGLProgramState());
    material->setTarget(node);
    drawQuad(empty);
    EXPECT_TRUE(pixelNear(test::readPixels(0, 0, 64, 64), 32, 32, Color4B(0, 0, 255, 255)));

    Material* copy = material->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), "");
    EXPECT_EQ(copy->getTarget(), nullptr);
    ASSERT_EQ(copy->getTechniqueCount(), 2);
    EXPECT_EQ(copy->getTechnique(), copy->getTechniqueByName("unlit"));
    EXPECT_NE(copy->getTechnique(), material->getTechnique());
    Pass* copiedPass = copy->getTechnique()->getPassByIndex(0);
    EXPECT_EQ(copiedPass->getTopmost(nullptr), copy);
    EXPECT_NE(copiedPass->getGLProgramState(), unlitPass->getGLProgramState());
    EXPECT_EQ(copy->getStateBlock()->getBits(), Block::RS_DEPTH_TEST);
    EXPECT_NE(copy->getStateBlock(), material->getStateBlock());

    // Uniforms of the copy are its own.
    copiedPass->getGLProgramState()->setUniformVec4("u_tint", Vec4(0, 1, 0, 1));
    glClear(GL_COLOR_BUFFER_BIT);
    drawQuad(copiedPass);
    EXPECT_TRUE(pixelNear(test::readPixels(0, 0, 64, 64), 32, 32, Color4B(0, 255, 0, 255)));
    drawQuad(unlitPass);
    EXPECT_TRUE(pixelNear(test::readPixels(0, 0, 64, 64), 32, 32, Color4B(0, 0, 255, 255)));

    // The target is weak: a node that is gone leaves the pass without a
    // state, never reading the freed node; a target that is no node gives
    // none either.
    {
        AutoreleasePool brief;
        Node* passing = Node::create();
        passing->setGLProgramState(unlitPass->getGLProgramState());
        material->setTarget(passing);
        EXPECT_EQ(material->getTarget(), passing);
    }
    EXPECT_EQ(material->getTarget(), nullptr);
    drawQuad(empty);
    material->setTarget(unlitPass->getGLProgramState());
    EXPECT_EQ(RenderHost::get()->getTargetProgramState(material->getTarget()), nullptr);
    drawQuad(empty);
}

TEST_F(MaterialTest, UniformsTakeTheShapeOfTheirValues) {
    test::TempDir files;
    ASSERT_TRUE(files.write("shapes.material", R"(
material shapes
{
    technique
    {
        pass
        {
            shader
            {
                vertexShader = flat.vert
                fragmentShader = tinted.frag
                u_gain = 0.5
                u_mask = 1, 0, 1
                u_tint = 1, 1, 1, 1
                u_scale = 1, 1
                u_bias = 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
                sampler u_texture
                {
                    path = materials_white.png
                    mipmap = TRUE
                    wrapT = repeat
                }
            }
        }
    }
}
)"));
    Material* material = Material::createWithFilename(files.file("shapes.material"));
    ASSERT_NE(material, nullptr);
    Pass* pass = material->getTechnique()->getPassByIndex(0);
    pass->getStateBlock()->setDepthTest(false);
    // Mipmaps asked for in capitals, so the minifying filter defaults to
    // the mipmapped one; wrapT in lower case.
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage("materials_white.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->hasMipmaps());
    glstate::bindTexture2D(texture->getName());
    GLint wrapS = 0, wrapT = 0, minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(wrapT, GL_REPEAT);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_NEAREST);
    drawQuad(pass);
    EXPECT_TRUE(pixelNear(test::readPixels(0, 0, 64, 64), 32, 32, Color4B(128, 0, 128, 255)));
}

TEST_F(MaterialTest, BrokenOrMissingFilesFailQuietly) {
    struct Case {
        std::string file;
        std::string content;  // written to a temporary file unless empty
    };
    test::TempDir files;
    const Case cases[] = {
        {"broken.material", ""},  // properties but no namespace
        {"no_such.material", ""},
        {"empty.material", "   \n"},
    };
    for (const Case& c : cases) {
        std::string path = c.file;
        if (!c.content.empty()) {
            ASSERT_TRUE(files.write(c.file, c.content));
            path = files.file(c.file);
        }
        test::LogCapture logs;
        EXPECT_EQ(Material::createWithFilename(path), nullptr) << c.file;
        EXPECT_TRUE(logs.lines().empty()) << c.file << ": " << logs.lines().front();
    }
    test::LogCapture logs;
    EXPECT_EQ(Material::createWithProperties(nullptr), nullptr);
    // A shader without its second stage leaves the pass without a program
    // state; the material is still made.
    ASSERT_TRUE(files.write("half.material",
                            "material half\n{\n  technique t\n  {\n    pass p\n    {\n      shader\n      {\n"
                            "        vertexShader = flat.vert\n      }\n    }\n  }\n}\n"));
    Material* half = Material::createWithFilename(files.file("half.material"));
    ASSERT_NE(half, nullptr);
    ASSERT_NE(half->getTechnique(), nullptr);
    ASSERT_EQ(half->getTechnique()->getPassCount(), 1);
    EXPECT_EQ(half->getTechnique()->getPassByIndex(0)->getGLProgramState(), nullptr);
    EXPECT_TRUE(logs.lines().empty()) << logs.lines().front();
}

}  // namespace
