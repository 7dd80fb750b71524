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
    Size getWinSize() override { return Size::ZERO; }
    Size getWinSizeInPixels() override { return Size::ZERO; }
    unsigned int getTotalFrames() override { return 0; }
    float getAnimationInterval() override { return 1.0f / 60; }
    MatrixStack& getModelViewStack() override { return _modelView; }
    void pushMatrix(MATRIX_STACK_TYPE) override {}
    void popMatrix(MATRIX_STACK_TYPE) override {}
    void loadIdentityMatrix(MATRIX_STACK_TYPE) override {}
    const Mat4& getMatrix(MATRIX_STACK_TYPE) override { return _identity; }
    const Mat4& getProjectionMatrix(size_t) override { return _identity; }
    size_t getProjectionMatrixStackSize() override { return 1; }
    void resetMatrixStack() override {}
    bool getVisitingCameraView(Mat4*) override { return false; }
    GLProgramState* getNodeProgramState(Node*) override { return nullptr; }
    // The scene graph's part: nothing of it is under test here.
    Size getVisibleSize() override { return Size::ZERO; }
    Vec2 getVisibleOrigin() override { return Vec2::ZERO; }
    float getZEye() override { return 0.0f; }
    void loadMatrix(MATRIX_STACK_TYPE, const Mat4&) override {}
    void multiplyMatrix(MATRIX_STACK_TYPE, const Mat4&) override {}
    void pushProjectionMatrix(size_t) override {}
    void popProjectionMatrix(size_t) override {}
    void loadProjectionMatrix(const Mat4&, size_t) override {}
    DirectorProjection getProjection() override { return DirectorProjection::DEFAULT; }
    void setProjection(DirectorProjection) override {}
    void setViewport() override {}
    Director* getDirector() override { return nullptr; }
    ActionManager* getActionManager() override { return nullptr; }
    EventDispatcher* getEventDispatcher() override { return nullptr; }
    Scene* getRunningScene() override { return nullptr; }
    GLView* getOpenGLView() override { return nullptr; }
    GLView* peekOpenGLView() override { return nullptr; }
    Size getFrameSize() override { return Size::ZERO; }
    void setScissorInPoints(float, float, float, float) override {}
    void setIMEKeyboardState(bool) override {}
    void designResolutionChanged(const Size&) override {}
    bool isValid() override { return false; }
    void mainLoop(float) override {}
    void drawScene() override {}
    bool isValidAnimationInterval(float) override { return false; }
    bool getUseSystemFont() override { return false; }
    const std::string& getUseBMFFilter() override { return _noFilter; }
    int getTTFFontSzie() override { return 0; }

private:
    RenderHost* _previous;
    Mat4 _identity;
    MatrixStack _modelView;
    std::string _noFilter;
};

inline std::unique_ptr<Renderer> makeRenderer(bool withGLView = true) {
    Configuration::getInstance()->gatherGPUInfo();
    RenderState::finalize();
    RenderState::initialize();
    GL::invalidateStateCache();
    auto renderer = std::make_unique<Renderer>();
    if (withGLView) renderer->initGLView();
    return renderer;
}

}  // namespace rendertest
}  // namespace cairn
