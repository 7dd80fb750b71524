#pragma once
#include <cstddef>

#include "platform/GL.h"

namespace cairn {

class GLProgramState;

// The GL side the sky node and the sky-box brush share.
namespace skygl {

// Whether brushes and sky nodes draw through vertex-array objects.
bool usesVAO();
// Generates a vertex-array object when the device shares them (*vao stays
// 0 otherwise), fills the two static buffers and, inside the vertex-array
// object, points the program state's attributes at the vertex buffer.
void createBuffers(GLProgramState* state, const void* vertices, size_t vertexBytes, const void* indices,
                   size_t indexBytes, GLuint* vao, GLuint* vertexBuffer, GLuint* indexBuffer);
// Deletes what createBuffers made and zeroes the names.
void deleteBuffers(GLuint* vao, GLuint* vertexBuffer, GLuint* indexBuffer);
// Depth test on with `depthFunc`, back faces culled, blending off, each also
// recorded in the default state block so later binds see GL as it is.
void setDrawState(GLenum depthFunc);
// Draws `indexCount` unsigned-byte indices of 3-float positions.
void drawIndexed(GLuint vao, GLuint vertexBuffer, GLuint indexBuffer, GLsizei indexCount);

}  // namespace skygl

}  // namespace cairn
