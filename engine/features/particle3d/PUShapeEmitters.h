/*
 * Derives emitters for several shapes from PUEmitter by overriding its virtual hooks:
 * initParticlePosition places a new particle, and in the circle, line and sphere types
 * initParticleDirection aims it. The line and position types also override
 * calculateRequestedParticles, so the shape itself has a say in how many particles are asked for.
 * Types with settings of their own override copyAttributesTo, and a setting added later has to be
 * copied there too or copies will lose it. The translators work on the emitter that
 * puEmitterOfProperty returns, which comes as the base type and has to be cast before a shape's
 * setter can be called.
 */
#pragma once
// Emitter types that differ from the base only in where a particle starts
// and, with auto direction, which way it leaves: point, box, circle, line,
// a list of positions and a sphere surface. Each comes with the translator
// of its own script keywords.
#include <cstddef>
#include <vector>

#include "particle3d/PUEmitter.h"
#include "particle3d/PUScriptTranslator.h"

namespace cairn {

// Adds no state and overrides only clone, so start position and direction are the ones PUEmitter
// computes. With nothing of its own to copy, it needs no copyAttributesTo.
class PUPointEmitter : public PUEmitter {
public:
    static PUPointEmitter* create();
    PUPointEmitter* clone() override;
};

class CCPUBoxEmitter : public PUEmitter {
public:
    // Only declared here: C++ does not allow a plain static const float an initializer inside the
    // class, so the values are defined in a source file. The member initializers below read them.
    static const float DEFAULT_WIDTH;
    static const float DEFAULT_HEIGHT;
    static const float DEFAULT_DEPTH;

    static CCPUBoxEmitter* create();
    CCPUBoxEmitter* clone() override;
    void copyAttributesTo(PUEmitter* emitter) override;
    // Only the position is overridden; the direction of a box particle is left to PUEmitter.
    void initParticlePosition(PUParticle3D* particle) override;

    float getWidth() const { return _width; }
    void setWidth(float width);
    float getHeight() const { return _height; }
    void setHeight(float height);
    float getDepth() const { return _depth; }
    void setDepth(float depth);

protected:
    float _height = DEFAULT_HEIGHT;
    float _width = DEFAULT_WIDTH;
    float _depth = DEFAULT_DEPTH;
    // Half sizes, which must stay in step with the sizes above: a width of 30 goes with an _xRange
    // of 15. Code that writes _width, _height or _depth directly has to update the matching half
    // as well.
    float _xRange = DEFAULT_WIDTH * 0.5f;
    float _yRange = DEFAULT_HEIGHT * 0.5f;
    float _zRange = DEFAULT_DEPTH * 0.5f;
};

class PUCircleEmitter : public PUEmitter {
public:
    static PUCircleEmitter* create();
    PUCircleEmitter* clone() override;
    void copyAttributesTo(PUEmitter* emitter) override;
    void notifyStart() override;
    void initParticlePosition(PUParticle3D* particle) override;
    void initParticleDirection(PUParticle3D* particle) override;

    float getRadius() const { return _radius; }
    void setRadius(float radius) { _radius = radius; }
    float getCircleAngle() const { return _circleAngle; }
    void setCircleAngle(float angle);
    float getStep() const { return _step; }
    void setStep(float step) { _step = step; }
    bool isRandom() const { return _random; }
    void setRandom(bool random) { _random = random; }
    const Vec3& getNormal() const { return _normal; }
    void setNormal(const Vec3& normal);
    // Read only from outside: there is no setter for the orientation, while the normal has one.
    const Quaternion& getOrientation() const { return _orientation; }

    // The rotation taking `from` to `to`; identity for a zero vector.
    static Quaternion rotationTo(const Vec3& from, const Vec3& to);

protected:
    float _radius = 100.0f;
    float _circleAngle = 0.0f;
    // Has no accessor; callers see only _circleAngle. A subclass that changes one of the two
    // angles has to consider the other.
    float _originalCircleAngle = 0.0f;
    float _step = 0.1f;
    float _x = 0.0f;
    float _z = 0.0f;
    bool _random = true;
    Quaternion _orientation;
    Vec3 _normal;
};

class PULineEmitter : public PUEmitter {
public:
    static PULineEmitter* create();
    PULineEmitter* clone() override;
    void copyAttributesTo(PUEmitter* emitter) override;
    void notifyStart() override;
    // Receives a new scale. The scaled members at the end of this class are the counterparts of
    // the settings that depend on it.
    void notifyRescaled(const Vec3& scale) override;
    unsigned int calculateRequestedParticles(float timeElapsed) override;
    void initParticlePosition(PUParticle3D* particle) override;
    void initParticleDirection(PUParticle3D* particle) override;

    // This getter and the ones below return the unscaled settings, not their scaled counterparts.
    const Vec3& getEnd() const { return _end; }
    void setEnd(const Vec3& end);
    float getMaxIncrement() const { return _maxIncrement; }
    void setMaxIncrement(float v);
    float getMinIncrement() const { return _minIncrement; }
    void setMinIncrement(float v);
    float getMaxDeviation() const { return _maxDeviation; }
    void setMaxDeviation(float v);

protected:
    Vec3 _end;
    Vec3 _perpendicular;
    float _maxDeviation = 0.0f;
    float _minIncrement = 0.0f;
    float _maxIncrement = 0.0f;
    float _increment = 0.0f;
    float _length = 0.0f;
    // Both flags describe progress along the line, not settings: they start out true in a new
    // emitter and have no accessors.
    bool _incrementsLeft = true;
    bool _firstParticle = true;
    // Scaled counterparts of _end, the deviation, the two increment limits and _length. The
    // unscaled values are kept beside them, so a new scale can be applied to the original setting
    // and not on top of an earlier scale.
    Vec3 _scaledEnd;
    float _scaledMaxDeviation = 0.0f;
    float _scaledMinIncrement = 0.0f;
    float _scaledMaxIncrement = 0.0f;
    float _scaledLength = 0.0f;
};

class PUPositionEmitter : public PUEmitter {
public:
    static PUPositionEmitter* create();
    PUPositionEmitter* clone() override;
    void copyAttributesTo(PUEmitter* emitter) override;
    void notifyStart() override;
    unsigned int calculateRequestedParticles(float timeElapsed) override;
    void initParticlePosition(PUParticle3D* particle) override;

    bool isRandomized() const { return _randomized; }
    // Changes only the flag: _positionIndex keeps its value when the order is switched.
    void setRandomized(bool randomized) { _randomized = randomized; }
    // Appends without looking for duplicates, so a position added twice is in the list twice. The
    // call may reallocate the vector, which invalidates references and iterators taken from
    // getPositions.
    void addPosition(const Vec3& position) { _positionList.push_back(position); }
    const std::vector<Vec3>& getPositions() const { return _positionList; }

protected:
    std::vector<Vec3> _positionList;
    bool _randomized = true;
    // An index, not an iterator, so it stays meaningful when addPosition makes the vector
    // reallocate. It is valid for access only while it is below the size of the list, which starts
    // empty.
    size_t _positionIndex = 0;
};

class PUSphereSurfaceEmitter : public PUEmitter {
public:
    static PUSphereSurfaceEmitter* create();
    PUSphereSurfaceEmitter* clone() override;
    void copyAttributesTo(PUEmitter* emitter) override;
    void initParticlePosition(PUParticle3D* particle) override;
    void initParticleDirection(PUParticle3D* particle) override;

    float getRadius() const { return _radius; }
    void setRadius(float radius) { _radius = radius; }

protected:
    float _radius = 10.0f;
    // One vector per emitter, not per particle: it cannot be used to look up a value for a
    // particle emitted earlier.
    Vec3 _randomVector;
};

// The point emitter has no keywords of its own.
class PUPointEmitterTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// Overrides only the property half; nested objects go to the translateChildObject inherited from
// the point translator. The other shape translators below are built the same way.
class CCPUBoxEmitterTranslator : public PUPointEmitterTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUCircleEmitterTranslator : public PUPointEmitterTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PULineEmitterTranslator : public PUPointEmitterTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUPositionEmitterTranslator : public PUPointEmitterTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUSphereSurfaceEmitterTranslator : public PUPointEmitterTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// For the type translators: the emitter in the context of the property's
// enclosing block, or null.
PUEmitter* puEmitterOfProperty(PUAbstractNode* node);

}  // namespace cairn
