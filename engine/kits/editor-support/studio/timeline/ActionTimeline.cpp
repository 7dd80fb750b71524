/*
 * Plays keyframed timelines on a node tree and wraps a root node and its action in one node.
 * Starting the action binds the timelines to nodes by action tag; after that each step adds scaled
 * time, turns it into a frame number, advances the timelines and then runs the callbacks of that
 * frame. _time and _currentFrame describe one position, so the methods that jump to a frame set
 * both. The same timelines sit in a list, which is walked to play them, and in a map by action
 * tag, which is used to bind them.
 */
#include "editor-support/studio/timeline/ActionTimeline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "base/Log.h"
#include "base/MathBase.h"
#include "base/StringUtils.h"
#include "editor-support/studio/timeline/ComExtensionData.h"

namespace studio {
namespace timeline {

namespace action_timeline {
// Fraction of a frame that float rounding of frame times may take away.
constexpr double kFrameTolerance = 1e-4;
}  // namespace action_timeline

// -------------------------------------------------------- ActionTimeline

ActionTimeline* ActionTimeline::create() {
    ActionTimeline* action = new (std::nothrow) ActionTimeline();
    if (action && action->init()) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

ActionTimeline::ActionTimeline() = default;

// The owner check leaves alone a timeline that has since been given to another action.
ActionTimeline::~ActionTimeline() {
    // Frames and timelines may outlive the action (a script may hold one):
    // they must not point back at it.
    for (Timeline* timeline : _timelineList)
        if (timeline->getActionTimeline() == this) timeline->setActionTimeline(nullptr);
}

std::string ActionTimeline::description() const {
    return cairn::StringUtils::format("<ActionTimeline | Tag = %d>", _tag);
}

// An unknown name returns early, so whatever is playing goes on.
void ActionTimeline::play(const std::string& name, bool loop) {
    auto it = _animationInfos.find(name);
    if (it == _animationInfos.end()) return;
    gotoFrameAndPlay(it->second.startIndex, it->second.endIndex, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex) { gotoFrameAndPlay(startIndex, true); }

// The end is the duration as it stands at this call; a later setDuration does not move it.
void ActionTimeline::gotoFrameAndPlay(int startIndex, bool loop) { gotoFrameAndPlay(startIndex, _duration, loop); }

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop) {
    gotoFrameAndPlay(startIndex, endIndex, startIndex, loop);
}

// The current frame may differ from the start: with 10, 40, 25 and looping, play begins at 25 and
// wraps to 10 after 40. resume comes before the seek, so a pause made by a listener during the
// seek holds.
void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop) {
    _startFrame = startIndex;
    _endFrame = endIndex;
    _currentFrame = currentFrameIndex;
    _loop = loop;
    _time = static_cast<double>(_frameInternal * static_cast<float>(_currentFrame));
    resume();
    seekAllTimelines(static_cast<unsigned int>(_currentFrame));
}

// _endFrame keeps its earlier value, and setCurrentFrame goes on checking against it.
void ActionTimeline::gotoFrameAndPause(int startIndex) {
    _startFrame = _currentFrame = startIndex;
    _time = static_cast<double>(_frameInternal * static_cast<float>(_currentFrame));
    pause();
    seekAllTimelines(static_cast<unsigned int>(_currentFrame));
}

// Both ends of the range are allowed. _time moves with the counter, or the next step would measure
// its wait from the old position.
void ActionTimeline::setCurrentFrame(int frameIndex) {
    if (frameIndex < _startFrame || frameIndex > _endFrame) return;
    _currentFrame = frameIndex;
    _time = static_cast<double>(_frameInternal * static_cast<float>(_currentFrame));
}

// Timelines are cloned one by one, while clip callbacks travel inside the animation infos and are
// registered again by addAnimationInfo. The two listeners and callbacks added directly for a frame
// are not carried over, nor is the playing position.
ActionTimeline* ActionTimeline::clone() const {
    ActionTimeline* action = create();
    if (!action) return nullptr;
    action->setDuration(_duration);
    action->setTimeSpeed(_timeSpeed);
    for (const auto& entry : _timelineMap)
        for (Timeline* timeline : entry.second) {
            Timeline* copy = timeline->clone();
            if (copy) action->addTimeline(copy);
        }
    for (const auto& info : _animationInfos) action->addAnimationInfo(info.second);
    return action;
}

void ActionTimeline::step(float delta) {
    if (!_playing || _timelineMap.empty() || _duration == 0) return;

    _time += delta * _timeSpeed;
    // This is the same float product the jump methods store in _time, so the wait is zero right
    // after a jump.
    const double currentTime = static_cast<double>(_frameInternal * static_cast<float>(_currentFrame));
    // Nothing happens until a whole frame interval has passed (give or take
    // the rounding of the frame times).
    const float waited = std::fabs(static_cast<float>(_time - currentTime));
    if (waited < _frameInternal * static_cast<float>(1 - action_timeline::kFrameTolerance)) return;

    // The end frame stays up for about one interval before the clip wraps or stops. With an end of
    // 10, reaching 10 gives an offset near 0 and takes the branch below, and reaching 11 gives
    // about one interval and falls through.
    const float endOffset = static_cast<float>(_time - static_cast<double>(_frameInternal * _endFrame));
    if (endOffset < _frameInternal) {
        // A time set from a frame (float product) can lie a hair below that
        // frame's exact multiple; whole steps from there must still land on
        // whole frames, not one frame short. A wild delta (or speed) must not
        // overflow the counter, nor (played backwards) take it below the
        // first frame, which the timelines would read as a huge unsigned one.
        const double frames = _time / static_cast<double>(_frameInternal) + action_timeline::kFrameTolerance;
        const double limit = static_cast<double>(std::numeric_limits<int>::max());
        // A quotient of 6.99995 becomes 7.00005 with the tolerance and so lands on frame 7, not 6.
        _currentFrame = cairn::saturatingCast<int>(std::max(0.0, std::min(limit, frames)));
        advanceAllTimelines(static_cast<unsigned int>(_currentFrame));
        runFrameEndCallFuncs(_currentFrame);
        if (endOffset >= 0 && _lastFrameListener) _lastFrameListener();
        return;
    }

    // A clip that does not loop stops here, before its last callbacks run, so a callback that
    // starts another clip is not overruled afterwards.
    _playing = _loop;
    if (_loop) {
        gotoFrameAndPlay(_startFrame, _endFrame, true);
        return;
    }
    _time = static_cast<double>(_frameInternal * static_cast<float>(_endFrame));
    // If the end frame was already reached, its callbacks and the listener have had their turn. A
    // long step from 8 to 14 with an end of 10 skipped it, so the lines below deliver it now.
    if (_currentFrame == _endFrame) return;
    _currentFrame = _endFrame;
    advanceAllTimelines(static_cast<unsigned int>(_endFrame));
    runFrameEndCallFuncs(_endFrame);
    if (_lastFrameListener) _lastFrameListener();
}

// Binding happens only here; addTimeline does not look for a node, so timelines should be added
// before the action starts.
void ActionTimeline::startWithTarget(cairn::Node* target) {
    Action::startWithTarget(target);
    if (!target) return;
    setTag(target->getTag());

    // Depth first, each node before its children; a stack, not recursion,
    // so a deep tree cannot exhaust the call stack.
    std::vector<cairn::Node*> pending{target};
    while (!pending.empty()) {
        cairn::Node* node = pending.back();
        pending.pop_back();
        auto* data = dynamic_cast<ComExtensionData*>(node->getComponent(ComExtensionData::COMPONENT_NAME));
        if (data) {
            auto it = _timelineMap.find(data->getActionTag());
            if (it != _timelineMap.end())
                for (Timeline* timeline : it->second) timeline->setNode(node);
        }
        const auto& children = node->getChildren();
        // Pushed last to first, so the first child is popped first. The signed index lets an empty
        // list start at -1 and skip the loop.
        for (ssize_t i = children.size() - 1; i >= 0; --i) pending.push_back(children.at(i));
    }
}

void ActionTimeline::addTimeline(Timeline* timeline) {
    if (!timeline) return;
    cairn::Vector<Timeline*>& entry = _timelineMap[timeline->getActionTag()];
    if (entry.contains(timeline)) return;
    _timelineList.pushBack(timeline);
    entry.pushBack(timeline);
    timeline->setActionTimeline(this);
}

// The lookup uses the timeline's present action tag, so the tag must not change between adding and
// removing. The extra retain keeps the timeline alive while both containers drop it.
void ActionTimeline::removeTimeline(Timeline* timeline) {
    if (!timeline) return;
    auto it = _timelineMap.find(timeline->getActionTag());
    if (it == _timelineMap.end() || !it->second.contains(timeline)) return;
    timeline->retain();
    timeline->setActionTimeline(nullptr);
    it->second.eraseObject(timeline);
    _timelineList.eraseObject(timeline);
    timeline->release();
}

// The first info under a name wins. The callback is filed under end frame and name, so two clips
// ending at frame 30 keep separate callbacks.
void ActionTimeline::addAnimationInfo(const AnimationInfo& animationInfo) {
    if (_animationInfos.count(animationInfo.name)) return;
    _animationInfos[animationInfo.name] = animationInfo;
    addFrameEndCallFunc(animationInfo.endIndex, animationInfo.name, animationInfo.clipEndCallBack);
}

void ActionTimeline::removeAnimationInfo(std::string animationName) {
    auto it = _animationInfos.find(animationName);
    if (it == _animationInfos.end()) return;
    // Must precede the erase, since the end frame is read through the iterator.
    removeFrameEndCallFunc(it->second.endIndex, animationName);
    _animationInfos.erase(it);
}

bool ActionTimeline::IsAnimationInfoExists(const std::string& animationName) {
    return _animationInfos.count(animationName) != 0;
}

AnimationInfo ActionTimeline::getAnimationInfo(const std::string& animationName) {
    auto it = _animationInfos.find(animationName);
    return it == _animationInfos.end() ? AnimationInfo() : it->second;
}

// The callback is stored twice: in the info, which clone copies, and in the frame table, which
// step calls from.
void ActionTimeline::setAnimationEndCallFunc(const std::string animationName, animationEndCallFunc func) {
    auto it = _animationInfos.find(animationName);
    if (it == _animationInfos.end()) return;
    it->second.clipEndCallBack = func;
    addFrameEndCallFunc(it->second.endIndex, animationName, func);
}

void ActionTimeline::addFrameEndCallFunc(int frameIndex, const std::string& funcKey, std::function<void()> func) {
    if (!func) return;
    _frameEndCallFuncs[frameIndex][funcKey] = std::move(func);
}

void ActionTimeline::removeFrameEndCallFunc(int frameIndex, const std::string& funcKey) {
    auto it = _frameEndCallFuncs.find(frameIndex);
    if (it == _frameEndCallFuncs.end()) return;
    it->second.erase(funcKey);
    if (it->second.empty()) _frameEndCallFuncs.erase(it);
}

void ActionTimeline::removeFrameEndCallFuncs(int frameIndex) { _frameEndCallFuncs.erase(frameIndex); }

void ActionTimeline::clearFrameEndCallFuncs() { _frameEndCallFuncs.clear(); }

void ActionTimeline::dispatchFrameEvent(Frame* frame) {
    if (_frameEventListener) _frameEventListener(frame);
}

// Without a target only the counters have moved. The count taken up front leaves out timelines
// added during the walk, and the second bound stops it when the list shrinks.
void ActionTimeline::seekAllTimelines(unsigned int frameIndex) {
    if (!_target) return;
    // A listener may remove timelines while they are entered.
    const ssize_t count = _timelineList.size();
    for (ssize_t i = 0; i < count && i < _timelineList.size(); ++i) _timelineList.at(i)->gotoFrame(frameIndex);
}

void ActionTimeline::advanceAllTimelines(unsigned int frameIndex) {
    const ssize_t count = _timelineList.size();
    for (ssize_t i = 0; i < count && i < _timelineList.size(); ++i) _timelineList.at(i)->stepToFrame(frameIndex);
}

void ActionTimeline::runFrameEndCallFuncs(int frameIndex) {
    auto it = _frameEndCallFuncs.find(frameIndex);
    if (it == _frameEndCallFuncs.end()) return;
    // Callbacks may add or remove callbacks while they run.
    const auto calls = it->second;
    for (const auto& call : calls) call.second();
}

// ---------------------------------------------------- ActionTimelineNode

ActionTimelineNode* ActionTimelineNode::create(cairn::Node* root, ActionTimeline* action) {
    auto* node = new (std::nothrow) ActionTimelineNode();
    if (node && node->init(root, action)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ActionTimelineNode::~ActionTimelineNode() {
    CC_SAFE_RELEASE_NULL(_root);
    CC_SAFE_RELEASE_NULL(_action);
}

void ActionTimelineNode::setRoot(cairn::Node* root) {
    if (root == _root) return;
    if (root && hasInAncestry(root)) {
        cairn::log("ActionTimelineNode::setRoot: refused, the root is this node or one of its ancestors");
        return;
    }
    CC_SAFE_RETAIN(root);
    CC_SAFE_RELEASE(_root);
    _root = root;
}

void ActionTimelineNode::setActionTimeline(ActionTimeline* action) {
    // Retaining first keeps the action alive when the same one is set again and this node holds
    // its last reference.
    CC_SAFE_RETAIN(action);
    CC_SAFE_RELEASE(_action);
    _action = action;
}

bool ActionTimelineNode::init(cairn::Node* root, ActionTimeline* action) {
    setActionTimeline(action);
    // Checked here as well because setRoot returns nothing; returning false makes create delete
    // the node, whose destructor releases the action already set.
    if (root && hasInAncestry(root)) {
        cairn::log("ActionTimelineNode::init: refused, the root is this node or one of its ancestors");
        return false;
    }
    setRoot(root);
    if (_root) {
        // A node can have one parent, so the root leaves its old one first. The reference taken by
        // setRoot keeps it alive in between.
        _root->removeFromParent();
        addChild(_root);
    }
    return true;
}

}  // namespace timeline
}  // namespace studio
