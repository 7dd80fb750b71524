/*
 * Produces numbers that depend on an input x, as a constant, a random draw, a curve or a wave,
 * with the spline behind the curves, two random sources and two vector helpers. A curve is filled
 * with addControlPoint and then needs processControlPoints, which sorts the points and builds the
 * spline, before getValue. Each attribute's copyAttributesTo checks the target's type tag first
 * and does nothing on a mismatch, which is what makes its static_cast valid. The clone methods
 * return a new object without autorelease, or null if allocation fails.
 */
#include "particle3d/PUDynamicAttribute.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/ccRandom.h"
#include "base/MathBase.h"

namespace cairn {

// Draws from the C library's generator, so std::srand governs its sequence and seeding the engine
// used by puEngineRandom has no effect on it.
float puUnitRandom() {
    // rand() spans [0, RAND_MAX]; one more than that maps it into [0, 1).
    return static_cast<float>(std::rand() / (static_cast<double>(RAND_MAX) + 1.0));
}

float puEngineRandom() {
    const double r = static_cast<double>(RandomHelper::getEngine()()) * (1.0 / 4294967296.0);
    // The scaling above is done in double, so only this narrowing can round the value up.
    const float f = static_cast<float>(r);
    // Rounding to float can reach 1; this source promises [0, 1).
    return f < 1.0f ? f : std::nextafter(1.0f, 0.0f);
}

// ---- spline

PUSimpleSpline::PUSimpleSpline() {
    // The Hermite basis, in storage order.
    static const float kPUSplineBasis[16] = {2, -2, 1, 1, -3, 3, -2, -1, 0, 0, 1, 0, 1, 0, 0, 0};
    _coeffs.set(kPUSplineBasis);
}

void PUSimpleSpline::addPoint(const Vec3& p) {
    _points.push_back(p);
    // Recomputes every tangent on each added point, so filling a long spline costs quadratic time;
    // turning automatic calculation off avoids that but then needs one recalcTangents call at the
    // end.
    if (_autoCalculate) recalcTangents();
}

// An index past the end gives a shared zero vector. A reference to a real point stops being valid
// once addPoint makes the vector grow.
const Vec3& PUSimpleSpline::getPoint(unsigned short index) const {
    static const Vec3 kPUSplineNoPoint;
    return index < _points.size() ? _points[index] : kPUSplineNoPoint;
}

void PUSimpleSpline::clear() {
    _points.clear();
    _tangents.clear();
}

void PUSimpleSpline::updatePoint(unsigned short index, const Vec3& value) {
    if (index >= _points.size()) return;
    _points[index] = value;
    if (_autoCalculate) recalcTangents();
}

// An inner tangent is half the difference of its two neighbours, and an open end uses half its
// only segment. Values 0, 2, 6 give tangents 1, 3 and 2.
void PUSimpleSpline::recalcTangents() {
    const size_t n = _points.size();
    if (n < 2) return;
    // The spline is a loop when its first and last points are exactly equal. Both ends then share
    // one tangent taken across the seam, so the curve passes through it without a kink.
    const bool closed = _points[0] == _points[n - 1];
    _tangents.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (i == 0)
            _tangents[i] = closed ? (_points[1] - _points[n - 2]) * 0.5f : (_points[1] - _points[0]) * 0.5f;
        else if (i == n - 1)
            _tangents[i] = closed ? _tangents[0] : (_points[i] - _points[i - 1]) * 0.5f;
        else
            _tangents[i] = (_points[i + 1] - _points[i - 1]) * 0.5f;
    }
}

namespace {
float puSplineClampUnit(float t) {
    if (!(t > 0.0f)) return 0.0f;  // NaN too
    return t < 1.0f ? t : 1.0f;
}
}  // namespace

Vec3 PUSimpleSpline::interpolate(float t) const {
    if (_points.empty()) return Vec3::ZERO;
    t = puSplineClampUnit(t);
    // Gives each segment an equal share of t, however long it is. With 5 points, t = 0.6 becomes
    // 2.4: segment 2, 0.4 of the way along. t = 1 gives index 4 with no remainder, which the other
    // overload answers with the last point.
    const float fSeg = t * static_cast<float>(_points.size() - 1);
    const unsigned int seg = saturatingCast<unsigned int>(fSeg);
    return interpolate(seg, fSeg - static_cast<float>(seg));
}

Vec3 PUSimpleSpline::interpolate(unsigned int fromIndex, float t) const {
    if (_points.empty()) return Vec3::ZERO;
    if (fromIndex >= _points.size()) return _points.back();
    t = puSplineClampUnit(t);
    // Has to come before the reads of fromIndex + 1, because the last point has no successor.
    if (fromIndex + 1 == _points.size() || t == 0.0f) return _points[fromIndex];
    if (t == 1.0f) return _points[fromIndex + 1];
    if (_tangents.size() != _points.size()) return _points[fromIndex];  // tangents never computed

    const float t2 = t * t;
    const float t3 = t2 * t;
    // powers × basis, then × the rows P_i, P_i+1, T_i, T_i+1. The basis is
    // stored with its rows in the matrix's columns.
    const float powers[4] = {t3, t2, t, 1.0f};
    float weights[4];
    for (int c = 0; c < 4; ++c) {
        float w = 0.0f;
        // At t = 0.5 the weights come out as 0.5, 0.5, 0.125 and -0.125: the midpoint of the two
        // points, bent by an eighth of the difference of their tangents.
        for (int r = 0; r < 4; ++r) w += powers[r] * _coeffs.m[r * 4 + c];
        weights[c] = w;
    }
    const Vec3& p1 = _points[fromIndex];
    const Vec3& p2 = _points[fromIndex + 1];
    const Vec3& t1 = _tangents[fromIndex];
    const Vec3& t2v = _tangents[fromIndex + 1];
    return p1 * weights[0] + p2 * weights[1] + t1 * weights[2] + t2v * weights[3];
}

// ---- attributes

float PUDynamicAttributeFixed::getValue(float /*x*/) { return _value; }

void PUDynamicAttributeFixed::copyAttributesTo(PUDynamicAttribute* dynamicAttribute) {
    if (!dynamicAttribute || dynamicAttribute->getType() != DAT_FIXED) return;
    static_cast<PUDynamicAttributeFixed*>(dynamicAttribute)->_value = _value;
}

PUDynamicAttributeFixed* PUDynamicAttributeFixed::clone() {
    auto* a = new (std::nothrow) PUDynamicAttributeFixed();
    if (a) copyAttributesTo(a);
    return a;
}

float PUDynamicAttributeRandom::getValue(float /*x*/) {
    // This draw may round up to exactly 1.
    const float r = static_cast<float>(RandomHelper::getEngine()()) * (1.0f / 4294967296.0f);
    // A draw of 0.25 between 2 and 6 gives 3. The maximum itself can be returned when the draw
    // rounds up to 1.
    return _min + (_max - _min) * r;
}

void PUDynamicAttributeRandom::copyAttributesTo(PUDynamicAttribute* dynamicAttribute) {
    if (!dynamicAttribute || dynamicAttribute->getType() != DAT_RANDOM) return;
    auto* d = static_cast<PUDynamicAttributeRandom*>(dynamicAttribute);
    d->_min = _min;
    d->_max = _max;
}

PUDynamicAttributeRandom* PUDynamicAttributeRandom::clone() {
    auto* a = new (std::nothrow) PUDynamicAttributeRandom();
    if (a) copyAttributesTo(a);
    return a;
}

PUDynamicAttributeCurved::PUDynamicAttributeCurved(InterpolationType interpolationType)
    : _interpolationType(interpolationType) {
    // _type belongs to the base class, so it cannot go in the initialiser list; copyAttributesTo
    // depends on it.
    _type = DAT_CURVED;
}

// Switching to spline after the points were processed does not fill the spline;
// processControlPoints has to run again.
void PUDynamicAttributeCurved::setInterpolationType(InterpolationType interpolationType) {
    _interpolationType = interpolationType;
}

void PUDynamicAttributeCurved::addControlPoint(float x, float y) { _controlPoints.emplace_back(x, y); }

void PUDynamicAttributeCurved::processControlPoints() {
    if (_controlPoints.empty()) return;
    // A stable sort keeps points with equal x in the order they were added, so such a pair forms a
    // step with a predictable direction.
    std::stable_sort(_controlPoints.begin(), _controlPoints.end(),
                     [](const Vec2& a, const Vec2& b) { return a.x < b.x; });
    _range = _controlPoints.back().x - _controlPoints.front().x;
    if (_interpolationType == IT_SPLINE) {
        // Cleared first, or a second call would append the same points again.
        _spline.clear();
        for (const Vec2& p : _controlPoints) _spline.addPoint(Vec3(p.x, p.y, 0.0f));
    }
}

float PUDynamicAttributeCurved::getValue(float x) {
    if (_interpolationType == IT_LINEAR) {
        if (_controlPoints.empty()) return 0.0f;
        // Looks for the first point beyond x and uses the segment that ends there. With points (0,
        // 0) and (10, 20), x = 2.5 starts at point 0 and gives 5. Past the last point its y is
        // held.
        size_t i = 0;
        while (i < _controlPoints.size() && !(_controlPoints[i].x > x)) ++i;
        size_t start;
        if (i == _controlPoints.size())
            start = _controlPoints.size() - 1;
        else
            start = i == 0 ? 0 : i - 1;
        if (start + 1 >= _controlPoints.size()) return _controlPoints[start].y;
        const Vec2& a = _controlPoints[start];
        const Vec2& b = _controlPoints[start + 1];
        const float dx = b.x - a.x;
        if (dx == 0.0f) return a.y;  // equal x: the segment has no slope to follow
        return a.y + (b.y - a.y) * (x - a.x) / dx;
    }
    if (_interpolationType == IT_SPLINE) {
        if (_spline.getNumPoints() < 1) return 0.0f;
        const float t = std::min(x / _range, 1.0f);
        return _spline.interpolate(t).y;
    }
    return 0.0f;
}

void PUDynamicAttributeCurved::copyAttributesTo(PUDynamicAttribute* dynamicAttribute) {
    if (!dynamicAttribute || dynamicAttribute->getType() != DAT_CURVED) return;
    auto* d = static_cast<PUDynamicAttributeCurved*>(dynamicAttribute);
    d->_interpolationType = _interpolationType;
    d->_spline = _spline;
    d->_range = _range;
    d->_controlPoints.insert(d->_controlPoints.end(), _controlPoints.begin(), _controlPoints.end());
    d->processControlPoints();
}

PUDynamicAttributeCurved* PUDynamicAttributeCurved::clone() {
    auto* a = new (std::nothrow) PUDynamicAttributeCurved();
    if (a) copyAttributesTo(a);
    return a;
}

float PUDynamicAttributeOscillate::getValue(float x) {
    constexpr double kPUTwoPi = 2.0 * 3.141592653589793;
    const float fx = _frequency * x;
    // Frequency counts cycles per unit of x, while phase is in radians. Base 1, amplitude 2,
    // frequency 0.25 and phase 0 give 3 at x = 1, a quarter of the way through the cycle.
    if (_oscillationType == OSCT_SINE) return static_cast<float>(_base + _amplitude * std::sin(kPUTwoPi * fx + _phase));
    if (_oscillationType == OSCT_SQUARE) {
        float s = static_cast<float>(std::sin(kPUTwoPi * fx + _phase));
        if (std::fabs(s) < 0.00001f) s = s > 0.0f ? 1.0f : -1.0f;
        return _base + _amplitude * s;
    }
    return 0.0f;
}

void PUDynamicAttributeOscillate::copyAttributesTo(PUDynamicAttribute* dynamicAttribute) {
    if (!dynamicAttribute || dynamicAttribute->getType() != DAT_OSCILLATE) return;
    auto* d = static_cast<PUDynamicAttributeOscillate*>(dynamicAttribute);
    d->_oscillationType = _oscillationType;
    d->_frequency = _frequency;
    d->_phase = _phase;
    d->_base = _base;
    d->_amplitude = _amplitude;
}

PUDynamicAttributeOscillate* PUDynamicAttributeOscillate::clone() {
    auto* a = new (std::nothrow) PUDynamicAttributeOscillate();
    if (a) copyAttributesTo(a);
    return a;
}

// ---- utilities

Vec3 PUUtil::perpendicular(const Vec3& vec) {
    Vec3 perp;
    Vec3::cross(vec, Vec3::UNIT_X, &perp);
    // A vector along X has no usable cross product with X, so Y takes over: (5, 0, 0) yields (0,
    // 0, 1) after normalising.
    if (perp.lengthSquared() < 1e-12f) Vec3::cross(vec, Vec3::UNIT_Y, &perp);
    perp.normalize();
    return perp;
}

Vec3 PUUtil::randomDeviant(const Vec3& vec, float angle, const Vec3& up) {
    // A zero up vector means the caller has no preference, and a perpendicular is chosen.
    Vec3 newUp = up == Vec3::ZERO ? perpendicular(vec) : up;
    Mat4 spin;
    // Spinning the up vector around vec by a random angle picks the side to lean towards; the tilt
    // below then leans vec by `angle`, in radians. With a perpendicular up vector the results lie
    // on a cone around vec; an up vector that is not perpendicular gives a smaller lean.
    Mat4::createRotation(vec, static_cast<float>(puUnitRandom() * 2.0 * 3.141592653589793), &spin);
    spin.transformVector(&newUp);
    Mat4 tilt;
    Mat4::createRotation(newUp, angle, &tilt);
    Vec3 result;
    tilt.transformVector(vec, &result);
    return result;
}

}  // namespace cairn
