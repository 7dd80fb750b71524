/*
 * Carries out actions that finish in one go: step() hands progress 1 to update(), the base
 * update() marks the action done, and the overrides then act on _target. The work sits in update()
 * rather than step() because composites call update() directly. Objects are made through
 * createAction with a small init lambda. CallFunc adds one more hop, from update() to the virtual
 * execute(), which CallFuncN replaces to pass the node along.
 */
#include "actions/ActionInstant.h"

#include "base/Log.h"
#include "scene2d/Node.h"
#include "scene2d/Sprite.h"

namespace cairn {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    float progress = 1.0f;
    // _done is set in update(), so when a script takes the call this method leaves the flag as it
    // was.
    if (actionUpdateTakenByScript(_scriptType, this, &progress)) return;
    update(progress);
}

// Progress is ignored. A composite that hands an instant action 0, as Sequence does when time runs
// backwards, still makes it do its work.
void ActionInstant::update(float) { _done = true; }

// ------------------------------------------------------------ visibility

Show* Show::create() {
    return createAction<Show>([](Show*) { return true; });
}

void Show::update(float time) {
    ActionInstant::update(time);
    if (_target) _target->setVisible(true);
}

// Returns the common base type because the opposite of Show is a different class.
ActionInstant* Show::reverse() const { return Hide::create(); }

Show* Show::clone() const { return create(); }

Hide* Hide::create() {
    return createAction<Hide>([](Hide*) { return true; });
}

void Hide::update(float time) {
    ActionInstant::update(time);
    if (_target) _target->setVisible(false);
}

ActionInstant* Hide::reverse() const { return Show::create(); }

Hide* Hide::clone() const { return create(); }

ToggleVisibility* ToggleVisibility::create() {
    return createAction<ToggleVisibility>([](ToggleVisibility*) { return true; });
}

void ToggleVisibility::update(float time) {
    ActionInstant::update(time);
    // Reads the visibility at the moment it runs, so two toggles cancel out. That is why reverse()
    // is simply another toggle.
    if (_target) _target->setVisible(!_target->isVisible());
}

ToggleVisibility* ToggleVisibility::reverse() const { return create(); }

ToggleVisibility* ToggleVisibility::clone() const { return create(); }

// ------------------------------------------------------------ RemoveSelf

RemoveSelf* RemoveSelf::create(bool isNeedCleanUp) {
    return createAction<RemoveSelf>([=](RemoveSelf* a) { return a->init(isNeedCleanUp); });
}

bool RemoveSelf::init(bool isNeedCleanUp) {
    _isNeedCleanUp = isNeedCleanUp;
    return true;
}

void RemoveSelf::update(float time) {
    // The flag is set before the removal, which may drop the last reference to this action; no
    // member is written afterwards.
    ActionInstant::update(time);
    if (_target) _target->removeFromParentAndCleanup(_isNeedCleanUp);
}

RemoveSelf* RemoveSelf::clone() const { return create(_isNeedCleanUp); }

// A removal cannot be undone from here, so the reverse removes the node as well, with the same
// cleanup setting.
RemoveSelf* RemoveSelf::reverse() const { return create(_isNeedCleanUp); }

// ------------------------------------------------------------ flips

namespace actioninstant {
// Scripts can run a flip on any node: only sprites have the flag.
Sprite* flipTarget(Node* target, const char* action) {
    // A null target gives null without a log line; a target of the wrong type is reported.
    if (!target) return nullptr;
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (!sprite) log("%s::update error: the target is not a Sprite, nothing is flipped", action);
    return sprite;
}
}  // namespace actioninstant

FlipX* FlipX::create(bool x) {
    return createAction<FlipX>([=](FlipX* a) { return a->initWithFlipX(x); });
}

bool FlipX::initWithFlipX(bool x) {
    _flipX = x;
    return true;
}

void FlipX::update(float time) {
    ActionInstant::update(time);
    if (Sprite* sprite = actioninstant::flipTarget(_target, "FlipX")) sprite->setFlippedX(_flipX);
}

// The flag is an absolute state, not a toggle. The reverse of FlipX(true) sets false, even if the
// sprite was already flipped before the action ran.
FlipX* FlipX::reverse() const { return create(!_flipX); }

FlipX* FlipX::clone() const { return create(_flipX); }

FlipY* FlipY::create(bool y) {
    return createAction<FlipY>([=](FlipY* a) { return a->initWithFlipY(y); });
}

bool FlipY::initWithFlipY(bool y) {
    _flipY = y;
    return true;
}

void FlipY::update(float time) {
    ActionInstant::update(time);
    if (Sprite* sprite = actioninstant::flipTarget(_target, "FlipY")) sprite->setFlippedY(_flipY);
}

FlipY* FlipY::reverse() const { return create(!_flipY); }

FlipY* FlipY::clone() const { return create(_flipY); }

// ------------------------------------------------------------ Place

Place* Place::create(const Vec2& pos) {
    return createAction<Place>([&](Place* a) { return a->initWithPosition(pos); });
}

bool Place::initWithPosition(const Vec2& pos) {
    _position = pos;
    return true;
}

void Place::update(float time) {
    ActionInstant::update(time);
    if (_target) _target->setPosition(_position);
}

// The node's earlier position is not recorded, so the reverse places it at the same point again.
Place* Place::reverse() const { return clone(); }

Place* Place::clone() const { return create(_position); }

// ------------------------------------------------------------ CallFunc, CallFuncN

CallFunc* CallFunc::create(const std::function<void()>& func) {
    return createAction<CallFunc>([&](CallFunc* a) { return a->initWithFunction(func); });
}

bool CallFunc::initWithFunction(const std::function<void()>& func) {
    // The function object is copied, so whatever it captured by value lives as long as this
    // action.
    _function = func;
    return true;
}

bool CallFunc::initWithTarget(Ref* target) {
    if (!takesTarget(target, "initWithTarget")) return false;
    safeAssign(_selectorTarget, target);
    return true;
}

CallFunc::~CallFunc() { CC_SAFE_RELEASE(_selectorTarget); }

void CallFunc::setTargetCallback(Ref* sel) {
    // A refused target leaves the previous one in place.
    if (takesTarget(sel, "setTargetCallback")) safeAssign(_selectorTarget, sel);
}

// The call holds its target: this call, or an action that runs it, would
// hold it in turn, and neither would ever be freed.
bool CallFunc::takesTarget(const Ref* target, const char* operation) const {
    // Null and objects that are not actions both cast to null here and are accepted. For an
    // action, runsAction() searches its children too, so an indirect loop is also found.
    const auto* action = dynamic_cast<const Action*>(target);
    if (!action || !action->runsAction(this)) return true;
    log("CallFunc::%s: refused, the target is this call or an action that runs it", operation);
    return false;
}

void CallFunc::execute() {
    // The selector needs a target and takes precedence over the function object. With neither set,
    // the call does nothing.
    if (_callFunc && _selectorTarget)
        (_selectorTarget->*_callFunc)();
    else if (_function)
        _function();
}

void CallFunc::update(float time) {
    ActionInstant::update(time);
    execute();
}

// clone() is virtual, so a CallFuncN reversed through this method comes back as a CallFuncN.
CallFunc* CallFunc::reverse() const { return clone(); }

CallFunc* CallFunc::clone() const {
    // Built by hand because create() accepts a function object alone and could not carry the
    // target and selector over.
    auto* copy = new (std::nothrow) CallFunc();
    if (!copy) return nullptr;
    if (_selectorTarget) {
        copy->initWithTarget(_selectorTarget);
        copy->_callFunc = _callFunc;
    } else if (_function) {
        copy->initWithFunction(_function);
    }
    // The caller does not own the copy and must retain it to keep it beyond the current
    // autorelease pool.
    copy->autorelease();
    return copy;
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& func) {
    return createAction<CallFuncN>([&](CallFuncN* a) { return a->initWithFunction(func); });
}

bool CallFuncN::initWithFunction(const std::function<void(Node*)>& func) {
    // Hides the base overload and fills a separate field; the inherited _function stays empty.
    _functionN = func;
    return true;
}

void CallFuncN::execute() {
    if (_callFuncN && _selectorTarget)
        (_selectorTarget->*_callFuncN)(_target);
    else if (_functionN)
        _functionN(_target);
}

CallFuncN* CallFuncN::clone() const {
    auto* copy = new (std::nothrow) CallFuncN();
    if (!copy) return nullptr;
    if (_selectorTarget) {
        copy->initWithTarget(_selectorTarget);
        copy->_callFuncN = _callFuncN;
    } else if (_functionN) {
        copy->initWithFunction(_functionN);
    }
    copy->autorelease();
    return copy;
}

}  // namespace cairn
