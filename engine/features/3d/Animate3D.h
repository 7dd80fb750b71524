#pragma once
// Plays a skeletal clip on the node it runs on: on a 3D sprite one blend
// sample per bone and frame, and on nodes of the target's subtree named
// like a clip bone an additional transform. A second action started on a
// target that plays one fades the old out and the new in over the
// process-wide transition time. Chosen frame numbers fire custom events
// ("CCAnimate3DDisplayedNotification") when playback passes them.

#include <string>
#include <unordered_map>

#include "3d/Animation3D.h"
#include "actions/ActionInterval.h"
#include "base/Value.h"

namespace cairn {

class Bone3D;
class EventCustom;

class Animate3D : public ActionInterval {
public:
    enum class Quality { NONE = 0, LOW = 1, HIGH = 2 };
    enum class TransitionState { FADE_IN = 0, FADE_OUT = 1, RUNNING = 2 };

    struct KeyFrameEventInfo {
        int frame = 0;
        Node* target = nullptr;
        const ValueMap* userInfo = nullptr;
    };

    // Null (logged) without an animation.
    static Animate3D* create(Animation3D* animation);
    static Animate3D* create(Animation3D* animation, float fromTime, float duration);
    static Animate3D* createWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate = 30.0f);

    // False (logged) without an animation.
    bool init(Animation3D* animation);
    bool init(Animation3D* animation, float fromTime, float duration);
    bool initWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate);

    void setSpeed(float speed);
    float getSpeed() const { return _playReverse ? -_absSpeed : _absSpeed; }
    void setWeight(float weight);
    float getWeight() const { return _weight; }
    void setOriginInterval(float interval) { _originInterval = interval; }
    float getOriginInterval() const { return _originInterval; }
    void setQuality(Quality quality);
    Quality getQuality() const { return _quality; }
    void setKeyFrameUserInfo(int keyFrame, const ValueMap& userInfo);
    void removeFromMap();
    TransitionState getTransitionState() const { return _state; }

    // Values that are not >= 0 (negative, NaN) are ignored.
    static void setTransitionTime(float transTime);
    static float getTransitionTime();

    Animate3D* clone() const override;
    Animate3D* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    static const char* const kDisplayedNotification;

    Animate3D() = default;
    ~Animate3D() override;

protected:
    void clearBindings();
    void bindTo(Node* target);
    void fireKeyFrameEvents(float previousPosition, float position);

    TransitionState _state = TransitionState::RUNNING;
    Animation3D* _animation = nullptr;
    float _absSpeed = 1.0f;
    float _weight = 1.0f;
    float _start = 0.0f;
    float _last = 1.0f;
    bool _playReverse = false;
    float _accTransTime = 0.0f;
    float _lastTime = 0.0f;
    float _originInterval = 0.0f;
    float _frameRate = 30.0f;
    AnimationCurveBase::EvalKind _translateEvaluate = AnimationCurveBase::EvalKind::LINEAR;
    AnimationCurveBase::EvalKind _roteEvaluate = AnimationCurveBase::EvalKind::QUAT_SLERP;
    AnimationCurveBase::EvalKind _scaleEvaluate = AnimationCurveBase::EvalKind::LINEAR;
    Quality _quality = Quality::HIGH;
    // Bones and nodes are retained: a sprite reloading its model or a child
    // freed while bound must not leave them dangling.
    std::unordered_map<Bone3D*, Animation3D::BoneCurves*> _boneCurves;
    std::unordered_map<Node*, Animation3D::BoneCurves*> _nodeCurves;
    std::unordered_map<int, ValueMap> _keyFrameUserInfos;
    std::unordered_map<int, EventCustom*> _keyFrameEvent;
    std::unordered_map<int, KeyFrameEventInfo> _displayedEventInfo;
};

}  // namespace cairn
