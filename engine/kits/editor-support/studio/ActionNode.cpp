/*
 * Loads one widget's keyframes, sorts them by kind and turns them into a spawn of one sequence per
 * kind. Loading fills the frame lists and binds the target, but the spawn is built later, when
 * setUnitTime calls rebuildAction. play wraps that spawn in a fresh run action, which stop and
 * isDone then refer to. updateToTime works on the same frame lists without the spawn, posing the
 * target directly. The code relies on each list being in ascending frame order.
 */
#include "editor-support/studio/ActionNode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "actions/ActionInterval.h"
#include "base/ccUtils.h"
#include "editor-support/studio/CompactLoader.h"
#include "editor-support/studio/JsonDictHelper.h"
#include "editor-support/studio/SerData.h"
#include "scene2d/Node.h"
#include "ui/Helper.h"
#include "ui/Layout.h"
#include "ui/Widget.h"

namespace studio {

using namespace cairn;

ActionNode::ActionNode() = default;

ActionNode::~ActionNode() {
    if (_runAction) _runAction->release();
    if (_spawn) _spawn->release();
    if (_target) _target->release();
}

// Retaining the new target before releasing the old one keeps the object alive when both are the
// same.
void ActionNode::setTarget(Ref* target) {
    if (target) target->retain();
    if (_target) _target->release();
    _target = target;
}

// Frames are appended, not sorted, so they must arrive in ascending index order. The kind indexes
// _frames, which is why one outside the enum's range is dropped. The built spawn doesn't change
// until rebuildAction runs again.
void ActionNode::insertFrame(ActionFrame* frame) {
    const int kind = frame->getFrameType();
    if (kind < 0 || kind >= int(FrameType::Max)) return;
    _frames[kind].pushBack(frame);
}

namespace actionnode {

// One frame object gives a frame of every kind it holds, sharing its index
// and easing.
template <class F>
F* makeFrame(int index, int easing, const std::vector<float>& params) {
    auto* f = new F();
    // The frame is handed out without an owner, so it has to go into a list through insertFrame to
    // last.
    f->autorelease();
    f->setFrameIndex(index);
    f->setEasingType(easing);
    f->setEasingParameter(params);
    return f;
}

// Keeps the low eight bits: 300 becomes 44 and -1 becomes 255.
uint8_t lowByte(int v) { return uint8_t(v & 0xff); }

}  // namespace actionnode

// Without a widget as root nothing is read, not even the tag. If the root is a widget but the tag
// matches none in it, the frames are still loaded and the target stays as it was.
void ActionNode::loadFromJson(const rapidjson::Value& dic, Ref* root, int version) {
    auto* rootWidget = dynamic_cast<ui::Widget*>(root);
    if (!rootWidget) return;
    auto* dict = JsonDictHelper::getInstance();
    setActionTag(dict->getIntValue(dic, "ActionTag"));
    ui::Widget* widget = ui::Helper::seekActionWidgetByActionTag(rootWidget, _actionTag);
    Vec2 offset;
    // The offset applies to widgets that are not layouts and have a parent. In a version 1500
    // file, with the parent's anchor at (50, 20) points, a stored position of (10, 5) becomes (60,
    // 25). From 1600 on the offset stays zero.
    if (widget && !dynamic_cast<ui::Layout*>(widget) && widget->getParent() && version < 1600)
        offset = widget->getParent()->getAnchorPointInPoints();
    for (int i = 0, n = dict->getArrayCount(dic, "actionframelist"); i < n; ++i) {
        const rapidjson::Value& f = dict->getSubValueAt(dic, "actionframelist", i);
        const int index = dict->getIntValue(f, "frameid");
        const int easing = dict->getIntValue(f, "tweenType");
        std::vector<float> params;
        for (int k = 0, m = dict->getArrayCount(f, "tweenParameter"); k < m; ++k)
            params.push_back(dict->getFloatValueAt(f, "tweenParameter", k));
        // The first field of a pair decides whether the frame is made: "positionx" brings in
        // "positiony", as "scalex" does "scaley" and "colorr" the other two colours.
        if (dict->hasMember(f, "positionx")) {
            auto* frame = actionnode::makeFrame<ActionMoveFrame>(index, easing, params);
            frame->setPosition(Vec2(dict->getFloatValue(f, "positionx"), dict->getFloatValue(f, "positiony")) + offset);
            insertFrame(frame);
        }
        if (dict->hasMember(f, "scalex")) {
            auto* frame = actionnode::makeFrame<ActionScaleFrame>(index, easing, params);
            frame->setScaleX(dict->getFloatValue(f, "scalex"));
            frame->setScaleY(dict->getFloatValue(f, "scaley"));
            insertFrame(frame);
        }
        if (dict->hasMember(f, "rotation")) {
            auto* frame = actionnode::makeFrame<ActionRotationFrame>(index, easing, params);
            frame->setRotation(dict->getFloatValue(f, "rotation"));
            insertFrame(frame);
        }
        if (dict->hasMember(f, "opacity")) {
            auto* frame = actionnode::makeFrame<ActionFadeFrame>(index, easing, params);
            frame->setOpacity(dict->getIntValue(f, "opacity"));
            insertFrame(frame);
        }
        if (dict->hasMember(f, "colorr")) {
            auto* frame = actionnode::makeFrame<ActionTintFrame>(index, easing, params);
            frame->setColor(Color3B(actionnode::lowByte(dict->getIntValue(f, "colorr")),
                                    actionnode::lowByte(dict->getIntValue(f, "colorg")),
                                    actionnode::lowByte(dict->getIntValue(f, "colorb"))));
            insertFrame(frame);
        }
    }
    bindToRoot(root);
}

// Fields are taken in the order they are stored, and a frame is created as soon as the last field
// of its group is met. The index, easing and parameters therefore have to come before the values
// that use them. Unlike the JSON loader, this one reads the frames whatever the root is, and adds
// no anchor offset.
void ActionNode::loadFromCompactLoader(CompactLoader* loader, stExpCompactNode* node, Ref* root) {
    if (!loader || !node) return;
    stExpCompactNode* children = node->getChildren(loader);
    // Declared outside the frame loop, so a frame object that leaves out "frameid" or "tweenType"
    // takes the value of the one before it. The same goes for x and scaleX below.
    int index = 0, easing = 0;
    float x = 0, scaleX = 0;
    for (int i = 0; i < compactCount(*node); ++i) {
        const std::string key = children[i].getName(loader);
        if (key == "ActionTag") {
            setActionTag(cairn::utils::atoi(children[i].getValue(loader)));
        } else if (key == "actionframelist") {
            stExpCompactNode* frames = children[i].getChildren(loader);
            for (int j = 0; j < compactCount(children[i]); ++j) {
                // These, by contrast, start afresh for each frame object, so parameters don't pile
                // up from one to the next.
                std::vector<float> params;
                // A channel not seen before "colorr" stays -1, which lowByte turns into 255, full
                // strength.
                int green = -1, blue = -1;
                stExpCompactNode* fields = frames[j].getChildren(loader);
                for (int k = 0; k < compactCount(frames[j]); ++k) {
                    const std::string name = fields[k].getName(loader);
                    const char* value = fields[k].getValue(loader);
                    if (name == "frameid") {
                        index = cairn::utils::atoi(value);
                    } else if (name == "tweenType") {
                        easing = cairn::utils::atoi(value);
                    } else if (name == "tweenParameter") {
                        stExpCompactNode* p = fields[k].getChildren(loader);
                        for (int q = 0; q < compactCount(fields[k]); ++q)
                            params.push_back(float(std::atof(p[q].getValue(loader))));
                    } else if (name == "positionx") {
                        x = float(std::atof(value));
                    } else if (name == "positiony") {
                        // "positiony" completes the move frame with the x read earlier; "scaley"
                        // does the same for scale.
                        auto* frame = actionnode::makeFrame<ActionMoveFrame>(index, easing, params);
                        frame->setPosition(Vec2(x, float(std::atof(value))));
                        insertFrame(frame);
                    } else if (name == "scalex") {
                        scaleX = float(std::atof(value));
                    } else if (name == "scaley") {
                        auto* frame = actionnode::makeFrame<ActionScaleFrame>(index, easing, params);
                        frame->setScaleX(scaleX);
                        frame->setScaleY(float(std::atof(value)));
                        insertFrame(frame);
                    } else if (name == "rotation") {
                        auto* frame = actionnode::makeFrame<ActionRotationFrame>(index, easing, params);
                        frame->setRotation(float(std::atof(value)));
                        insertFrame(frame);
                    } else if (name == "opacity") {
                        auto* frame = actionnode::makeFrame<ActionFadeFrame>(index, easing, params);
                        frame->setOpacity(cairn::utils::atoi(value));
                        insertFrame(frame);
                    } else if (name == "colorb") {
                        blue = cairn::utils::atoi(value);
                    } else if (name == "colorg") {
                        green = cairn::utils::atoi(value);
                    } else if (name == "colorr") {
                        // "colorr" closes the colour group, so blue and green must already have
                        // been read.
                        auto* frame = actionnode::makeFrame<ActionTintFrame>(index, easing, params);
                        frame->setColor(Color3B(actionnode::lowByte(cairn::utils::atoi(value)),
                                                actionnode::lowByte(green), actionnode::lowByte(blue)));
                        insertFrame(frame);
                    }
                }
            }
        }
    }
    bindToRoot(root);
}

void ActionNode::bindToRoot(Ref* root) {
    auto* rootWidget = dynamic_cast<ui::Widget*>(root);
    if (!rootWidget) return;
    // When no widget has the tag, an earlier target is kept instead of being cleared.
    if (ui::Widget* widget = ui::Helper::seekActionWidgetByActionTag(rootWidget, _actionTag)) setTarget(widget);
}

// Frame indexes become seconds through this value, so a change means building the action again. It
// is also the step that makes freshly loaded frames playable.
void ActionNode::setUnitTime(float unitTime) {
    _unitTime = unitTime;
    rebuildAction();
}

// Builds one sequence for each kind that has frames and lets them run side by side. Without a
// target it returns early and leaves the present spawn alone.
void ActionNode::rebuildAction() {
    if (!_target) return;
    Vector<FiniteTimeAction*> lists;
    for (const auto& list : _frames) {
        if (list.empty()) continue;
        Vector<FiniteTimeAction*> steps;
        // A lone frame has nothing to move from, so it becomes an action of zero length that sets
        // its value.
        if (list.size() == 1) {
            if (ActionInterval* a = list.at(0)->getAction(0)) steps.pushBack(a);
        } else {
            // Starts at the second frame, because each step leads to its frame from the one
            // before. Frames 0, 10 and 25 at a unit time of 0.1 give steps of 1.0 and 1.5 seconds.
            // The first frame's value isn't in the sequence; ActionObject::play sets it through
            // updateToTime(0).
            for (ssize_t i = 1; i < list.size(); ++i) {
                const float d = float(list.at(i)->getFrameIndex() - list.at(i - 1)->getFrameIndex()) * _unitTime;
                if (ActionInterval* a = list.at(i)->getAction(d)) steps.pushBack(a);
            }
        }
        if (steps.empty()) continue;
        if (Sequence* seq = Sequence::create(steps)) lists.pushBack(seq);
    }
    Spawn* spawn = lists.empty() ? nullptr : Spawn::create(lists);
    if (spawn) spawn->retain();
    if (_spawn) _spawn->release();
    _spawn = spawn;
    // The old run action wraps the old spawn, so it is dropped too, and isDone reports true until
    // the next play.
    if (_runAction) _runAction->release();
    _runAction = nullptr;
}

Node* ActionNode::getTargetNode() { return dynamic_cast<Node*>(_target); }

void ActionNode::runOnTarget(Action* action) {
    if (Node* node = getTargetNode()) node->runAction(action);
}

// Each call wraps the spawn in a new sequence. It is retained because stop and isDone need it
// after this call returns.
void ActionNode::play() {
    if (!_target || !_spawn) return;
    Sequence* run = Sequence::create(_spawn, nullptr);
    if (!run) return;
    run->retain();
    if (_runAction) _runAction->release();
    _runAction = run;
    runOnTarget(_runAction);
}

void ActionNode::stop() {
    Node* node = getTargetNode();
    if (node && _runAction) node->stopAction(_runAction);
}

// A node that has nothing to run counts as done, so it doesn't hold up the animation it belongs
// to.
bool ActionNode::isDone() { return !_runAction || _runAction->isDone(); }

int ActionNode::getFirstFrameIndex() const {
    int first = 99999;
    bool any = false;
    for (const auto& list : _frames) {
        if (list.empty()) continue;
        any = true;
        // Looking at the first entry is enough because the lists are in ascending order;
        // getLastFrameIndex uses the last entry in the same way.
        first = std::min(first, list.at(0)->getFrameIndex());
    }
    return any ? first : 0;
}

int ActionNode::getLastFrameIndex() const {
    int last = -1;
    bool any = false;
    for (const auto& list : _frames) {
        if (list.empty()) continue;
        any = true;
        last = std::max(last, list.back()->getFrameIndex());
    }
    return any ? last : 0;
}

// Starts the action by hand and sets it to one point of its course, so it is never handed to the
// node to run. A fraction of 1 gives the frame's own value, and the frame's ease shapes anything
// in between.
void ActionNode::applyFrameAt(float duration, float fraction, ActionFrame* srcFrame, ActionFrame* frame) {
    Node* node = getTargetNode();
    if (!node || !frame) return;
    ActionInterval* action = frame->getAction(duration, srcFrame);
    if (!action) return;
    action->startWithTarget(node);
    action->update(fraction);
}

// Handles each kind separately and stops at its first frame at or after the time. A kind whose
// last frame is earlier than the time leaves its property untouched.
bool ActionNode::updateToTime(float time) {
    bool found = false;
    for (const auto& list : _frames) {
        for (ssize_t i = 0; i < list.size(); ++i) {
            ActionFrame* frame = list.at(i);
            const float at = float(frame->getFrameIndex()) * _unitTime;
            if (at == time) {
                applyFrameAt(1, 1, nullptr, frame);
                found = true;
                break;
            }
            if (at > time) {
                // Before the first frame there is nothing to blend from, so that frame's value is
                // shown.
                if (i == 0) {
                    applyFrameAt(1, 1, nullptr, frame);
                } else {
                    ActionFrame* src = list.at(i - 1);
                    const float d = float(frame->getFrameIndex() - src->getFrameIndex()) * _unitTime;
                    // Puts the target on the earlier frame first, since the next action starts
                    // from the target's current state and a rotation adds only the difference.
                    // Passing no source makes a rotation frame absolute here.
                    applyFrameAt(d, 1, nullptr, src);
                    // Two frames at one index: the later one holds at once.
                    const float fraction = d > 0 ? (time - float(src->getFrameIndex()) * _unitTime) / d : 1.0f;
                    // With frames 10 and 20, a unit time of 0.1 and time 1.5, d is 1.0 and the
                    // fraction 0.5, so the target is posed halfway, before easing.
                    applyFrameAt(d, fraction, src, frame);
                    found = true;
                }
                break;
            }
        }
    }
    return found;
}

}  // namespace studio
