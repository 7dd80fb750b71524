#pragma once
// The root of a node tree that the Director shows. A scene owns a default
// camera, keeps the cameras that entered under it, and renders itself once
// per visible camera in camera order.

#include <vector>

#include "scene2d/Node.h"

namespace cairn {

class Camera;
class EventListenerCustom;
class Renderer;

class Scene : public Node {
public:
    Scene();
    static Scene* create();
    static Scene* createWithSize(const Size& size);

    bool init() override;
    bool initWithSize(const Size& size);

    std::string getDescription() const override;
    // Keeps the default camera.
    void removeAllChildren() override;

    Camera* getDefaultCamera() const { return _defaultCamera; }
    // Sorted by render order (stable) when marked dirty.
    const std::vector<Camera*>& getCameras();
    void setCameraOrderDirty() { _cameraOrderDirty = true; }

    virtual void render(Renderer* renderer, const Mat4& eyeTransform, const Mat4* eyeProjection = nullptr);
    virtual void render(Renderer* renderer, const Mat4* eyeTransforms, const Mat4* eyeProjections,
                        unsigned int multiViewCount);

    // Steps the scene's physics worlds and navigation mesh; a scene has
    // none of them until those subsystems attach theirs.
    void stepPhysicsAndNavigation(float deltaTime);

    void onProjectionChanged();

protected:
    ~Scene() override;

    std::vector<Camera*> _cameras;  // not retained; cameras add and remove themselves
    Camera* _defaultCamera = nullptr;
    bool _cameraOrderDirty = true;
    EventListenerCustom* _event = nullptr;

    friend class Camera;
};

}  // namespace cairn
