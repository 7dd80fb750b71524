#pragma once
// Sink for Bullet's debug drawing: every shape Bullet reports ends up as
// coloured line segments in world space, drawn once per frame as one line
// list through a custom command.

#include <LinearMath/btIDebugDraw.h>

#include <cstdint>

#include "base/Mat4.h"
#include "base/RefPtr.h"
#include "base/Types.h"
#include "base/Vec3.h"
#include "base/Vec4.h"
#include "platform/GL.h"
#include "renderer/CustomCommand.h"

namespace cairn {

class GLProgram;
class Renderer;

class Physics3DDebugDrawer : public btIDebugDraw {
public:
    struct V3F_V4F {
        Vec3 vertex;
        Vec4 color;
    };

    Physics3DDebugDrawer();
    ~Physics3DDebugDrawer() override;

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawContactPoint(const btVector3& PointOnB, const btVector3& normalOnB, btScalar distance, int lifeTime,
                          const btVector3& color) override;
    void reportErrorWarning(const char* warningString) override;
    void draw3dText(const btVector3& location, const char* textString) override;
    void setDebugMode(int debugMode) override { _debugMode = debugMode; }
    int getDebugMode() const override { return _debugMode; }

    void clear() { _bufferCount = 0; }
    void draw(Renderer* renderer);

    int getCapacity() const { return _bufferCapacity; }
    int getCount() const { return _bufferCount; }
    const V3F_V4F* getVertices() const { return _buffer; }

private:
    // Grows (at least doubling) so n more vertices fit; false when it cannot.
    bool ensureCapacity(int count);
    void onDraw(const Mat4& transform, uint32_t flags);
    void setAttribPointers();

    GLuint _vao = 0;
    GLuint _vbo = 0;
    int _bufferCapacity = 0;
    int _bufferCount = 0;
    V3F_V4F* _buffer = nullptr;
    BlendFunc _blendFunc = BlendFunc::DISABLE;
    CustomCommand _customCommand;
    RefPtr<GLProgram> _program;  // retained: a script can replace or drop the cache's
    bool _dirty = true;
    int _debugMode = DBG_DrawWireframe | DBG_DrawConstraints | DBG_DrawConstraintLimits;
};

}  // namespace cairn
