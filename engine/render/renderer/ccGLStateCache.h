#pragma once
// What the engine knows of GL state, in one place. The state that changes
// for nearly every draw (program, texture per unit, active unit, blending,
// vertex-array object, enabled vertex attributes) goes through these
// functions; each remembers what it last gave GL and skips the call when
// asked for the same value again. One set of records per process, valid for
// the one context the engine draws with. The gl* forwarders of
// platform/GL.h (namespace cairn::gl) only forward; they know nothing.
//
// Code that changes this state with direct gl* calls leaves the records
// stale; call forgetStateRecords (or invalidateStateCache) afterwards.

#include <cstdint>

#include "platform/GL.h"

namespace cairn {
namespace glstate {

// Forgets every record (but the active texture unit) and the window's
// depth, so that the next request of each kind reaches GL; also resets the
// Director's matrix stacks.
void invalidateStateCache();

// Forgets every record, the active texture unit, the enabled attributes and
// the window's depth included, and leaves the matrix stacks alone: for code
// that changed GL state behind the records in the middle of a frame
// (scripts' own GL calls). The next request of each kind reaches GL.
void forgetStateRecords();

void useProgram(GLuint program);
void deleteProgram(GLuint program);

// Blending, as a draw asks for it. (GL_ONE, GL_ZERO) replaces the pixels:
// blending is switched off and GL's function is set to (GL_ONE, GL_ZERO)
// too, so that code which switches blending back on later cannot bring an
// earlier draw's function back. Any other pair switches blending on with
// that function. The enable bit and the function are recorded apart, and
// the default state block follows both.
void blendFunc(GLenum sfactor, GLenum dfactor);
// Switches GL_BLEND alone, for the code that sets blending itself (the
// renderer's queues, state blocks, the sky box); every switch of GL_BLEND in
// the engine goes through here or through blendFunc, so the records stay
// true. The default state block follows.
void setBlendEnabled(bool enabled);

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

// ---- the window's depth buffer
//
// Whether every pixel of the window's depth buffer is known to hold the far
// value 1. Only the renderer's frame clear makes it known, and only when GL
// says that clear reached the whole window's depth with 1 (the window's
// frame buffer bound, no scissor, clear depth 1). From then on it stays
// known only while every GL call is the engine's own and none can have
// written depth: anything else forgets it (see forgetWindowDepth).

// The renderer's frame clear, right after its glClear of colour and depth
// with the depth mask on.
void noteFrameDepthClear();
// Anything that may have written the window's depth, or that the engine did
// not issue itself and so cannot vouch for: a script's GL call, a GL node's
// or a custom command's draw, a mesh, a render texture's begin and end, a
// queue drawn with the depth test on, a camera brush that draws, a swap.
void forgetWindowDepth();
// Whether a full-viewport quad at the far plane would change no depth
// pixel: the depth is known to hold 1 everywhere, the window's frame buffer
// is bound, the depth range is (0, 1) and no polygon offset moves the quad.
bool windowDepthIsFar();

}  // namespace glstate
}  // namespace cairn
