#pragma once
// How a scene is seen: a projection, a view taken from the camera's own
// world transform, a viewport, a depth that orders it among the scene's
// cameras and a flag that selects which nodes it draws. While a scene
// renders, one camera at a time is the visiting camera.

#include <cstdint>

#include "scene2d/Frustum.h"
#include "base/Mat4.h"
#include "base/Vec3.h"
#include "renderer/FrameBuffer.h"
#include "scene2d/Node.h"
#include "base/WeakPtr.h"

namespace cairn {

class Scene;
class EventDispatcher;
class CameraBackgroundBrush;

class Camera : public Node {
public:
    enum class Type { PERSPECTIVE = 1, ORTHOGRAPHIC = 2 };

    // Flag 1, depth -1, the whole frame buffer as viewport, a depth brush of
    // depth 1, no projection until one of the inits runs.
    Camera();

    // The default set-up for the Director's projection, depth 0.
    static Camera* create();
    static Camera* createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    static Camera* createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

    // Null outside a scene's render.
    static Camera* getVisitingCamera() { return _visitingCamera; }
    static const experimental::Viewport& getDefaultViewport() { return _defaultViewport; }
    static void setDefaultViewport(const experimental::Viewport& viewport) { _defaultViewport = viewport; }
    // The running scene's default camera, or null.
    static Camera* getDefaultCamera();

    bool initDefault();
    bool initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    bool initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

    Type getType() const { return _type; }
    unsigned short getCameraFlag() const { return _cameraFlag; }
    void setCameraFlag(unsigned short flag) { _cameraFlag = flag; }
    int8_t getDepth() const { return _depth; }
    void setDepth(int8_t depth);
    int getRenderOrder() const;
    float getNearPlane() const { return _nearPlane; }
    float getFarPlane() const { return _farPlane; }

    void lookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

    // The distance in front of this camera of the translation of
    // `transform`.
    float getDepthInView(const Mat4& transform) const;

    // World points to window points in UI coordinates (origin top-left) or
    // GL coordinates (origin bottom-left). A point on the camera's plane
    // gives non-finite coordinates.
    Vec2 project(const Vec3& src) const;
    Vec2 projectGL(const Vec3& src) const;
    // Window points (z from -1 at the near plane to 1 at the far plane) back
    // to world points, against the Director's window size or `size`.
    Vec3 unproject(const Vec3& src) const;
    Vec3 unprojectGL(const Vec3& src) const;
    void unproject(const Size& size, const Vec3* src, Vec3* dst) const;
    void unprojectGL(const Size& size, const Vec3* src, Vec3* dst) const;

    const Mat4& getProjectionMatrix() const { return _projection; }
    const Mat4& getViewMatrix() const;
    const Mat4& getViewProjectionMatrix() const;
    // Reaches the view-projection only once the view changes next.
    void setAdditionalProjection(const Mat4& mat);
    bool isViewProjectionUpdated() const { return _viewProjectionUpdated; }

    // Whether any of the box may be seen: false only when it lies wholly
    // outside one plane of the view volume (and for no box at all). The
    // frustum is rebuilt after the view or the projection changed.
    bool isVisibleInFrustum(const AABB* aabb) const;

    void setScene(Scene* scene);

    // Retained; null renders into the current target.
    void setFrameBufferObject(experimental::FrameBuffer* fbo);
    experimental::FrameBuffer* getFrameBufferObject() const { return _fbo; }
    // Fractions of the frame buffer; used only with a frame buffer.
    void setViewport(const experimental::Viewport& viewport) { _viewport = viewport; }
    const experimental::Viewport& getViewport() const { return _viewport; }
    // Makes the camera's frame buffer and viewport current; restore puts
    // back what apply found.
    void apply();
    void restore();
    void applyFrameBufferObject();
    void restoreFrameBufferObject();
    void applyViewport();
    void restoreViewport();

    // Retained; null leaves the frame buffer alone before each pass.
    void setBackgroundBrush(CameraBackgroundBrush* clearBrush);
    CameraBackgroundBrush* getBackgroundBrush() const { return _clearBrush; }
    // The brush's own answer; false without a brush.
    bool isBrushValid();
    // Runs the brush once, after apply: the scene does it for every pass.
    void clearBackground();

    void onEnter() override;
    void onExit() override;
    void visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    ~Camera() override;

    // Not retained; reads null once it is gone.

    WeakPtr<Scene> _scene;
    Mat4 _projection;
    mutable Mat4 _view;
    mutable Mat4 _viewInv;
    mutable Mat4 _viewProjection;
    Type _type = Type::PERSPECTIVE;
    float _fieldOfView = 0.0f;
    float _zoom[2] = {0.0f, 0.0f};
    float _aspectRatio = 0.0f;
    float _nearPlane = 0.0f;
    float _farPlane = 0.0f;
    mutable bool _viewProjectionDirty = true;
    bool _viewProjectionUpdated = false;
    unsigned short _cameraFlag = 1;
    mutable Frustum _frustum;
    mutable bool _frustumDirty = true;
    int8_t _depth = -1;
    experimental::Viewport _viewport;
    experimental::FrameBuffer* _fbo = nullptr;
    CameraBackgroundBrush* _clearBrush = nullptr;
    int _oldViewport[4] = {0, 0, 0, 0};

    // Set by the scene for each camera pass and by the touch dispatch for
    // each camera it offers touches under.
    static Camera* _visitingCamera;
    static experimental::Viewport _defaultViewport;

    friend class Scene;
    friend class EventDispatcher;
};

// Whether the screen point (GL window coordinates), cast as a ray through
// `camera`, meets the rectangle in the plane z = 0 of the node that
// `worldToLocal` leads into. The hit point, in that node's space, goes to
// `hitPoint` when it is not null. False without a camera, for an empty
// rectangle and for a ray parallel to the plane.
bool isScreenPointInRect(const Vec2& point, const Camera* camera, const Mat4& worldToLocal, const Rect& rect,
                         Vec3* hitPoint);

}  // namespace cairn
