#pragma once
// Actions with a duration. ActionInterval turns the frame times handed to
// step into a progress from 0 to 1 for update:
// - the first step after a start discards its dt and updates with 0;
// - progress = elapsed / duration clamped to [0, 1], where a NaN operand of
//   either clamp counts as missing, so a zero duration always gives 1;
// - the action is done in the step where elapsed reaches the duration, after
//   its update with 1.
// Composites (Sequence, Spawn, Repeat, ...) retain their children and pass
// updates on through actionUpdateTakenByScript. The leaf actions read their
// start values from the target when they start, never when they are made.
// Sources: ActionInterval.cpp (timing and composites),
// ActionIntervalLeaf.cpp (transform, fade, tint, blink, shake),
// ActionIntervalAnimate.cpp (Animate).

#include <cstdarg>
#include <functional>
#include <vector>

#include "scene2d/Action.h"
#include "base/Types.h"
#include "base/Value.h"
#include "base/Vec2.h"
#include "base/Vec3.h"
#include "base/Vector.h"

namespace cairn {

class Animation;
class EventCustom;
class SpriteFrame;

class ActionInterval : public FiniteTimeAction {
public:
    float getElapsed() const { return _elapsed; }
    void setAmplitudeRate(float) {}
    float getAmplitudeRate() { return 0; }

    bool isDone() const override { return _done; }
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    ActionInterval* clone() const override { return nullptr; }
    ActionInterval* reverse() const override { return nullptr; }

    // Any duration is kept as given, 0 included.
    bool initWithDuration(float d);

protected:
    float _elapsed = 0;
    bool _firstTick = false;
    bool _done = false;
};

// Pads one-action sequences and spawns; does nothing and is done at once.
class ExtraAction : public FiniteTimeAction {
public:
    static ExtraAction* create();
    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void update(float) override {}
    void step(float) override {}
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);
    void update(float) override {}
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
};

// Two actions one after the other; longer lists fold into nested pairs.
class Sequence : public ActionInterval {
public:
    // Null-terminated.
    static Sequence* create(FiniteTimeAction* action1, ...) __attribute__((sentinel));
    static Sequence* create(const Vector<FiniteTimeAction*>& arrayOfActions);
    static Sequence* createWithVariableList(FiniteTimeAction* action1, va_list args);
    static Sequence* createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);

    bool init(const Vector<FiniteTimeAction*>& arrayOfActions);
    bool initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo);

    Sequence* clone() const override;
    Sequence* reverse() const override;
    bool runsAction(const Action* action) const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override;
    void update(float t) override;

    Sequence() = default;
    ~Sequence() override;

protected:
    FiniteTimeAction* _actions[2] = {nullptr, nullptr};
    float _split = 0;
    int _last = 0;
    // Whether the second action is instant, known when the pair is made:
    // isDone is asked after every step.
    bool _secondInstant = false;
};

// Two actions at the same time; the shorter is padded with a delay.
class Spawn : public ActionInterval {
public:
    static Spawn* create(FiniteTimeAction* action1, ...) __attribute__((sentinel));
    static Spawn* create(const Vector<FiniteTimeAction*>& arrayOfActions);
    static Spawn* createWithVariableList(FiniteTimeAction* action1, va_list args);
    static Spawn* createWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);

    bool init(const Vector<FiniteTimeAction*>& arrayOfActions);
    bool initWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2);

    Spawn* clone() const override;
    Spawn* reverse() const override;
    bool runsAction(const Action* action) const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    Spawn() = default;
    ~Spawn() override;

protected:
    FiniteTimeAction* _one = nullptr;
    FiniteTimeAction* _two = nullptr;
};

// Runs the inner action `times` times. An inner action of zero duration runs
// all its repetitions in the repeat's one step.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    bool initWithAction(FiniteTimeAction* pAction, unsigned int times);

    void setInnerAction(FiniteTimeAction* action);
    FiniteTimeAction* getInnerAction() const { return _innerAction; }

    Repeat* clone() const override;
    Repeat* reverse() const override;
    bool runsAction(const Action* action) const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float dt) override;
    bool isDone() const override;

    Repeat() = default;
    ~Repeat() override;

protected:
    unsigned int _times = 0;
    unsigned int _total = 0;
    float _nextDt = 0;
    bool _actionInstant = false;
    FiniteTimeAction* _innerAction = nullptr;
};

// Never done; it ends only when removed. Stopping it does not stop the inner
// action.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool initWithAction(ActionInterval* action);

    void setInnerAction(ActionInterval* action);
    ActionInterval* getInnerAction() const { return _innerAction; }

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool runsAction(const Action* action) const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }

    RepeatForever() = default;
    ~RepeatForever() override;

protected:
    ActionInterval* _innerAction = nullptr;
};

// Plays a copy of the action from its end to its start.
class ReverseTime : public ActionInterval {
public:
    // Null for a null action (logged).
    static ReverseTime* create(FiniteTimeAction* action);
    bool initWithAction(FiniteTimeAction* action);

    ReverseTime* clone() const override;
    bool runsAction(const Action* action) const override;
    // A copy of the forward action.
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    ReverseTime() = default;
    ~ReverseTime() override;

protected:
    FiniteTimeAction* _other = nullptr;
};

// Runs the action on the forced target, whatever node it is itself run on.
class TargetedAction : public ActionInterval {
public:
    // Null for a null action (logged).
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    bool initWithTarget(Node* target, FiniteTimeAction* action);

    void setForcedTarget(Node* forcedTarget);
    Node* getForcedTarget() { return _forcedTarget; }
    const Node* getForcedTarget() const { return _forcedTarget; }

    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;
    bool runsAction(const Action* action) const override;
    void startWithTarget(Node* target) override;
    // Stops the action only; the targeted action keeps its own target.
    void stop() override;
    void update(float time) override;

    TargetedAction() = default;
    ~TargetedAction() override;

protected:
    FiniteTimeAction* _action = nullptr;
    Node* _forcedTarget = nullptr;
};

// Animates a float from `from` to `to` through a callback.
class ActionFloat : public ActionInterval {
public:
    using ActionFloatCallback = std::function<void(float value)>;

    static ActionFloat* create(float duration, float from, float to, ActionFloatCallback callback);
    bool initWithDuration(float duration, float from, float to, ActionFloatCallback callback);

    void startWithTarget(Node* target) override;
    void update(float delta) override;
    ActionFloat* reverse() const override;
    ActionFloat* clone() const override;

protected:
    float _from = 0;
    float _to = 0;
    float _delta = 0;
    ActionFloatCallback _callback;
};

// ------------------------------------------------------------ leaf actions

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float dstAngleX, float dstAngleY);
    static RotateTo* create(float duration, float dstAngle);
    static RotateTo* create(float duration, const Vec3& dstAngle3D);
    bool initWithDuration(float duration, float dstAngleX, float dstAngleY);
    bool initWithDuration(float duration, const Vec3& dstAngle3D);

    RotateTo* clone() const override;
    RotateTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    void calculateAngles(float& startAngle, float& diffAngle, float dstAngle);

    bool _is3D = false;
    Vec3 _dstAngle;
    Vec3 _startAngle;
    Vec3 _diffAngle;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    static RotateBy* create(float duration, float deltaAngleZ_X, float deltaAngleZ_Y);
    static RotateBy* create(float duration, const Vec3& deltaAngle3D);
    bool initWithDuration(float duration, float deltaAngle);
    bool initWithDuration(float duration, float deltaAngleZ_X, float deltaAngleZ_Y);
    bool initWithDuration(float duration, const Vec3& deltaAngle3D);

    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    bool _is3D = false;
    Vec3 _deltaAngle;
    Vec3 _startAngle;
};

// Moves stack: what moved the node since the last update is carried along.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& deltaPosition);
    static MoveBy* create(float duration, const Vec3& deltaPosition);
    bool initWithDuration(float duration, const Vec2& deltaPosition);
    bool initWithDuration(float duration, const Vec3& deltaPosition);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    Vec3 _positionDelta;
    Vec3 _startPosition;
    Vec3 _previousPosition;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    static MoveTo* create(float duration, const Vec3& position);
    bool initWithDuration(float duration, const Vec2& position);
    bool initWithDuration(float duration, const Vec3& position);

    MoveTo* clone() const override;
    MoveTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

protected:
    Vec3 _endPosition;
};

class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float t, float sx, float sy);
    bool initWithDuration(float t, float sx, float sy);

    SkewTo* clone() const override;
    SkewTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    float _skewX = 0;
    float _skewY = 0;
    float _startSkewX = 0;
    float _startSkewY = 0;
    float _endSkewX = 0;
    float _endSkewY = 0;
    float _deltaX = 0;
    float _deltaY = 0;
};

class SkewBy : public SkewTo {
public:
    static SkewBy* create(float t, float deltaSkewX, float deltaSkewY);
    bool initWithDuration(float t, float sx, float sy);

    SkewBy* clone() const override;
    SkewBy* reverse() const override;
    void startWithTarget(Node* target) override;
};

class JumpBy : public ActionInterval {
public:
    // Null (logged) for jumps < 0.
    static JumpBy* create(float duration, const Vec2& position, float height, int jumps);
    bool initWithDuration(float duration, const Vec2& position, float height, int jumps);

    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    Vec2 _startPosition;
    Vec2 _delta;
    float _height = 0;
    int _jumps = 0;
    Vec2 _previousPos;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    bool initWithDuration(float duration, const Vec2& position, float height, int jumps);

    JumpTo* clone() const override;
    JumpTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

protected:
    Vec2 _endPosition;
};

// Control points and end relative to the start (BezierBy) or absolute
// (BezierTo).
struct ccBezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float t, const ccBezierConfig& c);
    bool initWithDuration(float t, const ccBezierConfig& c);

    BezierBy* clone() const override;
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ccBezierConfig _config;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

class BezierTo : public BezierBy {
public:
    static BezierTo* create(float t, const ccBezierConfig& c);
    bool initWithDuration(float t, const ccBezierConfig& c);

    BezierTo* clone() const override;
    BezierTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

protected:
    ccBezierConfig _toConfig;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    static ScaleTo* create(float duration, float sx, float sy, float sz);
    bool initWithDuration(float duration, float s);
    bool initWithDuration(float duration, float sx, float sy);
    bool initWithDuration(float duration, float sx, float sy, float sz);

    ScaleTo* clone() const override;
    ScaleTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    float _startScaleX = 0, _startScaleY = 0, _startScaleZ = 0;
    float _endScaleX = 0, _endScaleY = 0, _endScaleZ = 0;
    float _deltaX = 0, _deltaY = 0, _deltaZ = 0;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float s);
    static ScaleBy* create(float duration, float sx, float sy);
    static ScaleBy* create(float duration, float sx, float sy, float sz);

    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
};

class Blink : public ActionInterval {
public:
    // Null (logged) for blinks < 0.
    static Blink* create(float duration, int blinks);
    bool initWithDuration(float duration, int blinks);

    Blink* clone() const override;
    Blink* reverse() const override;
    void update(float time) override;
    void startWithTarget(Node* target) override;
    // Puts the visibility found at start back.
    void stop() override;

protected:
    int _times = 0;
    bool _originalState = false;
};

// Opacity: the value is computed in floats, truncated, and its low 8 bits
// are set; fades and tints do not clamp.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool initWithDuration(float duration, uint8_t opacity);

    FadeTo* clone() const override;
    FadeTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    uint8_t _toOpacity = 0;
    uint8_t _fromOpacity = 0;
    friend class FadeOut;
    friend class FadeIn;
};

// A fade's reverse is the opposite fade paired with it: run after it, the
// reverse goes back to the opacity the first fade found at its start. The
// pairing holds a reference, so a reverse may outlive its partner.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float d);
    void startWithTarget(Node* target) override;
    FadeIn* clone() const override;
    FadeTo* reverse() const override;
    void setReverseAction(FadeTo* ac);

    FadeIn() = default;
    ~FadeIn() override;

private:
    FadeTo* _reverseAction = nullptr;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float d);
    void startWithTarget(Node* target) override;
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
    void setReverseAction(FadeTo* ac);

    FadeOut() = default;
    ~FadeOut() override;

private:
    FadeTo* _reverseAction = nullptr;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    static TintTo* create(float duration, const Color3B& color);
    bool initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue);

    TintTo* clone() const override;
    TintTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    Color3B _to;
    Color3B _from;
};

class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    bool initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);

    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    int16_t _deltaR = 0, _deltaG = 0, _deltaB = 0;
    int16_t _fromR = 0, _fromG = 0, _fromB = 0;
};

// The game's shake: each update puts the node at a uniform random offset
// within the strengths around its start (C rand, x drawn first); stop puts
// it back at the start.
class Shake : public ActionInterval {
public:
    static Shake* create(float d, float strength);
    static Shake* create(float d, float strengthX, float strengthY);
    bool initWithDuration(float d, float strengthX, float strengthY);

    Shake* clone() const override;
    Shake* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;
    void stop() override;

protected:
    Vec2 _startPosition;
    float _strengthX = 0;
    float _strengthY = 0;
};

// Plays a frame animation on a sprite. Frames whose start has been reached
// are shown in order, each one with user info announced through
// "CCAnimationFrameDisplayedNotification". A target that is not a sprite is
// logged at start and left untouched.
class Animate : public ActionInterval {
public:
    struct AnimationFrameData {
        void* target;
        const ValueMap* userInfo;
    };

    static Animate* create(Animation* animation);
    bool initWithAnimation(Animation* animation);

    void setAnimation(Animation* animation);
    Animation* getAnimation() { return _animation; }
    const Animation* getAnimation() const { return _animation; }
    int getCurrentFrameIndex() { return _currFrameIndex; }

    Animate* clone() const override;
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    Animate();
    ~Animate() override;

protected:
    std::vector<float>* _splitTimes;
    int _nextFrame = 0;
    SpriteFrame* _origFrame = nullptr;
    int _currFrameIndex = 0;
    int _executedLoops = 0;
    Animation* _animation = nullptr;
    EventCustom* _frameDisplayedEvent = nullptr;
    AnimationFrameData _frameDisplayedEventInfo{nullptr, nullptr};
};

}  // namespace cairn
