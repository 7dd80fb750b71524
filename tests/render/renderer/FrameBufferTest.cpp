// The default frame buffer: created once per view, cleared without
// disturbing the caller's binding, and made again after it is destroyed.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/AutoreleasePool.h"
#include "platform/GLRecorder.h"
#include "renderer/FrameBuffer.h"
#include "renderer/ccGLStateCache.h"

using namespace cairn;
using experimental::FrameBuffer;

namespace {

class FrameBufferTest : public test::GLTest {
protected:
    // Only the view pointer's null test matters to the frame buffer.
    const void* someView() const { return &_viewStandIn; }
    int _viewStandIn = 0;
};

GLint frameBufferTestBinding() {
    GLint fbo = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    return fbo;
}

TEST_F(FrameBufferTest, DefaultIsCreatedOnceAViewExistsAndAfterItIsGone) {
    AutoreleasePool pool;
    EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(nullptr), nullptr);

    FrameBuffer* fbo = nullptr;
    glstate::forgetStateRecords();
    {
        // The record does not know the binding: GL is asked, once.
        gl::Recorder rec(true);
        fbo = FrameBuffer::getOrCreateDefaultFBO(someView());
        ASSERT_NE(fbo, nullptr);
        EXPECT_EQ(FrameBuffer::getOrCreateDefaultFBO(someView()), fbo);
        EXPECT_EQ(rec.count("glGetIntegerv"), 1u);
    }
    EXPECT_TRUE(fbo->isDefaultFBO());
    EXPECT_EQ(fbo->getFBO(), 0u);

    fbo->retain();
    pool.clear();
    fbo->release();
    FrameBuffer* again = nullptr;
    {
        // Now it knows, and the driver is not asked.
        gl::Recorder rec(true);
        again = FrameBuffer::getOrCreateDefaultFBO(someView());
        EXPECT_EQ(rec.count("glGetIntegerv"), 0u);
    }
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isDefaultFBO());
    again->retain();
    pool.clear();
    again->release();
}

TEST_F(FrameBufferTest, ClearingLeavesTheBindingAsItWas) {
    AutoreleasePool pool;
    FrameBuffer* fbo = FrameBuffer::getOrCreateDefaultFBO(someView());
    ASSERT_NE(fbo, nullptr);
    fbo->retain();
    fbo->setClearColor(Color4F(0, 0, 1, 1));
    fbo->setClearDepth(0.5f);
    fbo->setClearStencil(3);

    // An offscreen framebuffer is bound while the default one is cleared.
    GLuint offscreen = 0, color = 0;
    glGenFramebuffers(1, &offscreen);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 4, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    // Bound behind the record, as a script's gl row does, which makes it
    // forget.
    glstate::forgetStateRecords();

    FrameBuffer::clearAllFBOs();
    EXPECT_EQ(frameBufferTestBinding(), static_cast<GLint>(offscreen));

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(readAll().hex(5, 5), "0,0,255,255");
    GLfloat depth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_FLOAT_EQ(depth, 0.5f);

    glDeleteFramebuffers(1, &offscreen);
    glDeleteRenderbuffers(1, &color);
    pool.clear();
    fbo->release();
}

}  // namespace
