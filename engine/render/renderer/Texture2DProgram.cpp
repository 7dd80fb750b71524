// The program a texture draws itself with, and the immediate-mode drawing
// that uses it.
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Texture2D.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

// An explicit choice, null included, cancels a pending default. Retaining before releasing keeps
// the program alive when the same one is set again.
void Texture2D::setGLProgram(GLProgram* program) {
    _defaultProgramPending = false;
    CC_SAFE_RETAIN(program);
    CC_SAFE_RELEASE(_shaderProgram);
    _shaderProgram = program;
}

// The flag must be set after setGLProgram, which clears it. The cache lookup waits until the
// program is first asked for.
void Texture2D::useDefaultGLProgram() {
    setGLProgram(nullptr);
    _defaultProgramPending = true;
}

GLProgram* Texture2D::getGLProgram() const {
    if (_defaultProgramPending) {
        _defaultProgramPending = false;
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE);
        // No release is needed here, because useDefaultGLProgram has already cleared the old
        // program.
        CC_SAFE_RETAIN(program);
        _shaderProgram = program;
    }
    return _shaderProgram;
}

void Texture2D::drawQuadImmediate(const GLfloat* vertices, const GLfloat* coordinates) {
    glstate::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) |
                                 (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD));
    if (GLProgram* program = getGLProgram()) {
        program->use();
        program->setUniformsForBuiltins();
    }
    glstate::bindTexture2D(this);
    // These are client memory pointers, so no buffer may be bound to GL_ARRAY_BUFFER, or they
    // would be read as offsets into it.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace cairn
