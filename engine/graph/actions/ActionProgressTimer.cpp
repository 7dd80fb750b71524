/*
 * Moves a timer's percentage in a straight line between two values. One action reads its start
 * value from the timer when it starts, the other is given both ends. Starting resolves the target
 * to a timer, and updates write to it only while both the timer and the target are still there.
 */
#include "actions/ActionProgressTimer.h"

#include "base/Log.h"
#include "scene2d/ProgressTimer.h"

namespace cairn {

namespace actionprogress {
// A null target yields null without a log entry; only a node of the wrong type is reported, under
// the action's name.
ProgressTimer* timerOf(Node* target, const char* action) {
    if (!target) return nullptr;
    auto* timer = dynamic_cast<ProgressTimer*>(target);
    if (!timer) log("%s::startWithTarget error: the target is not a ProgressTimer", action);
    return timer;
}
}  // namespace actionprogress

ProgressTo* ProgressTo::create(float duration, float percent) {
    return createAction<ProgressTo>([&](ProgressTo* a) { return a->initWithDuration(duration, percent); });
}

bool ProgressTo::initWithDuration(float duration, float percent) {
    ActionInterval::initWithDuration(duration);
    _to = percent;
    return true;
}

ProgressTo* ProgressTo::clone() const { return create(_duration, _to); }

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _timer = actionprogress::timerOf(target, "ProgressTo");
    // Sampled at start, so a second run sets out from wherever the timer then stands. That is why
    // a clone needs only the end value.
    if (_timer) _from = _timer->getPercentage();
}

void ProgressTo::update(float t) {
    // From 20 to 80, t = 0.5 sets 20 + 60 * 0.5 = 50. Values of t outside 0 to 1 go past the ends,
    // as nothing clamps them here.
    if (_timer && _target) _timer->setPercentage(_from + (_to - _from) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    return createAction<ProgressFromTo>(
        [&](ProgressFromTo* a) { return a->initWithDuration(duration, fromPercentage, toPercentage); });
}

bool ProgressFromTo::initWithDuration(float duration, float fromPercentage, float toPercentage) {
    ActionInterval::initWithDuration(duration);
    _from = fromPercentage;
    _to = toPercentage;
    return true;
}

ProgressFromTo* ProgressFromTo::clone() const { return create(_duration, _from, _to); }

ProgressFromTo* ProgressFromTo::reverse() const { return create(_duration, _to, _from); }

void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _timer = actionprogress::timerOf(target, "ProgressFromTo");
}

void ProgressFromTo::update(float t) {
    if (_timer && _target) _timer->setPercentage(_from + (_to - _from) * t);
}

}  // namespace cairn
