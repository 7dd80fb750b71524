#pragma once
// Fixtures shared by the texture, texture-cache and atlas tests: a GL
// context with the Director and the GPU configuration in place, read-back
// of a texture's pixels, and a program that draws textured, coloured quads
// given in clip coordinates.
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/AutoreleasePool.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "platform/GL.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/Texture2D.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {
namespace texturetest {

class TextureGLTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        glstate::invalidateStateCache();
        director = Director::getInstance();
        Configuration::getInstance()->gatherGPUInfo();
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    }
    void TearDown() override {
        PoolManager::getInstance()->getCurrentPool()->clear();
        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::AUTO);
        // Every upload asks the program cache for a program; those belong
        // to this test's context.
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        glstate::invalidateStateCache();
        test::GLTest::TearDown();
    }

    // One frame of the Director's scheduler.
    void frame() { director->getScheduler()->update(1.0f / 60.0f); }

    Director* director = nullptr;
};

// The texture's level 0 as RGBA bytes, rows from the bottom (GL order).
inline std::vector<unsigned char> readTexture(GLuint name, int width, int height) {
    GLuint fbo = 0;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    } else {
        ADD_FAILURE() << "texture " << name << " cannot be read back";
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &fbo);
    return pixels;
}

// Vertex colour times the texture sample; positions are clip coordinates.
inline GLuint texturedQuadProgram() {
    const char* vs =
        "attribute vec4 a_position; attribute vec4 a_color; attribute vec2 a_texCoord;\n"
        "varying vec4 v_color; varying vec2 v_uv;\n"
        "void main() { gl_Position = a_position; v_color = a_color; v_uv = a_texCoord; }\n";
    const char* fs =
        "precision mediump float; varying vec4 v_color; varying vec2 v_uv; uniform sampler2D u_texture;\n"
        "void main() { gl_FragColor = v_color * texture2D(u_texture, v_uv); }\n";
    return test::linkProgram(vs, fs, {"a_position", "a_color", "a_texCoord"});
}

// RGBA pixels of one colour, written as a PNG.
inline std::string writeSolidPng(const std::string& path, int width, int height, const unsigned char rgba[4]) {
    test::Pixels p;
    p.width = width;
    p.height = height;
    p.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < p.rgba.size(); i += 4)
        for (int c = 0; c < 4; ++c) p.rgba[i + c] = rgba[c];
    EXPECT_TRUE(test::writePng(path, p)) << path;
    return path;
}

// A table that answers every glGetError with GL_OUT_OF_MEMORY on top of the
// current one: every upload fails.
struct FailingUploads {
    FailingUploads() {
        gl::Table t = gl::g_table;
        t.GetError = []() -> GLenum { return GL_OUT_OF_MEMORY; };
        previous = gl::install(t);
    }
    ~FailingUploads() { gl::install(previous); }
    gl::Table previous;
};

// A GPU whose largest texture is 64 pixels a side, on top of the current
// table, while it lives: the images the readers take are all smaller than
// a real GPU's limit.
struct SmallTextureLimit {
    SmallTextureLimit() {
        state = gl::g_stateTable;
        s_inner = state.GetIntegerv;
        state.GetIntegerv = [](GLenum name, GLint* value) {
            if (name == GL_MAX_TEXTURE_SIZE)
                *value = 64;
            else
                s_inner(name, value);
        };
        previous = gl::install(gl::withStateEntries(gl::g_table, &state));
        Configuration::getInstance()->gatherGPUInfo();
    }
    ~SmallTextureLimit() {
        gl::install(previous);
        Configuration::getInstance()->gatherGPUInfo();
    }
    gl::StateTable state;
    gl::Table previous;
    static inline decltype(gl::StateTable::GetIntegerv) s_inner = nullptr;
};

}  // namespace texturetest
}  // namespace cairn
