/*
 * Builds frame animations as lists of timed sprite frames and keeps a running total of their delay
 * units, from which the header works out the duration. The static creators allocate, run the
 * matching init and hand back an autoreleased object, or null when allocation fails. Single frames
 * go through addSpriteFrame, which wraps each one in an AnimationFrame worth one unit. The total
 * is kept beside the list, not computed from it, so code that changes the frames has to keep both
 * in step.
 */
#include "scene2d/Animation.h"

#include <new>

#include "base/Log.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene2d/SceneHost.h"
#include "scene2d/SpriteFrame.h"

namespace cairn {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    auto* frame = new (std::nothrow) AnimationFrame();
    if (!frame) return nullptr;
    frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo);
    frame->autorelease();
    return frame;
}

AnimationFrame::~AnimationFrame() { CC_SAFE_RELEASE(_spriteFrame); }

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    setSpriteFrame(spriteFrame);
    _delayUnits = delayUnits;
    _userInfo = userInfo;
    return true;
}

// The new frame is retained before the old one is released, so setting the frame already held
// can't destroy it in between. Null clears the field.
void AnimationFrame::setSpriteFrame(SpriteFrame* frame) {
    CC_SAFE_RETAIN(frame);
    CC_SAFE_RELEASE(_spriteFrame);
    _spriteFrame = frame;
}

AnimationFrame* AnimationFrame::clone() const {
    auto* copy = new (std::nothrow) AnimationFrame();
    if (!copy) return nullptr;
    // An entry without a sprite frame is copied as one without.
    copy->initWithSpriteFrame(_spriteFrame ? _spriteFrame->clone() : nullptr, _delayUnits, _userInfo);
    copy->autorelease();
    return copy;
}

// Starts with no frames and a delay per unit of 0, so the duration stays 0 until both are
// supplied.
Animation* Animation::create() {
    auto* animation = new (std::nothrow) Animation();
    if (!animation) return nullptr;
    animation->init();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops) {
    auto* animation = new (std::nothrow) Animation();
    if (!animation) return nullptr;
    animation->initWithSpriteFrames(frames, delay, loops);
    animation->autorelease();
    return animation;
}

Animation* Animation::create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops) {
    auto* animation = new (std::nothrow) Animation();
    if (!animation) return nullptr;
    animation->initWithAnimationFrames(frames, delayPerUnit, loops);
    animation->autorelease();
    return animation;
}

bool Animation::init() {
    _loops = 1;
    _delayPerUnit = 0;
    return true;
}

// Each frame lasts one unit, so delay is the time per frame: 4 frames at 0.25 give 4 units and a
// duration of 1 second.
bool Animation::initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops) {
    _delayPerUnit = delay;
    _loops = loops;
    for (SpriteFrame* frame : frames) {
        _frames.pushBack(AnimationFrame::create(frame, 1.0f, ValueMap()));
        _totalDelayUnits += 1;
    }
    return true;
}

bool Animation::initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops) {
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    setFrames(frames);
    // setFrames leaves the total alone, so it is summed here. Frames of 1, 2 and 0.5 units at 0.2
    // per unit make 3.5 units, or 0.7 seconds.
    for (AnimationFrame* frame : _frames) _totalDelayUnits += frame->getDelayUnits();
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    _frames.pushBack(AnimationFrame::create(frame, 1.0f, ValueMap()));
    _totalDelayUnits += 1;
}

void Animation::addSpriteFrameWithFile(const std::string& filename) {
    Texture2D* texture = SceneHost::get()->getTextureCache()->addImage(filename);
    if (!texture) {
        log("Animation: image %s not loaded, no frame added", filename.c_str());
        return;
    }
    Rect rect;
    rect.size = texture->getContentSize();
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

Animation* Animation::clone() const {
    auto* copy = new (std::nothrow) Animation();
    if (!copy) return nullptr;
    copy->initWithAnimationFrames(_frames, _delayPerUnit, _loops);
    // The init doesn't take this flag, so it is carried over separately.
    copy->setRestoreOriginalFrame(_restoreOriginalFrame);
    copy->autorelease();
    return copy;
}

}  // namespace cairn
