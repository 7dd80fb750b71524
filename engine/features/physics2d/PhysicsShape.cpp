/*
 * Wraps Chipmunk collision shapes as engine objects: circle, convex polygon and box as solids;
 * segment, closed polygon, box and open chain as edges. A create function allocates, runs init and
 * hands out an autoreleased object, or null on failure. init makes the Chipmunk shapes on a shared
 * static body, adopts them, sets the mass data and then applies the material, whose setters reach
 * only shapes adopted by then. Geometry lives in the Chipmunk shapes and is read back from them,
 * save for a chain's single loose point. attachToBody moves the shapes to a real body, and
 * applyScale reshapes them in place.
 */
#include "physics2d/PhysicsShape.h"

#include <chipmunk.h>
#include <chipmunk_unsafe.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "base/Log.h"
#include "physics2d/PhysicsBody.h"
#include "physics2d/PhysicsHelper.h"

namespace cairn {

using physics::toCp;
using physics::toVec2;

const PhysicsMaterial PHYSICSBODY_MATERIAL_DEFAULT(0.1f, 0.5f, 0.5f);

namespace physicsshape {

// Chipmunk's vertices of a polygon shape, copied.
std::vector<cpVect> polyVerts(const cpShape* shape) {
    const int n = cpPolyShapeGetCount(shape);
    std::vector<cpVect> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = cpPolyShapeGetVert(shape, i);
    return v;
}

}  // namespace physicsshape

// Chipmunk shapes are made before their PhysicsBody is known, so they wait on this one body, and
// return to it when attachToBody is given null. It is created at the first call and shared by all
// shapes, so it must not be moved or freed by one of them.
cpBody* PhysicsShape::sharedStaticBody() {
    static cpBody* body = cpBodyNewStatic();
    return body;
}

// Frees every adopted shape, including those of an init that failed halfway. Chipmunk does not
// take a shape out of its space when freeing it, so the shapes must have left the space by now.
PhysicsShape::~PhysicsShape() {
    for (cpShape* s : _cpShapes) cpShapeFree(s);
}

// Takes ownership of the shape; null is ignored. The user data leads from a Chipmunk shape back to
// this object, and the full category masks mean that Chipmunk filters by group only.
void PhysicsShape::adoptChipmunkShape(cpShape* shape) {
    if (!shape) return;
    cpShapeSetUserData(shape, this);
    cpShapeSetFilter(shape, cpShapeFilterNew(static_cast<cpGroup>(_group), CP_ALL_CATEGORIES, CP_ALL_CATEGORIES));
    _cpShapes.push_back(shape);
}

// The order matters: the mass needs the area, and the moment needs the mass. The Chipmunk shape
// must already be adopted, since the area is computed from its geometry. An infinite density is
// not multiplied, so that the mass compares equal to PHYSICS_INFINITY whatever the area; the
// moment functions test for exactly that value.
void PhysicsShape::updateSolidMassInfo() {
    _area = computeArea();
    _mass = _material.density == PHYSICS_INFINITY ? PHYSICS_INFINITY : _material.density * _area;
    _moment = calculateDefaultMoment();
}

// An edge has no interior to weigh. The zero area also makes setDensity record a finite density
// without replacing the infinite mass set here.
void PhysicsShape::initEdgeMassInfo() {
    _mass = PHYSICS_INFINITY;
    _moment = PHYSICS_INFINITY;
    _area = 0.0f;
}

// The negated comparison turns away NaN as well as negative values. An attached body has the old
// share taken off and the new one put on: going from 4 to 6 sends it -4 and then 6. _mass must
// therefore keep the old value until the end. The moment is left as it was.
void PhysicsShape::setMass(float mass) {
    if (!(mass >= 0.0f)) return;
    if (_body) {
        _body->addMass(-_mass);
        _body->addMass(mass);
    }
    _mass = mass;
}

// Works like setMass, with the body's moment: the old share comes off before _moment is
// overwritten.
void PhysicsShape::setMoment(float moment) {
    if (!(moment >= 0.0f)) return;
    if (_body) {
        _body->addMoment(-_moment);
        _body->addMoment(moment);
    }
    _moment = moment;
}

// Mass follows density through the stored area: density 0.5 on an area of 400 gives mass 200.
// Going through setMass keeps an attached body's total in step. The moment is not recomputed here,
// which is why the init functions store the density before they call updateSolidMassInfo.
void PhysicsShape::setDensity(float density) {
    if (!(density >= 0.0f)) return;
    _material.density = density;
    if (density == PHYSICS_INFINITY)
        setMass(PHYSICS_INFINITY);
    else if (_area > 0.0f)
        setMass(density * _area);
}

void PhysicsShape::setRestitution(float restitution) {
    if (!(restitution >= 0.0f)) {
        log("PhysicsShape: restitution %g refused, it must be zero or more", static_cast<double>(restitution));
        return;
    }
    _material.restitution = restitution;
    for (cpShape* s : _cpShapes) cpShapeSetElasticity(s, restitution);
}

void PhysicsShape::setFriction(float friction) {
    if (!(friction >= 0.0f)) {
        log("PhysicsShape: friction %g refused, it must be zero or more", static_cast<double>(friction));
        return;
    }
    _material.friction = friction;
    for (cpShape* s : _cpShapes) cpShapeSetFriction(s, friction);
}

// Each setter checks its own value, so a refused one keeps its old setting while the others still
// take effect. A refused density is not logged, unlike the other two.
void PhysicsShape::setMaterial(const PhysicsMaterial& material) {
    setDensity(material.density);
    setRestitution(material.restitution);
    setFriction(material.friction);
}

void PhysicsShape::setSensor(bool sensor) {
    if (sensor == _sensor) return;
    for (cpShape* s : _cpShapes) cpShapeSetSensor(s, sensor);
    _sensor = sensor;
}

void PhysicsShape::setGroup(int group) {
    // A negative group goes to Chipmunk, which then never pairs its shapes;
    // any other leaves Chipmunk no group, so that a shape taken out of a
    // negative group collides again and the world decides.
    const cpGroup cpg = group < 0 ? static_cast<cpGroup>(group) : CP_NO_GROUP;
    for (cpShape* s : _cpShapes) cpShapeSetFilter(s, cpShapeFilterNew(cpg, CP_ALL_CATEGORIES, CP_ALL_CATEGORIES));
    // Keeps the caller's number even when Chipmunk was given no group, so a positive group is
    // known only here.
    _group = group;
}

// Chipmunk's point query answers a signed distance, negative inside, so a point exactly on the
// outline does not count. An edge without border has no inside and contains no point; with a
// border, the thickness around the line counts.
bool PhysicsShape::containsPoint(const Vec2& point) const {
    for (cpShape* s : _cpShapes) {
        if (cpShapePointQuery(s, toCp(point), nullptr) < 0) return true;
    }
    return false;
}

// The scales are absolute, not steps on top of the present one: asking for 2 twice changes nothing
// the second time.
void PhysicsShape::applyScale(float scaleX, float scaleY) {
    if (std::fabs(_scaleX - scaleX) <= FLT_EPSILON && std::fabs(_scaleY - scaleY) <= FLT_EPSILON) return;
    // Chipmunk circles cannot become ellipses, so an uneven scale is ignored and the circle keeps
    // the scale it had.
    if (_type == Type::CIRCLE && scaleX != scaleY) return;
    // rescaleGeometry takes no arguments; its overrides compare these two members with _scaleX and
    // _scaleY, which still hold the scale built into the geometry.
    _newScaleX = scaleX;
    _newScaleY = scaleY;
    rescaleGeometry();
    _area = computeArea();
    _mass = _material.density * _area;
    _moment = calculateDefaultMoment();
}

// Records the new scale as the applied one. Overrides call this last, because it overwrites the
// divisor of their ratios.
void PhysicsShape::rescaleGeometry() {
    _scaleX = _newScaleX;
    _scaleY = _newScaleY;
}

// Attaching again to the same body does nothing; without that test the next line would remove the
// shape from it. Null detaches and parks the shapes on the shared static body. This changes only
// the shape's side: nothing is added to the new body's mass or shape list here.
void PhysicsShape::attachToBody(PhysicsBody* body) {
    if (body && body == _body) return;
    // The old body must let go first: Chipmunk aborts when cpShapeSetBody is called on a shape
    // that is still in a space.
    if (_body) _body->removeShape(this, true);
    cpBody* target = body ? body->getCPBody() : sharedStaticBody();
    for (cpShape* s : _cpShapes) cpShapeSetBody(s, target);
    _body = body;
}

Vec2 PhysicsShape::getPolygonCenter(const Vec2* points, int count) {
    if (!points || count <= 0) return Vec2::ZERO;
    std::vector<cpVect> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) v[static_cast<size_t>(i)] = toCp(points[i]);
    return toVec2(cpCentroidForPoly(count, v.data()));
}

// Moves the points so that their centroid lands on center. The square (0,0), (2,0), (2,2), (0,2)
// has its centroid at (1,1); with center (5,5) its first point goes to (-1,-1) and then to (4,4).
// The centroid is taken from a copy, before any point is overwritten.
void PhysicsShape::recenterPoints(Vec2* points, int count, const Vec2& center) {
    if (!points || count <= 0) return;
    std::vector<cpVect> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) v[static_cast<size_t>(i)] = toCp(points[i]);
    const cpVect centroid = cpCentroidForPoly(count, v.data());
    for (int i = 0; i < count; ++i) {
        points[i] = toVec2(cpvsub(v[static_cast<size_t>(i)], centroid));
        if (center != Vec2::ZERO) points[i] += center;
    }
}

// ---------------------------------------------------------------- circle

PhysicsShapeCircle* PhysicsShapeCircle::create(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    // Every create follows this pattern: nothrow allocation gives null instead of an exception,
    // and autorelease comes only after init succeeded, because a failed object is deleted
    // directly. Deleting null is harmless.
    auto* shape = new (std::nothrow) PhysicsShapeCircle();
    if (shape && shape->init(radius, material, offset)) {
        shape->autorelease();
        return shape;
    }
    delete shape;
    return nullptr;
}

bool PhysicsShapeCircle::init(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    _type = Type::CIRCLE;
    cpShape* s = cpCircleShapeNew(sharedStaticBody(), radius, toCp(offset));
    if (!s) return false;
    adoptChipmunkShape(s);
    // The density must be in place before the mass data is computed, as the moment is derived here
    // and setMaterial does not derive it again. setMaterial then brings restitution and friction
    // to the adopted shape.
    _material.density = material.density;
    updateSolidMassInfo();
    setMaterial(material);
    return true;
}

float PhysicsShapeCircle::calculateArea(float radius) { return static_cast<float>(cpAreaForCircle(0, radius)); }

// The moment is taken about the body's origin, so an offset adds to it: mass 2, radius 3 and
// offset (4,0) give 2 * (9 / 2 + 16) = 41. The zero is the inner radius, which makes the disc
// solid.
float PhysicsShapeCircle::calculateMoment(float mass, float radius, const Vec2& offset) {
    return mass == PHYSICS_INFINITY ? PHYSICS_INFINITY
                                    : static_cast<float>(cpMomentForCircle(mass, 0, radius, toCp(offset)));
}

float PhysicsShapeCircle::getRadius() const { return static_cast<float>(cpCircleShapeGetRadius(_cpShapes.front())); }

float PhysicsShapeCircle::calculateDefaultMoment() {
    return _mass == PHYSICS_INFINITY
               ? PHYSICS_INFINITY
               : static_cast<float>(cpMomentForCircle(_mass, 0, cpCircleShapeGetRadius(_cpShapes.front()),
                                                      cpCircleShapeGetOffset(_cpShapes.front())));
}

Vec2 PhysicsShapeCircle::getOffset() { return toVec2(cpCircleShapeGetOffset(_cpShapes.front())); }

float PhysicsShapeCircle::computeArea() {
    return static_cast<float>(cpAreaForCircle(0, cpCircleShapeGetRadius(_cpShapes.front())));
}

void PhysicsShapeCircle::rescaleGeometry() {
    // The Chipmunk circle already carries the old scale, so only the ratio is applied: radius 10
    // becomes 20 at scale 2, and then 30 at scale 3 by a factor of 1.5. The absolute value keeps
    // the radius positive, and the x scale is enough because applyScale lets only even scales
    // through.
    const float factor = std::fabs(_newScaleX / _scaleX);
    cpShape* s = _cpShapes.front();
    cpCircleShapeSetOffset(s, cpvmult(cpCircleShapeGetOffset(s), factor));
    cpCircleShapeSetRadius(s, cpCircleShapeGetRadius(s) * factor);
    PhysicsShape::rescaleGeometry();
}

// --------------------------------------------------------------- polygon

PhysicsShapePolygon* PhysicsShapePolygon::create(const Vec2* points, int count, const PhysicsMaterial& material,
                                                 const Vec2& offset, float radius) {
    if (!points || count < 3) {
        log("PhysicsShapePolygon: a polygon needs at least three points, got %d", points ? count : 0);
        return nullptr;
    }
    auto* shape = new (std::nothrow) PhysicsShapePolygon();
    if (shape && shape->init(points, count, material, offset, radius)) {
        shape->autorelease();
        return shape;
    }
    delete shape;
    return nullptr;
}

// Chipmunk builds the convex hull of the points, so dents are filled, and the stored vertices may
// be fewer and in another order than those passed in. The offset is baked into them.
bool PhysicsShapePolygon::init(const Vec2* points, int count, const PhysicsMaterial& material, const Vec2& offset,
                               float radius) {
    _type = Type::POLYGON;
    std::vector<cpVect> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) v[static_cast<size_t>(i)] = toCp(points[i] + offset);
    cpShape* s = cpPolyShapeNew(sharedStaticBody(), count, v.data(), cpTransformIdentity, radius);
    if (!s) return false;
    adoptChipmunkShape(s);
    _material.density = material.density;
    updateSolidMassInfo();
    setMaterial(material);
    return true;
}

// The sign of the result follows the winding of the points, which are used as given, without a
// hull. No rounding radius is counted, unlike in computeArea.
float PhysicsShapePolygon::calculateArea(const Vec2* points, int count) {
    if (!points || count <= 0) return 0.0f;
    std::vector<cpVect> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) v[static_cast<size_t>(i)] = toCp(points[i]);
    return static_cast<float>(cpAreaForPoly(count, v.data(), 0));
}

float PhysicsShapePolygon::calculateMoment(float mass, const Vec2* points, int count, const Vec2& offset,
                                           float radius) {
    if (mass == PHYSICS_INFINITY) return PHYSICS_INFINITY;
    if (!points || count <= 0) return 0.0f;
    std::vector<cpVect> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) v[static_cast<size_t>(i)] = toCp(points[i]);
    return static_cast<float>(cpMomentForPoly(mass, count, v.data(), toCp(offset), radius));
}

// The index counts Chipmunk's hull vertices, not the points given to create. They are in the
// body's coordinates, with offset and scale included.
Vec2 PhysicsShapePolygon::getPoint(int i) const {
    const cpShape* s = _cpShapes.front();
    if (i < 0 || i >= cpPolyShapeGetCount(s)) {
        log("PhysicsShapePolygon: no point %d in a polygon of %d", i, cpPolyShapeGetCount(s));
        return Vec2::ZERO;
    }
    return toVec2(cpPolyShapeGetVert(s, i));
}

// The caller must provide room for getPointsCount() points, which can differ from the count given
// to create.
void PhysicsShapePolygon::getPoints(Vec2* outPoints) const {
    if (!outPoints) return;
    const cpShape* s = _cpShapes.front();
    for (int i = 0, n = cpPolyShapeGetCount(s); i < n; ++i) outPoints[i] = toVec2(cpPolyShapeGetVert(s, i));
}

int PhysicsShapePolygon::getPointsCount() const { return cpPolyShapeGetCount(_cpShapes.front()); }

float PhysicsShapePolygon::calculateDefaultMoment() {
    if (_mass == PHYSICS_INFINITY) return PHYSICS_INFINITY;
    const cpShape* s = _cpShapes.front();
    std::vector<cpVect> v = physicsshape::polyVerts(s);
    // The offset passed is zero because the vertices already contain it; adding it again would
    // count it twice.
    return static_cast<float>(
        cpMomentForPoly(_mass, static_cast<int>(v.size()), v.data(), cpvzero, cpPolyShapeGetRadius(s)));
}

Vec2 PhysicsShapePolygon::getCenter() {
    std::vector<cpVect> v = physicsshape::polyVerts(_cpShapes.front());
    return toVec2(cpCentroidForPoly(static_cast<int>(v.size()), v.data()));
}

// The rounding radius widens the outline: a 10 by 10 square with radius 1 has 100 + 40 * 1 + pi,
// about 143.1.
float PhysicsShapePolygon::computeArea() {
    const cpShape* s = _cpShapes.front();
    std::vector<cpVect> v = physicsshape::polyVerts(s);
    return static_cast<float>(cpAreaForPoly(static_cast<int>(v.size()), v.data(), cpPolyShapeGetRadius(s)));
}

void PhysicsShapePolygon::rescaleGeometry() {
    const cpFloat fx = _newScaleX / _scaleX;
    const cpFloat fy = _newScaleY / _scaleY;
    cpShape* s = _cpShapes.front();
    std::vector<cpVect> v = physicsshape::polyVerts(s);
    for (cpVect& p : v) p = cpv(p.x * fx, p.y * fy);
    // A mirroring scale turns the winding; Chipmunk needs it counter-clockwise.
    if (fx * fy < 0) std::reverse(v.begin(), v.end());
    // The raw call takes the vertices as they are, without building a hull, so they must already
    // be convex and wound correctly. Scaling along the axes keeps them convex. Mirroring on both
    // axes is a half turn, which keeps the winding: fx * fy is then positive and nothing is
    // reversed. The rounding radius does not scale.
    cpPolyShapeSetVertsRaw(s, static_cast<int>(v.size()), v.data());
    PhysicsShape::rescaleGeometry();
}

// ------------------------------------------------------------------- box

PhysicsShapeBox* PhysicsShapeBox::create(const Size& size, const PhysicsMaterial& material, const Vec2& offset,
                                         float radius) {
    auto* shape = new (std::nothrow) PhysicsShapeBox();
    if (shape && shape->init(size, material, offset, radius)) {
        shape->autorelease();
        return shape;
    }
    delete shape;
    return nullptr;
}

bool PhysicsShapeBox::init(const Size& size, const PhysicsMaterial& material, const Vec2& offset, float radius) {
    const float w = size.width / 2, h = size.height / 2;
    // These corners run clockwise; the hull built by the polygon's init puts them in Chipmunk's
    // order.
    const Vec2 corners[4] = {{-w, -h}, {-w, h}, {w, h}, {w, -h}};
    if (!PhysicsShapePolygon::init(corners, 4, material, offset, radius)) return false;
    // Set after the polygon's init, which writes Type::POLYGON.
    _type = Type::BOX;
    return true;
}

Size PhysicsShapeBox::getSize() const {
    const cpShape* s = _cpShapes.front();
    // A box without width or height can collapse to fewer than three hull vertices, and then has
    // no two edges to measure.
    if (cpPolyShapeGetCount(s) < 3) return Size::ZERO;
    // Chipmunk's hull starts at the lowest left corner and turns counter-
    // clockwise, so the first edge runs along the width.
    return Size(static_cast<float>(cpvdist(cpPolyShapeGetVert(s, 0), cpPolyShapeGetVert(s, 1))),
                static_cast<float>(cpvdist(cpPolyShapeGetVert(s, 1), cpPolyShapeGetVert(s, 2))));
}

// ---------------------------------------------------------- edge segment

PhysicsShapeEdgeSegment* PhysicsShapeEdgeSegment::create(const Vec2& a, const Vec2& b, const PhysicsMaterial& material,
                                                         float border) {
    auto* shape = new (std::nothrow) PhysicsShapeEdgeSegment();
    if (shape && shape->init(a, b, material, border)) {
        shape->autorelease();
        return shape;
    }
    delete shape;
    return nullptr;
}

bool PhysicsShapeEdgeSegment::init(const Vec2& a, const Vec2& b, const PhysicsMaterial& material, float border) {
    _type = Type::EDGESEGMENT;
    cpShape* s = cpSegmentShapeNew(sharedStaticBody(), toCp(a), toCp(b), border);
    if (!s) return false;
    adoptChipmunkShape(s);
    initEdgeMassInfo();
    setMaterial(material);
    return true;
}

Vec2 PhysicsShapeEdgeSegment::getPointA() const { return toVec2(cpSegmentShapeGetA(_cpShapes.front())); }
Vec2 PhysicsShapeEdgeSegment::getPointB() const { return toVec2(cpSegmentShapeGetB(_cpShapes.front())); }

Vec2 PhysicsShapeEdgeSegment::getCenter() {
    return toVec2(cpvlerp(cpSegmentShapeGetA(_cpShapes.front()), cpSegmentShapeGetB(_cpShapes.front()), 0.5));
}

namespace physicsshape {

// Scales both ends of each segment by a ratio of new to old scale. The border keeps its thickness.
void rescaleSegments(const std::vector<cpShape*>& shapes, cpFloat fx, cpFloat fy) {
    for (cpShape* s : shapes) {
        const cpVect a = cpSegmentShapeGetA(s), b = cpSegmentShapeGetB(s);
        cpSegmentShapeSetEndpoints(s, cpv(a.x * fx, a.y * fy), cpv(b.x * fx, b.y * fy));
    }
}

}  // namespace physicsshape

void PhysicsShapeEdgeSegment::rescaleGeometry() {
    physicsshape::rescaleSegments(_cpShapes, _newScaleX / _scaleX, _newScaleY / _scaleY);
    PhysicsShape::rescaleGeometry();
}

// ---------------------------------------------------------- edge polygon

PhysicsShapeEdgePolygon* PhysicsShapeEdgePolygon::create(const Vec2* points, int count, const PhysicsMaterial& material,
                                                         float border) {
    auto* shape = new (std::nothrow) PhysicsShapeEdgePolygon();
    if (shape && shape->init(points, count, material, border)) {
        shape->autorelease();
        return shape;
    }
    delete shape;
    return nullptr;
}

bool PhysicsShapeEdgePolygon::init(const Vec2* points, int count, const PhysicsMaterial& material, float border) {
    _type = Type::EDGEPOLYGON;
    if (points && count > 0) {
        for (int i = 0; i < count; ++i) {
            // The modulo closes the outline: three points give the segments 0-1, 1-2 and 2-0. Each
            // point thus starts exactly one segment, which lets getPoints and getPointsCount work
            // from the segments alone. Null points or a count of zero give a valid shape without
            // segments.
            cpShape* s = cpSegmentShapeNew(sharedStaticBody(), toCp(points[i]), toCp(points[(i + 1) % count]), border);
            if (!s) return false;
            adoptChipmunkShape(s);
        }
    }
    initEdgeMassInfo();
    setMaterial(material);
    return true;
}

void PhysicsShapeEdgePolygon::getPoints(Vec2* outPoints) const {
    if (!outPoints) return;
    for (size_t i = 0; i < _cpShapes.size(); ++i) outPoints[i] = toVec2(cpSegmentShapeGetA(_cpShapes[i]));
}

int PhysicsShapeEdgePolygon::getPointsCount() const { return static_cast<int>(_cpShapes.size()); }

Vec2 PhysicsShapeEdgePolygon::getCenter() {
    std::vector<cpVect> v;
    for (cpShape* s : _cpShapes) v.push_back(cpSegmentShapeGetA(s));
    if (v.empty()) return Vec2::ZERO;
    return toVec2(cpCentroidForPoly(static_cast<int>(v.size()), v.data()));
}

void PhysicsShapeEdgePolygon::rescaleGeometry() {
    physicsshape::rescaleSegments(_cpShapes, _newScaleX / _scaleX, _newScaleY / _scaleY);
    PhysicsShape::rescaleGeometry();
}

// -------------------------------------------------------------- edge box

PhysicsShapeEdgeBox* PhysicsShapeEdgeBox::create(const Size& size, const PhysicsMaterial& material, float border,
                                                 const Vec2& offset) {
    auto* shape = new (std::nothrow) PhysicsShapeEdgeBox();
    if (shape && shape->init(size, material, border, offset)) {
        shape->autorelease();
        return shape;
    }
    delete shape;
    return nullptr;
}

bool PhysicsShapeEdgeBox::init(const Size& size, const PhysicsMaterial& material, float border, const Vec2& offset) {
    const float w = size.width / 2, h = size.height / 2;
    // The edge polygon's init takes no offset, so it is added to the corners here.
    const Vec2 corners[4] = {{offset.x - w, offset.y - h},
                             {offset.x + w, offset.y - h},
                             {offset.x + w, offset.y + h},
                             {offset.x - w, offset.y + h}};
    if (!PhysicsShapeEdgePolygon::init(corners, 4, material, border)) return false;
    _type = Type::EDGEBOX;
    return true;
}

// ------------------------------------------------------------ edge chain

PhysicsShapeEdgeChain* PhysicsShapeEdgeChain::create(const Vec2* points, int count, const PhysicsMaterial& material,
                                                     float border) {
    auto* shape = new (std::nothrow) PhysicsShapeEdgeChain();
    if (shape && shape->init(points, count, material, border)) {
        shape->autorelease();
        return shape;
    }
    delete shape;
    return nullptr;
}

bool PhysicsShapeEdgeChain::init(const Vec2* points, int count, const PhysicsMaterial& material, float border) {
    _type = Type::EDGECHAIN;
    // A single point cannot form a segment, so it is kept aside for the getters and for scaling;
    // it has no Chipmunk shape and collides with nothing.
    if (points && count == 1) _loosePoints.push_back(points[0]);
    if (points && count >= 2) {
        // The chain stays open: four points give the three segments 0-1, 1-2 and 2-3.
        for (int i = 0; i + 1 < count; ++i) {
            cpShape* s = cpSegmentShapeNew(sharedStaticBody(), toCp(points[i]), toCp(points[i + 1]), border);
            if (!s) return false;
            adoptChipmunkShape(s);
        }
    }
    initEdgeMassInfo();
    setMaterial(material);
    return true;
}

// Each segment gives its start, and the last one also its end, so outPoints needs room for one
// more point than there are segments, as getPointsCount tells.
void PhysicsShapeEdgeChain::getPoints(Vec2* outPoints) const {
    if (!outPoints) return;
    if (_cpShapes.empty()) {
        std::copy(_loosePoints.begin(), _loosePoints.end(), outPoints);
        return;
    }
    size_t i = 0;
    for (; i < _cpShapes.size(); ++i) outPoints[i] = toVec2(cpSegmentShapeGetA(_cpShapes[i]));
    outPoints[i] = toVec2(cpSegmentShapeGetB(_cpShapes.back()));
}

int PhysicsShapeEdgeChain::getPointsCount() const {
    return _cpShapes.empty() ? static_cast<int>(_loosePoints.size()) : static_cast<int>(_cpShapes.size()) + 1;
}

Vec2 PhysicsShapeEdgeChain::getCenter() {
    if (_cpShapes.empty()) return _loosePoints.empty() ? Vec2::ZERO : _loosePoints.front();
    std::vector<cpVect> v;
    for (cpShape* s : _cpShapes) v.push_back(cpSegmentShapeGetA(s));
    v.push_back(cpSegmentShapeGetB(_cpShapes.back()));
    return toVec2(cpCentroidForPoly(static_cast<int>(v.size()), v.data()));
}

void PhysicsShapeEdgeChain::rescaleGeometry() {
    physicsshape::rescaleSegments(_cpShapes, _newScaleX / _scaleX, _newScaleY / _scaleY);
    // The loose point is in no Chipmunk shape, so it is scaled by hand, and before the base call
    // makes both scales equal.
    for (Vec2& p : _loosePoints) p = Vec2(p.x * _newScaleX / _scaleX, p.y * _newScaleY / _scaleY);
    PhysicsShape::rescaleGeometry();
}

}  // namespace cairn
