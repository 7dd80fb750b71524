// The world's queries and its debug drawing into a DrawNode.
#include <chipmunk.h>
#include <chipmunk_structs.h>

#include <cmath>

#include "director/Director.h"
#include "physics2d/PhysicsHelper.h"
#include "physics2d/PhysicsWorld.h"
#include "scene2d/DrawNode.h"
#include "scene2d/Scene.h"

namespace cairn {

using physics::toCp;
using physics::toVec2;

namespace physicsworldquery {

// One record per query, on the caller's stack, with its own continue flag:
// a query started from a callback cannot restart the one that asked it.
struct RayCastRecord {
    PhysicsWorld* world;
    PhysicsRayCastCallbackFunc func;
    Vec2 p1, p2;
    void* data;
    bool go = true;
};

// Serves both the rectangle and the point query, so the point callback type has to stay
// convertible to the rectangle callback type stored here.
struct ShapeRecord {
    PhysicsWorld* world;
    PhysicsQueryRectCallbackFunc func;
    void* data;
    bool go = true;
};

// Chipmunk offers no way to stop a segment query early, so after the callback has answered false
// the remaining hits still arrive and are dropped by the flag. Hits come in no order of distance;
// a caller that wants the nearest compares the fraction. On a ray from (0,0) to (100,0), a hit at
// x = 25 has fraction 0.25.
void rayHit(cpShape* shape, cpVect point, cpVect normal, cpFloat alpha, void* data) {
    auto* rec = static_cast<RayCastRecord*>(data);
    if (!rec->go) return;
    auto* owner = static_cast<PhysicsShape*>(cpShapeGetUserData(shape));
    // A shape with no wrapper in its user data is passed over and leaves the continue flag as it
    // was.
    if (!owner) return;
    const PhysicsRayCastInfo info{owner,  rec->p1, rec->p2, toVec2(point), toVec2(normal), static_cast<float>(alpha),
                                  nullptr};
    rec->go = rec->func(*rec->world, info, rec->data);
}

// Chipmunk's box query compares bounding boxes, so a shape can be reported although its outline
// lies outside the rectangle.
void rectHit(cpShape* shape, void* data) {
    auto* rec = static_cast<ShapeRecord*>(data);
    if (!rec->go) return;
    auto* owner = static_cast<PhysicsShape*>(cpShapeGetUserData(shape));
    if (owner) rec->go = rec->func(*rec->world, *owner, rec->data);
}

// Reports every shape at the point whatever the callback answers.
void pointHit(cpShape* shape, cpVect, cpFloat, cpVect, void* data) {
    auto* rec = static_cast<ShapeRecord*>(data);
    auto* owner = static_cast<PhysicsShape*>(cpShapeGetUserData(shape));
    if (owner) rec->go = rec->func(*rec->world, *owner, rec->data);
}

// Here the user data is the result vector itself and not a record, so this function must only be
// paired with a query that passes such a vector.
void collect(cpShape* shape, cpVect, cpFloat, cpVect, void* data) {
    auto* out = static_cast<Vector<PhysicsShape*>*>(data);
    if (auto* owner = static_cast<PhysicsShape*>(cpShapeGetUserData(shape))) out->pushBack(owner);
}

// No group and all bits set on both sides: Chipmunk then rejects a shape only if its own
// categories or mask are zero.
const cpShapeFilter kPassAll = {CP_NO_GROUP, CP_ALL_CATEGORIES, CP_ALL_CATEGORIES};

// ------------------------------------------------------------ debug draw

Color4F toColor(cpSpaceDebugColor c) { return Color4F(c.r, c.g, c.b, c.a); }

// Approximates the circle by 12 points, 30 degrees apart; i = 3 gives 90 degrees, the point (x, y
// + radius). The body's angle is ignored, so rotation does not show.
void drawCircle(cpVect pos, cpFloat, cpFloat radius, cpSpaceDebugColor outline, cpSpaceDebugColor fill, void* data) {
    const int n = 12;
    Vec2 seg[n];
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * M_PI / n;
        seg[i] =
            Vec2(static_cast<float>(pos.x + radius * std::cos(a)), static_cast<float>(pos.y + radius * std::sin(a)));
    }
    static_cast<DrawNode*>(data)->drawPolygon(seg, n, toColor(fill), 1, toColor(outline));
}

void drawFatSegment(cpVect a, cpVect b, cpFloat radius, cpSpaceDebugColor outline, cpSpaceDebugColor, void* data) {
    // A zero radius would give a line without width, so it is drawn with radius 1; drawSegment
    // relies on this by passing 0.
    static_cast<DrawNode*>(data)->drawSegment(toVec2(a), toVec2(b), radius == 0 ? 1.0f : static_cast<float>(radius),
                                              toColor(outline));
}

void drawSegment(cpVect a, cpVect b, cpSpaceDebugColor color, void* data) {
    drawFatSegment(a, b, 0, color, color, data);
}

// The rounding radius of the polygon is ignored: only the core outline through the vertices is
// drawn.
void drawPolygon(int count, const cpVect* verts, cpFloat, cpSpaceDebugColor outline, cpSpaceDebugColor fill,
                 void* data) {
    std::vector<Vec2> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) v[static_cast<size_t>(i)] = toVec2(verts[i]);
    static_cast<DrawNode*>(data)->drawPolygon(v.data(), count, toColor(fill), 1, toColor(outline));
}

// Chipmunk's suggested size is ignored in favour of a fixed 2.
void drawDot(cpFloat, cpVect pos, cpSpaceDebugColor color, void* data) {
    static_cast<DrawNode*>(data)->drawDot(toVec2(pos), 2, toColor(color));
}

// The first matching test wins, so the order matters: a sensor is white even when its body sleeps,
// and the static test is reached only by bodies that are neither asleep nor idle beyond the
// threshold.
cpSpaceDebugColor shapeColor(cpShape* shape, void*) {
    const float alpha = 0.3f;
    if (cpShapeGetSensor(shape)) return {1, 1, 1, alpha};
    cpBody* body = cpShapeGetBody(shape);
    if (cpBodyIsSleeping(body)) return {0.2f, 0.2f, 0.2f, alpha};
    cpSpace* space = cpShapeGetSpace(shape);
    // Chipmunk's default threshold is infinite, and then this branch is not taken.
    if (space && body->sleeping.idleTime > cpSpaceGetSleepTimeThreshold(space)) return {0.66f, 0.66f, 0.66f, alpha};
    if (cpBodyGetType(body) == CP_BODY_TYPE_STATIC) return {0.15f, 0, 0, alpha};
    return {0.75f, 0, 0, alpha};
}

}  // namespace physicsworldquery

void PhysicsWorld::rayCast(const PhysicsRayCastCallbackFunc& func, const Vec2& point1, const Vec2& point2, void* data) {
    if (!func) return;
    // Pending additions and removals are applied first, so that the query works on the current set
    // of bodies.
    if (!_delayAddBodies.empty() || !_delayRemoveBodies.empty()) flushPendingBodies();
    // The record lives on this stack frame, which is enough because Chipmunk runs the callbacks
    // before the query call returns.
    physicsworldquery::RayCastRecord rec{this, func, point1, point2, data};
    cpSpaceSegmentQuery(_cpSpace, toCp(point1), toCp(point2), 0, physicsworldquery::kPassAll,
                        &physicsworldquery::rayHit, &rec);
}

void PhysicsWorld::queryRect(const PhysicsQueryRectCallbackFunc& func, const Rect& rect, void* data) {
    if (!func) return;
    if (!_delayAddBodies.empty() || !_delayRemoveBodies.empty()) flushPendingBodies();
    physicsworldquery::ShapeRecord rec{this, func, data};
    // Chipmunk wants left, bottom, right, top: origin (10,20) with size 30 by 40 becomes 10, 20,
    // 40, 60.
    cpSpaceBBQuery(
        _cpSpace,
        cpBBNew(rect.origin.x, rect.origin.y, rect.origin.x + rect.size.width, rect.origin.y + rect.size.height),
        physicsworldquery::kPassAll, &physicsworldquery::rectHit, &rec);
}

void PhysicsWorld::queryPoint(const PhysicsQueryPointCallbackFunc& func, const Vec2& point, void* data) {
    if (!func) return;
    if (!_delayAddBodies.empty() || !_delayRemoveBodies.empty()) flushPendingBodies();
    physicsworldquery::ShapeRecord rec{this, func, data};
    // A maximum distance of 0 limits the result to shapes that contain the point.
    cpSpacePointQuery(_cpSpace, toCp(point), 0, physicsworldquery::kPassAll, &physicsworldquery::pointHit, &rec);
}

Vector<PhysicsShape*> PhysicsWorld::getShapes(const Vec2& point) const {
    Vector<PhysicsShape*> out;
    cpSpacePointQuery(_cpSpace, toCp(point), 0, physicsworldquery::kPassAll, &physicsworldquery::collect, &out);
    return out;
}

PhysicsShape* PhysicsWorld::getShape(const Vec2& point) const {
    // Distances inside a shape are negative, so among overlapping shapes the nearest is the one
    // the point lies deepest in.
    cpShape* s = cpSpacePointQueryNearest(_cpSpace, toCp(point), 0, physicsworldquery::kPassAll, nullptr);
    return s ? static_cast<PhysicsShape*>(cpShapeGetUserData(s)) : nullptr;
}

// Only switching to no drawing frees the node; any other mask is just stored, and drawDebug
// creates the node when it next needs one.
void PhysicsWorld::setDebugDrawMask(int mask) {
    if (mask == DEBUGDRAW_NONE && _debugDraw) {
        _debugDraw->removeFromParent();
        _debugDraw->release();
        _debugDraw = nullptr;
    }
    _debugDrawMask = mask;
}

void PhysicsWorld::drawDebug() {
    if (!_debugDraw) {
        _debugDraw = DrawNode::create(2.0f);
        if (!_debugDraw) return;
        // The world's own reference, given back in setDebugDrawMask.
        _debugDraw->retain();
        if (Scene* running = Director::getInstance()->getRunningScene()) running->addChild(_debugDraw);
    }
    // Without this, each call would draw on top of the shapes of the previous one.
    _debugDraw->clear();
    cpSpaceDebugDrawOptions options;
    options.drawCircle = &physicsworldquery::drawCircle;
    options.drawSegment = &physicsworldquery::drawSegment;
    options.drawFatSegment = &physicsworldquery::drawFatSegment;
    options.drawPolygon = &physicsworldquery::drawPolygon;
    options.drawDot = &physicsworldquery::drawDot;
    // The mask is handed over unchanged, so its bits must keep the values of Chipmunk's own flags.
    options.flags = static_cast<cpSpaceDebugDrawFlags>(_debugDrawMask);
    options.shapeOutlineColor = {1, 0, 0, 1};
    options.colorForShape = &physicsworldquery::shapeColor;
    options.constraintColor = {0, 0.75f, 0, 1};
    options.collisionPointColor = {0, 0, 1, 1};
    options.data = _debugDraw;
    cpSpaceDebugDraw(_cpSpace, &options);
}

}  // namespace cairn
