/*
 * Builds, renders and tears down the root of a node tree. A render makes one pass per visible
 * camera: it loads the camera's view-projection, clears its background, visits the tree to queue
 * commands and flushes the renderer before the next camera starts. Physics worlds and the
 * navigation mesh are reached through installed singletons, so the scene keeps bare pointers and
 * hands them back in its destructor. Camera::_visitingCamera and the CullView are shared state
 * that holds for one pass and is reset when rendering ends.
 */
#include "scene2d/Scene.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "base/Log.h"
#include "core/EventCustom.h"
#include "core/EventListenerCustom.h"
#include "renderer/Renderer.h"
#include "scene2d/Camera.h"
#include "scene2d/CullView.h"
#include "scene2d/EventDispatcher.h"
#include "scene2d/SceneHost.h"
#include "scene2d/SceneWorlds.h"

namespace cairn {

Scene::Scene() {
    declareDrawnRect<Scene>(DrawnRect::NOTHING);
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _cameraOrderDirty = true;
    _defaultCamera = Camera::create();
    // The scene's own reference, apart from the child list's; the destructor gives it back.
    CC_SAFE_RETAIN(_defaultCamera);
    addChild(_defaultCamera);
    // Without a dispatcher _event stays null, and the destructor then has no listener to remove.
    if (eventDispatcher()) {
        _event = eventDispatcher()->addCustomEventListener(kDirectorEventProjectionChanged,
                                                          [this](EventCustom*) { onProjectionChanged(); });
        CC_SAFE_RETAIN(_event);
        _eventListenerDispatcher = eventDispatcher();
        _eventListenerDispatcher->retain();
    }
    Camera::_visitingCamera = nullptr;
}

// Null until a program installs an implementation; initWithPhysics() tests the two physics ones
// before it makes a world.
ScenePhysicsWorlds* ScenePhysicsWorlds::s_installed = nullptr;
ScenePhysics3DWorlds* ScenePhysics3DWorlds::s_installed = nullptr;
SceneNavigation* SceneNavigation::s_installed = nullptr;

Scene::~Scene() {
    // A mesh can only have been set through an installed SceneNavigation, so get() needs no null
    // test here. The same holds for the worlds below.
    if (_navMesh) SceneNavigation::get()->release(_navMesh);
    _navMesh = nullptr;
    CC_SAFE_RELEASE_NULL(_navMeshDebugCamera);
    if (_physics3DWorld) ScenePhysics3DWorlds::get()->release(_physics3DWorld);
    _physics3DWorld = nullptr;
    if (_physics3dDebugCamera) _physics3dDebugCamera->release();
    _physics3dDebugCamera = nullptr;
    if (_event) {
        // The dispatcher the listener went to, held here: the Director may
        // already be gone, and the node may hold another one by now.
        if (_eventListenerDispatcher) _eventListenerDispatcher->removeEventListener(_event);
        _event->release();
        _event = nullptr;
    }
    CC_SAFE_RELEASE_NULL(_eventListenerDispatcher);
    CC_SAFE_RELEASE_NULL(_defaultCamera);
    // Its bodies' nodes are still children here: they must find no world
    // when the Node destructor removes them.
    PhysicsWorld* world = _physicsWorld;
    _physicsWorld = nullptr;
    if (world) ScenePhysicsWorlds::get()->release(world);
}

// On success the first reference goes to the autorelease pool, so a caller that keeps the scene
// must retain it. A scene whose init fails was never shared and is deleted directly; deleting null
// is harmless when the allocation itself failed.
Scene* Scene::create() {
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

Scene* Scene::createWithSize(const Size& size) {
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->initWithSize(size)) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool Scene::init() {
    setContentSize(SceneHost::get()->getWinSize());
    return true;
}

bool Scene::initWithSize(const Size& size) {
    setContentSize(size);
    return true;
}

Scene* Scene::createWithPhysics() {
    auto* scene = new (std::nothrow) Scene();
    if (scene && scene->initWithPhysics()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

// May run again: a world that already exists is kept. If the 3D world cannot be made after the 2D
// one, the 2D world stays with the scene and is released by the destructor.
bool Scene::initWithPhysics() {
    if (!director()) return false;
    ScenePhysicsWorlds* physics = ScenePhysicsWorlds::get();
    ScenePhysics3DWorlds* physics3D = ScenePhysics3DWorlds::get();
    if (!physics || !physics3D) {
        log("Scene: this program has no physics worlds");
        return false;
    }
    if (!_physicsWorld) _physicsWorld = physics->make(this);
    if (!_physicsWorld) return false;
    setContentSize(SceneHost::get()->getWinSize());
    if (!_physics3DWorld) _physics3DWorld = physics3D->make();
    return _physics3DWorld != nullptr;
}

void Scene::setPhysics3DDebugCamera(Camera* camera) {
    // Retain comes before release: if the same camera is set again and this scene holds its last
    // reference, the other order would destroy it.
    if (camera) camera->retain();
    if (_physics3dDebugCamera) _physics3dDebugCamera->release();
    _physics3dDebugCamera = camera;
}

std::string Scene::getDescription() const {
    char buf[64];
    // The longest result is 27 characters (16 of text and 11 for the smallest 32-bit tag), well
    // inside the buffer.
    std::snprintf(buf, sizeof buf, "<Scene | tag = %d>", _tag);
    return buf;
}

void Scene::removeAllChildren() {
    // The default camera goes out with the other children and is then added again, so it also
    // returns if it had been removed earlier. The extra reference covers the time in between.
    if (_defaultCamera) _defaultCamera->retain();
    Node::removeAllChildren();
    if (_defaultCamera) {
        addChild(_defaultCamera);
        _defaultCamera->release();
    }
}

const std::vector<Camera*>& Scene::getCameras() {
    if (_cameraOrderDirty) {
        // Cameras of equal order keep their place in the list: orders 1, 0, 1 for A, B, C give B,
        // A, C. The result refers to the live list, so copy it before doing anything that may add
        // or remove cameras.
        std::stable_sort(_cameras.begin(), _cameras.end(),
                         [](const Camera* a, const Camera* b) { return a->getRenderOrder() < b->getRenderOrder(); });
        _cameraOrderDirty = false;
    }
    return _cameras;
}

void Scene::onProjectionChanged() {
    if (_defaultCamera) _defaultCamera->initDefault();
}

void Scene::render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection) {
    // One eye is an array of one: the address of the reference serves as the array.
    render(renderer, &eyeTransform, eyeProjection, 1);
}

void Scene::render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                   unsigned int multiViewCount) {
    // Without a renderer nothing is drawn; every camera's pass would end in
    // a render on it.
    if (!renderer) return;
    const Mat4& transform = getNodeToParentTransform();
    // Copied: a camera pass may add or remove cameras.
    const std::vector<Camera*> cameras = getCameras();
    Camera* defaultFlagCamera = nullptr;
    for (Camera* camera : cameras) {
        if (!camera->isVisible()) continue;
        Camera::_visitingCamera = camera;
        // Each visible camera of flag 1 overwrites the one before, so the last in render order
        // remains for the physics debug lines.
        if (camera->getCameraFlag() == 1) defaultFlagCamera = camera;
        for (unsigned int i = 0; i < multiViewCount; ++i) {
            // The inverse cancels the camera's own projection P: applied in front of P, the eye's
            // matrix E is all that is left, since E * P^-1 * P = E.
            if (eyeProjections)
                camera->setAdditionalProjection(eyeProjections[i] * camera->getProjectionMatrix().getInversed());
            if (eyeTransforms) camera->setAdditionalTransform(eyeTransforms[i].getInversed());
            // Eye i has its own projection stack. Each push here is matched by the pop after
            // restore(), so a new early exit from the pass must pop too.
            SceneHost::matrices().pushProjection(i);
            SceneHost::matrices().loadProjection(camera->getViewProjectionMatrix(), i);
        }
        camera->apply();
        // Several eyes see what one visit queues: none of them alone judges.
        CullView::begin(multiViewCount == 1 ? camera : nullptr);
        // Depth (and whatever else the brush does) is reset per camera, so
        // each camera's pass starts from its own background.
        camera->clearBackground();
        visit(renderer, transform, 0);
        if (_navMesh && _navMeshDebugCamera == camera) SceneNavigation::get()->debugDraw(_navMesh, renderer);
        // Flushed inside the loop, so this camera's commands are drawn while its projection is
        // loaded. The navigation debug view is queued before this line to be part of the same
        // flush.
        renderer->render();
        camera->restore();
        for (unsigned int i = 0; i < multiViewCount; ++i) SceneHost::matrices().popProjection(i);
    }
    if (_physics3DWorld && ScenePhysics3DWorlds::get()->isDebugDrawEnabled(_physics3DWorld)) {
        // An explicitly set debug camera is used even when it is invisible; the fallback was
        // visible when its pass began.
        Camera* camera = _physics3dDebugCamera ? _physics3dDebugCamera : defaultFlagCamera;
        // Without a camera there is no projection to draw the lines with.
        if (camera) renderPhysics3DDebug(renderer, camera, eyeTransforms, eyeProjections, multiViewCount);
    }
    Camera::_visitingCamera = nullptr;
    CullView::begin(nullptr);
}

void Scene::setNavMesh(NavMesh* navMesh) {
    // Also covers null while no mesh is set, so the code below never uses a missing
    // SceneNavigation in that case.
    if (_navMesh == navMesh) return;
    // A mesh exists only where its kind is installed.
    SceneNavigation* navigation = SceneNavigation::get();
    if (navMesh) navigation->retain(navMesh);
    if (_navMesh) navigation->release(_navMesh);
    _navMesh = navMesh;
}

void Scene::setNavMeshDebugCamera(Camera* camera) {
    CC_SAFE_RETAIN(camera);
    CC_SAFE_RELEASE(_navMeshDebugCamera);
    _navMeshDebugCamera = camera;
}

void Scene::renderPhysics3DDebug(Renderer* renderer, Camera* camera, const Mat4* eyeTransforms,
                                 const Mat4* eyeProjections, unsigned int multiViewCount) {
    // The camera passes have already popped their projections, so the per-eye set-up is repeated
    // for this extra pass and undone at its end.
    for (unsigned int i = 0; i < multiViewCount; ++i) {
        if (eyeProjections)
            camera->setAdditionalProjection(eyeProjections[i] * camera->getProjectionMatrix().getInversed());
        if (eyeTransforms) camera->setAdditionalTransform(eyeTransforms[i].getInversed());
        SceneHost::matrices().pushProjection(i);
        SceneHost::matrices().loadProjection(camera->getViewProjectionMatrix(), i);
    }
    camera->apply();
    camera->clearBackground();
    ScenePhysics3DWorlds::get()->debugDraw(_physics3DWorld, renderer);
    renderer->render();
    camera->restore();
    for (unsigned int i = 0; i < multiViewCount; ++i) SceneHost::matrices().popProjection(i);
}

void Scene::stepPhysicsAndNavigation(float deltaTime) {
    if (_physicsWorld) ScenePhysicsWorlds::get()->step(_physicsWorld, deltaTime);
    if (_physics3DWorld) ScenePhysics3DWorlds::get()->step(_physics3DWorld, deltaTime);
    if (_navMesh) SceneNavigation::get()->step(_navMesh, deltaTime);
}

}  // namespace cairn
