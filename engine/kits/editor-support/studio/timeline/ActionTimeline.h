#pragma once
// The action that plays a studio file's animation: it owns the file's
// timelines, binds them to the nodes below its target by the action tag of
// their "ComExtensionData", counts frames at a fixed 1/60 s (scaled by the
// time speed), plays named clips and calls frame-end callbacks and the
// frame-event and last-frame listeners. Never done: it stays on its node
// until removed. Main thread only.
#include <functional>
#include <map>
#include <string>

#include "scene2d/Action.h"
#include "base/Vector.h"
#include "core/Protocols.h"
#include "editor-support/studio/timeline/ActionTimelineData.h"
#include "editor-support/studio/timeline/Timeline.h"
#include "scene2d/Node.h"

namespace studio {
namespace timeline {

using animationEndCallFunc = std::function<void()>;

struct AnimationInfo {
    AnimationInfo() = default;
    AnimationInfo(const std::string& otherName, int otherStartIndex, int otherEndIndex)
        : name(otherName), startIndex(otherStartIndex), endIndex(otherEndIndex) {}

    std::string name;
    int startIndex = 0;
    int endIndex = 0;
    animationEndCallFunc clipEndCallBack;
};

class ActionTimeline : public cairn::Action, public cairn::PlayableProtocol {
public:
    using FrameEventCallFunc = std::function<void(Frame*)>;

    static ActionTimeline* create();

    ActionTimeline();
    ~ActionTimeline() override;

    // Action
    std::string description() const override;
    ActionTimeline* clone() const override;
    ActionTimeline* reverse() const override { return nullptr; }
    bool isDone() const override { return false; }
    void startWithTarget(cairn::Node* target) override;
    void stop() override { pause(); }
    void step(float delta) override;
    void update(float) override {}

    virtual void play(const std::string& animationName, bool loop);
    virtual bool init() { return true; }

    virtual void gotoFrameAndPlay(int startIndex);
    virtual void gotoFrameAndPlay(int startIndex, bool loop);
    virtual void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
    virtual void gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop);
    virtual void gotoFrameAndPause(int startIndex);

    virtual void pause() { _playing = false; }
    virtual void resume() { _playing = true; }
    virtual bool isPlaying() const { return _playing; }

    virtual void setTimeSpeed(float speed) { _timeSpeed = speed; }
    virtual float getTimeSpeed() const { return _timeSpeed; }
    virtual void setDuration(int duration) { _duration = duration; }
    virtual int getDuration() const { return _duration; }
    virtual int getStartFrame() const { return _startFrame; }
    virtual int getEndFrame() const { return _endFrame; }
    // Moves the counter only; nothing reaches the nodes until the next step.
    virtual void setCurrentFrame(int frameIndex);
    virtual int getCurrentFrame() const { return _currentFrame; }

    virtual void addTimeline(Timeline* timeline);
    virtual void removeTimeline(Timeline* timeline);
    virtual const cairn::Vector<Timeline*>& getTimelines() const { return _timelineList; }

    virtual void addAnimationInfo(const AnimationInfo& animationInfo);
    virtual void removeAnimationInfo(std::string animationName);
    virtual bool IsAnimationInfoExists(const std::string& animationName);
    // A default info (empty name, 0..0) for a name that has none.
    virtual AnimationInfo getAnimationInfo(const std::string& animationName);
    virtual void setAnimationEndCallFunc(const std::string animationName, animationEndCallFunc func);

    virtual void addFrameEndCallFunc(int frameIndex, const std::string& funcKey, std::function<void()> func);
    virtual void removeFrameEndCallFunc(int frameIndex, const std::string& funcKey);
    virtual void removeFrameEndCallFuncs(int frameIndex);
    virtual void clearFrameEndCallFuncs();

    // PlayableProtocol: start plays from frame 0 to the duration, looping.
    void start() override { gotoFrameAndPlay(0); }

    void setFrameEventCallFunc(FrameEventCallFunc listener) { _frameEventListener = std::move(listener); }
    void clearFrameEventCallFunc() { _frameEventListener = nullptr; }
    void setLastFrameCallFunc(std::function<void()> listener) { _lastFrameListener = std::move(listener); }
    void clearLastFrameCallFunc() { _lastFrameListener = nullptr; }

    // Passes an event frame on to the frame-event listener.
    virtual void dispatchFrameEvent(Frame* frame);

protected:
    virtual void seekAllTimelines(unsigned int frameIndex);
    virtual void advanceAllTimelines(unsigned int frameIndex);
    virtual void runFrameEndCallFuncs(int frameIndex);

    std::map<int, cairn::Vector<Timeline*>> _timelineMap;
    cairn::Vector<Timeline*> _timelineList;

    int _duration = 0;
    double _time = 0;
    float _timeSpeed = 1.0f;
    float _frameInternal = 1 / 60.0f;
    bool _playing = false;
    int _currentFrame = 0;
    int _startFrame = 0;
    int _endFrame = 0;
    bool _loop = false;

    FrameEventCallFunc _frameEventListener;
    std::function<void()> _lastFrameListener;
    std::map<int, std::map<std::string, std::function<void()>>> _frameEndCallFuncs;
    std::map<std::string, AnimationInfo> _animationInfos;
};

// A node that carries a file's root node (as its child) and its action.
class ActionTimelineNode : public cairn::Node {
public:
    static ActionTimelineNode* create(cairn::Node* root, ActionTimeline* action);

    ActionTimelineNode() { declareDrawnRect<ActionTimelineNode>(DrawnRect::NOTHING); }
    ~ActionTimelineNode() override;

    bool init() override { return Node::init(); }
    virtual bool init(cairn::Node* root, ActionTimeline* action);

    // Both are retained: a script may set ones that nothing else holds.
    // A root that is this node or one of its ancestors is refused.
    virtual void setRoot(cairn::Node* root);
    virtual cairn::Node* getRoot() const { return _root; }
    virtual void setActionTimeline(ActionTimeline* action);
    virtual ActionTimeline* getActionTimeline() const { return _action; }

protected:
    cairn::Node* _root = nullptr;
    ActionTimeline* _action = nullptr;
};

}  // namespace timeline
}  // namespace studio
