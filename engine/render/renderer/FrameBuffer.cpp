#include "renderer/FrameBuffer.h"

#include <new>
#include <vector>

#include "renderer/ccGLStateCache.h"

namespace cairn {
namespace experimental {

FrameBuffer* FrameBuffer::_defaultFBO = nullptr;

std::set<FrameBuffer*>& FrameBuffer::frameBuffers() {
    // Never destroyed: frame buffers can still be released from the
    // autorelease pool while statics are torn down at exit.
    static auto* all = new std::set<FrameBuffer*>;
    return *all;
}

FrameBuffer* FrameBuffer::getOrCreateDefaultFBO(const void* glView) {
    if (_defaultFBO) return _defaultFBO;
    auto* result = new (std::nothrow) FrameBuffer();
    if (result && glView) {
        // The window's frame buffer is the one bound when the view is made;
        // the record asks GL only if it does not know it.
        result->_fbo = glstate::current(glstate::kFramebuffer).framebuffer;
        result->autorelease();
        result->_isDefault = true;
    } else {
        CC_SAFE_DELETE(result);
    }
    _defaultFBO = result;
    return result;
}

void FrameBuffer::clearAllFBOs() {
    // A copy, so that a frame buffer released while clearing cannot break
    // the walk.
    const std::vector<FrameBuffer*> all(frameBuffers().begin(), frameBuffers().end());
    for (FrameBuffer* fbo : all) fbo->clearFBO();
}

FrameBuffer::FrameBuffer() { frameBuffers().insert(this); }

FrameBuffer::~FrameBuffer() {
    glstate::deleteFramebuffer(_fbo);
    _fbo = 0;
    frameBuffers().erase(this);
    if (_isDefault && _defaultFBO == this) _defaultFBO = nullptr;
}

void FrameBuffer::applyFBO() {
    _previousFBO = glstate::current(glstate::kFramebuffer).framebuffer;
    glstate::bindFramebuffer(_fbo);
    (void)glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

void FrameBuffer::restoreFBO() { glstate::bindFramebuffer(_previousFBO); }

void FrameBuffer::clearFBO() {
    applyFBO();
    glstate::setClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glstate::setClearDepth(_clearDepth);
    glstate::setClearStencil(_clearStencil);
    glstate::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    restoreFBO();
}

}  // namespace experimental
}  // namespace cairn
