/*
 * Plays a named group of ActionNodes as one animation. Loading reads the settings and adds the
 * nodes, and adding a node makes it build its action. play poses and starts the nodes, then
 * schedules simulationActionUpdate, which waits until they are all done. At that point the
 * callback runs, and the animation either starts over or leaves the scheduler.
 */
#include "editor-support/studio/ActionObject.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "actions/ActionInstant.h"
#include "base/ccUtils.h"
#include "director/Director.h"
#include "core/Scheduler.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/SerData.h"

namespace studio {

using namespace cairn;

ActionObject::ActionObject() {
    _scheduler = Director::getInstance()->getScheduler();
    if (_scheduler) _scheduler->retain();
}

ActionObject::~ActionObject() {
    _loop = false;
    if (_scheduler) {
        // The scheduler must drop this target before the object goes, or it would keep calling
        // into freed memory.
        _scheduler->unscheduleAllForTarget(this);
        _scheduler->release();
    }
    if (_callback) _callback->release();
}

void ActionObject::setUnitTime(float time) {
    _unitTime = time;
    for (ActionNode* node : _nodes) node->setUnitTime(time);
}

// Setting the unit time makes the node rebuild its action, so its frames and target should be in
// place before it is added.
void ActionObject::addActionNode(ActionNode* node) {
    if (!node) return;
    _nodes.pushBack(node);
    node->setUnitTime(_unitTime);
}

void ActionObject::removeActionNode(ActionNode* node) {
    if (!node) return;
    _nodes.eraseObject(node);
}

// Takes the longest span of a single node, not the span across all of them. Nodes covering frames
// 5 to 25 and 0 to 10 give 20, which is 2 seconds at a unit time of 0.1. It reads _unitTime, so
// that has to be set first.
void ActionObject::computeTotalTime() {
    int span = 0;
    for (ActionNode* node : _nodes) span = std::max(span, node->getLastFrameIndex() - node->getFirstFrameIndex());
    _totalTime = _unitTime * float(span);
}

void ActionObject::loadFromJson(const rapidjson::Value& dic, Ref* root, int version) {
    auto* dict = JsonDictHelper::getInstance();
    setName(dict->getStringValue(dic, "name", ""));
    setLoop(dict->getBoolValue(dic, "loop"));
    setUnitTime(dict->getFloatValue(dic, "unittime"));
    for (int i = 0, n = dict->getArrayCount(dic, "actionnodelist"); i < n; ++i) {
        auto* node = new ActionNode();
        node->autorelease();
        node->loadFromJson(dict->getSubValueAt(dic, "actionnodelist", i), root, version);
        addActionNode(node);
    }
    computeTotalTime();
}

void ActionObject::loadFromCompactLoader(CompactLoader* loader, stExpCompactNode* node, Ref* root) {
    if (!loader || !node) return;
    stExpCompactNode* children = node->getChildren(loader);
    for (int i = 0; i < compactCount(*node); ++i) {
        const std::string key = children[i].getName(loader);
        const char* value = children[i].getValue(loader);
        if (key == "name") {
            setName(value);
        } else if (key == "loop") {
            // Only a value of 1 turns looping on; other numbers leave it off.
            setLoop(cairn::utils::atoi(value) == 1);
        } else if (key == "unittime") {
            setUnitTime(float(utils::atof(value)));
        } else if (key == "actionnodelist") {
            stExpCompactNode* list = children[i].getChildren(loader);
            for (int j = 0; j < compactCount(children[i]); ++j) {
                auto* actionNode = new ActionNode();
                actionNode->autorelease();
                actionNode->loadFromCompactLoader(loader, &list[j], root);
                addActionNode(actionNode);
            }
            computeTotalTime();
        }
    }
}

// Stopping first clears the former run and its schedule, so a second play starts over instead of
// doubling up.
void ActionObject::play() {
    stop();
    _currentTime = 0;
    // The sequences begin with the step to the second frame, so the first pose has to be set here.
    // All nodes are posed before any of them starts.
    for (ActionNode* node : _nodes) node->updateToTime(0);
    for (ActionNode* node : _nodes) node->play();
    _playing = true;
    if (_scheduler)
        _scheduler->schedule(static_cast<SEL_SCHEDULE>(&ActionObject::simulationActionUpdate), this, 0.0f,
                             CC_REPEAT_FOREVER, 0.0f, false);
}

void ActionObject::play(CallFunc* func) {
    play();
    // Retain comes before release so that passing the callback already held doesn't destroy it.
    if (func) func->retain();
    if (_callback) _callback->release();
    _callback = func;
}

void ActionObject::stop() {
    for (ActionNode* node : _nodes) node->stop();
    _playing = false;
    if (_scheduler) _scheduler->unschedule(static_cast<SEL_SCHEDULE>(&ActionObject::simulationActionUpdate), this);
}

// Poses the nodes at a time without starting their actions or the schedule.
void ActionObject::updateToFrameByTime(float time) {
    _currentTime = time;
    for (ActionNode* node : _nodes) node->updateToTime(time);
}

void ActionObject::simulationActionUpdate(float) {
    // One unfinished node is enough to wait for the next tick. With no nodes at all, the first
    // tick already counts as the end.
    for (ActionNode* node : _nodes)
        if (!node->isDone()) return;
    // The callback may stop or release this object's last other holder.
    retain();
    if (_callback) _callback->execute();
    if (_loop) {
        // Starts again from the first pose, and play also renews the schedule.
        play();
    } else {
        _playing = false;
        if (_scheduler) _scheduler->unschedule(static_cast<SEL_SCHEDULE>(&ActionObject::simulationActionUpdate), this);
    }
    release();
}

}  // namespace studio
