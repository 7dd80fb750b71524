#pragma once
// The "ForceField" affector: a box of fractal gradient noise around the
// affector whose gradient pushes the particles inside it; the box may swing
// along a movement vector.
#include <cstdint>

#include "base/Vec3.h"
#include "particle3d/PUAffector.h"
#include "particle3d/PUScriptTranslator.h"

namespace cairn {

enum class PUForceFieldType : int { REALTIME = 0, MATRIX = 1 };

// Improved gradient noise, one octave's value taken as its absolute value,
// summed over octaves of doubling frequency.
class PUNoise3D {
public:
    PUNoise3D() {}
    virtual ~PUNoise3D() {}

    // Stores the settings and fills the permutation table.
    void initialise(unsigned short octaves, double frequency = 1.0, double amplitude = 1.0, double persistence = 1.0);
    // The octaves summed: amplitude times persistence per octave, frequency
    // doubling. 0 without octaves.
    double noise3D(double x, double y, double z);
    // One octave, in 0 to 1 and 0 at every lattice point; 0 for a
    // coordinate that is not finite.
    double noise(double x, double y, double z);

private:
    int _p[512] = {};
    unsigned short _octaves = 2;
    double _frequency = 1.0;
    double _amplitude = 1.0;
    double _persistence = 1.0;
};

class PUForceFieldCalculationFactory {
public:
    PUForceFieldCalculationFactory() {}
    virtual ~PUForceFieldCalculationFactory() {}

    virtual void generate(unsigned int forceFieldSize, unsigned short octaves, double frequency, double amplitude,
                          double persistence, const Vec3& worldSize) = 0;
    // `position` is relative to the field's minimum corner.
    virtual void determineForce(const Vec3& position, Vec3& force, float delta) = 0;

    virtual unsigned short getOctaves() const { return _octaves; }
    virtual void setOctaves(unsigned short octaves);
    virtual double getFrequency() const { return _frequency; }
    virtual void setFrequency(double frequency);
    virtual double getAmplitude() const { return _amplitude; }
    virtual void setAmplitude(double amplitude);
    virtual double getPersistence() const { return _persistence; }
    virtual void setPersistence(double persistence);
    // The factory keeps no size of its own.
    virtual unsigned int getForceFieldSize() const { return 1; }
    // 0 does nothing; any other size only regenerates.
    virtual void setForceFieldSize(unsigned int forceFieldSize);
    virtual Vec3 getWorldSize() const { return _worldSize; }
    // (0, 0, 0) does nothing.
    virtual void setWorldSize(const Vec3& worldSize);

protected:
    void regenerate();

    PUNoise3D _noiseGenerator;
    unsigned short _octaves = 2;
    double _frequency = 1.0;
    double _amplitude = 1.0;
    double _persistence = 1.0;
    Vec3 _mapScale;
    Vec3 _worldSize{500.0f, 500.0f, 500.0f};
};

class PURealTimeForceFieldCalculationFactory : public PUForceFieldCalculationFactory {
public:
    void generate(unsigned int forceFieldSize, unsigned short octaves, double frequency, double amplitude,
                  double persistence, const Vec3& worldSize) override;
    // No force outside the unit cube of mapped positions, and none while a
    // world-size component is zero or not finite (the field has no extent).
    void determineForce(const Vec3& position, Vec3& force, float delta) override;

private:
    Vec3 _mappedPosition;
};

class PUForceField {
public:
    PUForceField() {}
    virtual ~PUForceField();
    PUForceField(const PUForceField&) = delete;
    PUForceField& operator=(const PUForceField&) = delete;

    // The box is worldSize centred on `position`.
    virtual void initialise(PUForceFieldType type, const Vec3& position, unsigned int forceFieldSize,
                            unsigned short octaves, double frequency, double amplitude, double persistence,
                            const Vec3& worldSize);
    virtual void initialise(PUForceFieldType type, unsigned int forceFieldSize, unsigned short octaves,
                            double frequency, double amplitude, double persistence, const Vec3& worldSize);

    virtual unsigned short getOctaves() const { return _octaves; }
    virtual void setOctaves(unsigned short octaves);
    virtual double getFrequency() const { return _frequency; }
    virtual void setFrequency(double frequency);
    virtual double getAmplitude() const { return _amplitude; }
    virtual void setAmplitude(double amplitude);
    virtual double getPersistence() const { return _persistence; }
    virtual void setPersistence(double persistence);
    virtual unsigned int getForceFieldSize() const { return _forceFieldSize; }
    virtual void setForceFieldSize(unsigned int forceFieldSize);
    virtual Vec3 getWorldSize() const { return _worldSize; }
    virtual void setWorldSize(const Vec3& worldSize);

    PUForceFieldType getForceFieldType() const { return _forceFieldType; }
    void setForceFieldType(PUForceFieldType type);
    // A real-time factory replaces the current one. A matrix keeps the
    // current factory; with none yet it gets a real-time one, since the
    // matrix form has no calculation of its own.
    PUForceFieldCalculationFactory* createForceFieldCalculationFactory(PUForceFieldType type);
    PUForceFieldCalculationFactory* getForceFieldCalculationFactory() const { return _factory; }

    const Vec3& getForceFieldPositionBase() const { return _forceFieldPositionBase; }
    void setForceFieldPositionBase(const Vec3& base) { _forceFieldPositionBase = base; }

    // `position` in world space; (0, 0, 0) without a factory.
    void determineForce(const Vec3& position, Vec3& force, float delta);

private:
    unsigned short _octaves = 2;
    double _frequency = 1.0;
    double _amplitude = 1.0;
    double _persistence = 1.0;
    Vec3 _worldSize{500.0f, 500.0f, 500.0f};
    unsigned int _forceFieldSize = 64;
    PUForceFieldCalculationFactory* _factory = nullptr;
    Vec3 _forceFieldPositionBase;
    PUForceFieldType _forceFieldType = PUForceFieldType::REALTIME;
};

class PUForceFieldAffector : public PUAffector {
public:
    static PUForceFieldAffector* create();

    void notifyStart() override;
    // Builds the field around the affector's derived position.
    void prepare() override;
    void preUpdateAffector(float deltaTime) override;
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

    // The setters of the field's settings also pass them on to the field
    // unless generation is suppressed.
    PUForceFieldType getForceFieldType() const { return _forceFieldType; }
    void setForceFieldType(PUForceFieldType type);
    float getDelta() const { return _delta; }
    void setDelta(float delta) { _delta = delta; }
    float getScaleForce() const { return _scaleForce; }
    void setScaleForce(float scaleForce) { _scaleForce = scaleForce; }
    unsigned short getOctaves() const { return _octaves; }
    void setOctaves(unsigned short octaves);
    double getFrequency() const { return _frequency; }
    void setFrequency(double frequency);
    double getAmplitude() const { return _amplitude; }
    void setAmplitude(double amplitude);
    double getPersistence() const { return _persistence; }
    void setPersistence(double persistence);
    unsigned int getForceFieldSize() const { return _forceFieldSize; }
    void setForceFieldSize(unsigned int forceFieldSize);
    const Vec3& getWorldSize() const { return _worldSize; }
    void setWorldSize(const Vec3& worldSize);
    bool getIgnoreNegativeX() const { return _ignoreNegativeX; }
    void setIgnoreNegativeX(bool b) { _ignoreNegativeX = b; }
    bool getIgnoreNegativeY() const { return _ignoreNegativeY; }
    void setIgnoreNegativeY(bool b) { _ignoreNegativeY = b; }
    bool getIgnoreNegativeZ() const { return _ignoreNegativeZ; }
    void setIgnoreNegativeZ(bool b) { _ignoreNegativeZ = b; }
    // Movement runs after a non-zero vector or a positive period, whichever
    // was set last.
    const Vec3& getMovement() const { return _movement; }
    void setMovement(const Vec3& movement);
    float getMovementFrequency() const { return _movementFrequency; }
    void setMovementFrequency(float frequency);
    bool isMovementSet() const { return _movementSet; }
    void suppressGeneration(bool suppress) { _suppressGeneration = suppress; }

    PUForceField& getForceField() { return _forceField; }

private:
    PUForceField _forceField;
    PUForceFieldType _forceFieldType = PUForceFieldType::REALTIME;
    float _delta = 1.0f;
    Vec3 _forceVector;
    float _scaleForce = 400.0f;
    unsigned short _octaves = 2;
    double _frequency = 1.0;
    double _amplitude = 1.0;
    double _persistence = 3.0;
    unsigned int _forceFieldSize = 64;
    Vec3 _worldSize{500.0f, 500.0f, 500.0f};
    bool _ignoreNegativeX = false;
    bool _ignoreNegativeY = false;
    bool _ignoreNegativeZ = false;
    Vec3 _movement{500.0f, 0.0f, 0.0f};
    bool _movementSet = false;
    float _movementFrequency = 5.0f;
    float _movementTime = 0.0f;
    Vec3 _displacement;
    Vec3 _basePosition;
    bool _suppressGeneration = false;
};

class PUForceFieldAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

}  // namespace cairn
