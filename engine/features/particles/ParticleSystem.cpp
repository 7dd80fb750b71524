// The particle model and one simulation step. The property-list reader is
// ParticleSystemPlist.cpp.
#include "particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/Log.h"
#include "core/Scheduler.h"
#include "particles/ParticleBatchNode.h"
#include "renderer/Texture2D.h"
#include "base/MathBase.h"

namespace cairn {

// Simulates a 2D particle emitter on parallel arrays in which the live particles fill entries 0 up
// to _particleCount. Each update runs in a fixed order: it emits what the rate allows, ages every
// particle, closes the gaps left by dead ones, then moves the survivors and has their quads
// rebuilt. Birth turns each start and end value into a change per second, so the step only adds.
// Emission is bounded by both the requested total and the allocated capacity, which can differ.
// When a batch node is set, each particle also carries a quad slot that must stay unique through
// every removal.
CAIRN_DRAWN_RECT_UNKNOWN(ParticleSystem,
                         "a particle system: its particles fly with every update, where no stamp is left");

namespace particle_system {

// The draw of every randomised value: the seed advances, then its low 15
// bits give a value in [-1, 1) in steps of 1/16384.
inline float nextRandomM11(uint32_t& seed) {
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on. Seed 0 becomes 1, whose
    // low bits give 2 + 1/16384 - 3, about -0.99994.
    seed = seed * 134775813u + 1u;
    return (2.0f + static_cast<float>(seed & 0x7fffu) / 16384.0f) - 3.0f;
}

// A NaN fails both comparisons and comes back unchanged.
inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

}  // namespace particle_system

// ---------------------------------------------------------------- data

bool ParticleData::init(int count) {
    // Runs before the count is checked, so a refused count also loses the arrays held until now.
    release();
    if (count < 0 || count > kMaxParticles) {
        log("ParticleData: %d particles cannot be allocated (0 to %d)", count, kMaxParticles);
        return false;
    }
    // Set before the allocations, so a failed one leaves the requested capacity here. Ask
    // isAllocated, not maxCount, whether arrays exist.
    maxCount = static_cast<unsigned int>(count);
    // One element at least, so that an empty system counts as allocated.
    const size_t n = static_cast<size_t>(count > 0 ? count : 1);
    // The count limit keeps the product small: 1 << 20 entries of 4 bytes are 4 MiB per array, 104
    // MiB for all 26.
    auto floats = [n]() { return static_cast<float*>(std::malloc(n * sizeof(float))); };
    posx = floats();
    posy = floats();
    startPosX = floats();
    startPosY = floats();
    colorR = floats();
    colorG = floats();
    colorB = floats();
    colorA = floats();
    deltaColorR = floats();
    deltaColorG = floats();
    deltaColorB = floats();
    deltaColorA = floats();
    size = floats();
    deltaSize = floats();
    rotation = floats();
    deltaRotation = floats();
    timeToLive = floats();
    atlasIndex = static_cast<unsigned int*>(std::malloc(n * sizeof(unsigned int)));
    modeA.dirX = floats();
    modeA.dirY = floats();
    modeA.radialAccel = floats();
    modeA.tangentialAccel = floats();
    modeB.angle = floats();
    modeB.degreesPerSecond = floats();
    modeB.deltaRadius = floats();
    modeB.radius = floats();
    // One missing array fails the whole call. isAllocated looks at posx alone, so after a failure
    // the caller must call release, as initWithTotalParticles does, or a partial set could pass
    // for a complete one.
    return posx && posy && startPosX && startPosY && colorR && colorG && colorB && colorA && deltaColorR &&
           deltaColorG && deltaColorB && deltaColorA && size && deltaSize && rotation && deltaRotation && timeToLive &&
           atlasIndex && modeA.dirX && modeA.dirY && modeA.radialAccel && modeA.tangentialAccel && modeB.angle &&
           modeB.degreesPerSecond && modeB.deltaRadius && modeB.radius;
}

// Each pointer is nulled after the free, so a second call, such as the destructor's after an
// explicit release, does nothing.
void ParticleData::release() {
    auto drop = [](auto*& p) {
        std::free(p);
        p = nullptr;
    };
    drop(posx);
    drop(posy);
    drop(startPosX);
    drop(startPosY);
    drop(colorR);
    drop(colorG);
    drop(colorB);
    drop(colorA);
    drop(deltaColorR);
    drop(deltaColorG);
    drop(deltaColorB);
    drop(deltaColorA);
    drop(size);
    drop(deltaSize);
    drop(rotation);
    drop(deltaRotation);
    drop(timeToLive);
    drop(atlasIndex);
    drop(modeA.dirX);
    drop(modeA.dirY);
    drop(modeA.radialAccel);
    drop(modeA.tangentialAccel);
    drop(modeB.angle);
    drop(modeB.degreesPerSecond);
    drop(modeB.radius);
    drop(modeB.deltaRadius);
}

// Copies the arrays of both modes, so it needs no knowledge of the emitter's mode. An array added
// to the class needs a line here and in init, release and swap; one left out here would give the
// moved particle the dead one's value.
void ParticleData::copyParticle(int p1, int p2) {
    posx[p1] = posx[p2];
    posy[p1] = posy[p2];
    startPosX[p1] = startPosX[p2];
    startPosY[p1] = startPosY[p2];
    colorR[p1] = colorR[p2];
    colorG[p1] = colorG[p2];
    colorB[p1] = colorB[p2];
    colorA[p1] = colorA[p2];
    deltaColorR[p1] = deltaColorR[p2];
    deltaColorG[p1] = deltaColorG[p2];
    deltaColorB[p1] = deltaColorB[p2];
    deltaColorA[p1] = deltaColorA[p2];
    size[p1] = size[p2];
    deltaSize[p1] = deltaSize[p2];
    rotation[p1] = rotation[p2];
    deltaRotation[p1] = deltaRotation[p2];
    timeToLive[p1] = timeToLive[p2];
    atlasIndex[p1] = atlasIndex[p2];
    modeA.dirX[p1] = modeA.dirX[p2];
    modeA.dirY[p1] = modeA.dirY[p2];
    modeA.radialAccel[p1] = modeA.radialAccel[p2];
    modeA.tangentialAccel[p1] = modeA.tangentialAccel[p2];
    modeB.angle[p1] = modeB.angle[p2];
    modeB.degreesPerSecond[p1] = modeB.degreesPerSecond[p2];
    modeB.radius[p1] = modeB.radius[p2];
    modeB.deltaRadius[p1] = modeB.deltaRadius[p2];
}

// Only pointers and the capacity change hands, so the cost does not grow with the particle count.
// The number of live particles is kept by ParticleSystem, which must match its own counts to the
// arrays it receives.
void ParticleData::swap(ParticleData& other) {
    std::swap(posx, other.posx);
    std::swap(posy, other.posy);
    std::swap(startPosX, other.startPosX);
    std::swap(startPosY, other.startPosY);
    std::swap(colorR, other.colorR);
    std::swap(colorG, other.colorG);
    std::swap(colorB, other.colorB);
    std::swap(colorA, other.colorA);
    std::swap(deltaColorR, other.deltaColorR);
    std::swap(deltaColorG, other.deltaColorG);
    std::swap(deltaColorB, other.deltaColorB);
    std::swap(deltaColorA, other.deltaColorA);
    std::swap(size, other.size);
    std::swap(deltaSize, other.deltaSize);
    std::swap(rotation, other.rotation);
    std::swap(deltaRotation, other.deltaRotation);
    std::swap(timeToLive, other.timeToLive);
    std::swap(atlasIndex, other.atlasIndex);
    std::swap(modeA, other.modeA);
    std::swap(modeB, other.modeB);
    std::swap(maxCount, other.maxCount);
}

// ---------------------------------------------------------------- system

Vector<ParticleSystem*>& ParticleSystem::getAllParticleSystems() {
    static Vector<ParticleSystem*> onStage;
    return onStage;
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new ParticleSystem();
    if (system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles) {
    auto* system = new ParticleSystem();
    if (system->initWithTotalParticles(numberOfParticles)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystem::ParticleSystem() = default;

// The particle arrays free themselves as a member, and the batch node is held weakly, so the
// texture is the one reference to give back.
ParticleSystem::~ParticleSystem() { CC_SAFE_RELEASE(_texture); }

bool ParticleSystem::init() { return initWithTotalParticles(150); }

bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
    _totalParticles = numberOfParticles;
    // On failure all counts drop to 0 and the arrays go, so update returns at once and
    // addParticles finds no room.
    if (!_particleData.init(numberOfParticles)) {
        log("ParticleSystem: not enough memory for %d particles", numberOfParticles);
        _particleData.release();
        _totalParticles = 0;
        _allocatedParticles = 0;
        _particleCount = 0;
        return false;
    }
    _allocatedParticles = numberOfParticles;
    if (_particleCount > _allocatedParticles) _particleCount = _allocatedParticles;
    // Particle i starts with quad slot i. setBatchNode does the same numbering for a batch that is
    // set later.
    if (_batchNode)
        for (int i = 0; i < _totalParticles; ++i) _particleData.atlasIndex[i] = static_cast<unsigned int>(i);
    // Blend function, position type, emitter mode and auto-removal return to these defaults, so
    // choices made before this call are lost; set them afterwards.
    _isActive = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _positionType = PositionType::FREE;
    _emitterMode = Mode::GRAVITY;
    _isAutoRemoveOnFinish = false;
    return true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // After the action manager.
    scheduleUpdateWithPriority(1);
    getAllParticleSystems().pushBack(this);
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
    auto& all = getAllParticleSystems();
    auto it = std::find(all.begin(), all.end(), this);
    // Gives up the list's reference to this system, so it comes last and no member is touched
    // after it.
    if (it != all.end()) all.erase(it);
}

// New particles are appended behind the live ones. The order of the loops is part of the result:
// all draws share one seed, so moving or adding a draw changes every later value for a given
// srand.
void ParticleSystem::addParticles(int count) {
    if (_paused) return;
    // Never past the arrays, whatever the total or the caller says.
    const int limit = std::min(_totalParticles, _allocatedParticles);
    // The total may have been lowered below the live count: with a total of 100, 150 allocated and
    // 120 alive, the limit is 100 and the room 0, not -20.
    const int room = std::max(0, limit - _particleCount);
    if (count < 0 || count > room) count = room;
    // Taken even when count is 0, so an update that emits nothing still uses up one rand() unless
    // emissions are paused.
    uint32_t seed = static_cast<uint32_t>(std::rand());
    using particle_system::clamp01;
    using particle_system::nextRandomM11;

    const int start = _particleCount;
    _particleCount += count;
    const int end = _particleCount;
    ParticleData& d = _particleData;

    // Life comes first because the changes per second below divide by it. A life of 0 makes them
    // infinite or NaN, but update removes an entry with no time left before the step would use
    // them.
    for (int i = start; i < end; ++i) d.timeToLive[i] = std::max(0.0f, _life + _lifeVar * nextRandomM11(seed));
    for (int i = start; i < end; ++i) d.posx[i] = _sourcePosition.x + _posVar.x * nextRandomM11(seed);
    for (int i = start; i < end; ++i) d.posy[i] = _sourcePosition.y + _posVar.y * nextRandomM11(seed);

    auto colour = [&](float* out, float mean, float var) {
        for (int i = start; i < end; ++i) out[i] = clamp01(mean + var * nextRandomM11(seed));
    };
    colour(d.colorR, _startColor.r, _startColorVar.r);
    colour(d.colorG, _startColor.g, _startColorVar.g);
    colour(d.colorB, _startColor.b, _startColorVar.b);
    colour(d.colorA, _startColor.a, _startColorVar.a);
    // The delta arrays hold the end colour for the moment; the delta passes below turn it into a
    // rate in place, so they must follow both the start and the end draws.
    colour(d.deltaColorR, _endColor.r, _endColorVar.r);
    colour(d.deltaColorG, _endColor.g, _endColorVar.g);
    colour(d.deltaColorB, _endColor.b, _endColorVar.b);
    colour(d.deltaColorA, _endColor.a, _endColorVar.a);
    auto delta = [&](float* deltas, const float* values) {
        // A channel going from 1.0 to 0.25 over a life of 3 seconds gets (0.25 - 1.0) / 3 = -0.25
        // per second.
        for (int i = start; i < end; ++i) deltas[i] = (deltas[i] - values[i]) / d.timeToLive[i];
    };
    delta(d.deltaColorR, d.colorR);
    delta(d.deltaColorG, d.colorG);
    delta(d.deltaColorB, d.colorB);
    delta(d.deltaColorA, d.colorA);

    for (int i = start; i < end; ++i) d.size[i] = std::max(0.0f, _startSize + _startSizeVar * nextRandomM11(seed));
    // The marker is compared exactly and tested before any variance is added. With it no end size
    // is drawn, so the draws that follow shift.
    if (_endSize != START_SIZE_EQUAL_TO_END_SIZE) {
        for (int i = start; i < end; ++i) {
            const float endSize = std::max(0.0f, _endSize + _endSizeVar * nextRandomM11(seed));
            d.deltaSize[i] = (endSize - d.size[i]) / d.timeToLive[i];
        }
    } else {
        for (int i = start; i < end; ++i) d.deltaSize[i] = 0.0f;
    }

    for (int i = start; i < end; ++i) d.rotation[i] = _startSpin + _startSpinVar * nextRandomM11(seed);
    for (int i = start; i < end; ++i) {
        const float endAngle = _endSpin + _endSpinVar * nextRandomM11(seed);
        d.deltaRotation[i] = (endAngle - d.rotation[i]) / d.timeToLive[i];
    }

    Vec2 pos;
    if (_positionType == PositionType::FREE)
        pos = convertToWorldSpace(Vec2::ZERO);
    else if (_positionType == PositionType::RELATIVE)
        pos = _position;
    // Records where the emitter stood at birth: in world space for FREE, in its parent's space for
    // RELATIVE, and zero for GROUPED. The step leaves these two arrays alone; posx and posy hold
    // the motion itself.
    for (int i = start; i < end; ++i) d.startPosX[i] = pos.x;
    for (int i = start; i < end; ++i) d.startPosY[i] = pos.y;

    using particle_system::kDegreesToRadians;
    // Plain modeA and modeB are the emitter's settings, while d.modeA and d.modeB are the arrays
    // of per-particle values. Only the arrays of the current mode are filled here, so particles
    // already alive have no values for the other mode if it is changed.
    if (_emitterMode == Mode::GRAVITY) {
        for (int i = start; i < end; ++i)
            d.modeA.radialAccel[i] = modeA.radialAccel + modeA.radialAccelVar * nextRandomM11(seed);
        for (int i = start; i < end; ++i)
            d.modeA.tangentialAccel[i] = modeA.tangentialAccel + modeA.tangentialAccelVar * nextRandomM11(seed);
        for (int i = start; i < end; ++i) {
            // Angle and speed are drawn in turn for each particle, unlike the attributes above. An
            // angle of 90 degrees with speed 100 gives a velocity of about (0, 100).
            const float a = (_angle + _angleVar * nextRandomM11(seed)) * kDegreesToRadians;
            const float s = modeA.speed + modeA.speedVar * nextRandomM11(seed);
            d.modeA.dirX[i] = std::cos(a) * s;
            d.modeA.dirY[i] = std::sin(a) * s;
            // Replaces the start spin drawn above. The sign is turned, so a particle flying along
            // (0, 100) gets a rotation of -90 degrees.
            if (modeA.rotationIsDir)
                d.rotation[i] = -particle_system::kRadiansToDegrees * std::atan2(d.modeA.dirY[i], d.modeA.dirX[i]);
        }
    } else {
        for (int i = start; i < end; ++i)
            d.modeB.radius[i] = modeB.startRadius + modeB.startRadiusVar * nextRandomM11(seed);
        for (int i = start; i < end; ++i)
            d.modeB.angle[i] = (_angle + _angleVar * nextRandomM11(seed)) * kDegreesToRadians;
        // Despite the array's name the value is stored in radians per second, as the step adds it
        // straight to an angle in radians.
        for (int i = start; i < end; ++i)
            d.modeB.degreesPerSecond[i] =
                (modeB.rotatePerSecond + modeB.rotatePerSecondVar * nextRandomM11(seed)) * kDegreesToRadians;
        if (modeB.endRadius == START_RADIUS_EQUAL_TO_END_RADIUS) {
            for (int i = start; i < end; ++i) d.modeB.deltaRadius[i] = 0.0f;
        } else {
            for (int i = start; i < end; ++i) {
                const float endRadius = modeB.endRadius + modeB.endRadiusVar * nextRandomM11(seed);
                // From radius 100 to 20 over 4 seconds is -20 per second.
                d.modeB.deltaRadius[i] = (endRadius - d.modeB.radius[i]) / d.timeToLive[i];
            }
        }
    }
}

// Ends emission only; update goes on ageing and moving the living particles until they die.
// Clearing the counter keeps a fraction of a particle from carrying over into a restart.
void ParticleSystem::stopSystem() {
    _isActive = false;
    _elapsed = _duration;
    _emitCounter = 0;
}

void ParticleSystem::resetSystem() {
    _isActive = true;
    _elapsed = 0;
    // The particles are only marked dead. The next update removes them, which also disables their
    // quads in a batch, and as it emits before removing, they still take up room during that
    // emission.
    for (int i = 0; i < _particleCount; ++i) _particleData.timeToLive[i] = 0.0f;
}

bool ParticleSystem::isFull() const { return _particleCount == _totalParticles; }

void ParticleSystem::setTotalParticles(int totalParticles) {
    if (totalParticles < 0) {
        log("ParticleSystem::setTotalParticles: %d is not a particle count", totalParticles);
        return;
    }
    _totalParticles = totalParticles;
}

void ParticleSystem::update(float dt) {
    ParticleData& d = _particleData;
    if (!d.isAllocated()) return;

    // The elapsed time advances only inside this block, so with an emission rate of 0 a finite
    // duration does not run out.
    if (_isActive && _emissionRate != 0.0f) {
        // Seconds per particle, despite the name. At 50 particles a second it is 0.02: a counter
        // of 0.05 gives 2.5 steps, 2 particles are emitted and 0.01 stays for the next update.
        const float rate = 1.0f / _emissionRate;
        const int limit = std::min(_totalParticles, _allocatedParticles);
        // A full system saves up no time, so it does not burst once room appears.
        if (_particleCount < limit) {
            _emitCounter += dt;
            if (_emitCounter < 0.0f) _emitCounter = 0.0f;
        }
        // Clamped in float: an endless step count (a rate that is infinite,
        // as a life of 0 gives) fills the room; one that is not a number
        // emits nothing. Neither reaches the integer conversion.
        const float room = static_cast<float>(std::max(0, limit - _particleCount));
        const float byCounter = _emitCounter / rate;
        float wanted = byCounter < room ? byCounter : room;
        if (std::isnan(byCounter) || !(wanted > 0.0f)) wanted = 0.0f;
        const int emitCount = saturatingCast<int>(wanted);
        addParticles(emitCount);
        // Paid even when addParticles returned early because emissions are paused, so no backlog
        // builds up for the moment they resume.
        _emitCounter -= rate * static_cast<float>(emitCount);
        if (!std::isfinite(_emitCounter)) _emitCounter = 0.0f;

        _elapsed = std::max(0.0f, _elapsed + dt);
        // Checked after emission, so a duration of 0 still emits during one update before it
        // stops.
        if (_duration != DURATION_INFINITY && _duration < _elapsed) stopSystem();
    }

    // Includes the particles born a moment ago, which therefore lose a full dt in their first
    // update.
    for (int i = 0; i < _particleCount; ++i) d.timeToLive[i] -= dt;

    // Fills each gap from the end, so particle order is not kept. With times {1, 0, 2, 0}, entry 1
    // is dead: the dead tail entry 3 is dropped, entry 2 is copied over entry 1, and two remain,
    // {1, 2}.
    for (int i = 0; i < _particleCount; ++i) {
        if (d.timeToLive[i] > 0.0f) continue;
        // Dead ones at the end go first, but never past particle i: the
        // entries before it are alive.
        while (_particleCount - 1 > i && d.timeToLive[_particleCount - 1] <= 0.0f) {
            --_particleCount;
            if (_batchNode) _batchNode->disableParticle(_atlasIndex + static_cast<int>(d.atlasIndex[_particleCount]));
        }
        const int last = _particleCount - 1;
        // The dead particle's quad slot goes to the entry that dies with the
        // swap; the survivor keeps its own slot and quad.
        const unsigned int deadSlot = d.atlasIndex[i];
        if (i != last) d.copyParticle(i, last);
        if (_batchNode) {
            _batchNode->disableParticle(_atlasIndex + static_cast<int>(deadSlot));
            // Keeps the slots a permutation without loss or duplicates. addParticles never writes
            // atlasIndex, so the next particle born at this entry takes over the freed slot.
            d.atlasIndex[last] = deadSlot;
        }
        --_particleCount;
        // After the removal this object may be destroyed, so the function must return without
        // touching another member.
        if (_particleCount == 0 && _isAutoRemoveOnFinish) {
            unscheduleUpdate();
            if (_parent) {
                // The parent may hold the last reference.
                retain();
                _parent->removeChild(this, true);
                release();
            }
            return;
        }
    }

    advanceParticles(dt);
    if (_visible && !_batchNode) postStep();
}

void ParticleSystem::advanceParticles(float dt) {
    // An empty visit: the quads are built afterwards in a separate pass.
    stepParticles(dt, [](int) {});
    updateParticleQuads();
}

// A full update with no time passing: dead particles are still removed and the quads rebuilt.
void ParticleSystem::updateWithNoTime() { update(0.0f); }

void ParticleSystem::setTexture(Texture2D* texture) {
    if (_texture == texture) return;
    // Retained before the old one is released, in case the old texture held the last reference to
    // the new one. Null is accepted and leaves the system without a texture.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(_texture);
    _texture = texture;
    adjustBlendFuncForTexture();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc) {
    if (_blendFunc == blendFunc) return;
    _blendFunc = blendFunc;
    adjustBlendFuncForTexture();
}

// Premultiplied blending stays only if the texture's alpha is premultiplied; otherwise it becomes
// the non-premultiplied kind, so getBlendFunc may differ from what was set. Without a texture the
// choice waits until setTexture calls this.
void ParticleSystem::adjustBlendFuncForTexture() {
    if (!_texture) return;
    _opacityModifyRGB = false;
    if (_blendFunc == BlendFunc::ALPHA_PREMULTIPLIED) {
        if (_texture->hasPremultipliedAlpha())
            _opacityModifyRGB = true;
        else
            _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

bool ParticleSystem::isBlendAdditive() const { return _blendFunc == BlendFunc::ADDITIVE; }

// Turning additive off picks the normal blend that suits the texture's alpha, or the premultiplied
// one when there is no texture.
void ParticleSystem::setBlendAdditive(bool additive) {
    if (additive)
        _blendFunc = BlendFunc::ADDITIVE;
    else if (_texture && !_texture->hasPremultipliedAlpha())
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    else
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
}

void ParticleSystem::setBatchNode(ParticleBatchNode* batchNode) {
    if (_batchNode == batchNode) return;
    _batchNode = batchNode;
    if (batchNode && _particleData.isAllocated()) {
        const int n = std::min(_totalParticles, _allocatedParticles);
        // Removals under an earlier batch may have shuffled the slots, so a new batch starts again
        // with slot i for entry i.
        for (int i = 0; i < n; ++i) _particleData.atlasIndex[i] = static_cast<unsigned int>(i);
    }
}

}  // namespace cairn
