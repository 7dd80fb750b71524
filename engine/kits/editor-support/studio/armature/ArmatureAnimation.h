#pragma once
// Plays one movement of an armature at a time: the movement clock, one
// tween per animated bone, chained plays, speed, and the frame and movement
// events delivered to listeners after each step's tweens.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/RefPtr.h"
#include "editor-support/studio/armature/ArmatureDatas.h"
#include "editor-support/studio/armature/ProcessBase.h"

namespace studio {

class Armature;
class Bone;
class Tween;

enum MovementEventType { START = 0, COMPLETE = 1, LOOP_COMPLETE = 2 };

struct MovementEvent {
    Armature* armature = nullptr;
    MovementEventType movementType = START;
    std::string movementID;
};

struct FrameEvent {
    Bone* bone = nullptr;  // retained while queued
    std::string frameEventName;
    int originFrameIndex = 0;
    int currentFrameIndex = 0;
};

class ArmatureAnimation : public ProcessBase {
public:
    using MovementListener = std::function<void(Armature*, MovementEventType, const std::string&)>;
    using FrameListener = std::function<void(Bone*, const std::string&, int, int)>;

    static ArmatureAnimation* create(Armature* armature);
    ArmatureAnimation() = default;
    ~ArmatureAnimation() override;

    virtual bool init(Armature* armature);
    virtual void setAnimationScale(float scale) { setSpeedScale(scale); }
    virtual float getAnimationScale() const { return getSpeedScale(); }
    virtual void setSpeedScale(float speedScale);
    virtual float getSpeedScale() const { return _speedScale; }

    using ProcessBase::play;
    virtual void play(const std::string& animationName, int durationTo = -1, int loop = -1);
    virtual void playByIndex(int animationIndex, int durationTo = -1, int loop = -1) {
        playWithIndex(animationIndex, durationTo, loop);
    }
    // An index outside the movement-name list is logged and ignored.
    virtual void playWithIndex(int animationIndex, int durationTo = -1, int loop = -1);
    virtual void playWithNames(const std::vector<std::string>& movementNames, int durationTo = -1, bool loop = true);
    // Refused as a whole (logged) when any index is outside the list.
    virtual void playWithIndexes(const std::vector<int>& movementIndexes, int durationTo = -1, bool loop = true);
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);

    void pause() override;
    void resume() override;
    void stop() override;
    void update(float dt) override;

    virtual void setAnimationData(AnimationData* data);
    virtual AnimationData* getAnimationData() const { return _animationData; }
    virtual cairn::Ref* getUserObject() { return _userObject; }
    virtual const cairn::Ref* getUserObject() const { return _userObject; }
    virtual void setUserObject(cairn::Ref* userObject);

    ssize_t getMovementCount() const;
    std::string getCurrentMovementID() const;
    void setMovementEventCallFunc(MovementListener listener) { _movementEventListener = std::move(listener); }
    void setFrameEventCallFunc(FrameListener listener) { _frameEventListener = std::move(listener); }

    // Called by the tweens.
    bool isIgnoreFrameEvent() const { return _ignoreFrameEvent; }
    void frameEvent(Bone* bone, const std::string& frameEventName, int originFrameIndex, int currentFrameIndex);
    void movementEvent(Armature* armature, MovementEventType movementType, const std::string& movementID);
    void updateMovementList();

    // A bone leaving the armature takes its tween out of the playing list.
    void removeTween(Tween* tween);
    MovementData* getMovementData() const { return _movementData; }
    const std::vector<Tween*>& getTweenList() const { return _tweenList; }

protected:
    void updateHandler() override;

    AnimationData* _animationData = nullptr;
    float _speedScale = 1;
    // Retained: a script may replace the animation data, or the data
    // manager drop it, while the movement plays.
    cairn::RefPtr<MovementData> _movementData;
    Armature* _armature = nullptr;
    std::string _movementID;
    int _toIndex = 0;
    std::vector<Tween*> _tweenList;
    bool _ignoreFrameEvent = false;
    std::deque<FrameEvent> _frameEventQueue;
    std::deque<MovementEvent> _movementEventQueue;
    std::vector<std::string> _movementList;
    bool _onMovementList = false;
    bool _movementListLoop = false;
    unsigned int _movementIndex = 0;
    int _movementListDurationTo = -1;
    cairn::Ref* _userObject = nullptr;
    MovementListener _movementEventListener;
    FrameListener _frameEventListener;
};

}  // namespace studio
