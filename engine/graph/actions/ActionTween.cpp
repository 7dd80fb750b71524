/*
 * Interpolates a float and hands it to the target's delegate on each update. startWithTarget has
 * to run before update, because it computes the _delta that update reads. clone and reverse build
 * fresh actions from the stored settings.
 */
#include "actions/ActionTween.h"

#include "scene2d/Node.h"

namespace cairn {

ActionTween* ActionTween::create(float duration, const std::string& key, float from, float to) {
    return createAction<ActionTween>([&](ActionTween* a) { return a->initWithDuration(duration, key, from, to); });
}

bool ActionTween::initWithDuration(float duration, const std::string& key, float from, float to) {
    ActionInterval::initWithDuration(duration);
    _key = key;
    _from = from;
    _to = to;
    return true;
}

void ActionTween::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _delta = _to - _from;
}

void ActionTween::update(float t) {
    // Counting back from _to lands exactly on it at t = 1. From 10 to 20, t = 0.25 gives 20 - 10 *
    // 0.75 = 12.5.
    if (auto* delegate = dynamic_cast<ActionTweenDelegate*>(_target))
        delegate->updateTweenAction(_to - _delta * (1 - t), _key);
}

ActionTween* ActionTween::clone() const { return create(_duration, _key, _from, _to); }

ActionTween* ActionTween::reverse() const { return create(_duration, _key, _to, _from); }

}  // namespace cairn
