#pragma once
// A skeleton node that plays animations: per-track set and queue by name,
// mixing, and the animation state's events handed to listener functions.
#include <functional>
#include <string>

#include "editor-support/spine/SkeletonRenderer.h"

namespace spine {

using StartListener = std::function<void(spTrackEntry* entry)>;
using InterruptListener = std::function<void(spTrackEntry* entry)>;
using EndListener = std::function<void(spTrackEntry* entry)>;
using DisposeListener = std::function<void(spTrackEntry* entry)>;
using CompleteListener = std::function<void(spTrackEntry* entry)>;
using EventListener = std::function<void(spTrackEntry* entry, spEvent* event)>;

// Listeners a derived class may keep in a track entry's renderer object.
struct TrackEntryListeners {
    StartListener startListener;
    InterruptListener interruptListener;
    EndListener endListener;
    DisposeListener disposeListener;
    CompleteListener completeListener;
    EventListener eventListener;
};

class SkeletonAnimation : public SkeletonRenderer {
public:
    // A node without skeleton until one of the init operations runs.
    static SkeletonAnimation* create();
    // Null (with a log line) when the atlas, a page or the skeleton fails.
    static SkeletonAnimation* createWithJsonFile(const std::string& skeletonJsonFile, const std::string& atlasFile,
                                                 float scale = 1);
    static SkeletonAnimation* createWithBinaryFile(const std::string& skeletonBinaryFile, const std::string& atlasFile,
                                                   float scale = 1);

    SkeletonAnimation();
    ~SkeletonAnimation() override;

    void update(float deltaTime) override;

    void setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration);
    spTrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    spTrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0);
    spTrackEntry* play(const std::string& name, bool loop) { return setAnimation(0, name, loop); }
    spTrackEntry* add(const std::string& name, bool loop, float delay = 0) {
        return addAnimation(0, name, loop, delay);
    }
    spTrackEntry* setEmptyAnimation(int trackIndex, float mixDuration);
    void setEmptyAnimations(float mixDuration);
    spTrackEntry* addEmptyAnimation(int trackIndex, float mixDuration, float delay);
    spAnimation* findAnimation(const std::string& name) const;
    // 0 when the skeleton has an animation of that name, -1 otherwise.
    int findAnimationEx(const std::string& name) const { return findAnimation(name) ? 0 : -1; }
    // The current entry's track time becomes `time`; the next update goes on
    // from there. An empty track is left alone.
    void seekAnimation(float time, int trackIndex = 0);
    // Seconds; 0 for a missing name.
    float getAniDuration(const std::string& name) const;
    spTrackEntry* getCurrent(int trackIndex = 0) const;
    void clearTracks();
    void clearTrack(int trackIndex = 0);
    spAnimationState* getState() const { return _state; }

    void setStartListener(const StartListener& listener) { _startListener = listener; }
    void setInterruptListener(const InterruptListener& listener) { _interruptListener = listener; }
    void setEndListener(const EndListener& listener) { _endListener = listener; }
    void setDisposeListener(const DisposeListener& listener) { _disposeListener = listener; }
    void setCompleteListener(const CompleteListener& listener) { _completeListener = listener; }
    void setEventListener(const EventListener& listener) { _eventListener = listener; }

    virtual void onAnimationStateEvent(spTrackEntry* entry, spEventType type, spEvent* event);
    virtual void onTrackEntryEvent(spTrackEntry* entry, spEventType type, spEvent* event);

    void initialize() override;

protected:
    void disposeState();

    spAnimationState* _state = nullptr;
    bool _ownsAnimationStateData = false;
    StartListener _startListener;
    InterruptListener _interruptListener;
    EndListener _endListener;
    DisposeListener _disposeListener;
    CompleteListener _completeListener;
    EventListener _eventListener;
};

}  // namespace spine
