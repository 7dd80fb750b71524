/*
 * Checks what the Configuration singleton reports before and after gatherGPUInfo(), once against a
 * real headless context and otherwise against a fake driver whose extensions text the test picks.
 * A GL table or context has to be in place before the gathering, since that is when the driver is
 * asked. The singleton outlives a test body, so each test ends by destroying it, or its values
 * would reach the next one.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/Configuration.h"
#include "platform/GL.h"
#include "platform/GLSurface.h"

using namespace cairn;

namespace {

// Global because a glGetString replacement is a plain function and has no object to read the text
// from.
const char* g_configurationFakeExtensions = nullptr;

// Names other than the extensions get null, which the vendor check below expects to read back as
// an empty string.
const GLubyte* GL_APIENTRY configurationFakeGetString(GLenum name) {
    if (name == GL_EXTENSIONS) return reinterpret_cast<const GLubyte*>(g_configurationFakeExtensions);
    return nullptr;
}

// Answers glGetString with a chosen extensions text on top of the null
// driver, so the flags can be checked against a known list.
class FakeExtensions {
public:
    // Keeps the pointer, not a copy, so the text must outlive the gathering; the string literals
    // used here do.
    explicit FakeExtensions(const char* extensions) {
        g_configurationFakeExtensions = extensions;
        gl::Table t = gl::nullTable();
        t.GetString = &configurationFakeGetString;
        _previous = gl::install(t);
    }
    // Puts back the table that install() handed over, so fakes must end in the reverse order of
    // their making.
    ~FakeExtensions() { gl::install(_previous); }

private:
    gl::Table _previous;
};

// A real context of its own: the frame's tests do without the renderer's
// harness.
class ConfigurationGL : public ::testing::Test {
protected:
    void SetUp() override {
        _surface = os::GLSurface::createHeadless(64, 64);
        ASSERT_TRUE(_surface) << "headless GL surface could not be created";
    }
    // Runs even when SetUp() failed its assertion; resetting an empty surface pointer does no
    // harm.
    void TearDown() override {
        Configuration::destroyInstance();
        _surface.reset();
    }

    std::unique_ptr<os::GLSurface> _surface;
};

}  // namespace

TEST_F(ConfigurationGL, GathersTheCapabilitiesOfTheRealContext) {
    Configuration* c = Configuration::getInstance();
    ASSERT_NE(c, nullptr);
    // Zero until gathered: getting the instance does not fill in the driver's limits.
    EXPECT_EQ(c->getMaxTextureSize(), 0);
    c->gatherGPUInfo();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    EXPECT_GT(maxSize, 0);
    EXPECT_EQ(c->getMaxTextureSize(), maxSize);
    EXPECT_EQ(c->getValue("gl.max_texture_size").asInt(), maxSize);
    EXPECT_GT(c->getValue("gl.max_texture_units").asInt(), 0);
    EXPECT_FALSE(c->getValue("gl.vendor").asString().empty());
    // rfind() from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(c->getValue("gl.version").asString().rfind("OpenGL ES", 0), 0u);
    EXPECT_TRUE(c->supportsNPOT());
    EXPECT_EQ(c->supportsShareableVAO(), c->checkForGLExtension("GL_OES_vertex_array_object"));
    // The unknown sample query must not leave an error behind for the renderer.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    std::string info = c->getInfo();
    EXPECT_NE(info.find("cairn.version: cairn-3.17\n"), std::string::npos) << info;
    EXPECT_NE(info.find("gl.supports_NPOT: true\n"), std::string::npos) << info;
}

TEST(Configuration, FlagsFollowTheExtensionsText) {
    FakeExtensions fake(
        "GL_OES_compressed_ETC1_RGB8_texture GL_IMG_texture_compression_pvrtc GL_OES_depth24_and_more "
        "GL_EXT_discard_framebuffer");
    Configuration* c = Configuration::getInstance();
    c->gatherGPUInfo();
    EXPECT_TRUE(c->supportsPVRTC());
    EXPECT_FALSE(c->supportsETC());  // decoded in software whatever the driver says
    EXPECT_TRUE(c->getValue("gl.supports_ETC1").asBool());
    EXPECT_TRUE(c->getValue("gl.supports_OES_depth24").asBool());  // a plain substring search
    EXPECT_TRUE(c->getValue("gl.supports_discard_framebuffer").asBool());
    EXPECT_FALSE(c->supportsATITC());
    EXPECT_FALSE(c->supportsBGRA8888());
    // True although the text above names no extension for it.
    EXPECT_TRUE(c->supportsMapBuffer());
    EXPECT_EQ(c->getValue("gl.vendor").asString(), "");
    EXPECT_EQ(c->getMaxSupportPointLightInShader(), 1);
    Configuration::destroyInstance();
}

TEST(Configuration, StoresOnlyItsOwnSettings) {
    Configuration* c = Configuration::getInstance();
    Value sixty(60);
    // Compares addresses: for an unknown key the caller's own default comes back by reference, not
    // a copy.
    EXPECT_EQ(&c->getValue("cairn.fps", sixty), &sixty);
    EXPECT_EQ(c->getValue("cairn.build_type").asString(), "RELEASE");
    EXPECT_TRUE(c->getValue("cairn.compiled_with_gl_state_cache").asBool());
    {
        FakeExtensions fake("GL_OES_depth24");
        c->gatherGPUInfo();
    }
    // The fake is gone by now, yet the gathered values stay with the instance.
    EXPECT_FALSE(c->getValue("gl.supports_NPOT").isNull());
    Configuration::destroyInstance();
    Configuration* fresh = Configuration::getInstance();
    // The new instance has neither the gathered flags nor the extensions text of the old one,
    // while its built-in settings are there again.
    EXPECT_TRUE(fresh->getValue("gl.supports_NPOT").isNull());
    EXPECT_FALSE(fresh->checkForGLExtension("GL_OES_depth24"));
    EXPECT_EQ(fresh->getValue("cairn.version").asString(), "cairn-3.17");
    Configuration::destroyInstance();
}
