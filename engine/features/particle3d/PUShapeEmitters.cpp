/*
 * Places and aims new particles for emitters shaped as a point, box, circle, line, list of
 * positions or sphere surface, and sets those emitters up from script properties. A translator
 * finds its emitter through the context of the enclosing block, validates the value and passes it
 * to a setter. On emission, initParticlePosition must run before initParticleDirection for the
 * same particle: circle, line and sphere leave the chosen offset in members that the automatic
 * direction then reads. Circle, line and list also carry progress from particle to particle, which
 * notifyStart rewinds.
 */
#include "particle3d/PUShapeEmitters.h"

#include <cmath>
#include <new>

#include "base/Mat4.h"
#include "base/ccRandom.h"
#include "particle3d/PUDynamicAttribute.h"
#include "particle3d/PUParticleSystem3D.h"
#include "base/MathBase.h"

namespace cairn {

namespace {

constexpr double kPUShapeTwoPi = 6.283185307179586;

// Returns null when the allocation fails, which puShapeClone passes on. The object is already
// autoreleased, so a caller that wants to keep it must retain it.
template <typename T>
T* puShapeCreate() {
    auto* e = new (std::nothrow) T();
    if (e) e->autorelease();
    return e;
}

// Copies through copyAttributesTo, so a new field of a shape reaches its clones only if that
// method copies it.
template <typename T>
T* puShapeClone(T* self) {
    T* e = T::create();
    if (e) self->copyAttributesTo(e);
    return e;
}

// Turns a direction or offset: transformVector applies no translation, so the emitter's position
// has to be added by the caller.
Vec3 puShapeTurn(const Quaternion& q, const Vec3& v) {
    Mat4 rotation;
    Mat4::createRotation(q, &rotation);
    Vec3 out;
    rotation.transformVector(v, &out);
    return out;
}

// Without a system the identity is used, so an unattached emitter still yields unrotated
// positions.
Quaternion puShapeSystemOrientation(PUParticleSystem3D* system) {
    return system ? system->getDerivedOrientation() : Quaternion();
}

Vec3 puShapeProduct(const Vec3& a, const Vec3& b) { return Vec3(a.x * b.x, a.y * b.y, a.z * b.z); }

// Maps each draw r to 2r - 1, so 0 gives -1, 0.25 gives -0.5 and 1 gives 1. The draws are separate
// statements because the order in which constructor arguments are evaluated is not fixed, which
// would make a seeded sequence differ between builds.
Vec3 puShapeUnitCube() {
    const float r1 = puUnitRandom();
    const float r2 = puUnitRandom();
    const float r3 = puUnitRandom();
    return Vec3(2.0f * r1 - 1.0f, 2.0f * r2 - 1.0f, 2.0f * r3 - 1.0f);
}

// The && order matters: front() is reached only after validation has refused an empty list. On
// failure the result is 0 with *ok false, so a caller must test ok and not the number.
float puShapeReal(PUScriptTranslator* t, PUScriptCompiler* compiler, PUPropertyAbstractNode* prop, bool* ok) {
    float f = 0.0f;
    *ok = t->passValidateProperty(compiler, prop, prop->name, PUScriptTranslator::VAL_REAL) &&
          t->getFloat(*prop->values.front(), &f);
    return f;
}

bool puShapeBool(PUScriptTranslator* t, PUScriptCompiler* compiler, PUPropertyAbstractNode* prop, bool* value) {
    return t->passValidateProperty(compiler, prop, prop->name, PUScriptTranslator::VAL_BOOL) &&
           t->getBoolean(*prop->values.front(), value);
}

// Validation demands exactly three floats and reads them into a local first, so a malformed vector
// leaves *value untouched.
bool puShapeVector3(PUScriptTranslator* t, PUScriptCompiler* compiler, PUPropertyAbstractNode* prop, Vec3* value) {
    return t->passValidateProperty(compiler, prop, prop->name, PUScriptTranslator::VAL_VECTOR3) &&
           t->getVector3(prop->values.begin(), prop->values.end(), value);
}

// The emitter of the enclosing block when it is of type T, with the node as
// a property; null otherwise.
template <typename T>
T* puShapeTarget(PUAbstractNode* node, PUPropertyAbstractNode** prop) {
    // *prop stays unset on this path, so callers must test the returned emitter before they look
    // at the property.
    if (!node || node->type != PUAbstractNodeType::PROPERTY) return nullptr;
    *prop = static_cast<PUPropertyAbstractNode*>(node);
    // A property inside a different kind of emitter yields null here, which the translators report
    // as not understood.
    return dynamic_cast<T*>(puEmitterOfProperty(node));
}

}  // namespace

// Walks from the property to its parent object and takes the emitter stored in that object's
// context. The static_cast is unchecked and relies on the EMITTER kind being used for a PUEmitter;
// puShapeTarget then narrows the type with a checked cast.
PUEmitter* puEmitterOfProperty(PUAbstractNode* node) {
    if (!node || !node->parent || !node->parent->context) return nullptr;
    if (node->parent->type != PUAbstractNodeType::OBJECT) return nullptr;
    return static_cast<PUEmitter*>(node->parent->contextOf(PUContextKind::EMITTER));
}

// ---- point

PUPointEmitter* PUPointEmitter::create() { return puShapeCreate<PUPointEmitter>(); }
PUPointEmitter* PUPointEmitter::clone() { return puShapeClone(this); }

// ---- box

const float CCPUBoxEmitter::DEFAULT_WIDTH = 100.0f;
const float CCPUBoxEmitter::DEFAULT_HEIGHT = 100.0f;
const float CCPUBoxEmitter::DEFAULT_DEPTH = 100.0f;

CCPUBoxEmitter* CCPUBoxEmitter::create() { return puShapeCreate<CCPUBoxEmitter>(); }
CCPUBoxEmitter* CCPUBoxEmitter::clone() { return puShapeClone(this); }

void CCPUBoxEmitter::copyAttributesTo(PUEmitter* emitter) {
    PUEmitter::copyAttributesTo(emitter);
    auto* box = dynamic_cast<CCPUBoxEmitter*>(emitter);
    // A target of another type has received the base attributes by now and gets nothing more; a
    // copy onto itself ends here too.
    if (!box || box == this) return;
    box->_height = _height;
    box->_width = _width;
    box->_depth = _depth;
    box->_xRange = _xRange;
    box->_yRange = _yRange;
    box->_zRange = _zRange;
}

// Keeps the half extent in step with the width: 100 gives _xRange 50, so x runs from -50 to 50
// before scaling. Emission reads only the half extents, so assigning _width directly would have no
// effect on it. Height and depth work the same way.
void CCPUBoxEmitter::setWidth(float width) {
    _width = width;
    _xRange = width * 0.5f;
}
void CCPUBoxEmitter::setHeight(float height) {
    _height = height;
    _yRange = height * 0.5f;
}
void CCPUBoxEmitter::setDepth(float depth) {
    _depth = depth;
    _zRange = depth * 0.5f;
}

void CCPUBoxEmitter::initParticlePosition(PUParticle3D* particle) {
    const Vec3 d = getDerivedPosition();
    const Vec3 r = puShapeUnitCube();
    // Scaled in the box's own axes and only then turned, so a non-uniform scale stretches the box
    // along its own sides. With width 100, scale x of 2 and r.x of 0.5, the x offset is 0.5 * 50 *
    // 2 = 50.
    const Vec3 local(r.x * _xRange * _emitterScale.x, r.y * _yRange * _emitterScale.y, r.z * _zRange * _emitterScale.z);
    particle->position = d + puShapeTurn(puShapeSystemOrientation(getPUSystem()), local);
    particle->emissionPosition = particle->position;
}

// ---- circle

PUCircleEmitter* PUCircleEmitter::create() { return puShapeCreate<PUCircleEmitter>(); }
PUCircleEmitter* PUCircleEmitter::clone() { return puShapeClone(this); }

void PUCircleEmitter::copyAttributesTo(PUEmitter* emitter) {
    PUEmitter::copyAttributesTo(emitter);
    auto* circle = dynamic_cast<PUCircleEmitter*>(emitter);
    if (!circle || circle == this) return;
    circle->_radius = _radius;
    // The current angle is copied along with the starting one, so a clone made in mid-run
    // continues from the same point until its notifyStart.
    circle->_circleAngle = _circleAngle;
    circle->_originalCircleAngle = _originalCircleAngle;
    circle->_step = _step;
    circle->_random = _random;
    circle->_normal = _normal;
    circle->_orientation = _orientation;
}

// Sets both the running angle and the one notifyStart returns to; with only the first, a restart
// would lose the configured start.
void PUCircleEmitter::setCircleAngle(float angle) {
    _circleAngle = angle;
    _originalCircleAngle = angle;
}

Quaternion PUCircleEmitter::rotationTo(const Vec3& from, const Vec3& to) {
    Vec3 u = from;
    Vec3 n = to;
    u.normalize();
    n.normalize();
    // A zero vector has no direction to turn from or to, so no rotation is made.
    if (u.lengthSquared() == 0.0f || n.lengthSquared() == 0.0f) return Quaternion();
    const float c = u.dot(n);
    if (c >= 1.0f) return Quaternion();
    // Near opposite directions the cross product and k both approach zero and the formula below
    // breaks down, so a half turn about X is used instead. That fits a `from` perpendicular to X,
    // such as the Y axis that setNormal passes.
    if (c < -0.999999f) return Quaternion(Vec3(1.0f, 0.0f, 0.0f), 3.14159265358979f);
    // Half-angle form of the shortest turn, which avoids trigonometric calls. From Y to X, c = 0,
    // k = 1.4142 and the cross product is (0, 0, -1), which gives z = -0.7071 and w = 0.7071: a
    // quarter turn about -Z.
    const float k = std::sqrt((1.0f + c) * 2.0f);
    Vec3 axis;
    Vec3::cross(u, n, &axis);
    Quaternion q(axis.x / k, axis.y / k, axis.z / k, k * 0.5f);
    q.normalize();
    return q;
}

void PUCircleEmitter::setNormal(const Vec3& normal) {
    // The circle is computed in the XZ plane, whose axis is Y, so the stored rotation carries Y
    // onto the normal. A normal of any non-zero length will do, as rotationTo normalizes its own
    // copies.
    _orientation = rotationTo(Vec3(0.0f, 1.0f, 0.0f), normal);
    _normal = normal;
}

void PUCircleEmitter::notifyStart() {
    PUEmitter::notifyStart();
    _circleAngle = _originalCircleAngle;
}

void PUCircleEmitter::initParticlePosition(PUParticle3D* particle) {
    float angle = 0.0f;
    if (_random) {
        auto& engine = RandomHelper::getEngine();
        const double u1 = static_cast<double>(engine());
        const double u2 = static_cast<double>(engine());
        // Joins two 32-bit draws into one fraction of a turn, with u2 as the high half: u2 =
        // 2147483648 and u1 = 0 give 0.5, an angle of pi. Random mode leaves _circleAngle alone.
        angle = static_cast<float>(kPUShapeTwoPi * (u1 + u2 * 4294967296.0) * (1.0 / 18446744073709551616.0));
    } else {
        // The step is added before use, so the first particle sits one step past the configured
        // angle: angle 0 with step 0.1 starts at 0.1.
        angle = _circleAngle + _step;
        // Keeps the running angle small so that adding the step doesn't lose float precision: 6.2
        // plus 0.2 becomes about 0.117. A single subtraction is enough as long as the step is no
        // more than a full turn.
        if (static_cast<double>(angle) > kPUShapeTwoPi) angle -= static_cast<float>(kPUShapeTwoPi);
        _circleAngle = angle;
    }
    // Kept as members for initParticleDirection, which uses them as the outward unit vector of
    // this same particle.
    _x = std::cos(angle);
    _z = std::sin(angle);
    // The product applies the circle's own tilt first and the system's orientation second;
    // swapping the factors would tilt the circle about the wrong axes.
    const Quaternion q = puShapeSystemOrientation(getPUSystem()) * _orientation;
    const Vec3 local(_x * _radius * _emitterScale.x, 0.0f, _z * _radius * _emitterScale.z);
    particle->position = getDerivedPosition() + puShapeTurn(q, local);
    particle->emissionPosition = particle->position;
}

namespace {
// The auto-direction rule the shapes share: `v` spread by the emission angle.
void puShapeAutoDirection(PUParticle3D* particle, const Vec3& v, float angle, const Vec3& up) {
    // A zero angle takes `v` exactly as it is, with no random deviation.
    particle->direction = angle != 0.0f ? PUUtil::randomDeviant(v, angle, up) : v;
    particle->emissionDirection = particle->direction;
}
}  // namespace

void PUCircleEmitter::initParticleDirection(PUParticle3D* particle) {
    if (!_autoDirection) {
        PUEmitter::initParticleDirection(particle);
        return;
    }
    const float angle = generateAngle();
    // Uses _x and _z without radius or scale, so the vector given to the direction rule has unit
    // length whatever the circle's size.
    puShapeAutoDirection(particle, puShapeTurn(_orientation, Vec3(_x, 0.0f, _z)), angle, _upVector);
}

// ---- line

PULineEmitter* PULineEmitter::create() { return puShapeCreate<PULineEmitter>(); }
PULineEmitter* PULineEmitter::clone() { return puShapeClone(this); }

void PULineEmitter::copyAttributesTo(PUEmitter* emitter) {
    PUEmitter::copyAttributesTo(emitter);
    auto* line = dynamic_cast<PULineEmitter*>(emitter);
    if (!line || line == this) return;
    // Goes through the setter so that the scaled end is computed from the target's own
    // _emitterScale, as are the scaled values below; copying this emitter's scaled fields would
    // tie the target to the wrong scale.
    line->setEnd(_end);
    line->_length = _length;
    line->setMaxIncrement(_maxIncrement);
    const float scale = line->_emitterScale.length();
    line->_maxDeviation = _maxDeviation;
    line->_scaledMaxDeviation = scale * _maxDeviation;
    line->_minIncrement = _minIncrement;
    line->_scaledMinIncrement = scale * _minIncrement;
}

// Refreshes the scaled end but not _scaledLength, which notifyRescaled computes. Incremental
// emission divides by _scaledLength, so notifyRescaled has to follow a change of the end.
void PULineEmitter::setEnd(const Vec3& end) {
    _end = end;
    _scaledEnd = puShapeProduct(end, _emitterScale);
    _length = end.length();
}
// Stores the scaled maximum itself, while notifyRescaled stores the width of the range in the same
// field. With min 2, max 5 and scale (1, 1, 1), whose length is 1.732, this gives 8.66 and
// notifyRescaled gives 5.196. Emission expects the width, so notifyRescaled must run after the
// setters.
void PULineEmitter::setMaxIncrement(float v) {
    _maxIncrement = v;
    _scaledMaxIncrement = _emitterScale.length() * v;
}
void PULineEmitter::setMinIncrement(float v) {
    _minIncrement = v;
    _scaledMinIncrement = _emitterScale.length() * v;
}
void PULineEmitter::setMaxDeviation(float v) {
    _maxDeviation = v;
    _scaledMaxDeviation = _emitterScale.length() * v;
}

void PULineEmitter::notifyRescaled(const Vec3& scale) {
    PUEmitter::notifyRescaled(scale);
    const float l = scale.length();
    _scaledEnd = puShapeProduct(_end, scale);
    _scaledMaxDeviation = l * _maxDeviation;
    _scaledMinIncrement = l * _minIncrement;
    // At run time this holds the width of the increment range.
    _scaledMaxIncrement = l * (_maxIncrement - _minIncrement);
    // Measured on the scaled end, so it follows the scale along the line: end (100, 0, 0) with
    // scale (2, 1, 1) gives 200. It must come after _scaledEnd is updated.
    _scaledLength = _scaledEnd.length();
}

// Puts the walk along the line back at its start. Without resetting _incrementsLeft, a line once
// used up would request no more particles after a restart.
void PULineEmitter::notifyStart() {
    PUEmitter::notifyStart();
    _increment = 0.0f;
    _incrementsLeft = true;
    _firstParticle = true;
}

unsigned int PULineEmitter::calculateRequestedParticles(float timeElapsed) {
    const unsigned int n = PUEmitter::calculateRequestedParticles(timeElapsed);
    // The condition of ?: is the whole && expression. Only incremental mode can run out; with no
    // maximum increment the base count always passes through.
    return _scaledMaxIncrement > 0.0f && !_incrementsLeft ? 0 : n;
}

void PULineEmitter::initParticlePosition(PUParticle3D* particle) {
    const Vec3 d = getDerivedPosition();
    if (_autoDirection || (_scaledMaxDeviation > 0.0f && !_firstParticle)) {
        // The cross product with a random vector gives a random direction at right angles to the
        // line. It is refreshed when the automatic direction or a deviation needs it; the first
        // particle of a deviating line sits at the start, so it can do without.
        Vec3::cross(_end, puShapeUnitCube(), &_perpendicular);
        _perpendicular.normalize();
    }
    float f = 0.0f;
    if (_scaledMaxIncrement > 0.0f) {
        if (!_firstParticle) {
            // _increment is the distance walked so far and f its share of the line. With minimum
            // 2, width 3 and draws of 0.5, each particle advances 3.5; on a length of 10 that
            // gives f = 0.35, 0.7 and then 1.05. The third clears _incrementsLeft, which stops
            // further requests, but is itself still placed.
            _increment += _scaledMinIncrement + puUnitRandom() * _scaledMaxIncrement;
            if (_increment >= _scaledLength) _incrementsLeft = false;
            // A line of no length has every particle at its start.
            f = _scaledLength > 0.0f ? _increment / _scaledLength : 0.0f;
        }
    } else {
        // Without increments each particle takes an independent random place along the line.
        f = puUnitRandom();
    }
    if (_scaledMaxDeviation > 0.0f && _incrementsLeft) {
        if (_firstParticle) {
            particle->position = d;
            particle->emissionPosition = d;
        } else {
            // The emission position stays on the line while the particle is pushed off it
            // sideways, by at most the scaled deviation for draws up to 1.
            const Vec3 base = d + _scaledEnd * f;
            particle->position = base + _perpendicular * (_scaledMaxDeviation * puUnitRandom());
            particle->emissionPosition = base;
        }
    } else {
        particle->position = d + _scaledEnd * f;
        particle->emissionPosition = particle->position;
    }
    // Cleared last, because the steps above still need to know whether this is the first particle.
    _firstParticle = false;
}

void PULineEmitter::initParticleDirection(PUParticle3D* particle) {
    if (!_autoDirection) {
        PUEmitter::initParticleDirection(particle);
        return;
    }
    const float angle = generateAngle();
    // Relies on initParticlePosition having refreshed _perpendicular, which it does for every
    // particle while _autoDirection is set.
    puShapeAutoDirection(particle, _perpendicular, angle, _upVector);
}

// ---- position list

PUPositionEmitter* PUPositionEmitter::create() { return puShapeCreate<PUPositionEmitter>(); }
PUPositionEmitter* PUPositionEmitter::clone() { return puShapeClone(this); }

void PUPositionEmitter::copyAttributesTo(PUEmitter* emitter) {
    PUEmitter::copyAttributesTo(emitter);
    auto* list = dynamic_cast<PUPositionEmitter*>(emitter);
    if (!list || list == this) return;
    list->_randomized = _randomized;
    list->_positionList = _positionList;
}

void PUPositionEmitter::notifyStart() {
    PUEmitter::notifyStart();
    // Starts the ordered pass over the list again; in random mode the index is not used.
    _positionIndex = 0;
}

unsigned int PUPositionEmitter::calculateRequestedParticles(float timeElapsed) {
    if (_positionList.empty()) return 0;
    const unsigned int n = PUEmitter::calculateRequestedParticles(timeElapsed);
    if (_randomized) return n;
    // In ordered mode each entry is used once per start, so the request is capped by what is left:
    // with 5 entries, index 3 and a request of 4, the result is 2. Random mode has no such limit.
    if (_positionIndex >= _positionList.size()) return 0;
    const size_t left = _positionList.size() - _positionIndex;
    return left < n ? static_cast<unsigned int>(left) : n;
}

void PUPositionEmitter::initParticlePosition(PUParticle3D* particle) {
    if (_positionList.empty()) return;
    const Vec3 d = getDerivedPosition();
    if (_randomized) {
        // Scaled by the size, so the last entry is drawn as often as any.
        size_t i = saturatingCast<size_t>(puUnitRandom() * static_cast<float>(_positionList.size()));
        // Covers a draw of exactly 1: with 4 entries, 0.5 picks index 2, while 1 would give 4, one
        // past the end, and is brought back to 3.
        if (i >= _positionList.size()) i = _positionList.size() - 1;
        particle->position = d + puShapeProduct(_positionList[i], _emitterScale);
    } else if (_positionIndex < _positionList.size()) {
        particle->position = d + puShapeProduct(_positionList[_positionIndex], _emitterScale);
        // Advances once per placed particle, which is what the cap in calculateRequestedParticles
        // counts on. If the list is already used up, the particle keeps the position it came with.
        ++_positionIndex;
    }
    particle->emissionPosition = particle->position;
}

// ---- sphere surface

PUSphereSurfaceEmitter* PUSphereSurfaceEmitter::create() { return puShapeCreate<PUSphereSurfaceEmitter>(); }
PUSphereSurfaceEmitter* PUSphereSurfaceEmitter::clone() { return puShapeClone(this); }

void PUSphereSurfaceEmitter::copyAttributesTo(PUEmitter* emitter) {
    PUEmitter::copyAttributesTo(emitter);
    auto* sphere = dynamic_cast<PUSphereSurfaceEmitter*>(emitter);
    if (!sphere || sphere == this) return;
    sphere->_radius = _radius;
}

void PUSphereSurfaceEmitter::initParticlePosition(PUParticle3D* particle) {
    _randomVector = puShapeUnitCube();
    // Pushes the random cube point out to unit length before scaling, so every point lands on the
    // surface and none inside. With radius 10 and scale (2, 1, 1) the sphere becomes an ellipsoid
    // reaching 20 along x.
    _randomVector.normalize();
    const Vec3 local = puShapeProduct(_randomVector, _emitterScale) * _radius;
    particle->position = getDerivedPosition() + puShapeTurn(puShapeSystemOrientation(getPUSystem()), local);
    particle->emissionPosition = particle->position;
}

void PUSphereSurfaceEmitter::initParticleDirection(PUParticle3D* particle) {
    if (!_autoDirection) {
        PUEmitter::initParticleDirection(particle);
        return;
    }
    const float angle = generateAngle();
    // Reuses the unit vector of the position just chosen, before scale and radius, so the size of
    // the sphere doesn't affect the direction.
    puShapeAutoDirection(particle, _randomVector, angle, _upVector);
}

// ---- translators

bool PUPointEmitterTranslator::translateChildProperty(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/) {
    // A point has no properties of its own, so everything is left for the caller to handle.
    return false;
}

bool PUPointEmitterTranslator::translateChildObject(PUScriptCompiler* /*compiler*/, PUAbstractNode* /*node*/) {
    return false;
}

bool CCPUBoxEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = nullptr;
    CCPUBoxEmitter* box = puShapeTarget<CCPUBoxEmitter>(node, &prop);
    if (!box) return false;
    const std::string& name = prop->name;
    // The name only selects a setter, so validation and the call are written once below. Both an
    // unknown name and a bad value return false, and in neither case is the box changed.
    void (CCPUBoxEmitter::*setter)(float) = nullptr;
    if (name == "box_width" || name == "box_em_width")
        setter = &CCPUBoxEmitter::setWidth;
    else if (name == "box_height" || name == "box_em_height")
        setter = &CCPUBoxEmitter::setHeight;
    else if (name == "box_depth" || name == "box_em_depth")
        setter = &CCPUBoxEmitter::setDepth;
    if (!setter) return false;
    bool ok = false;
    const float f = puShapeReal(this, compiler, prop, &ok);
    if (ok) (box->*setter)(f);
    return ok;
}

bool PUCircleEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = nullptr;
    PUCircleEmitter* circle = puShapeTarget<PUCircleEmitter>(node, &prop);
    if (!circle) return false;
    const std::string& name = prop->name;
    // The angle and step go to cos and sin unconverted, so scripts give them in radians.
    void (PUCircleEmitter::*setter)(float) = nullptr;
    if (name == "radius" || name == "circle_em_radius")
        setter = &PUCircleEmitter::setRadius;
    else if (name == "step" || name == "circle_em_step")
        setter = &PUCircleEmitter::setStep;
    else if (name == "angle" || name == "circle_em_angle")
        setter = &PUCircleEmitter::setCircleAngle;
    if (setter) {
        bool ok = false;
        const float f = puShapeReal(this, compiler, prop, &ok);
        if (ok) (circle->*setter)(f);
        return ok;
    }
    if (name == "emit_random" || name == "circle_em_random") {
        bool b = false;
        // Any single atom passes, and whatever is not "true" means false: "emit_random yes" turns
        // random mode off and still returns true.
        if (!puShapeBool(this, compiler, prop, &b)) return false;
        circle->setRandom(b);
        return true;
    }
    if (name == "normal" || name == "circle_em_normal") {
        Vec3 v;
        if (!puShapeVector3(this, compiler, prop, &v)) return false;
        circle->setNormal(v);
        return true;
    }
    return false;
}

bool PULineEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = nullptr;
    PULineEmitter* line = puShapeTarget<PULineEmitter>(node, &prop);
    if (!line) return false;
    const std::string& name = prop->name;
    // Handled apart from the setter table because it takes three floats, while the others take
    // one.
    if (name == "end" || name == "line_em_end") {
        Vec3 v;
        if (!puShapeVector3(this, compiler, prop, &v)) return false;
        line->setEnd(v);
        return true;
    }
    void (PULineEmitter::*setter)(float) = nullptr;
    if (name == "max_increment" || name == "line_em_max_increment")
        setter = &PULineEmitter::setMaxIncrement;
    else if (name == "min_increment" || name == "line_em_min_increment")
        setter = &PULineEmitter::setMinIncrement;
    else if (name == "max_deviation" || name == "line_em_max_deviation")
        setter = &PULineEmitter::setMaxDeviation;
    if (!setter) return false;
    bool ok = false;
    const float f = puShapeReal(this, compiler, prop, &ok);
    if (ok) (line->*setter)(f);
    return ok;
}

bool PUPositionEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = nullptr;
    PUPositionEmitter* list = puShapeTarget<PUPositionEmitter>(node, &prop);
    if (!list) return false;
    if (prop->name == "add_position") {
        Vec3 v;
        if (!puShapeVector3(this, compiler, prop, &v)) return false;
        // Called once per property, so a script lists several positions by repeating add_position.
        list->addPosition(v);
        return true;
    }
    if (prop->name == "random_position") {
        bool b = false;
        if (!puShapeBool(this, compiler, prop, &b)) return false;
        list->setRandomized(b);
        return true;
    }
    return false;
}

bool PUSphereSurfaceEmitterTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = nullptr;
    PUSphereSurfaceEmitter* sphere = puShapeTarget<PUSphereSurfaceEmitter>(node, &prop);
    // The emitter test must come first: prop is still null when the node is not a property, and ||
    // then skips the name comparisons.
    if (!sphere || (prop->name != "radius" && prop->name != "sphere_surface_em_radius")) return false;
    bool ok = false;
    const float f = puShapeReal(this, compiler, prop, &ok);
    if (ok) sphere->setRadius(f);
    return ok;
}

}  // namespace cairn
