/*
 * Runs an interval action with its progress bent by a curve: a concrete ease turns the time it is
 * given into a curve value and passes that to the inner action's update. ActionEase holds the
 * shared part, which is taking the inner action, starting and stopping it along with the ease, and
 * releasing it at the end. Apart from the Bezier ease, the concrete classes come from macro tables
 * that pair a class with its tweenfunc curve and the way it is reversed. initWithAction has to
 * succeed before startWithTarget starts anything, and the curve classes clone and reverse to null
 * without an inner action.
 */
#include "actions/ActionEase.h"

#include "actions/TweenFunction.h"
#include "base/Log.h"

namespace cairn {

// ------------------------------------------------------------ ActionEase

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    // Refuses a loop before anything is changed. If this ease wrapped an action that already runs
    // it, start, stop and update would call each other without end. Passing the ease to itself is
    // caught as well, since runsAction is true for the object itself.
    if (action->runsAction(this)) {
        log("ActionEase::initWithAction: refused, the action runs this one");
        return false;
    }
    // The ease copies the duration here, so a later change to the inner action's duration does not
    // reach it.
    ActionInterval::initWithDuration(action->getDuration());
    // The destructor releases _inner, so the ease must hold a reference of its own from here on.
    safeAssign(_inner, action);
    return true;
}

// Follows the chain of inner actions down: with A around B around M, A.runsAction(M) asks B, which
// asks M, and M recognises itself. The walk ends because initWithAction refuses loops.
bool ActionEase::runsAction(const Action* action) const {
    return action == this || (_inner && _inner->runsAction(action));
}

ActionEase::~ActionEase() { CC_SAFE_RELEASE(_inner); }

void ActionEase::startWithTarget(Node* target) {
    if (!target || !_inner) {
        log("ActionEase::startWithTarget error: target or _inner is nullptr!");
        return;
    }
    // The base goes first because the inner action is started with the _target that it sets.
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(_target);
}

void ActionEase::stop() {
    // An ease that never got an inner action can still be stopped.
    if (_inner) _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float time) {
    // Without a curve the time goes through unchanged; the concrete eases override this method to
    // bend it.
    if (_inner) _inner->update(time);
}

// An object of this class itself stores the rate but does not use it, because it inherits the
// plain ActionEase::update. Only EaseIn, EaseOut and EaseInOut feed the rate to a curve.
EaseRateAction* EaseRateAction::create(ActionInterval* action, float rate) {
    return createAction<EaseRateAction>([&](EaseRateAction* a) { return a->initWithAction(action, rate); });
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
    // The rate is stored only once the inner action is accepted, so a refused call leaves the old
    // rate in place.
    if (!ActionEase::initWithAction(action)) return false;
    _rate = rate;
    return true;
}

// ------------------------------------------------------------ rate curves

#define CAIRN_EASE_RATE_DEFINE(NAME, CURVE)                                                         \
    NAME* NAME::create(ActionInterval* action, float rate) {                                        \
        return createAction<NAME>([&](NAME* a) { return a->initWithAction(action, rate); });        \
    }                                                                                               \
    NAME* NAME::clone() const { return _inner ? create(_inner->clone(), _rate) : nullptr; }         \
    NAME* NAME::reverse() const { return _inner ? create(_inner->reverse(), 1 / _rate) : nullptr; } \
    void NAME::update(float time) {                                                                 \
        if (_inner) _inner->update(tweenfunc::CURVE(time, _rate));                                  \
    }

// These three keep their own class when reversed and invert the rate instead: a rate of 2 becomes
// 0.5, and reversing again gives 2. Clones keep the rate as it is.
CAIRN_EASE_RATE_DEFINE(EaseIn, easeIn)
CAIRN_EASE_RATE_DEFINE(EaseOut, easeOut)
CAIRN_EASE_RATE_DEFINE(EaseInOut, easeInOut)

#undef CAIRN_EASE_RATE_DEFINE

// ------------------------------------------------------------ plain curves

// (class, curve, class of the reverse)
#define CAIRN_EASE_DEFINE(NAME, CURVE, REVERSE)                                                         \
    NAME* NAME::create(ActionInterval* action) {                                                        \
        return createAction<NAME>([&](NAME* a) { return a->initWithAction(action); });                  \
    }                                                                                                   \
    NAME* NAME::clone() const { return _inner ? create(_inner->clone()) : nullptr; }                    \
    ActionEase* NAME::reverse() const { return _inner ? REVERSE::create(_inner->reverse()) : nullptr; } \
    void NAME::update(float time) {                                                                     \
        if (_inner) _inner->update(tweenfunc::CURVE(time));                                             \
    }

CAIRN_EASE_DEFINE(EaseExponentialIn, expoEaseIn, EaseExponentialOut)
CAIRN_EASE_DEFINE(EaseExponentialOut, expoEaseOut, EaseExponentialIn)
CAIRN_EASE_DEFINE(EaseExponentialInOut, expoEaseInOut, EaseExponentialInOut)
CAIRN_EASE_DEFINE(EaseSineIn, sineEaseIn, EaseSineOut)
CAIRN_EASE_DEFINE(EaseSineOut, sineEaseOut, EaseSineIn)
CAIRN_EASE_DEFINE(EaseSineInOut, sineEaseInOut, EaseSineInOut)
CAIRN_EASE_DEFINE(EaseBounceIn, bounceEaseIn, EaseBounceOut)
CAIRN_EASE_DEFINE(EaseBounceOut, bounceEaseOut, EaseBounceIn)
CAIRN_EASE_DEFINE(EaseBounceInOut, bounceEaseInOut, EaseBounceInOut)
CAIRN_EASE_DEFINE(EaseBackIn, backEaseIn, EaseBackOut)
CAIRN_EASE_DEFINE(EaseBackOut, backEaseOut, EaseBackIn)
CAIRN_EASE_DEFINE(EaseBackInOut, backEaseInOut, EaseBackInOut)
CAIRN_EASE_DEFINE(EaseQuadraticActionIn, quadraticIn, EaseQuadraticActionIn)
CAIRN_EASE_DEFINE(EaseQuadraticActionOut, quadraticOut, EaseQuadraticActionOut)
CAIRN_EASE_DEFINE(EaseQuadraticActionInOut, quadraticInOut, EaseQuadraticActionInOut)
CAIRN_EASE_DEFINE(EaseQuarticActionIn, quartEaseIn, EaseQuarticActionIn)
CAIRN_EASE_DEFINE(EaseQuarticActionOut, quartEaseOut, EaseQuarticActionOut)
CAIRN_EASE_DEFINE(EaseQuarticActionInOut, quartEaseInOut, EaseQuarticActionInOut)
CAIRN_EASE_DEFINE(EaseQuinticActionIn, quintEaseIn, EaseQuinticActionIn)
CAIRN_EASE_DEFINE(EaseQuinticActionOut, quintEaseOut, EaseQuinticActionOut)
CAIRN_EASE_DEFINE(EaseQuinticActionInOut, quintEaseInOut, EaseQuinticActionInOut)
CAIRN_EASE_DEFINE(EaseCircleActionIn, circEaseIn, EaseCircleActionIn)
CAIRN_EASE_DEFINE(EaseCircleActionOut, circEaseOut, EaseCircleActionOut)
CAIRN_EASE_DEFINE(EaseCircleActionInOut, circEaseInOut, EaseCircleActionInOut)
CAIRN_EASE_DEFINE(EaseCubicActionIn, cubicEaseIn, EaseCubicActionIn)
CAIRN_EASE_DEFINE(EaseCubicActionOut, cubicEaseOut, EaseCubicActionOut)
CAIRN_EASE_DEFINE(EaseCubicActionInOut, cubicEaseInOut, EaseCubicActionInOut)

#undef CAIRN_EASE_DEFINE

// ------------------------------------------------------------ elastic curves

bool EaseElastic::initWithAction(ActionInterval* action, float period) {
    // As with the rate, a refused inner action leaves the period untouched.
    if (!ActionEase::initWithAction(action)) return false;
    _period = period;
    return true;
}

// The arguments are the class, its curve and the class of its reverse. Clone and reverse pass the
// period on, so a period set by the caller is not lost to the 0.3 that the one-argument create
// uses.
#define CAIRN_EASE_ELASTIC_DEFINE(NAME, CURVE, REVERSE)                                                           \
    NAME* NAME::create(ActionInterval* action) { return create(action, 0.3f); }                                   \
    NAME* NAME::create(ActionInterval* action, float period) {                                                    \
        return createAction<NAME>([&](NAME* a) { return a->initWithAction(action, period); });                    \
    }                                                                                                             \
    NAME* NAME::clone() const { return _inner ? create(_inner->clone(), _period) : nullptr; }                     \
    EaseElastic* NAME::reverse() const { return _inner ? REVERSE::create(_inner->reverse(), _period) : nullptr; } \
    void NAME::update(float time) {                                                                               \
        if (_inner) _inner->update(tweenfunc::CURVE(time, _period));                                              \
    }

CAIRN_EASE_ELASTIC_DEFINE(EaseElasticIn, elasticEaseIn, EaseElasticOut)
CAIRN_EASE_ELASTIC_DEFINE(EaseElasticOut, elasticEaseOut, EaseElasticIn)
CAIRN_EASE_ELASTIC_DEFINE(EaseElasticInOut, elasticEaseInOut, EaseElasticInOut)

#undef CAIRN_EASE_ELASTIC_DEFINE

// ------------------------------------------------------------ bezier

EaseBezierAction* EaseBezierAction::create(ActionInterval* action) {
    return createAction<EaseBezierAction>([&](EaseBezierAction* a) { return a->initWithAction(action); });
}

// The values are stored as given, with no check or clamp, and count from the next update on. On a
// cubic Bezier p0 is the progress at time 0 and p3 the progress at time 1, so a p3 other than 1
// leaves the inner action somewhere else than at its end.
void EaseBezierAction::setBezierParamer(float p0, float p1, float p2, float p3) {
    _p0 = p0;
    _p1 = p1;
    _p2 = p2;
    _p3 = p3;
}

EaseBezierAction* EaseBezierAction::clone() const {
    if (!_inner) return nullptr;
    EaseBezierAction* copy = create(_inner->clone());
    // create leaves the default parameters in the copy, so the curve has to be carried over
    // separately.
    if (copy) copy->setBezierParamer(_p0, _p1, _p2, _p3);
    return copy;
}

EaseBezierAction* EaseBezierAction::reverse() const {
    if (!_inner) return nullptr;
    EaseBezierAction* reversed = create(_inner->reverse());
    if (reversed) reversed->setBezierParamer(_p3, _p2, _p1, _p0);
    return reversed;
}

void EaseBezierAction::update(float time) {
    // The inner action gets the height of the curve at this time. With the parameters (0, 0, 0,
    // 1), for example, time 0.5 gives 0.125, a slow start.
    if (_inner) _inner->update(tweenfunc::bezierValue(_p0, _p1, _p2, _p3, time));
}

}  // namespace cairn
