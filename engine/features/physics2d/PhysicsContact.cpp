/*
 * Copies Chipmunk's collision data into engine vectors and routes each phase of a contact to the
 * handler a listener has set for it. An event reaches onEvent, which asks hitTest whether the pair
 * concerns this listener, refreshes the contact data for begin and pre-solve, calls the handler
 * and stores its answer in the contact. The listener kinds differ in hitTest and in what create
 * and clone carry over. The pre-solve and post-solve views read the arbiter directly, so they must
 * not outlive the handler call.
 */
#include "physics2d/PhysicsContact.h"

#include <chipmunk.h>

#include <new>

#include "physics2d/PhysicsBody.h"
#include "physics2d/PhysicsHelper.h"
#include "physics2d/PhysicsShape.h"

namespace cairn {

using physics::toCp;
using physics::toVec2;

const char* const PhysicsContact::EVENT_NAME = "PhysicsContactEvent";

PhysicsContact::PhysicsContact(PhysicsShape* a, PhysicsShape* b) : EventCustom(EVENT_NAME), _shapeA(a), _shapeB(b) {}

PhysicsContact::~PhysicsContact() {
    delete _contactData;
    delete _preContactData;
}

// Also null when the allocation fails, because nothrow new reports that as null instead of
// throwing.
PhysicsContact* PhysicsContact::construct(PhysicsShape* a, PhysicsShape* b) {
    if (!a || !b) return nullptr;
    return new (std::nothrow) PhysicsContact(a, b);
}

// Shifts the current data into the previous slot and reads a fresh set. A pointer from
// getContactData therefore survives one more capture and is deleted by the second. "Previous"
// means the previous capture, not the previous step: two listeners that both handle the same phase
// each cause one. Without an arbiter, both sets stay as they were.
void PhysicsContact::captureContactData() {
    if (!_contactInfo) return;
    auto* arb = static_cast<cpArbiter*>(_contactInfo);
    delete _preContactData;
    _preContactData = _contactData;
    _contactData = new PhysicsContactData();
    _contactData->count = cpArbiterGetCount(arb);
    // The points are in world coordinates; the second bound keeps the writes inside the fixed
    // array whatever count Chipmunk reports.
    for (int i = 0; i < _contactData->count && i < PhysicsContactData::POINT_MAX; ++i)
        _contactData->points[i] = toVec2(cpArbiterGetPointA(arb, i));
    // The normal is read only when there is a point to go with it; an empty contact gets a zero
    // vector.
    _contactData->normal = _contactData->count > 0 ? toVec2(cpArbiterGetNormal(arb)) : Vec2::ZERO;
}

// ------------------------------------------------------------------ views

namespace physicscontact {
inline cpArbiter* arb(void* info) { return static_cast<cpArbiter*>(info); }
}  // namespace physicscontact

float PhysicsContactPreSolve::getRestitution() const {
    return static_cast<float>(cpArbiterGetRestitution(physicscontact::arb(_contactInfo)));
}
float PhysicsContactPreSolve::getFriction() const {
    return static_cast<float>(cpArbiterGetFriction(physicscontact::arb(_contactInfo)));
}
Vec2 PhysicsContactPreSolve::getSurfaceVelocity() const {
    return toVec2(cpArbiterGetSurfaceVelocity(physicscontact::arb(_contactInfo)));
}
// Chipmunk works restitution, friction and surface velocity out again from the two shapes on each
// step they touch, so a value set here lasts for the current step and has to be set again in the
// next pre-solve.
void PhysicsContactPreSolve::setRestitution(float restitution) {
    cpArbiterSetRestitution(physicscontact::arb(_contactInfo), restitution);
}
void PhysicsContactPreSolve::setFriction(float friction) {
    cpArbiterSetFriction(physicscontact::arb(_contactInfo), friction);
}
void PhysicsContactPreSolve::setSurfaceVelocity(const Vec2& velocity) {
    cpArbiterSetSurfaceVelocity(physicscontact::arb(_contactInfo), toCp(velocity));
}
// Chipmunk drops the pair until the shapes separate, not just for this step; pre-solve and
// post-solve stop for it, but separate still comes.
void PhysicsContactPreSolve::ignore() { cpArbiterIgnore(physicscontact::arb(_contactInfo)); }

float PhysicsContactPostSolve::getRestitution() const {
    return static_cast<float>(cpArbiterGetRestitution(physicscontact::arb(_contactInfo)));
}
float PhysicsContactPostSolve::getFriction() const {
    return static_cast<float>(cpArbiterGetFriction(physicscontact::arb(_contactInfo)));
}
Vec2 PhysicsContactPostSolve::getSurfaceVelocity() const {
    return toVec2(cpArbiterGetSurfaceVelocity(physicscontact::arb(_contactInfo)));
}

// -------------------------------------------------------------- listeners

EventListenerPhysicsContact* EventListenerPhysicsContact::create() {
    auto* listener = new (std::nothrow) EventListenerPhysicsContact();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

// The callback holds this listener's address, so a listener can't be duplicated member by member:
// clone goes through create to get a callback bound to the new object.
bool EventListenerPhysicsContact::init() {
    return EventListenerCustom::init(PhysicsContact::EVENT_NAME, [this](EventCustom* event) { onEvent(event); });
}

// One handler is enough; a listener with none set reports itself unavailable.
bool EventListenerPhysicsContact::checkAvailable() {
    return onContactBegin || onContactPreSolve || onContactPostSolve || onContactSeparate;
}

bool EventListenerPhysicsContact::hitTest(PhysicsShape*, PhysicsShape*) { return true; }

// An event of another type sent under the same name fails the cast and is ignored.
void EventListenerPhysicsContact::onEvent(EventCustom* event) {
    auto* contact = dynamic_cast<PhysicsContact*>(event);
    if (!contact) return;
    PhysicsShape* a = contact->getShapeA();
    PhysicsShape* b = contact->getShapeB();
    switch (contact->getEventCode()) {
        case PhysicsContact::EventCode::BEGIN: {
            bool answer = true;
            if (onContactBegin && hitTest(a, b)) {
                contact->captureContactData();
                answer = onContactBegin(*contact);
            }
            // Stored even when there is no begin handler or hitTest refused the pair. The answer
            // is then true, and it replaces whatever an earlier listener stored.
            contact->setResult(answer);
            break;
        }
        case PhysicsContact::EventCode::PRESOLVE: {
            bool answer = true;
            if (onContactPreSolve && hitTest(a, b)) {
                PhysicsContactPreSolve solve(contact->getContactInfo());
                // Captured before the call, so the handler can compare these points with the
                // earlier ones, for instance those of begin on the first pre-solve.
                contact->captureContactData();
                answer = onContactPreSolve(*contact, solve);
            }
            contact->setResult(answer);
            break;
        }
        case PhysicsContact::EventCode::POSTSOLVE:
            // No capture here or at separate: the handler sees the data of the last begin or
            // pre-solve that had a matching handler, or null if there was none.
            if (onContactPostSolve && hitTest(a, b)) {
                const PhysicsContactPostSolve solve(contact->getContactInfo());
                onContactPostSolve(*contact, solve);
            }
            break;
        case PhysicsContact::EventCode::SEPARATE:
            if (onContactSeparate && hitTest(a, b)) onContactSeparate(*contact);
            break;
        default:
            break;
    }
}

// Copies the handlers alone; what a listener filters on is passed to create by each clone.
void EventListenerPhysicsContact::copyHandlersTo(EventListenerPhysicsContact* other) const {
    other->onContactBegin = onContactBegin;
    other->onContactPreSolve = onContactPreSolve;
    other->onContactPostSolve = onContactPostSolve;
    other->onContactSeparate = onContactSeparate;
}

EventListenerPhysicsContact* EventListenerPhysicsContact::clone() {
    EventListenerPhysicsContact* other = create();
    if (other) copyHandlersTo(other);
    return other;
}

EventListenerPhysicsContactWithBodies* EventListenerPhysicsContactWithBodies::create(PhysicsBody* a, PhysicsBody* b) {
    auto* listener = new (std::nothrow) EventListenerPhysicsContactWithBodies();
    if (listener && listener->init()) {
        listener->_a = a;
        listener->_b = b;
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

// The pair may arrive in either order, so both are tried: a listener for (p, q) also accepts (q,
// p). A missing shape counts as a null body.
bool EventListenerPhysicsContactWithBodies::hitTest(PhysicsShape* a, PhysicsShape* b) {
    PhysicsBody* ba = a ? a->getBody() : nullptr;
    PhysicsBody* bb = b ? b->getBody() : nullptr;
    return (ba == _a && bb == _b) || (ba == _b && bb == _a);
}

EventListenerPhysicsContactWithBodies* EventListenerPhysicsContactWithBodies::clone() {
    auto* other = create(_a, _b);
    if (other) copyHandlersTo(other);
    return other;
}

EventListenerPhysicsContactWithShapes* EventListenerPhysicsContactWithShapes::create(PhysicsShape* a, PhysicsShape* b) {
    auto* listener = new (std::nothrow) EventListenerPhysicsContactWithShapes();
    if (listener && listener->init()) {
        listener->_a = a;
        listener->_b = b;
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

// Compares the pointers alone and never follows them, in either order.
bool EventListenerPhysicsContactWithShapes::hitTest(PhysicsShape* a, PhysicsShape* b) {
    return (a == _a && b == _b) || (a == _b && b == _a);
}

EventListenerPhysicsContactWithShapes* EventListenerPhysicsContactWithShapes::clone() {
    auto* other = create(_a, _b);
    if (other) copyHandlersTo(other);
    return other;
}

EventListenerPhysicsContactWithGroup* EventListenerPhysicsContactWithGroup::create(int group) {
    auto* listener = new (std::nothrow) EventListenerPhysicsContactWithGroup();
    if (listener && listener->init()) {
        listener->_group = group;
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

// One shape of the group is enough: with group 3, a pair from groups 3 and 7 matches, and so does
// 3 with 3.
bool EventListenerPhysicsContactWithGroup::hitTest(PhysicsShape* a, PhysicsShape* b) {
    return (a && a->getGroup() == _group) || (b && b->getGroup() == _group);
}

EventListenerPhysicsContactWithGroup* EventListenerPhysicsContactWithGroup::clone() {
    auto* other = create(_group);
    if (other) copyHandlersTo(other);
    return other;
}

}  // namespace cairn
