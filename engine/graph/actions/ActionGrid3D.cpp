/*
 * Computes the vertex effects: waves, liquid, ripple, lens, flips, shaking and twirl. An update
 * fetches the node's grid through writableGrid, gives up when there is none, then takes original
 * vertices, displaces them and stores the result as the current ones. Most of the shape comes from
 * a phase derived from the time, while the lens is recomputed only when marked dirty and the
 * shaking is random. The init methods store the parameters that update reads, and clone builds a
 * new action from those through create.
 */
#include "actions/ActionGrid3D.h"
#include "base/MathBase.h"

#include <cmath>
#include <cstdlib>

namespace cairn {

namespace actiongrid3d {
constexpr float kPi = 3.1415927f;

// Calls f on a copy of each original vertex and stores what f leaves in it. The loops include w
// and h because a grid of 2 by 3 cells has 3 by 4 vertices, 12 in all. The grid must come from
// writableGrid, which has compared its size. When f returns early the original position is still
// written, which flattens a vertex that an earlier frame had moved.
template <typename F>
void forEachVertex(Grid3D* grid, const Size& size, F&& f) {
    const int w = saturatingCast<int>(size.width);
    const int h = saturatingCast<int>(size.height);
    for (int i = 0; i <= w; ++i) {
        for (int j = 0; j <= h; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = grid->getOriginalVertex(pos);
            f(i, j, v);
            grid->setVertex(pos, v);
        }
    }
}
}  // namespace actiongrid3d

float gridRandomOffset(int range) {
    // A range of zero or below means no offset, and it must not reach the modulo, where zero would
    // be a division by zero.
    if (range <= 0) return 0;
    // In 64 bits, so 2 * range cannot overflow.
    const long long span = 2LL * range;
    // The remainder runs from 0 to 2 * range - 1, so the result is a whole number from -range to
    // range - 1: a range of 3 gives -3 to 2.
    return static_cast<float>(static_cast<long long>(std::rand()) % span - range);
}

// ------------------------------------------------------------ Waves3D

Waves3D* Waves3D::create(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
    return createAction<Waves3D>([&](Waves3D* a) { return a->initWithDuration(duration, gridSize, waves, amplitude); });
}

bool Waves3D::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
    if (!GridAction::initWithDuration(duration, gridSize)) return false;
    _waves = waves;
    _amplitude = amplitude;
    // The rate multiplies the amplitude in update, so 1 uses the amplitude as given.
    _amplitudeRate = 1;
    return true;
}

Waves3D* Waves3D::clone() const { return create(_duration, _gridSize, _waves, _amplitude); }

void Waves3D::update(float time) {
    Grid3D* grid = writableGrid();
    if (!grid) return;
    // The phase makes one full turn per wave, so at time 1 the pattern is back where it was at
    // time 0. With 2 waves, time 0.25 gives a phase of pi.
    const float phase = time * actiongrid3d::kPi * static_cast<float>(_waves) * 2;
    const float amp = _amplitude * _amplitudeRate;
    // The sum of x and y places a vertex along the wave, so the crests run diagonally and repeat
    // about every 628 units of that sum (2 pi / 0.01).
    actiongrid3d::forEachVertex(grid, _gridSize,
                                [&](int, int, Vec3& v) { v.z += std::sin(phase + (v.y + v.x) * 0.01f) * amp; });
}

// ------------------------------------------------------------ FlipX3D, FlipY3D

FlipX3D* FlipX3D::create(float duration) {
    return createAction<FlipX3D>([&](FlipX3D* a) { return a->initWithDuration(duration); });
}

bool FlipX3D::initWithDuration(float duration) { return initWithSize(Size(1, 1), duration); }

bool FlipX3D::initWithSize(const Size& gridSize, float duration) {
    // The flips move just the four corners of a single cell, so another size is refused before
    // anything is stored.
    if (gridSize.width != 1 || gridSize.height != 1) return false;
    return GridAction::initWithDuration(duration, gridSize);
}

FlipX3D* FlipX3D::clone() const { return create(_duration); }

void FlipX3D::update(float time) {
    Grid3D* grid = writableGrid();
    if (!grid) return;
    // The sine of the angle lifts the sides most at half time, while the cosine of half the angle
    // falls from 1 to 0 and carries them across.
    const float angle = actiongrid3d::kPi * time;
    const float mz = std::sin(angle);
    const float mx = std::cos(angle / 2);
    const Vec3 va = grid->getOriginalVertex(Vec2(1, 1));
    const Vec3 vb = grid->getOriginalVertex(Vec2(0, 0));
    Vec2 a, b, c, d;
    float x;
    // Whichever way the columns run, a and b become the corners with the smaller x, c and d those
    // with the larger, and x is that larger coordinate.
    if (va.x > vb.x) {
        a = Vec2(0, 0), b = Vec2(0, 1), c = Vec2(1, 0), d = Vec2(1, 1);
        x = va.x;
    } else {
        c = Vec2(0, 0), d = Vec2(0, 1), a = Vec2(1, 0), b = Vec2(1, 1);
        x = vb.x;
    }
    // dx grows from 0 to x, so by the end the low side stands at x and the high side has moved
    // back by x. With x = 400 at half time, mx is about 0.707, dx about 117 and dz 400 / 4 = 100.
    const float dx = x - x * mx;
    const float dz = std::fabs(std::floor(x * mz / 4));
    for (const Vec2& p : {a, b}) {
        Vec3 v = grid->getOriginalVertex(p);
        v.x = dx;
        v.z += dz;
        grid->setVertex(p, v);
    }
    // The high side moves against the low one in both x and z, which tilts the cell instead of
    // shifting it.
    for (const Vec2& p : {c, d}) {
        Vec3 v = grid->getOriginalVertex(p);
        v.x -= dx;
        v.z -= dz;
        grid->setVertex(p, v);
    }
}

FlipY3D* FlipY3D::create(float duration) {
    return createAction<FlipY3D>([&](FlipY3D* a) { return a->initWithDuration(duration); });
}

FlipY3D* FlipY3D::clone() const { return create(_duration); }

void FlipY3D::update(float time) {
    Grid3D* grid = writableGrid();
    if (!grid) return;
    const float angle = actiongrid3d::kPi * time;
    const float mz = std::sin(angle);
    const float my = std::cos(angle / 2);
    const Vec3 va = grid->getOriginalVertex(Vec2(1, 1));
    const Vec3 vb = grid->getOriginalVertex(Vec2(0, 0));
    Vec2 a, b, c, d;
    float y;
    // The same sorting as in FlipX3D, but by rows: a and c become the corners with the smaller y,
    // b and d those with the larger.
    if (va.y > vb.y) {
        a = Vec2(0, 0), b = Vec2(0, 1), c = Vec2(1, 0), d = Vec2(1, 1);
        y = va.y;
    } else {
        b = Vec2(0, 0), a = Vec2(0, 1), d = Vec2(1, 0), c = Vec2(1, 1);
        y = vb.y;
    }
    // With y = 200 at half time, dy is about 58.6 and dz is 50.
    const float dy = y - y * my;
    const float dz = std::fabs(std::floor(y * mz / 4));
    for (const Vec2& p : {a, c}) {
        Vec3 v = grid->getOriginalVertex(p);
        v.y = dy;
        v.z += dz;
        grid->setVertex(p, v);
    }
    for (const Vec2& p : {b, d}) {
        Vec3 v = grid->getOriginalVertex(p);
        v.y -= dy;
        v.z -= dz;
        grid->setVertex(p, v);
    }
}

// ------------------------------------------------------------ Lens3D

Lens3D* Lens3D::create(float duration, const Size& gridSize, const Vec2& position, float radius) {
    return createAction<Lens3D>([&](Lens3D* a) { return a->initWithDuration(duration, gridSize, position, radius); });
}

bool Lens3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius) {
    if (!GridAction::initWithDuration(duration, gridSize)) return false;
    _position = position;
    _radius = radius;
    _lensEffect = 0.7f;
    _concave = false;
    // Nothing has been written for this lens yet, so the first update has to do the work.
    _dirty = true;
    return true;
}

void Lens3D::setPosition(const Vec2& position) {
    // Setting the position it already has does not cost a new pass over the grid.
    if (position.x == _position.x && position.y == _position.y) return;
    _position = position;
    _dirty = true;
}

Lens3D* Lens3D::clone() const { return create(_duration, _gridSize, _position, _radius); }

void Lens3D::update(float) {
    // The lens does not depend on the time, so one pass over the vertices serves until the flag is
    // set again. That pass starts from the original positions, so vertices that a moved lens no
    // longer covers become flat.
    if (!_dirty) return;
    Grid3D* grid = writableGrid();
    if (!grid) return;
    actiongrid3d::forEachVertex(grid, _gridSize, [&](int, int, Vec3& v) {
        Vec2 vect = _position - Vec2(v.x, v.y);
        const float r = vect.getLength();
        // Vertices at or past the radius stay where they were. A length is never negative, so a
        // radius of zero or below also ends here and is not divided by.
        if (r >= _radius) return;
        float pre = (_radius - r) / _radius;
        if (pre == 0.0f) pre = 0.001f;
        // log and exp together raise pre to the power _lensEffect. With a radius of 100, r = 50
        // and an effect of 0.7, pre is 0.5, newRadius about 61.6 and the vertex is raised by about
        // 43.
        const float l = std::log(pre) * _lensEffect;
        const float newRadius = std::exp(l) * _radius;
        // A vertex exactly on the centre has no direction to normalise and keeps its z.
        if (r > 0) {
            vect.normalize();
            const Vec2 newVect = vect * newRadius;
            v.z += (_concave ? -1.0f : 1.0f) * newVect.getLength() * _lensEffect;
        }
    });
    // Cleared only after the vertices are written; an update that found no writable grid leaves
    // the work to a later one.
    _dirty = false;
}

// ------------------------------------------------------------ Ripple3D

Ripple3D* Ripple3D::create(float duration, const Size& gridSize, const Vec2& position, float radius, unsigned int waves,
                           float amplitude) {
    return createAction<Ripple3D>(
        [&](Ripple3D* a) { return a->initWithDuration(duration, gridSize, position, radius, waves, amplitude); });
}

bool Ripple3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius,
                                unsigned int waves, float amplitude) {
    if (!GridAction::initWithDuration(duration, gridSize)) return false;
    _position = position;
    _radius = radius;
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1;
    return true;
}

Ripple3D* Ripple3D::clone() const { return create(_duration, _gridSize, _position, _radius, _waves, _amplitude); }

void Ripple3D::update(float time) {
    Grid3D* grid = writableGrid();
    if (!grid) return;
    const float phase = time * actiongrid3d::kPi * static_cast<float>(_waves) * 2;
    actiongrid3d::forEachVertex(grid, _gridSize, [&](int, int, Vec3& v) {
        const float d = (_position - Vec2(v.x, v.y)).getLength();
        // As in the lens, this also stops a radius of zero or below before the division.
        if (d >= _radius) return;
        // r is the distance inward from the rim, so a growing phase carries the crests outward
        // from the position.
        const float r = _radius - d;
        // The square fades the height from full at the centre to nothing at the rim. With a radius
        // of 100 and d = 50 the falloff is 0.25, so an amplitude of 40 at rate 1 moves the vertex
        // by 10 at most.
        const float falloff = std::pow(r / _radius, 2.0f);
        v.z += std::sin(phase + r * 0.1f) * _amplitude * _amplitudeRate * falloff;
    });
}

// ------------------------------------------------------------ Shaky3D

Shaky3D* Shaky3D::create(float duration, const Size& gridSize, int range, bool shakeZ) {
    return createAction<Shaky3D>([&](Shaky3D* a) { return a->initWithDuration(duration, gridSize, range, shakeZ); });
}

bool Shaky3D::initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ) {
    if (!GridAction::initWithDuration(duration, gridSize)) return false;
    _randrange = range;
    _shakeZ = shakeZ;
    return true;
}

Shaky3D* Shaky3D::clone() const { return create(_duration, _gridSize, _randrange, _shakeZ); }

void Shaky3D::update(float) {
    Grid3D* grid = writableGrid();
    if (!grid) return;
    // Each update draws new offsets around the original positions, so the grid jitters in place
    // and does not wander off. The time plays no part.
    actiongrid3d::forEachVertex(grid, _gridSize, [&](int, int, Vec3& v) {
        v.x += gridRandomOffset(_randrange);
        v.y += gridRandomOffset(_randrange);
        if (_shakeZ) v.z += gridRandomOffset(_randrange);
    });
}

// ------------------------------------------------------------ Liquid

Liquid* Liquid::create(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
    return createAction<Liquid>([&](Liquid* a) { return a->initWithDuration(duration, gridSize, waves, amplitude); });
}

bool Liquid::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
    if (!GridAction::initWithDuration(duration, gridSize)) return false;
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1;
    return true;
}

Liquid* Liquid::clone() const { return create(_duration, _gridSize, _waves, _amplitude); }

void Liquid::update(float time) {
    Grid3D* grid = writableGrid();
    if (!grid) return;
    const float phase = time * actiongrid3d::kPi * static_cast<float>(_waves) * 2;
    const float amp = _amplitude * _amplitudeRate;
    const int w = saturatingCast<int>(_gridSize.width);
    const int h = saturatingCast<int>(_gridSize.height);
    // Only inner vertices move, so the outline of the picture stays fixed; that is why the shared
    // loop is not used. A 4 by 3 grid moves 3 * 2 = 6 of its 20 vertices, and one that is a single
    // cell wide or high moves none.
    for (int i = 1; i < w; ++i) {
        for (int j = 1; j < h; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = grid->getOriginalVertex(pos);
            // Each axis is displaced by its own coordinate, so the picture stretches and squeezes
            // instead of bending.
            v.x += std::sin(phase + v.x * 0.01f) * amp;
            v.y += std::sin(phase + v.y * 0.01f) * amp;
            grid->setVertex(pos, v);
        }
    }
}

// ------------------------------------------------------------ Waves

Waves* Waves::create(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                     bool vertical) {
    return createAction<Waves>(
        [&](Waves* a) { return a->initWithDuration(duration, gridSize, waves, amplitude, horizontal, vertical); });
}

bool Waves::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                             bool vertical) {
    if (!GridAction::initWithDuration(duration, gridSize)) return false;
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1;
    _horizontal = horizontal;
    _vertical = vertical;
    return true;
}

Waves* Waves::clone() const { return create(_duration, _gridSize, _waves, _amplitude, _horizontal, _vertical); }

void Waves::update(float time) {
    Grid3D* grid = writableGrid();
    if (!grid) return;
    const float phase = time * actiongrid3d::kPi * static_cast<float>(_waves) * 2;
    const float amp = _amplitude * _amplitudeRate;
    actiongrid3d::forEachVertex(grid, _gridSize, [&](int, int, Vec3& v) {
        // The flags name the wave and not the axis: vertical shifts x depending on y. With both
        // set the order matters, since the second line reads the x that this one has already
        // moved.
        if (_vertical) v.x += std::sin(phase + v.y * 0.01f) * amp;
        if (_horizontal) v.y += std::sin(phase + v.x * 0.01f) * amp;
    });
}

// ------------------------------------------------------------ Twirl

Twirl* Twirl::create(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls, float amplitude) {
    return createAction<Twirl>(
        [&](Twirl* a) { return a->initWithDuration(duration, gridSize, position, twirls, amplitude); });
}

bool Twirl::initWithDuration(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                             float amplitude) {
    if (!GridAction::initWithDuration(duration, gridSize)) return false;
    _position = position;
    _twirls = twirls;
    _amplitude = amplitude;
    _amplitudeRate = 1;
    return true;
}

Twirl* Twirl::clone() const { return create(_duration, _gridSize, _position, _twirls, _amplitude); }

void Twirl::update(float time) {
    Grid3D* grid = writableGrid();
    if (!grid) return;
    const Vec2 c = _position;
    const float amp = 0.1f * _amplitude * _amplitudeRate;
    // cos(pi / 2 + s) equals -sin(s), so the turn is zero at the start and, for whole twirls,
    // again at the end. In between it swings to both sides.
    const float turn = std::cos(actiongrid3d::kPi / 2 + time * actiongrid3d::kPi * static_cast<float>(_twirls) * 2);
    actiongrid3d::forEachVertex(grid, _gridSize, [&](int i, int j, Vec3& v) {
        // The distance is counted in cells from the middle of the grid, not from _position, which
        // is only the point turned about. In a 10 by 10 grid a corner is about 7.07 cells out;
        // with amplitude 1, rate 1 and one twirl, time 0.25 turns it by about -0.71 radians.
        const Vec2 avg(static_cast<float>(i) - _gridSize.width / 2.0f, static_cast<float>(j) - _gridSize.height / 2.0f);
        const float a = avg.getLength() * turn * amp;
        // A rotation about c by the angle a. Both offsets are worked out before v is changed,
        // because each of them needs the old x and the old y.
        const float dx = (v.x - c.x) * std::cos(a) + (v.y - c.y) * std::sin(a);
        const float dy = (v.y - c.y) * std::cos(a) - (v.x - c.x) * std::sin(a);
        v.x = c.x + dx;
        v.y = c.y + dy;
    });
}

}  // namespace cairn
