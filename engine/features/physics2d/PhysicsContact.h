#pragma once
// One touching pair of shapes, dispatched as the custom event
// "PhysicsContactEvent" at each phase (begin, pre-solve, post-solve,
// separate), and the listeners that turn it into the game's handlers. The
// begin and pre-solve answers decide whether the pair collides; with
// several listeners the last one the dispatcher calls decides.

#include <functional>

#include "base/Vec2.h"
#include "core/EventCustom.h"
#include "core/EventListenerCustom.h"

namespace cairn {

class PhysicsBody;
class PhysicsShape;
class PhysicsWorld;

struct PhysicsContactData {
    static const int POINT_MAX = 4;
    Vec2 points[POINT_MAX];
    int count = 0;
    Vec2 normal;
};

class PhysicsContact : public EventCustom {
public:
    enum class EventCode { NONE = 0, BEGIN, PRESOLVE, POSTSOLVE, SEPARATE };
    static const char* const EVENT_NAME;

    // Null when a shape is missing. Made by the world at begin, deleted by
    // it at separate.
    static PhysicsContact* construct(PhysicsShape* a, PhysicsShape* b);
    ~PhysicsContact() override;

    PhysicsShape* getShapeA() const { return _shapeA; }
    PhysicsShape* getShapeB() const { return _shapeB; }
    EventCode getEventCode() const { return _eventCode; }
    const PhysicsContactData* getContactData() const { return _contactData; }
    const PhysicsContactData* getPreContactData() const { return _preContactData; }
    PhysicsWorld* getWorld() const { return _world; }

    // Refreshes the contact points from the arbiter; the last capture
    // becomes the previous one.
    void captureContactData();
    // The listeners' answer, set back to true.
    bool takeResult() {
        const bool r = _result;
        _result = true;
        return r;
    }
    void setResult(bool result) { _result = result; }
    void* getContactInfo() const { return _contactInfo; }

protected:
    PhysicsContact(PhysicsShape* a, PhysicsShape* b);

    PhysicsWorld* _world = nullptr;
    PhysicsShape* _shapeA;
    PhysicsShape* _shapeB;
    EventCode _eventCode = EventCode::NONE;
    bool _notificationEnable = true;
    bool _result = true;
    void* _contactInfo = nullptr;  // the pair's Chipmunk arbiter
    PhysicsContactData* _contactData = nullptr;
    PhysicsContactData* _preContactData = nullptr;

    friend class PhysicsWorld;
    friend struct PhysicsWorldCallback;
};

// Views of the arbiter for the length of one handler call.
class PhysicsContactPreSolve {
public:
    float getRestitution() const;
    float getFriction() const;
    Vec2 getSurfaceVelocity() const;
    void setRestitution(float restitution);
    void setFriction(float friction);
    void setSurfaceVelocity(const Vec2& velocity);
    void ignore();

protected:
    explicit PhysicsContactPreSolve(void* info) : _contactInfo(info) {}
    void* _contactInfo;
    friend class EventListenerPhysicsContact;
};

class PhysicsContactPostSolve {
public:
    float getRestitution() const;
    float getFriction() const;
    Vec2 getSurfaceVelocity() const;

protected:
    explicit PhysicsContactPostSolve(void* info) : _contactInfo(info) {}
    void* _contactInfo;
    friend class EventListenerPhysicsContact;
};

class EventListenerPhysicsContact : public EventListenerCustom {
public:
    static EventListenerPhysicsContact* create();

    bool checkAvailable() override;
    EventListenerPhysicsContact* clone() override;
    virtual bool hitTest(PhysicsShape* a, PhysicsShape* b);

    std::function<bool(PhysicsContact& contact)> onContactBegin;
    std::function<bool(PhysicsContact& contact, PhysicsContactPreSolve& solve)> onContactPreSolve;
    std::function<void(PhysicsContact& contact, const PhysicsContactPostSolve& solve)> onContactPostSolve;
    std::function<void(PhysicsContact& contact)> onContactSeparate;

protected:
    EventListenerPhysicsContact() = default;
    bool init();
    void onEvent(EventCustom* event);
    void copyHandlersTo(EventListenerPhysicsContact* other) const;
};

class EventListenerPhysicsContactWithBodies : public EventListenerPhysicsContact {
public:
    static EventListenerPhysicsContactWithBodies* create(PhysicsBody* a, PhysicsBody* b);
    bool hitTest(PhysicsShape* a, PhysicsShape* b) override;
    EventListenerPhysicsContactWithBodies* clone() override;

protected:
    PhysicsBody* _a = nullptr;  // not retained
    PhysicsBody* _b = nullptr;
};

class EventListenerPhysicsContactWithShapes : public EventListenerPhysicsContact {
public:
    static EventListenerPhysicsContactWithShapes* create(PhysicsShape* a, PhysicsShape* b);
    bool hitTest(PhysicsShape* a, PhysicsShape* b) override;
    EventListenerPhysicsContactWithShapes* clone() override;

protected:
    PhysicsShape* _a = nullptr;  // not retained
    PhysicsShape* _b = nullptr;
};

class EventListenerPhysicsContactWithGroup : public EventListenerPhysicsContact {
public:
    static EventListenerPhysicsContactWithGroup* create(int group);
    bool hitTest(PhysicsShape* a, PhysicsShape* b) override;
    EventListenerPhysicsContactWithGroup* clone() override;

protected:
    int _group = 0;
};

}  // namespace cairn
