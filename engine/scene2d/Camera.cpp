/*
 * Builds a camera's projection, derives its view matrix from its node transform and keeps it
 * registered with a scene. The matrices are computed lazily: the init methods raise a dirty flag,
 * the view getter raises it when the node has moved, and the view-projection getter lowers it
 * after multiplying. Entering and leaving the node tree adds the camera to the scene's list and
 * takes it out, while apply and restore bracket drawing with the viewport.
 */
#include "scene2d/Camera.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/Director.h"
#include "core/Quaternion.h"
#include "platform/GL.h"
#include "scene2d/Scene.h"

namespace cairn {

Camera* Camera::_visitingCamera = nullptr;
// Shared by all cameras: applyViewport() sets this rectangle whichever camera is applied.
experimental::Viewport Camera::_defaultViewport;

Camera::Camera() {}

Camera::~Camera() {}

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

Camera* Camera::getDefaultCamera() {
    // Null while no scene is running, so callers must check.
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? scene->getDefaultCamera() : nullptr;
}

bool Camera::initDefault() {
    Director* director = Director::getInstance();
    const Size size = director->getWinSize();
    switch (director->getProjection()) {
        case Director::Projection::_3D: {
            const float zeye = director->getZEye();
            // The camera stands zeye in front of the window's centre, so the far plane lies half a
            // window height behind z = 0. A 960 x 640 window gives an aspect ratio of 1.5 and a
            // far plane at zeye + 320.
            initPerspective(60.0f, size.width / size.height, 10.0f, zeye + size.height / 2.0f);
            setPosition3D(Vec3(size.width / 2.0f, size.height / 2.0f, zeye));
            lookAt(Vec3(size.width / 2.0f, size.height / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
            break;
        }
        case Director::Projection::_2D:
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
    // getViewMatrix() notices only a changed transform, so a new projection has to raise the flag
    // itself.
    _viewProjectionDirty = true;
    _type = Type::PERSPECTIVE;
    return true;
}

bool Camera::initOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane) {
    _zoom[0] = zoomX;
    _zoom[1] = zoomY;
    _nearPlane = nearPlane;
    _farPlane = farPlane;
    // The volume starts at 0 instead of being centred, so the camera's position marks the lower
    // left corner of what it shows: a zoom of 960 x 640 covers x from 0 to 960 and y from 0 to
    // 640.
    Mat4::createOrthographicOffCenter(0, _zoom[0], 0, _zoom[1], _nearPlane, _farPlane, &_projection);
    _viewProjectionDirty = true;
    _type = Type::ORTHOGRAPHIC;
    return true;
}

void Camera::lookAt(const Vec3& target, const Vec3& up) {
    Vec3 upv = up;
    upv.normalize();
    // The camera looks down its own negative z axis, so z points from the target back to the
    // camera. From (480, 320, 500) towards (480, 320, 0) with y up, z is (0, 0, 1), x is (1, 0, 0)
    // and y is (0, 1, 0), which means no rotation.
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

const Mat4& Camera::getViewMatrix() const {
    Mat4 viewInv(getNodeToWorldTransform());
    // The node's world transform is the inverse of the view. Comparing it with the copy from the
    // last call saves the matrix inversion while neither the camera nor a parent has moved.
    if (std::memcmp(viewInv.m, _viewInv.m, sizeof viewInv.m) != 0) {
        _viewProjectionDirty = true;
        _viewInv = viewInv;
        _view = viewInv.getInversed();
    }
    return _view;
}

const Mat4& Camera::getViewProjectionMatrix() const {
    // Called for its side effects: it refreshes _view and may raise the flag tested next, so it
    // must come first.
    getViewMatrix();
    if (_viewProjectionDirty) {
        _viewProjectionDirty = false;
        Mat4::multiply(_projection, _view, &_viewProjection);
    }
    return _viewProjection;
}

void Camera::setAdditionalProjection(const Mat4& mat) {
    _projection = mat * _projection;
    getViewProjectionMatrix();
}

void Camera::setDepth(int8_t depth) {
    if (_depth == depth) return;
    _depth = depth;
    // The depth feeds getRenderOrder(), where 2 gives 32514, so the scene must sort its cameras
    // again.
    if (_scene) _scene->setCameraOrderDirty();
}

// Cameras without a frame buffer draw after those with one; until cameras
// can carry frame buffers every camera sorts in that last band.
int Camera::getRenderOrder() const { return 127 * 256 + _depth; }

void Camera::setScene(Scene* scene) {
    if (_scene == scene) return;
    // The camera leaves its old scene before joining another, so it is never listed in both.
    // Passing null only detaches it.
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
    // A scene already set through setScene() is kept.
    if (_scene == nullptr) {
        if (Scene* scene = getScene()) setScene(scene);
    }
    Node::onEnter();
}

void Camera::onExit() {
    // Clears _scene too, so that the next onEnter() registers the camera again.
    setScene(nullptr);
    Node::onExit();
}

void Camera::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Copied before Node::visit() runs, so it holds the flag's value from the start of the visit.
    _viewProjectionUpdated = _transformUpdated;
    Node::visit(renderer, parentTransform, parentFlags);
}

void Camera::apply() {
    _viewProjectionUpdated = _transformUpdated;
    applyViewport();
}

void Camera::restore() { restoreViewport(); }

void Camera::applyViewport() {
    // There is one saved viewport per camera, so each apply() needs its restore() before the same
    // camera is applied again.
    glGetIntegerv(GL_VIEWPORT, _oldViewport);
    glViewport(static_cast<GLint>(_defaultViewport._left), static_cast<GLint>(_defaultViewport._bottom),
               static_cast<GLsizei>(_defaultViewport._width), static_cast<GLsizei>(_defaultViewport._height));
}

void Camera::restoreViewport() { glViewport(_oldViewport[0], _oldViewport[1], _oldViewport[2], _oldViewport[3]); }

}  // namespace cairn
