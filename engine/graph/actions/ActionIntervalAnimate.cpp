// Animate: a frame animation played on a sprite as an interval action.
#include <algorithm>
#include <cmath>

#include "actions/ActionInterval.h"
#include "base/Log.h"
#include "core/EventCustom.h"
#include "core/FrameHost.h"
#include "scene2d/Animation.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrame.h"
#include "base/MathBase.h"

namespace cairn {
namespace actionanimate {
// The name under which listeners hear of shown frames; update() builds its reusable event with it.
const char* const kFrameDisplayedNotification = "CCAnimationFrameDisplayedNotification";
}  // namespace actionanimate

// The split table is allocated here and deleted in the destructor, so initWithAnimation() can
// clear and fill it without a null check.
Animate::Animate() : _splitTimes(new std::vector<float>) {}

Animate::~Animate() {
    CC_SAFE_RELEASE(_animation);
    CC_SAFE_RELEASE(_origFrame);
    delete _splitTimes;
    CC_SAFE_RELEASE(_frameDisplayedEvent);
}

Animate* Animate::create(Animation* animation) {
    return createAction<Animate>([&](Animate* a) { return a->initWithAnimation(animation); });
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!animation) {
        log("Animate::initWithAnimation: argument Animation must be non-nullptr");
        return false;
    }
    const float singleDuration = animation->getDuration();
    // The action lasts for the whole run: a 0.5 s animation with 4 loops gives 2 s, and update()
    // later divides that time back into loops.
    ActionInterval::initWithDuration(singleDuration * static_cast<float>(animation->getLoops()));
    _nextFrame = 0;
    setAnimation(animation);
    CC_SAFE_RELEASE_NULL(_origFrame);
    _executedLoops = 0;

    // One split per frame: where in a loop the frame starts.
    const Vector<AnimationFrame*>& frames = animation->getFrames();
    _splitTimes->clear();
    _splitTimes->reserve(static_cast<size_t>(frames.size()));
    const float unit = singleDuration / animation->getTotalDelayUnits();
    float accumulatedUnits = 0;
    for (AnimationFrame* frame : frames) {
        // A split is a fraction of one loop from 0 up, not seconds. Frames of 1, 1 and 2 delay
        // units with a total of 4 give 0, 0.25 and 0.5. The push comes before the sum grows, so
        // the first frame starts at 0.
        _splitTimes->push_back(accumulatedUnits * unit / singleDuration);
        accumulatedUnits += frame->getDelayUnits();
    }
    return true;
}

// Changes the animation alone. The duration and the split table stay as initWithAnimation() worked
// them out.
void Animate::setAnimation(Animation* animation) { safeAssign(_animation, animation); }

Animate* Animate::clone() const { return _animation ? create(_animation->clone()) : nullptr; }

// Builds a new animation from cloned frames in backward order, so the source keeps its own frames.
// The walk ends at a null frame or a failed clone, and the frames gathered up to then are used.
Animate* Animate::reverse() const {
    if (!_animation) return nullptr;
    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    Vector<AnimationFrame*> reversed(frames.size());
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (!*it) break;
        AnimationFrame* copy = (*it)->clone();
        if (!copy) break;
        reversed.pushBack(copy);
    }
    Animation* animation = Animation::create(reversed, _animation->getDelayPerUnit(), _animation->getLoops());
    if (!animation) return nullptr;
    // The restore flag is not an argument of Animation::create(), so it has to be carried over
    // separately.
    animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(animation);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (target && !sprite) log("Animate::startWithTarget error: target is not a Sprite, no frame is shown");
    // A frame kept from an earlier run is let go before a new one is taken. The new one is
    // retained because the sprite may drop it as soon as the first animation frame replaces it.
    CC_SAFE_RELEASE_NULL(_origFrame);
    if (sprite && _animation && _animation->getRestoreOriginalFrame()) {
        _origFrame = sprite->getSpriteFrame();
        CC_SAFE_RETAIN(_origFrame);
    }
    _nextFrame = 0;
    _executedLoops = 0;
}

// Puts back the frame saved by startWithTarget() if the animation asks for it. This comes before
// the base class stop(), because the restore works through _target.
void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (_animation && _animation->getRestoreOriginalFrame() && sprite) {
        // The frame change must not alter the blending.
        const BlendFunc blend = sprite->getBlendFunc();
        sprite->setSpriteFrame(_origFrame);
        sprite->setBlendFunc(blend);
    }
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (!sprite || !_animation) return;

    // Below 1 the time is spread over the loops: with 3 loops, t = 0.5 becomes 1.5, which is loop
    // 1 at position 0.5. At 1 it is left alone, since fmod would turn it into 0 and the last
    // frames would not be reached.
    if (t < 1.0f) {
        t *= static_cast<float>(_animation->getLoops());
        // An overshooting ease may hand in t < 0: that is still loop 0.
        const int loopNumber = t > 0 ? saturatingCast<int>(std::min(static_cast<double>(t), 2147483647.0)) : 0;
        if (loopNumber > _executedLoops) {
            _nextFrame = 0;
            _executedLoops++;
        }
        t = std::fmod(t, 1.0f);
    }

    // Listeners of the notification run in the middle of the walk and may
    // change the animation or its frames: both are held for the walk, and
    // the walk stays within the split table and the frame list as they are
    // at each turn.
    Animation* animation = _animation;
    animation->retain();
    for (int i = _nextFrame; _target == sprite && _animation == animation; ++i) {
        const Vector<AnimationFrame*>& frames = animation->getFrames();
        const ssize_t bound = std::min(frames.size(), static_cast<ssize_t>(_splitTimes->size()));
        // The comparison is negated so that a NaN split or time ends the walk as well.
        if (i >= bound || !((*_splitTimes)[static_cast<size_t>(i)] <= t)) break;

        AnimationFrame* frame = frames.at(i);
        // userInfo below is a reference into the frame, so the frame must outlive a listener that
        // removes it from the animation.
        frame->retain();
        const BlendFunc blend = sprite->getBlendFunc();
        _currFrameIndex = i;
        sprite->setSpriteFrame(frame->getSpriteFrame());
        sprite->setBlendFunc(blend);
        // Stored before the event goes out, so that an update() made from a listener goes on with
        // the following frame instead of showing this one again.
        _nextFrame = i + 1;
        const ValueMap& userInfo = frame->getUserInfo();
        if (!userInfo.empty()) {
            if (!_frameDisplayedEvent)
                _frameDisplayedEvent = new (std::nothrow) EventCustom(actionanimate::kFrameDisplayedNotification);
            if (_frameDisplayedEvent) {
                // The event and its info are members reused for each frame. The info points at the
                // current frame's map, so listeners should copy what they want to keep.
                _frameDisplayedEventInfo.target = _target;
                _frameDisplayedEventInfo.userInfo = &userInfo;
                _frameDisplayedEvent->setUserData(&_frameDisplayedEventInfo);
                if (FrameHost* host = FrameHost::get()) host->dispatchEvent(_frameDisplayedEvent);
            }
        }
        frame->release();
    }
    animation->release();
}

}  // namespace cairn
