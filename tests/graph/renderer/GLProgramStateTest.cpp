// Program states on Mesa: shared states per program, the ETC1 key switch,
// texture units for samplers (and their limit), values applied by the
// uniform's declared type, attribute pointers, clones and auto-bindings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShaderTestSupport.h"
#include "platform/GLRecorder.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "scene2d/Node.h"

using namespace cairn;
using namespace cairn::shadertest;

namespace {

// Checks program states against a live GL context: values, textures and attribute pointers are set
// on a state, apply sends them, and the tests read the result from GL, from recorded calls or from
// pixels. Setting a value does not show in GL until the state is applied. Small shaders are built
// in the tests so that the active uniforms are known exactly. Reference counts show who keeps
// textures, programs and states alive, and the later tests cover cloning, auto-binding handlers
// and programs built from files.
class GLProgramStateTest : public ShaderGLTest {
protected:
    // A 1x1 texture of one colour, owned by the test's pool.
    Texture2D* texture2D(Color4B color) {
        // Four bytes make one RGBA texel. Every texture coordinate then samples the same colour,
        // so a drawn pixel does not depend on its position or on filtering.
        auto* texture = new Texture2D();
        const GLubyte texel[4] = {color.r, color.g, color.b, color.a};
        EXPECT_TRUE(texture->initWithData(texel, 4, Texture2D::PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
        texture->autorelease();
        return texture;
    }

    // The unit a sampler holds in GL, and the 2D texture bound on that unit.
    static std::pair<GLint, GLint> samplerBinding(GLProgram* program, const char* sampler) {
        // Starts at -1, which is no valid unit, so a query that GL rejects cannot pass for unit 0.
        GLint unit = -1;
        glGetUniformiv(program->getProgram(), program->getUniformLocation(sampler), &unit);
        GLint previousUnit = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &previousUnit);
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        // The active unit goes back to what it was, so this look into GL does not disturb later
        // texture calls that rely on it.
        glActiveTexture(static_cast<GLenum>(previousUnit));
        return {unit, bound};
    }
};

// Both attributes are used, since a linker may drop an unused one and the attribute tests count on
// finding two. CC_MVPMatrix makes every program built from this source need the
// model-view-projection uniform too.
const char* const kGLProgramStateTestVert =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "varying vec2 v_uv;\n"
    "void main() { v_uv = a_texCoord; gl_Position = CC_MVPMatrix * a_position; }\n";

// Samplers named in `samplers`, each sampled, so all stay active.
GLProgram* glProgramStateTestSamplers(const std::vector<std::string>& samplers) {
    std::string frag = "varying vec2 v_uv;\n";
    for (const std::string& s : samplers) frag += "uniform sampler2D " + s + ";\n";
    frag += "void main() { gl_FragColor = vec4(0.0)";
    for (const std::string& s : samplers) frag += " + texture2D(" + s + ", v_uv)";
    frag += "; }\n";
    return GLProgram::createWithByteArrays(kGLProgramStateTestVert, frag.c_str());
}

// Asking by name or by program leads to the same cached state. An unknown name or a null program
// gives null and not an empty state, so callers have to check the result.
TEST_F(GLProgramStateTest, SharedStatesComeFromTheCacheOncePerProgram) {
    GLProgramState* first = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getReferenceCount(), 1u) << "the cache holds the only reference";
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR), first);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(first->getGLProgram()), first);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("NoSuchProgram"), nullptr);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(nullptr), nullptr);
    EXPECT_EQ(GLProgramState::create(nullptr), nullptr);

    // A holder keeps its state through the cache's end; the next request
    // builds another one.
    first->retain();
    // The count goes from 2 to 1, as the cache gives up its reference and the test keeps its own.
    // Because the first state is still alive, its address cannot be reused, so the comparison with
    // the second state is meaningful.
    GLProgramStateCache::destroyInstance();
    EXPECT_EQ(first->getReferenceCount(), 1u);
    GLProgramState* second = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->getGLProgram(), first->getGLProgram());
    // Drops the last reference; the first state must not be used after this.
    first->release();
}

TEST_F(GLProgramStateTest, TexturesWithAnAlphaCompanionSwitchToTheETC1Programs) {
    Texture2D* plain = texture2D(Color4B(1, 2, 3, 4));
    // Same pixel as the plain texture, so the alpha companion is the only thing that can change
    // the program chosen.
    Texture2D* withAlpha = texture2D(Color4B(1, 2, 3, 4));
    withAlpha->setAlphaTexture(texture2D(Color4B(9, 9, 9, 9)));
    ASSERT_NE(withAlpha->getAlphaTextureName(), 0u);
    GLProgramCache* programs = GLProgramCache::getInstance();

    // Each row gives the key asked for, the texture passed along and the key whose program must
    // come back. A null texture or one without a companion leaves the key alone, and so does a key
    // that has no ETC1 counterpart, as in the last row.
    const struct {
        const char* key;
        Texture2D* texture;
        const char* expected;
    } cases[] = {
        {"ShaderPositionTextureColor_noMVP", plain, "ShaderPositionTextureColor_noMVP"},
        {"ShaderPositionTextureColor_noMVP", nullptr, "ShaderPositionTextureColor_noMVP"},
        {"ShaderPositionTextureColor_noMVP", withAlpha, "#ShaderETC1ASPositionTextureColor_noMVP"},
        {"ShaderPositionTextureColor", withAlpha, "#ShaderETC1ASPositionTextureColor"},
        {"ShaderUIGrayScale", withAlpha, "#ShaderETC1ASPositionTextureGray_noMVP"},
        {"ShaderPositionTexture", withAlpha, "ShaderPositionTexture"},
    };
    for (const auto& c : cases) {
        GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(c.key, c.texture);
        ASSERT_NE(state, nullptr) << c.key;
        EXPECT_EQ(state->getGLProgram(), programs->getGLProgram(c.expected)) << c.key << " -> " << c.expected;
    }
    // Two sprites with the same ETC1 texture share one state.
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP", withAlpha),
              GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP", withAlpha));
}

// Units go out in the order samplers first receive a texture, not in the order the shader declares
// them: u_b gets 4 and u_a gets 5.
TEST_F(GLProgramStateTest, SamplersGetTextureUnitsFromFourUpAndKeepThem) {
    GLProgram* program = glProgramStateTestSamplers({"u_a", "u_b", "u_c"});
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    Texture2D* red = texture2D(Color4B(255, 0, 0, 255));
    Texture2D* green = texture2D(Color4B(0, 255, 0, 255));
    const unsigned int redRefs = red->getReferenceCount();

    state->setUniformTexture("u_b", red);
    state->setUniformTexture("u_a", green);
    state->setUniformTexture("u_b", green);  // a second texture keeps the unit
    state->setUniformTexture("u_b", red);
    // An unknown name is ignored and uses up no unit, which is why u_c later gets 6 and not 7. The
    // null texture after it is ignored as well, so u_a still shows green.
    state->setUniformTexture("u_missing", red);
    state->setUniformTexture("u_a", nullptr);
    // Red was set, replaced by green and set again, yet the count is up by just one: replacing a
    // texture releases the one held before.
    EXPECT_EQ(red->getReferenceCount(), redRefs + 1) << "the value holds one reference";
    state->apply(Mat4::IDENTITY);

    EXPECT_EQ(samplerBinding(program, "u_b"), std::make_pair(4, static_cast<GLint>(red->getName())));
    EXPECT_EQ(samplerBinding(program, "u_a"), std::make_pair(5, static_cast<GLint>(green->getName())));
    // Never given a texture: unit 0 with texture 0.
    EXPECT_EQ(samplerBinding(program, "u_c"), std::make_pair(0, 0));

    // By location, through the uniform's name.
    state->setUniformTexture(program->getUniformLocation("u_c"), green);
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(samplerBinding(program, "u_c"), std::make_pair(6, static_cast<GLint>(green->getName())));

    // Another program: names bound before keep their units, the first new
    // name starts again at 1.
    GLProgram* other = glProgramStateTestSamplers({"u_b", "u_d"});
    ASSERT_NE(other, nullptr);
    // Values belong to the old program's uniforms and are dropped here, but the table from sampler
    // name to unit survives. That is why u_b finds unit 4 again, although it is now set after u_d.
    state->setGLProgram(other);
    EXPECT_EQ(red->getReferenceCount(), redRefs) << "the old values let their textures go";
    state->setUniformTexture("u_d", red);
    state->setUniformTexture("u_b", green);
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(samplerBinding(other, "u_d"), std::make_pair(1, static_cast<GLint>(red->getName())));
    EXPECT_EQ(samplerBinding(other, "u_b"), std::make_pair(4, static_cast<GLint>(green->getName())));
}

TEST_F(GLProgramStateTest, SamplersBeyondTheCachedUnitsAreRefused) {
    // Units 4 to 15 fit the state cache's 16 records; the 13th sampler does not.
    std::vector<std::string> names;
    // Thirteen samplers, u_s0 to u_s12. The unit is 4 plus the index, so u_s11 gets the last one,
    // 15, and u_s12 would need 16.
    for (int i = 0; i < 13; ++i) names.push_back("u_s" + std::to_string(i));
    GLProgram* program = glProgramStateTestSamplers(names);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    Texture2D* blue = texture2D(Color4B(0, 0, 255, 255));

    // Must exist before the textures are set, because the refusal is logged by the setter and not
    // by apply.
    test::LogCapture capture;
    for (const std::string& name : names) state->setUniformTexture(name, blue);
    EXPECT_TRUE(capture.contains("no texture unit left for sampler \"u_s12\""));
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(samplerBinding(program, "u_s11"), std::make_pair(15, static_cast<GLint>(blue->getName())));
    // The refused sampler keeps GL's initial unit 0, where no texture is bound; the twelve before
    // it work as usual.
    EXPECT_EQ(samplerBinding(program, "u_s12"), std::make_pair(0, 0));
}

// The type declared in the shader decides which GL call is made, not the setter used. A state also
// remembers what it sent, so applying it again costs no GL calls until something changes.
TEST_F(GLProgramStateTest, ValuesAreSentByTheDeclaredTypeAndOnlyWhenChanged) {
    // Every uniform is read in main so that none is dropped by the linker. Reading u_floats[2]
    // keeps that array at three elements, although element 1 is never used.
    const char* frag =
        "uniform vec3 u_vec3;\n"
        "uniform mat3 u_mat3;\n"
        "uniform vec2 u_pairs[2];\n"
        "uniform float u_floats[3];\n"
        "uniform int u_int;\n"
        "uniform mat4 u_mat4;\n"
        "varying vec2 v_uv;\n"
        "void main() { gl_FragColor = vec4(u_vec3 + u_mat3[0], 1.0) + vec4(u_pairs[0] + u_pairs[1], v_uv)\n"
        "  + vec4(u_floats[0] + u_floats[2] + float(u_int)) + u_mat4[3]; }\n";
    GLProgram* program = GLProgram::createWithByteArrays(kGLProgramStateTestVert, frag);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    // An array counts as one uniform, and the built-in CC_MVPMatrix is left out of the count.
    EXPECT_EQ(state->getUniformCount(), 6);
    const GLint vec3Location = program->getUniformLocation("u_vec3");
    const GLint pairsLocation = program->getUniformLocation("u_pairs");

    const Vec2 pairs[2] = {Vec2(1, 2), Vec2(3, 4)};
    const float floats[3] = {0.5f, 0.25f, 0.125f};
    // Four components for a vec3: the fourth is cut off, so GL receives 1, 2, 3.
    state->setUniformVec4("u_vec3", Vec4(1, 2, 3, 4));
    state->setUniformMat4("u_mat3", Mat4::IDENTITY);
    state->setUniformVec2v(pairsLocation, 2, pairs);
    state->setUniformFloatv("u_floats", 3, floats);
    state->setUniformInt("u_int", 7);
    Mat4 translation;
    Mat4::createTranslation(5, 6, 7, &translation);
    state->setUniformMat4("u_mat4", translation);
    // Neither the unknown name nor the unknown location may reach GL; the calls counted below
    // leave no room for them.
    state->setUniformFloat("u_missing", 1.0f);
    state->setUniformFloat(12345, 1.0f);

    gl::Recorder rec(true);
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(rec.texts("glUniform3f"),
              std::vector<std::string>{"glUniform3f(" + std::to_string(vec3Location) + ", 1, 2, 3)"});
    EXPECT_EQ(rec.count("glUniformMatrix3fv"), 0u) << "a Mat4 on a mat3 sends nothing";
    EXPECT_EQ(rec.count("glUniform2fv"), 1u);
    EXPECT_EQ(rec.count("glUniform1fv"), 1u);
    EXPECT_EQ(rec.count("glUniform1i"), 1u);
    EXPECT_EQ(rec.count("glUniformMatrix4fv"), 2u) << "u_mat4 and CC_MVPMatrix";

    GLfloat held[4] = {};
    // The array was sent with one call, so its second element is read back to show that both pairs
    // arrived. It also shows that recorded calls still take effect in GL.
    glGetUniformfv(program->getProgram(), glGetUniformLocation(program->getProgram(), "u_pairs[1]"), held);
    EXPECT_EQ(held[0], 3.0f);
    EXPECT_EQ(held[1], 4.0f);

    // Applying the unchanged state again reaches GL with nothing at all.
    rec.clear();
    state->apply(Mat4::IDENTITY);
    // The message is evaluated only if the check fails, so taking the first text never touches an
    // empty list.
    EXPECT_TRUE(rec.calls().empty()) << rec.allTexts().size() << " calls, first: " << rec.allTexts()[0];

    // A changed value (or a changed model-view) is sent, nothing else.
    state->setUniformVec3(vec3Location, Vec3(1, 2, 4));
    // Only z differs, 4 in place of 3, but a vec3 is sent whole. The total of one call shows that
    // the matrices, the arrays and the integer were all left alone.
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(rec.texts("glUniform3f"),
              std::vector<std::string>{"glUniform3f(" + std::to_string(vec3Location) + ", 1, 2, 4)"});
    EXPECT_EQ(rec.calls().size(), 1u);
}

TEST_F(GLProgramStateTest, AttributePointersAndTheirEnableFlags) {
    GLProgram* program = glProgramStateTestSamplers({"u_a"});
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    EXPECT_EQ(state->getVertexAttribCount(), 2);
    EXPECT_EQ(state->getVertexAttribsFlags(), 0u);

    // The state keeps just the address given to it and hands it to GL later, so the arrays must
    // live at least until the last applyAttributes.
    static GLfloat positions[8] = {};
    static GLfloat uvs[8] = {};
    state->setVertexAttribPointer("a_color", 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, positions);
    EXPECT_EQ(state->getVertexAttribsFlags(), 0u) << "the program has no a_color";

    gl::Recorder rec(true);
    state->applyAttributes(true);
    EXPECT_TRUE(rec.calls().empty()) << "no flags: nothing at all";

    state->setVertexAttribPointer("a_position", 2, GL_FLOAT, GL_FALSE, 0, positions);
    // Each attribute set adds one bit: a_position is bit 0, and a_texCoord is bit 2, so both
    // together give 1 + 4 = 5. An attribute the program lacks adds none.
    EXPECT_EQ(state->getVertexAttribsFlags(), 0x1u);
    state->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, GL_FALSE, 0, uvs);
    EXPECT_EQ(state->getVertexAttribsFlags(), 0x5u);

    rec.clear();
    // With false only the pointers are sent, and enabling the arrays is left to the caller. With
    // true the two enable calls come on top.
    state->applyAttributes(false);
    EXPECT_EQ(rec.count("glEnableVertexAttribArray"), 0u);
    EXPECT_EQ(rec.count("glVertexAttribPointer"), 2u);
    rec.clear();
    state->applyAttributes(true);
    EXPECT_EQ(rec.count("glEnableVertexAttribArray"), 2u);
    EXPECT_EQ(rec.count("glVertexAttribPointer"), 2u);
}

// The texture a state holds is what a quad drawn with it shows.
TEST_F(GLProgramStateTest, QuadDrawnThroughAStateSamplesItsTexture) {
    const char* frag =
        "precision lowp float; uniform sampler2D u_tex; uniform vec4 u_tint; varying vec2 v_uv;\n"
        "void main() { gl_FragColor = texture2D(u_tex, v_uv) * u_tint; }\n";
    GLProgram* program = GLProgram::createWithByteArrays(kGLProgramStateTestVert, frag);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    state->setUniformTexture("u_tex", texture2D(Color4B(200, 100, 50, 255)));
    state->setUniformVec4("u_tint", Vec4(1.0f, 0.5f, 1.0f, 1.0f));
    const GLfloat positions[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    const GLfloat uvs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    // With a buffer bound, GL would read the pointers below as offsets into that buffer and not as
    // addresses of the arrays.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    state->setVertexAttribPointer("a_position", 2, GL_FLOAT, GL_FALSE, 0, const_cast<GLfloat*>(positions));
    state->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, GL_FALSE, 0, const_cast<GLfloat*>(uvs));
    state->apply(Mat4::IDENTITY);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The texel times the tint: 200 x 1 = 200, 100 x 0.5 = 50, 50 x 1 = 50 and 255 x 1 = 255. The
    // strip fills the whole view, so any pixel would do.
    EXPECT_TRUE(pixelNear(readAll(), 20, 40, Color4B(200, 50, 50, 255)));
}

// Records each offer as "uniform=binding" and answers with a fixed yes or no, which decides
// whether the next handler is asked. Creating one is enough for it to be asked; the test makes no
// registering call.
class GLProgramStateTestHandler : public GLProgramState::AutoBindingHandler {
public:
    explicit GLProgramStateTestHandler(bool takes) : _takes(takes) {}
    bool handleAutoBinding(GLProgramState* state, Ref* node, const std::string& uniformName,
                           const std::string& autoBinding) override {
        seen.push_back(uniformName + "=" + autoBinding);
        lastState = state;
        lastNode = node;
        return _takes;
    }
    std::vector<std::string> seen;
    GLProgramState* lastState = nullptr;
    Ref* lastNode = nullptr;

private:
    bool _takes;
};

TEST_F(GLProgramStateTest, ClonesCopyValuesAndBindingsButNotTheNode) {
    const char* frag =
        "precision lowp float; uniform sampler2D u_tex; uniform vec4 u_tint; varying vec2 v_uv;\n"
        "void main() { gl_FragColor = texture2D(u_tex, v_uv) * u_tint; }\n";
    GLProgram* program = GLProgram::createWithByteArrays(kGLProgramStateTestVert, frag);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    Texture2D* texture = texture2D(Color4B(1, 2, 3, 4));
    state->setUniformTexture("u_tex", texture);
    state->setUniformVec4("u_tint", Vec4(1, 1, 1, 1));
    Node* node = Node::create();

    // Handlers are asked in the order they were made. The first declines, so the second is asked;
    // it accepts, so the third never hears of the binding.
    GLProgramStateTestHandler first(false);
    GLProgramStateTestHandler second(true);
    GLProgramStateTestHandler never(true);
    // Without a node the binding is only stored.
    state->setParameterAutoBinding("u_tint", "NODE_COLOR");
    EXPECT_TRUE(first.seen.empty());
    state->setNodeBinding(node);
    EXPECT_EQ(first.seen, std::vector<std::string>{"u_tint=NODE_COLOR"});
    EXPECT_EQ(second.seen, std::vector<std::string>{"u_tint=NODE_COLOR"});
    EXPECT_TRUE(never.seen.empty()) << "the first handler that takes it stops the walk";
    EXPECT_EQ(second.lastNode, node);

    // Counted just before cloning, so the differences below belong to the clone alone: one more
    // reference to the texture and one to the program.
    const unsigned int textureRefs = texture->getReferenceCount();
    const unsigned int programRefs = program->getReferenceCount();
    GLProgramState* copy = state->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getNodeBinding(), nullptr);
    EXPECT_EQ(copy->getGLProgram(), program);
    EXPECT_EQ(texture->getReferenceCount(), textureRefs + 1);
    EXPECT_EQ(program->getReferenceCount(), programRefs + 1);

    // The clone's values are its own.
    copy->setUniformVec4("u_tint", Vec4(0, 0, 0, 0));
    // Both states share one GL program, so the uniform in GL shows whichever state was applied
    // last. The original is applied after the clone was changed, and a tint of 1 shows that the
    // clone's zero did not leak into it.
    state->apply(Mat4::IDENTITY);
    GLfloat tint[4] = {};
    glGetUniformfv(program->getProgram(), program->getUniformLocation("u_tint"), tint);
    EXPECT_EQ(tint[0], 1.0f);

    // Binding a node to the clone offers its auto-bindings again.
    second.seen.clear();
    copy->setNodeBinding(node);
    EXPECT_EQ(second.seen, std::vector<std::string>{"u_tint=NODE_COLOR"});
    EXPECT_EQ(second.lastState, copy);
}

// The program is cached under both paths and the defines, joined by "+", while each call returns a
// fresh state around it. Changing a uniform on one state therefore leaves the other's values
// alone.
TEST_F(GLProgramStateTest, StatesFromShaderFilesBuildTheProgramOnce) {
    test::TempDir dir;
    ASSERT_TRUE(dir.write("tint.vsh", kGLProgramStateTestVert));
    // The only main sits inside the HALF block, so one pair of files serves both the case that
    // links and the case that fails.
    ASSERT_TRUE(dir.write("tint.fsh",
                          "precision lowp float; uniform vec4 u_tint;\n"
                          "#ifdef HALF\nvoid main() { gl_FragColor = u_tint * 0.5; }\n#endif\n"));
    const std::string vert = dir.file("tint.vsh");
    const std::string frag = dir.file("tint.fsh");

    GLProgramState* a = GLProgramState::getOrCreateWithShaders(vert, frag, "HALF");
    GLProgramState* b = GLProgramState::getOrCreateWithShaders(vert, frag, "HALF");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b) << "each call makes a state of its own";
    EXPECT_EQ(a->getGLProgram(), b->getGLProgram());
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram(vert + "+" + frag + "+HALF"), a->getGLProgram());

    // Without the define the fragment stage has no main: no state, no entry.
    test::LogCapture capture;
    // A failed build must not be cached either, or a later request with the same key would be
    // given a broken program.
    EXPECT_EQ(GLProgramState::getOrCreateWithShaders(vert, frag, ""), nullptr);
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram(vert + "+" + frag + "+"), nullptr);
}

}  // namespace
