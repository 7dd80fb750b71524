/*
 * Declares eleven effects of one shape that differ in their default count and in the parameters
 * applied when they are initialised. create() and init() both lead to the class's own
 * initWithTotalParticles with kDefaultCount, while createWithTotalParticles passes the caller's
 * count. The count is the number of particles the system may hold, and for all but snow and rain
 * it also scales the emission rate.
 */
#pragma once
// The eleven ready-made effects: quad systems whose initialisation sets
// fixed parameters (gravity mode, constant size) instead of reading a
// property list, all drawn with the built-in soft spot.
#include "particles/ParticleSystemQuad.h"

namespace cairn {

// The built-in spot from the texture cache ("/__firePngData"), decoded and
// cached on first use; null when it cannot be decoded.
Texture2D* getDefaultParticleTexture();

class ParticleFire : public ParticleSystemQuad {
public:
    // Emission is count / 3 per second: 250 gives about 83, and 500 would give about 167.
    static constexpr int kDefaultCount = 250;
    static ParticleFire* create();
    static ParticleFire* createWithTotalParticles(int numberOfParticles);
    // For an object made with new: it sets the same parameters as create() but leaves ownership
    // with the caller.
    bool init() override { return initWithTotalParticles(kDefaultCount); }
    // False when the base refuses the count; no preset value has been applied then.
    bool initWithTotalParticles(int numberOfParticles) override;
};

class ParticleFireworks : public ParticleSystemQuad {
public:
    // The largest default here. In an empty ParticleBatchNode of default capacity 500 it forces
    // the atlas to grow to 1500 quads.
    static constexpr int kDefaultCount = 1500;
    static ParticleFireworks* create();
    static ParticleFireworks* createWithTotalParticles(int numberOfParticles);
    bool init() override { return initWithTotalParticles(kDefaultCount); }
    bool initWithTotalParticles(int numberOfParticles) override;
};

class ParticleSun : public ParticleSystemQuad {
public:
    // With a divisor of 1 the rate equals the count, 350 per second.
    static constexpr int kDefaultCount = 350;
    static ParticleSun* create();
    static ParticleSun* createWithTotalParticles(int numberOfParticles);
    bool init() override { return initWithTotalParticles(kDefaultCount); }
    bool initWithTotalParticles(int numberOfParticles) override;
};

class ParticleGalaxy : public ParticleSystemQuad {
public:
    static constexpr int kDefaultCount = 200;
    static ParticleGalaxy* create();
    static ParticleGalaxy* createWithTotalParticles(int numberOfParticles);
    bool init() override { return initWithTotalParticles(kDefaultCount); }
    bool initWithTotalParticles(int numberOfParticles) override;
};

class ParticleFlower : public ParticleSystemQuad {
public:
    // Gives 250 / 4, or 62.5 particles per second.
    static constexpr int kDefaultCount = 250;
    static ParticleFlower* create();
    static ParticleFlower* createWithTotalParticles(int numberOfParticles);
    bool init() override { return initWithTotalParticles(kDefaultCount); }
    bool initWithTotalParticles(int numberOfParticles) override;
};

class ParticleMeteor : public ParticleSystemQuad {
public:
    // Gives 150 / 2, or 75 particles per second.
    static constexpr int kDefaultCount = 150;
    static ParticleMeteor* create();
    static ParticleMeteor* createWithTotalParticles(int numberOfParticles);
    bool init() override { return initWithTotalParticles(kDefaultCount); }
    bool initWithTotalParticles(int numberOfParticles) override;
};

class ParticleSpiral : public ParticleSystemQuad {
public:
    // Spread over a life of 12 seconds, this is only about 42 particles per second.
    static constexpr int kDefaultCount = 500;
    static ParticleSpiral* create();
    static ParticleSpiral* createWithTotalParticles(int numberOfParticles);
    bool init() override { return initWithTotalParticles(kDefaultCount); }
    bool initWithTotalParticles(int numberOfParticles) override;
};

class ParticleExplosion : public ParticleSystemQuad {
public:
    // All 700 are released within the first 0.1 seconds, after which emission ends; a larger count
    // makes a denser burst, not a longer one.
    static constexpr int kDefaultCount = 700;
    static ParticleExplosion* create();
    static ParticleExplosion* createWithTotalParticles(int numberOfParticles);
    bool init() override { return initWithTotalParticles(kDefaultCount); }
    bool initWithTotalParticles(int numberOfParticles) override;
};

class ParticleSmoke : public ParticleSystemQuad {
public:
    static constexpr int kDefaultCount = 200;
    static ParticleSmoke* create();
    static ParticleSmoke* createWithTotalParticles(int numberOfParticles);
    bool init() override { return initWithTotalParticles(kDefaultCount); }
    bool initWithTotalParticles(int numberOfParticles) override;
};

class ParticleSnow : public ParticleSystemQuad {
public:
    // A ceiling only: at 10 per second and a life of at most 60 seconds about 600 are alive, so
    // raising the count does not thicken the snow.
    static constexpr int kDefaultCount = 700;
    static ParticleSnow* create();
    static ParticleSnow* createWithTotalParticles(int numberOfParticles);
    bool init() override { return initWithTotalParticles(kDefaultCount); }
    bool initWithTotalParticles(int numberOfParticles) override;
};

class ParticleRain : public ParticleSystemQuad {
public:
    // The rate is fixed at 20 per second, so the count changes the space reserved and not the
    // density, unless it falls below the roughly 90 alive at once.
    static constexpr int kDefaultCount = 1000;
    static ParticleRain* create();
    static ParticleRain* createWithTotalParticles(int numberOfParticles);
    bool init() override { return initWithTotalParticles(kDefaultCount); }
    bool initWithTotalParticles(int numberOfParticles) override;
};

}  // namespace cairn
