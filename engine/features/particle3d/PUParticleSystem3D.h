#pragma once
// The particle-script system: a 3D particle node built from a particle
// script and its materials, running any number of emitters, affectors,
// observers, behaviour templates and listeners. A script's "system" is one
// node; each "technique" in it is a child node of the same class. Emitters
// may emit techniques and emitters, kept as clones in pools of the emitting
// technique.
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Quaternion.h"
#include "base/Vec3.h"
#include "base/Vec4.h"
#include "particle3d/ParticleSystem3D.h"

namespace cairn {

class PUEmitter;
class PUAffector;
class PUObserver;
class PUBehaviour;
class PURender;
class PUParticleSystem3D;

struct PUParticle3D : public Particle3D {
    enum ParticleKind : int { PT_VISUAL = 0, PT_TECHNIQUE = 1, PT_EMITTER = 2 };
    enum EventFlags { PEF_EXPIRED = 1 << 0, PEF_EMITTED = 1 << 1, PEF_COLLIDED = 1 << 2 };
    static constexpr float DEFAULT_TTL = 10.0f;
    static constexpr float DEFAULT_MASS = 1.0f;

    PUParticle3D();
    ~PUParticle3D() override;
    PUParticle3D(const PUParticle3D&) = delete;
    PUParticle3D& operator=(const PUParticle3D&) = delete;

    void process(float timeElapsed);
    void setOwnDimensions(float newWidth, float newHeight, float newDepth);
    void calculateBoundingSphereRadius();
    float calculateVelocity() const;
    // Appends a retained clone of each template.
    void copyBehaviours(const std::vector<PUBehaviour*>& templates);
    bool hasEventFlags(unsigned int flags) const { return (eventFlags & flags) != 0; }

    Ref* emittedEntity = nullptr;
    PUEmitter* sourceEmitter = nullptr;
    void* renderData = nullptr;
    ParticleKind particleKind = PT_VISUAL;
    Vec3 emissionPosition;
    Vec3 previousPosition;
    Vec3 direction;
    Vec3 emissionDirection;
    float emissionDirectionLength = 0.0f;
    float emissionSpeed = 0.0f;
    float emissionScaledLength = 0.0f;
    Vec3 rotationAxis{0.0f, 0.0f, 1.0f};
    Vec4 emissionColor{1.0f, 1.0f, 1.0f, 1.0f};
    float planeRotationSpeed = 0.0f;
    Quaternion emissionOrientation;
    float rotationSpeed = 0.0f;
    float boundingRadius = 0.87f;
    std::vector<PUBehaviour*> behaviours;
    bool hasOwnDimensions = false;
    unsigned int eventFlags = 0;
    bool frozen = false;
    float timeToLive = DEFAULT_TTL;
    float totalTimeToLive = DEFAULT_TTL;
    float lifeFraction = 0.0f;
    float mass = DEFAULT_MASS;
    float frameTimeStep = 0.1f;
    float frameTimeAccumulated = 0.0f;
    unsigned short currentTextureCell = 0;
    bool frameCountingUp = true;
    float planeRotation = 0.0f;
};

class PUListener {
public:
    virtual ~PUListener() {}
    virtual void particleEmitted(PUParticleSystem3D* particleSystem, PUParticle3D* particle) = 0;
    virtual void particleExpired(PUParticleSystem3D* particleSystem, PUParticle3D* particle) = 0;
    // The system is being destroyed: a listener that keeps it must let go.
    virtual void particleSystemDestroyed(PUParticleSystem3D* /*particleSystem*/) {}
};

class PUParticleSystem3D : public ParticleSystem3D {
public:
    using ParticlePoolMap = std::unordered_map<std::string, ParticlePool>;

    // Pool sizes a script or a caller may ask for; larger quotas are cut to
    // these when the pools are built, so a stray "-1" cannot allocate
    // billions of particles or technique clones.
    static constexpr unsigned int MAX_PARTICLE_QUOTA = 100000;
    static constexpr unsigned int MAX_EMITTED_EMITTER_QUOTA = 10000;
    static constexpr unsigned int MAX_EMITTED_SYSTEM_QUOTA = 256;

    static PUParticleSystem3D* create();
    // Null when the script gives no named system (or cannot be read).
    static PUParticleSystem3D* create(const std::string& filePath);
    static PUParticleSystem3D* create(const std::string& filePath, const std::string& materialPath);

    PUParticleSystem3D();
    ~PUParticleSystem3D() override;

    bool initWithFilePath(const std::string& path);
    // The "materials" folder beside the folder of a script's full path.
    static std::string materialFolderFor(const std::string& fullPath);
    bool initWithFilePathAndMaterialPath(const std::string& filePath, const std::string& materialPath);
    // False when the script compiles to nothing or holds no named "system".
    bool initSystem(const std::string& filePath);

    void startParticleSystem() override;
    void stopParticleSystem() override;
    void pauseParticleSystem() override;
    void resumeParticleSystem() override;
    int getAliveParticleCount() const override;
    PUParticleSystem3D* asPUParticleSystem3D() override { return this; }
    void update(float delta) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void forceUpdate(float delta);

    // Autoreleased; techniques below are cloned too.
    virtual PUParticleSystem3D* clone();
    // Onto a system that already built its pools, that system is stopped
    // and un-prepared and its pools are dropped first.
    virtual void copyAttributesTo(PUParticleSystem3D* system);

    // Null is ignored for emitters and refused (logged) for the others.
    void addEmitter(PUEmitter* emitter);
    void addObserver(PUObserver* observer);
    void addBehaviourTemplate(PUBehaviour* behaviour);
    void addListener(PUListener* listener);
    void removeListener(PUListener* listener);
    void removeAllEmitter();
    void removerAllObserver();
    void removeAllBehaviourTemplate();
    void removeAllListener();
    PUEmitter* getEmitter(const std::string& name) const;
    PUAffector* getAffector(const std::string& name) const;
    PUObserver* getObserver(const std::string& name) const;
    const std::vector<PUEmitter*>& getEmitters() const { return _emitters; }
    const std::vector<PUObserver*>& getObservers() const { return _observers; }
    const std::vector<PUBehaviour*>& getBehaviourTemplates() const { return _behaviourTemplates; }
    const std::vector<PUListener*>& getListeners() const { return _listeners; }
    PURender* getPURender() const;

    // Only particle-script renders and affectors: the frame loop drives
    // their extra slots. Others are refused (logged).
    void setRender(Particle3DRender* render) override;
    void addAffector(Particle3DAffector* affector) override;

    float getDefaultWidth() const { return _defaultWidth; }
    void setDefaultWidth(float width) { _defaultWidth = width; }
    float getDefaultHeight() const { return _defaultHeight; }
    void setDefaultHeight(float height) { _defaultHeight = height; }
    float getDefaultDepth() const { return _defaultDepth; }
    void setDefaultDepth(float depth) { _defaultDepth = depth; }
    float getMaxVelocity() const { return _maxVelocity; }
    void setMaxVelocity(float maxVelocity) {
        _maxVelocity = maxVelocity;
        _maxVelocitySet = true;
    }
    bool isMaxVelocitySet() const { return _maxVelocitySet; }
    float getParticleSystemScaleVelocity() const { return _particleSystemScaleVelocity; }
    void setParticleSystemScaleVelocity(float v) { _particleSystemScaleVelocity = v; }
    unsigned int getEmittedEmitterQuota() const { return _emittedEmitterQuota; }
    void setEmittedEmitterQuota(unsigned int quota) { _emittedEmitterQuota = quota; }
    unsigned int getEmittedSystemQuota() const { return _emittedSystemQuota; }
    void setEmittedSystemQuota(unsigned int quota) { _emittedSystemQuota = quota; }
    bool isMarkedForEmission() const { return _isMarkedForEmission; }
    void setMarkedForEmission(bool marked) { _isMarkedForEmission = marked; }
    const std::string& getMaterialName() const { return _materialName; }
    void setMaterialName(const std::string& name) { _materialName = name; }
    float getTimeElapsedSinceStart() const { return _timeElapsedSinceStart; }
    PUParticleSystem3D* getParentParticleSystem() const { return _parentParticleSystem; }
    bool isPrepared() const { return _isPrepared; }
    bool arePoolsCreated() const { return _poolsCreated; }
    ParticlePoolMap& getEmittedEmitterPools() { return _emittedEmitterPools; }
    ParticlePoolMap& getEmittedSystemPools() { return _emittedSystemPools; }

    Vec3 getDerivedPosition();
    Quaternion getDerivedOrientation();
    Vec3 getDerivedScale();
    void calulateRotationOffset();
    void rotationOffset(Vec3& pos);
    void makeParticleLocal(PUParticle3D* particle);

    // Null emitters are refused (logged).
    void forceEmission(PUEmitter* emitter, unsigned int requested);
    void clearAllParticles();

    void prepare();
    void unPrepare();

protected:
    void preUpdator(float elapsedTime);
    void updator(float elapsedTime);
    void postUpdator(float elapsedTime);
    void emitParticles(float elapsedTime);
    void executeEmitParticles(PUEmitter* emitter, unsigned int requested, float elapsedTime);
    void emitParticles(ParticlePool& pool, PUEmitter* emitter, unsigned int requested, float elapsedTime);
    void processParticle(ParticlePool& pool, bool& firstActiveParticle, bool& firstParticle, float elapsedTime);
    void processMotion(PUParticle3D* particle, float timeElapsed, const Vec3& scale, bool firstParticle);
    void initParticleForExpiration(PUParticle3D* particle, float timeElapsed);
    void notifyRescaled(const Vec3& scl);
    void finishStop();
    void createPools();
    void destroyParticles();

    std::vector<PUEmitter*> _emitters;
    std::vector<PUObserver*> _observers;
    ParticlePoolMap _emittedEmitterPools;
    ParticlePoolMap _emittedSystemPools;
    unsigned int _emittedEmitterQuota = 50;
    unsigned int _emittedSystemQuota = 10;
    std::vector<PUBehaviour*> _behaviourTemplates;
    std::vector<PUListener*> _listeners;
    bool _isPrepared = false;
    bool _poolsCreated = false;
    float _particleSystemScaleVelocity = 1.0f;
    float _timeElapsedSinceStart = 0.0f;
    Quaternion _rotationOffset;
    Vec3 _rotationCentre;
    float _defaultWidth = 50.0f;
    float _defaultHeight = 50.0f;
    float _defaultDepth = 50.0f;
    float _maxVelocity = 9999.0f;
    bool _maxVelocitySet = false;
    std::string _materialName;
    bool _isMarkedForEmission = false;
    Vec3 _latestPositionDiff;
    Vec3 _latestPosition;
    Quaternion _latestOrientation;
    // Weak: a script may take a technique out of its parent and keep it.
    WeakPtr<PUParticleSystem3D> _parentParticleSystem;
    // Whether the components were told of the last stop.
    bool _stopNotified = true;
};

}  // namespace cairn
