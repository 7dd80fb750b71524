#pragma once
// Keeps one physics object and the node that owns the component in step
// around each physics step, with a fixed offset of the body from the node;
// puts the object into the scene's 3D world when the node enters a scene.

#include <string>

#include "base/Mat4.h"
#include "base/Quaternion.h"
#include "base/Vec3.h"
#include "scene2d/Component.h"

namespace cairn {

class Physics3DObject;
class Physics3DWorld;

class Physics3DComponent : public Component {
public:
    enum PhysicsSyncFlag : unsigned int {
        NONE = 0,
        NODE_TO_PHYSICS = 1,
        PHYSICS_TO_NODE = 2,
        NODE_AND_PHYSICS = NODE_TO_PHYSICS | PHYSICS_TO_NODE,
    };

    static Physics3DComponent* create(Physics3DObject* physicsObj = nullptr, const Vec3& translateInPhysics = Vec3(),
                                      const Quaternion& rotInPhsyics = Quaternion(0.0f, 0.0f, 0.0f, 0.0f));
    static const std::string& getPhysics3DComponentName();

    ~Physics3DComponent() override;

    bool init() override;
    void setEnabled(bool enabled) override;
    void onEnter() override;
    void onExit() override;
    void onRemove() override;

    void setPhysics3DObject(Physics3DObject* physicsObj);
    Physics3DObject* getPhysics3DObject() const { return _physics3DObj; }
    void setTransformInPhysics(const Vec3& translateInPhysics, const Quaternion& rotInPhsyics);
    void setSyncFlag(unsigned int syncFlag) { _syncFlag = syncFlag; }
    unsigned int getSyncFlag() const { return _syncFlag; }
    void syncNodeToPhysics();
    void syncPhysicsToNode();
    void addToPhysicsWorld(Physics3DWorld* world);
    // The world these syncs are listed in, null when none.
    Physics3DWorld* getListingWorld() const { return _physicsWorld; }

    void preSimulate();
    void postSimulate();

    // Only constructed: no object and no name until init (create runs it).
    Physics3DComponent() = default;

private:
    friend class Physics3DWorld;
    void unlist();

    Mat4 _transformInPhysics;
    Mat4 _invTransformInPhysics;
    Physics3DObject* _physics3DObj = nullptr;  // retained
    unsigned int _syncFlag = NODE_AND_PHYSICS;
    Physics3DWorld* _physicsWorld = nullptr;  // not retained; the world clears it when it dies
    // Leaving the scene disabled the component; entering again enables it.
    bool _disabledByExit = false;
};

}  // namespace cairn
