#include "physics3d/PhysicsSprite3D.h"

#include <new>

#include "physics3d/Physics3DObject.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(PhysicsSprite3D, "draws 3D meshes, off the plane");

PhysicsSprite3D* PhysicsSprite3D::create(const std::string& modelPath, Physics3DRigidBodyDes* rigidDes,
                                         const Vec3& translateInPhysics, const Quaternion& rotInPhsyics) {
    auto* sprite = new (std::nothrow) PhysicsSprite3D();
    if (!sprite) return nullptr;
    if (!sprite->initWithFile(modelPath)) {
        delete sprite;
        return nullptr;
    }
    // A descriptor without a shape still loads the model, only without a body.
    Physics3DRigidBody* body = rigidDes && rigidDes->shape ? Physics3DRigidBody::create(rigidDes) : nullptr;
    sprite->_physicsComponent = Physics3DComponent::create(body, translateInPhysics, rotInPhsyics);
    if (sprite->_physicsComponent && !sprite->addComponent(sprite->_physicsComponent)) {
        sprite->_physicsComponent = nullptr;
    }
    // Stored as is: the content-size setter would mark the transform dirty.
    sprite->_contentSize = sprite->getBoundingBox().size;
    sprite->autorelease();
    return sprite;
}

Physics3DComponent* PhysicsSprite3D::physicsSprite3DComponent() const {
    // The node's container owns the component; once a script has removed it,
    // the pointer kept here is no longer ours to follow.
    if (!_physicsComponent) return nullptr;
    auto* self = const_cast<PhysicsSprite3D*>(this);
    return self->getComponent(Physics3DComponent::getPhysics3DComponentName()) == _physicsComponent ? _physicsComponent
                                                                                                    : nullptr;
}

Physics3DObject* PhysicsSprite3D::getPhysicsObj() const {
    Physics3DComponent* component = physicsSprite3DComponent();
    return component ? component->getPhysics3DObject() : nullptr;
}

void PhysicsSprite3D::setSyncFlag(unsigned int syncFlag) {
    if (Physics3DComponent* component = physicsSprite3DComponent()) component->setSyncFlag(syncFlag);
}

void PhysicsSprite3D::syncNodeToPhysics() {
    if (Physics3DComponent* component = physicsSprite3DComponent()) component->syncNodeToPhysics();
}

void PhysicsSprite3D::syncPhysicsToNode() {
    if (Physics3DComponent* component = physicsSprite3DComponent()) component->syncPhysicsToNode();
}

}  // namespace cairn
