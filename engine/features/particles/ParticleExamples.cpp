// The presets' parameters. Values a preset does not set (spins, end size
// variance, the radius-mode block, the position type) keep what a fresh
// system has.
#include "particles/ParticleExamples.h"

#include <new>

#include "director/Director.h"
#include "particles/ccFirePngData.h"
#include "image/Image.h"
#include "renderer/TextureCache.h"

namespace cairn {

// One reason text shared by the eleven effect classes registered below.
static const char* const kParticleExamplesDrawnRect =
    "a particle system: its particles fly with every update, where no stamp is left";
CAIRN_DRAWN_RECT_UNKNOWN(ParticleFire, kParticleExamplesDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(ParticleFireworks, kParticleExamplesDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(ParticleSun, kParticleExamplesDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(ParticleGalaxy, kParticleExamplesDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(ParticleFlower, kParticleExamplesDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(ParticleMeteor, kParticleExamplesDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(ParticleSpiral, kParticleExamplesDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(ParticleExplosion, kParticleExamplesDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(ParticleSmoke, kParticleExamplesDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(ParticleSnow, kParticleExamplesDrawnRect);
CAIRN_DRAWN_RECT_UNKNOWN(ParticleRain, kParticleExamplesDrawnRect);

namespace particle_examples {

// The lookup and the insertion in getDefaultParticleTexture must use this same key, or the image
// would be decoded on every call.
constexpr const char* kFireTextureKey = "/__firePngData";

// A point as a share of the window plus points: (ofWidth * w + plusX, ofHeight * h + plusY).
struct WindowPoint {
    // On a 480 x 320 window, kFire's position {0.5, 0, 0, 60} gives (240, 60), and its variance
    // {0, 40, 0, 20} gives (40, 20) whatever the window size.
    float ofWidth, plusX, ofHeight, plusY;
    Vec2 in(const Size& win) const { return Vec2(win.width * ofWidth + plusX, win.height * ofHeight + plusY); }
};

struct Rgba {
    float r, g, b, a;
    Color4F color() const { return Color4F(r, g, b, a); }
};

// Every preset is a gravity-mode system with its end size equal to its
// start size.
struct PresetParameters {
    float duration;  // -1: emits for ever
    Vec2 gravity;
    float speed, speedVar, radialAccel, radialAccelVar;
    // When false, the two tangential values are ignored and the system keeps its own; an explicit
    // zero, as in kMeteor, needs true.
    bool setsTangential;
    float tangentialAccel, tangentialAccelVar;
    float angle, angleVar;
    WindowPoint position;
    // False only for kFireworks, whose zeros in posVar are therefore placeholders that are not
    // applied.
    bool setsPosVar;
    WindowPoint posVar;
    float life, lifeVar, startSize, startSizeVar;
    // The rate is total particles / rateDivisor, or fixedRate when the divisor is 0.
    float rateDivisor, fixedRate;
    Rgba startColor, startColorVar, endColor, endColorVar;
    bool additive;
    // Additive set before the texture as well, so the texture leaves the blend alone.
    bool additiveBeforeTexture;
};

// Columns: duration, gravity, speed (var), radial accel (var), tangential
// (set, accel, var), angle (var), position, posVar (set, value), life (var),
// start size (var), rate divisor, fixed rate, colours, additive (first).
// clang-format off
const PresetParameters kFire = {
    -1.0f, {0, 0}, 60.0f, 20.0f, 0.0f, 0.0f, false, 0, 0, 90.0f, 10.0f,
    {0.5f, 0, 0, 60}, true, {0, 40, 0, 20}, 3.0f, 0.25f, 54.0f, 10.0f, 3.0f, 0,
    {0.76f, 0.25f, 0.12f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, true, false};
const PresetParameters kFireworks = {
    -1.0f, {0, -90}, 180.0f, 50.0f, 0.0f, 0.0f, false, 0, 0, 90.0f, 20.0f,
    {0.5f, 0, 0.5f, 0}, false, {0, 0, 0, 0}, 3.5f, 1.0f, 8.0f, 2.0f, 3.5f, 0,
    {0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.1f}, {0.1f, 0.1f, 0.1f, 0.2f}, {0.1f, 0.1f, 0.1f, 0.2f}, false, false};
// The one preset with additiveBeforeTexture set. An angle variance of 360 sends particles in every
// direction.
const PresetParameters kSun = {
    -1.0f, {0, 0}, 20.0f, 5.0f, 0.0f, 0.0f, false, 0, 0, 90.0f, 360.0f,
    {0.5f, 0, 0.5f, 0}, true, {0, 0, 0, 0}, 1.0f, 0.5f, 30.0f, 10.0f, 1, 0,
    {0.76f, 0.25f, 0.12f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, true, true};
// The divisor equals the mean life, as in most of these tables, so births balance deaths near the
// full count: 200 / 4 is 50 per second, and 50 per second living 4 seconds is 200 alive.
const PresetParameters kGalaxy = {
    -1.0f, {0, 0}, 60.0f, 10.0f, -80.0f, 0.0f, true, 80.0f, 0.0f, 90.0f, 360.0f,
    {0.5f, 0, 0.5f, 0}, true, {0, 0, 0, 0}, 4.0f, 1.0f, 37.0f, 10.0f, 4.0f, 0,
    {0.12f, 0.25f, 0.76f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, true, false};
const PresetParameters kFlower = {
    -1.0f, {0, 0}, 80.0f, 10.0f, -60.0f, 0.0f, true, 15.0f, 0.0f, 90.0f, 360.0f,
    {0.5f, 0, 0.5f, 0}, true, {0, 0, 0, 0}, 4.0f, 1.0f, 30.0f, 10.0f, 4.0f, 0,
    {0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, true, false};
const PresetParameters kMeteor = {
    -1.0f, {-200, 200}, 15.0f, 5.0f, 0.0f, 0.0f, true, 0.0f, 0.0f, 90.0f, 360.0f,
    {0.5f, 0, 0.5f, 0}, true, {0, 0, 0, 0}, 2.0f, 1.0f, 60.0f, 10.0f, 2.0f, 0,
    {0.2f, 0.4f, 0.7f, 1.0f}, {0.0f, 0.0f, 0.2f, 0.1f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, true, false};
// Speed, accelerations, angle, life, size and position all have zero variance, so the particles
// set out alike and differ in colour.
const PresetParameters kSpiral = {
    -1.0f, {0, 0}, 150.0f, 0.0f, -380.0f, 0.0f, true, 45.0f, 0.0f, 90.0f, 0.0f,
    {0.5f, 0, 0.5f, 0}, true, {0, 0, 0, 0}, 12.0f, 0.0f, 20.0f, 0.0f, 12.0f, 0,
    {0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.0f}, false, false};
// The divisor matches the duration instead of the life: 700 / 0.1 is 7000 per second, which over
// 0.1 seconds releases the whole count in one burst.
const PresetParameters kExplosion = {
    0.1f, {0, 0}, 70.0f, 40.0f, 0.0f, 0.0f, true, 0.0f, 0.0f, 90.0f, 360.0f,
    {0.5f, 0, 0.5f, 0}, true, {0, 0, 0, 0}, 5.0f, 2.0f, 15.0f, 10.0f, 0.1f, 0,
    {0.7f, 0.1f, 0.2f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.0f}, false, false};
const PresetParameters kSmoke = {
    -1.0f, {0, 0}, 25.0f, 10.0f, 0.0f, 0.0f, false, 0, 0, 90.0f, 5.0f,
    {0.5f, 0, 0, 0}, true, {0, 20, 0, 0}, 4.0f, 1.0f, 60.0f, 10.0f, 4.0f, 0,
    {0.8f, 0.8f, 0.8f, 1.0f}, {0.02f, 0.02f, 0.02f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, false, false};
// The divisor 0 selects the fixed rate of 10 per second, whatever the count. Particles start 10
// points above the top edge, and the variance of half the width spreads them across the whole
// window.
const PresetParameters kSnow = {
    -1.0f, {0, -1}, 5.0f, 1.0f, 0.0f, 1.0f, true, 0.0f, 1.0f, -90.0f, 5.0f,
    {0.5f, 0, 1, 10}, true, {0.5f, 0, 0, 0}, 45.0f, 15.0f, 10.0f, 5.0f, 0, 10.0f,
    {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, false, false};
// Also a fixed rate: 20 per second with a life of 4.5 seconds keeps about 90 particles alive, far
// below the default count of 1000.
const PresetParameters kRain = {
    -1.0f, {10, -10}, 130.0f, 30.0f, 0.0f, 1.0f, true, 0.0f, 1.0f, -90.0f, 5.0f,
    {0.5f, 0, 1, 0}, true, {0.5f, 0, 0, 0}, 4.5f, 0.0f, 4.0f, 2.0f, 0, 20.0f,
    {0.7f, 0.8f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.7f, 0.8f, 1.0f, 0.5f}, {0.0f, 0.0f, 0.0f, 0.0f}, false, false};
// clang-format on

bool applyPreset(ParticleSystemQuad* system, const PresetParameters& p) {
    if (p.additiveBeforeTexture) system->setBlendAdditive(true);
    const Size& winSize = Director::getInstance()->getWinSize();
    const auto total = static_cast<float>(system->getTotalParticles());
    system->setDuration(p.duration);
    system->setEmitterMode(ParticleSystem::Mode::GRAVITY);
    system->setGravity(p.gravity);
    system->setSpeed(p.speed);
    system->setSpeedVar(p.speedVar);
    system->setRadialAccel(p.radialAccel);
    system->setRadialAccelVar(p.radialAccelVar);
    if (p.setsTangential) {
        system->setTangentialAccel(p.tangentialAccel);
        system->setTangentialAccelVar(p.tangentialAccelVar);
    }
    system->setAngle(p.angle);
    system->setAngleVar(p.angleVar);
    const Vec2 position = p.position.in(winSize);
    system->setPosition(position.x, position.y);
    if (p.setsPosVar) system->setPosVar(p.posVar.in(winSize));
    system->setLife(p.life);
    system->setLifeVar(p.lifeVar);
    system->setStartSize(p.startSize);
    system->setStartSizeVar(p.startSizeVar);
    // A marker value, not a size: it makes particles keep the size they started with.
    system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    // The test for 0 also guards the division.
    system->setEmissionRate(p.rateDivisor != 0 ? total / p.rateDivisor : p.fixedRate);
    system->setStartColor(p.startColor.color());
    system->setStartColorVar(p.startColorVar.color());
    system->setEndColor(p.endColor.color());
    system->setEndColorVar(p.endColorVar.color());
    if (Texture2D* texture = getDefaultParticleTexture()) system->setTexture(texture);
    // Set after the texture, so the table has the last word on blending whatever setTexture chose.
    system->setBlendAdditive(p.additive);
    return true;
}

// Null when allocation or initialisation fails; deleting a null preset is harmless. A successful
// preset is autoreleased, so the caller must retain it or add it to a parent.
template <class T>
T* createPreset(int count) {
    auto* preset = new (std::nothrow) T();
    if (preset && preset->initWithTotalParticles(count)) {
        preset->autorelease();
        return preset;
    }
    delete preset;
    return nullptr;
}

}  // namespace particle_examples

// The caller gets a borrowed pointer and must retain the texture to outlast the cache's hold on
// it. If the cache drops the entry, the next call decodes the image again.
Texture2D* getDefaultParticleTexture() {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (Texture2D* texture = cache->getTextureForKey(particle_examples::kFireTextureKey)) return texture;
    Texture2D* texture = nullptr;
    auto* image = new Image();
    if (image->initWithImageData(cc_fire_png, cc_fire_png_len()))
        texture = cache->addImage(image, particle_examples::kFireTextureKey);
    // Gives up the reference from new, on the failure path too.
    image->release();
    return texture;
}

// Defines the three members of one effect. NAME is pasted into both the class and its table, so
// Fire needs ParticleFire and kFire. The base initialisation must come first, because applyPreset
// reads the particle total, and a failure there skips the preset.
#define CAIRN_PARTICLE_PRESET(NAME)                                                   \
    Particle##NAME* Particle##NAME::create() {                                        \
        return particle_examples::createPreset<Particle##NAME>(kDefaultCount);        \
    }                                                                                 \
    Particle##NAME* Particle##NAME::createWithTotalParticles(int numberOfParticles) { \
        return particle_examples::createPreset<Particle##NAME>(numberOfParticles);    \
    }                                                                                 \
    bool Particle##NAME::initWithTotalParticles(int numberOfParticles) {              \
        return ParticleSystemQuad::initWithTotalParticles(numberOfParticles) &&       \
               particle_examples::applyPreset(this, particle_examples::k##NAME);      \
    }

// A further effect needs a class in the header, a table above and a line here, all with the same
// name.
CAIRN_PARTICLE_PRESET(Fire)
CAIRN_PARTICLE_PRESET(Fireworks)
CAIRN_PARTICLE_PRESET(Sun)
CAIRN_PARTICLE_PRESET(Galaxy)
CAIRN_PARTICLE_PRESET(Flower)
CAIRN_PARTICLE_PRESET(Meteor)
CAIRN_PARTICLE_PRESET(Spiral)
CAIRN_PARTICLE_PRESET(Explosion)
CAIRN_PARTICLE_PRESET(Smoke)
CAIRN_PARTICLE_PRESET(Snow)
CAIRN_PARTICLE_PRESET(Rain)

#undef CAIRN_PARTICLE_PRESET

}  // namespace cairn
