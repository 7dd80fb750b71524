/*
 * Runs actions that last for some time and the composites built from them. step() turns elapsed
 * seconds into progress from 0 to 1 and calls update(); a composite's update() then maps that
 * progress onto its children and calls their update() through passUpdate(), so children of a
 * Sequence, Spawn or Repeat do not count time themselves. RepeatForever is the exception and
 * drives its child through step(). A child has to be started with startWithTarget() before it is
 * updated, and composites stop it when its part ends. Composites retain their children, and before
 * taking one they ask runsAction() whether it already contains them.
 */
#include "actions/ActionInterval.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "actions/ActionInstant.h"
#include "base/Log.h"
#include "scene2d/Node.h"

namespace cairn {
namespace actioninterval {

// A composite hands `t` to a child unless a script engine takes it.
inline void passUpdate(int passerScriptType, FiniteTimeAction* child, float t) {
    // The script engine gets the first chance at the call; when it takes it, the child's own
    // update() is not run here.
    if (!actionUpdateTakenByScript(passerScriptType, child, &t)) child->update(t);
}

// Sequence and Spawn hold two actions each; a longer list becomes a left-leaning
// chain of pairs, and a lone action is paired with a no-op so it still runs.
template <class Pair>
Pair* pairVariableList(FiniteTimeAction* action1, va_list args) {
    if (!action1) return nullptr;
    FiniteTimeAction* prev = action1;
    bool oneAction = true;
    for (;;) {
        // The list must end with nullptr. Without it va_arg reads past the arguments, which is
        // undefined behaviour.
        FiniteTimeAction* now = va_arg(args, FiniteTimeAction*);
        if (!now) {
            if (oneAction) prev = Pair::createWithTwoActions(prev, ExtraAction::create());
            break;
        }
        // For the list A, B, C this builds (A, B) first and then ((A, B), C).
        prev = Pair::createWithTwoActions(prev, now);
        oneAction = false;
        // A refused pair ends the loop with null, which becomes the result.
        if (!prev) break;
    }
    // The cast holds because prev is by now either null or a Pair: even a lone first action was
    // wrapped above.
    return static_cast<Pair*>(prev);
}

// The outermost pair is `self`, so the last action is its second half.
template <class Pair>
bool initPairFromList(Pair* self, const Vector<FiniteTimeAction*>& arrayOfActions) {
    const ssize_t count = arrayOfActions.size();
    if (count == 0) return false;
    if (count == 1) return self->initWithTwoActions(arrayOfActions.at(0), ExtraAction::create());
    FiniteTimeAction* prev = arrayOfActions.at(0);
    // With A, B, C, D the loop builds ((A, B), C) and leaves D for the outer pair. With two
    // actions it does not run at all. If a pairing fails, prev is null and the final init refuses
    // it.
    for (ssize_t i = 1; i < count - 1 && prev; ++i) prev = Pair::createWithTwoActions(prev, arrayOfActions.at(i));
    return self->initWithTwoActions(prev, arrayOfActions.at(count - 1));
}

}  // namespace actioninterval

using actioninterval::initPairFromList;
using actioninterval::pairVariableList;
using actioninterval::passUpdate;

// ------------------------------------------------------------ ActionInterval

bool ActionInterval::initWithDuration(float d) {
    _duration = d;
    _elapsed = 0;
    _firstTick = true;
    _done = false;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    _firstTick = true;
    _done = false;
}

void ActionInterval::step(float dt) {
    // The first tick discards dt, so an action begins at progress 0 however long the frame before
    // it was. With a duration of 2, three calls of step(0.5) give 0, 0.25 and 0.5.
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0;
    } else {
        _elapsed += dt;
    }
    // fmin/fmax drop a NaN operand: 0/0 gives 1, a negative elapsed 0.
    float progress = std::fmax(std::fmin(_elapsed / _duration, 1.0f), 0.0f);
    if (actionUpdateTakenByScript(_scriptType, this, &progress)) return;
    update(progress);
    // Set here and not in update(), so an interval child driven by a composite keeps _done false;
    // Sequence::update() depends on this. A zero duration is done on the first tick, as 0 >= 0.
    _done = _elapsed >= _duration;
}

// ------------------------------------------------------------ ExtraAction, DelayTime

ExtraAction* ExtraAction::create() {
    return createAction<ExtraAction>([](ExtraAction*) { return true; });
}

ExtraAction* ExtraAction::clone() const { return create(); }

ExtraAction* ExtraAction::reverse() const { return create(); }

DelayTime* DelayTime::create(float d) {
    return createAction<DelayTime>([d](DelayTime* a) { return a->initWithDuration(d); });
}

DelayTime* DelayTime::clone() const { return create(_duration); }

DelayTime* DelayTime::reverse() const { return create(_duration); }

// ------------------------------------------------------------ Sequence

Sequence* Sequence::create(FiniteTimeAction* action1, ...) {
    va_list params;
    va_start(params, action1);
    Sequence* ret = createWithVariableList(action1, params);
    va_end(params);
    return ret;
}

Sequence* Sequence::createWithVariableList(FiniteTimeAction* action1, va_list args) {
    return pairVariableList<Sequence>(action1, args);
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& arrayOfActions) {
    return createAction<Sequence>([&](Sequence* s) { return s->init(arrayOfActions); });
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo) {
    return createAction<Sequence>([&](Sequence* s) { return s->initWithTwoActions(actionOne, actionTwo); });
}

bool Sequence::init(const Vector<FiniteTimeAction*>& arrayOfActions) {
    return initPairFromList(this, arrayOfActions);
}

bool Sequence::initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo) {
    if (!actionOne || !actionTwo) {
        log("Sequence::initWithTwoActions error: action is nullptr!!");
        return false;
    }
    // Children are retained, so a sequence inside its own child would keep itself alive, and
    // runsAction() would recurse without end. A sequence that is initialised a second time can run
    // into this.
    if (actionOne->runsAction(this) || actionTwo->runsAction(this)) {
        log("Sequence::initWithTwoActions: refused, an action runs this one");
        return false;
    }
    initWithDuration(actionOne->getDuration() + actionTwo->getDuration());
    safeAssign(_actions[0], actionOne);
    safeAssign(_actions[1], actionTwo);
    // Remembered for isDone(), which has to ask an instant second half whether it really ran.
    _secondInstant = dynamic_cast<ActionInstant*>(actionTwo) != nullptr;
    return true;
}

bool Sequence::runsAction(const Action* action) const {
    return action == this || (_actions[0] && _actions[0]->runsAction(action)) ||
           (_actions[1] && _actions[1]->runsAction(action));
}

Sequence::~Sequence() {
    CC_SAFE_RELEASE(_actions[0]);
    CC_SAFE_RELEASE(_actions[1]);
}

Sequence* Sequence::clone() const {
    if (!_actions[0] || !_actions[1]) return nullptr;
    return create(_actions[0]->clone(), _actions[1]->clone(), nullptr);
}

Sequence* Sequence::reverse() const {
    if (!_actions[0] || !_actions[1]) return nullptr;
    // Both the order and the parts are reversed: A then B becomes B backwards, then A backwards.
    return createWithTwoActions(_actions[1]->reverse(), _actions[0]->reverse());
}

void Sequence::startWithTarget(Node* target) {
    if (!target) {
        log("Sequence::startWithTarget error: target is nullptr!");
        return;
    }
    if (!_actions[0] || !_actions[1]) {
        log("Sequence::startWithTarget error: _actions[0] or _actions[1] is nullptr!");
        return;
    }
    // _split is the share of the timeline that belongs to the first action. Lengths of 1 and 3
    // seconds give 1 / 4 = 0.25. A first action without length gives 0, so update() goes straight
    // to the second half and runs the first as a skipped part.
    if (_duration > FLT_EPSILON)
        _split = _actions[0]->getDuration() > FLT_EPSILON ? _actions[0]->getDuration() / _duration : 0;
    ActionInterval::startWithTarget(target);
    // -1 means that neither child has been started; otherwise _last is the index of the running
    // one.
    _last = -1;
}

void Sequence::stop() {
    // The running child is the one left to stop, since update() stops a child when it moves on to
    // the other.
    if (_last != -1 && _actions[_last]) _actions[_last]->stop();
    ActionInterval::stop();
}

bool Sequence::isDone() const {
    // The end of the timeline alone is not enough here: the instant action must have set its own
    // flag too. _secondInstant turns true after both children are stored, so _actions[1] is not
    // null.
    if (_secondInstant) return _done && _actions[1]->isDone();
    return _done;
}

void Sequence::update(float t) {
    // Never started on a target (refused): nothing to hand out.
    if (!_actions[0] || !_actions[1] || !_target) return;
    int found = 0;
    float newT = 0;
    // Rescales t to the chosen child's own 0 to 1 range. With a split of 0.25, t = 0.1 gives the
    // first child 0.4, and t = 0.5 gives the second 0.25 / 0.75, about 0.33.
    if (t < _split) {
        found = 0;
        newT = _split != 0 ? t / _split : 1;
    } else {
        found = 1;
        // A split of 1 means that the second action has no length. It gets 1 directly, which
        // avoids dividing by zero.
        newT = _split == 1 ? 1 : (t - _split) / (1 - _split);
    }

    if (found == 1) {
        if (_last == -1) {
            // The first part was jumped over: it still runs, completely.
            _actions[0]->startWithTarget(_target);
            passUpdate(_scriptType, _actions[0], 1.0f);
            _actions[0]->stop();
        } else if (_last == 0) {
            // The last frame rarely lands exactly on the split, so the first child is brought to
            // its end state before it is stopped.
            passUpdate(_scriptType, _actions[0], 1.0f);
            _actions[0]->stop();
        }
    } else if (_last == 1) {
        // Time went backwards into the first part.
        passUpdate(_scriptType, _actions[1], 0);
        // The second child has just been sent back to its start state, so it can be stopped before
        // the first one is started again.
        _actions[1]->stop();
    }

    // Keeps an instant child from repeating its work on later frames. An interval child still
    // reports false here and goes on to be updated.
    if (found == _last && _actions[found]->isDone()) return;
    // A child is started on a change of half and not on each frame, because a start resets its
    // state.
    if (found != _last) _actions[found]->startWithTarget(_target);
    passUpdate(_scriptType, _actions[found], newT);
    _last = found;
}

// ------------------------------------------------------------ Spawn

Spawn* Spawn::create(FiniteTimeAction* action1, ...) {
    va_list params;
    va_start(params, action1);
    Spawn* ret = createWithVariableList(action1, params);
    va_end(params);
    return ret;
}

Spawn* Spawn::createWithVariableList(FiniteTimeAction* action1, va_list args) {
    return pairVariableList<Spawn>(action1, args);
}

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& arrayOfActions) {
    return createAction<Spawn>([&](Spawn* s) { return s->init(arrayOfActions); });
}

bool Spawn::runsAction(const Action* action) const {
    return action == this || (_one && _one->runsAction(action)) || (_two && _two->runsAction(action));
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2) {
    return createAction<Spawn>([&](Spawn* s) { return s->initWithTwoActions(action1, action2); });
}

bool Spawn::init(const Vector<FiniteTimeAction*>& arrayOfActions) {
    return initPairFromList(this, arrayOfActions);
}

bool Spawn::initWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2) {
    if (!action1 || !action2) {
        log("Spawn::initWithTwoActions error: action is nullptr!");
        return false;
    }
    // Same guard against a retain loop as in Sequence::initWithTwoActions().
    if (action1->runsAction(this) || action2->runsAction(this)) {
        log("Spawn::initWithTwoActions: refused, an action runs this one");
        return false;
    }
    const float d1 = action1->getDuration();
    const float d2 = action2->getDuration();
    initWithDuration(std::max(d1, d2));
    FiniteTimeAction* one = action1;
    FiniteTimeAction* two = action2;
    // update() hands both children the same t, so they must be equally long or the shorter one
    // would be stretched. With lengths 3 and 1, the second becomes a sequence of itself and a 2
    // second delay.
    if (d1 > d2)
        two = Sequence::createWithTwoActions(action2, DelayTime::create(d1 - d2));
    else if (d1 < d2)
        one = Sequence::createWithTwoActions(action1, DelayTime::create(d2 - d1));
    // Checked before either field is assigned, so a failed padding leaves the old children in
    // place.
    if (!one || !two) return false;
    safeAssign(_one, one);
    safeAssign(_two, two);
    return true;
}

Spawn::~Spawn() {
    CC_SAFE_RELEASE(_one);
    CC_SAFE_RELEASE(_two);
}

Spawn* Spawn::clone() const {
    if (!_one || !_two) return nullptr;
    return createWithTwoActions(_one->clone(), _two->clone());
}

Spawn* Spawn::reverse() const {
    if (!_one || !_two) return nullptr;
    // The padding is reversed with its action and moves to the front. A 1 second action padded to
    // 3 waits 2 seconds and then plays backwards, so both children still end together.
    return createWithTwoActions(_one->reverse(), _two->reverse());
}

void Spawn::startWithTarget(Node* target) {
    if (!target) {
        log("Spawn::startWithTarget error: target is nullptr!");
        return;
    }
    if (!_one || !_two) {
        log("Spawn::startWithTarget error: _one or _two is nullptr!");
        return;
    }
    ActionInterval::startWithTarget(target);
    _one->startWithTarget(target);
    _two->startWithTarget(target);
}

void Spawn::stop() {
    if (_one) _one->stop();
    if (_two) _two->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (!_target) return;
    if (_one) passUpdate(_scriptType, _one, t);
    if (_two) passUpdate(_scriptType, _two, t);
}

// ------------------------------------------------------------ Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    return createAction<Repeat>([&](Repeat* r) { return r->initWithAction(action, times); });
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times) {
    if (!action) return false;
    // Same guard as in the other composites. It comes before any field is written, so a refused
    // call changes nothing.
    if (action->runsAction(this)) {
        log("Repeat::initWithAction: refused, the action runs this one");
        return false;
    }
    initWithDuration(action->getDuration() * static_cast<float>(times));
    _times = times;
    setInnerAction(action);
    _actionInstant = dynamic_cast<ActionInstant*>(action) != nullptr;
    _total = 0;
    return true;
}

Repeat::~Repeat() { CC_SAFE_RELEASE(_innerAction); }

// Swaps the child alone; the duration and _actionInstant are worked out in initWithAction().
void Repeat::setInnerAction(FiniteTimeAction* action) {
    if (_innerAction == action) return;
    if (action && action->runsAction(this)) {
        log("Repeat::setInnerAction: refused, the action runs this one");
        return;
    }
    // The new child is retained before the old one is released, in case the old one holds the last
    // reference to it.
    CC_SAFE_RETAIN(action);
    CC_SAFE_RELEASE(_innerAction);
    _innerAction = action;
}

bool Repeat::runsAction(const Action* action) const {
    return action == this || (_innerAction && _innerAction->runsAction(action));
}

Repeat* Repeat::clone() const { return _innerAction ? create(_innerAction->clone(), _times) : nullptr; }

Repeat* Repeat::reverse() const { return _innerAction ? create(_innerAction->reverse(), _times) : nullptr; }

void Repeat::startWithTarget(Node* target) {
    _total = 0;
    // _nextDt is the progress at which the current repetition ends. Three runs of a 2 second
    // action give 2 / 6, about 0.333. A child without length gives 0 / 0, a NaN that update()
    // tests for.
    _nextDt = _innerAction ? _innerAction->getDuration() / _duration : 0;
    ActionInterval::startWithTarget(target);
    if (_innerAction) _innerAction->startWithTarget(target);
}

void Repeat::stop() {
    if (_innerAction) _innerAction->stop();
    ActionInterval::stop();
}

void Repeat::update(float dt) {
    if (!_innerAction) return;
    if (std::isnan(_nextDt)) {
        // A zero-duration inner action has no boundaries to cross (0 / 0):
        // every repetition runs now, in the repeat's only step.
        while (_total < _times) {
            // startWithTarget() has already started the first repetition, so a restart is needed
            // from the second one on.
            if (_total > 0) _innerAction->startWithTarget(_target);
            passUpdate(_scriptType, _innerAction, 1.0f);
            ++_total;
            _innerAction->stop();
        }
        return;
    }

    const float share = _innerAction->getDuration() / _duration;
    if (dt >= _nextDt) {
        // A long frame can cross several boundaries, and each crossed repetition is still
        // completed. With three repetitions, a jump to 0.7 passes 0.333 and 0.667, completes two
        // and starts the third.
        while (dt >= _nextDt && _total < _times) {
            passUpdate(_scriptType, _innerAction, 1.0f);
            _total++;
            _innerAction->stop();
            _innerAction->startWithTarget(_target);
            // Multiplied out from the count instead of adding share each time, so rounding errors
            // do not pile up over many repetitions.
            _nextDt = share * static_cast<float>(_total + 1);
        }
        // The last repetition completes exactly at the end.
        if (std::fabs(dt - 1.0f) < FLT_EPSILON && _total < _times) {
            // Rounding can leave the last boundary slightly above 1, where the loop does not reach
            // it. Without this step _total would stay one short and isDone() would not turn true.
            passUpdate(_scriptType, _innerAction, 1.0f);
            _total++;
        }
        // An instant action ignores the progress value, so a partial update would run it an extra
        // time.
        if (!_actionInstant) {
            // The loop restarts the child even after the final repetition, and this stop ends that
            // surplus start.
            if (_total == _times)
                _innerAction->stop();
            else
                // Progress past the repetition's start on the repeat's own
                // timeline, deliberately not rescaled to the repetition.
                passUpdate(_scriptType, _innerAction, dt - (_nextDt - share));
        }
    } else {
        // No boundary was crossed, so the fraction of dt * _times is the progress within the
        // repetition. With three repetitions, 0.2 gives 0.6; 0.4, once the first is complete,
        // gives 1.2 and so 0.2.
        passUpdate(_scriptType, _innerAction, std::fmod(dt * static_cast<float>(_times), 1.0f));
    }
}

// Completion is decided by the count, not by elapsed time. With _times at 0 it is true from the
// start.
bool Repeat::isDone() const { return _total == _times; }

// ------------------------------------------------------------ RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return createAction<RepeatForever>([&](RepeatForever* r) { return r->initWithAction(action); });
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    if (!action) {
        log("RepeatForever::initWithAction error:action is nullptr!");
        return false;
    }
    if (action->runsAction(this)) {
        log("RepeatForever::initWithAction: refused, the action runs this one");
        return false;
    }
    setInnerAction(action);
    return true;
}

RepeatForever::~RepeatForever() { CC_SAFE_RELEASE(_innerAction); }

void RepeatForever::setInnerAction(ActionInterval* action) {
    if (_innerAction == action) return;
    if (action && action->runsAction(this)) {
        log("RepeatForever::setInnerAction: refused, the action runs this one");
        return;
    }
    CC_SAFE_RETAIN(action);
    CC_SAFE_RELEASE(_innerAction);
    _innerAction = action;
}

bool RepeatForever::runsAction(const Action* action) const {
    return action == this || (_innerAction && _innerAction->runsAction(action));
}

RepeatForever* RepeatForever::clone() const { return _innerAction ? create(_innerAction->clone()) : nullptr; }

RepeatForever* RepeatForever::reverse() const { return _innerAction ? create(_innerAction->reverse()) : nullptr; }

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (_innerAction) _innerAction->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    if (!_innerAction) return;
    // The child keeps its own clock here, which is why its elapsed time can be read below.
    _innerAction->step(dt);
    const float d = _innerAction->getDuration();
    // A child without length is not restarted, because fmod by zero would give NaN.
    if (_innerAction->isDone() && d > 0) {
        float overshoot = _innerAction->getElapsed() - d;
        // Whole loops missed in a long frame are dropped and the phase is kept. For a 2 second
        // child at 5.5 seconds, the overshoot of 3.5 becomes 1.5.
        if (overshoot > d) overshoot = std::fmod(overshoot, d);
        _innerAction->startWithTarget(_target);
        // The restart's first tick (update 0), then the time it overshot.
        _innerAction->step(0.0f);
        // This needs the zero step before it: a first tick throws its dt away, so the overshoot
        // would be lost.
        _innerAction->step(overshoot);
    }
}

// ------------------------------------------------------------ ReverseTime

ReverseTime* ReverseTime::create(FiniteTimeAction* action) {
    if (!action) {
        log("ReverseTime::create error: action is nullptr!");
        return nullptr;
    }
    // Works on a copy, so the caller's action can still be run or placed in another composite. If
    // clone() returns null, initWithAction() logs it and the creation fails.
    FiniteTimeAction* copy = action->clone();
    return createAction<ReverseTime>([copy](ReverseTime* r) { return r->initWithAction(copy); });
}

bool ReverseTime::initWithAction(FiniteTimeAction* action) {
    if (!action || action == _other) {
        log("ReverseTime::initWithAction error: action is null or action equal to _other");
        return false;
    }
    if (action->runsAction(this)) {
        log("ReverseTime::initWithAction: refused, the action runs this one");
        return false;
    }
    initWithDuration(action->getDuration());
    // Assigned after the checks, so a refused action leaves the previous one in place.
    safeAssign(_other, action);
    return true;
}

ReverseTime::~ReverseTime() { CC_SAFE_RELEASE(_other); }

bool ReverseTime::runsAction(const Action* action) const {
    return action == this || (_other && _other->runsAction(action));
}

ReverseTime* ReverseTime::clone() const { return _other ? create(_other->clone()) : nullptr; }

ActionInterval* ReverseTime::reverse() const {
    if (!_other) return nullptr;
    // Reversing a reversal gives back a copy of the forward action; an
    // instant one is wrapped so that the result is still an interval.
    FiniteTimeAction* copy = _other->clone();
    if (auto* interval = dynamic_cast<ActionInterval*>(copy)) return interval;
    return copy ? Sequence::create(copy, nullptr) : nullptr;
}

void ReverseTime::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (_other) _other->startWithTarget(target);
}

void ReverseTime::stop() {
    if (_other) _other->stop();
    ActionInterval::stop();
}

void ReverseTime::update(float t) {
    // Mirrors the progress: 0.25 on this timeline is 0.75 for the child, which therefore starts at
    // its end state and finishes at its beginning.
    if (_other) passUpdate(_scriptType, _other, 1 - t);
}

// ------------------------------------------------------------ TargetedAction

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    return createAction<TargetedAction>([&](TargetedAction* a) { return a->initWithTarget(target, action); });
}

bool TargetedAction::initWithTarget(Node* target, FiniteTimeAction* action) {
    if (!action) {
        log("TargetedAction::initWithTarget error: action is nullptr!");
        return false;
    }
    if (action->runsAction(this)) {
        log("TargetedAction::initWithTarget: refused, the action runs this one");
        return false;
    }
    initWithDuration(action->getDuration());
    // Both the node and the action are held until the destructor, so the node object outlives its
    // removal from the scene while this action exists.
    safeAssign(_forcedTarget, target);
    safeAssign(_action, action);
    return true;
}

bool TargetedAction::runsAction(const Action* action) const {
    return action == this || (_action && _action->runsAction(action));
}

TargetedAction::~TargetedAction() {
    CC_SAFE_RELEASE(_forcedTarget);
    CC_SAFE_RELEASE(_action);
}

// The child receives its node in startWithTarget(), so a new target set while running applies from
// the next start.
void TargetedAction::setForcedTarget(Node* forcedTarget) { safeAssign(_forcedTarget, forcedTarget); }

// The copy gets its own action but shares the forced target node.
TargetedAction* TargetedAction::clone() const { return _action ? create(_forcedTarget, _action->clone()) : nullptr; }

TargetedAction* TargetedAction::reverse() const {
    return _action ? create(_forcedTarget, _action->reverse()) : nullptr;
}

void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The child runs on the forced target, while this action itself stays bound to the node it was
    // started on.
    if (_action) _action->startWithTarget(_forcedTarget);
}

void TargetedAction::stop() {
    if (_action) _action->stop();
}

void TargetedAction::update(float time) {
    // Progress passes through unscaled because initWithTarget() took over the child's duration.
    if (_action) passUpdate(_scriptType, _action, time);
}

// ------------------------------------------------------------ ActionFloat

ActionFloat* ActionFloat::create(float duration, float from, float to, ActionFloatCallback callback) {
    return createAction<ActionFloat>(
        [&](ActionFloat* a) { return a->initWithDuration(duration, from, to, std::move(callback)); });
}

bool ActionFloat::initWithDuration(float duration, float from, float to, ActionFloatCallback callback) {
    // The qualified name is required, since the four-argument version hides the inherited one.
    ActionInterval::initWithDuration(duration);
    _from = from;
    _to = to;
    _callback = std::move(callback);
    return true;
}

void ActionFloat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // update() relies on this difference, so the action has to be started before it is updated.
    _delta = _to - _from;
}

void ActionFloat::update(float delta) {
    // Counts back from the end value. From 10 to 30, progress 0.25 gives 30 - 20 * 0.75 = 15. At
    // progress 1 the subtracted part is zero, so the callback receives _to without rounding error.
    // An empty callback is skipped.
    if (_callback) _callback(_to - _delta * (1 - delta));
}

ActionFloat* ActionFloat::reverse() const { return create(_duration, _to, _from, _callback); }

ActionFloat* ActionFloat::clone() const { return create(_duration, _from, _to, _callback); }

}  // namespace cairn
