// The presets' parameters. Values a preset does not set (spins, end size
// variance, the radius-mode block, the position type) keep what a fresh
// system has.
#include "particles/ParticleExamples.h"

#include "core/Director.h"
#include "particles/ccFirePngData.h"
#include "platform/Image.h"
#include "renderer/TextureCache.h"

namespace cairn {

namespace particle_examples {

// The texture cache key under which the built-in particle image is stored and looked up.
constexpr const char* kFireTextureKey = "/__firePngData";

// Builds a preset of type T. It is autoreleased only once its init has succeeded, so a failed one
// is in no pool and can be deleted directly, and the caller gets null.
template <class T>
T* createPreset(int count) {
    auto* preset = new T();
    if (preset->initWithTotalParticles(count)) {
        preset->autorelease();
        return preset;
    }
    delete preset;
    return nullptr;
}

}  // namespace particle_examples

// Decodes the embedded image on the first call and finds it by key in the cache afterwards, so the
// presets share one texture as long as it stays cached. Returns null if the image cannot be
// decoded. Nothing is cached in that case, so the next call tries again.
Texture2D* getDefaultParticleTexture() {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (Texture2D* texture = cache->getTextureForKey(particle_examples::kFireTextureKey)) return texture;
    Texture2D* texture = nullptr;
    auto* image = new Image();
    if (image->initWithImageData(cc_fire_png, cc_fire_png_len()))
        texture = cache->addImage(image, particle_examples::kFireTextureKey);
    // Drops the reference that new gave, whether or not the decoding worked.
    image->release();
    return texture;
}

ParticleFire* ParticleFire::create() { return particle_examples::createPreset<ParticleFire>(kDefaultCount); }

ParticleFire* ParticleFire::createWithTotalParticles(int numberOfParticles) {
    return particle_examples::createPreset<ParticleFire>(numberOfParticles);
}

// An endless flame near the bottom centre that rises without gravity. The base init must succeed
// before anything else, as _totalParticles is read right after it and the values below replace the
// base's own.
bool ParticleFire::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    const Size& winSize = Director::getInstance()->getWinSize();
    const auto total = static_cast<float>(_totalParticles);
    _duration = -1.0f;
    setEmitterMode(Mode::GRAVITY);
    setGravity(Vec2(0, 0));
    setSpeed(60.0f);
    setSpeedVar(20.0f);
    setRadialAccel(0.0f);
    setRadialAccelVar(0.0f);
    // Angles are in degrees, with 90 pointing up, so the flame leaves within a narrow cone.
    _angle = 90.0f;
    _angleVar = 10.0f;
    // The window size is read once here, so the emitter does not follow a later change of size.
    setPosition(winSize.width / 2, 60);
    _posVar = Vec2(40, 20);
    _life = 3.0f;
    _lifeVar = 0.25f;
    _startSize = 54.0f;
    _startSizeVar = 10.0f;
    _endSize = START_SIZE_EQUAL_TO_END_SIZE;
    // Count divided by life keeps the system about full: 300 particles living 3 seconds are
    // emitted at 100 per second, and 100 * 3 is 300 again. Change the life and this divisor
    // together.
    _emissionRate = total / 3.0f;
    _startColor = Color4F(0.76f, 0.25f, 0.12f, 1.0f);
    _startColorVar = Color4F(0.0f, 0.0f, 0.0f, 0.0f);
    // Under additive blending black adds no light, so the particles fade out although their alpha
    // stays 1.
    _endColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    _endColorVar = Color4F(0.0f, 0.0f, 0.0f, 0.0f);
    // A missing texture is not an error; the preset still initializes without one.
    if (Texture2D* texture = getDefaultParticleTexture()) setTexture(texture);
    // Comes after the texture, so that this choice of blend is the one that stands.
    setBlendAdditive(true);
    return true;
}

ParticleFireworks* ParticleFireworks::create() {
    return particle_examples::createPreset<ParticleFireworks>(kDefaultCount);
}

ParticleFireworks* ParticleFireworks::createWithTotalParticles(int numberOfParticles) {
    return particle_examples::createPreset<ParticleFireworks>(numberOfParticles);
}

// An endless fountain of small sparks from the centre of the window. Position variance and
// tangential acceleration are not set here and keep what a fresh system has.
bool ParticleFireworks::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    const Size& winSize = Director::getInstance()->getWinSize();
    const auto total = static_cast<float>(_totalParticles);
    _duration = -1.0f;
    setEmitterMode(Mode::GRAVITY);
    // Gravity pulls against the upward launch. A spark shot straight up at 180 slows by 90 each
    // second, so it peaks after 2 seconds, 180 units up, and falls for the rest of its 3.5 second
    // life.
    setGravity(Vec2(0, -90));
    setSpeed(180.0f);
    setSpeedVar(50.0f);
    setRadialAccel(0.0f);
    setRadialAccelVar(0.0f);
    _angle = 90.0f;
    _angleVar = 20.0f;
    setPosition(winSize.width / 2, winSize.height / 2);
    _life = 3.5f;
    _lifeVar = 1.0f;
    _startSize = 8.0f;
    _startSizeVar = 2.0f;
    _endSize = START_SIZE_EQUAL_TO_END_SIZE;
    // The divisor is the base life, so 350 particles would be emitted at 100 per second.
    _emissionRate = total / 3.5f;
    _startColor = Color4F(0.5f, 0.5f, 0.5f, 1.0f);
    // A variance of 0.5 around 0.5 lets each colour channel take any value from 0 to 1, which
    // gives sparks of mixed colours.
    _startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.1f);
    _endColor = Color4F(0.1f, 0.1f, 0.1f, 0.2f);
    _endColorVar = Color4F(0.1f, 0.1f, 0.1f, 0.2f);
    if (Texture2D* texture = getDefaultParticleTexture()) setTexture(texture);
    setBlendAdditive(false);
    return true;
}

ParticleSun* ParticleSun::create() { return particle_examples::createPreset<ParticleSun>(kDefaultCount); }

ParticleSun* ParticleSun::createWithTotalParticles(int numberOfParticles) {
    return particle_examples::createPreset<ParticleSun>(numberOfParticles);
}

// A glow that stays close to the centre: at speed 20 and a life of 1 second a particle travels
// about 20 units. The large particles overlap there, and additive blending makes the middle the
// brightest part.
bool ParticleSun::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    // Additive before anything else: the texture then leaves the blend alone.
    setBlendAdditive(true);
    const Size& winSize = Director::getInstance()->getWinSize();
    const auto total = static_cast<float>(_totalParticles);
    _duration = -1.0f;
    setEmitterMode(Mode::GRAVITY);
    setGravity(Vec2(0, 0));
    setSpeed(20.0f);
    setSpeedVar(5.0f);
    setRadialAccel(0.0f);
    setRadialAccelVar(0.0f);
    _angle = 90.0f;
    // The variance covers the full circle, so the base angle of 90 has no visible effect.
    _angleVar = 360.0f;
    setPosition(winSize.width / 2, winSize.height / 2);
    _posVar = Vec2(0, 0);
    _life = 1.0f;
    _lifeVar = 0.5f;
    _startSize = 30.0f;
    _startSizeVar = 10.0f;
    _endSize = START_SIZE_EQUAL_TO_END_SIZE;
    // The base life is 1 second, so the rate is the particle count itself.
    _emissionRate = static_cast<float>(total);
    _startColor = Color4F(0.76f, 0.25f, 0.12f, 1.0f);
    _startColorVar = Color4F(0.0f, 0.0f, 0.0f, 0.0f);
    _endColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    _endColorVar = Color4F(0.0f, 0.0f, 0.0f, 0.0f);
    if (Texture2D* texture = getDefaultParticleTexture()) setTexture(texture);
    setBlendAdditive(true);
    return true;
}

ParticleGalaxy* ParticleGalaxy::create() { return particle_examples::createPreset<ParticleGalaxy>(kDefaultCount); }

ParticleGalaxy* ParticleGalaxy::createWithTotalParticles(int numberOfParticles) {
    return particle_examples::createPreset<ParticleGalaxy>(numberOfParticles);
}

// Particles leave the centre in all directions and are bent into a turning disc by the two
// accelerations below.
bool ParticleGalaxy::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    const Size& winSize = Director::getInstance()->getWinSize();
    const auto total = static_cast<float>(_totalParticles);
    _duration = -1.0f;
    setEmitterMode(Mode::GRAVITY);
    setGravity(Vec2(0, 0));
    setSpeed(60.0f);
    setSpeedVar(10.0f);
    // Negative radial acceleration pulls back towards the emitter, while the tangential one pushes
    // sideways. An outward speed of 60 is used up by a pull of 80 in under a second, so the
    // particles curl round instead of flying off.
    setRadialAccel(-80.0f);
    setRadialAccelVar(0.0f);
    setTangentialAccel(80.0f);
    setTangentialAccelVar(0.0f);
    _angle = 90.0f;
    _angleVar = 360.0f;
    setPosition(winSize.width / 2, winSize.height / 2);
    _posVar = Vec2(0, 0);
    _life = 4.0f;
    _lifeVar = 1.0f;
    _startSize = 37.0f;
    _startSizeVar = 10.0f;
    _endSize = START_SIZE_EQUAL_TO_END_SIZE;
    // Matches the base life of 4 seconds, so emission and expiry balance near the full count.
    _emissionRate = total / 4.0f;
    _startColor = Color4F(0.12f, 0.25f, 0.76f, 1.0f);
    _startColorVar = Color4F(0.0f, 0.0f, 0.0f, 0.0f);
    _endColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    _endColorVar = Color4F(0.0f, 0.0f, 0.0f, 0.0f);
    if (Texture2D* texture = getDefaultParticleTexture()) setTexture(texture);
    setBlendAdditive(true);
    return true;
}

ParticleFlower* ParticleFlower::create() { return particle_examples::createPreset<ParticleFlower>(kDefaultCount); }

ParticleFlower* ParticleFlower::createWithTotalParticles(int numberOfParticles) {
    return particle_examples::createPreset<ParticleFlower>(numberOfParticles);
}

// Built like the galaxy, but with a faster launch, a weaker inward pull and much less sideways
// push, so the particles reach further out and turn less.
bool ParticleFlower::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    const Size& winSize = Director::getInstance()->getWinSize();
    const auto total = static_cast<float>(_totalParticles);
    _duration = -1.0f;
    setEmitterMode(Mode::GRAVITY);
    setGravity(Vec2(0, 0));
    setSpeed(80.0f);
    setSpeedVar(10.0f);
    // The pull takes 60 off an outward speed of 80 each second, so a particle turns back after
    // roughly 1.3 seconds, well within its 4 second life.
    setRadialAccel(-60.0f);
    setRadialAccelVar(0.0f);
    setTangentialAccel(15.0f);
    setTangentialAccelVar(0.0f);
    _angle = 90.0f;
    _angleVar = 360.0f;
    setPosition(winSize.width / 2, winSize.height / 2);
    _posVar = Vec2(0, 0);
    _life = 4.0f;
    _lifeVar = 1.0f;
    _startSize = 30.0f;
    _startSizeVar = 10.0f;
    _endSize = START_SIZE_EQUAL_TO_END_SIZE;
    _emissionRate = total / 4.0f;
    _startColor = Color4F(0.5f, 0.5f, 0.5f, 1.0f);
    // Here alpha varies along with the colour, so some particles start out nearly transparent.
    _startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.5f);
    _endColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    _endColorVar = Color4F(0.0f, 0.0f, 0.0f, 0.0f);
    if (Texture2D* texture = getDefaultParticleTexture()) setTexture(texture);
    setBlendAdditive(true);
    return true;
}

ParticleMeteor* ParticleMeteor::create() { return particle_examples::createPreset<ParticleMeteor>(kDefaultCount); }

ParticleMeteor* ParticleMeteor::createWithTotalParticles(int numberOfParticles) {
    return particle_examples::createPreset<ParticleMeteor>(numberOfParticles);
}

// A bright head at the centre with a tail drawn out to the upper left. The head is where the
// particles are born; the emitter itself does not move.
bool ParticleMeteor::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    const Size& winSize = Director::getInstance()->getWinSize();
    const auto total = static_cast<float>(_totalParticles);
    _duration = -1.0f;
    setEmitterMode(Mode::GRAVITY);
    // Gravity makes the tail. The launch speed is only about 15 in any direction, while gravity
    // adds 200 a second on each axis, so the particles soon all stream the same way.
    setGravity(Vec2(-200, 200));
    setSpeed(15.0f);
    setSpeedVar(5.0f);
    setRadialAccel(0.0f);
    setRadialAccelVar(0.0f);
    setTangentialAccel(0.0f);
    setTangentialAccelVar(0.0f);
    _angle = 90.0f;
    _angleVar = 360.0f;
    setPosition(winSize.width / 2, winSize.height / 2);
    _posVar = Vec2(0, 0);
    _life = 2.0f;
    _lifeVar = 1.0f;
    _startSize = 60.0f;
    _startSizeVar = 10.0f;
    _endSize = START_SIZE_EQUAL_TO_END_SIZE;
    // The base life is 2 seconds, so half the count is emitted each second.
    _emissionRate = total / 2.0f;
    _startColor = Color4F(0.2f, 0.4f, 0.7f, 1.0f);
    // Only blue and alpha vary, which keeps the tail in shades of blue.
    _startColorVar = Color4F(0.0f, 0.0f, 0.2f, 0.1f);
    _endColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    _endColorVar = Color4F(0.0f, 0.0f, 0.0f, 0.0f);
    if (Texture2D* texture = getDefaultParticleTexture()) setTexture(texture);
    setBlendAdditive(true);
    return true;
}

ParticleSpiral* ParticleSpiral::create() { return particle_examples::createPreset<ParticleSpiral>(kDefaultCount); }

ParticleSpiral* ParticleSpiral::createWithTotalParticles(int numberOfParticles) {
    return particle_examples::createPreset<ParticleSpiral>(numberOfParticles);
}

// A single winding line of particles. Speed, angle, life, size, position and both accelerations
// have zero variance, so each particle follows the same path and only the colours differ. Any
// variance added to the motion would blur the line.
bool ParticleSpiral::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    const Size& winSize = Director::getInstance()->getWinSize();
    const auto total = static_cast<float>(_totalParticles);
    _duration = -1.0f;
    setEmitterMode(Mode::GRAVITY);
    setGravity(Vec2(0, 0));
    setSpeed(150.0f);
    setSpeedVar(0.0f);
    // The strong inward pull stops a launch speed of 150 in about 0.4 seconds, and the small
    // tangential push turns the path a little at each pass.
    setRadialAccel(-380.0f);
    setRadialAccelVar(0.0f);
    setTangentialAccel(45.0f);
    setTangentialAccelVar(0.0f);
    _angle = 90.0f;
    _angleVar = 0.0f;
    setPosition(winSize.width / 2, winSize.height / 2);
    _posVar = Vec2(0, 0);
    _life = 12.0f;
    _lifeVar = 0.0f;
    _startSize = 20.0f;
    _startSizeVar = 0.0f;
    _endSize = START_SIZE_EQUAL_TO_END_SIZE;
    // With no life variance the balance is exact: 240 particles at 12 seconds each give 20 per
    // second.
    _emissionRate = total / 12.0f;
    _startColor = Color4F(0.5f, 0.5f, 0.5f, 1.0f);
    _startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    _endColor = Color4F(0.5f, 0.5f, 0.5f, 1.0f);
    // The start and end colours have the same base and variance, so a particle drifts between two
    // random colours at full alpha.
    _endColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    if (Texture2D* texture = getDefaultParticleTexture()) setTexture(texture);
    setBlendAdditive(false);
    return true;
}

ParticleExplosion* ParticleExplosion::create() {
    return particle_examples::createPreset<ParticleExplosion>(kDefaultCount);
}

ParticleExplosion* ParticleExplosion::createWithTotalParticles(int numberOfParticles) {
    return particle_examples::createPreset<ParticleExplosion>(numberOfParticles);
}

// A single burst: emission stops after a tenth of a second, and the particles then live on for
// about 5 seconds. Unlike the other presets it has an end, where they use a duration of -1 to emit
// without limit.
bool ParticleExplosion::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    const Size& winSize = Director::getInstance()->getWinSize();
    const auto total = static_cast<float>(_totalParticles);
    _duration = 0.1f;
    setEmitterMode(Mode::GRAVITY);
    setGravity(Vec2(0, 0));
    setSpeed(70.0f);
    setSpeedVar(40.0f);
    setRadialAccel(0.0f);
    setRadialAccelVar(0.0f);
    setTangentialAccel(0.0f);
    setTangentialAccelVar(0.0f);
    _angle = 90.0f;
    _angleVar = 360.0f;
    setPosition(winSize.width / 2, winSize.height / 2);
    _posVar = Vec2(0, 0);
    _life = 5.0f;
    _lifeVar = 2.0f;
    _startSize = 15.0f;
    _startSizeVar = 10.0f;
    _endSize = START_SIZE_EQUAL_TO_END_SIZE;
    // Divided by the duration and not by the life, so that the whole count comes out within the
    // burst: 100 particles over 0.1 seconds is a rate of 1000. _duration must be set before this
    // line.
    _emissionRate = total / _duration;
    _startColor = Color4F(0.7f, 0.1f, 0.2f, 1.0f);
    _startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    // The end alpha is 0 with no alpha variance, so the fragments fade out fully; without additive
    // blending, dark colours alone would not hide them.
    _endColor = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    _endColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    if (Texture2D* texture = getDefaultParticleTexture()) setTexture(texture);
    setBlendAdditive(false);
    return true;
}

ParticleSmoke* ParticleSmoke::create() { return particle_examples::createPreset<ParticleSmoke>(kDefaultCount); }

ParticleSmoke* ParticleSmoke::createWithTotalParticles(int numberOfParticles) {
    return particle_examples::createPreset<ParticleSmoke>(numberOfParticles);
}

// A slow, narrow column rising from the bottom edge. At speed 25 over 4 seconds a particle climbs
// about 100 units.
bool ParticleSmoke::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    const Size& winSize = Director::getInstance()->getWinSize();
    const auto total = static_cast<float>(_totalParticles);
    _duration = -1.0f;
    setEmitterMode(Mode::GRAVITY);
    setGravity(Vec2(0, 0));
    setSpeed(25.0f);
    setSpeedVar(10.0f);
    setRadialAccel(0.0f);
    setRadialAccelVar(0.0f);
    _angle = 90.0f;
    _angleVar = 5.0f;
    setPosition(winSize.width / 2, 0);
    // Spreads the births 20 units to either side along the bottom edge and not in height.
    _posVar = Vec2(20, 0);
    _life = 4.0f;
    _lifeVar = 1.0f;
    _startSize = 60.0f;
    _startSizeVar = 10.0f;
    _endSize = START_SIZE_EQUAL_TO_END_SIZE;
    _emissionRate = total / 4.0f;
    _startColor = Color4F(0.8f, 0.8f, 0.8f, 1.0f);
    _startColorVar = Color4F(0.02f, 0.02f, 0.02f, 0.0f);
    // The smoke darkens from light grey to black with alpha kept at 1. As the blend is not
    // additive, black is drawn as black here, unlike in the fire.
    _endColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    _endColorVar = Color4F(0.0f, 0.0f, 0.0f, 0.0f);
    if (Texture2D* texture = getDefaultParticleTexture()) setTexture(texture);
    setBlendAdditive(false);
    return true;
}

ParticleSnow* ParticleSnow::create() { return particle_examples::createPreset<ParticleSnow>(kDefaultCount); }

ParticleSnow* ParticleSnow::createWithTotalParticles(int numberOfParticles) {
    return particle_examples::createPreset<ParticleSnow>(numberOfParticles);
}

// Slow flakes falling across the whole width of the window. The emission rate is fixed here and
// does not follow the particle count.
bool ParticleSnow::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    const Size& winSize = Director::getInstance()->getWinSize();
    _duration = -1.0f;
    setEmitterMode(Mode::GRAVITY);
    // Weak but decisive over a long life: in 45 seconds it adds about 1012 units of fall (half of
    // 45 squared), against 225 from the launch speed of 5.
    setGravity(Vec2(0, -1));
    setSpeed(5.0f);
    setSpeedVar(1.0f);
    setRadialAccel(0.0f);
    setRadialAccelVar(1.0f);
    setTangentialAccel(0.0f);
    setTangentialAccelVar(1.0f);
    // -90 points down, and the small variance lets the flakes drift apart.
    _angle = -90.0f;
    _angleVar = 5.0f;
    // Ten units above the top edge, so flakes are born out of sight. Half the width as variance
    // covers it all: at a width of 800, x runs from 0 to 800.
    setPosition(winSize.width / 2, winSize.height + 10);
    _posVar = Vec2(winSize.width / 2, 0);
    _life = 45.0f;
    _lifeVar = 15.0f;
    _startSize = 10.0f;
    _startSizeVar = 5.0f;
    _endSize = START_SIZE_EQUAL_TO_END_SIZE;
    // 10 per second with a 45 second life would hold about 450 flakes at once. With a smaller
    // count, the count is what limits the snow.
    _emissionRate = 10.0f;
    _startColor = Color4F(1.0f, 1.0f, 1.0f, 1.0f);
    _startColorVar = Color4F(0.0f, 0.0f, 0.0f, 0.0f);
    // White throughout, with only the alpha going to 0, so old flakes fade away instead of
    // vanishing.
    _endColor = Color4F(1.0f, 1.0f, 1.0f, 0.0f);
    _endColorVar = Color4F(0.0f, 0.0f, 0.0f, 0.0f);
    if (Texture2D* texture = getDefaultParticleTexture()) setTexture(texture);
    setBlendAdditive(false);
    return true;
}

ParticleRain* ParticleRain::create() { return particle_examples::createPreset<ParticleRain>(kDefaultCount); }

ParticleRain* ParticleRain::createWithTotalParticles(int numberOfParticles) {
    return particle_examples::createPreset<ParticleRain>(numberOfParticles);
}

// Fast, small drops across the whole width, starting right at the top edge. As with the snow, the
// rate is fixed whatever the count.
bool ParticleRain::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles)) return false;
    const Size& winSize = Director::getInstance()->getWinSize();
    _duration = -1.0f;
    setEmitterMode(Mode::GRAVITY);
    // The sideways part slants the rain to the right: over 4.5 seconds it moves a drop about 101
    // units across and adds as much to the 585 that speed 130 gives downwards.
    setGravity(Vec2(10, -10));
    setSpeed(130.0f);
    setSpeedVar(30.0f);
    setRadialAccel(0.0f);
    setRadialAccelVar(1.0f);
    setTangentialAccel(0.0f);
    setTangentialAccelVar(1.0f);
    _angle = -90.0f;
    _angleVar = 5.0f;
    setPosition(winSize.width / 2, winSize.height);
    _posVar = Vec2(winSize.width / 2, 0);
    _life = 4.5f;
    _lifeVar = 0.0f;
    _startSize = 4.0f;
    _startSizeVar = 2.0f;
    _endSize = START_SIZE_EQUAL_TO_END_SIZE;
    // 20 per second at 4.5 seconds each is about 90 drops alive at once, so a count above that
    // does not make the rain denser.
    _emissionRate = 20.0f;
    _startColor = Color4F(0.7f, 0.8f, 1.0f, 1.0f);
    _startColorVar = Color4F(0.0f, 0.0f, 0.0f, 0.0f);
    _endColor = Color4F(0.7f, 0.8f, 1.0f, 0.5f);
    _endColorVar = Color4F(0.0f, 0.0f, 0.0f, 0.0f);
    if (Texture2D* texture = getDefaultParticleTexture()) setTexture(texture);
    setBlendAdditive(false);
    return true;
}

}  // namespace cairn
