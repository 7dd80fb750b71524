/*
 * Remembers the GL state last set, so that repeated changes can be skipped and current values
 * saved and put back without asking the driver. All functions work on one shared record: the issue
 * functions write it and call GL, the note functions write it for a GL call made elsewhere, and
 * the forget functions drop what can no longer be relied on. A piece that is unknown is read from
 * GL by learn when current or save asks for it. The record also tracks whether the window's depth
 * buffer is known to hold only the far value, which clears establish and depth-writing state
 * revokes.
 */
#include "renderer/ccGLStateCache.h"

#include "core/Configuration.h"
#include "renderer/RenderHost.h"

namespace cairn {
namespace glstate {

namespace detail {
// Matches GL only as long as state changes pass through this namespace, are reported by a note
// function, or are followed by one of the forget functions.
Record g_record;
}  // namespace detail

namespace {

using detail::g_record;

// Bounds the loops over attribute switches; the 0xFFFF mask used for unknown attributes covers the
// same 16 indices.
constexpr int kMaxAttributes = 16;
constexpr GLenum kDefaultBlendSrc = GL_ONE;
constexpr GLenum kDefaultBlendDst = GL_ZERO;

// A set bit means the state differs from a fixed baseline: blending on with factors GL_ONE and
// GL_ZERO, depth test on with GL_LESS, depth writes off, culling off, GL_BACK and GL_CCW. That is
// why some callers pass the switch itself and others its negation.
void markChanged(long bit, bool changed) {
    g_record.changedBits = (g_record.changedBits & ~bit) | (changed ? bit : 0);
}

void glSwitch(GLenum capability, bool enabled) {
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

// Whether a draw may now write the window's depth: depth test and writes on
// (or unknown) and the window's frame buffer (or an unknown one) bound.
void judgeWindowDepth() {
    // Only lowers the flag. Raising it is left to the two clear functions, the only places where
    // the contents become known.
    const Fixed& f = g_record.fixed;
    if (f.depthTest != kOff && f.depthWrite != kOff && (f.framebuffer == 0 || f.framebuffer == kUnknownName))
        g_record.windowDepthFar = false;
}

GLboolean glBool(bool value) { return value ? GL_TRUE : GL_FALSE; }

// Asks GL for one unknown piece. Outputs start at GL's initial values, for
// a table that answers nothing (the benchmarks' null table).
void learn(uint32_t piece) {
    Fixed& f = g_record.fixed;
    switch (piece) {
        case kBlend:
            // Each piece is queried only while unknown, because reading state back can make the
            // driver wait.
            if (f.blend == kUnknown) f.blend = glIsEnabled(GL_BLEND) != GL_FALSE ? kOn : kOff;
            // One unknown factor makes both be read again. The RGB factors stand for the pair, as
            // glBlendFunc gives colour and alpha the same factors.
            if (f.blendSrc == kUnknownName || f.blendDst == kUnknownName) {
                GLint src = GL_ONE, dst = GL_ZERO;
                glGetIntegerv(GL_BLEND_SRC_RGB, &src);
                glGetIntegerv(GL_BLEND_DST_RGB, &dst);
                f.blendSrc = static_cast<GLenum>(src);
                f.blendDst = static_cast<GLenum>(dst);
            }
            break;
        case kDepthTest:
            if (f.depthTest == kUnknown) f.depthTest = glIsEnabled(GL_DEPTH_TEST) != GL_FALSE ? kOn : kOff;
            break;
        case kDepthWrite:
            if (f.depthWrite == kUnknown) {
                GLboolean write = GL_TRUE;
                glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
                f.depthWrite = write != GL_FALSE ? kOn : kOff;
            }
            break;
        case kDepthFunc:
            if (f.depthFunc == kUnknownName) {
                GLint func = GL_LESS;
                glGetIntegerv(GL_DEPTH_FUNC, &func);
                f.depthFunc = static_cast<GLenum>(func);
            }
            break;
        case kDepthRange:
            // A value that differs from itself is NaN, which marks an unknown float here; line
            // width, polygon offset, clear colour and clear depth use the same test.
            if (f.depthRange[0] != f.depthRange[0] || f.depthRange[1] != f.depthRange[1]) {
                GLfloat range[2] = {0.0f, 1.0f};
                glGetFloatv(GL_DEPTH_RANGE, range);
                f.depthRange[0] = range[0];
                f.depthRange[1] = range[1];
            }
            break;
        case kCullFace:
            if (f.cullFace == kUnknown) f.cullFace = glIsEnabled(GL_CULL_FACE) != GL_FALSE ? kOn : kOff;
            break;
        case kCullSide:
            // This piece covers two independent values, the culled side and the winding, and
            // either can be known without the other.
            if (f.cullFaceSide == kUnknownName) {
                GLint side = GL_BACK;
                glGetIntegerv(GL_CULL_FACE_MODE, &side);
                f.cullFaceSide = static_cast<GLenum>(side);
            }
            if (f.frontFace == kUnknownName) {
                GLint winding = GL_CCW;
                glGetIntegerv(GL_FRONT_FACE, &winding);
                f.frontFace = static_cast<GLenum>(winding);
            }
            break;
        case kScissorTest:
            if (f.scissorTest == kUnknown) f.scissorTest = glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE ? kOn : kOff;
            break;
        case kScissorBox:
            // The box has a separate flag for being known, as do the viewport, the stencil write
            // mask and the clear stencil value.
            if (!f.scissorBoxKnown) {
                glGetIntegerv(GL_SCISSOR_BOX, f.scissorBox);
                f.scissorBoxKnown = true;
            }
            break;
        case kStencilTest:
            if (f.stencilTest == kUnknown) f.stencilTest = glIsEnabled(GL_STENCIL_TEST) != GL_FALSE ? kOn : kOff;
            break;
        case kStencilFunc:
            if (f.stencilFunc == kUnknownName) {
                // The starting mask of -1 turns into all bits set when cast to unsigned, which is
                // GL's initial value mask.
                GLint func = GL_ALWAYS, ref = 0, mask = -1;
                glGetIntegerv(GL_STENCIL_FUNC, &func);
                glGetIntegerv(GL_STENCIL_REF, &ref);
                glGetIntegerv(GL_STENCIL_VALUE_MASK, &mask);
                f.stencilFunc = static_cast<GLenum>(func);
                f.stencilRef = ref;
                f.stencilValueMask = static_cast<GLuint>(mask);
            }
            // The operations are tracked apart from the function, so a known function does not
            // stop them from being read.
            if (f.stencilFail == kUnknownName || f.stencilDepthFail == kUnknownName ||
                f.stencilDepthPass == kUnknownName) {
                GLint fail = GL_KEEP, depthFail = GL_KEEP, depthPass = GL_KEEP;
                glGetIntegerv(GL_STENCIL_FAIL, &fail);
                glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &depthFail);
                glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &depthPass);
                f.stencilFail = static_cast<GLenum>(fail);
                f.stencilDepthFail = static_cast<GLenum>(depthFail);
                f.stencilDepthPass = static_cast<GLenum>(depthPass);
            }
            break;
        case kStencilMask:
            if (!f.stencilMaskKnown) {
                GLint mask = -1;
                glGetIntegerv(GL_STENCIL_WRITEMASK, &mask);
                f.stencilWriteMask = static_cast<GLuint>(mask);
                f.stencilMaskKnown = true;
            }
            break;
        case kColorMask:
            // Real masks use only the low four bits, so 0xFF can mark unknown. Red, green and
            // alpha without blue give 1 + 2 + 8 = 11.
            if (f.colorMask == 0xFF) {
                GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
                glGetBooleanv(GL_COLOR_WRITEMASK, mask);
                f.colorMask =
                    static_cast<uint8_t>((mask[0] ? 1 : 0) | (mask[1] ? 2 : 0) | (mask[2] ? 4 : 0) | (mask[3] ? 8 : 0));
            }
            break;
        case kLineWidth:
            if (f.lineWidth != f.lineWidth) {
                GLfloat width = 1.0f;
                glGetFloatv(GL_LINE_WIDTH, &width);
                f.lineWidth = width;
            }
            break;
        case kPolygonOffset:
            // The switch and the two numbers are checked separately, so setting one leaves the
            // other to be learned.
            if (f.polygonOffsetFill == kUnknown)
                f.polygonOffsetFill = glIsEnabled(GL_POLYGON_OFFSET_FILL) != GL_FALSE ? kOn : kOff;
            if (f.polygonOffset[0] != f.polygonOffset[0] || f.polygonOffset[1] != f.polygonOffset[1]) {
                GLfloat factor = 0.0f, units = 0.0f;
                glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
                glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
                f.polygonOffset[0] = factor;
                f.polygonOffset[1] = units;
            }
            break;
        case kViewport:
            if (!f.viewportKnown) {
                glGetIntegerv(GL_VIEWPORT, f.viewport);
                f.viewportKnown = true;
            }
            break;
        case kFramebuffer:
            // 0 is a real value here, the window's frame buffer, so unknown needs a name of its
            // own.
            if (f.framebuffer == kUnknownName) {
                GLint framebuffer = 0;
                glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
                f.framebuffer = static_cast<GLuint>(framebuffer);
            }
            break;
        case kRenderbuffer:
            if (f.renderbuffer == kUnknownName) {
                GLint renderbuffer = 0;
                glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
                f.renderbuffer = static_cast<GLuint>(renderbuffer);
            }
            break;
        case kClearColor:
            if (f.clearColor[0] != f.clearColor[0] || f.clearColor[1] != f.clearColor[1] ||
                f.clearColor[2] != f.clearColor[2] || f.clearColor[3] != f.clearColor[3]) {
                GLfloat color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                glGetFloatv(GL_COLOR_CLEAR_VALUE, color);
                for (int i = 0; i < 4; ++i) f.clearColor[i] = color[i];
            }
            break;
        case kClearStencil:
            if (!f.clearStencilKnown) {
                GLint value = 0;
                glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &value);
                f.clearStencil = value;
                f.clearStencilKnown = true;
            }
            break;
        case kClearDepth:
            if (f.clearDepth != f.clearDepth) {
                GLfloat depth = 1.0f;
                glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
                f.clearDepth = depth;
            }
            break;
        default:
            break;
    }
}

}  // namespace

// ---------------------------------------------------------------- issuing

namespace detail {

// Like the other issue functions that set one switch, it calls GL without comparing with the
// record first; skipping a repeat is up to the caller.
void issueBlend(bool enabled) {
    g_record.fixed.blend = enabled ? kOn : kOff;
    markChanged(kChangedBlend, !enabled);
    glSwitch(GL_BLEND, enabled);
}

// Ties the blend switch to the factors: GL_ONE with GL_ZERO simply replaces the destination, so
// blending is turned off for that pair and on for others. Going from it to GL_SRC_ALPHA with
// GL_ONE_MINUS_SRC_ALPHA first enables blending, then sends the factors.
void issueBlendFunc(GLenum sfactor, GLenum dfactor) {
    const bool replaces = sfactor == GL_ONE && dfactor == GL_ZERO;
    // An unknown switch equals neither kOn nor kOff, so it is sent as well.
    if (g_record.fixed.blend != (replaces ? kOff : kOn)) issueBlend(!replaces);
    if (sfactor != g_record.fixed.blendSrc || dfactor != g_record.fixed.blendDst) {
        g_record.fixed.blendSrc = sfactor;
        g_record.fixed.blendDst = dfactor;
        glBlendFunc(sfactor, dfactor);
    }
    markChanged(kChangedBlendFunc, sfactor != kDefaultBlendSrc || dfactor != kDefaultBlendDst);
}

void issueDepthTest(bool enabled) {
    g_record.fixed.depthTest = enabled ? kOn : kOff;
    markChanged(kChangedDepthTest, !enabled);
    // Only enabling can open the way for depth writes; turning the test off leaves earlier
    // knowledge valid, since GL writes no depth while the test is off.
    if (enabled) judgeWindowDepth();
    glSwitch(GL_DEPTH_TEST, enabled);
}

void issueDepthWrite(bool enabled) {
    g_record.fixed.depthWrite = enabled ? kOn : kOff;
    // The baseline is writes off, so here the bit follows the switch, unlike in issueDepthTest.
    markChanged(kChangedDepthWrite, enabled);
    if (enabled) judgeWindowDepth();
    glDepthMask(glBool(enabled));
}

void issueDepthFunc(GLenum func) {
    g_record.fixed.depthFunc = func;
    markChanged(kChangedDepthFunc, func != GL_LESS);
    glDepthFunc(func);
}

// Has no changed bit. The range matters to windowDepthIsFar, which reads it from the record at the
// time of the question.
void issueDepthRange(GLfloat nearValue, GLfloat farValue) {
    g_record.fixed.depthRange[0] = nearValue;
    g_record.fixed.depthRange[1] = farValue;
    glDepthRangef(nearValue, farValue);
}

void issueCullFace(bool enabled) {
    g_record.fixed.cullFace = enabled ? kOn : kOff;
    markChanged(kChangedCullFace, enabled);
    glSwitch(GL_CULL_FACE, enabled);
}

void issueCullFaceSide(GLenum side) {
    g_record.fixed.cullFaceSide = side;
    markChanged(kChangedCullFaceSide, side != GL_BACK);
    glCullFace(side);
}

void issueFrontFace(GLenum winding) {
    g_record.fixed.frontFace = winding;
    markChanged(kChangedFrontFace, winding != GL_CCW);
    glFrontFace(winding);
}

void issueScissorTest(bool enabled) {
    g_record.fixed.scissorTest = enabled ? kOn : kOff;
    glSwitch(GL_SCISSOR_TEST, enabled);
}

void issueScissorBox(GLint x, GLint y, GLsizei width, GLsizei height) {
    Fixed& f = g_record.fixed;
    // Marks the box as known, so learn does not overwrite it with a query.
    f.scissorBoxKnown = true;
    f.scissorBox[0] = x;
    f.scissorBox[1] = y;
    f.scissorBox[2] = width;
    f.scissorBox[3] = height;
    glScissor(x, y, width, height);
}

void issueStencilTest(bool enabled) {
    g_record.fixed.stencilTest = enabled ? kOn : kOff;
    glSwitch(GL_STENCIL_TEST, enabled);
}

// The three values are always recorded together, so learn can test stencilFunc alone to know
// whether all of them are known.
void issueStencilFunc(GLenum func, GLint ref, GLuint mask) {
    Fixed& f = g_record.fixed;
    f.stencilFunc = func;
    f.stencilRef = ref;
    f.stencilValueMask = mask;
    glStencilFunc(func, ref, mask);
}

// glStencilOp sets front and back faces alike, so one set of operations is enough in the record.
void issueStencilOp(GLenum fail, GLenum depthFail, GLenum depthPass) {
    Fixed& f = g_record.fixed;
    f.stencilFail = fail;
    f.stencilDepthFail = depthFail;
    f.stencilDepthPass = depthPass;
    glStencilOp(fail, depthFail, depthPass);
}

void issueStencilMask(GLuint mask) {
    g_record.fixed.stencilMaskKnown = true;
    g_record.fixed.stencilWriteMask = mask;
    glStencilMask(mask);
}

void issueColorMask(uint8_t bits) {
    g_record.fixed.colorMask = bits;
    // Unpacks the layout learn builds: bit 1 is red, 2 green, 4 blue and 8 alpha.
    glColorMask(glBool(bits & 1), glBool(bits & 2), glBool(bits & 4), glBool(bits & 8));
}

void issueLineWidth(GLfloat width) {
    g_record.fixed.lineWidth = width;
    glLineWidth(width);
}

void issuePolygonOffsetFill(bool enabled) {
    g_record.fixed.polygonOffsetFill = enabled ? kOn : kOff;
    glSwitch(GL_POLYGON_OFFSET_FILL, enabled);
}

void issuePolygonOffset(GLfloat factor, GLfloat units) {
    g_record.fixed.polygonOffset[0] = factor;
    g_record.fixed.polygonOffset[1] = units;
    glPolygonOffset(factor, units);
}

void issueViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    Fixed& f = g_record.fixed;
    f.viewportKnown = true;
    f.viewport[0] = x;
    f.viewport[1] = y;
    f.viewport[2] = width;
    f.viewport[3] = height;
    glViewport(x, y, width, height);
}

void issueFramebuffer(GLuint framebuffer) {
    g_record.fixed.framebuffer = framebuffer;
    // Dropped on a bind of 0 too, so coming back to the window needs a new clear before its depth
    // counts as far.
    g_record.windowDepthFar = false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void issueRenderbuffer(GLuint renderbuffer) {
    g_record.fixed.renderbuffer = renderbuffer;
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
}

void issueClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    GLfloat* c = g_record.fixed.clearColor;
    c[0] = red;
    c[1] = green;
    c[2] = blue;
    c[3] = alpha;
    glClearColor(red, green, blue, alpha);
}

void issueClearStencil(GLint value) {
    g_record.fixed.clearStencilKnown = true;
    g_record.fixed.clearStencil = value;
    glClearStencil(value);
}

void issueClearDepth(GLfloat depth) {
    g_record.fixed.clearDepth = depth;
    glClearDepthf(depth);
}

}  // namespace detail

// ---------------------------------------------------------------- records

void invalidateStateCache() {
    // The matrix stacks are reset along with the records, if there are any.
    if (MatrixStacks* stacks = RenderHost::matrixStacks()) stacks->reset();
    // The active unit and the changed bits are carried over the reset; everything else returns to
    // the initial values of Record. The changed bits describe how GL differs from the baseline,
    // which forgetting the records does not alter.
    const GLenum activeTexture = g_record.activeTexture;
    const long changed = g_record.changedBits;
    g_record = detail::Record();
    g_record.activeTexture = activeTexture;
    g_record.changedBits = changed;
}

void forgetStateRecords() {
    // Unlike invalidateStateCache, this drops the active texture unit as well and leaves the
    // matrix stacks alone.
    const long changed = g_record.changedBits;
    g_record = detail::Record();
    // Makes the next enableVertexAttribs send all 16 switches instead of only the differences.
    g_record.attributesUnknown = true;
    g_record.changedBits = changed;
}

void forgetFixedFunction() {
    Fixed& f = g_record.fixed;
    // A fresh Fixed supplies the initial values, and only blending, depth test, writes and
    // function, and culling are copied. Scissor, stencil, viewport and frame buffer records stay
    // as they are.
    const Fixed fresh;
    f.blend = fresh.blend;
    f.blendSrc = fresh.blendSrc;
    f.blendDst = fresh.blendDst;
    f.depthTest = fresh.depthTest;
    f.depthWrite = fresh.depthWrite;
    f.depthFunc = fresh.depthFunc;
    f.cullFace = fresh.cullFace;
    f.cullFaceSide = fresh.cullFaceSide;
    f.frontFace = fresh.frontFace;
    // With the depth switches forgotten, a draw may have written depth unnoticed.
    g_record.windowDepthFar = false;
}

void useProgram(GLuint program) {
    if (program == g_record.currentProgram) return;
    g_record.currentProgram = program;
    glUseProgram(program);
}

GLuint currentProgram() {
    // Queried once and then kept, so later calls answer from the record.
    if (g_record.currentProgram == kUnknownName) {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        g_record.currentProgram = static_cast<GLuint>(program);
    }
    return g_record.currentProgram;
}

void deleteProgram(GLuint program) {
    // GL keeps a deleted program alive while it is in use, and the name may be given out again
    // later. Forgetting it makes the next useProgram reach GL even for an equal name.
    if (program == g_record.currentProgram) g_record.currentProgram = kUnknownName;
    glDeleteProgram(program);
}

void deleteFramebuffer(GLuint framebuffer) {
    if (framebuffer == 0) return;
    if (g_record.fixed.framebuffer == framebuffer) {
        // Deleting the bound frame buffer makes GL fall back to 0, and the record follows without
        // a bind call. The depth knowledge is dropped just as issueFramebuffer does.
        g_record.fixed.framebuffer = 0;
        g_record.windowDepthFar = false;
    }
    glDeleteFramebuffers(1, &framebuffer);
}

void deleteRenderbuffer(GLuint renderbuffer) {
    if (renderbuffer == 0) return;
    // GL likewise returns to render buffer 0 when the bound one is deleted.
    if (g_record.fixed.renderbuffer == renderbuffer) g_record.fixed.renderbuffer = 0;
    glDeleteRenderbuffers(1, &renderbuffer);
}

void bindTexture2D(GLuint textureId) { bindTexture2DN(0, textureId); }

void bindTexture2DN(GLuint textureUnit, GLuint textureId) { bindTextureN(textureUnit, textureId, GL_TEXTURE_2D); }

void bindTextureN(GLuint textureUnit, GLuint textureId, GLuint textureType) {
    // The records have 16 units; a larger unit would write outside them.
    if (textureUnit >= static_cast<GLuint>(detail::kMaxTextureUnits)) return;
    // Checked before the active unit is touched, so a repeated bind costs no GL call and may leave
    // another unit active.
    if (g_record.boundTextures[textureUnit] == textureId) return;
    g_record.boundTextures[textureUnit] = textureId;
    const GLenum unit = GL_TEXTURE0 + textureUnit;
    // Unit 2 becomes GL_TEXTURE0 + 2; the switch is skipped if that unit is already active.
    if (g_record.activeTexture != unit) {
        g_record.activeTexture = unit;
        glActiveTexture(unit);
    }
    glBindTexture(textureType, textureId);
}

void deleteTexture(GLuint textureId) {
    // A texture can be bound to several units, so all records are searched. The name may be reused
    // for a new texture, and marking it unknown lets that texture's first bind through.
    for (GLuint& texture : g_record.boundTextures)
        if (texture == textureId) texture = kUnknownName;
    glDeleteTextures(1, &textureId);
}

void bindVAO(GLuint vaoId) {
    Configuration* configuration = Configuration::getInstance();
    // Does nothing without support for vertex-array objects, so the recorded object is not changed
    // here either.
    if (!configuration || !configuration->supportsShareableVAO()) return;
    if (g_record.boundVAO == vaoId) return;
    g_record.boundVAO = vaoId;
    glBindVertexArrayOES(vaoId);
}

void enableVertexAttribs(uint32_t flags) {
    // Enabled attributes belong to the bound vertex-array object, and attributeFlags describes
    // object 0, so that one must be bound first.
    bindVAO(0);
    // The exclusive or leaves only the differences: with 0111 recorded and 0101 wanted, it gives
    // 0010 and only attribute 1 is disabled.
    const uint32_t changed = g_record.attributesUnknown ? 0xFFFFu : flags ^ g_record.attributeFlags;
    g_record.attributesUnknown = false;
    for (int i = 0; i < kMaxAttributes; ++i) {
        const uint32_t bit = 1u << i;
        if (!(changed & bit)) continue;
        if (flags & bit)
            glEnableVertexAttribArray(i);
        else
            glDisableVertexAttribArray(i);
    }
    g_record.attributeFlags = flags;
}

void enableVertexAttribsOfBoundVAO(uint32_t flags) {
    // With no object bound, the switches would land in the default state, so the recorded path is
    // used to keep attributeFlags right.
    if (g_record.boundVAO == 0) return enableVertexAttribs(flags);
    // Only enables, which suits a new object whose attributes all start disabled. attributeFlags
    // is left alone because it describes object 0, not this one.
    for (int i = 0; i < kMaxAttributes; ++i)
        if (flags & (1u << i)) glEnableVertexAttribArray(static_cast<GLuint>(i));
}

void setProjectionMatrixDirty() {}

// ---------------------------------------------------------------- notes

void noteBlend(bool enabled) {
    // The note functions expect the GL call to be made by the caller; they only bring the record
    // and the changed bit into line.
    g_record.fixed.blend = enabled ? kOn : kOff;
    markChanged(kChangedBlend, !enabled);
}

void noteBlendFunc(GLenum sfactor, GLenum dfactor) {
    // Records the factors alone and, unlike issueBlendFunc, leaves the blend switch as it is.
    g_record.fixed.blendSrc = sfactor;
    g_record.fixed.blendDst = dfactor;
    markChanged(kChangedBlendFunc, sfactor != kDefaultBlendSrc || dfactor != kDefaultBlendDst);
}

void noteDepthTest(bool enabled) {
    g_record.fixed.depthTest = enabled ? kOn : kOff;
    markChanged(kChangedDepthTest, !enabled);
    // May be called for a disabled test too, since judgeWindowDepth looks at the recorded switches
    // itself.
    judgeWindowDepth();
}

void noteDepthWrite(bool enabled) {
    g_record.fixed.depthWrite = enabled ? kOn : kOff;
    markChanged(kChangedDepthWrite, enabled);
    judgeWindowDepth();
}

void noteDepthFunc(GLenum func) {
    g_record.fixed.depthFunc = func;
    markChanged(kChangedDepthFunc, func != GL_LESS);
}

void noteCullFace(bool enabled) {
    g_record.fixed.cullFace = enabled ? kOn : kOff;
    markChanged(kChangedCullFace, enabled);
}

void noteCullFaceSide(GLenum side) {
    g_record.fixed.cullFaceSide = side;
    markChanged(kChangedCullFaceSide, side != GL_BACK);
}

void noteFrontFace(GLenum winding) {
    g_record.fixed.frontFace = winding;
    markChanged(kChangedFrontFace, winding != GL_CCW);
}

// ---------------------------------------------------------------- saving

const Fixed& current(uint32_t pieces) {
    // Walks one bit at a time and stops at the first bit outside kAllPieces, so the pieces must
    // fill the low bits without a gap. A request of 5 learns pieces 1 and 4.
    for (uint32_t piece = 1; piece & kAllPieces; piece <<= 1)
        if (pieces & piece) learn(piece);
    return g_record.fixed;
}

Saved save(uint32_t pieces) {
    Saved saved;
    // Bits outside kAllPieces are dropped, so restore sees only pieces that were looked up.
    saved.pieces = pieces & kAllPieces;
    // Copies the complete set of values, but only the requested pieces are sure to be known;
    // restore therefore reads nothing beyond them.
    saved.values = current(saved.pieces);
    return saved;
}

void restore(const Saved& saved) {
    // Acts on the saved pieces alone, so state changed outside them stays as the code in between
    // left it.
    const uint32_t p = saved.pieces;
    const Fixed& v = saved.values;
    if (p & kBlend) {
        setBlendEnabled(v.blend == kOn);
        // The function alone: it need not match the switch, and blendFunc
        // would set both.
        if (v.blendSrc != g_record.fixed.blendSrc || v.blendDst != g_record.fixed.blendDst) {
            g_record.fixed.blendSrc = v.blendSrc;
            g_record.fixed.blendDst = v.blendDst;
            markChanged(kChangedBlendFunc, v.blendSrc != kDefaultBlendSrc || v.blendDst != kDefaultBlendDst);
            glBlendFunc(v.blendSrc, v.blendDst);
        }
    }
    if (p & kCullFace) setCullFace(v.cullFace == kOn);
    // The side and the winding were learned as one piece and go back together.
    if (p & kCullSide) {
        setCullFaceSide(v.cullFaceSide);
        setFrontFace(v.frontFace);
    }
    if (p & kDepthTest) setDepthTest(v.depthTest == kOn);
    if (p & kDepthFunc) setDepthFunc(v.depthFunc);
    if (p & kClearDepth) setClearDepth(v.clearDepth);
    if (p & kDepthWrite) setDepthWrite(v.depthWrite == kOn);
    if (p & kDepthRange) setDepthRange(v.depthRange[0], v.depthRange[1]);
    // The fill switch and the offset values go back separately, because an offset can be set while
    // its switch is off.
    if (p & kPolygonOffset) {
        setPolygonOffsetFill(v.polygonOffsetFill == kOn);
        setPolygonOffset(v.polygonOffset[0], v.polygonOffset[1]);
    }
    if (p & kStencilFunc) {
        setStencilFunc(v.stencilFunc, v.stencilRef, v.stencilValueMask);
        setStencilOp(v.stencilFail, v.stencilDepthFail, v.stencilDepthPass);
    }
    if (p & kStencilMask) setStencilMask(v.stencilWriteMask);
    // Switched last: the function and masks are put back while it is on.
    if (p & kStencilTest) setStencilTest(v.stencilTest == kOn);
    // Takes the packed mask apart again: 11 turns red, green and alpha on and blue off.
    if (p & kColorMask) setColorMask(v.colorMask & 1, v.colorMask & 2, v.colorMask & 4, v.colorMask & 8);
    if (p & kLineWidth) setLineWidth(v.lineWidth);
    if (p & kScissorTest) setScissorTest(v.scissorTest == kOn);
    if (p & kScissorBox) setScissorBox(v.scissorBox[0], v.scissorBox[1], v.scissorBox[2], v.scissorBox[3]);
    // Binding a frame buffer does not change the viewport in GL, so each has its own piece and a
    // caller that needs both must save both.
    if (p & kViewport) setViewport(v.viewport[0], v.viewport[1], v.viewport[2], v.viewport[3]);
    if (p & kFramebuffer) bindFramebuffer(v.framebuffer);
    if (p & kRenderbuffer) bindRenderbuffer(v.renderbuffer);
    if (p & kClearColor) setClearColor(v.clearColor[0], v.clearColor[1], v.clearColor[2], v.clearColor[3]);
    if (p & kClearStencil) setClearStencil(v.clearStencil);
}

// ---------------------------------------------------------------- window depth

namespace {

// After a glClear: whether the window's depth is now known far.
void judgeClear(GLbitfield mask) {
    if (!(mask & GL_DEPTH_BUFFER_BIT)) return;
    // Reads all the values needed at once, including the depth test that judgeWindowDepth consults
    // below, so none of them is unknown there.
    const Fixed& f = current(kFramebuffer | kDepthWrite | kScissorTest | kClearDepth | kDepthTest);
    // Clearing another frame buffer says nothing about the window, so the flag keeps its value.
    if (f.framebuffer != 0) return;
    // glClear leaves depth untouched while depth writes are off.
    if (f.depthWrite != kOn) return;
    // Every pixel reached with 1, and no draw can write depth from here
    // without a change the record sees.
    g_record.windowDepthFar = f.scissorTest == kOff && f.clearDepth == 1.0f;
    // Writes are on and the window is bound at this point, so the flag survives only if the depth
    // test is off. With the test on, the next draw could already write depth.
    judgeWindowDepth();
}

}  // namespace

void clear(GLbitfield mask) {
    glClear(mask);
    // Judging after the clear is fine, since glClear changes none of the state that is read.
    judgeClear(mask);
}

void clearThenStopDepthWrites(GLbitfield mask) {
    // Must be read before writes are switched off below, or the answer would always be false.
    const bool depthCleared = (mask & GL_DEPTH_BUFFER_BIT) && current(kDepthWrite).depthWrite == kOn;
    glClear(mask);
    // Ends depth writes before anything is drawn, so the far depth can be kept even with the depth
    // test on, where clear would give it up.
    setDepthWrite(false);
    // The depth was not touched, so whatever was known before still holds.
    if (!depthCleared) return;
    // Nothing can have drawn between the clear and the end of the writes.
    const Fixed& f = current(kFramebuffer | kScissorTest | kClearDepth);
    if (f.framebuffer == 0) g_record.windowDepthFar = f.scissorTest == kOff && f.clearDepth == 1.0f;
}

// For depth changes the record cannot see, such as drawing done by other code.
void forgetWindowDepth() { g_record.windowDepthFar = false; }

bool windowDepthIsFar() {
    // Answers at once when the flag is down, without querying GL.
    if (!g_record.windowDepthFar) return false;
    const Fixed& f = current(kFramebuffer | kDepthRange | kPolygonOffset);
    // The stored depth alone is not enough: a different depth range or a polygon offset shifts the
    // depths of coming draws, so the answer is false then, though the flag stays up and counts
    // again once they are back to 0 to 1 and off.
    return f.framebuffer == 0 && f.depthRange[0] == 0.0f && f.depthRange[1] == 1.0f && f.polygonOffsetFill == kOff;
}

}  // namespace glstate
}  // namespace cairn
