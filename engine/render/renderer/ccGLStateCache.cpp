#include "renderer/ccGLStateCache.h"

#include "core/Configuration.h"
#include "renderer/RenderHost.h"
#include "renderer/RenderState.h"

namespace cairn {
namespace GL {

namespace {

constexpr GLuint kGLStateCacheNone = static_cast<GLuint>(-1);
constexpr int kGLStateCacheMaxTextureUnits = 16;
constexpr int kGLStateCacheMaxAttributes = 16;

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
};

GLStateCacheRecords g_glStateCache;

// Keeps the default state block a mirror of what GL holds.
void glStateCacheSetBlending(GLenum sfactor, GLenum dfactor) {
    RenderState::StateBlock* defaults = RenderState::StateBlock::getDefaultState();
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
        if (defaults) defaults->setBlend(false);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
        if (defaults) {
            defaults->setBlend(true);
            defaults->setBlendSrc(static_cast<int>(sfactor));
            defaults->setBlendDst(static_cast<int>(dfactor));
        }
    }
}

}  // namespace

void invalidateStateCache() {
    if (MatrixStacks* stacks = RenderHost::matrixStacks()) stacks->reset();
    g_glStateCache.attributeFlags = 0;
    g_glStateCache.currentProgram = kGLStateCacheNone;
    for (GLuint& texture : g_glStateCache.boundTextures) texture = kGLStateCacheNone;
    g_glStateCache.blendingSource = kGLStateCacheNone;
    g_glStateCache.blendingDest = kGLStateCacheNone;
    g_glStateCache.boundVAO = 0;
}

void forgetStateRecords() {
    g_glStateCache.currentProgram = kGLStateCacheNone;
    for (GLuint& texture : g_glStateCache.boundTextures) texture = kGLStateCacheNone;
    g_glStateCache.blendingSource = kGLStateCacheNone;
    g_glStateCache.blendingDest = kGLStateCacheNone;
    g_glStateCache.activeTexture = kGLStateCacheNone;
    g_glStateCache.attributesUnknown = true;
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
    if (sfactor == g_glStateCache.blendingSource && dfactor == g_glStateCache.blendingDest) return;
    g_glStateCache.blendingSource = sfactor;
    g_glStateCache.blendingDest = dfactor;
    glStateCacheSetBlending(sfactor, dfactor);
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

}  // namespace GL
}  // namespace cairn
