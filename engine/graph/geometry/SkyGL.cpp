/*
 * Creates, draws and deletes a vertex and index buffer pair, with or without a vertex-array object
 * around it. createBuffers makes that choice, and the name it leaves in *vao, zero or not, then
 * steers drawIndexed, so a caller has to keep the three names together until deleteBuffers. The
 * calls need a current GL context.
 */
#include "geometry/SkyGL.h"

#include "core/Configuration.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

namespace skygl {

bool usesVAO() { return Configuration::getInstance()->supportsShareableVAO() && gl::hasVertexArrays(); }

void createBuffers(GLProgramState* state, const void* vertices, size_t vertexBytes, const void* indices,
                   size_t indexBytes, GLuint* vao, GLuint* vertexBuffer, GLuint* indexBuffer) {
    *vao = 0;
    if (usesVAO()) {
        glGenVertexArraysOES(1, vao);
        glstate::bindVAO(*vao);
    }
    glGenBuffers(1, vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, *vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_STATIC_DRAW);
    glGenBuffers(1, indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, *indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), indices, GL_STATIC_DRAW);
    // The attribute pointers are recorded while both the vertex-array object and the vertex buffer
    // are bound. The object is unbound before the index buffer, because the index binding is part
    // of its state and would otherwise be reset to 0.
    if (*vao) {
        glstate::enableVertexAttribsOfBoundVAO(GLProgram::VERTEX_ATTRIB_FLAG_POSITION);
        if (state) state->applyAttributes(false);
        glstate::bindVAO(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void deleteBuffers(GLuint* vao, GLuint* vertexBuffer, GLuint* indexBuffer) {
    if (*vertexBuffer) glDeleteBuffers(1, vertexBuffer);
    if (*indexBuffer) glDeleteBuffers(1, indexBuffer);
    if (*vao && gl::hasVertexArrays()) {
        // Unbinding through the state cache first keeps it from remembering a name that GL may
        // hand out again.
        glstate::bindVAO(0);
        glDeleteVertexArraysOES(1, vao);
    }
    *vao = *vertexBuffer = *indexBuffer = 0;
}

void setDrawState(GLenum depthFunc) {
    glstate::setDepthTest(true);
    glstate::setDepthFunc(depthFunc);
    glstate::setCullFace(true);
    glstate::setCullFaceSide(GL_BACK);
    glstate::setBlendEnabled(false);
}

void drawIndexed(GLuint vao, GLuint vertexBuffer, GLuint indexBuffer, GLsizei indexCount) {
    if (vao) {
        glstate::bindVAO(vao);
    } else {
        // Without a vertex-array object nothing remembers the layout, so each draw sets up the
        // attribute and both buffers again.
        glstate::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(GLfloat), nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    }
    // The null pointer is an offset of 0 into the bound index buffer. Byte indices reach at most
    // 256 vertices.
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_BYTE, nullptr);
    if (vao) {
        glstate::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

}  // namespace skygl

}  // namespace cairn
