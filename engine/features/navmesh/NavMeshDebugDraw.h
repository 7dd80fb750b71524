#pragma once
// The sink of Detour's debug drawing: every primitive Detour begins (lines
// or triangles, with a width and a depth-write setting) is collected into
// one vertex list, uploaded once a frame and drawn through one custom
// command, one draw call per primitive. Points and quads are collected but
// not drawn; textured vertices are dropped.

#include <DebugDraw.h>

#include <cstdint>
#include <vector>

#include "base/RefPtr.h"
#include "renderer/CustomCommand.h"
#include "renderer/RenderState.h"

namespace cairn {

class GLProgram;
class Renderer;

class NavMeshDebugDraw : public duDebugDraw {
public:
    struct Vertex {
        float position[3];
        float color[4];
    };
    struct Primitive {
        uint32_t type;  // GL_POINTS, GL_LINES or GL_TRIANGLES
        bool depthMask;
        // Vertex indices; 32 bits so frames past 65,535 vertices draw right.
        uint32_t start;
        uint32_t end;
        float size;
    };

    NavMeshDebugDraw();
    ~NavMeshDebugDraw() override;
    NavMeshDebugDraw(const NavMeshDebugDraw&) = delete;
    NavMeshDebugDraw& operator=(const NavMeshDebugDraw&) = delete;

    void depthMask(bool state) override;
    void texture(bool state) override;
    void begin(duDebugDrawPrimitives prim, float size = 1.0f) override;
    void vertex(const float* pos, unsigned int color) override;
    void vertex(float x, float y, float z, unsigned int color) override;
    void vertex(const float* pos, unsigned int color, const float* uv) override;
    void vertex(float x, float y, float z, unsigned int color, float u, float v) override;
    void end() override;

    // Empties the vertex and primitive lists.
    void clear();
    // Queues the command; it draws in the renderer's pass of this frame.
    void draw(Renderer* renderer);

    const std::vector<Vertex>& getVertices() const { return _vertices; }
    const std::vector<Primitive*>& getPrimitives() const { return _primitives; }
    const CustomCommand& getCommand() const { return _command; }

private:
    void onDraw(const Mat4& transform, uint32_t flags);

    std::vector<Vertex> _vertices;
    std::vector<Primitive*> _primitives;  // owned
    Primitive* _current = nullptr;        // owned; open between begin and end
    RefPtr<GLProgram> _program;           // retained: a script can replace or drop the cache's
    CustomCommand _command;
    RenderState::StateBlock* _stateBlock = nullptr;  // retained
    bool _depthMask = true;
    uint32_t _vbo = 0;
    bool _dirty = true;
};

}  // namespace cairn
