#pragma once
// The 2D rigid-body world of one scene, over Chipmunk's threaded space (up
// to two solver threads, joined inside each step; every callback, contact
// event and listener runs on the stepping thread). Bodies and joints enter
// and leave the space only through the pending lists, flushed at the next
// update (or query), so the space is never changed while Chipmunk holds it
// locked. Owned and deleted by its scene; not reference counted.

#include <cfloat>
#include <functional>
#include <vector>

#include "base/Vec2.h"
#include "base/Vector.h"
#include "base/RefPtr.h"
#include "physics2d/PhysicsBody.h"
#include "physics2d/PhysicsContact.h"
#include "physics2d/PhysicsJoint.h"
#include "physics2d/PhysicsShape.h"
#include "base/WeakPtr.h"

struct cpSpace;

namespace cairn {

class DrawNode;
class EventDispatcher;
class Mat4;
class Node;
class Scene;
class PhysicsWorld;

struct PhysicsRayCastInfo {
    PhysicsShape* shape;
    Vec2 start;
    Vec2 end;
    Vec2 contact;
    Vec2 normal;
    float fraction;
    void* data;
};

// Answer true to go on, false to stop (a point query reports every shape
// whatever it answers).
using PhysicsRayCastCallbackFunc = std::function<bool(PhysicsWorld& world, const PhysicsRayCastInfo& info, void* data)>;
using PhysicsQueryRectCallbackFunc = std::function<bool(PhysicsWorld& world, PhysicsShape& shape, void* data)>;
using PhysicsQueryPointCallbackFunc = PhysicsQueryRectCallbackFunc;

class PhysicsWorld {
public:
    static const int DEBUGDRAW_NONE = 0;
    static const int DEBUGDRAW_SHAPE = 1;
    static const int DEBUGDRAW_JOINT = 2;
    static const int DEBUGDRAW_CONTACT = 4;
    static const int DEBUGDRAW_ALL = DEBUGDRAW_SHAPE | DEBUGDRAW_JOINT | DEBUGDRAW_CONTACT;

    // Null when the space cannot be made.
    static PhysicsWorld* construct(Scene* scene);
    virtual ~PhysicsWorld();

    virtual void addJoint(PhysicsJoint* joint);
    virtual void removeJoint(PhysicsJoint* joint, bool destroy = true);
    virtual void removeAllJoints(bool destroy = true);
    virtual void removeBody(PhysicsBody* body);
    virtual void removeBody(int tag);
    virtual void removeAllBodies();

    const Vector<PhysicsBody*>& getAllBodies() const { return _bodies; }
    PhysicsBody* getBody(int tag) const;
    const std::vector<PhysicsJoint*>& getJoints() const { return _joints; }

    // ---- queries (Chipmunk visits every candidate; a stopped query only
    // reports no more)
    void rayCast(const PhysicsRayCastCallbackFunc& func, const Vec2& point1, const Vec2& point2, void* data);
    void queryRect(const PhysicsQueryRectCallbackFunc& func, const Rect& rect, void* data);
    void queryPoint(const PhysicsQueryPointCallbackFunc& func, const Vec2& point, void* data);
    Vector<PhysicsShape*> getShapes(const Vec2& point) const;
    PhysicsShape* getShape(const Vec2& point) const;

    // ---- settings
    const Vec2& getGravity() const { return _gravity; }
    void setGravity(const Vec2& gravity);
    float getSpeed() const { return _speed; }
    // Below 0 (and NaN or infinity, which Chipmunk cannot step) ignored.
    void setSpeed(float speed) {
        if (speed >= 0.0f && speed <= FLT_MAX) _speed = speed;
    }
    int getUpdateRate() const { return _updateRate; }
    void setUpdateRate(int rate) {
        if (rate > 0) _updateRate = rate;
    }
    int getFixedUpdateRate() const { return _fixedRate; }
    void setFixedUpdateRate(int updatesPerSecond) {
        if (updatesPerSecond > 0) _fixedRate = updatesPerSecond;
    }
    int getSubsteps() const { return _substeps; }
    void setSubsteps(int steps);
    bool isAutoStep() const { return _autoStep; }
    void setAutoStep(bool autoStep) { _autoStep = autoStep; }
    // Only while auto step is off: one step of delta, speed ignored.
    void step(float delta);

    int getDebugDrawMask() const { return _debugDrawMask; }
    // 0 removes the debug draw node from its parent.
    void setDebugDrawMask(int mask);

    cpSpace* getSpace() const { return _cpSpace; }
    Scene& getScene() const { return *_scene; }
    DrawNode* getDebugDrawNode() const { return _debugDraw; }

protected:
    PhysicsWorld() = default;
    bool init();

    virtual void attachBody(PhysicsBody* body);
    virtual void attachShape(PhysicsShape* shape);
    virtual void detachShape(PhysicsShape* shape);
    virtual void update(float delta, bool userCall = false);
    virtual void drawDebug();
    virtual bool collisionBeginCallback(PhysicsContact& contact);
    virtual bool collisionPreSolveCallback(PhysicsContact& contact);
    virtual void collisionPostSolveCallback(PhysicsContact& contact);
    virtual void collisionSeparateCallback(PhysicsContact& contact);
    virtual void addBodyToSpace(PhysicsBody* body);
    virtual void removeBodyFromSpace(PhysicsBody* body);
    virtual void removeJointNow(PhysicsJoint* joint);
    virtual void queueBodyAdd(PhysicsBody* body);
    virtual void queueBodyRemove(PhysicsBody* body);
    virtual void flushPendingBodies();
    virtual void flushPendingJoints();

    void syncNodesToBodies(Node* node, const Mat4& parentToWorld, float parentScaleX, float parentScaleY,
                           float parentRotation);
    void syncBodiesToNodes(Node* node, const Mat4& parentToWorld, float parentRotation);
    void dispatch(PhysicsContact& contact, PhysicsContact::EventCode code);
    // One Chipmunk step, then bodies whose motion ran away are stopped.
    void stepSpace(float dt);

    Vec2 _gravity = Vec2(0.0f, -98.0f);
    float _speed = 1.0f;
    int _updateRate = 1;
    int _updateRateCount = 0;
    float _updateTime = 0.0f;
    int _substeps = 1;
    int _fixedRate = 0;
    cpSpace* _cpSpace = nullptr;
    Vector<PhysicsBody*> _bodies;
    std::vector<PhysicsJoint*> _joints;
    // Not retained; reads null once it is gone.
    WeakPtr<Scene> _scene;
    bool _autoStep = true;
    DrawNode* _debugDraw = nullptr;
    int _debugDrawMask = DEBUGDRAW_NONE;
    // Retained: a script may give the scene another dispatcher.
    RefPtr<EventDispatcher> _eventDispatcher;
    Vector<PhysicsBody*> _delayAddBodies;
    Vector<PhysicsBody*> _delayRemoveBodies;
    std::vector<PhysicsJoint*> _delayAddJoints;
    std::vector<PhysicsJoint*> _delayRemoveJoints;
    // Set while the world is torn down: Chipmunk's separate calls for the
    // open contacts then only delete them.
    bool _destroying = false;

    // What a scene does with its world: it steps it.
    friend class PhysicsWorldsOfScenes;
    friend class PhysicsBody;
    friend class PhysicsShape;
    friend class PhysicsJoint;
    friend struct PhysicsWorldCallback;
};

// Makes scenes' 2D physics worlds available to the scene graph
// (scene2d/SceneWorlds.h); this world's sources run it when the program
// starts, and the features tier's link options keep them in every program.
void joinScenePhysicsWorlds();

}  // namespace cairn
