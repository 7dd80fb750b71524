#pragma once
// Stencil-masked drawing for clipping. Each open clipping layer owns one
// stencil bit (layer n, bit n): before the stencil is drawn the manager
// saves the GL stencil state and clears its bit, the stencil then sets the
// bit where it draws, the clipped children draw only where this bit and
// the bits of every enclosing layer are set, and afterwards the saved state
// comes back. The three steps run from custom commands in draw order.
//
// Layers nested deeper than the stencil buffer has bits cannot be given a
// bit: such a layer logs once, draws its stencil nowhere and leaves its
// children clipped by the enclosing layers only. A target with no stencil
// bits at all (a render texture made without a depth-stencil buffer) makes
// every layer such a one; there GL passes every stencil test, so it is the
// colour mask, off while the stencil draws, that keeps the stencil out of
// the picture.

#include "platform/GL.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {

class StencilStateManager {
public:
    StencilStateManager();
    StencilStateManager(const StencilStateManager&) = delete;
    StencilStateManager& operator=(const StencilStateManager&) = delete;

    // Kept for the owner (the clipping node chooses its program by it).
    void setAlphaThreshold(GLfloat alphaThreshold) { _alphaThreshold = alphaThreshold; }
    GLfloat getAlphaThreshold() const { return _alphaThreshold; }
    // Clip to the outside of the stencil instead of the inside.
    void setInverted(bool inverted) { _inverted = inverted; }
    bool isInverted() const { return _inverted; }

    void onBeforeVisit();
    void onAfterDrawStencil();
    void onAfterVisit();

private:
    void drawFullScreenQuadClearStencil();

    GLfloat _alphaThreshold = 1.0f;
    bool _inverted = false;
    // The stencil state and depth writes found at the visit's start.
    glstate::Saved _saved;
    glstate::Saved _savedDepthWrite;
    glstate::Saved _savedColorMask;
    GLuint _mask_layer_le = 0;
    GLuint _mask_layer = 0;
    // This layer had no stencil bit left.
    bool _overflow = false;
    bool _overflowLogged = false;

    // Open layers of all managers; -1 when no clipping is active.
    static GLint s_layer;
};

}  // namespace cairn
