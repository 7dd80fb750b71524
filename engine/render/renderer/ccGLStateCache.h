#pragma once
// The GL state that changes for nearly every draw (program, texture per
// unit, active unit, blend function, vertex-array object, enabled vertex
// attributes) goes through these functions. Each remembers what it last gave
// GL and skips the call when asked for the same value again. One set of
// records per process, valid for the one context the engine draws with.
//
// Code that changes this state with direct gl* calls leaves the records
// stale; call invalidateStateCache afterwards.

#include <cstdint>

#include "platform/GL.h"

namespace cairn {
namespace GL {

// Forgets every record (but the active texture unit) so that the next
// request of each kind reaches GL; also resets the Director's matrix stacks.
void invalidateStateCache();

// Forgets every record, the active texture unit and the enabled attributes
// included, and leaves the matrix stacks alone: for code that changed GL
// state behind the records in the middle of a frame (scripts' own GL calls).
// The next request of each kind reaches GL.
void forgetStateRecords();

void useProgram(GLuint program);
void deleteProgram(GLuint program);

// (GL_ONE, GL_ZERO) switches blending off instead of setting the function.
void blendFunc(GLenum sfactor, GLenum dfactor);

// Units 0..15 are recorded; a bind on a higher unit does nothing.
void bindTexture2D(GLuint textureId);
void bindTexture2DN(GLuint textureUnit, GLuint textureId);
void bindTextureN(GLuint textureUnit, GLuint textureId, GLuint textureType = GL_TEXTURE_2D);
void deleteTexture(GLuint textureId);

// Does nothing at all on a device without vertex-array objects.
void bindVAO(GLuint vaoId);

// Bit i set enables generic attribute i; attributes 0..15 are acted on.
void enableVertexAttribs(uint32_t flags);

// Kept for the projection set-up's callers; there is nothing to record.
void setProjectionMatrixDirty();

}  // namespace GL
}  // namespace cairn
