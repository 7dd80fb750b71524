/*
 * Turns fractal noise into a push on particles, computed on demand rather than read from a stored
 * grid. Settings flow downwards: the script translator fills the affector, prepare hands them to
 * the force field, and that creates a calculation factory which sets up the noise generator. For a
 * particle, the world position is made relative to the box's minimum corner, scaled to 0 to 1 per
 * axis, and the noise is compared on both sides of that point. Until a factory has been created
 * the force is zero. Movement shifts only the corner, so it needs no regeneration.
 */
#include "particle3d/PUForceField.h"

#include <cmath>
#include <new>

#include "particle3d/PUAffectorTranslator.h"
#include "particle3d/PUParticleSystem3D.h"
#include "base/MathBase.h"

namespace cairn {

namespace {

// The reference permutation of improved gradient noise.
const int puForceFieldPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

constexpr double puForceFieldTwoPi = 6.283185307179586;

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1, with first and second derivatives of zero at both ends, so
// blended values join smoothly where two lattice cells meet. Callers pass the offset inside a
// cell.
double puForceFieldFade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

double puForceFieldLerp(double t, double a, double b) { return a + t * (b - a); }

// Picks a gradient direction from the low four bits of the hash and returns its dot product with
// the offset from a corner. For example, hash 13 has u = y and v = z; bit 0 negates u and bit 1 is
// clear, giving z - y.
double puForceFieldGrad(int hash, double x, double y, double z) {
    const int h = hash & 15;
    const double u = h < 8 ? x : y;
    const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

// The lattice cell of a finite coordinate, 0 to 255. The floor is reduced
// while still a double: converting a huge floor to int first is undefined.
int puForceFieldCell(double floored) {
    // The mask also wraps negative cells the right way: -1 becomes 255 and 256 becomes 0. Larger
    // magnitudes take the second path, where 2147483653 is reduced to 5 before it is cast.
    if (std::fabs(floored) < 2147483648.0) return saturatingCast<int>(floored) & 255;
    return saturatingCast<int>(floored - 256.0 * std::floor(floored / 256.0)) & 255;
}

bool puForceFieldFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// ---- noise

void PUNoise3D::initialise(unsigned short octaves, double frequency, double amplitude, double persistence) {
    _octaves = octaves;
    _frequency = frequency;
    _amplitude = amplitude;
    _persistence = persistence;
    // The table is written twice in a row so that noise() can add a cell number to an entry, and
    // step one further, without wrapping the index.
    for (int i = 0; i < 256; ++i) _p[i] = _p[256 + i] = puForceFieldPermutation[i];
}

// With 2 octaves, frequency 1, amplitude 1 and persistence 3 the result is noise(p) + 3 *
// noise(2p), which lies between 0 and 4. A persistence above 1 therefore lets the finest octave
// dominate, and one below 1 fades it.
double PUNoise3D::noise3D(double x, double y, double z) {
    double sum = 0.0;
    double f = _frequency;
    double a = _amplitude;
    // Past about a thousand octaves the frequency is infinite and every
    // later octave is 0: stopping there keeps "octaves 65535" cheap.
    for (unsigned short i = 0; i < _octaves && std::isfinite(f); ++i) {
        sum += a * noise(f * x, f * y, f * z);
        a *= _persistence;
        f *= 2.0;
    }
    return sum;
}

double PUNoise3D::noise(double x, double y, double z) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return 0.0;
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int X = puForceFieldCell(fx), Y = puForceFieldCell(fy), Z = puForceFieldCell(fz);
    // From here on the coordinates are offsets inside the cell. An x of -0.25 has floor -1, so it
    // lands in cell 255 with offset 0.75.
    x -= fx;
    y -= fy;
    z -= fz;
    const double u = puForceFieldFade(x), v = puForceFieldFade(y), w = puForceFieldFade(z);
    // Hashes the cell's corners by chained lookups. Entries and cell numbers are at most 255, so A
    // and AA reach at most 510 and the "+ 1" lookups at most 511, the last index of the doubled
    // table. Entry 256 repeats entry 0, which makes the pattern repeat every 256 cells.
    const int A = _p[X] + Y, AA = _p[A] + Z, AB = _p[A + 1] + Z;
    const int B = _p[X + 1] + Y, BA = _p[B] + Z, BB = _p[B + 1] + Z;
    const double r = puForceFieldLerp(
        w,
        puForceFieldLerp(
            v, puForceFieldLerp(u, puForceFieldGrad(_p[AA], x, y, z), puForceFieldGrad(_p[BA], x - 1, y, z)),
            puForceFieldLerp(u, puForceFieldGrad(_p[AB], x, y - 1, z), puForceFieldGrad(_p[BB], x - 1, y - 1, z))),
        puForceFieldLerp(v,
                         puForceFieldLerp(u, puForceFieldGrad(_p[AA + 1], x, y, z - 1),
                                          puForceFieldGrad(_p[BA + 1], x - 1, y, z - 1)),
                         puForceFieldLerp(u, puForceFieldGrad(_p[AB + 1], x, y - 1, z - 1),
                                          puForceFieldGrad(_p[BB + 1], x - 1, y - 1, z - 1))));
    // Folding negative values up keeps an octave from cancelling another in the sum, and leaves a
    // crease where the raw noise crosses zero.
    return std::fabs(r);
}

// ---- calculation factories

void PUForceFieldCalculationFactory::regenerate() {
    // The world size is passed by reference to the member itself, so an implementation of generate
    // must not clear _worldSize before it has read its argument.
    generate(getForceFieldSize(), _octaves, _frequency, _amplitude, _persistence, _worldSize);
}

// The member has to be stored before regenerate(), which takes its arguments from the members. The
// other setters here that call it follow the same order.
void PUForceFieldCalculationFactory::setOctaves(unsigned short octaves) {
    _octaves = octaves;
    regenerate();
}

void PUForceFieldCalculationFactory::setFrequency(double frequency) {
    _frequency = frequency;
    regenerate();
}

void PUForceFieldCalculationFactory::setAmplitude(double amplitude) {
    _amplitude = amplitude;
    regenerate();
}

void PUForceFieldCalculationFactory::setPersistence(double persistence) {
    _persistence = persistence;
    regenerate();
}

// The size travels only as an argument and is not kept; a later regenerate() passes
// getForceFieldSize() again.
void PUForceFieldCalculationFactory::setForceFieldSize(unsigned int forceFieldSize) {
    if (forceFieldSize == 0) return;
    generate(forceFieldSize, _octaves, _frequency, _amplitude, _persistence, _worldSize);
}

void PUForceFieldCalculationFactory::setWorldSize(const Vec3& worldSize) {
    // Only the exact zero vector is turned away. A size such as (500, 0, 500) is stored, and
    // determineForce then yields no force.
    if (worldSize == Vec3::ZERO) return;
    _worldSize = worldSize;
    regenerate();
}

void PURealTimeForceFieldCalculationFactory::generate(unsigned int /*forceFieldSize*/, unsigned short octaves,
                                                      double frequency, double amplitude, double persistence,
                                                      const Vec3& worldSize) {
    _octaves = octaves;
    _frequency = frequency;
    _amplitude = amplitude;
    _persistence = persistence;
    _worldSize = worldSize;
    _noiseGenerator.initialise(octaves, frequency, amplitude, persistence);
    // A world flat along any axis has no inside (determineForce gives no
    // force then); dividing by its zero size would only make infinities.
    if (worldSize.x != 0.0f && worldSize.y != 0.0f && worldSize.z != 0.0f)
        _mapScale.set(1.0f / worldSize.x, 1.0f / worldSize.y, 1.0f / worldSize.z);
}

// Every early return leaves `force` as it was, so the caller must clear it first, as
// PUForceField::determineForce does. The mapped position is a member used as scratch space, so
// calls on one factory must not overlap.
void PURealTimeForceFieldCalculationFactory::determineForce(const Vec3& position, Vec3& force, float delta) {
    if (_worldSize.x == 0.0f || _worldSize.y == 0.0f || _worldSize.z == 0.0f || !puForceFieldFinite(_worldSize)) return;
    // With a world size of 500 the scale is 0.002: a relative coordinate of 250 maps to 0.5, while
    // 600 maps to 1.2 and falls outside.
    _mappedPosition.set(position.x * _mapScale.x, position.y * _mapScale.y, position.z * _mapScale.z);
    // Written so that a NaN coordinate is outside too.
    const auto inside = [](float c) { return c >= 0.0f && c <= 1.0f; };
    if (!inside(_mappedPosition.x) || !inside(_mappedPosition.y) || !inside(_mappedPosition.z)) return;
    const double x = _mappedPosition.x, y = _mappedPosition.y, z = _mappedPosition.z, d = delta;
    // A central difference that is not divided by the distance, so a larger delta changes the
    // strength as well as the smoothness, and a delta of 0 gives no force. Delta is in mapped
    // units, where 1 spans the whole box; the samples may lie outside the box, since only the
    // particle's own position is tested. Each call costs six noise sums, or twelve single octaves
    // with 2 octaves.
    force.x = static_cast<float>(_noiseGenerator.noise3D(x + d, y, z) - _noiseGenerator.noise3D(x - d, y, z));
    force.y = static_cast<float>(_noiseGenerator.noise3D(x, y + d, z) - _noiseGenerator.noise3D(x, y - d, z));
    force.z = static_cast<float>(_noiseGenerator.noise3D(x, y, z + d) - _noiseGenerator.noise3D(x, y, z - d));
    // Amplitudes grown past the float range (a large persistence over many
    // octaves) would carry infinities or NaN into the particles' motion.
    if (!puForceFieldFinite(force)) force = Vec3::ZERO;
}

// ---- force field

PUForceField::~PUForceField() { delete _factory; }

void PUForceField::initialise(PUForceFieldType type, const Vec3& position, unsigned int forceFieldSize,
                              unsigned short octaves, double frequency, double amplitude, double persistence,
                              const Vec3& worldSize) {
    initialise(type, forceFieldSize, octaves, frequency, amplitude, persistence, worldSize);
    // A box of size 500 centred on the origin gets its corner at -250 on each axis. The overload
    // without a position leaves the corner alone.
    _forceFieldPositionBase = position - worldSize * 0.5f;
}

void PUForceField::initialise(PUForceFieldType type, unsigned int forceFieldSize, unsigned short octaves,
                              double frequency, double amplitude, double persistence, const Vec3& worldSize) {
    // The result is null only when no factory existed and none could be allocated; the field then
    // keeps giving zero force.
    if (PUForceFieldCalculationFactory* factory = createForceFieldCalculationFactory(type))
        factory->generate(forceFieldSize, octaves, frequency, amplitude, persistence, worldSize);
}

PUForceFieldCalculationFactory* PUForceField::createForceFieldCalculationFactory(PUForceFieldType type) {
    _forceFieldType = type;
    if (type == PUForceFieldType::MATRIX && _factory) return _factory;
    auto* factory = new (std::nothrow) PURealTimeForceFieldCalculationFactory();
    // Without memory for a new one the old factory is better than none.
    if (!factory) return _factory;
    // The old factory is deleted only once its replacement exists. Pointers obtained earlier from
    // getForceFieldCalculationFactory() dangle after this, so fetch them again after a type change
    // or initialise.
    delete _factory;
    _factory = factory;
    return _factory;
}

// Without a factory only the type is remembered. Otherwise the factory is set up again from this
// object's own settings, through the overload that does not move the box.
void PUForceField::setForceFieldType(PUForceFieldType type) {
    _forceFieldType = type;
    if (_factory) initialise(type, _forceFieldSize, _octaves, _frequency, _amplitude, _persistence, _worldSize);
}

// As in the setters below, the value is stored even when there is no factory yet; with one, the
// change takes effect at once.
void PUForceField::setOctaves(unsigned short octaves) {
    _octaves = octaves;
    if (_factory) _factory->setOctaves(octaves);
}

void PUForceField::setFrequency(double frequency) {
    _frequency = frequency;
    if (_factory) _factory->setFrequency(frequency);
}

void PUForceField::setAmplitude(double amplitude) {
    _amplitude = amplitude;
    if (_factory) _factory->setAmplitude(amplitude);
}

void PUForceField::setPersistence(double persistence) {
    _persistence = persistence;
    if (_factory) _factory->setPersistence(persistence);
}

void PUForceField::setForceFieldSize(unsigned int forceFieldSize) {
    _forceFieldSize = forceFieldSize;
    if (_factory) _factory->setForceFieldSize(forceFieldSize);
}

void PUForceField::setWorldSize(const Vec3& worldSize) {
    _worldSize = worldSize;
    if (_factory) _factory->setWorldSize(worldSize);
}

void PUForceField::determineForce(const Vec3& position, Vec3& force, float delta) {
    // Needed because the factory does not touch the force for a position outside the box;
    // otherwise a particle there would get the force left over from the previous one.
    force = Vec3::ZERO;
    if (_factory) _factory->determineForce(position - _forceFieldPositionBase, force, delta);
}

// ---- affector

PUForceFieldAffector* PUForceFieldAffector::create() {
    // Returns null when memory runs out. The object is autoreleased, so a caller that wants to
    // keep it must retain it.
    auto* a = new (std::nothrow) PUForceFieldAffector();
    if (a) a->autorelease();
    return a;
}

// The affector's own copy is what prepare() builds from, so it is stored even while generation is
// suppressed. The setters below work the same way.
void PUForceFieldAffector::setForceFieldType(PUForceFieldType type) {
    _forceFieldType = type;
    if (!_suppressGeneration) _forceField.setForceFieldType(type);
}

void PUForceFieldAffector::setOctaves(unsigned short octaves) {
    _octaves = octaves;
    if (!_suppressGeneration) _forceField.setOctaves(octaves);
}

void PUForceFieldAffector::setFrequency(double frequency) {
    _frequency = frequency;
    if (!_suppressGeneration) _forceField.setFrequency(frequency);
}

void PUForceFieldAffector::setAmplitude(double amplitude) {
    _amplitude = amplitude;
    if (!_suppressGeneration) _forceField.setAmplitude(amplitude);
}

void PUForceFieldAffector::setPersistence(double persistence) {
    _persistence = persistence;
    if (!_suppressGeneration) _forceField.setPersistence(persistence);
}

void PUForceFieldAffector::setForceFieldSize(unsigned int forceFieldSize) {
    _forceFieldSize = forceFieldSize;
    if (!_suppressGeneration) _forceField.setForceFieldSize(forceFieldSize);
}

void PUForceFieldAffector::setWorldSize(const Vec3& worldSize) {
    _worldSize = worldSize;
    if (!_suppressGeneration) _forceField.setWorldSize(worldSize);
}

void PUForceFieldAffector::setMovement(const Vec3& movement) {
    _movement = movement;
    _movementSet = movement != Vec3::ZERO;
}

// Despite its name the value is used as a period, in the time unit of deltaTime. It overwrites the
// flag from setMovement, so the order of the two calls matters; zero, negative and NaN values
// switch movement off.
void PUForceFieldAffector::setMovementFrequency(float frequency) {
    _movementFrequency = frequency;
    _movementSet = frequency > 0.0f;
}

// Restarts the swing at sine 0, its middle position.
void PUForceFieldAffector::notifyStart() { _movementTime = 0.0f; }

void PUForceFieldAffector::prepare() {
    _forceField.initialise(_forceFieldType, getDerivedPosition(), _forceFieldSize, _octaves, _frequency, _amplitude,
                           _persistence, _worldSize);
    // Remembers the corner at rest. Each update offsets this fixed point rather than the current
    // corner, so the swing cannot drift.
    _basePosition = _forceField.getForceFieldPositionBase();
}

void PUForceFieldAffector::preUpdateAffector(float deltaTime) {
    // A period of 0 or less (left after "movement" turned movement back on)
    // would divide by zero and carry the field off to NaN.
    if (!_movementSet || !(_movementFrequency > 0.0f) || _movementFrequency < deltaTime) return;
    _movementTime += deltaTime;
    // One subtraction is enough because steps longer than the period were rejected above. With a
    // period of 5, a time of 4.9 and a step of 0.2, the time becomes 5.1 and wraps to 0.1.
    if (_movementTime > _movementFrequency) _movementTime -= _movementFrequency;
    // One full sine per period: with a period of 5 the box is displaced by the whole movement
    // vector at 1.25, is back at rest at 2.5 and is at the opposite extreme at 3.75.
    const auto s = static_cast<float>(
        std::sin(static_cast<double>(_movementTime) * puForceFieldTwoPi / static_cast<double>(_movementFrequency)));
    _displacement = _movement * s;
    _forceField.setForceFieldPositionBase(_basePosition + _displacement);
}

void PUForceFieldAffector::affectParticle(PUParticle3D* particle, float deltaTime) {
    // _delta is the sampling distance in the noise, unrelated to deltaTime, the time step applied
    // below.
    _forceField.determineForce(particle->position, _forceVector, _delta);
    // A set flag removes the whole component, whether it is positive or negative.
    if (_ignoreNegativeX) _forceVector.x = 0.0f;
    if (_ignoreNegativeY) _forceVector.y = 0.0f;
    if (_ignoreNegativeZ) _forceVector.z = 0.0f;
    // The force acts as an acceleration on the direction, not on the position. A component of 0.5
    // with scale 400 and a step of 0.02 adds 4.
    particle->direction += _forceVector * (_scaleForce * deltaTime);
}

void PUForceFieldAffector::copyAttributesTo(PUAffector* affector) {
    PUAffector::copyAttributesTo(affector);
    // The cast is unchecked, so the target must be a PUForceFieldAffector.
    auto* target = static_cast<PUForceFieldAffector*>(affector);
    if (!target) return;
    // Members are written directly, which bypasses the setters: the target's field is not
    // regenerated, and the movement flag arrives as it is instead of being derived again. The
    // field, the rest corner and the elapsed time are not copied; the target gets its own field in
    // prepare().
    target->_forceFieldType = _forceFieldType;
    target->_delta = _delta;
    target->_scaleForce = _scaleForce;
    target->_octaves = _octaves;
    target->_frequency = _frequency;
    target->_amplitude = _amplitude;
    target->_persistence = _persistence;
    target->_forceFieldSize = _forceFieldSize;
    target->_worldSize = _worldSize;
    target->_ignoreNegativeX = _ignoreNegativeX;
    target->_ignoreNegativeY = _ignoreNegativeY;
    target->_ignoreNegativeZ = _ignoreNegativeZ;
    target->_movementSet = _movementSet;
    target->_movementFrequency = _movementFrequency;
    target->_movement = _movement;
}

// ---- translator

namespace {

// Reads one property and passes it to the matching setter. It returns false, with the affector
// unchanged, for an unknown name, an unknown type word or a value that cannot be read.
bool puForceFieldApply(PUScriptTranslator& t, PUScriptCompiler* c, PUPropertyAbstractNode* prop,
                       PUForceFieldAffector* affector) {
    using namespace puaffectorscript;
    const std::string& name = prop->name;
    float f = 0.0f;
    unsigned int u = 0;
    bool b = false;
    Vec3 v;
    if (name == "forcefield_type") {
        std::string s;
        if (!readString(t, c, prop, &s)) return false;
        if (s == "realtime")
            affector->setForceFieldType(PUForceFieldType::REALTIME);
        else if (s == "matrix")
            affector->setForceFieldType(PUForceFieldType::MATRIX);
        else
            return false;
    } else if (name == "delta") {
        if (!readReal(t, c, prop, &f)) return false;
        affector->setDelta(f);
    } else if (name == "force") {
        if (!readReal(t, c, prop, &f)) return false;
        affector->setScaleForce(f);
    } else if (name == "octaves") {
        if (!readUInt(t, c, prop, &u)) return false;
        // Keeps the low 16 bits, so 65537 becomes 1 and 65536 becomes 0 octaves, which means no
        // force.
        affector->setOctaves(static_cast<unsigned short>(u & 0xffffu));
    } else if (name == "frequency") {
        if (!readReal(t, c, prop, &f)) return false;
        affector->setFrequency(f);
    } else if (name == "amplitude") {
        if (!readReal(t, c, prop, &f)) return false;
        affector->setAmplitude(f);
    } else if (name == "persistence") {
        if (!readReal(t, c, prop, &f)) return false;
        affector->setPersistence(f);
    } else if (name == "forcefield_size") {
        if (!readUInt(t, c, prop, &u)) return false;
        affector->setForceFieldSize(u);
    } else if (name == "worldsize") {
        if (!readVector3(t, c, prop, &v)) return false;
        affector->setWorldSize(v);
    } else if (name == "ignore_negative_x" || name == "ignore_negative_y" || name == "ignore_negative_z") {
        if (!readBool(t, c, prop, &b)) return false;
        // The last letter is enough to tell the axis, as the branch admits only the three full
        // names.
        if (name.back() == 'x')
            affector->setIgnoreNegativeX(b);
        else if (name.back() == 'y')
            affector->setIgnoreNegativeY(b);
        else
            affector->setIgnoreNegativeZ(b);
    } else if (name == "movement") {
        if (!readVector3(t, c, prop, &v)) return false;
        affector->setMovement(v);
    } else if (name == "movement_frequency") {
        if (!readReal(t, c, prop, &f)) return false;
        affector->setMovementFrequency(f);
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool PUForceFieldAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
    if (!node || node->type != PUAbstractNodeType::PROPERTY) return false;
    // The cast relies on this translator being used only for properties that belong to a force
    // field affector.
    auto* affector = static_cast<PUForceFieldAffector*>(puaffectorscript::owningAffector(node));
    if (!affector) return false;
    // The field is built once, at prepare, from the settings read here.
    affector->suppressGeneration(true);
    const bool applied = puForceFieldApply(*this, compiler, static_cast<PUPropertyAbstractNode*>(node), affector);
    // Must run whether or not the property was applied; left suppressed, later setter calls would
    // no longer reach the field.
    affector->suppressGeneration(false);
    return applied;
}

}  // namespace cairn
