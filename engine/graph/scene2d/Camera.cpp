/*
 * Keeps a projection and derives from it and the node's world transform the view, the
 * view-projection and the frustum, each cached behind a dirty flag. On these rest the conversions
 * between world and window points and the hit test at the end. Entering and leaving the tree puts
 * the camera on its scene's list and takes it off again. apply binds the frame buffer and viewport
 * for drawing, and restore must follow it to bring the earlier ones back.
 */
#include "scene2d/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "base/MathBase.h"
#include "base/Quaternion.h"
#include "base/Vec4.h"
#include "platform/GL.h"
#include "renderer/Renderer.h"
#include "renderer/ccGLStateCache.h"
#include "scene2d/CameraBackgroundBrush.h"
#include "scene2d/Scene.h"
#include "scene2d/SceneHost.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(Camera, "its visit tells its passes whether its view moved");

Camera* Camera::_visitingCamera = nullptr;
experimental::Viewport Camera::_defaultViewport;

Camera::Camera() {
    _clearBrush = CameraBackgroundBrush::createDepthBrush(1.0f);
    CC_SAFE_RETAIN(_clearBrush);
}

Camera::~Camera() {
    CC_SAFE_RELEASE_NULL(_fbo);
    CC_SAFE_RELEASE_NULL(_clearBrush);
}

void Camera::setBackgroundBrush(CameraBackgroundBrush* clearBrush) {
    // Retained first, so setting the same brush again does not destroy it. Null is allowed:
    // isBrushValid is then false and clearBackground does nothing.
    CC_SAFE_RETAIN(clearBrush);
    CC_SAFE_RELEASE(_clearBrush);
    _clearBrush = clearBrush;
}

bool Camera::isBrushValid() { return _clearBrush != nullptr && _clearBrush->isValid(); }

void Camera::clearBackground() {
    if (_clearBrush) _clearBrush->drawBackground(this);
}

Camera* Camera::create() {
    auto* camera = new (std::nothrow) Camera();
    if (!camera) return nullptr;
    camera->initDefault();
    camera->autorelease();
    camera->setDepth(0);
    return camera;
}

Camera* Camera::createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane) {
    auto* camera = new (std::nothrow) Camera();
    if (!camera) return nullptr;
    camera->initPerspective(fieldOfView, aspectRatio, nearPlane, farPlane);
    camera->autorelease();
    return camera;
}

Camera* Camera::createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane) {
    auto* camera = new (std::nothrow) Camera();
    if (!camera) return nullptr;
    camera->initOrthographic(zoomX, zoomY, nearPlane, farPlane);
    camera->autorelease();
    return camera;
}

// Null while no scene is running.
Camera* Camera::getDefaultCamera() {
    Scene* scene = SceneHost::get()->getRunningScene();
    return scene ? scene->getDefaultCamera() : nullptr;
}

// Sets the camera up so that the plane z = 0 fits the window, using the host's projection. In the
// 3D case the position must be set before lookAt, which reads it. The far plane lies half a window
// height behind z = 0: an eye at 500 and a height of 640 give 500 + 320 = 820.
bool Camera::initDefault() {
    SceneHost* host = SceneHost::get();
    const Size size = host->getWinSize();
    switch (host->getProjection()) {
        case DirectorProjection::_3D: {
            const float zeye = host->getZEye();
            initPerspective(60.0f, size.width / size.height, 10.0f, zeye + size.height / 2.0f);
            setPosition3D(Vec3(size.width / 2.0f, size.height / 2.0f, zeye));
            lookAt(Vec3(size.width / 2.0f, size.height / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
            break;
        }
        case DirectorProjection::_2D:
            initOrthographic(size.width, size.height, -1024.0f, 1024.0f);
            setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
            setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
            break;
        default:
            break;
    }
    return true;
}

bool Camera::initPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane) {
    _fieldOfView = fieldOfView;
    _aspectRatio = aspectRatio;
    _nearPlane = nearPlane;
    _farPlane = farPlane;
    Mat4::createPerspective(_fieldOfView, _aspectRatio, _nearPlane, _farPlane, &_projection);
    // getViewMatrix notices a moved camera but not a new projection, so both flags are set by hand
    // here.
    _viewProjectionDirty = true;
    _frustumDirty = true;
    _type = Type::PERSPECTIVE;
    return true;
}

bool Camera::initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane) {
    _zoom[0] = zoomX;
    _zoom[1] = zoomY;
    _nearPlane = nearPlane;
    _farPlane = farPlane;
    // The volume runs from 0 to the zoom values instead of lying around the centre, so the
    // camera's position is its lower left corner.
    Mat4::createOrthographicOffCenter(0, _zoom[0], 0, _zoom[1], _nearPlane, _farPlane, &_projection);
    _viewProjectionDirty = true;
    // A changed projection must not cull with the old volume.
    _frustumDirty = true;
    _type = Type::ORTHOGRAPHIC;
    return true;
}

// Builds three perpendicular axes and sets them as the node's rotation. The z axis points from the
// target back to the camera, since a camera looks along its negative z. The target is in the same
// space as the camera's position. It must differ from that position, and up must not be parallel
// to the line of sight, or the cross product is zero and leaves no x axis.
void Camera::lookAt(const Vec3& target, const Vec3& up) {
    Vec3 upv = up;
    upv.normalize();
    Vec3 zaxis = getPosition3D() - target;
    zaxis.normalize();
    Vec3 xaxis;
    Vec3::cross(upv, zaxis, &xaxis);
    xaxis.normalize();
    Vec3 yaxis;
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();
    Mat4 rotation;
    rotation.m[0] = xaxis.x;
    rotation.m[1] = xaxis.y;
    rotation.m[2] = xaxis.z;
    rotation.m[3] = 0;
    rotation.m[4] = yaxis.x;
    rotation.m[5] = yaxis.y;
    rotation.m[6] = yaxis.z;
    rotation.m[7] = 0;
    rotation.m[8] = zaxis.x;
    rotation.m[9] = zaxis.y;
    rotation.m[10] = zaxis.z;
    rotation.m[11] = 0;
    Quaternion quaternion;
    Quaternion::createFromRotationMatrix(rotation, &quaternion);
    quaternion.normalize();
    setRotationQuat(quaternion);
}

// Inverts the world transform only when it differs from the one used last time, and then marks the
// view-projection and frustum as stale. The comparison is by bytes, so at worst an equal matrix is
// inverted again.
const Mat4& Camera::getViewMatrix() const {
    Mat4 viewInv(getNodeToWorldTransform());
    if (std::memcmp(viewInv.m, _viewInv.m, sizeof viewInv.m) != 0) {
        _viewProjectionDirty = true;
        _frustumDirty = true;
        _viewInv = viewInv;
        _view = viewInv.getInversed();
    }
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const {
    // Must come before the flag is tested, because it is what sets the flag after the camera has
    // moved.
    getViewMatrix();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        Mat4::multiply(_projection, _view, &_viewProjection);
    }
    return _viewProjection;
}

// A null box counts as not visible. The frustum is rebuilt when its flag is set, which the init
// methods do directly and getViewMatrix does when it finds a changed transform.
bool Camera::isVisibleInFrustum(const AABB* aabb) const {
    if (!aabb) return false;
    if (_frustumDirty) {
        _frustum.initFrustum(this);
        _frustumDirty = false;
    }
    return !_frustum.isOutOfFrustum(*aabb);
}

// Takes the view-space z of the transform's translation and negates it, so that depth grows away
// from the camera. An unrotated camera at z 500 and a node at z 100 give -(100 - 500) = 400.
float Camera::getDepthInView(const Mat4& transform) const {
    const Mat4 view = getNodeToWorldTransform().getInversed();
    const float* v = view.m;
    const float* t = transform.m;
    return -(v[2] * t[12] + v[6] * t[13] + v[10] * t[14] + v[14]);
}

// Divides clip space by w and maps -1..1 to the window, with y counted from the top. In a window
// of 960 x 640, a divided point of (0, 0.5) lands at (480, 160). In perspective, a point in the
// camera's own plane has a w of 0 and no place in the window.
Vec2 Camera::project(const Vec3& src) const {
    const Size& size = SceneHost::get()->getWinSize();
    Vec4 clip;
    getViewProjectionMatrix().transformVector(Vec4(src.x, src.y, src.z, 1.0f), &clip);
    const float ndcX = clip.x / clip.w;
    const float ndcY = clip.y / clip.w;
    return Vec2((ndcX + 1.0f) * 0.5f * size.width, (1.0f - (ndcY + 1.0f) * 0.5f) * size.height);
}

// The same mapping with y counted from the bottom: (0, 0.5) lands at (480, 480).
Vec2 Camera::projectGL(const Vec3& src) const {
    const Size& size = SceneHost::get()->getWinSize();
    Vec4 clip;
    getViewProjectionMatrix().transformVector(Vec4(src.x, src.y, src.z, 1.0f), &clip);
    const float ndcX = clip.x / clip.w;
    const float ndcY = clip.y / clip.w;
    return Vec2((ndcX + 1.0f) * 0.5f * size.width, (ndcY + 1.0f) * 0.5f * size.height);
}

namespace camera_cpp {
// Window point (x across, y as given, z in -1..1) to world space.
Vec3 unprojectNormalized(const Mat4& viewProjection, float x, float y, float z) {
    Vec4 screen(2.0f * x - 1.0f, 2.0f * y - 1.0f, 2.0f * z - 1.0f, 1.0f);
    viewProjection.getInversed().transformVector(screen, &screen);
    // Dividing by w leads back from homogeneous to world coordinates; a w of 0 leaves the values
    // undivided.
    if (screen.w != 0.0f) {
        screen.x /= screen.w;
        screen.y /= screen.w;
        screen.z /= screen.w;
    }
    return Vec3(screen.x, screen.y, screen.z);
}

// x, y and z of m × (p, 1).
Vec3 transformPoint(const Mat4& m, const Vec3& p) {
    // w is dropped without a division, which suits affine matrices such as a node's world-to-local
    // transform.
    const Vec4 r = m * Vec4(p.x, p.y, p.z, 1.0f);
    return Vec3(r.x, r.y, r.z);
}
}  // namespace camera_cpp

Vec3 Camera::unproject(const Vec3& src) const {
    Vec3 dst;
    unproject(SceneHost::get()->getWinSize(), &src, &dst);
    return dst;
}

Vec3 Camera::unprojectGL(const Vec3& src) const {
    Vec3 dst;
    unprojectGL(SceneHost::get()->getWinSize(), &src, &dst);
    return dst;
}

// Takes y from the top and turns it over before normalising, matching project: y 160 in a height
// of 640 becomes 480 / 640 = 0.75. With a null src or dst nothing is written.
void Camera::unproject(const Size& size, const Vec3* src, Vec3* dst) const {
    if (!src || !dst) return;
    *dst = camera_cpp::unprojectNormalized(getViewProjectionMatrix(), src->x / size.width,
                                           (size.height - src->y) / size.height, src->z);
}

// Takes y from the bottom, matching projectGL, so it is not turned over.
void Camera::unprojectGL(const Size& size, const Vec3* src, Vec3* dst) const {
    if (!src || !dst) return;
    *dst =
        camera_cpp::unprojectNormalized(getViewProjectionMatrix(), src->x / size.width, src->y / size.height, src->z);
}

void Camera::setAdditionalProjection(const Mat4& mat) {
    _projection = mat * _projection;
    getViewProjectionMatrix();
}

void Camera::setDepth(int8_t depth) {
    if (_depth == depth) return;
    _depth = depth;
    if (_scene) _scene->setCameraOrderDirty();
}

// Cameras without a frame buffer draw after those with one.
int Camera::getRenderOrder() const {
    // Depth is an int8_t, from -128 to 127, so bands 256 apart do not overlap. Frame buffer 2 at
    // depth 5 gives 517; without a frame buffer, depth -1 gives 32511.
    const int band = _fbo ? static_cast<int>(_fbo->getFBO()) * 256 : 127 * 256;
    return band + _depth;
}

void Camera::setFrameBufferObject(experimental::FrameBuffer* fbo) {
    CC_SAFE_RETAIN(fbo);
    CC_SAFE_RELEASE(_fbo);
    _fbo = fbo;
    // The render order depends on the frame buffer as well as the depth, so the scene has to sort
    // again.
    if (_scene) _scene->setCameraOrderDirty();
}

// Moves the camera from one scene's list to another's; null just takes it off. The scene is not
// retained, so the pointer must be cleared before the scene goes, which onExit does. Removal needs
// no new sorting, because the remaining cameras keep their order.
void Camera::setScene(Scene* scene) {
    if (_scene == scene) return;
    if (_scene) {
        auto& cameras = _scene->_cameras;
        auto it = std::find(cameras.begin(), cameras.end(), this);
        if (it != cameras.end()) cameras.erase(it);
        _scene = nullptr;
    }
    if (scene) {
        _scene = scene;
        auto& cameras = _scene->_cameras;
        if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) {
            cameras.push_back(this);
            _scene->setCameraOrderDirty();
        }
    }
}

void Camera::onEnter() {
    if (_scene == nullptr) {
        if (Scene* scene = getScene()) setScene(scene);
    }
    Node::onEnter();
}

void Camera::onExit() {
    setScene(nullptr);
    Node::onExit();
}

void Camera::visitTree(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!renderer) return;
    // Taken before the base visit, so it records the state in which the camera came into this
    // visit.
    _viewProjectionUpdated = _transformUpdated;
    Node::visitTree(renderer, parentTransform, parentFlags);
}

// Each apply needs its own restore before the next one: _oldViewport has room for one saved
// viewport, and a second apply would overwrite it.
void Camera::apply() {
    _viewProjectionUpdated = _transformUpdated;
    applyFrameBufferObject();
    applyViewport();
}

void Camera::restore() {
    restoreFrameBufferObject();
    restoreViewport();
}

void Camera::applyFrameBufferObject() {
    if (_fbo) _fbo->applyFBO();
}

void Camera::restoreFrameBufferObject() {
    if (_fbo) _fbo->restoreFBO();
}

void Camera::applyViewport() {
    const GLint* current = glstate::current(glstate::kViewport).viewport;
    // Copied by value, because current merely points at the cached state that setViewport is about
    // to replace.
    for (int i = 0; i < 4; ++i) _oldViewport[i] = current[i];
    if (_fbo) {
        // The only frame buffer there is wraps the view's own, so its size
        // is the view's frame size in pixels.
        Size size;
        size = SceneHost::get()->getFrameSize();
        // With a frame buffer, _viewport holds fractions of the frame: a width of 0.5 in a frame
        // 960 wide gives 480 pixels. Without one, the shared default viewport is used as it is,
        // already in pixels.
        glstate::setViewport(saturatingCast<GLint>(double(_viewport._left) * size.width),
                             saturatingCast<GLint>(double(_viewport._bottom) * size.height),
                             saturatingCast<GLsizei>(double(_viewport._width) * size.width),
                             saturatingCast<GLsizei>(double(_viewport._height) * size.height));
    } else {
        glstate::setViewport(
            saturatingCast<GLint>(_defaultViewport._left), saturatingCast<GLint>(_defaultViewport._bottom),
            saturatingCast<GLsizei>(_defaultViewport._width), saturatingCast<GLsizei>(_defaultViewport._height));
    }
}

// Valid only after applyViewport, which fills _oldViewport.
void Camera::restoreViewport() {
    glstate::setViewport(_oldViewport[0], _oldViewport[1], _oldViewport[2], _oldViewport[3]);
}

// Sends a ray through the window point, with y counted from the bottom, and meets it with the
// rect's plane z = 0 in local space. With local near and far points at z 10 and -90, t is -10 /
// -100 = 0.1, a tenth of the way along. An empty rect is not hit.
bool isScreenPointInRect(const Vec2& point, const Camera* camera, const Mat4& worldToLocal, const Rect& rect,
                         Vec3* hitPoint) {
    if (camera == nullptr || rect.size.width <= 0 || rect.size.height <= 0) return false;
    const Vec3 nearPoint = camera_cpp::transformPoint(worldToLocal, camera->unprojectGL(Vec3(point.x, point.y, -1.0f)));
    const Vec3 farPoint = camera_cpp::transformPoint(worldToLocal, camera->unprojectGL(Vec3(point.x, point.y, 1.0f)));
    const Vec3 direction = farPoint - nearPoint;
    const Vec3 a(rect.origin.x, rect.origin.y, 0);
    const Vec3 b = Vec3(rect.origin.x + rect.size.width, rect.origin.y, 0) - a;
    const Vec3 c = Vec3(rect.origin.x, rect.origin.y + rect.size.height, 0) - a;
    Vec3 normal;
    Vec3::cross(b, c, &normal);
    const float along = normal.dot(direction);
    // The ray runs parallel to the rect's plane, and t would divide by zero.
    if (along == 0.0f) return false;
    const float t = (normal.dot(a) - normal.dot(nearPoint)) / along;
    const Vec3 hit = nearPoint + direction * t;
    // Written even when the hit lies outside the rect, but left alone by the earlier returns.
    if (hitPoint) *hitPoint = hit;
    return rect.containsPoint(Vec2(hit.x, hit.y));
}

}  // namespace cairn
