#pragma once
// Turns the render commands that nodes queue during a visit into GL draw
// calls. This first version holds the frame's side of it: the clear at the
// start of every frame, the clear colour, the 2D depth test, the draw
// statistics and the GL-view set-up. Render commands, their queues and the
// triangle batching come with the command types.

#include <cstddef>
#include <cstdint>

#include "core/Types.h"

namespace cairn {

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Called when the Director receives its GL view; rendering is allowed
    // from then on.
    void initGLView();
    bool isGLViewAssigned() const { return _glViewAssigned; }

    // Clears colour and depth of the current frame buffer.
    void clear();
    // Draws and empties everything queued.
    void render();

    void setClearColor(const Color4F& color) { _clearColor = color; }
    const Color4F& getClearColor() const { return _clearColor; }
    void setDepthTest(bool enable);
    bool isDepthTest() const { return _isDepthTestFor2D; }

    void addDrawnBatches(size_t number) { _drawnBatches += number; }
    size_t getDrawnBatches() const { return _drawnBatches; }
    void addDrawnVertices(size_t number) { _drawnVertices += number; }
    size_t getDrawnVertices() const { return _drawnVertices; }
    void clearDrawStats() {
        _drawnBatches = 0;
        _drawnVertices = 0;
    }

private:
    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool _glViewAssigned = false;
    size_t _drawnBatches = 0;
    size_t _drawnVertices = 0;
    bool _isDepthTestFor2D = false;
};

}  // namespace cairn
