/*
 * Couples a node with a rigid body by copying the node's pose into the body before a physics step
 * and the body's pose back into the node after it, each direction switched by a sync flag.
 * Entering a scene puts the object into that scene's 3D world and lists the component there;
 * leaving takes both out again and remembers whether the component was enabled. Both copies use
 * one stored offset matrix, one through its inverse, so that they undo each other.
 */
#include "physics3d/Physics3DComponent.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <new>

#include "physics3d/Physics3DObject.h"
#include "physics3d/Physics3DShape.h"
#include "physics3d/Physics3DWorld.h"
#include "scene2d/Node.h"
#include "scene2d/Scene.h"

namespace cairn {

namespace {
// Strips scale: the x, y, z parts of the first three columns become unit.
void physics3dComponentNormaliseBasis(Mat4& m) {
    // Columns start at index 4 * c, and the translation in elements 12 to 14 is left alone. A
    // first column of (2,0,0) becomes (1,0,0); a mirrored (-2,0,0) becomes (-1,0,0), so mirroring
    // survives.
    for (int c = 0; c < 3; ++c) {
        Vec3 axis(m.m[4 * c], m.m[4 * c + 1], m.m[4 * c + 2]);
        axis.normalize();
        m.m[4 * c] = axis.x;
        m.m[4 * c + 1] = axis.y;
        m.m[4 * c + 2] = axis.z;
    }
}
}  // namespace

Physics3DComponent* Physics3DComponent::create(Physics3DObject* physicsObj, const Vec3& translateInPhysics,
                                               const Quaternion& rotInPhsyics) {
    // On failure nothing has been retained yet, so a plain delete is enough; the object is
    // attached only after init has succeeded.
    auto* component = new (std::nothrow) Physics3DComponent();
    if (!component || !component->init()) {
        delete component;
        return nullptr;
    }
    component->setPhysics3DObject(physicsObj);
    component->setTransformInPhysics(translateInPhysics, rotInPhsyics);
    component->autorelease();
    return component;
}

const std::string& Physics3DComponent::getPhysics3DComponentName() {
    static const std::string name = "___Physics3DComponent___";
    return name;
}

Physics3DComponent::~Physics3DComponent() {
    // The world's list would otherwise keep a pointer to a destroyed component.
    unlist();
    if (_physics3DObj) _physics3DObj->release();
}

bool Physics3DComponent::init() {
    setName(getPhysics3DComponentName());
    return Component::init();
}

void Physics3DComponent::setPhysics3DObject(Physics3DObject* physicsObj) {
    // Retained before the old one is released, so that setting the same object again cannot
    // destroy it.
    if (physicsObj) physicsObj->retain();
    if (_physics3DObj) _physics3DObj->release();
    _physics3DObj = physicsObj;
}

// The matrix is the node's pose as seen from the body: node = body * offset, body = node * inverse
// offset. With offset (0,1,0) and no rotation, a node at (10,0,0) puts its body at (10,-1,0), and
// the way back gives (10,0,0).
void Physics3DComponent::setTransformInPhysics(const Vec3& translate, const Quaternion& rot) {
    Mat4::createRotation(rot, &_transformInPhysics);
    _transformInPhysics.m[12] = translate.x;
    _transformInPhysics.m[13] = translate.y;
    _transformInPhysics.m[14] = translate.z;
    _invTransformInPhysics = _transformInPhysics.getInversed();
}

void Physics3DComponent::setEnabled(bool enabled) {
    // Read before the base call changes it; the comparison below then skips calls that change
    // nothing, so the object is not added or removed twice.
    const bool was = isEnabled();
    Component::setEnabled(enabled);
    if (!_physics3DObj || was == enabled) return;
    // The object's own world, or the listing world when a script cleared it.
    Physics3DWorld* world = _physics3DObj->getPhysicsWorld() ? _physics3DObj->getPhysicsWorld() : _physicsWorld;
    if (!world) return;
    if (enabled) {
        _physics3DObj->setPhysicsWorld(world);
        world->addPhysics3DObject(_physics3DObj);
    } else {
        world->removePhysics3DObject(_physics3DObj);
    }
}

void Physics3DComponent::onEnter() {
    Component::onEnter();
    if (_disabledByExit) {
        _disabledByExit = false;
        // The base version only sets the flag; putting the object into a world is left to
        // addToPhysicsWorld below.
        Component::setEnabled(true);
    }
    if (!_physics3DObj || _physics3DObj->getPhysicsWorld() || !_owner || !isEnabled()) return;
    Scene* scene = _owner->getScene();
    if (scene && scene->getPhysics3DWorld()) addToPhysicsWorld(scene->getPhysics3DWorld());
}

void Physics3DComponent::onExit() {
    Component::onExit();
    const bool was = isEnabled();
    // Must run while the object still knows its world, since the removal needs it.
    setEnabled(false);
    // A component that was already disabled before the exit stays disabled on the next entry.
    _disabledByExit = was;
    // Cleared so that entering a scene again puts the object back.
    if (_physics3DObj && _physics3DObj->getPhysicsWorld() == _physicsWorld) _physics3DObj->setPhysicsWorld(nullptr);
    unlist();
}

void Physics3DComponent::onRemove() {
    Component::onRemove();
    unlist();
}

void Physics3DComponent::unlist() {
    if (_physicsWorld) _physicsWorld->unlistComponent(this);
    _physicsWorld = nullptr;
}

// May be called again for the same world: the object is handed over once more, but the component
// is not listed twice.
void Physics3DComponent::addToPhysicsWorld(Physics3DWorld* world) {
    if (!_physics3DObj || !world) return;
    _physics3DObj->setPhysicsWorld(world);
    world->addPhysics3DObject(_physics3DObj);
    if (_physicsWorld == world) return;
    unlist();
    _physicsWorld = world;
    auto& list = world->_physicsComponents;
    // Before the component of the nearest listed ancestor, so descendants
    // are synced before their ancestors.
    for (Node* ancestor = _owner ? _owner->getParent() : nullptr; ancestor; ancestor = ancestor->getParent()) {
        auto it = std::find_if(list.begin(), list.end(),
                               [ancestor](Physics3DComponent* c) { return c->getOwner() == ancestor; });
        if (it != list.end()) {
            list.insert(it, this);
            return;
        }
    }
    // No ancestor is listed. Otherwise, in a list [B, A], a component under A's node gives [B,
    // new, A].
    list.insert(list.begin(), this);
}

void Physics3DComponent::preSimulate() {
    if ((_syncFlag & NODE_TO_PHYSICS) && _physics3DObj && _owner) syncNodeToPhysics();
}

void Physics3DComponent::postSimulate() {
    if ((_syncFlag & PHYSICS_TO_NODE) && _physics3DObj && _owner) syncPhysicsToNode();
}

void Physics3DComponent::syncNodeToPhysics() {
    // The type test comes before the cast, which is valid for rigid bodies only; other kinds of
    // object are not synced.
    if (!_physics3DObj || !_owner || _physics3DObj->getObjType() != Physics3DObject::ObjType::RIGID_BODY) return;
    btRigidBody* body = static_cast<Physics3DRigidBody*>(_physics3DObj)->getRigidBody();
    if (!body) return;
    Mat4 m = _owner->getNodeToWorldTransform();
    // Bullet expects a basis without scale, so the node's scale must go before the transform
    // reaches the body.
    physics3dComponentNormaliseBasis(m);
    m = m * _invTransformInPhysics;
    btMotionState* state = body->getMotionState();
    state->setWorldTransform(toBtTransform(m));
    // Re-assigning the state copies its transform into the body at once.
    body->setMotionState(state);
}

void Physics3DComponent::syncPhysicsToNode() {
    if (!_physics3DObj || !_owner || _physics3DObj->getObjType() != Physics3DObject::ObjType::RIGID_BODY) return;
    if (!static_cast<Physics3DRigidBody*>(_physics3DObj)->getRigidBody()) return;
    Mat4 parent;
    if (Node* p = _owner->getParent()) parent = p->getNodeToWorldTransform();
    // Brings the body's world pose into the parent's space: parent at (5,0,0) and body at (8,2,0),
    // both unrotated, give (3,2,0). Without a parent, the default matrix stands in its place.
    Mat4 m = parent.getInversed() * _physics3DObj->getWorldTransform();
    physics3dComponentNormaliseBasis(m);
    m = m * _transformInPhysics;
    Quaternion rotation;
    Vec3 translation;
    // Scale is not asked for and not written, so the node keeps its own.
    m.decompose(nullptr, &rotation, &translation);
    rotation.normalize();
    _owner->setPosition3D(translation);
    _owner->setRotationQuat(rotation);
}

}  // namespace cairn
