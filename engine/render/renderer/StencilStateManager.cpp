/*
 * Turns the stencil buffer into nested clip regions by changing GL state around draws issued
 * elsewhere. onBeforeVisit claims and prepares a bit, the clip shape is drawn, onAfterDrawStencil
 * switches from writing to testing, the children are drawn, and onAfterVisit puts the state back.
 * The layer counter is shared by all managers while masks and saved state belong to one, so each
 * opening call needs its closing call, innermost layer first.
 */
#include "renderer/StencilStateManager.h"

#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/RenderHost.h"
#include "renderer/Renderer.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

GLint StencilStateManager::s_layer = -1;

StencilStateManager::StencilStateManager() = default;

void StencilStateManager::drawFullScreenQuadClearStencil() {
    RenderHost* host = RenderHost::get();
    MatrixStacks* stacks = RenderHost::matrixStacks();
    if (stacks) {
        // With identity matrices the corners at -1 and 1 are already clip-space coordinates, so
        // the quad covers the whole viewport.
        stacks->modelView.push(Mat4::IDENTITY);
        stacks->projection().push(Mat4::IDENTITY);
    }

    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* program = cache ? cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR) : nullptr;
    if (program) {
        const GLint colorLocation = program->getUniformLocation("u_color");
        program->use();
        program->setUniformsForBuiltins();
        program->setUniformLocationWith4f(colorLocation, 1.0f, 1.0f, 1.0f, 1.0f);

        static const GLfloat kVertices[] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
        // With no buffer bound, GL takes the pointer below as a client memory address, not as an
        // offset into a buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glstate::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POSITION);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, kVertices);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        if (Renderer* renderer = host ? host->getRenderer() : nullptr) {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(4);
        }
    } else {
        log("StencilStateManager: program \"%s\" is missing; the clipping layer is not cleared",
            GLProgram::SHADER_NAME_POSITION_U_COLOR);
    }

    if (stacks) {
        stacks->projection().pop("stacked");
        stacks->modelView.pop("stacked");
    }
}

void StencilStateManager::onBeforeVisit() {
    const GLint layer = ++s_layer;

    GLint stencilBits = 0;
    gl::getLimit(GL_STENCIL_BITS, &stencilBits);
    // A layer needs its own bit; beyond the buffer's bits (or the mask
    // word) a shift would either wrap onto an enclosing layer or be
    // undefined.
    _overflow = layer >= stencilBits || layer >= 32;
    if (_overflow) {
        _mask_layer = 0;
        _mask_layer_le = 0;
        if (!_overflowLogged) {
            log("StencilStateManager: clipping layer %d needs more than the %d stencil bits; it does not clip",
                static_cast<int>(layer), static_cast<int>(stencilBits));
            _overflowLogged = true;
        }
    } else {
        // Layer 2 gets _mask_layer 4 (binary 100) and _mask_layer_le 7 (binary 111): its own bit,
        // then that bit plus those of layers 0 and 1.
        _mask_layer = 1u << layer;
        _mask_layer_le = ~0u >> (31 - layer);
    }

    _saved = glstate::save(glstate::kStencilTest | glstate::kStencilFunc | glstate::kStencilMask);

    glstate::setStencilTest(true);
    // Only this layer's bit is writable from here on, so the full-screen quad cannot wipe the bits
    // of enclosing layers.
    glstate::setStencilMask(_mask_layer);

    _savedDepthWrite = glstate::save(glstate::kDepthWrite);
    glstate::setDepthWrite(false);

    if (_overflow) {
        // The stencil's own draws must neither show nor touch any bit; the
        // failing test alone does not hold them back where there is no
        // stencil buffer.
        glstate::setStencilFunc(GL_NEVER, 0, 0);
        glstate::setStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        _savedColorMask = glstate::save(glstate::kColorMask);
        glstate::setColorMask(false, false, false, false);
        return;
    }

    glstate::setStencilFunc(GL_NEVER, static_cast<GLint>(_mask_layer), _mask_layer);
    // GL_NEVER fails every fragment, so no colour is written and the first operation applies: the
    // quad zeroes the bit, or sets it when inverted.
    glstate::setStencilOp(!_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
    drawFullScreenQuadClearStencil();

    glstate::setStencilFunc(GL_NEVER, static_cast<GLint>(_mask_layer), _mask_layer);
    // The shape writes the opposite value of the quad. Inverted, it cuts zeros into a bit set
    // everywhere, so children pass outside it.
    glstate::setStencilOp(!_inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
}

void StencilStateManager::onAfterDrawStencil() {
    glstate::restore(_savedDepthWrite);

    if (_overflow) {
        // The children keep the clipping of the enclosing layers.
        glstate::restore(_savedColorMask);
        glstate::restore(_saved);
        return;
    }

    // In layer 1 the reference and mask are both 3: a stencil value of binary 11 passes, 01 or 10
    // fails, and higher bits are ignored.
    glstate::setStencilFunc(GL_EQUAL, static_cast<GLint>(_mask_layer_le), _mask_layer_le);
    glstate::setStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilStateManager::onAfterVisit() {
    glstate::restore(_saved);
    --s_layer;
}

}  // namespace cairn
