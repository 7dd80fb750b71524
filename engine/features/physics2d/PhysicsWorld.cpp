/*
 * Runs the Chipmunk space behind a scene and keeps nodes and bodies in agreement around each step.
 * Update admits waiting bodies, copies node transforms into bodies, admits waiting joints, steps
 * the space, then copies the results back to the nodes; that order matters, because joints are
 * prepared after the bodies have taken their nodes' places. Chipmunk's four collision callbacks
 * turn each touching pair into one PhysicsContact, which lives in the arbiter's user data from
 * begin to separate. Calls that arrive while Chipmunk has the space locked go into lists and take
 * effect at a later flush. Adding and removing cancel each other in those lists, so an object
 * waits in at most one of them.
 */
#include "physics2d/PhysicsWorld.h"

#include <chipmunk.h>

#include "scene2d/SceneWorlds.h"
// Constraint anchors, read to keep unsolvable constraints out of a step.
#include <chipmunk_structs.h>
// Its header lacks the C linkage block the others have.
extern "C" {
#include <cpHastySpace.h>
}

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <typeinfo>

#include "base/Log.h"
#include "base/Mat4.h"
#include "scene2d/EventDispatcher.h"
#include "core/ScriptSupport.h"
#include "physics2d/PhysicsHelper.h"
#include "scene2d/DrawNode.h"
#include "scene2d/Scene.h"

namespace cairn {

using physics::toCp;

// Chipmunk's default collision handler, forwarding to the world.
struct PhysicsWorldCallback {
    static cpBool begin(cpArbiter* arb, cpSpace*, cpDataPointer data) {
        auto* world = static_cast<PhysicsWorld*>(data);
        CP_ARBITER_GET_SHAPES(arb, a, b);
        auto* shapeA = static_cast<PhysicsShape*>(cpShapeGetUserData(a));
        auto* shapeB = static_cast<PhysicsShape*>(cpShapeGetUserData(b));
        // One contact is made per touching pair and parked in the arbiter, where the other three
        // callbacks find it. A pair refused from here on still gets its separate call from
        // Chipmunk, which is where the contact is deleted.
        PhysicsContact* contact = PhysicsContact::construct(shapeA, shapeB);
        if (!contact) return cpFalse;
        cpArbiterSetUserData(arb, contact);
        contact->_contactInfo = arb;
        return world->collisionBeginCallback(*contact);
    }
    static cpBool preSolve(cpArbiter* arb, cpSpace*, cpDataPointer data) {
        auto* contact = static_cast<PhysicsContact*>(cpArbiterGetUserData(arb));
        // No contact in the arbiter means there is nobody to ask, so the collision goes on as
        // Chipmunk worked it out.
        if (!contact) return cpTrue;
        return static_cast<PhysicsWorld*>(data)->collisionPreSolveCallback(*contact);
    }
    static void postSolve(cpArbiter* arb, cpSpace*, cpDataPointer data) {
        auto* contact = static_cast<PhysicsContact*>(cpArbiterGetUserData(arb));
        if (contact) static_cast<PhysicsWorld*>(data)->collisionPostSolveCallback(*contact);
    }
    static void separate(cpArbiter* arb, cpSpace*, cpDataPointer data) {
        auto* contact = static_cast<PhysicsContact*>(cpArbiterGetUserData(arb));
        if (!contact) return;
        auto* world = static_cast<PhysicsWorld*>(data);
        // The event is skipped while the world is being destroyed, but the contact must still be
        // deleted, since nothing else here frees it. The arbiter's pointer is cleared first so
        // that it never refers to a deleted contact.
        if (!world->_destroying) world->collisionSeparateCallback(*contact);
        cpArbiterSetUserData(arb, nullptr);
        delete contact;
    }
};

// What a scene does with its 2D physics world (scene2d/SceneWorlds.h).
class PhysicsWorldsOfScenes final : public ScenePhysicsWorlds {
public:
    PhysicsWorld* make(Scene* scene) override { return PhysicsWorld::construct(scene); }
    void release(PhysicsWorld* world) override { delete world; }
    void step(PhysicsWorld* world, float deltaTime) override {
        // This and PhysicsWorld::step test the same flag the opposite way round, so a world is
        // advanced either by its scene or by hand, not by both.
        if (world->isAutoStep()) world->update(deltaTime, false);
    }
};

void joinScenePhysicsWorlds() {
    // Built on the first call, so it is ready even when that call comes from another static
    // object's constructor; later calls install the same object again.
    static PhysicsWorldsOfScenes kind;
    ScenePhysicsWorlds::install(&kind);
}

namespace {
// A namespace-scope object whose constructor does the registration during static initialization,
// without anyone having to call it.
struct PhysicsWorldJoins {
    PhysicsWorldJoins() { joinScenePhysicsWorlds(); }
} s_physicsWorldJoins;
}  // namespace

PhysicsWorld* PhysicsWorld::construct(Scene* scene) {
    auto* world = new (std::nothrow) PhysicsWorld();
    if (!world) return nullptr;
    // A failed init leaves _cpSpace null and all lists empty; the destructor copes with that, as
    // it frees the space only when there is one.
    if (!world->init()) {
        delete world;
        return nullptr;
    }
    world->_scene = scene;
    // Without a scene there is no dispatcher, and dispatch then sends no events while the
    // collision rules still apply.
    world->_eventDispatcher = scene ? scene->getEventDispatcher() : nullptr;
    return world;
}

bool PhysicsWorld::init() {
    _cpSpace = cpHastySpaceNew();
    if (!_cpSpace) return false;
    // 0: as many solver threads as the system has processors, at most two.
    cpHastySpaceSetThreads(_cpSpace, 0);
    cpSpaceSetGravity(_cpSpace, toCp(_gravity));
    // The default handler serves every pair of shapes that has no handler of its own collision
    // types. Its user data is how the static callbacks get back to this world, so the world must
    // not move or die before the space.
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(_cpSpace);
    handler->beginFunc = &PhysicsWorldCallback::begin;
    handler->preSolveFunc = &PhysicsWorldCallback::preSolve;
    handler->postSolveFunc = &PhysicsWorldCallback::postSolve;
    handler->separateFunc = &PhysicsWorldCallback::separate;
    handler->userData = this;
    return true;
}

PhysicsWorld::~PhysicsWorld() {
    // A script may keep the world's userdata past its scene.
    ScriptEngineManager::plainObjectDestroyed(this, typeid(PhysicsWorld).name());
    // Must come first: removing shapes below makes Chipmunk call separate for contacts still open,
    // and listeners must not hear from a world that is going away.
    _destroying = true;
    // Joints go before bodies, because removeJointNow still calls forgetJoint on both bodies of
    // the joint.
    removeAllJoints(true);
    // Joints still waiting to enter the space belong to the world too.
    const std::vector<PhysicsJoint*> pending = _delayAddJoints;
    // The list is emptied before the loop deletes its joints, so it never holds a dangling
    // pointer.
    _delayAddJoints.clear();
    for (PhysicsJoint* joint : pending) {
        joint->_destroyMark = true;
        removeJointNow(joint);
    }
    removeAllBodies();
    _delayAddBodies.clear();
    _delayRemoveBodies.clear();
    // Bodies, shapes and constraints have been taken out by now; freeing the space does not free
    // them, as their wrappers own them.
    if (_cpSpace) cpHastySpaceFree(_cpSpace);
    if (_debugDraw) _debugDraw->release();
}

void PhysicsWorld::setGravity(const Vec2& gravity) {
    // Chipmunk's debug build aborts on the velocities a non-finite gravity
    // makes.
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y)) {
        log("PhysicsWorld: gravity (%g, %g) refused, it must be finite", static_cast<double>(gravity.x),
            static_cast<double>(gravity.y));
        return;
    }
    _gravity = gravity;
    cpSpaceSetGravity(_cpSpace, toCp(gravity));
}

void PhysicsWorld::setSubsteps(int steps) {
    // Zero or less would make update divide by zero or never step, so the old value stays.
    if (steps <= 0) return;
    _substeps = steps;
    // Several substeps divide the time of one update, so the update rate goes back to stepping on
    // every call.
    if (steps != 1) _updateRate = 1;
}

void PhysicsWorld::step(float delta) {
    if (_autoStep) return;
    // The user path passes delta straight to one Chipmunk step: speed, update rate, fixed rate,
    // substeps and applyDamping all belong to the automatic path.
    update(delta, true);
}

// ----------------------------------------------------------------- bodies

void PhysicsWorld::attachBody(PhysicsBody* body) {
    if (!body || body->_world == this) return;
    if (body->_world) body->removeFromWorld();
    // The owner's scene may not be the world the body was in: leave that
    // world in any case, so no world keeps a body that is elsewhere.
    if (body->_world) body->_world->removeBody(body);
    // The body counts as part of this world from now on, with _world set and getAllBodies listing
    // it, but the space receives it at the next flush.
    queueBodyAdd(body);
    _bodies.pushBack(body);
    body->_world = this;
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (!body || body->_world != this) return;
    // Holds the body while the lists let go of it, since _world is still written afterwards.
    body->retain();
    // Joints that never entered this world stay linked: the bodies own
    // them, and the first body to die deletes them (with its pointer to
    // the other body still valid).
    const std::vector<PhysicsJoint*> joints = body->_joints;
    std::vector<PhysicsJoint*> kept;
    for (PhysicsJoint* joint : joints) {
        if (joint->_world == this)
            removeJoint(joint, true);
        else
            kept.push_back(joint);
    }
    // Restores exactly the joints that did not belong to this world; the ones removed above may
    // already be deleted and must not stay in the list.
    body->_joints = kept;
    queueBodyRemove(body);
    _bodies.eraseObject(body);
    body->_world = nullptr;
    body->release();
}

void PhysicsWorld::removeBody(int tag) {
    for (PhysicsBody* body : _bodies) {
        if (body->getTag() == tag) {
            removeBody(body);
            // Only the first body with the tag is removed. Returning at once is also required,
            // because the removal has changed the list this loop walks.
            return;
        }
    }
}

void PhysicsWorld::removeAllBodies() {
    for (PhysicsBody* body : _bodies) {
        queueBodyRemove(body);
        body->_world = nullptr;
    }
    _bodies.clear();
}

PhysicsBody* PhysicsWorld::getBody(int tag) const {
    for (PhysicsBody* body : _bodies)
        if (body->getTag() == tag) return body;
    return nullptr;
}

void PhysicsWorld::queueBodyAdd(PhysicsBody* body) {
    // A body waiting to leave is still in the space, so dropping the removal is all that adding it
    // back takes. Example: a contact listener removes a body and attaches it again; the two
    // requests cancel and the space is never touched.
    if (_delayRemoveBodies.contains(body)) {
        _delayRemoveBodies.eraseObject(body);
        return;
    }
    if (!_delayAddBodies.contains(body)) _delayAddBodies.pushBack(body);
}

void PhysicsWorld::queueBodyRemove(PhysicsBody* body) {
    // A body still waiting to enter has nothing in the space to take out.
    if (_delayAddBodies.contains(body)) {
        _delayAddBodies.eraseObject(body);
        return;
    }
    // Outside a step the body leaves immediately; the list is for calls made from within
    // Chipmunk's callbacks.
    if (!cpSpaceIsLocked(_cpSpace)) {
        removeBodyFromSpace(body);
    } else if (!_delayRemoveBodies.contains(body)) {
        _delayRemoveBodies.pushBack(body);
    }
}

void PhysicsWorld::flushPendingBodies() {
    // The lists stay as they are while the space is locked and are handled by a later flush.
    if (cpSpaceIsLocked(_cpSpace)) return;
    const Vector<PhysicsBody*> adds = _delayAddBodies;
    _delayAddBodies.clear();
    for (PhysicsBody* body : adds) addBodyToSpace(body);
    const Vector<PhysicsBody*> removes = _delayRemoveBodies;
    _delayRemoveBodies.clear();
    for (PhysicsBody* body : removes) removeBodyFromSpace(body);
}

void PhysicsWorld::addBodyToSpace(PhysicsBody* body) {
    // A disabled body stays out of the space although the world lists it. The flush has already
    // dropped it from the waiting list, so it takes a new request to bring it in.
    if (!body->isEnabled()) return;
    if (!cpSpaceContainsBody(_cpSpace, body->_cpBody)) cpSpaceAddBody(_cpSpace, body->_cpBody);
    for (PhysicsShape* shape : body->_shapes) attachShape(shape);
}

void PhysicsWorld::removeBodyFromSpace(PhysicsBody* body) {
    for (PhysicsShape* shape : body->_shapes) detachShape(shape);
    if (cpSpaceContainsBody(_cpSpace, body->_cpBody)) cpSpaceRemoveBody(_cpSpace, body->_cpBody);
}

void PhysicsWorld::attachShape(PhysicsShape* shape) {
    if (!shape) return;
    // One shape may consist of several Chipmunk shapes, as an edge chain does with its segments;
    // they enter and leave together.
    for (cpShape* s : shape->_cpShapes) {
        // Chipmunk aborts on a second add; a shape added to a body already
        // in the space and then met again by the flush would be one.
        if (!cpSpaceContainsShape(_cpSpace, s)) cpSpaceAddShape(_cpSpace, s);
    }
}

void PhysicsWorld::detachShape(PhysicsShape* shape) {
    if (!shape) return;
    // Removing a shape makes Chipmunk call separate for its open contacts, so listeners can
    // receive SEPARATE events from inside this call. The test is needed because Chipmunk aborts on
    // removing a shape it does not hold, such as one of a disabled body.
    for (cpShape* s : shape->_cpShapes)
        if (cpSpaceContainsShape(_cpSpace, s)) cpSpaceRemoveShape(_cpSpace, s);
}

// ----------------------------------------------------------------- joints

void PhysicsWorld::addJoint(PhysicsJoint* joint) {
    if (!joint) return;
    // Set before the joint is really in, so that removeJoint with destroy accepts a joint that is
    // still waiting.
    joint->_world = this;
    auto it = std::find(_delayRemoveJoints.begin(), _delayRemoveJoints.end(), joint);
    // A joint waiting to leave is still in _joints, so cancelling the removal is enough and its
    // constraints are not prepared again.
    if (it != _delayRemoveJoints.end()) {
        _delayRemoveJoints.erase(it);
        return;
    }
    if (std::find(_delayAddJoints.begin(), _delayAddJoints.end(), joint) == _delayAddJoints.end())
        _delayAddJoints.push_back(joint);
}

void PhysicsWorld::removeJoint(PhysicsJoint* joint, bool destroy) {
    if (!joint) return;
    // Destroying ends in delete, so it is limited to joints of this world. Without destroy, a
    // joint of no world passes through and is merely unlinked from its bodies.
    if (destroy && joint->_world != this) return;
    joint->_destroyMark = destroy;
    auto it = std::find(_delayAddJoints.begin(), _delayAddJoints.end(), joint);
    if (it != _delayAddJoints.end()) {
        _delayAddJoints.erase(it);
        if (!cpSpaceIsLocked(_cpSpace)) removeJointNow(joint);
        return;
    }
    if (!cpSpaceIsLocked(_cpSpace)) {
        removeJointNow(joint);
    } else if (std::find(_delayRemoveJoints.begin(), _delayRemoveJoints.end(), joint) == _delayRemoveJoints.end()) {
        _delayRemoveJoints.push_back(joint);
    }
}

void PhysicsWorld::removeAllJoints(bool destroy) {
    // Copied because removeJointNow erases from _joints during the loop. Joints still waiting to
    // be added are not covered, which is why the destructor handles them itself.
    const std::vector<PhysicsJoint*> joints = _joints;
    for (PhysicsJoint* joint : joints) removeJoint(joint, destroy);
}

void PhysicsWorld::flushPendingJoints() {
    if (cpSpaceIsLocked(_cpSpace)) return;
    const std::vector<PhysicsJoint*> adds = _delayAddJoints;
    _delayAddJoints.clear();
    for (PhysicsJoint* joint : adds) {
        joint->_world = this;
        // A joint that cannot prepare its constraints is deleted here, so a pointer handed to
        // addJoint may be gone after the next flush. The constraints of accepted joints enter the
        // space in stepSpace.
        if (joint->prepareConstraints()) {
            _joints.push_back(joint);
        } else {
            joint->_destroyMark = true;
            removeJointNow(joint);
        }
    }
    const std::vector<PhysicsJoint*> removes = _delayRemoveJoints;
    _delayRemoveJoints.clear();
    for (PhysicsJoint* joint : removes) removeJointNow(joint);
}

void PhysicsWorld::removeJointNow(PhysicsJoint* joint) {
    for (cpConstraint* c : joint->_cpConstraints) {
        // A joint re-added while its constraints were out of the space must
        // not take out what is not there: Chipmunk aborts on that.
        if (cpSpaceContainsConstraint(_cpSpace, c)) cpSpaceRemoveConstraint(_cpSpace, c);
    }
    // Does nothing for a joint that was still waiting or failed to prepare, so this method serves
    // those as well.
    _joints.erase(std::remove(_joints.begin(), _joints.end(), joint), _joints.end());
    joint->_world = nullptr;
    if (joint->_bodyA) joint->_bodyA->forgetJoint(joint);
    if (joint->_bodyB) joint->_bodyB->forgetJoint(joint);
    // Has to be last, as everything above reads the joint. Unmarked joints survive, unlinked, in
    // the hands of the caller.
    if (joint->_destroyMark) delete joint;
}

// ------------------------------------------------------------------- step

void PhysicsWorld::update(float delta, bool userCall) {
    // Flushing and the node sync run before delta is checked, so an update of zero seconds still
    // admits bodies and joints and moves bodies to their nodes.
    if (!_delayAddBodies.empty() || !_delayRemoveBodies.empty()) flushPendingBodies();
    const Mat4 sceneTransform = _scene->getNodeToParentTransform();
    syncNodesToBodies(_scene, sceneTransform, 1.0f, 1.0f, 0.0f);
    if (!_delayAddJoints.empty() || !_delayRemoveJoints.empty()) flushPendingJoints();
    // NaN and infinite steps would reach Chipmunk, whose debug build aborts
    // on the positions they make.
    if (!(delta >= FLT_EPSILON) || delta > FLT_MAX) return;

    if (userCall) {
        stepSpace(delta);
    } else {
        _updateTime += delta;
        if (_fixedRate) {
            const float step = 1.0f / static_cast<float>(_fixedRate);
            // Whole steps are taken and the rest is kept for the next update. With a rate of 50
            // and a delta of 0.05, a step is 0.02: two steps run and about 0.01 is carried over.
            // Speed changes the length of each step, not their number.
            while (_updateTime > step) {
                _updateTime -= step;
                stepSpace(step * _speed);
            }
        } else if (++_updateRateCount >= _updateRate) {
            // All time gathered since the last step is used at once. With an update rate of 3,
            // deltas of 0.02, speed 1 and one substep, two calls only add up and the third steps
            // 0.06.
            const float dt = _updateTime * _speed / static_cast<float>(_substeps);
            for (int i = 0; i < _substeps; ++i) {
                stepSpace(dt);
                // Copied: damping runs no script, but a body may still leave.
                const Vector<PhysicsBody*> bodies = _bodies;
                for (PhysicsBody* body : bodies) body->applyDamping(dt);
            }
            _updateRateCount = 0;
            _updateTime = 0.0f;
        }
    }
    // Drawn before the nodes are moved, and skipped on updates whose delta was refused.
    if (_debugDrawMask != DEBUGDRAW_NONE) drawDebug();
    syncBodiesToNodes(_scene, sceneTransform, 0.0f);
}

namespace physicsworld_solve {

// The determinant of Chipmunk's 2x2 mass tensor of a point constraint, as
// its pre-step computes it, against the size of its two products: far
// anchors cancel the products to 0, on which Chipmunk aborts.
bool tensorSolvable(const cpBody* a, const cpBody* b, cpVect r1, cpVect r2) {
    const double mSum = a->m_inv + b->m_inv;
    double k11 = mSum, k12 = 0, k21 = 0, k22 = mSum;
    // Inverse values are used because an infinite mass or moment is then simply 0 and adds
    // nothing.
    const double ai = a->i_inv, bi = b->i_inv;
    k11 += r1.y * r1.y * ai;
    k12 += -r1.x * r1.y * ai;
    k21 += -r1.x * r1.y * ai;
    k22 += r1.x * r1.x * ai;
    k11 += r2.y * r2.y * bi;
    k12 += -r2.x * r2.y * bi;
    k21 += -r2.x * r2.y * bi;
    k22 += r2.x * r2.x * bi;
    const double det = k11 * k22 - k12 * k21;
    const double scale = std::fabs(k11 * k22) + std::fabs(k12 * k21);
    // The limit is relative, so it works at any scale of mass. With inverse mass and moment 1 on
    // one body, 0 on the other and an anchor at (1, 0), k11 is 1, k22 is 2 and det is 2: solvable.
    // At (1e9, 1e9) the added 1 is lost to rounding, both products are equal and det is 0:
    // refused. Two immovable bodies give 0 > 0 and are refused too.
    return std::isfinite(det) && std::isfinite(scale) && det > 1e-9 * scale;
}

bool solvable(cpConstraint* c) {
    const cpBody* a = cpConstraintGetBodyA(c);
    const cpBody* b = cpConstraintGetBodyB(c);
    if (cpConstraintIsPivotJoint(c)) {
        const auto* j = reinterpret_cast<const cpPivotJoint*>(c);
        // The anchor is taken relative to the centre of gravity and turned with the body, giving
        // the arm in world axes that the tensor needs.
        return tensorSolvable(a, b, cpTransformVect(a->transform, cpvsub(j->anchorA, a->cog)),
                              cpTransformVect(b->transform, cpvsub(j->anchorB, b->cog)));
    }
    if (cpConstraintIsGrooveJoint(c)) {
        // The point on the groove lies between its ends: both must do.
        const auto* j = reinterpret_cast<const cpGrooveJoint*>(c);
        const cpVect r2 = cpTransformVect(b->transform, cpvsub(j->anchorB, b->cog));
        return tensorSolvable(a, b, cpvsub(cpTransformPoint(a->transform, j->grv_a), a->p), r2) &&
               tensorSolvable(a, b, cpvsub(cpTransformPoint(a->transform, j->grv_b), a->p), r2);
    }
    // Other kinds of constraint do not go through this tensor test.
    return true;
}

}  // namespace physicsworld_solve

void PhysicsWorld::stepSpace(float dt) {
    // Chipmunk aborts on a constraint between two bodies that are both of
    // infinite mass (a pin between two edges, or a body made static after
    // its joint was added): such joints sit out the steps while neither
    // body is dynamic.
    for (PhysicsJoint* joint : _joints) {
        // Decided afresh before every step, so a joint comes back by itself once one of its bodies
        // is dynamic again. It stays in _joints meanwhile.
        const bool solvable = (joint->getBodyA() && joint->getBodyA()->isDynamic()) ||
                              (joint->getBodyB() && joint->getBodyB()->isDynamic());
        for (cpConstraint* c : joint->getChipmunkConstraints()) {
            const bool ok = solvable && physicsworld_solve::solvable(c);
            const bool in = cpSpaceContainsConstraint(_cpSpace, c);
            if (!ok && in)
                cpSpaceRemoveConstraint(_cpSpace, c);
            else if (ok && !in)
                cpSpaceAddConstraint(_cpSpace, c);
        }
    }
    cpHastySpaceStep(_cpSpace, dt);
    // The node sync and the next step go through Chipmunk's checked setters.
    for (PhysicsBody* body : _bodies) body->calmRunaway();
}

void PhysicsWorld::syncNodesToBodies(Node* node, const Mat4& parentToWorld, float parentScaleX, float parentScaleY,
                                     float parentRotation) {
    // Scale multiplies and rotation adds on the way down: a node scaled 2 and turned 10 under a
    // parent scaled 3 and turned 20 gives its body 6 and 30.
    const float scaleX = node->getScaleX() * parentScaleX;
    const float scaleY = node->getScaleY() * parentScaleY;
    const float rotation = node->getRotation() + parentRotation;
    const Mat4 nodeToWorld = parentToWorld * node->getNodeToParentTransform();
    if (PhysicsBody* body = node->getPhysicsBody())
        body->syncFromNode(parentToWorld, nodeToWorld, scaleX, scaleY, rotation);
    for (Node* child : node->getChildren()) syncNodesToBodies(child, nodeToWorld, scaleX, scaleY, rotation);
}

void PhysicsWorld::syncBodiesToNodes(Node* node, const Mat4& parentToWorld, float parentRotation) {
    // Read before syncToNode, so the children are worked out from the transform and rotation the
    // node had before its own body was synced.
    const Mat4 nodeToWorld = parentToWorld * node->getNodeToParentTransform();
    const float rotation = node->getRotation();
    if (PhysicsBody* body = node->getPhysicsBody()) body->syncToNode(parentToWorld, parentRotation);
    for (Node* child : node->getChildren()) syncBodiesToNodes(child, nodeToWorld, rotation + parentRotation);
}

// --------------------------------------------------------------- contacts

void PhysicsWorld::dispatch(PhysicsContact& contact, PhysicsContact::EventCode code) {
    contact._eventCode = code;
    contact._world = this;
    if (_eventDispatcher) _eventDispatcher->dispatchEvent(&contact);
}

bool PhysicsWorld::collisionBeginCallback(PhysicsContact& contact) {
    PhysicsShape* shapeA = contact.getShapeA();
    PhysicsShape* shapeB = contact.getShapeB();
    PhysicsBody* bodyA = shapeA->getBody();
    PhysicsBody* bodyB = shapeB->getBody();
    if (bodyA) {
        // Copied so that changes to the body's joint list cannot disturb the loop.
        const std::vector<PhysicsJoint*> joints = bodyA->_joints;
        for (PhysicsJoint* joint : joints) {
            if (joint->isCollisionEnabled()) continue;
            // Joints waiting to be added do not suppress collisions yet; they count once a flush
            // has put them in _joints.
            if (std::find(_joints.begin(), _joints.end(), joint) == _joints.end()) continue;
            PhysicsBody* other = joint->getBodyA() == bodyA ? joint->getBodyB() : joint->getBodyA();
            if (other == bodyB) {
                // With notification off the later callbacks stay silent too, so a pair kept apart
                // by its joint produces no events at all, not even SEPARATE.
                contact._notificationEnable = false;
                return false;
            }
        }
    }
    // Both directions must match. Categories 1 and 2 need contact-test masks containing 2 and 1
    // respectively; the default contact-test mask of 0 therefore means no events.
    if ((shapeA->getCategoryBitmask() & shapeB->getContactTestBitmask()) == 0 ||
        (shapeA->getContactTestBitmask() & shapeB->getCategoryBitmask()) == 0)
        contact._notificationEnable = false;

    bool collide;
    // A shared non-zero group overrides the masks: two shapes in group 3 collide, two in group -3
    // do not. Group 3 against group 5, or any 0, falls through to the masks, where again both
    // directions must match.
    if (shapeA->getGroup() != 0 && shapeA->getGroup() == shapeB->getGroup()) {
        collide = shapeA->getGroup() > 0;
    } else {
        collide = (shapeA->getCategoryBitmask() & shapeB->getCollisionBitmask()) != 0 &&
                  (shapeB->getCategoryBitmask() & shapeA->getCollisionBitmask()) != 0;
    }
    // Sent even when the pair will not collide, so overlaps can be observed without a physical
    // response. In that case the listener's answer is not consulted and cannot turn the collision
    // on.
    if (contact._notificationEnable) dispatch(contact, PhysicsContact::EventCode::BEGIN);
    if (!collide) return false;
    return contact.takeResult();
}

bool PhysicsWorld::collisionPreSolveCallback(PhysicsContact& contact) {
    // True keeps the collision; a silent pair must not be dropped just because nobody is
    // listening.
    if (!contact._notificationEnable) return true;
    dispatch(contact, PhysicsContact::EventCode::PRESOLVE);
    return contact.takeResult();
}

void PhysicsWorld::collisionPostSolveCallback(PhysicsContact& contact) {
    if (contact._notificationEnable) dispatch(contact, PhysicsContact::EventCode::POSTSOLVE);
}

void PhysicsWorld::collisionSeparateCallback(PhysicsContact& contact) {
    // Also reached by pairs that begin refused, so a listener that saw BEGIN gets its matching
    // SEPARATE.
    if (contact._notificationEnable) dispatch(contact, PhysicsContact::EventCode::SEPARATE);
}

}  // namespace cairn
