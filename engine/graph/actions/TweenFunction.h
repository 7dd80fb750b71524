#pragma once
// The easing curves: pure single-precision functions of a normalised time
// (0 at the start of a motion, 1 at its end), and tweenTo, which picks one
// by tween type for timelines and armatures. Any thread may call them.
// Exact points callers rely on: expoEaseIn ends at 0.999, not 1; the
// elastic curves give exactly t at 0 and 1; elasticEaseInOut replaces a
// period of exactly 0 by 0.45000002; the bounce bounds are strict.

namespace cairn {
namespace tweenfunc {

// Fixed to int: frames and scripts keep numbers that name no curve (eased
// as sine in-out), so every int must be a value of the type.
enum TweenType : int {
    CustomEasing = -1,
    Linear,
    SineEaseIn,
    SineEaseOut,
    SineEaseInOut,
    QuadEaseIn,
    QuadEaseOut,
    QuadEaseInOut,
    CubicEaseIn,
    CubicEaseOut,
    CubicEaseInOut,
    QuartEaseIn,
    QuartEaseOut,
    QuartEaseInOut,
    QuintEaseIn,
    QuintEaseOut,
    QuintEaseInOut,
    ExpoEaseIn,
    ExpoEaseOut,
    ExpoEaseInOut,
    CircEaseIn,
    CircEaseOut,
    CircEaseInOut,
    ElasticEaseIn,
    ElasticEaseOut,
    ElasticEaseInOut,
    BackEaseIn,
    BackEaseOut,
    BackEaseInOut,
    BounceEaseIn,
    BounceEaseOut,
    BounceEaseInOut,
    TweenEasingMax = 10000
};

// Types outside -1 .. 30 give sineEaseInOut. Elastic types read their
// period from element 0 of easingParam (0.3 when it is null); CustomEasing
// reads elements 1, 3, 5 and 7.
float tweenTo(float time, TweenType type, float* easingParam);

float sineEaseIn(float time);
float sineEaseOut(float time);
float sineEaseInOut(float time);

float cubicEaseIn(float time);
float cubicEaseOut(float time);
float cubicEaseInOut(float time);

float quartEaseIn(float time);
float quartEaseOut(float time);
float quartEaseInOut(float time);

float quintEaseIn(float time);
float quintEaseOut(float time);
float quintEaseInOut(float time);

float expoEaseIn(float time);
float expoEaseOut(float time);
float expoEaseInOut(float time);

float circEaseIn(float time);
float circEaseOut(float time);
float circEaseInOut(float time);

float elasticEaseIn(float time, float period);
float elasticEaseOut(float time, float period);
float elasticEaseInOut(float time, float period);

float backEaseIn(float time);
float backEaseOut(float time);
float backEaseInOut(float time);

float bounceCurve(float time);
float bounceEaseIn(float time);
float bounceEaseOut(float time);
float bounceEaseInOut(float time);

float customEase(float time, float* easingParam);

float easeIn(float time, float rate);
float easeOut(float time, float rate);
float easeInOut(float time, float rate);

float quadraticIn(float time);
float quadraticOut(float time);
float quadraticInOut(float time);

float bezierValue(float a, float b, float c, float d, float t);

}  // namespace tweenfunc
}  // namespace cairn
