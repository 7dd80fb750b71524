#include "renderer/ccGLStateCache.h"

#include "core/Configuration.h"
#include "renderer/RenderHost.h"
#include "renderer/RenderState.h"

namespace cairn {
namespace glstate {

namespace {

constexpr GLuint kGLStateCacheNone = static_cast<GLuint>(-1);
constexpr int kGLStateCacheMaxTextureUnits = 16;
constexpr int kGLStateCacheMaxAttributes = 16;

enum class BlendSwitch : uint8_t { Unknown, Off, On };

struct GLStateCacheRecords {
    GLuint currentProgram = kGLStateCacheNone;
    GLuint boundTextures[kGLStateCacheMaxTextureUnits] = {
        kGLStateCacheNone, kGLStateCacheNone, kGLStateCacheNone, kGLStateCacheNone,
        kGLStateCacheNone, kGLStateCacheNone, kGLStateCacheNone, kGLStateCacheNone,
        kGLStateCacheNone, kGLStateCacheNone, kGLStateCacheNone, kGLStateCacheNone,
        kGLStateCacheNone, kGLStateCacheNone, kGLStateCacheNone, kGLStateCacheNone};
    GLenum blendingSource = kGLStateCacheNone;
    GLenum blendingDest = kGLStateCacheNone;
    GLenum activeTexture = kGLStateCacheNone;
    GLuint boundVAO = 0;
    uint32_t attributeFlags = 0;
    // Set when GL's enabled attributes are unknown: the next
    // enableVertexAttribs sets every one of them.
    bool attributesUnknown = false;
    // GL_BLEND apart from the function: code that switches blending on or
    // off leaves the function alone.
    BlendSwitch blending = BlendSwitch::Unknown;
    // Set only by the frame's clear; see windowDepthIsFar.
    bool windowDepthFar = false;
};

GLStateCacheRecords g_glStateCache;

void glStateCacheSwitchBlend(bool enabled) {
    const BlendSwitch wanted = enabled ? BlendSwitch::On : BlendSwitch::Off;
    if (g_glStateCache.blending == wanted) return;
    g_glStateCache.blending = wanted;
    if (enabled)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

}  // namespace

void invalidateStateCache() {
    if (MatrixStacks* stacks = RenderHost::matrixStacks()) stacks->reset();
    g_glStateCache.attributeFlags = 0;
    g_glStateCache.currentProgram = kGLStateCacheNone;
    for (GLuint& texture : g_glStateCache.boundTextures) texture = kGLStateCacheNone;
    g_glStateCache.blendingSource = kGLStateCacheNone;
    g_glStateCache.blendingDest = kGLStateCacheNone;
    g_glStateCache.blending = BlendSwitch::Unknown;
    g_glStateCache.boundVAO = 0;
    g_glStateCache.windowDepthFar = false;
}

void forgetStateRecords() {
    g_glStateCache.currentProgram = kGLStateCacheNone;
    for (GLuint& texture : g_glStateCache.boundTextures) texture = kGLStateCacheNone;
    g_glStateCache.blendingSource = kGLStateCacheNone;
    g_glStateCache.blendingDest = kGLStateCacheNone;
    g_glStateCache.activeTexture = kGLStateCacheNone;
    g_glStateCache.attributesUnknown = true;
    g_glStateCache.blending = BlendSwitch::Unknown;
    g_glStateCache.windowDepthFar = false;
}

void useProgram(GLuint program) {
    if (program == g_glStateCache.currentProgram) return;
    g_glStateCache.currentProgram = program;
    glUseProgram(program);
}

void deleteProgram(GLuint program) {
    if (program == g_glStateCache.currentProgram) g_glStateCache.currentProgram = kGLStateCacheNone;
    glDeleteProgram(program);
}

void blendFunc(GLenum sfactor, GLenum dfactor) {
    const bool replaces = sfactor == GL_ONE && dfactor == GL_ZERO;
    if (sfactor == g_glStateCache.blendingSource && dfactor == g_glStateCache.blendingDest &&
        g_glStateCache.blending == (replaces ? BlendSwitch::Off : BlendSwitch::On))
        return;
    glStateCacheSwitchBlend(!replaces);
    if (sfactor != g_glStateCache.blendingSource || dfactor != g_glStateCache.blendingDest) {
        g_glStateCache.blendingSource = sfactor;
        g_glStateCache.blendingDest = dfactor;
        glBlendFunc(sfactor, dfactor);
    }
    // Keeps the default state block a mirror of what GL holds.
    if (RenderState::StateBlock* defaults = RenderState::StateBlock::getDefaultState()) {
        defaults->setBlend(!replaces);
        defaults->setBlendSrc(static_cast<int>(sfactor));
        defaults->setBlendDst(static_cast<int>(dfactor));
    }
}

void setBlendEnabled(bool enabled) {
    glStateCacheSwitchBlend(enabled);
    if (RenderState::StateBlock* defaults = RenderState::StateBlock::getDefaultState()) defaults->setBlend(enabled);
}

void bindTexture2D(GLuint textureId) { bindTexture2DN(0, textureId); }

void bindTexture2DN(GLuint textureUnit, GLuint textureId) { bindTextureN(textureUnit, textureId, GL_TEXTURE_2D); }

void bindTextureN(GLuint textureUnit, GLuint textureId, GLuint textureType) {
    // The records have 16 units; a larger unit would write outside them.
    if (textureUnit >= static_cast<GLuint>(kGLStateCacheMaxTextureUnits)) return;
    if (g_glStateCache.boundTextures[textureUnit] == textureId) return;
    g_glStateCache.boundTextures[textureUnit] = textureId;
    const GLenum unit = GL_TEXTURE0 + textureUnit;
    if (g_glStateCache.activeTexture != unit) {
        g_glStateCache.activeTexture = unit;
        glActiveTexture(unit);
    }
    glBindTexture(textureType, textureId);
}

void deleteTexture(GLuint textureId) {
    for (GLuint& texture : g_glStateCache.boundTextures)
        if (texture == textureId) texture = kGLStateCacheNone;
    glDeleteTextures(1, &textureId);
}

void bindVAO(GLuint vaoId) {
    Configuration* configuration = Configuration::getInstance();
    if (!configuration || !configuration->supportsShareableVAO()) return;
    if (g_glStateCache.boundVAO == vaoId) return;
    g_glStateCache.boundVAO = vaoId;
    glBindVertexArrayOES(vaoId);
}

void enableVertexAttribs(uint32_t flags) {
    bindVAO(0);
    const uint32_t changed = g_glStateCache.attributesUnknown ? 0xFFFFu : flags ^ g_glStateCache.attributeFlags;
    g_glStateCache.attributesUnknown = false;
    for (int i = 0; i < kGLStateCacheMaxAttributes; ++i) {
        const uint32_t bit = 1u << i;
        if (!(changed & bit)) continue;
        if (flags & bit)
            glEnableVertexAttribArray(i);
        else
            glDisableVertexAttribArray(i);
    }
    g_glStateCache.attributeFlags = flags;
}

void setProjectionMatrixDirty() {}

void noteFrameDepthClear() {
    // What a script or another pass may have left decides what the clear
    // reached; GL is asked rather than trusted. Where a table answers
    // nothing (the benchmarks' null table) the defaults stand.
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    GLfloat clearDepth = 1.0f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    g_glStateCache.windowDepthFar = framebuffer == 0 && glIsEnabled(GL_SCISSOR_TEST) == GL_FALSE && clearDepth == 1.0f;
}

void forgetWindowDepth() { g_glStateCache.windowDepthFar = false; }

bool windowDepthIsFar() {
    if (!g_glStateCache.windowDepthFar) return false;
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    GLfloat range[2] = {0.0f, 1.0f};
    glGetFloatv(GL_DEPTH_RANGE, range);
    return framebuffer == 0 && range[0] == 0.0f && range[1] == 1.0f && glIsEnabled(GL_POLYGON_OFFSET_FILL) == GL_FALSE;
}

}  // namespace glstate
}  // namespace cairn
