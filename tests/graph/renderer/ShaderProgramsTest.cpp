// The built-in programs: every key builds on Mesa, a few of them draw the
// pixels their description promises, the lit programs follow the light
// counts, and the cache keeps its references straight.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "ShaderTestSupport.h"
#include "scene2d/EventDispatcher.h"
#include "renderer/ccShaders.h"

using namespace cairn;
using namespace cairn::shadertest;

namespace {

class ShaderProgramsTest : public ShaderGLTest {};

TEST_F(ShaderProgramsTest, EveryBuiltInProgramBuildsUnderItsKey) {
    test::LogCapture capture;
    GLProgramCache* cache = GLProgramCache::getInstance();
    ASSERT_NE(cache, nullptr);
    std::set<GLuint> names;
    for (int type = 0; type < GLProgramCache::kShaderType_MAX; ++type) {
        const char* key = GLProgramCache::getBuiltInKey(type);
        ASSERT_NE(key, nullptr) << type;
        GLProgram* program = cache->getGLProgram(key);
        ASSERT_NE(program, nullptr) << key;
        EXPECT_NE(program->getProgram(), 0u) << key;
        names.insert(program->getProgram());
    }
    EXPECT_EQ(names.size(), 37u);
    EXPECT_FALSE(capture.contains("GLProgram")) << "a built-in program logged a failure";

    EXPECT_EQ(GLProgramCache::getBuiltInKey(GLProgramCache::kShaderType_MAX), nullptr);
    EXPECT_NE(cache->getGLProgram("ShaderPositionTextureColorAlphaTest_NoMV"), nullptr);
    EXPECT_EQ(cache->getGLProgram("ShaderPositionTextureColorAlphaTest_noMVP"), nullptr);
    EXPECT_NE(cache->getGLProgram("#ShaderETC1ASPositionTextureGray"), nullptr);

    // The keys the drawing classes use see the names their sources declare.
    GLProgram* uColor = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    EXPECT_GE(uColor->getUniformLocation("u_color"), 0);
    GLProgram* lines = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR);
    EXPECT_NE(lines->getVertexAttrib("a_texcoord"), nullptr);
    GLProgram* alphaTest = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV);
    EXPECT_GE(alphaTest->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE), 0);
    EXPECT_EQ(alphaTest->getUniform(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE), nullptr);
}

struct ShaderPixelCase {
    const char* key;
    Color4B texture0;
    Color4B texture1;
    Color4B vertex;
    float alphaThreshold;  // below 0: not set
    Color4B expected;
};

TEST_F(ShaderProgramsTest, QuadsDrawTheDescribedColours) {
    const ShaderPixelCase cases[] = {
        // Vertex colour times texture, with and without the model-view part.
        {"ShaderPositionTextureColor_noMVP",
         {200, 100, 50, 255},
         {0, 0, 0, 0},
         {255, 128, 255, 255},
         -1,
         {200, 50, 50, 255}},
        {"ShaderPositionTextureColor", {200, 100, 50, 255}, {0, 0, 0, 0}, {255, 255, 0, 255}, -1, {200, 100, 0, 255}},
        {"ShaderPositionColor_noMVP", {0, 0, 0, 0}, {0, 0, 0, 0}, {10, 20, 30, 255}, -1, {10, 20, 30, 255}},
        // Grey: white vertices give the luminance of the texture ...
        {"ShaderGreyShader", {200, 100, 50, 255}, {0, 0, 0, 0}, {255, 255, 255, 255}, -1, {124, 124, 124, 255}},
        // ... a vertex colour without red gives the flat grey 0.3, times alpha.
        {"ShaderGreyShader", {200, 100, 50, 255}, {0, 0, 0, 0}, {0, 255, 255, 255}, -1, {77, 77, 77, 255}},
        {"ShaderGreyShader", {200, 100, 50, 255}, {0, 0, 0, 0}, {0, 255, 255, 128}, -1, {38, 38, 38, 128}},
        // Dark: 75 % of the texture; the vertex colour and opacity do not count.
        {"ShaderDarkShader", {200, 100, 40, 255}, {0, 0, 0, 0}, {255, 255, 255, 128}, -1, {150, 75, 30, 255}},
        {"ShaderDarkShader", {200, 100, 40, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}, -1, {150, 75, 30, 255}},
        // The widget grey look.
        {"ShaderUIGrayScale", {200, 100, 50, 255}, {0, 0, 0, 0}, {255, 255, 255, 255}, -1, {117, 117, 117, 255}},
        // Alpha from the red channel of the companion texture, premultiplied.
        {"#ShaderETC1ASPositionTextureColor_noMVP",
         {200, 100, 50, 7},
         {128, 0, 0, 0},
         {255, 255, 255, 255},
         -1,
         {100, 50, 25, 128}},
        // Alpha test: at or below the threshold nothing is drawn.
        {"ShaderPositionTextureColorAlphaTest_NoMV",
         {200, 100, 50, 100},
         {0, 0, 0, 0},
         {255, 255, 255, 255},
         0.5f,
         {0, 0, 0, 0}},
        {"ShaderPositionTextureColorAlphaTest_NoMV",
         {200, 100, 50, 200},
         {0, 0, 0, 0},
         {255, 255, 255, 255},
         0.5f,
         {200, 100, 50, 200}},
    };

    GLProgramCache* cache = GLProgramCache::getInstance();
    for (const ShaderPixelCase& c : cases) {
        SCOPED_TRACE(c.key);
        glClear(GL_COLOR_BUFFER_BIT);
        GLProgram* program = cache->getGLProgram(c.key);
        ASSERT_NE(program, nullptr);
        const GLuint unit0 = texture(c.texture0);
        const GLuint unit1 = texture(c.texture1);
        glstate::bindTexture2DN(0, unit0);
        glstate::bindTexture2DN(1, unit1);
        program->use();
        program->setUniformsForBuiltins(Mat4::IDENTITY);
        if (c.alphaThreshold >= 0)
            program->setUniformLocationWith1f(program->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE),
                                              c.alphaThreshold);
        drawQuad(c.vertex);
        const test::Pixels pixels = readAll();
        EXPECT_TRUE(pixelNear(pixels, 32, 32, c.expected));
    }
}

TEST_F(ShaderProgramsTest, RadialGradientBlendsFromExpandToRadius) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_LAYER_RADIAL_GRADIENT);
    ASSERT_NE(program, nullptr);
    program->use();
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    program->setUniformLocationWith4f(program->getUniformLocation("u_startColor"), 1, 0, 0, 1);
    program->setUniformLocationWith4f(program->getUniformLocation("u_endColor"), 0, 0, 1, 1);
    program->setUniformLocationWith2f(program->getUniformLocation("u_center"), 0, 0);
    program->setUniformLocationWith1f(program->getUniformLocation("u_radius"), 1.0f);
    program->setUniformLocationWith1f(program->getUniformLocation("u_expand"), 0.5f);
    drawQuad(Color4B(255, 255, 255, 255));
    const test::Pixels pixels = readAll();

    // Positions are clip coordinates: pixel i has its centre at (i + 0.5) / 32 - 1.
    auto expectedAt = [](int x, int y) {
        const float px = (x + 0.5f) / 32.0f - 1.0f;
        const float py = 1.0f - (y + 0.5f) / 32.0f;
        const float d = std::sqrt(px * px + py * py);
        if (d > 1.0f) return Color4B(0, 0, 0, 0);
        if (d <= 0.5f) return Color4B(255, 0, 0, 255);
        const float f = (d - 0.5f) / 0.5f;
        return Color4B(static_cast<GLubyte>(std::lround(255 * (1 - f))), 0, static_cast<GLubyte>(std::lround(255 * f)),
                       255);
    };
    const int probes[][2] = {{32, 32}, {40, 32}, {52, 32}, {56, 32}, {32, 58}, {44, 44}, {0, 0}, {63, 63}, {2, 32}};
    for (const auto& probe : probes)
        EXPECT_TRUE(pixelNear(pixels, probe[0], probe[1], expectedAt(probe[0], probe[1]), 3));
}

// The lit sources with light counts of our choosing: an array exists only
// when its count is above zero.
TEST_F(ShaderProgramsTest, LightCountsDecideTheLightUniforms) {
    auto build = [](int directional, int point, int spot, bool normalMapping) {
        std::string prefix = "\n#define MAX_DIRECTIONAL_LIGHT_NUM " + std::to_string(directional) +
                             " \n\n#define MAX_POINT_LIGHT_NUM " + std::to_string(point) +
                             " \n\n#define MAX_SPOT_LIGHT_NUM " + std::to_string(spot) + " \n";
        if (normalMapping) prefix += "\n#define USE_NORMAL_MAPPING 1 \n";
        const std::string vert = prefix + shaders::skinPositionNormalTexture3DVert;
        const std::string frag = prefix + shaders::colorNormalTexture3DFrag;
        return GLProgram::createWithByteArrays(vert.c_str(), frag.c_str());
    };

    GLProgram* noPoint = build(1, 0, 1, false);
    ASSERT_NE(noPoint, nullptr);
    EXPECT_EQ(noPoint->getUniform("u_PointLightSourcePosition"), nullptr);
    EXPECT_EQ(noPoint->getUniform("u_PointLightSourceColor"), nullptr);
    EXPECT_NE(noPoint->getUniform("u_SpotLightSourceColor"), nullptr);
    EXPECT_NE(noPoint->getUniform("u_DirLightSourceDirection"), nullptr);
    EXPECT_NE(noPoint->getUniform("u_matrixPalette"), nullptr);
    EXPECT_EQ(noPoint->getUniform("u_matrixPalette")->size, 180);

    GLProgram* several = build(2, 3, 2, true);
    ASSERT_NE(several, nullptr);
    ASSERT_NE(several->getUniform("u_PointLightSourceColor"), nullptr);
    EXPECT_EQ(several->getUniform("u_PointLightSourceColor")->size, 3);
    EXPECT_NE(several->getUniform("u_normalTex"), nullptr);
    EXPECT_NE(several->getVertexAttrib("a_tangent"), nullptr);

    // No light at all: the plain texture times colour, no light uniform.
    GLProgram* unlit = build(0, 0, 0, false);
    ASSERT_NE(unlit, nullptr);
    EXPECT_EQ(unlit->getUniform("u_AmbientLightSourceColor"), nullptr);
    EXPECT_NE(unlit->getUniform("u_color"), nullptr);
}

TEST_F(ShaderProgramsTest, ReloadingRelativeToLightsRebuildsOnlyTheLitPrograms) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    std::map<int, GLProgram*> objects;
    std::map<int, GLuint> names;
    for (int type = 0; type < GLProgramCache::kShaderType_MAX; ++type) {
        objects[type] = cache->getGLProgram(GLProgramCache::getBuiltInKey(type));
        names[type] = objects[type]->getProgram();
    }

    // Reached through the event the configuration loader may send.
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    const bool wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true);
    dispatcher->dispatchCustomEvent("config_file_loaded");

    for (int type = 0; type < GLProgramCache::kShaderType_MAX; ++type) {
        GLProgram* program = cache->getGLProgram(GLProgramCache::getBuiltInKey(type));
        EXPECT_EQ(program, objects[type]) << "the object stays the same";
        const bool lit = type >= GLProgramCache::kShaderType_3DPositionNormal &&
                         type <= GLProgramCache::kShaderType_3DSkinPositionBumpedNormalTex;
        EXPECT_NE(program->getProgram(), 0u);
        EXPECT_EQ(program->getProgram() != names[type], lit) << GLProgramCache::getBuiltInKey(type);
    }

    // A full reload rebuilds every one of them in place.
    cache->reloadDefaultGLPrograms();
    for (int type = 0; type < GLProgramCache::kShaderType_MAX; ++type)
        EXPECT_NE(objects[type]->getProgram(), names[type]) << GLProgramCache::getBuiltInKey(type);

    // A destroyed cache is out of reach of the event.
    GLProgramCache::destroyInstance();
    dispatcher->dispatchCustomEvent("config_file_loaded");
    dispatcher->setEnabled(wasEnabled);
}

// The shared cache builds a built-in on its first lookup: one asked for
// while another program is bound leaves that one bound, and a key that is
// replaced or emptied before its first lookup behaves as a built one would.
TEST_F(ShaderProgramsTest, BuiltInsBuildOnFirstLookupAsTheStartWould) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* bound = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR);
    ASSERT_NE(bound, nullptr);
    bound->use();
    GLProgram* later = cache->getGLProgram("ShaderLabelDFGlow");
    ASSERT_NE(later, nullptr);
    EXPECT_NE(later->getProgram(), 0u);
    EXPECT_EQ(cache->getGLProgram("ShaderLabelDFGlow"), later);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), bound->getProgram());
    // The state cache agrees: using the later program binds it.
    later->use();
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), later->getProgram());

    auto* mine = new GLProgram();
    cache->addGLProgram(mine, "ShaderLabelOutline");
    EXPECT_EQ(cache->getGLProgram("ShaderLabelOutline"), mine);
    EXPECT_EQ(mine->getReferenceCount(), 2u);
    mine->release();
    cache->addGLProgram(nullptr, "Shader3DSkybox");
    EXPECT_EQ(cache->getGLProgram("Shader3DSkybox"), nullptr);
    // Loading the defaults keeps both, and builds the rest.
    cache->loadDefaultGLPrograms();
    EXPECT_EQ(cache->getGLProgram("ShaderLabelOutline"), mine);
    EXPECT_EQ(cache->getGLProgram("Shader3DSkybox"), nullptr);
    EXPECT_NE(cache->getGLProgram("Shader3DTerrain"), nullptr);
}

TEST_F(ShaderProgramsTest, AddingProgramsKeepsOneReferenceEach) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* builtIn = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR);
    const unsigned int builtInRefs = builtIn->getReferenceCount();

    // Loading again keeps every key's first program.
    cache->loadDefaultGLPrograms();
    EXPECT_EQ(cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR), builtIn);
    EXPECT_EQ(builtIn->getReferenceCount(), builtInRefs);

    cache->addGLProgram(builtIn, GLProgram::SHADER_NAME_POSITION_COLOR);
    EXPECT_EQ(builtIn->getReferenceCount(), builtInRefs);

    // Another program under the key releases the old one exactly once.
    builtIn->retain();
    auto* replacement = new GLProgram();
    cache->addGLProgram(replacement, GLProgram::SHADER_NAME_POSITION_COLOR);
    EXPECT_EQ(builtIn->getReferenceCount(), builtInRefs);
    EXPECT_EQ(replacement->getReferenceCount(), 2u);
    builtIn->release();

    // Null under a present key leaves the key empty; under a new key nothing.
    cache->addGLProgram(nullptr, GLProgram::SHADER_NAME_POSITION_COLOR);
    EXPECT_EQ(cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR), nullptr);
    EXPECT_EQ(replacement->getReferenceCount(), 1u);
    replacement->release();
    cache->addGLProgram(nullptr, "nothing here");
    EXPECT_EQ(cache->getGLProgram("nothing here"), nullptr);

    // An own cache starts empty.
    GLProgramCache own;
    EXPECT_EQ(own.getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR), nullptr);
}

}  // namespace
