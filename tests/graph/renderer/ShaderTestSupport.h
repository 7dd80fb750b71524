#pragma once
// Helpers of the program and program-state tests: a GL fixture whose
// Director matrices are identity (so positions are clip coordinates), raw
// 1x1 textures, and a full-surface quad drawn with the standard attributes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "base/AutoreleasePool.h"
#include "base/Types.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "platform/GL.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {
namespace shadertest {

class ShaderGLTest : public test::GLTest {
protected:
    void SetUp() override {
        // Other tests may leave the shared caches behind with programs of a
        // context that is gone; drop them while no context is current.
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        test::GLTest::SetUp();
        _pool = std::make_unique<AutoreleasePool>("shader test");
        Configuration::getInstance()->gatherGPUInfo();
        RenderState::finalize();
        RenderState::initialize();
        glstate::invalidateStateCache();
        Director* director = Director::getInstance();
        director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
        director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        _pool.reset();
        for (GLuint texture : _textures) glstate::deleteTexture(texture);
        _textures.clear();
        RenderState::finalize();
        test::GLTest::TearDown();
    }

    // A 1x1 RGBA texture of one colour.
    GLuint texture(Color4B color) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glstate::bindTexture2D(name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        const GLubyte texel[4] = {color.r, color.g, color.b, color.a};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        _textures.push_back(name);
        return name;
    }

    struct Vertex {
        GLfloat x, y;
        GLubyte r, g, b, a;
        GLfloat u, v;
    };

    // Covers the whole surface; the program must already be in use with its
    // uniforms set.
    void drawQuad(Color4B color) {
        const Vertex quad[4] = {
            {-1, -1, color.r, color.g, color.b, color.a, 0, 0},
            {1, -1, color.r, color.g, color.b, color.a, 1, 0},
            {-1, 1, color.r, color.g, color.b, color.a, 0, 1},
            {1, 1, color.r, color.g, color.b, color.a, 1, 1},
        };
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glstate::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), &quad[0].x);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), &quad[0].r);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), &quad[0].u);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    // Pixel at (x, y) from the top-left, compared per channel within `tolerance`.
    static ::testing::AssertionResult pixelNear(const test::Pixels& pixels, int x, int y, Color4B expected,
                                                int tolerance = 2) {
        const uint8_t* p = pixels.at(x, y);
        const int want[4] = {expected.r, expected.g, expected.b, expected.a};
        for (int i = 0; i < 4; ++i) {
            if (std::abs(static_cast<int>(p[i]) - want[i]) > tolerance)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << pixels.hex(x, y) << ", expected " << want[0] << ","
                       << want[1] << "," << want[2] << "," << want[3];
        }
        return ::testing::AssertionSuccess();
    }

    std::vector<GLuint> _textures;
    // Drained before the context goes, so programs delete their GL objects
    // while it is still there.
    std::unique_ptr<AutoreleasePool> _pool;
};

}  // namespace shadertest
}  // namespace cairn
