// The program a texture draws itself with, and the immediate-mode drawing
// that uses it.
#include "renderer/Texture2D.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

// The shader-program class comes with the program cache; until then the
// texture keeps the pointer it is given without a reference of its own.
void Texture2D::setGLProgram(GLProgram* program) { _shaderProgram = program; }

void Texture2D::drawQuadImmediate(const GLfloat* vertices, const GLfloat* coordinates) {
    GL::enableVertexAttribs((1u << 0) | (1u << 2));
    GL::bindTexture2D(this);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace cairn
