/*
 * Issues the GL calls for clearing a frame and switching the 2D depth test.
 */
#include "renderer/Renderer.h"

#include "platform/GL.h"

namespace cairn {

Renderer::Renderer() {}

Renderer::~Renderer() {}

void Renderer::initGLView() { _glViewAssigned = true; }

void Renderer::clear() {
    // glClear obeys the depth mask, so depth writes must be on here; they are off again when the
    // method returns.
    glDepthMask(GL_TRUE);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
}

void Renderer::setDepthTest(bool enable) {
    if (enable) {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    _isDepthTestFor2D = enable;
}

// No command type exists yet, so nothing can have been queued.
void Renderer::render() {}

}  // namespace cairn
