#pragma once
// The 2D particle emitter. Particles live in a structure of arrays, the
// live ones always first; emission fills one attribute at a time for the
// new ones, and the step moves one particle at a time through all of its
// own, so that what is drawn of it can be written in the same pass. This
// class only simulates: ParticleSystemQuad turns the live particles into
// quads and draws them.
//
// Randomness: each addParticles takes one C rand() and draws every value
// from an inline multiply-add generator seeded with it, so a test that
// fixes srand() can recompute every value.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/Types.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "core/Protocols.h"
#include "scene2d/Node.h"
#include "base/WeakPtr.h"

namespace cairn {

class ParticleBatchNode;
class Texture2D;

// The per-particle arrays. Not a Ref: a system owns one by value, scripts
// get plain records collected by Lua. The destructor frees the arrays.
class ParticleData {
public:
    // The most particles one record holds. A count past it is refused
    // before anything is allocated: 26 arrays of a few million entries are
    // a damaged file, not an effect.
    static constexpr int kMaxParticles = 1 << 20;

    ParticleData() = default;
    ~ParticleData() { release(); }
    ParticleData(const ParticleData&) = delete;
    ParticleData& operator=(const ParticleData&) = delete;

    // Frees what an earlier init left, then allocates all arrays for
    // `count` particles (contents undefined). False for a negative count, a
    // count above kMaxParticles, or a failed allocation (what was obtained
    // stays until release).
    bool init(int count);
    // Frees every array; the capacity stays as it was.
    void release();
    // Element p2 of every array over element p1; both must be below the
    // capacity, in arrays that are allocated.
    void copyParticle(int p1, int p2);
    unsigned int getMaxCount() const { return maxCount; }
    // Whether the arrays are there (init succeeded and no release since).
    bool isAllocated() const { return posx != nullptr; }
    // Exchanges arrays and capacity with `other`.
    void swap(ParticleData& other);

    float* posx = nullptr;
    float* posy = nullptr;
    float* startPosX = nullptr;
    float* startPosY = nullptr;
    float* colorR = nullptr;
    float* colorG = nullptr;
    float* colorB = nullptr;
    float* colorA = nullptr;
    float* deltaColorR = nullptr;
    float* deltaColorG = nullptr;
    float* deltaColorB = nullptr;
    float* deltaColorA = nullptr;
    float* size = nullptr;
    float* deltaSize = nullptr;
    float* rotation = nullptr;
    float* deltaRotation = nullptr;
    float* timeToLive = nullptr;
    unsigned int* atlasIndex = nullptr;
    struct {
        float* dirX = nullptr;
        float* dirY = nullptr;
        float* radialAccel = nullptr;
        float* tangentialAccel = nullptr;
    } modeA;
    struct {
        float* angle = nullptr;
        float* degreesPerSecond = nullptr;
        float* radius = nullptr;
        float* deltaRadius = nullptr;
    } modeB;
    unsigned int maxCount = 0;
};

class ParticleSystem : public Node, public TextureProtocol {
public:
    enum class Mode { GRAVITY = 0, RADIUS = 1 };
    enum class PositionType { FREE = 0, RELATIVE = 1, GROUPED = 2 };
    // Duration of a system that emits for ever.
    static constexpr float DURATION_INFINITY = -1.0f;
    // End size / end radius meaning "stays as at birth".
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.0f;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.0f;

    // The most particles a property list may ask for; a list that claims
    // more gets this many (logged), with its emission rate worked out from
    // them. A count in a file is only a claim, and every particle it asks
    // for costs memory and a step and a quad each frame whether or not it is
    // ever born: 8192 is about 2.5 MB and more than the phones we target
    // step and draw in a frame's share, and above what the effects made for
    // them use. Counts set from code keep kMaxParticles.
    static constexpr int kMaxFileParticles = 8192;

    // A plain system (simulation only) read from a property list.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithTotalParticles(int numberOfParticles);
    // The systems on stage, one reference each.
    static Vector<ParticleSystem*>& getAllParticleSystems();

    ParticleSystem();
    ~ParticleSystem() override;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    bool init() override;
    virtual bool initWithTotalParticles(int numberOfParticles);
    bool initWithFile(const std::string& plistFile);
    bool initWithDictionary(ValueMap& dictionary);
    bool initWithDictionary(ValueMap& dictionary, const std::string& dirname);

    // Emits `count` particles now; a negative count, or more than the free
    // room, adds at most the free room. Nothing while emissions are paused.
    void addParticles(int count);
    void stopSystem();
    void resetSystem();
    bool isFull() const;

    // Rebuilds what is drawn from the particles as they are now.
    virtual void updateParticleQuads() {}
    virtual void postStep() {}
    virtual void updateWithNoTime();
    void update(float dt) override;

    virtual bool isAutoRemoveOnFinish() const { return _isAutoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool flag) { _isAutoRemoveOnFinish = flag; }

    // Gravity mode.
    virtual const Vec2& getGravity() { return modeA.gravity; }
    virtual void setGravity(const Vec2& g) { modeA.gravity = g; }
    virtual float getSpeed() const { return modeA.speed; }
    virtual void setSpeed(float speed) { modeA.speed = speed; }
    virtual float getSpeedVar() const { return modeA.speedVar; }
    virtual void setSpeedVar(float speed) { modeA.speedVar = speed; }
    virtual float getTangentialAccel() const { return modeA.tangentialAccel; }
    virtual void setTangentialAccel(float t) { modeA.tangentialAccel = t; }
    virtual float getTangentialAccelVar() const { return modeA.tangentialAccelVar; }
    virtual void setTangentialAccelVar(float t) { modeA.tangentialAccelVar = t; }
    virtual float getRadialAccel() const { return modeA.radialAccel; }
    virtual void setRadialAccel(float t) { modeA.radialAccel = t; }
    virtual float getRadialAccelVar() const { return modeA.radialAccelVar; }
    virtual void setRadialAccelVar(float t) { modeA.radialAccelVar = t; }
    virtual bool getRotationIsDir() const { return modeA.rotationIsDir; }
    virtual void setRotationIsDir(bool t) { modeA.rotationIsDir = t; }
    // Radius mode.
    virtual float getStartRadius() const { return modeB.startRadius; }
    virtual void setStartRadius(float r) { modeB.startRadius = r; }
    virtual float getStartRadiusVar() const { return modeB.startRadiusVar; }
    virtual void setStartRadiusVar(float r) { modeB.startRadiusVar = r; }
    virtual float getEndRadius() const { return modeB.endRadius; }
    virtual void setEndRadius(float r) { modeB.endRadius = r; }
    virtual float getEndRadiusVar() const { return modeB.endRadiusVar; }
    virtual void setEndRadiusVar(float r) { modeB.endRadiusVar = r; }
    virtual float getRotatePerSecond() const { return modeB.rotatePerSecond; }
    virtual void setRotatePerSecond(float d) { modeB.rotatePerSecond = d; }
    virtual float getRotatePerSecondVar() const { return modeB.rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float d) { modeB.rotatePerSecondVar = d; }

    virtual bool isActive() const { return _isActive; }
    virtual bool isBlendAdditive() const;
    virtual void setBlendAdditive(bool value);
    virtual ParticleBatchNode* getBatchNode() const { return _batchNode; }
    virtual void setBatchNode(ParticleBatchNode* batchNode);
    int getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(int index) { _atlasIndex = index; }
    unsigned int getParticleCount() const { return static_cast<unsigned int>(_particleCount); }
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setSourcePosition(const Vec2& pos) { _sourcePosition = pos; }
    const Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const Vec2& pos) { _posVar = pos; }
    float getLife() const { return _life; }
    void setLife(float life) { _life = life; }
    float getLifeVar() const { return _lifeVar; }
    void setLifeVar(float lifeVar) { _lifeVar = lifeVar; }
    float getAngle() const { return _angle; }
    void setAngle(float angle) { _angle = angle; }
    float getAngleVar() const { return _angleVar; }
    void setAngleVar(float angleVar) { _angleVar = angleVar; }
    Mode getEmitterMode() const { return _emitterMode; }
    void setEmitterMode(Mode mode) { _emitterMode = mode; }
    float getStartSize() const { return _startSize; }
    void setStartSize(float v) { _startSize = v; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float v) { _startSizeVar = v; }
    float getEndSize() const { return _endSize; }
    void setEndSize(float v) { _endSize = v; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float v) { _endSizeVar = v; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColor(const Color4F& c) { _startColor = c; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    void setStartColorVar(const Color4F& c) { _startColorVar = c; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColor(const Color4F& c) { _endColor = c; }
    const Color4F& getEndColorVar() const { return _endColorVar; }
    void setEndColorVar(const Color4F& c) { _endColorVar = c; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpin(float v) { _startSpin = v; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float v) { _startSpinVar = v; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpin(float v) { _endSpin = v; }
    float getEndSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float v) { _endSpinVar = v; }
    float getEmissionRate() const { return _emissionRate; }
    void setEmissionRate(float rate) { _emissionRate = rate; }
    virtual int getTotalParticles() const { return _totalParticles; }
    // Here only the number: a plain system never reallocates, and emission
    // stops at the particles allocated whatever the total says. The quad
    // system reallocates.
    virtual void setTotalParticles(int totalParticles);
    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType type) { _positionType = type; }
    bool isSourcePositionCompatible() const { return _sourcePositionCompatible; }
    void setSourcePositionCompatible(bool v) { _sourcePositionCompatible = v; }
    const std::string& getResourceFile() const { return _plistFile; }
    const std::string& getConfigName() const { return _configName; }
    float getEmissionCounter() const { return _emitCounter; }
    int getYCoordFlipped() const { return _yCoordFlipped; }
    int getAllocatedParticles() const { return _allocatedParticles; }
    // The arrays, for the quad builder, the batch and tests.
    const ParticleData& getParticleData() const { return _particleData; }

    void setOpacityModifyRGB(bool opacityModifyRGB) override { _opacityModifyRGB = opacityModifyRGB; }
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    Texture2D* getTexture() const override { return _texture; }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    virtual void start() { resetSystem(); }
    virtual void stop() { stopSystem(); }
    virtual bool isPaused() const { return _paused; }
    virtual void pauseEmissions() { _paused = true; }
    virtual void resumeEmissions() { _paused = false; }

    void onEnter() override;
    void onExit() override;

    void setScale(float s) override { Node::setScale(s); }
    void setRotation(float newRotation) override { Node::setRotation(newRotation); }
    void setScaleX(float newScaleX) override { Node::setScaleX(newScaleX); }
    void setScaleY(float newScaleY) override { Node::setScaleY(newScaleY); }

protected:
    // Moves every live particle on by dt (position, colour, size,
    // rotation), then rebuilds what is drawn: by default the step, then
    // updateParticleQuads. The quad system does both in one pass over the
    // particles; a subclass that builds its quads otherwise overrides this
    // as well as updateParticleQuads.
    virtual void advanceParticles(float dt);
    // The step of every live particle, each handed to `visit(i)` as soon as
    // its values for this step are written, while they are still at hand.
    template <typename Visit>
    void stepParticles(float dt, Visit&& visit);

    virtual void adjustBlendFuncForTexture();
    // The image of an embedded "textureImageData" under `key`; false when
    // the data cannot be decoded.
    bool setTextureFromImageData(const std::string& base64, const std::string& key);

    bool _isAutoRemoveOnFinish = false;
    std::string _plistFile;
    float _elapsed = 0.0f;
    struct {
        Vec2 gravity;
        float speed = 0.0f;
        float speedVar = 0.0f;
        float tangentialAccel = 0.0f;
        float tangentialAccelVar = 0.0f;
        float radialAccel = 0.0f;
        float radialAccelVar = 0.0f;
        bool rotationIsDir = false;
    } modeA;
    struct {
        float startRadius = 0.0f;
        float startRadiusVar = 0.0f;
        float endRadius = 0.0f;
        float endRadiusVar = 0.0f;
        float rotatePerSecond = 0.0f;
        float rotatePerSecondVar = 0.0f;
    } modeB;
    ParticleData _particleData;
    std::string _configName;
    float _emitCounter = 0.0f;
    // Not retained; reads null once it is gone.
    WeakPtr<ParticleBatchNode> _batchNode;
    int _atlasIndex = 0;
    int _allocatedParticles = 0;
    bool _isActive = true;
    int _particleCount = 0;
    float _duration = 0.0f;
    Vec2 _sourcePosition;
    Vec2 _posVar;
    float _life = 0.0f;
    float _lifeVar = 0.0f;
    float _angle = 0.0f;
    float _angleVar = 0.0f;
    Mode _emitterMode = Mode::GRAVITY;
    float _startSize = 0.0f;
    float _startSizeVar = 0.0f;
    float _endSize = 0.0f;
    float _endSizeVar = 0.0f;
    Color4F _startColor{0, 0, 0, 0};
    Color4F _startColorVar{0, 0, 0, 0};
    Color4F _endColor{0, 0, 0, 0};
    Color4F _endColorVar{0, 0, 0, 0};
    float _startSpin = 0.0f;
    float _startSpinVar = 0.0f;
    float _endSpin = 0.0f;
    float _endSpinVar = 0.0f;
    float _emissionRate = 0.0f;
    int _totalParticles = 0;
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _opacityModifyRGB = false;
    int _yCoordFlipped = 1;
    PositionType _positionType = PositionType::FREE;
    bool _paused = false;
    bool _sourcePositionCompatible = true;
};

template <typename Visit>
void ParticleSystem::stepParticles(float dt, Visit&& visit) {
    // The arrays in locals: the visit writes bytes, through which the
    // compiler would otherwise reload every array pointer each particle.
    const ParticleData& d = _particleData;
    float* const posx = d.posx;
    float* const posy = d.posy;
    float* const colorR = d.colorR;
    float* const colorG = d.colorG;
    float* const colorB = d.colorB;
    float* const colorA = d.colorA;
    const float* const deltaColorR = d.deltaColorR;
    const float* const deltaColorG = d.deltaColorG;
    const float* const deltaColorB = d.deltaColorB;
    const float* const deltaColorA = d.deltaColorA;
    float* const size = d.size;
    const float* const deltaSize = d.deltaSize;
    float* const rotation = d.rotation;
    const float* const deltaRotation = d.deltaRotation;
    const int n = _particleCount;
    const auto yFlip = static_cast<float>(_yCoordFlipped);
    // Colour, size and rotation, the same in both modes.
    auto rest = [=](int i) {
        colorR[i] += deltaColorR[i] * dt;
        colorG[i] += deltaColorG[i] * dt;
        colorB[i] += deltaColorB[i] * dt;
        colorA[i] += deltaColorA[i] * dt;
        size[i] = std::max(0.0f, size[i] + deltaSize[i] * dt);
        rotation[i] += deltaRotation[i] * dt;
    };
    if (_emitterMode == Mode::GRAVITY) {
        float* const dirXs = d.modeA.dirX;
        float* const dirYs = d.modeA.dirY;
        const float* const radialAccel = d.modeA.radialAccel;
        const float* const tangentialAccel = d.modeA.tangentialAccel;
        const Vec2 gravity = modeA.gravity;
        for (int i = 0; i < n; ++i) {
            // The unit vector from the emitter; none at (0, 0), nor where
            // the length is too small to divide by or not a number. Without
            // a branch: a length of exactly 1 divides to the bits it had.
            const float px = posx[i], py = posy[i];
            const float length = std::sqrt(px * px + py * py);
            const bool divides = length >= 2e-37f;
            const float nx = divides ? px / length : 0.0f;
            const float ny = divides ? py / length : 0.0f;
            const float radial = radialAccel[i];
            const float tangential = tangentialAccel[i];
            const float rx = nx * radial;
            const float ry = ny * radial;
            const float tx = -ny * tangential;
            const float ty = nx * tangential;
            const float dirX = dirXs[i] + (rx + tx + gravity.x) * dt;
            const float dirY = dirYs[i] + (ry + ty + gravity.y) * dt;
            dirXs[i] = dirX;
            dirYs[i] = dirY;
            posx[i] = px + dirX * dt * yFlip;
            posy[i] = py + dirY * dt * yFlip;
            rest(i);
            visit(i);
        }
    } else {
        float* const angles = d.modeB.angle;
        const float* const degreesPerSecond = d.modeB.degreesPerSecond;
        float* const radii = d.modeB.radius;
        const float* const deltaRadius = d.modeB.deltaRadius;
        for (int i = 0; i < n; ++i) {
            const float angle = angles[i] + degreesPerSecond[i] * dt;
            const float radius = radii[i] + deltaRadius[i] * dt;
            angles[i] = angle;
            radii[i] = radius;
            posx[i] = -std::cos(angle) * radius;
            posy[i] = -std::sin(angle) * radius * yFlip;
            rest(i);
            visit(i);
        }
    }
}

}  // namespace cairn
