/*
 * Changes colour, size, atlas cell, rotation and orientation of particles, and fills those
 * affectors from script nodes. A translator finds the affector owning a script child, reads the
 * value and passes it to a setter; the affector later writes its results straight into the
 * particle, at emission or per update. Values that may vary are raw PUDynamicAttribute pointers
 * owned by the affector, so they are replaced and cloned through the helpers at the top. The
 * texture animator's shared clock must tick before its particles are processed, and alignment
 * depends on the order in which particles arrive.
 */
#include "particle3d/PUAppearanceAffectors.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "particle3d/PUAffectorTranslator.h"
#include "particle3d/PUDynamicAttribute.h"
#include "particle3d/PUParticleSystem3D.h"
#include "base/MathBase.h"

namespace cairn {

namespace {

// The object comes back already autoreleased, or null when the allocation fails, since nothrow new
// raises no exception.
template <class T>
T* puAppearanceCreate() {
    auto* a = new (std::nothrow) T();
    if (a) a->autorelease();
    return a;
}

PUDynamicAttributeFixed* puAppearanceFixed(float value) {
    auto* a = new (std::nothrow) PUDynamicAttributeFixed();
    if (a) a->setValue(value);
    return a;
}

// Takes ownership of a and deletes what the slot held. The equality test comes first because
// setting the attribute already held would otherwise delete it and leave the slot pointing at
// freed memory.
void puAppearanceReplace(PUDynamicAttribute*& slot, PUDynamicAttribute* a) {
    if (slot == a) return;
    delete slot;
    slot = a;
}

// Cloning lets source and target each delete their own attribute; an empty slot is copied as
// empty.
PUDynamicAttribute* puAppearanceCloneOf(PUDynamicAttribute* a) { return a ? a->clone() : nullptr; }

float puAppearanceValue(PUDynamicAttribute* a, float x) { return PUDynamicAttributeEvaluator::calculate(a, x); }

float puAppearanceSystemTime(PUParticleSystem3D* system) { return system ? system->getTimeElapsedSinceStart() : 0.0f; }

}  // namespace

// ---- colour

PUColorAffector* PUColorAffector::create() { return puAppearanceCreate<PUColorAffector>(); }

// An empty map returns before anything is written; the search below needs at least one key for
// std::prev to be valid.
void PUColorAffector::affectParticle(PUParticle3D* particle, float /*deltaTime*/) {
    if (_colorMap.empty()) return;
    // The share of life already spent: with 4 s in total and 1 s left, t is (4 - 1) / 4 = 0.75.
    const float t = (particle->totalTimeToLive - particle->timeToLive) / particle->totalTimeToLive;
    // upper_bound finds the first key beyond t, so the key before it opens the segment. With keys
    // 0, 0.5 and 1 and t = 0.75, next is 1 and start is 0.5.
    auto next = _colorMap.upper_bound(t);
    auto start = next == _colorMap.end() ? std::prev(next) : (next == _colorMap.begin() ? next : std::prev(next));
    Vec4 result = start->second;
    // From the last key on, that key's colour holds. Within a segment the weight is the relative
    // position: t = 0.75 between 0.5 and 1 gives 0.25 / 0.5 = 0.5, the average of both colours.
    auto after = std::next(start);
    if (after != _colorMap.end())
        result = start->second + (after->second - start->second) * ((t - start->first) / (after->first - start->first));
    if (_colorOperation == SET) {
        particle->color = result;
    } else {
        // Multiplying the emission colour and not the current one keeps the factor from
        // compounding over updates: an emission red of 0.8 with a key red of 0.5 stays at 0.4.
        const Vec4& e = particle->emissionColor;
        particle->color = Vec4(result.x * e.x, result.y * e.y, result.z * e.z, result.w * e.w);
    }
}

// The target has to be a PUColorAffector, because static_cast checks nothing at run time. Its own
// keys are replaced, not merged.
void PUColorAffector::copyAttributesTo(PUAffector* affector) {
    PUAffector::copyAttributesTo(affector);
    auto* target = static_cast<PUColorAffector*>(affector);
    if (!target) return;
    target->_colorMap = _colorMap;
    target->_colorOperation = _colorOperation;
}

// ---- scale

PUScaleAffector* PUScaleAffector::create() { return puAppearanceCreate<PUScaleAffector>(); }

// The slots are filled from the start, so a non-null pointer does not mean that an axis is scaled;
// the set flags tell that.
PUScaleAffector::PUScaleAffector()
    : _dynScaleX(puAppearanceFixed(1.0f)),
      _dynScaleY(puAppearanceFixed(1.0f)),
      _dynScaleZ(puAppearanceFixed(1.0f)),
      _dynScaleXYZ(puAppearanceFixed(1.0f)) {}

PUScaleAffector::~PUScaleAffector() {
    delete _dynScaleX;
    delete _dynScaleY;
    delete _dynScaleZ;
    delete _dynScaleXYZ;
}

void PUScaleAffector::setDynScaleX(PUDynamicAttribute* a) {
    puAppearanceReplace(_dynScaleX, a);
    _dynScaleXSet = true;
}
void PUScaleAffector::setDynScaleY(PUDynamicAttribute* a) {
    puAppearanceReplace(_dynScaleY, a);
    _dynScaleYSet = true;
}
void PUScaleAffector::setDynScaleZ(PUDynamicAttribute* a) {
    puAppearanceReplace(_dynScaleZ, a);
    _dynScaleZSet = true;
}
// Once this flag is up, affectParticle ignores the per-axis attributes.
void PUScaleAffector::setDynScaleXYZ(PUDynamicAttribute* a) {
    puAppearanceReplace(_dynScaleXYZ, a);
    _dynScaleXYZSet = true;
}

void PUScaleAffector::affectParticle(PUParticle3D* particle, float deltaTime) {
    // The attributes are read either at the system's running time, shared by its particles, or at
    // the particle's own life fraction.
    const float x = _sinceStartSystem ? puAppearanceSystemTime(technique()) : particle->lifeFraction;
    // A size of 0 handed to setOwnDimensions keeps the current one, so a
    // size that would shrink to nothing stays at its last positive value.
    if (_dynScaleXYZSet) {
        // The attribute is a growth rate, not a factor. With a value of 2, a deltaTime of 0.5 and
        // both the specialisation factor and the affector scale at 1, a width of 10 becomes 11.
        const float ds = puAppearanceValue(_dynScaleXYZ, x) * deltaTime * calculateAffectSpecialisationFactor(particle);
        particle->setOwnDimensions(std::max(particle->width + ds * _affectorScale.x, 0.0f),
                                   std::max(particle->height + ds * _affectorScale.y, 0.0f),
                                   std::max(particle->depth + ds * _affectorScale.z, 0.0f));
        return;
    }
    // An axis whose flag is down yields 0, which keeps its current size, so scaling x alone leaves
    // height and depth as they are.
    auto axis = [&](bool set, PUDynamicAttribute* a, float size, float scale) {
        if (!set) return 0.0f;
        const float s = size + puAppearanceValue(a, x) * deltaTime * scale;
        return s > 0.0f ? s : 0.0f;
    };
    particle->setOwnDimensions(axis(_dynScaleXSet, _dynScaleX, particle->width, _affectorScale.x),
                               axis(_dynScaleYSet, _dynScaleY, particle->height, _affectorScale.y),
                               axis(_dynScaleZSet, _dynScaleZ, particle->depth, _affectorScale.z));
}

void PUScaleAffector::copyAttributesTo(PUAffector* affector) {
    PUAffector::copyAttributesTo(affector);
    auto* target = static_cast<PUScaleAffector*>(affector);
    if (!target) return;
    puAppearanceReplace(target->_dynScaleX, puAppearanceCloneOf(_dynScaleX));
    puAppearanceReplace(target->_dynScaleY, puAppearanceCloneOf(_dynScaleY));
    puAppearanceReplace(target->_dynScaleZ, puAppearanceCloneOf(_dynScaleZ));
    puAppearanceReplace(target->_dynScaleXYZ, puAppearanceCloneOf(_dynScaleXYZ));
    // The flags are copied as fields because the setters would mark every axis as set, and the
    // copy would then follow the uniform attribute only.
    target->_dynScaleXSet = _dynScaleXSet;
    target->_dynScaleYSet = _dynScaleYSet;
    target->_dynScaleZSet = _dynScaleZSet;
    target->_dynScaleXYZSet = _dynScaleXYZSet;
    target->_sinceStartSystem = _sinceStartSystem;
}

// ---- texture animator

PUTextureAnimator* PUTextureAnimator::create() { return puAppearanceCreate<PUTextureAnimator>(); }

// Picks a cell from start to end, both included. The 0.999 makes the end cell reachable while a
// draw of 1 still falls short of the next one: start 0 and end 3 give at most 3.999.
unsigned short PUTextureAnimator::randomCell() const {
    const float range = static_cast<float>(_textureCoordsEnd) + 0.999f - static_cast<float>(_textureCoordsStart);
    const float cell = static_cast<float>(_textureCoordsStart) + puEngineRandom() * range;
    // Rounding can carry the last cell of a range ending at 65535 past it.
    return saturatingCast<unsigned short>(std::min(cell, 65535.0f));
}

// timeToLive must already hold the particle's full lifetime, since the steps below are shares of
// it. With a shared time step they are not needed.
void PUTextureAnimator::initParticleForEmission(PUParticle3D* particle) {
    particle->currentTextureCell = _startRandom ? randomCell() : _textureCoordsStart;
    if (_animationTimeStepSet) return;
    const float frames = static_cast<float>(_textureCoordsEnd) - static_cast<float>(_textureCoordsStart);
    switch (_textureAnimationType) {
        case LOOP:
            // Every cell gets an equal share: cells 0 to 3 and a lifetime of 2 s give 2 / 4 = 0.5
            // s each.
            particle->frameTimeStep = particle->timeToLive / (frames + 1.0f);
            break;
        case UP_DOWN:
            // Going up and back shows the end cell once: 0 1 2 3 2 1 0 is seven cells, so a
            // lifetime of 2 s gives about 0.286 s each.
            particle->frameTimeStep = particle->timeToLive / (2.0f * frames + 1.0f);
            break;
        case RANDOM:
            particle->frameTimeStep = particle->timeToLive;
            break;
    }
}

// Must run before affectParticle in the same update, which reads _nextIndex to decide whether the
// cells move.
void PUTextureAnimator::preUpdateAffector(float deltaTime) {
    if (!_animationTimeStepSet) return;
    _nextIndex = false;
    _animationTimeStepCount += deltaTime;
    if (_animationTimeStepCount > _animationTimeStep) {
        // The overshoot is kept for the next tick: a count of 0.13 with a step of 0.1 leaves 0.03.
        // Resetting to 0 would make the animation lag.
        _animationTimeStepCount -= _animationTimeStep;
        _nextIndex = true;
    }
}

void PUTextureAnimator::affectParticle(PUParticle3D* particle, float deltaTime) {
    if (_animationTimeStepSet) {
        if (_nextIndex) advanceCell(particle);
        return;
    }
    particle->frameTimeAccumulated += deltaTime;
    if (particle->frameTimeAccumulated > particle->frameTimeStep) {
        particle->frameTimeAccumulated -= particle->frameTimeStep;
        advanceCell(particle);
    }
}

// Cell and counting direction live in the particle, so one affector can drive many particles that
// are at different points of the cycle.
void PUTextureAnimator::advanceCell(PUParticle3D* particle) const {
    unsigned short& cell = particle->currentTextureCell;
    switch (_textureAnimationType) {
        case LOOP:
            cell = cell < _textureCoordsEnd ? static_cast<unsigned short>(cell + 1) : _textureCoordsStart;
            break;
        case UP_DOWN:
            if (particle->frameCountingUp) {
                // Turning round already moves one cell back, so the end cell is shown for one step
                // and not two: 2, 3, 2.
                if (cell >= _textureCoordsEnd) {
                    // Cell 0 with an end of 0 has nowhere lower to go.
                    if (cell > 0) --cell;
                    particle->frameCountingUp = false;
                } else {
                    ++cell;
                }
            } else {
                if (cell <= _textureCoordsStart) {
                    // At 65535 an increment would wrap to 0, so the cell stays where it is.
                    if (cell < 0xFFFF) ++cell;
                    particle->frameCountingUp = true;
                } else {
                    --cell;
                }
            }
            break;
        case RANDOM:
            cell = randomCell();
            break;
    }
}

// Only settings are copied; the running count and _nextIndex remain the target's own.
void PUTextureAnimator::copyAttributesTo(PUAffector* affector) {
    PUAffector::copyAttributesTo(affector);
    auto* target = static_cast<PUTextureAnimator*>(affector);
    if (!target) return;
    target->_animationTimeStep = _animationTimeStep;
    target->_textureAnimationType = _textureAnimationType;
    target->_textureCoordsStart = _textureCoordsStart;
    target->_textureCoordsEnd = _textureCoordsEnd;
    target->_startRandom = _startRandom;
    target->_animationTimeStepSet = _animationTimeStepSet;
}

// ---- texture rotator

PUTextureRotator* PUTextureRotator::create() { return puAppearanceCreate<PUTextureRotator>(); }

PUTextureRotator::PUTextureRotator()
    : _dynRotation(puAppearanceFixed(0.0f)), _dynRotationSpeed(puAppearanceFixed(10.0f)) {}

PUTextureRotator::~PUTextureRotator() {
    delete _dynRotation;
    delete _dynRotationSpeed;
}

void PUTextureRotator::setRotation(PUDynamicAttribute* a) { puAppearanceReplace(_dynRotation, a); }
void PUTextureRotator::setRotationSpeed(PUDynamicAttribute* a) { puAppearanceReplace(_dynRotationSpeed, a); }

// The start angle follows the system's running time, so it can differ between particles emitted at
// different moments, while the speed is read at the particle's life fraction.
void PUTextureRotator::initParticleForEmission(PUParticle3D* particle) {
    particle->planeRotation = puAppearanceValue(_dynRotation, puAppearanceSystemTime(technique()));
    particle->planeRotationSpeed = puAppearanceValue(_dynRotationSpeed, particle->lifeFraction);
}

void PUTextureRotator::affectParticle(PUParticle3D* particle, float deltaTime) {
    // The particle's own speed was sampled once at emission; the attribute, in contrast, is
    // evaluated anew on each call and can follow the particle's life.
    const float speed = _useOwnRotationSpeed ? particle->planeRotationSpeed
                                             : puAppearanceValue(_dynRotationSpeed, particle->lifeFraction);
    _scaledRotationSpeed = speed * deltaTime;
    const float r = particle->planeRotation + _scaledRotationSpeed;
    // One full turn is taken off when the angle passes two pi: 6.2 + 0.2 = 6.4 becomes about
    // 0.117. This keeps the angle of a forward turn from growing without end and losing float
    // precision.
    particle->planeRotation = r > _twoPiRad ? r - _twoPiRad : r;
}

void PUTextureRotator::copyAttributesTo(PUAffector* affector) {
    PUAffector::copyAttributesTo(affector);
    auto* target = static_cast<PUTextureRotator*>(affector);
    if (!target) return;
    target->_useOwnRotationSpeed = _useOwnRotationSpeed;
    target->setRotation(puAppearanceCloneOf(_dynRotation));
    target->setRotationSpeed(puAppearanceCloneOf(_dynRotationSpeed));
}

// ---- geometry rotator

PUGeometryRotator* PUGeometryRotator::create() { return puAppearanceCreate<PUGeometryRotator>(); }

PUGeometryRotator::PUGeometryRotator() : _dynRotationSpeed(puAppearanceFixed(10.0f)) {}

PUGeometryRotator::~PUGeometryRotator() { delete _dynRotationSpeed; }

void PUGeometryRotator::setRotationSpeed(PUDynamicAttribute* a) { puAppearanceReplace(_dynRotationSpeed, a); }

// Without a fixed axis the particle gets a random orientation and a random axis of its own; with
// one, the orientation it already has is kept.
void PUGeometryRotator::initParticleForEmission(PUParticle3D* particle) {
    if (!_rotationAxisSet) {
        Quaternion& q = particle->orientation;
        q.x = 2.0f * puUnitRandom() - 1.0f;
        q.y = 2.0f * puUnitRandom() - 1.0f;
        q.z = 2.0f * puUnitRandom() - 1.0f;
        q.w = 2.0f * puUnitRandom() - 1.0f;
        // Four independent random components do not in general form a unit quaternion, which a
        // pure rotation requires.
        q.normalize();
        Vec3& axis = particle->rotationAxis;
        axis.x = puUnitRandom();
        axis.y = puUnitRandom();
        axis.z = puUnitRandom();
        axis.normalize();
    }
    if (_useOwnRotationSpeed) particle->rotationSpeed = puAppearanceValue(_dynRotationSpeed, particle->lifeFraction);
}

void PUGeometryRotator::affectParticle(PUParticle3D* particle, float deltaTime) {
    const float speed =
        _useOwnRotationSpeed ? particle->rotationSpeed : puAppearanceValue(_dynRotationSpeed, particle->lifeFraction);
    _scaledRotationSpeed = speed * deltaTime;
    // Builds the turn of this update only; _rotation is scratch space that the next particle
    // overwrites.
    Quaternion::createFromAxisAngle(_rotationAxisSet ? _rotationAxis : particle->rotationAxis, _scaledRotationSpeed,
                                    &_rotation);
    // Quaternion products do not commute. With the new turn on the left it is applied after the
    // current orientation; swapping the operands would turn about the axis as tilted by the
    // particle itself.
    particle->orientation = _rotation * particle->orientation;
}

void PUGeometryRotator::copyAttributesTo(PUAffector* affector) {
    PUAffector::copyAttributesTo(affector);
    auto* target = static_cast<PUGeometryRotator*>(affector);
    if (!target) return;
    target->setRotationSpeed(puAppearanceCloneOf(_dynRotationSpeed));
    target->_useOwnRotationSpeed = _useOwnRotationSpeed;
    target->_rotationAxis = _rotationAxis;
    target->_rotationAxisSet = _rotationAxisSet;
}

// ---- align

PUAlignAffector* PUAlignAffector::create() { return puAppearanceCreate<PUAlignAffector>(); }

// Makes the first particle its own predecessor, so that it is not compared with one from an
// earlier update that may be gone. It has to run before affectParticle gets that particle.
void PUAlignAffector::onFirstParticle(PUParticle3D* particle, float /*deltaTime*/) { _previousParticle = particle; }

void PUAlignAffector::affectParticle(PUParticle3D* particle, float /*deltaTime*/) {
    if (!_previousParticle) _previousParticle = particle;
    Vec3 d = _previousParticle->position - particle->position;
    // The height becomes the distance to the predecessor, so this must precede the normalising of
    // d. The first particle has distance 0, and a size of 0 keeps its height.
    if (_resize) particle->setOwnDimensions(particle->width, d.length(), particle->depth);
    const float length = d.length();
    // Particles at the same place give a zero vector, which is left as it is to avoid dividing by
    // zero.
    if (length > 0.0f) d = d * (1.0f / length);
    // These three receive a direction, not a rotation, and w keeps its value. A particle at (0, 1,
    // 0) with its predecessor at (0, 3, 0) gets (0, 1, 0).
    particle->orientation.x = d.x;
    particle->orientation.y = d.y;
    particle->orientation.z = d.z;
    _previousParticle = particle;
}

// _previousParticle is left out, as it belongs to the source's own pass over its particles.
void PUAlignAffector::copyAttributesTo(PUAffector* affector) {
    PUAffector::copyAttributesTo(affector);
    if (auto* target = static_cast<PUAlignAffector*>(affector)) target->_resize = _resize;
}

// ---- translators

namespace {

using namespace puaffectorscript;

// The type tag is tested before the cast, so a null node or one of another kind comes back as
// null.
PUPropertyAbstractNode* puAppearanceProperty(PUAbstractNode* node) {
    return node && node->type == PUAbstractNodeType::PROPERTY ? static_cast<PUPropertyAbstractNode*>(node) : nullptr;
}

PUObjectAbstractNode* puAppearanceObject(PUAbstractNode* node) {
    return node && node->type == PUAbstractNodeType::OBJECT ? static_cast<PUObjectAbstractNode*>(node) : nullptr;
}

bool puAppearanceIs(const std::string& name, const char* a, const char* b) { return name == a || name == b; }

}  // namespace

// True means that the property was recognised and applied. The cast of the owner is unchecked, so
// this translator must only be given children of a colour affector.
bool PUColorAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puAppearanceProperty(node);
    auto* affector = static_cast<PUColorAffector*>(owningAffector(node));
    if (!prop || !affector) return false;
    if (puAppearanceIs(prop->name, "time_colour", "colour_aff_time_colour")) {
        // A time, then three or four components. The values 0.5 1 0 0 store (1, 0, 0, 0) under key
        // 0.5, since a component left out stays 0.
        if (!passValidatePropertyNumberOfValuesRange(compiler, prop, prop->name, 4, 5)) return false;
        float values[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        int i = 0;
        for (PUAbstractNode* v : prop->values) {
            float f = 0.0f;
            // A value that is not a number leaves 0 but still takes its place, so those after it
            // do not shift.
            if (v && getFloat(*v, &f)) values[i] = f;
            if (++i == 5) break;
        }
        affector->addColor(values[0], Vec4(values[1], values[2], values[3], values[4]));
        return true;
    }
    if (prop->name == "colour_operation") {
        std::string s;
        if (!readString(*this, compiler, prop, &s)) return false;
        if (s == "set")
            affector->setColorOperation(PUColorAffector::SET);
        else if (s == "multiply")
            affector->setColorOperation(PUColorAffector::MULTIPLY);
        else
            return false;
        return true;
    }
    return false;
}

bool PUScaleAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puAppearanceProperty(node);
    auto* affector = static_cast<PUScaleAffector*>(owningAffector(node));
    if (!prop || !affector) return false;
    // Choosing the setter first lets the four names share one path for reading the value and
    // handing over its ownership.
    void (PUScaleAffector::*setter)(PUDynamicAttribute*) = nullptr;
    if (prop->name == "xyz_scale")
        setter = &PUScaleAffector::setDynScaleXYZ;
    else if (prop->name == "x_scale")
        setter = &PUScaleAffector::setDynScaleX;
    else if (prop->name == "y_scale")
        setter = &PUScaleAffector::setDynScaleY;
    else if (prop->name == "z_scale")
        setter = &PUScaleAffector::setDynScaleZ;
    if (setter) {
        PUDynamicAttribute* a = readFixedAttribute(*this, compiler, prop);
        if (!a) return false;
        (affector->*setter)(a);
        return true;
    }
    if (prop->name == "since_start_system") {
        bool b = false;
        if (!readBool(*this, compiler, prop, &b)) return false;
        affector->setSinceStartSystem(b);
        return true;
    }
    return false;
}

// Accepts the same names as translateChildProperty, but as a block describing an attribute instead
// of a single number.
bool PUScaleAffectorTranslator::translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUObjectAbstractNode* obj = puAppearanceObject(node);
    auto* affector = static_cast<PUScaleAffector*>(owningAffector(node));
    if (!obj || !affector) return false;
    void (PUScaleAffector::*setter)(PUDynamicAttribute*) = nullptr;
    if (obj->className == "xyz_scale")
        setter = &PUScaleAffector::setDynScaleXYZ;
    else if (obj->className == "x_scale")
        setter = &PUScaleAffector::setDynScaleX;
    else if (obj->className == "y_scale")
        setter = &PUScaleAffector::setDynScaleY;
    else if (obj->className == "z_scale")
        setter = &PUScaleAffector::setDynScaleZ;
    if (!setter) return false;
    // A known name counts as handled even when no attribute was built; the affector then keeps the
    // attribute and flag it had.
    if (PUDynamicAttribute* a = translateAttributeObject(compiler, node)) (affector->*setter)(a);
    return true;
}

bool PUTextureAnimatorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puAppearanceProperty(node);
    auto* affector = static_cast<PUTextureAnimator*>(owningAffector(node));
    if (!prop || !affector) return false;
    // Giving a step makes the particles change cells on a common tick; without it the steps come
    // from their lifetimes.
    if (puAppearanceIs(prop->name, "time_step", "time_step_animation")) {
        float f = 0.0f;
        if (!readReal(*this, compiler, prop, &f)) return false;
        affector->setAnimationTimeStep(f);
        return true;
    }
    const bool start = puAppearanceIs(prop->name, "start_texture_coords_range", "texture_coords_start");
    if (start || puAppearanceIs(prop->name, "end_texture_coords_range", "texture_coords_end")) {
        unsigned int u = 0;
        if (!readUInt(*this, compiler, prop, &u)) return false;
        // Only the low 16 bits are kept, so 70000 becomes 4464.
        const auto cell = static_cast<unsigned short>(u & 0xFFFFu);
        if (start)
            affector->setTextureCoordsStart(cell);
        else
            affector->setTextureCoordsEnd(cell);
        return true;
    }
    if (prop->name == "texture_animation_type") {
        std::string s;
        if (!readString(*this, compiler, prop, &s)) return false;
        if (s == "loop")
            affector->setTextureAnimationType(PUTextureAnimator::LOOP);
        else if (s == "up_down")
            affector->setTextureAnimationType(PUTextureAnimator::UP_DOWN);
        else if (s == "random")
            affector->setTextureAnimationType(PUTextureAnimator::RANDOM);
        else
            return false;
        return true;
    }
    if (prop->name == "texture_start_random") {
        bool b = false;
        if (!readBool(*this, compiler, prop, &b)) return false;
        affector->setStartRandom(b);
        return true;
    }
    return false;
}

bool PUTextureRotatorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puAppearanceProperty(node);
    auto* affector = static_cast<PUTextureRotator*>(owningAffector(node));
    if (!prop || !affector) return false;
    if (puAppearanceIs(prop->name, "use_own_rotation", "tex_rot_use_own_rotation")) {
        bool b = false;
        if (!readBool(*this, compiler, prop, &b)) return false;
        affector->setUseOwnRotationSpeed(b);
        return true;
    }
    // Both attributes are read the same way, so this flag only decides which setter receives the
    // result.
    const bool speed = puAppearanceIs(prop->name, "rotation_speed", "tex_rot_speed");
    if (speed || puAppearanceIs(prop->name, "rotation", "tex_rot_rotation")) {
        PUDynamicAttribute* a = readFixedAttribute(*this, compiler, prop);
        if (!a) return false;
        if (speed)
            affector->setRotationSpeed(a);
        else
            affector->setRotation(a);
        return true;
    }
    return false;
}

bool PUTextureRotatorTranslator::translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUObjectAbstractNode* obj = puAppearanceObject(node);
    auto* affector = static_cast<PUTextureRotator*>(owningAffector(node));
    if (!obj || !affector) return false;
    const bool speed = puAppearanceIs(obj->className, "rotation_speed", "tex_rot_speed");
    // Other names are turned down before an attribute is built, so there is nothing to free on
    // this exit.
    if (!speed && !puAppearanceIs(obj->className, "rotation", "tex_rot_rotation")) return false;
    if (PUDynamicAttribute* a = translateAttributeObject(compiler, node)) {
        if (speed)
            affector->setRotationSpeed(a);
        else
            affector->setRotation(a);
    }
    return true;
}

bool PUGeometryRotatorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puAppearanceProperty(node);
    auto* affector = static_cast<PUGeometryRotator*>(owningAffector(node));
    if (!prop || !affector) return false;
    if (puAppearanceIs(prop->name, "use_own_rotation", "geom_rot_use_own_rotation")) {
        bool b = false;
        if (!readBool(*this, compiler, prop, &b)) return false;
        affector->setUseOwnRotationSpeed(b);
        return true;
    }
    if (puAppearanceIs(prop->name, "rotation_speed", "geom_rot_rotation_speed")) {
        PUDynamicAttribute* a = readFixedAttribute(*this, compiler, prop);
        if (!a) return false;
        affector->setRotationSpeed(a);
        return true;
    }
    // Setting an axis also ends the random orientation and axis given at emission.
    if (puAppearanceIs(prop->name, "rotation_axis", "geom_rot_axis")) {
        Vec3 v;
        if (!readVector3(*this, compiler, prop, &v)) return false;
        affector->setRotationAxis(v);
        return true;
    }
    return false;
}

bool PUGeometryRotatorTranslator::translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUObjectAbstractNode* obj = puAppearanceObject(node);
    auto* affector = static_cast<PUGeometryRotator*>(owningAffector(node));
    // The owner is checked before translateAttributeObject runs, because its result needs an
    // affector to take it over.
    if (!obj || !affector || !puAppearanceIs(obj->className, "rotation_speed", "geom_rot_rotation_speed")) return false;
    if (PUDynamicAttribute* a = translateAttributeObject(compiler, node)) affector->setRotationSpeed(a);
    return true;
}

bool PUAlignAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    PUPropertyAbstractNode* prop = puAppearanceProperty(node);
    auto* affector = static_cast<PUAlignAffector*>(owningAffector(node));
    if (!prop || !affector || !puAppearanceIs(prop->name, "resize", "align_aff_resize")) return false;
    bool b = false;
    if (!readBool(*this, compiler, prop, &b)) return false;
    affector->setResize(b);
    return true;
}

}  // namespace cairn
