#pragma once
// A 3D sprite loaded from a model file that carries a rigid body and the
// component keeping the two in step.

#include <string>

#include "3d/Sprite3D.h"
#include "base/Quaternion.h"
#include "base/Vec3.h"
#include "physics3d/Physics3DComponent.h"

namespace cairn {

class Physics3DObject;
struct Physics3DRigidBodyDes;

class PhysicsSprite3D : public Sprite3D {
public:
    static PhysicsSprite3D* create(const std::string& modelPath, Physics3DRigidBodyDes* rigidDes,
                                   const Vec3& translateInPhysics = Vec3(),
                                   const Quaternion& rotInPhsyics = Quaternion(0.0f, 0.0f, 0.0f, 0.0f));

    // Null when the sprite has no component or the component no object.
    Physics3DObject* getPhysicsObj() const;
    void setSyncFlag(unsigned int syncFlag);
    void syncNodeToPhysics();
    void syncPhysicsToNode();

    // Only constructed: no physics component until create.
    PhysicsSprite3D() = default;

protected:
    ~PhysicsSprite3D() override = default;

private:
    Physics3DComponent* physicsSprite3DComponent() const;

    Physics3DComponent* _physicsComponent = nullptr;  // held by the node's components
};

}  // namespace cairn
