#pragma once
// One bone's player of its track in the current movement: walks the key
// frames, writes the interpolated pose into the bone's tween data and acts
// on each key frame it enters (display, z order, blend, child movement,
// frame event).
#include "editor-support/studio/armature/ArmatureDatas.h"
#include "editor-support/studio/armature/ProcessBase.h"
#include "base/RefPtr.h"
#include "base/WeakPtr.h"

namespace studio {

class ArmatureAnimation;
class Bone;

class Tween : public ProcessBase {
public:
    // The easing code of a key frame that is held, not interpolated.
    static constexpr int kNoTween = 10000;

    static Tween* create(Bone* bone);
    Tween() = default;
    ~Tween() override;

    virtual bool init(Bone* bone);
    using ProcessBase::play;
    virtual void play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing);
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);
    virtual void setMovementBoneData(MovementBoneData* data) { _movementBoneData = data; }
    virtual MovementBoneData* getMovementBoneData() const { return _movementBoneData; }

    void setAnimation(ArmatureAnimation* animation);
    ArmatureAnimation* getAnimation() const { return _animation; }

protected:
    void updateHandler() override;
    virtual float updateFrameData(float currentPercent);
    virtual void setBetween(FrameData* from, FrameData* to, bool limit = true);
    virtual FrameData* tweenNodeTo(float percent, FrameData* node = nullptr);
    virtual void tweenColorTo(float percent, FrameData* node);
    virtual void arriveKeyFrame(FrameData* keyFrameData);

    // Retained, as the animation's movement is.
    cairn::RefPtr<MovementBoneData> _movementBoneData;
    FrameData* _tweenData = nullptr;
    FrameData* _from = nullptr;
    FrameData* _between = nullptr;
    // Not retained; reads null once it is gone.
    cairn::WeakPtr<Bone> _bone;
    int _frameTweenEasing = 0;
    int _betweenDuration = 0;
    int _totalDuration = 0;
    int _fromIndex = 0;
    int _toIndex = 0;
    // Not retained; reads null once it is gone.
    cairn::WeakPtr<ArmatureAnimation> _animation;
    bool _passLastFrame = false;
};

}  // namespace studio
