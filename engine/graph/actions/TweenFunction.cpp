/*
 * Evaluates the easing curves with plain arithmetic, trigonometry and powers of two, keeping no
 * state between calls. tweenTo is the dispatcher: it maps a type to one curve and supplies the
 * default elastic period. The in-out curves join two half-height pieces at the midpoint. Time is
 * not clamped anywhere, so input outside 0 to 1 extrapolates the formula.
 */
#include "actions/TweenFunction.h"

#include <cmath>

namespace cairn {
namespace tweenfunc {
namespace {

// Single precision throughout, as the curves' exact points depend on it.
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kBackOvershoot = 1.70158f;
constexpr float kElasticPeriod = 0.3f;

inline float exp2f_(float x) { return std::exp2(x); }

}  // namespace

float sineEaseIn(float t) { return -1 * std::cos(t * kHalfPi) + 1; }
float sineEaseOut(float t) { return std::sin(t * kHalfPi); }
float sineEaseInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1); }

float quadraticIn(float t) { return t * t; }
float quadraticOut(float t) { return -t * (t - 2); }
// Doubling the time gives each half its own unit range. For t = 0.75, u goes from 1.5 to 0.5 and
// the result is -0.5 * (0.5 * -1.5 - 1) = 0.875, mirroring the 0.125 at t = 0.25.
float quadraticInOut(float t) {
    float u = t * 2;
    if (u < 1) return u * u * 0.5f;
    u -= 1;
    return -0.5f * (u * (u - 2) - 1);
}

float cubicEaseIn(float t) { return t * t * t; }
float cubicEaseOut(float t) {
    t -= 1;
    return t * t * t + 1;
}
float cubicEaseInOut(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t * t;
    t -= 2;
    return 0.5f * (t * t * t + 2);
}

float quartEaseIn(float t) { return t * t * t * t; }
// After the shift t is -1 to 0. An even power loses that sign, so the term is subtracted from 1
// here, while the cubic and quintic versions add theirs.
float quartEaseOut(float t) {
    t -= 1;
    return -(t * t * t * t - 1);
}
float quartEaseInOut(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t * t * t;
    t -= 2;
    return -0.5f * (t * t * t * t - 2);
}

float quintEaseIn(float t) { return t * t * t * t * t; }
float quintEaseOut(float t) {
    t -= 1;
    return t * t * t * t * t + 1;
}
float quintEaseInOut(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t * t * t * t;
    t -= 2;
    return 0.5f * (t * t * t * t * t + 2);
}

// Subtracts 0.001 everywhere but at exactly 0, so it ends at 0.999.
float expoEaseIn(float t) { return t == 0 ? 0 : exp2f_(10 * (t - 1)) - 0.001f; }
// At 1 the formula would stop at 1 - 2^-10, about 0.999, so the end point is returned directly. At
// 0 it already gives exactly 0.
float expoEaseOut(float t) { return t == 1 ? 1 : -exp2f_(-10 * t) + 1; }
// Both ends are special-cased because the halves would miss them by 0.5 * 2^-10, about 0.0005. At
// 0.5 the second half applies and gives exactly 0.5.
float expoEaseInOut(float t) {
    if (t == 0 || t == 1) return t;
    if (t < 0.5f) return 0.5f * exp2f_(10 * (t * 2 - 1));
    return 0.5f * (-exp2f_(-10 * (t * 2 - 1)) + 2);
}

// A quarter circle: t = 0.6 gives 1 - 0.8 = 0.2. A t above 1 makes the root's argument negative
// and the result NaN.
float circEaseIn(float t) { return -1 * (std::sqrt(1 - t * t) - 1); }
float circEaseOut(float t) {
    t -= 1;
    return std::sqrt(1 - t * t);
}
float circEaseInOut(float t) {
    t *= 2;
    if (t < 1) return -0.5f * (std::sqrt(1 - t * t) - 1);
    t -= 2;
    return 0.5f * (std::sqrt(1 - t * t) + 1);
}

// The quarter-period shift s puts the sine at -1 when t reaches the end, so the curve arrives at
// 1. The early return removes the small 2^-10 remainder at the start.
float elasticEaseIn(float t, float period) {
    if (t == 0 || t == 1) return t;
    const float s = period / 4;
    t -= 1;
    return -exp2f_(10 * t) * std::sin((t - s) * kTwoPi / period);
}

float elasticEaseOut(float t, float period) {
    if (t == 0 || t == 1) return t;
    const float s = period / 4;
    return exp2f_(-10 * t) * std::sin((t - s) * kTwoPi / period) + 1;
}

float elasticEaseInOut(float t, float period) {
    if (t == 0 || t == 1) return t;
    if (period == 0) period = kElasticPeriod * 1.5f;
    const float s = period / 4;
    // Time now runs from -1 to 1 around the midpoint. At 0 the sine is -1, so both halves meet at
    // 0.5.
    t = t * 2 - 1;
    if (t < 0) return -0.5f * exp2f_(10 * t) * std::sin((t - s) * kTwoPi / period);
    return exp2f_(-10 * t) * std::sin((t - s) * kTwoPi / period) * 0.5f + 1;
}

// Dips to about -0.1 near t = 0.42 before rising to 1, so users of the back curves must accept
// values outside 0 to 1.
float backEaseIn(float t) { return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot); }
float backEaseOut(float t) {
    t -= 1;
    return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
}
float backEaseInOut(float t) {
    // Each half is scaled by 0.5, which would halve the dip as well. The larger overshoot restores
    // it to about 0.1.
    const float overshoot = kBackOvershoot * 1.525f;
    t *= 2;
    if (t < 1) return (t * t * ((overshoot + 1) * t - overshoot)) * 0.5f;
    t -= 2;
    return (t * t * ((overshoot + 1) * t + overshoot)) * 0.5f + 1;
}

// Four parabolas of equal steepness, where 7.5625 is 2.75 squared, each peaking at 1 where it
// meets the next. Their low points are 0, 0.75, 0.9375 and 0.984375. For t = 0.5 the second
// applies: (1.375 - 1.5)^2 + 0.75 = 0.765625.
float bounceCurve(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
float bounceEaseIn(float t) { return 1 - bounceCurve(1 - t); }
float bounceEaseOut(float t) { return bounceCurve(t); }
float bounceEaseInOut(float t) {
    if (t < 0.5f) return (1 - bounceCurve(1 - t * 2)) * 0.5f;
    return bounceCurve(t * 2 - 1) * 0.5f + 0.5f;
}

// A cubic Bezier over the odd elements, with t used directly as the curve parameter. The result
// starts at element 1 and ends at element 7, so the array needs at least eight floats. Null means
// linear.
float customEase(float t, float* easingParam) {
    if (!easingParam) return t;
    const float w = 1 - t;
    return easingParam[1] * w * w * w + 3 * easingParam[3] * t * w * w + 3 * easingParam[5] * t * t * w +
           easingParam[7] * t * t * t;
}

float easeIn(float t, float rate) { return std::pow(t, rate); }
float easeOut(float t, float rate) { return std::pow(t, 1 / rate); }
float easeInOut(float t, float rate) {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1.0f - 0.5f * std::pow(2 - t, rate);
}

// Cubic Bezier through a at t = 0 and d at t = 1, pulled towards b and c. At t = 0.5 the weights
// are 1/8, 3/8, 3/8 and 1/8.
float bezierValue(float a, float b, float c, float d, float t) {
    return std::pow(1 - t, 3.0f) * a + 3 * t * std::pow(1 - t, 2.0f) * b + 3 * t * t * (1 - t) * c +
           std::pow(t, 3.0f) * d;
}

float tweenTo(float time, TweenType type, float* easingParam) {
    switch (type) {
        case CustomEasing:
            return customEase(time, easingParam);
        case Linear:
            return time;
        case SineEaseIn:
            return sineEaseIn(time);
        case SineEaseOut:
            return sineEaseOut(time);
        case SineEaseInOut:
            return sineEaseInOut(time);
        case QuadEaseIn:
            return quadraticIn(time);
        case QuadEaseOut:
            return quadraticOut(time);
        case QuadEaseInOut:
            return quadraticInOut(time);
        case CubicEaseIn:
            return cubicEaseIn(time);
        case CubicEaseOut:
            return cubicEaseOut(time);
        case CubicEaseInOut:
            return cubicEaseInOut(time);
        case QuartEaseIn:
            return quartEaseIn(time);
        case QuartEaseOut:
            return quartEaseOut(time);
        case QuartEaseInOut:
            return quartEaseInOut(time);
        case QuintEaseIn:
            return quintEaseIn(time);
        case QuintEaseOut:
            return quintEaseOut(time);
        case QuintEaseInOut:
            return quintEaseInOut(time);
        case ExpoEaseIn:
            return expoEaseIn(time);
        case ExpoEaseOut:
            return expoEaseOut(time);
        case ExpoEaseInOut:
            return expoEaseInOut(time);
        case CircEaseIn:
            return circEaseIn(time);
        case CircEaseOut:
            return circEaseOut(time);
        case CircEaseInOut:
            return circEaseInOut(time);
        case ElasticEaseIn:
            return elasticEaseIn(time, easingParam ? easingParam[0] : kElasticPeriod);
        case ElasticEaseOut:
            return elasticEaseOut(time, easingParam ? easingParam[0] : kElasticPeriod);
        case ElasticEaseInOut:
            return elasticEaseInOut(time, easingParam ? easingParam[0] : kElasticPeriod);
        case BackEaseIn:
            return backEaseIn(time);
        case BackEaseOut:
            return backEaseOut(time);
        case BackEaseInOut:
            return backEaseInOut(time);
        case BounceEaseIn:
            return bounceEaseIn(time);
        case BounceEaseOut:
            return bounceEaseOut(time);
        case BounceEaseInOut:
            return bounceEaseInOut(time);
        default:
            return sineEaseInOut(time);
    }
}

}  // namespace tweenfunc
}  // namespace cairn
