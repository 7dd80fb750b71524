/*
 * Pairs each affector with a translator that fills it from script: the translator calls the
 * setters, and the affector then applies the settings to particles through the overridden
 * PUAffector hooks. State belonging to a single particle, such as its cell or its own speed, is
 * kept in the particle, while the affector holds settings and a little state shared by the
 * particles it processes. Several setters also raise a flag that switches behaviour, so calling
 * one with the default value is not the same as leaving it alone. copyAttributesTo transfers
 * settings and clones owned attributes.
 */
#pragma once
// Affectors that change how particles look rather than where they go:
// colour over life, size, the atlas frame shown, the texture's and the
// geometry's rotation, and alignment towards the previous particle; with
// the translators of their script properties.
#include <map>

#include "base/Quaternion.h"
#include "base/Vec3.h"
#include "base/Vec4.h"
#include "particle3d/PUAffector.h"
#include "particle3d/PUScriptTranslator.h"

namespace cairn {

// Only declared here, so the destructors that delete attributes must stay in the .cpp, where the
// full type is known.
class PUDynamicAttribute;

// Blends between colours keyed by the elapsed share of life, 0 at emission and 1 at the end. With
// no keys the particle's colour is left untouched.
class PUColorAffector : public PUAffector {
public:
    // MULTIPLY scales the particle's emission colour component by component; SET overwrites the
    // current colour and ignores the emission colour.
    enum ColorOperation : int { MULTIPLY = 0, SET = 1 };

    static PUColorAffector* create();
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;
    // An equal life fraction replaces the colour it had.
    void addColor(float timeFraction, const Vec4& color) { _colorMap[timeFraction] = color; }
    const std::map<float, Vec4>& getColorMap() const { return _colorMap; }
    void clearColorMap() { _colorMap.clear(); }
    ColorOperation getColorOperation() const { return _colorOperation; }
    void setColorOperation(ColorOperation op) { _colorOperation = op; }

private:
    // The search for the segment around a given time relies on the map's ascending key order.
    std::map<float, Vec4> _colorMap;
    ColorOperation _colorOperation = SET;
};

// Grows or shrinks particles by a rate per unit of time. A uniform rate, once set, takes
// precedence over the rates of the single axes.
class PUScaleAffector : public PUAffector {
public:
    static PUScaleAffector* create();
    PUScaleAffector();
    ~PUScaleAffector() override;
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;
    // Each takes ownership (the attribute replaced is deleted) and marks the
    // axis as scaled.
    void setDynScaleX(PUDynamicAttribute* a);
    void setDynScaleY(PUDynamicAttribute* a);
    void setDynScaleZ(PUDynamicAttribute* a);
    void setDynScaleXYZ(PUDynamicAttribute* a);
    // The getters lend the pointer: the affector still owns it, and the matching setter deletes it
    // when another attribute is set.
    PUDynamicAttribute* getDynScaleX() const { return _dynScaleX; }
    PUDynamicAttribute* getDynScaleY() const { return _dynScaleY; }
    PUDynamicAttribute* getDynScaleZ() const { return _dynScaleZ; }
    PUDynamicAttribute* getDynScaleXYZ() const { return _dynScaleXYZ; }
    bool isDynScaleXSet() const { return _dynScaleXSet; }
    bool isDynScaleYSet() const { return _dynScaleYSet; }
    bool isDynScaleZSet() const { return _dynScaleZSet; }
    bool isDynScaleXYZSet() const { return _dynScaleXYZSet; }
    bool isSinceStartSystem() const { return _sinceStartSystem; }
    void setSinceStartSystem(bool b) { _sinceStartSystem = b; }

private:
    // Owned. copyAttributesTo clones them, since two affectors holding the same attribute would
    // both delete it.
    PUDynamicAttribute* _dynScaleX = nullptr;
    PUDynamicAttribute* _dynScaleY = nullptr;
    PUDynamicAttribute* _dynScaleZ = nullptr;
    PUDynamicAttribute* _dynScaleXYZ = nullptr;
    // These tell a configured axis from one that merely holds its default attribute; unflagged
    // axes keep their size.
    bool _dynScaleXSet = false;
    bool _dynScaleYSet = false;
    bool _dynScaleZSet = false;
    bool _dynScaleXYZSet = false;
    // Chooses the input of the attributes: the system's running time when true, the particle's
    // life fraction when false.
    bool _sinceStartSystem = false;
};

// Steps particles through a range of atlas cells. Timing comes either from one clock shared by the
// particles or, until a time step is set, from a step derived from the particle's lifetime at
// emission.
class PUTextureAnimator : public PUAffector {
public:
    // LOOP jumps from the end cell back to the start, UP_DOWN reverses at both ends, and RANDOM
    // draws any cell of the range at each step.
    enum TextureAnimationType : int { LOOP = 0, UP_DOWN = 1, RANDOM = 2 };

    static PUTextureAnimator* create();
    void initParticleForEmission(PUParticle3D* particle) override;
    void preUpdateAffector(float deltaTime) override;
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;
    float getAnimationTimeStep() const { return _animationTimeStep; }
    // Also switches from per-particle steps to this shared one.
    void setAnimationTimeStep(float step) {
        _animationTimeStep = step;
        _animationTimeStepSet = true;
    }
    bool isAnimationTimeStepSet() const { return _animationTimeStepSet; }
    TextureAnimationType getTextureAnimationType() const { return _textureAnimationType; }
    void setTextureAnimationType(TextureAnimationType t) { _textureAnimationType = t; }
    unsigned short getTextureCoordsStart() const { return _textureCoordsStart; }
    void setTextureCoordsStart(unsigned short start) { _textureCoordsStart = start; }
    unsigned short getTextureCoordsEnd() const { return _textureCoordsEnd; }
    void setTextureCoordsEnd(unsigned short end) { _textureCoordsEnd = end; }
    bool isStartRandom() const { return _startRandom; }
    void setStartRandom(bool b) { _startRandom = b; }

private:
    unsigned short randomCell() const;
    void advanceCell(PUParticle3D* particle) const;

    float _animationTimeStep = 0.0f;
    // Time gathered on the shared clock since its last tick, with the overshoot carried over;
    // unused with per-particle steps.
    float _animationTimeStepCount = 0.0f;
    bool _startRandom = true;
    bool _animationTimeStepSet = false;
    // Holds for one update: raised by preUpdateAffector when the shared clock ticks and read for
    // the particles that follow.
    bool _nextIndex = false;
    TextureAnimationType _textureAnimationType = LOOP;
    // Both bounds are inclusive, so start 0 and end 3 span four cells.
    unsigned short _textureCoordsStart = 0;
    unsigned short _textureCoordsEnd = 0;
};

// Turns the texture in its plane, from a start angle set at emission and by a speed per unit of
// time.
class PUTextureRotator : public PUAffector {
public:
    static PUTextureRotator* create();
    PUTextureRotator();
    ~PUTextureRotator() override;
    void initParticleForEmission(PUParticle3D* particle) override;
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;
    bool isUseOwnRotationSpeed() const { return _useOwnRotationSpeed; }
    void setUseOwnRotationSpeed(bool b) { _useOwnRotationSpeed = b; }
    PUDynamicAttribute* getRotation() const { return _dynRotation; }
    PUDynamicAttribute* getRotationSpeed() const { return _dynRotationSpeed; }
    // Each takes ownership; the attribute replaced is deleted.
    void setRotation(PUDynamicAttribute* a);
    void setRotationSpeed(PUDynamicAttribute* a);

private:
    // When true, the speed sampled at emission is used for life; when false, the speed attribute
    // is evaluated at each update.
    bool _useOwnRotationSpeed = false;
    float _scaledRotationSpeed = 0.0f;
    // A full turn in radians, so the rotation attributes are in radians too.
    float _twoPiRad = 6.2831853f;
    PUDynamicAttribute* _dynRotation = nullptr;
    PUDynamicAttribute* _dynRotationSpeed = nullptr;
};

// Turns the particle's geometry about an axis, either one common to its particles or a random one
// per particle.
class PUGeometryRotator : public PUAffector {
public:
    static PUGeometryRotator* create();
    PUGeometryRotator();
    ~PUGeometryRotator() override;
    void initParticleForEmission(PUParticle3D* particle) override;
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;
    bool isUseOwnRotationSpeed() const { return _useOwnRotationSpeed; }
    void setUseOwnRotationSpeed(bool b) { _useOwnRotationSpeed = b; }
    PUDynamicAttribute* getRotationSpeed() const { return _dynRotationSpeed; }
    // Takes ownership; the attribute replaced is deleted.
    void setRotationSpeed(PUDynamicAttribute* a);
    const Vec3& getRotationAxis() const { return _rotationAxis; }
    // Also makes every particle turn about this axis instead of its own.
    void setRotationAxis(const Vec3& axis) {
        _rotationAxis = axis;
        _rotationAxisSet = true;
    }
    bool isRotationAxisSet() const { return _rotationAxisSet; }

private:
    float _scaledRotationSpeed = 0.0f;
    bool _useOwnRotationSpeed = false;
    PUDynamicAttribute* _dynRotationSpeed = nullptr;
    // Working storage for the turn of the particle at hand; its value means nothing between calls.
    Quaternion _rotation;
    Vec3 _rotationAxis;
    bool _rotationAxisSet = false;
};

// Points each particle towards the one processed before it, forming a chain, so the result depends
// on processing order.
class PUAlignAffector : public PUAffector {
public:
    static PUAlignAffector* create();
    void onFirstParticle(PUParticle3D* particle, float deltaTime) override;
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;
    bool isResize() const { return _resize; }
    void setResize(bool b) { _resize = b; }

private:
    // When true, the height is also set to the distance to the previous particle, which closes the
    // gap between neighbours.
    bool _resize = false;
    // The particle processed just before, in this frame; not owned.
    PUParticle3D* _previousParticle = nullptr;
};

class PUColorAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// Each rate can be given as a property with one number or as a child object describing an
// attribute; both forms end in the same setters.
class PUScaleAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUTextureAnimatorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUTextureRotatorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUGeometryRotatorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUAlignAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

}  // namespace cairn
