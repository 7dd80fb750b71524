#pragma once
// Geometry helpers shared by the renderer tests.
#include <array>
#include <memory>
#include <vector>

#include "base/Types.h"
#include "core/Configuration.h"
#include "renderer/RenderHost.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/TrianglesCommand.h"
#include "renderer/ccGLStateCache.h"

namespace cairn {
namespace rendertest {

// Four corners of an axis-aligned quad (top-left, bottom-left, top-right,
// bottom-right) and the indices of its two triangles.
struct Quad {
    std::array<V3F_C4B_T2F, 4> verts;
    std::array<unsigned short, 6> indices{{0, 1, 2, 3, 2, 1}};

    Quad(float left, float bottom, float right, float top, Color4B color) {
        const float xs[4] = {left, left, right, right};
        const float ys[4] = {top, bottom, top, bottom};
        for (int i = 0; i < 4; ++i) {
            verts[i].vertices = Vec3(xs[i], ys[i], 0.0f);
            verts[i].colors = color;
            verts[i].texCoords = Tex2F(0.0f, 0.0f);
        }
    }
    TrianglesCommand::Triangles triangles() {
        TrianglesCommand::Triangles t;
        t.verts = verts.data();
        t.indices = indices.data();
        t.vertCount = 4;
        t.indexCount = 6;
        return t;
    }
};

// Geometry of any size: `vertices` vertices and `indices` indices that all
// point at the first triangle.
struct Mesh {
    std::vector<V3F_C4B_T2F> verts;
    std::vector<unsigned short> indices;

    Mesh(int vertexCount, int indexCount)
        : verts(static_cast<size_t>(vertexCount)), indices(static_cast<size_t>(indexCount)) {
        for (int i = 0; i < indexCount; ++i) indices[static_cast<size_t>(i)] = static_cast<unsigned short>(i % 3);
    }
    TrianglesCommand::Triangles triangles() {
        TrianglesCommand::Triangles t;
        t.verts = verts.data();
        t.indices = indices.data();
        t.vertCount = static_cast<int>(verts.size());
        t.indexCount = static_cast<int>(indices.size());
        return t;
    }
};

// The shared start of every renderer test: fresh default state block and
// state cache, capabilities of the current table, a renderer with its GL
// objects.
// The host the programs' built-in uniforms come from, for tests without a
// Director: every matrix is the identity (the projection of a "noMVP"
// program included, which draws nothing without one). Installed while it
// lives; the host before it comes back afterwards.
class IdentityRenderHost final : public RenderHost {
public:
    IdentityRenderHost() : _previous(RenderHost::get()) { RenderHost::install(this); }
    ~IdentityRenderHost() override { RenderHost::install(_previous); }
    IdentityRenderHost(const IdentityRenderHost&) = delete;
    IdentityRenderHost& operator=(const IdentityRenderHost&) = delete;

    Scheduler* getScheduler() override { return nullptr; }
    void dispatchEvent(Event*) override {}
    void addEventListenerWithFixedPriority(EventListener*, int) override {}
    void removeEventListener(EventListener*) override {}
    Vec2 convertToGL(const Vec2& point) override { return point; }
    Renderer* getRenderer() override { return nullptr; }
    TextureCache* getTextureCache() override { return nullptr; }
    float getContentScaleFactor() override { return 1.0f; }
    unsigned int getTotalFrames() override { return 0; }
    float getAnimationInterval() override { return 1.0f / 60; }
    MatrixStacks& getMatrixStacks() override { return _stacks; }
    bool getVisitingCameraView(Mat4*) override { return false; }
    GLProgramState* getTargetProgramState(Ref*) override { return nullptr; }

private:
    RenderHost* _previous;
    MatrixStacks _stacks;
};

inline std::unique_ptr<Renderer> makeRenderer(bool withGLView = true) {
    Configuration::getInstance()->gatherGPUInfo();
    RenderState::finalize();
    RenderState::initialize();
    glstate::invalidateStateCache();
    auto renderer = std::make_unique<Renderer>();
    if (withGLView) renderer->initGLView();
    return renderer;
}

}  // namespace rendertest
}  // namespace cairn
