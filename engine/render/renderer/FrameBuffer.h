#pragma once
// The framebuffer cameras draw into, with its clear values. Only the default
// frame buffer exists: it wraps the framebuffer the GL view had bound when
// the Director received the view.

#include <cstdint>
#include <set>

#include "base/Ref.h"
#include "base/Types.h"
#include "platform/GL.h"

namespace cairn {

namespace experimental {

// Left, bottom, width, height.
struct Viewport {
    Viewport() = default;
    Viewport(float left, float bottom, float width, float height)
        : _left(left), _bottom(bottom), _width(width), _height(height) {}
    float _left = 0.0f;
    float _bottom = 0.0f;
    float _width = 1.0f;
    float _height = 1.0f;
};

class FrameBuffer : public Ref {
public:
    // Created on the first call with a view (reading the current
    // framebuffer binding) and autoreleased; null while the view is null.
    // The Director's GL view: only whether there is one matters here.
    static FrameBuffer* getOrCreateDefaultFBO(const void* glView);
    // Clears every live frame buffer, in the set's order.
    static void clearAllFBOs();

    // Saves the current binding and binds this framebuffer; restoreFBO
    // binds the saved one again. Not nestable.
    void applyFBO();
    void restoreFBO();
    // Clears colour, depth and stencil, leaving the binding as it was.
    void clearFBO();

    GLuint getFBO() const { return _fbo; }
    bool isDefaultFBO() const { return _isDefault; }
    void setClearColor(const Color4F& color) { _clearColor = color; }
    void setClearDepth(float depth) { _clearDepth = depth; }
    void setClearStencil(int8_t stencil) { _clearStencil = stencil; }
    const Color4F& getClearColor() const { return _clearColor; }
    float getClearDepth() const { return _clearDepth; }
    int8_t getClearStencil() const { return _clearStencil; }

    ~FrameBuffer() override;

protected:
    FrameBuffer();

    GLuint _fbo = 0;
    GLuint _previousFBO = 0;
    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    float _clearDepth = 1.0f;
    int8_t _clearStencil = 0;
    bool _isDefault = false;

    static std::set<FrameBuffer*>& frameBuffers();
    static FrameBuffer* _defaultFBO;
};

}  // namespace experimental
}  // namespace cairn
