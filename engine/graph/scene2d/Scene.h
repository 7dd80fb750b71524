#pragma once
// The root of a node tree that the Director shows. A scene owns a default
// camera, keeps the cameras that entered under it, and renders itself once
// per visible camera in camera order.

#include <vector>

#include "scene2d/Node.h"

namespace cairn {

class BaseLight;
class Camera;
class EventDispatcher;
class EventListenerCustom;
class NavMesh;
class Physics3DWorld;
class PhysicsWorld;
class Renderer;

class Scene : public Node {
public:
    Scene();
    static Scene* create();
    static Scene* createWithSize(const Size& size);
    // A scene with the 2D and the 3D physics world; null when either cannot
    // be made.
    static Scene* createWithPhysics();

    bool init() override;
    bool initWithSize(const Size& size);
    virtual bool initWithPhysics();
    PhysicsWorld* getPhysicsWorld() const { return _physicsWorld; }
    Physics3DWorld* getPhysics3DWorld() const { return _physics3DWorld; }
    // The camera the 3D physics debug lines are drawn with; without one the
    // last visible camera of flag 1 draws them.
    void setPhysics3DDebugCamera(Camera* camera);

    std::string getDescription() const override;
    // Keeps the default camera.
    void removeAllChildren() override;

    Camera* getDefaultCamera() const { return _defaultCamera; }
    // Sorted by render order (stable) when marked dirty.
    const std::vector<Camera*>& getCameras();
    void setCameraOrderDirty() { _cameraOrderDirty = true; }
    // The lights running under this scene, in the order they entered.
    const std::vector<BaseLight*>& getLights() const { return _lights; }

    virtual void render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection = nullptr);
    virtual void render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                        unsigned int multiViewCount);

    // Retained; at most one per scene.
    void setNavMesh(NavMesh* navMesh);
    NavMesh* getNavMesh() const { return _navMesh; }
    // The camera whose pass also draws the navigation mesh's debug view
    // (retained; without one the view is never drawn).
    void setNavMeshDebugCamera(Camera* camera);

    // Steps the 2D physics world while it steps itself automatically, then
    // the 3D physics world and the navigation mesh.
    void stepPhysicsAndNavigation(float deltaTime);

    void onProjectionChanged();

protected:
    ~Scene() override;
    void renderPhysics3DDebug(Renderer* renderer, Camera* camera, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                              unsigned int multiViewCount);

    std::vector<Camera*> _cameras;  // not retained; cameras add and remove themselves
    // Retained: a script may remove it like any child, and projection
    // changes still reach it afterwards.
    Camera* _defaultCamera = nullptr;
    bool _cameraOrderDirty = true;
    EventListenerCustom* _event = nullptr;
    // Retained: the dispatcher _event was added to, which need not be the
    // one the node holds once a script has replaced it.
    EventDispatcher* _eventListenerDispatcher = nullptr;
    std::vector<BaseLight*> _lights;            // not retained; lights add and remove themselves
    PhysicsWorld* _physicsWorld = nullptr;      // owned
    NavMesh* _navMesh = nullptr;                // retained
    Camera* _navMeshDebugCamera = nullptr;      // retained
    Physics3DWorld* _physics3DWorld = nullptr;  // retained
    Camera* _physics3dDebugCamera = nullptr;    // retained

    friend class Camera;
    friend class BaseLight;
};

}  // namespace cairn
