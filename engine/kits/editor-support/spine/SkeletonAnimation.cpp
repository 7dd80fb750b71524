/*
 * Plays animations on the skeleton held by SkeletonRenderer. initialize creates an animation state
 * for the loaded skeleton, the track methods queue animations on it, and update advances it and
 * poses the bones every frame. Events travel back from the state through animationCallback to
 * onAnimationStateEvent, which picks the matching listener of the node; onTrackEntryEvent does the
 * same for listeners attached to a single track entry. _state exists only once initialize has run
 * with a skeleton.
 */
#include "editor-support/spine/SkeletonAnimation.h"

#include <cmath>

#include "base/Log.h"

namespace spine {

CAIRN_DRAWN_RECT_UNKNOWN(SkeletonAnimation, "draws its attachments where its skeleton's bones put them");

namespace skeleton_animation {

// Relies on initialize having stored this as a SkeletonAnimation pointer in rendererObject; the
// cast from void* is valid only for that same type.
void animationCallback(spAnimationState* state, spEventType type, spTrackEntry* entry, spEvent* event) {
    static_cast<SkeletonAnimation*>(state->rendererObject)->onAnimationStateEvent(entry, type, event);
}

// A template so that the node's own listeners and a track entry's listeners can share one switch:
// it needs only members with these names. Unset listeners are skipped, and the event argument is
// passed on only for SP_ANIMATION_EVENT.
template <typename Listeners>
void dispatch(const Listeners& l, spTrackEntry* entry, spEventType type, spEvent* event) {
    switch (type) {
        case SP_ANIMATION_START:
            if (l.startListener) l.startListener(entry);
            break;
        case SP_ANIMATION_INTERRUPT:
            if (l.interruptListener) l.interruptListener(entry);
            break;
        case SP_ANIMATION_END:
            if (l.endListener) l.endListener(entry);
            break;
        case SP_ANIMATION_COMPLETE:
            if (l.completeListener) l.completeListener(entry);
            break;
        case SP_ANIMATION_DISPOSE:
            if (l.disposeListener) l.disposeListener(entry);
            break;
        case SP_ANIMATION_EVENT:
            if (l.eventListener) l.eventListener(entry, event);
            break;
    }
}

}  // namespace skeleton_animation

SkeletonAnimation* SkeletonAnimation::create() {
    auto* node = new SkeletonAnimation();
    node->init();
    node->autorelease();
    return node;
}

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& skeletonJsonFile,
                                                         const std::string& atlasFile, float scale) {
    auto* node = new SkeletonAnimation();
    if (!node->initWithJsonFile(skeletonJsonFile, atlasFile, scale)) {
        // Deleting directly is right here because the node has not been autoreleased yet; after
        // autorelease the pool would release it a second time.
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SkeletonAnimation* SkeletonAnimation::createWithBinaryFile(const std::string& skeletonBinaryFile,
                                                           const std::string& atlasFile, float scale) {
    auto* node = new SkeletonAnimation();
    if (!node->initWithBinaryFile(skeletonBinaryFile, atlasFile, scale)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SkeletonAnimation::SkeletonAnimation() = default;

// Runs before the SkeletonRenderer destructor, so the state is gone before the base part of the
// node is torn down.
SkeletonAnimation::~SkeletonAnimation() { disposeState(); }

void SkeletonAnimation::disposeState() {
    if (!_state) return;
    // The state's last words reach no listener: the node is going away or
    // starting over.
    _state->listener = nullptr;
    // Read before the state is freed, since the pointer lives inside it. The data goes last
    // because the state refers to it, and only when this node created it.
    spAnimationStateData* data = _state->data;
    spAnimationState_dispose(_state);
    if (_ownsAnimationStateData) spAnimationStateData_dispose(data);
    // Clearing the pointer makes a second call do nothing, which matters because both initialize
    // and the destructor call this.
    _state = nullptr;
}

// May run again for a new skeleton. The old state is dropped even when there is no skeleton now,
// so _state never outlasts the data it was built for. The fresh state data starts without the
// mixes set earlier, while the node's listeners are members and stay.
void SkeletonAnimation::initialize() {
    SkeletonRenderer::initialize();
    disposeState();
    if (!_skeleton) return;
    _ownsAnimationStateData = true;
    _state = spAnimationState_create(spAnimationStateData_create(_skeleton->data));
    _state->rendererObject = this;
    _state->listener = skeleton_animation::animationCallback;
}

void SkeletonAnimation::update(float deltaTime) {
    SkeletonRenderer::update(deltaTime);
    if (!_state) return;
    // Only the animation clock is scaled here; the base class got the raw delta. With _timeScale
    // 2, a frame of 0.016 s moves the tracks by 0.032 s.
    spAnimationState_update(_state, deltaTime * _timeScale);
    // Apply writes the bones' local pose, so the world transforms have to be recomputed after it;
    // in the other order the drawing would lag one frame behind.
    spAnimationState_apply(_state, _skeleton);
    spSkeleton_updateWorldTransform(_skeleton);
}

void SkeletonAnimation::setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration) {
    if (_state) spAnimationStateData_setMixByName(_state->data, fromAnimation.c_str(), toAnimation.c_str(), duration);
}

spTrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    // Without a skeleton the lookup also gives null, so that case ends in the same log line and
    // null result before _state is used.
    spAnimation* animation = findAnimation(name);
    if (!animation) {
        cairn::log("Spine: Animation not found: %s,%s", name.c_str(), _pngFilePath.c_str());
        return nullptr;
    }
    return spAnimationState_setAnimation(_state, trackIndex, animation, loop);
}

spTrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    spAnimation* animation = findAnimation(name);
    if (!animation) {
        cairn::log("Spine: Animation not found: %s,%s", name.c_str(), _pngFilePath.c_str());
        return nullptr;
    }
    return spAnimationState_addAnimation(_state, trackIndex, animation, loop, delay);
}

spTrackEntry* SkeletonAnimation::setEmptyAnimation(int trackIndex, float mixDuration) {
    return spAnimationState_setEmptyAnimation(_state, trackIndex, mixDuration);
}

void SkeletonAnimation::setEmptyAnimations(float mixDuration) {
    spAnimationState_setEmptyAnimations(_state, mixDuration);
}

spTrackEntry* SkeletonAnimation::addEmptyAnimation(int trackIndex, float mixDuration, float delay) {
    return spAnimationState_addEmptyAnimation(_state, trackIndex, mixDuration, delay);
}

spAnimation* SkeletonAnimation::findAnimation(const std::string& name) const {
    return _skeleton ? spSkeletonData_findAnimation(_skeleton->data, name.c_str()) : nullptr;
}

// Moves the current entry of a track without posing the skeleton; the new pose appears with the
// next update. An empty track, or a time that is NaN or infinite, leaves everything unchanged.
void SkeletonAnimation::seekAnimation(float time, int trackIndex) {
    spTrackEntry* entry = spAnimationState_getCurrent(_state, trackIndex);
    if (!entry || !std::isfinite(time)) return;
    // Events before the new time are not played on the way there.
    entry->trackTime = time;
    entry->trackLast = time;
    entry->nextTrackLast = time;
    // Must follow the trackTime assignment, from which the animation time is derived. For a
    // looping 2 s animation, seeking to 5 gives an animation time of 1, and setting both last
    // values to it leaves no interval in which events could fire.
    entry->animationLast = entry->nextAnimationLast = spTrackEntry_getAnimationTime(entry);
}

// A result of 0 can mean an unknown name, no skeleton or an animation of zero length.
float SkeletonAnimation::getAniDuration(const std::string& name) const {
    spAnimation* animation = findAnimation(name);
    return animation ? animation->duration : 0;
}

spTrackEntry* SkeletonAnimation::getCurrent(int trackIndex) const {
    return spAnimationState_getCurrent(_state, trackIndex);
}

void SkeletonAnimation::clearTracks() { spAnimationState_clearTracks(_state); }

void SkeletonAnimation::clearTrack(int trackIndex) { spAnimationState_clearTrack(_state, trackIndex); }

void SkeletonAnimation::onAnimationStateEvent(spTrackEntry* entry, spEventType type, spEvent* event) {
    // Gathers the node's listeners under the names dispatch expects. The members are references,
    // so no listener is copied per event, and they stay valid because dispatch finishes before
    // this returns.
    struct Own {
        const StartListener& startListener;
        const InterruptListener& interruptListener;
        const EndListener& endListener;
        const DisposeListener& disposeListener;
        const CompleteListener& completeListener;
        const EventListener& eventListener;
    } own{_startListener, _interruptListener, _endListener, _disposeListener, _completeListener, _eventListener};
    skeleton_animation::dispatch(own, entry, type, event);
}

void SkeletonAnimation::onTrackEntryEvent(spTrackEntry* entry, spEventType type, spEvent* event) {
    // An entry without listeners has a null rendererObject. Anything stored there must be a
    // TrackEntryListeners, because the cast below does not check it.
    if (!entry || !entry->rendererObject) return;
    skeleton_animation::dispatch(*static_cast<TrackEntryListeners*>(entry->rendererObject), entry, type, event);
}

}  // namespace spine
