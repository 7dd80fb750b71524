/*
 * Implements small actions that the animation manager puts into its sequences. The instant ones do
 * their work in update, while the rotations read the node's angle in startWithTarget and
 * interpolate from it in update, so a rotation must be started before it is stepped. Copies are
 * built from the stored parameters through create and carry no progress over.
 */
#include "editor-support/scenebuilder/CCBActions.h"

#include "audio/simple/SimpleAudioEngine.h"
#include "scene2d/Node.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrame.h"

namespace scenebuilder {

using cairn::createAction;

// ------------------------------------------------------------ CCBSetSpriteFrame

CCBSetSpriteFrame* CCBSetSpriteFrame::create(cairn::SpriteFrame* spriteFrame) {
    return createAction<CCBSetSpriteFrame>([&](CCBSetSpriteFrame* a) { return a->initWithSpriteFrame(spriteFrame); });
}

// The new frame is retained before the old one is released, so passing the frame already held
// cannot destroy it in between.
bool CCBSetSpriteFrame::initWithSpriteFrame(cairn::SpriteFrame* spriteFrame) {
    CC_SAFE_RETAIN(spriteFrame);
    CC_SAFE_RELEASE(_spriteFrame);
    _spriteFrame = spriteFrame;
    return true;
}

CCBSetSpriteFrame::~CCBSetSpriteFrame() { CC_SAFE_RELEASE(_spriteFrame); }

void CCBSetSpriteFrame::update(float time) {
    cairn::ActionInstant::update(time);
    auto* sprite = dynamic_cast<cairn::Sprite*>(_target);
    if (sprite && _spriteFrame) sprite->setSpriteFrame(_spriteFrame);
}

// The copy shares the frame but holds its own reference to it.
CCBSetSpriteFrame* CCBSetSpriteFrame::clone() const { return create(_spriteFrame); }

// The previous frame is not remembered, so the reverse is just another switch to the same frame.
CCBSetSpriteFrame* CCBSetSpriteFrame::reverse() const { return clone(); }

// ------------------------------------------------------------ CCBSoundEffect

CCBSoundEffect* CCBSoundEffect::create(const std::string& soundFile, float pitch, float pan, float gain) {
    return createAction<CCBSoundEffect>(
        [&](CCBSoundEffect* a) { return a->initWithSoundFile(soundFile, pitch, pan, gain); });
}

bool CCBSoundEffect::initWithSoundFile(const std::string& soundFile, float pitch, float pan, float gain) {
    _soundFile = soundFile;
    _pitch = pitch;
    _pan = pan;
    _gain = gain;
    return true;
}

void CCBSoundEffect::update(float time) {
    cairn::ActionInstant::update(time);
    if (auto* engine = cairn::SimpleAudio::SimpleAudioEngine::getInstance())
        engine->playEffect(_soundFile.c_str(), false, 1.0f, 0.0f, 1.0f);
}

CCBSoundEffect* CCBSoundEffect::clone() const { return create(_soundFile, _pitch, _pan, _gain); }

CCBSoundEffect* CCBSoundEffect::reverse() const { return clone(); }

// ------------------------------------------------------------ rotations

CCBRotateTo* CCBRotateTo::create(float duration, float angle) {
    return createAction<CCBRotateTo>([&](CCBRotateTo* a) { return a->initWithDuration(duration, angle); });
}

// Only the target angle is stored here; start and difference stay 0 until startWithTarget fills
// them.
bool CCBRotateTo::initWithDuration(float duration, float angle) {
    if (!cairn::ActionInterval::initWithDuration(duration)) return false;
    _dstAngle = angle;
    return true;
}

// Reads the angle anew at each start, so a copy run later turns from wherever the node is then. A
// node at 30 with target 90 gets a difference of 60, and update(0.5) sets 60.
void CCBRotateTo::startWithTarget(cairn::Node* target) {
    cairn::ActionInterval::startWithTarget(target);
    _startAngle = target ? target->getRotation() : 0.0f;
    _diffAngle = _dstAngle - _startAngle;
}

void CCBRotateTo::update(float time) {
    if (_target) _target->setRotation(_startAngle + _diffAngle * time);
}

CCBRotateTo* CCBRotateTo::clone() const { return create(_duration, _dstAngle); }

CCBRotateXTo* CCBRotateXTo::create(float duration, float angle) {
    return createAction<CCBRotateXTo>([&](CCBRotateXTo* a) { return a->initWithDuration(duration, angle); });
}

// Calls the ActionInterval version, not the one in CCBRotateTo, which would take the start angle
// from the plain rotation instead of skew X.
void CCBRotateXTo::startWithTarget(cairn::Node* target) {
    cairn::ActionInterval::startWithTarget(target);
    _startAngle = target ? target->getRotationSkewX() : 0.0f;
    _diffAngle = _dstAngle - _startAngle;
}

void CCBRotateXTo::update(float time) {
    if (_target) _target->setRotationSkewX(_startAngle + _diffAngle * time);
}

CCBRotateXTo* CCBRotateXTo::clone() const { return create(_duration, _dstAngle); }

CCBRotateYTo* CCBRotateYTo::create(float duration, float angle) {
    return createAction<CCBRotateYTo>([&](CCBRotateYTo* a) { return a->initWithDuration(duration, angle); });
}

// Skips CCBRotateTo's version for the same reason as the X variant: the start angle has to come
// from the property that update writes.
void CCBRotateYTo::startWithTarget(cairn::Node* target) {
    cairn::ActionInterval::startWithTarget(target);
    _startAngle = target ? target->getRotationSkewY() : 0.0f;
    _diffAngle = _dstAngle - _startAngle;
}

void CCBRotateYTo::update(float time) {
    if (_target) _target->setRotationSkewY(_startAngle + _diffAngle * time);
}

CCBRotateYTo* CCBRotateYTo::clone() const { return create(_duration, _dstAngle); }

// ------------------------------------------------------------ CCBEaseInstant

CCBEaseInstant* CCBEaseInstant::create(cairn::ActionInterval* action) {
    return createAction<CCBEaseInstant>([&](CCBEaseInstant* a) { return a->initWithAction(action); });
}

// Time 0 already counts as started, so the inner action reaches its end value on the first step
// and is given 1 again for the rest of the duration.
void CCBEaseInstant::update(float time) {
    if (_inner) _inner->update(time < 0 ? 0.0f : 1.0f);
}

CCBEaseInstant* CCBEaseInstant::clone() const {
    if (!_inner) return nullptr;
    return create(_inner->clone());
}

// An inner action that cannot be reversed, such as CCBRotateTo, returns null here, and create then
// returns null as well.
CCBEaseInstant* CCBEaseInstant::reverse() const {
    if (!_inner) return nullptr;
    return create(_inner->reverse());
}

}  // namespace scenebuilder
