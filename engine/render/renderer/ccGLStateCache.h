#pragma once
// Everything the engine knows of GL state, in one record. Every piece of GL
// state the engine sets (program, textures, blending, depth, culling,
// scissor, stencil, colour mask, line width, polygon offset, viewport, the
// bound frame and render buffers, the clear values) is set, saved and
// restored through these functions, by every tier (the native view painter
// included); no code outside this record calls those GL functions or asks
// the driver for them: above it their names do not compile (platform/GL.h).
// Each set is an inline compare against the record: a value GL already
// holds is not sent again. The gl* forwarders (platform/GL.h) only
// forward.
//
// A piece the engine did not set itself is unknown, and the next set of it
// reaches GL. Only what reaches GL behind the record makes it forget, and
// each forgets what it may have changed: a script's gl row forgets every
// record (the rows that only ask GL, build programs or set uniforms forget
// nothing), and so does a GL node's handler (forgetStateRecords). The
// engine's own custom commands set GL through the record, so running one
// forgets nothing. A custom draw that set the default state block's pieces
// directly tells the block (the note functions below). A save asks GL for
// the pieces it does not know, and only for those: the one place the engine
// reads GL state back.
//
// The default state block (renderer/RenderState.h) is a view of this
// record: its values are the record's, and its bits are changedBits().

#include <cstdint>

#include "platform/GL.h"

namespace cairn {
namespace glstate {

// A switch as the record knows it.
enum Switch : uint8_t { kOff = 0, kOn = 1, kUnknown = 2 };
// A name or enum the record does not know; GL never hands it out.
constexpr GLuint kUnknownName = static_cast<GLuint>(-1);

// The pieces of state a save can hold, as bits.
enum Piece : uint32_t {
    kBlend = 1u << 0,  // switch and function
    kDepthTest = 1u << 1,
    kDepthWrite = 1u << 2,
    kDepthFunc = 1u << 3,
    kDepthRange = 1u << 4,
    kCullFace = 1u << 5,
    kScissorTest = 1u << 6,
    kScissorBox = 1u << 7,
    kStencilTest = 1u << 8,
    kStencilFunc = 1u << 9,  // function and operations
    kStencilMask = 1u << 10,
    kColorMask = 1u << 11,
    kLineWidth = 1u << 12,
    kPolygonOffset = 1u << 13,  // fill switch, factor and units
    kViewport = 1u << 14,
    kFramebuffer = 1u << 15,
    kClearDepth = 1u << 16,
    kCullSide = 1u << 17,  // the culled side and the front face's winding
    kClearColor = 1u << 18,
    kClearStencil = 1u << 19,
    kRenderbuffer = 1u << 20,
    kAllPieces = (1u << 21) - 1,
};

// The fixed-function state. Floats the record does not know are NaN, so an
// equality test against them fails like one against kUnknownName.
struct Fixed {
    uint8_t blend = kUnknown;
    GLenum blendSrc = kUnknownName;
    GLenum blendDst = kUnknownName;
    uint8_t depthTest = kUnknown;
    uint8_t depthWrite = kUnknown;
    GLenum depthFunc = kUnknownName;
    GLfloat depthRange[2] = {__builtin_nanf(""), __builtin_nanf("")};
    uint8_t cullFace = kUnknown;
    GLenum cullFaceSide = kUnknownName;
    GLenum frontFace = kUnknownName;
    uint8_t scissorTest = kUnknown;
    bool scissorBoxKnown = false;
    GLint scissorBox[4] = {0, 0, 0, 0};
    uint8_t stencilTest = kUnknown;
    GLenum stencilFunc = kUnknownName;
    GLint stencilRef = 0;
    GLuint stencilValueMask = 0;
    GLenum stencilFail = kUnknownName;
    GLenum stencilDepthFail = kUnknownName;
    GLenum stencilDepthPass = kUnknownName;
    bool stencilMaskKnown = false;
    GLuint stencilWriteMask = 0;
    // Bit 0 red .. bit 3 alpha; 0xFF unknown.
    uint8_t colorMask = 0xFF;
    GLfloat lineWidth = __builtin_nanf("");
    uint8_t polygonOffsetFill = kUnknown;
    GLfloat polygonOffset[2] = {__builtin_nanf(""), __builtin_nanf("")};
    bool viewportKnown = false;
    GLint viewport[4] = {0, 0, 0, 0};
    GLuint framebuffer = kUnknownName;
    GLuint renderbuffer = kUnknownName;
    GLfloat clearDepth = __builtin_nanf("");
    GLfloat clearColor[4] = {__builtin_nanf(""), __builtin_nanf(""), __builtin_nanf(""), __builtin_nanf("")};
    bool clearStencilKnown = false;
    GLint clearStencil = 0;
};

// The default state block's bits: the states last set to a value other
// than the system default (the values are renderer/RenderState.h's RS_*).
constexpr long kChangedBlend = 0x1;
constexpr long kChangedBlendFunc = 0x2;
constexpr long kChangedCullFace = 0x4;
constexpr long kChangedDepthTest = 0x8;
constexpr long kChangedDepthWrite = 0x10;
constexpr long kChangedDepthFunc = 0x20;
constexpr long kChangedCullFaceSide = 0x40;
constexpr long kChangedFrontFace = 0x800;

namespace detail {

constexpr int kMaxTextureUnits = 16;

struct Record {
    GLuint currentProgram = kUnknownName;
    GLuint boundTextures[kMaxTextureUnits] = {
        kUnknownName, kUnknownName, kUnknownName, kUnknownName, kUnknownName, kUnknownName, kUnknownName, kUnknownName,
        kUnknownName, kUnknownName, kUnknownName, kUnknownName, kUnknownName, kUnknownName, kUnknownName, kUnknownName};
    GLenum activeTexture = kUnknownName;
    GLuint boundVAO = 0;
    uint32_t attributeFlags = 0;
    // GL's enabled attributes are unknown: the next enableVertexAttribs
    // sets every one of them.
    bool attributesUnknown = false;
    Fixed fixed;
    long changedBits = 0;
    // See windowDepthIsFar.
    bool windowDepthFar = false;
};

extern Record g_record;

inline bool sameFloat(GLfloat a, GLfloat b) { return a == b; }

void issueBlend(bool enabled);
void issueBlendFunc(GLenum sfactor, GLenum dfactor);
void issueDepthTest(bool enabled);
void issueDepthWrite(bool enabled);
void issueDepthFunc(GLenum func);
void issueDepthRange(GLfloat nearValue, GLfloat farValue);
void issueCullFace(bool enabled);
void issueCullFaceSide(GLenum side);
void issueFrontFace(GLenum winding);
void issueScissorTest(bool enabled);
void issueScissorBox(GLint x, GLint y, GLsizei width, GLsizei height);
void issueStencilTest(bool enabled);
void issueStencilFunc(GLenum func, GLint ref, GLuint mask);
void issueStencilOp(GLenum fail, GLenum depthFail, GLenum depthPass);
void issueStencilMask(GLuint mask);
void issueColorMask(uint8_t bits);
void issueLineWidth(GLfloat width);
void issuePolygonOffsetFill(bool enabled);
void issuePolygonOffset(GLfloat factor, GLfloat units);
void issueViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void issueFramebuffer(GLuint framebuffer);
void issueRenderbuffer(GLuint renderbuffer);
void issueClearDepth(GLfloat depth);
void issueClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void issueClearStencil(GLint value);

}  // namespace detail

// Forgets every record (but the active texture unit) and the window's
// depth, so that the next request of each kind reaches GL; also resets the
// Director's matrix stacks.
void invalidateStateCache();

// Forgets every record, the active texture unit, the enabled attributes and
// the window's depth included, and leaves the matrix stacks alone: for code
// that changed GL state behind the records in the middle of a frame
// (scripts' own GL calls). The next request of each kind reaches GL. What
// the default state block marks as changed stays marked, so a restore
// still puts it back.
void forgetStateRecords();

// ---- program, textures, vertex attributes

void useProgram(GLuint program);
void deleteProgram(GLuint program);
// The program in use, asked of GL only when the record does not know it.
GLuint currentProgram();

// Units 0..15 are recorded; a bind on a higher unit does nothing.
void bindTexture2D(GLuint textureId);
void bindTexture2DN(GLuint textureUnit, GLuint textureId);
void bindTextureN(GLuint textureUnit, GLuint textureId, GLuint textureType = GL_TEXTURE_2D);
void deleteTexture(GLuint textureId);

// Does nothing at all on a device without vertex-array objects.
void bindVAO(GLuint vaoId);

// Bit i set enables generic attribute i; attributes 0..15 are acted on.
void enableVertexAttribs(uint32_t flags);

// Enables the attributes of `flags` in the vertex-array object bound for
// its set-up, which keeps them for its draws. With no object bound they are
// GL's own, and this is enableVertexAttribs: exactly these are enabled.
void enableVertexAttribsOfBoundVAO(uint32_t flags);

// Kept for the projection set-up's callers; there is nothing to record.
void setProjectionMatrixDirty();

// ---- fixed-function state

// Blending, as a draw asks for it. (GL_ONE, GL_ZERO) replaces the pixels:
// blending is switched off and GL's function is set to (GL_ONE, GL_ZERO)
// too, so that code which switches blending back on later cannot bring an
// earlier draw's function back. Any other pair switches blending on with
// that function.
inline void blendFunc(GLenum sfactor, GLenum dfactor) {
    const detail::Record& r = detail::g_record;
    const uint8_t wanted = (sfactor == GL_ONE && dfactor == GL_ZERO) ? kOff : kOn;
    if (r.fixed.blend == wanted && r.fixed.blendSrc == sfactor && r.fixed.blendDst == dfactor) return;
    detail::issueBlendFunc(sfactor, dfactor);
}
// GL_BLEND alone, for code that sets blending itself (the renderer's
// queues, state blocks, the sky box).
inline void setBlendEnabled(bool enabled) {
    if (detail::g_record.fixed.blend != static_cast<uint8_t>(enabled)) detail::issueBlend(enabled);
}

inline void setDepthTest(bool enabled) {
    if (detail::g_record.fixed.depthTest != static_cast<uint8_t>(enabled)) detail::issueDepthTest(enabled);
}
inline void setDepthWrite(bool enabled) {
    if (detail::g_record.fixed.depthWrite != static_cast<uint8_t>(enabled)) detail::issueDepthWrite(enabled);
}
inline void setDepthFunc(GLenum func) {
    if (detail::g_record.fixed.depthFunc != func) detail::issueDepthFunc(func);
}
inline void setDepthRange(GLfloat nearValue, GLfloat farValue) {
    const GLfloat* range = detail::g_record.fixed.depthRange;
    if (!detail::sameFloat(range[0], nearValue) || !detail::sameFloat(range[1], farValue))
        detail::issueDepthRange(nearValue, farValue);
}

inline void setCullFace(bool enabled) {
    if (detail::g_record.fixed.cullFace != static_cast<uint8_t>(enabled)) detail::issueCullFace(enabled);
}
inline void setCullFaceSide(GLenum side) {
    if (detail::g_record.fixed.cullFaceSide != side) detail::issueCullFaceSide(side);
}
inline void setFrontFace(GLenum winding) {
    if (detail::g_record.fixed.frontFace != winding) detail::issueFrontFace(winding);
}

inline void setScissorTest(bool enabled) {
    if (detail::g_record.fixed.scissorTest != static_cast<uint8_t>(enabled)) detail::issueScissorTest(enabled);
}
inline void setScissorBox(GLint x, GLint y, GLsizei width, GLsizei height) {
    const Fixed& f = detail::g_record.fixed;
    if (!f.scissorBoxKnown || f.scissorBox[0] != x || f.scissorBox[1] != y || f.scissorBox[2] != width ||
        f.scissorBox[3] != height)
        detail::issueScissorBox(x, y, width, height);
}

inline void setStencilTest(bool enabled) {
    if (detail::g_record.fixed.stencilTest != static_cast<uint8_t>(enabled)) detail::issueStencilTest(enabled);
}
inline void setStencilFunc(GLenum func, GLint ref, GLuint mask) {
    const Fixed& f = detail::g_record.fixed;
    if (f.stencilFunc != func || f.stencilRef != ref || f.stencilValueMask != mask)
        detail::issueStencilFunc(func, ref, mask);
}
inline void setStencilOp(GLenum fail, GLenum depthFail, GLenum depthPass) {
    const Fixed& f = detail::g_record.fixed;
    if (f.stencilFail != fail || f.stencilDepthFail != depthFail || f.stencilDepthPass != depthPass)
        detail::issueStencilOp(fail, depthFail, depthPass);
}
inline void setStencilMask(GLuint mask) {
    const Fixed& f = detail::g_record.fixed;
    if (!f.stencilMaskKnown || f.stencilWriteMask != mask) detail::issueStencilMask(mask);
}

inline void setColorMask(bool red, bool green, bool blue, bool alpha) {
    const uint8_t bits = static_cast<uint8_t>((red ? 1 : 0) | (green ? 2 : 0) | (blue ? 4 : 0) | (alpha ? 8 : 0));
    if (detail::g_record.fixed.colorMask != bits) detail::issueColorMask(bits);
}

inline void setLineWidth(GLfloat width) {
    if (!detail::sameFloat(detail::g_record.fixed.lineWidth, width)) detail::issueLineWidth(width);
}

inline void setPolygonOffsetFill(bool enabled) {
    if (detail::g_record.fixed.polygonOffsetFill != static_cast<uint8_t>(enabled))
        detail::issuePolygonOffsetFill(enabled);
}
inline void setPolygonOffset(GLfloat factor, GLfloat units) {
    const GLfloat* offset = detail::g_record.fixed.polygonOffset;
    if (!detail::sameFloat(offset[0], factor) || !detail::sameFloat(offset[1], units))
        detail::issuePolygonOffset(factor, units);
}

inline void setViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    const Fixed& f = detail::g_record.fixed;
    if (!f.viewportKnown || f.viewport[0] != x || f.viewport[1] != y || f.viewport[2] != width ||
        f.viewport[3] != height)
        detail::issueViewport(x, y, width, height);
}

// GL_FRAMEBUFFER's binding. Binding another frame buffer forgets the
// window's depth (below).
inline void bindFramebuffer(GLuint framebuffer) {
    if (detail::g_record.fixed.framebuffer != framebuffer) detail::issueFramebuffer(framebuffer);
}
// GL_RENDERBUFFER's binding.
inline void bindRenderbuffer(GLuint renderbuffer) {
    if (detail::g_record.fixed.renderbuffer != renderbuffer) detail::issueRenderbuffer(renderbuffer);
}
// Deleting a bound one leaves GL with 0 bound, and the record with it.
void deleteFramebuffer(GLuint framebuffer);
void deleteRenderbuffer(GLuint renderbuffer);

inline void setClearDepth(GLfloat depth) {
    if (!detail::sameFloat(detail::g_record.fixed.clearDepth, depth)) detail::issueClearDepth(depth);
}
inline void setClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    const GLfloat* c = detail::g_record.fixed.clearColor;
    if (!detail::sameFloat(c[0], red) || !detail::sameFloat(c[1], green) || !detail::sameFloat(c[2], blue) ||
        !detail::sameFloat(c[3], alpha))
        detail::issueClearColor(red, green, blue, alpha);
}
inline void setClearStencil(GLint value) {
    const Fixed& f = detail::g_record.fixed;
    if (!f.clearStencilKnown || f.clearStencil != value) detail::issueClearStencil(value);
}

// glClear, judged for what it leaves in the window's depth buffer (below).
void clear(GLbitfield mask);
// The frame's clear: glClear, then depth writes off, so that no draw can
// come between the two.
void clearThenStopDepthWrites(GLbitfield mask);

// ---- reading and saving

// The record for these pieces, each one GL's answer where the record did
// not know it: the answer is kept, so GL is asked once per unknown piece.
const Fixed& current(uint32_t pieces);

// The state of some pieces, to be put back later.
struct Saved {
    uint32_t pieces = 0;
    Fixed values;
};
Saved save(uint32_t pieces);
// Puts back what was saved through the set functions above, so only what
// differs from GL now reaches it.
void restore(const Saved& saved);

// The default state block's bits (see ChangedBit) and their only writers
// apart from the set functions: the block's own restore, and the default
// block being made anew.
inline long changedBits() { return detail::g_record.changedBits; }
inline void setChangedBits(long bits) { detail::g_record.changedBits = bits; }

// A change someone made to GL directly and then told the default state
// block of (a custom draw's own GL calls): recorded as GL's state now.
void noteBlend(bool enabled);
void noteBlendFunc(GLenum sfactor, GLenum dfactor);
void noteDepthTest(bool enabled);
void noteDepthWrite(bool enabled);
void noteDepthFunc(GLenum func);
void noteCullFace(bool enabled);
void noteCullFaceSide(GLenum side);
void noteFrontFace(GLenum winding);
// Forgets what the record knows of blending, depth, culling and winding,
// leaving the changed bits alone: the default state block made anew.
void forgetFixedFunction();

// ---- the window's depth buffer
//
// Whether every pixel of the window's depth buffer is known to hold the far
// value 1. A clear through clear() or clearThenStopDepthWrites() makes it
// known when it reaches the whole window's depth with 1 (the window's frame
// buffer bound, depth writes on, no scissor, clear depth 1) and no draw can
// write depth after it without a set the record sees. The record forgets it itself as soon as
// depth can be written to the window otherwise: whenever its state lets a
// draw write the window's depth (depth test and depth writes on, the
// window's frame buffer or an unknown one bound), when a clear of depth may
// reach the window with anything else, and when its records are forgotten
// (a script's gl rows, a GL node).
bool windowDepthIsFar();
// Forgets the window's depth: after a swap.
void forgetWindowDepth();

}  // namespace glstate
}  // namespace cairn
