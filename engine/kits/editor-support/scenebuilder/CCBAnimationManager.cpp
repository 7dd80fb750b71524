/*
 * Turns keyframed sequences into engine actions and runs them on the nodes. A run looks the
 * sequence up by id, stops what the nodes were doing, applies the first keyframe of each property,
 * queues the remaining keyframes as one action sequence per property, and puts properties the
 * sequence does not animate back to their stored base values or objects. The root node carries the
 * timing of the whole run: a completion call, the callback channel and the sound channel. When the
 * completion fires, the finished sequence's name is recorded and its chained sequence, if it has
 * one, is started.
 */
#include "editor-support/scenebuilder/CCBAnimationManager.h"

#include <memory>

#include "actions/ActionEase.h"
#include "actions/ActionInterval.h"
#include "base/Log.h"
#include "base/Types.h"
#include "editor-support/scenebuilder/CCBReader.h"
#include "editor-support/scenebuilder/CCBSelectorResolver.h"
#include "scene2d/Node.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrame.h"

namespace scenebuilder {

using cairn::Value;

namespace ccbanimationmanager_cpp {

// Strings and booleans do not count, so each property has to allow them explicitly, as hasFormFor
// does for visible.
bool isNumber(const Value& v) {
    switch (v.getType()) {
        case Value::Type::BYTE:
        case Value::Type::INTEGER:
        case Value::Type::UNSIGNED:
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            return true;
        default:
            return false;
    }
}

// A list whose first two elements are numbers: the x, y of position, scale
// and skew keyframes.
bool isPair(const Value& v) {
    if (v.getType() != Value::Type::VECTOR) return false;
    const cairn::ValueVector& list = v.asValueVector();
    return list.size() >= 2 && isNumber(list[0]) && isNumber(list[1]);
}

// Requires all three keys with numeric values, because colorByte reads them without any check of
// its own. Extra keys are ignored.
bool isColor(const Value& v) {
    if (v.getType() != Value::Type::MAP) return false;
    const cairn::ValueMap& map = v.asValueMap();
    for (const char* key : {"r", "g", "b"}) {
        auto it = map.find(key);
        if (it == map.end() || !isNumber(it->second)) return false;
    }
    return true;
}

// Call only after isColor has accepted the map: at() has no fallback for a missing key.
uint8_t colorByte(const cairn::ValueMap& map, const char* key) { return map.at(key).asByte(); }

// Whether the value has the form the property's name calls for, whatever
// property type the document gave it. Unknown names pass: they are
// reported by the callers under their own texts.
bool hasFormFor(const std::string& name, const Value& v) {
    if (name == "position" || name == "scale" || name == "skew") return isPair(v);
    if (name == "rotation" || name == "rotationX" || name == "rotationY" || name == "opacity") return isNumber(v);
    if (name == "visible") return isNumber(v) || v.getType() == Value::Type::BOOLEAN;
    if (name == "color") return isColor(v);
    return true;
}

void logWrongForm(const std::string& name) {
    cairn::log("CCBReader: Keyframe value of property %s has the wrong form", name.c_str());
}

// A reference that keeps a callback target alive while an action holds it.
std::shared_ptr<cairn::Ref> keepAlive(cairn::Ref* target) {
    target->retain();
    return std::shared_ptr<cairn::Ref>(target, [](cairn::Ref* r) { r->release(); });
}

}  // namespace ccbanimationmanager_cpp

namespace cam = ccbanimationmanager_cpp;

// _self is a shared cell holding this manager's address. Completion calls capture the cell rather
// than the manager, so they can find out that the manager is gone.
CCBAnimationManager::CCBAnimationManager() : _self(std::make_shared<CCBAnimationManager*>(this)) { init(); }

// The shared cell is cleared first, so a completion call that outlives the manager does nothing.
// Stored objects and document nodes are then released, matching the retains in setObject and
// addDocumentNode; null entries in the node lists stand for the root and are skipped.
CCBAnimationManager::~CCBAnimationManager() {
    *_self = nullptr;
    if (_rootNode) _rootNode->stopAllActions();
    _rootNode = nullptr;
    for (auto& node : _objects)
        for (auto& entry : node.second) CC_SAFE_RELEASE(entry.second);
    _objects.clear();
    CC_SAFE_RELEASE_NULL(_runningSequence);
    for (auto* list : {&_documentOutletNodes, &_documentCallbackNodes})
        for (cairn::Node* node : *list) CC_SAFE_RELEASE(node);
}

// The root is recorded as a null placeholder and gets no reference from the list; any other node
// is retained until the destructor. The placeholder keeps the root's position in the order.
void CCBAnimationManager::addDocumentNode(std::vector<cairn::Node*>& list, cairn::Node* node) {
    if (!node) return;
    if (node == _rootNode) {
        list.push_back(nullptr);
        return;
    }
    node->retain();
    list.push_back(node);
}

// Placeholders resolve to the root held now, not the one held when the entry was added. With no
// root they are left out, so the result can be shorter than the list.
cairn::Vector<cairn::Node*> CCBAnimationManager::documentNodes(const std::vector<cairn::Node*>& list) const {
    cairn::Vector<cairn::Node*> nodes;
    for (cairn::Node* node : list) {
        cairn::Node* entry = node ? node : _rootNode.get();
        if (entry) nodes.pushBack(entry);
    }
    return nodes;
}

const cairn::Size& CCBAnimationManager::getContainerSize(cairn::Node* node) const {
    return node ? node->getContentSize() : _rootContainerSize;
}

// A null node and a node without a parent both give the root container size, which lets positions
// relative to the parent work for the top node too.
const cairn::Size& CCBAnimationManager::parentSize(cairn::Node* node) const {
    return getContainerSize(node ? node->getParent() : nullptr);
}

void CCBAnimationManager::addNode(cairn::Node* node, const SequenceMap& seq) { _nodeSequences[node] = seq; }

// These values are what a run puts back for properties its sequence does not animate. For position
// and scale the list's third element also supplies the type used to interpret keyframes.
void CCBAnimationManager::setBaseValue(const Value& value, cairn::Node* node, const std::string& propName) {
    _baseValues[node][propName] = value;
}

// Retaining before releasing makes it harmless to store the same object twice. A null object keeps
// the entry but empties it.
void CCBAnimationManager::setObject(cairn::Ref* obj, cairn::Node* node, const std::string& propName) {
    cairn::Ref*& slot = _objects[node][propName];
    CC_SAFE_RETAIN(obj);
    CC_SAFE_RELEASE(slot);
    slot = obj;
}

// Subscripting inserts a null value when the node or the name is missing, and the returned
// reference is the stored entry itself, so writing through it changes what later runs apply.
Value& CCBAnimationManager::baseValueFor(cairn::Node* node, const std::string& propName) {
    return _baseValues[node][propName];
}

cairn::Ref* CCBAnimationManager::objectFor(cairn::Node* node, const std::string& propName) const {
    auto n = _objects.find(node);
    if (n == _objects.end()) return nullptr;
    auto it = n->second.find(propName);
    return it == n->second.end() ? nullptr : it->second;
}

// Returns the id of the first sequence with that name, or -1 for a null or unknown name. Running
// -1 by name therefore ends in the log message for a missing sequence.
int CCBAnimationManager::getSequenceId(const char* sequenceName) const {
    if (!sequenceName) return -1;
    for (CCBSequence* seq : _sequences)
        if (std::string(seq->getName()) == sequenceName) return seq->getSequenceId();
    return -1;
}

float CCBAnimationManager::getSequenceDuration(const char* sequenceName) const {
    const int id = getSequenceId(sequenceName);
    if (id == -1) return 0;
    CCBSequence* seq = sequenceFromSequenceId(id);
    return seq ? seq->getDuration() : 0.0f;
}

CCBSequence* CCBAnimationManager::sequenceFromSequenceId(int seqId) const {
    for (CCBSequence* seq : _sequences)
        if (seq->getSequenceId() == seqId) return seq;
    return nullptr;
}

// Null before the first run, and again once a sequence has finished without a chained one.
const char* CCBAnimationManager::getRunningSequenceName() const {
    return _runningSequence ? _runningSequence->getName() : nullptr;
}

// Each of the three tables is handled alike: the entry is moved out and erased before the
// destination is subscripted, so no iterator is used after an insertion. What the destination had
// is replaced, not merged, and a table without an entry for the source leaves the destination
// alone.
void CCBAnimationManager::moveAnimationsFromNode(cairn::Node* fromNode, cairn::Node* toNode) {
    if (fromNode == toNode) return;
    auto base = _baseValues.find(fromNode);
    if (base != _baseValues.end()) {
        auto moved = std::move(base->second);
        _baseValues.erase(base);
        _baseValues[toNode] = std::move(moved);
    }
    auto objs = _objects.find(fromNode);
    if (objs != _objects.end()) {
        auto moved = std::move(objs->second);
        _objects.erase(objs);
        auto& target = _objects[toNode];
        // The destination's old objects lose their references here. The moved ones keep the
        // references they already had, so they are not retained again.
        for (auto& entry : target) CC_SAFE_RELEASE(entry.second);
        target = std::move(moved);
    }
    auto seqs = _nodeSequences.find(fromNode);
    if (seqs != _nodeSequences.end()) {
        auto moved = std::move(seqs->second);
        _nodeSequences.erase(seqs);
        _nodeSequences[toNode] = std::move(moved);
    }
}

int CCBAnimationManager::positionTypeFor(cairn::Node* node, const std::string& propName) const {
    // A base value that is missing or not an (x, y, type) list reads as
    // type 0 rather than failing the property.
    auto n = _baseValues.find(node);
    // Uses find throughout, since a subscript would add empty base values that later runs would
    // try to apply.
    if (n == _baseValues.end()) return 0;
    auto it = n->second.find(propName);
    if (it == n->second.end() || it->second.getType() != Value::Type::VECTOR) return 0;
    const cairn::ValueVector& list = it->second.asValueVector();
    if (list.size() != 3 || !cam::isNumber(list[2])) return 0;
    return list[2].asInt();
}

// Builds the step that brings the property to the value of the second keyframe, lasting the time
// between the two: keyframes at 1.0 and 1.5 give 0.5 seconds. A null first keyframe counts as time
// 0, which applyProperty uses for tweens. Returns null, with or without a log line, when no action
// fits.
cairn::ActionInterval* CCBAnimationManager::actionForKeyframes(CCBKeyframe* from, CCBKeyframe* to,
                                                               const std::string& propName, cairn::Node* node) {
    if (!to || !node) return nullptr;
    const float duration = to->getTime() - (from ? from->getTime() : 0.0f);
    const Value& value = to->getValue();
    const bool known = propName == "rotationX" || propName == "rotationY" || propName == "rotation" ||
                       propName == "opacity" || propName == "color" || propName == "visible" ||
                       propName == "displayFrame" || propName == "position" || propName == "scale" ||
                       propName == "skew";
    if (!known) {
        cairn::log("CCBReader: Failed to create animation for property: %s", propName.c_str());
        return nullptr;
    }
    // Must come before the conversions below, which index the list and read the colour keys
    // without checking them again.
    if (!cam::hasFormFor(propName, value)) {
        cam::logWrongForm(propName);
        return nullptr;
    }
    if (propName == "rotationX") return CCBRotateXTo::create(duration, value.asFloat());
    if (propName == "rotationY") return CCBRotateYTo::create(duration, value.asFloat());
    if (propName == "rotation") return CCBRotateTo::create(duration, value.asFloat());
    if (propName == "opacity") return cairn::FadeTo::create(duration, value.asByte());
    if (propName == "color") {
        const cairn::ValueMap& c = value.asValueMap();
        return cairn::TintTo::create(duration, cam::colorByte(c, "r"), cam::colorByte(c, "g"), cam::colorByte(c, "b"));
    }
    // Visibility cannot be interpolated, so the step waits out its full duration and changes at
    // the later keyframe's time. The result is a Sequence, which easedAction recognises and leaves
    // uneased.
    if (propName == "visible") {
        cairn::FiniteTimeAction* change = value.asBool() ? static_cast<cairn::FiniteTimeAction*>(cairn::Show::create())
                                                         : static_cast<cairn::FiniteTimeAction*>(cairn::Hide::create());
        return cairn::Sequence::createWithTwoActions(cairn::DelayTime::create(duration), change);
    }
    if (propName == "displayFrame") {
        // Only a sprite shows a frame, and only a frame can be shown.
        auto* frame = dynamic_cast<cairn::SpriteFrame*>(to->getObject());
        if (!dynamic_cast<cairn::Sprite*>(node) || !frame) return nullptr;
        return cairn::Sequence::createWithTwoActions(cairn::DelayTime::create(duration),
                                                     CCBSetSpriteFrame::create(frame));
    }
    const cairn::ValueVector& xy = value.asValueVector();
    const float x = xy[0].asFloat();
    const float y = xy[1].asFloat();
    // The keyframe holds only x and y; the position type comes from the node's base value. The
    // conversion uses the parent's size at the moment the action is built, so a later resize does
    // not move the target.
    if (propName == "position") {
        const auto type = static_cast<CCBReader::PositionType>(positionTypeFor(node, propName));
        return cairn::MoveTo::create(duration,
                                     getAbsolutePosition(cairn::Vec2(x, y), type, parentSize(node), propName));
    }
    if (propName == "scale") {
        float sx = x, sy = y;
        // ScaleTo takes plain factors, so the resolution scale is multiplied in here: 0.5 at a
        // resolution scale of 2 becomes 1.
        if (positionTypeFor(node, propName) == static_cast<int>(CCBReader::ScaleType::MULTIPLY_RESOLUTION)) {
            const float s = CCBReader::getResolutionScale();
            sx *= s;
            sy *= s;
        }
        return cairn::ScaleTo::create(duration, sx, sy);
    }
    return cairn::SkewTo::create(duration, x, y);
}

// Sets one property, either at once or over tweenDuration. displayFrame takes its frame from obj
// and ignores the value; the other properties use the value and ignore obj.
void CCBAnimationManager::applyProperty(const std::string& propName, cairn::Node* node, const Value& value,
                                        cairn::Ref* obj, float tweenDuration) {
    if (!node) return;
    // The tween reuses the keyframe path: a temporary keyframe at time tweenDuration with no
    // predecessor yields an action of just that length. It is autoreleased because nothing needs
    // it afterwards; the action has its own numbers, or its own reference to the sprite frame.
    if (tweenDuration > 0) {
        auto* kf = new (std::nothrow) CCBKeyframe();
        if (!kf) return;
        kf->autorelease();
        kf->setValue(value);
        kf->setObject(obj);
        kf->setTime(tweenDuration);
        kf->setEasingType(static_cast<int>(CCBKeyframe::EasingType::LINEAR));
        if (cairn::ActionInterval* action = actionForKeyframes(nullptr, kf, propName, node)) node->runAction(action);
        return;
    }
    if (propName == "displayFrame") {
        auto* sprite = dynamic_cast<cairn::Sprite*>(node);
        auto* frame = dynamic_cast<cairn::SpriteFrame*>(obj);
        if (sprite && frame) sprite->setSpriteFrame(frame);
        return;
    }
    const bool known = propName == "position" || propName == "scale" || propName == "skew" || propName == "rotation" ||
                       propName == "rotationX" || propName == "rotationY" || propName == "opacity" ||
                       propName == "color" || propName == "visible";
    // Unknown names are turned away before the form check, which would let them pass, and before
    // the last branch below, which treats whatever remains as visible.
    if (!known) {
        cairn::log("unsupported property name is %s", propName.c_str());
        return;
    }
    if (!cam::hasFormFor(propName, value)) {
        cam::logWrongForm(propName);
        return;
    }
    if (propName == "position" || propName == "scale" || propName == "skew") {
        const cairn::ValueVector& xy = value.asValueVector();
        const float x = xy[0].asFloat();
        const float y = xy[1].asFloat();
        if (propName == "position") {
            const auto type = static_cast<CCBReader::PositionType>(positionTypeFor(node, propName));
            node->setPosition(getAbsolutePosition(cairn::Vec2(x, y), type, parentSize(node), propName));
        } else if (propName == "scale") {
            // The type is passed along so that the scale helper can interpret x and y; a missing
            // base value gives type 0.
            setRelativeScale(node, x, y, static_cast<CCBReader::ScaleType>(positionTypeFor(node, propName)), propName);
        } else {
            node->setSkewX(x);
            node->setSkewY(y);
        }
    } else if (propName == "rotation") {
        node->setRotation(value.asFloat());
    } else if (propName == "rotationX") {
        node->setRotationSkewX(value.asFloat());
    } else if (propName == "rotationY") {
        node->setRotationSkewY(value.asFloat());
    } else if (propName == "opacity") {
        node->setOpacity(value.asByte());
    } else if (propName == "color") {
        const cairn::ValueMap& c = value.asValueMap();
        node->setColor(cairn::Color3B(cam::colorByte(c, "r"), cam::colorByte(c, "g"), cam::colorByte(c, "b")));
    } else {
        node->setVisible(value.asBool());
    }
}

// Brings the property to its state at the start of the sequence. With keyframes that is the first
// one's value, even when its time is later than 0; without them it falls back to the base value
// and stored object.
void CCBAnimationManager::applyFirstFrame(cairn::Node* node, CCBSequenceProperty* seqProp, float tweenDuration) {
    cairn::Vector<CCBKeyframe*>& keyframes = seqProp->getKeyframes();
    const std::string name = seqProp->getName();
    if (keyframes.empty()) {
        // Looked up without making an entry: an empty one would be applied
        // as a base value by every later run that leaves the property alone.
        const Value* base = &Value::Null;
        auto n = _baseValues.find(node);
        if (n != _baseValues.end()) {
            auto it = n->second.find(name);
            if (it != n->second.end()) base = &it->second;
        }
        applyProperty(name, node, *base, objectFor(node, name), tweenDuration);
    } else {
        CCBKeyframe* first = keyframes.at(0);
        applyProperty(name, node, first->getValue(), first->getObject(), tweenDuration);
    }
}

// Wraps one step in the ease chosen by its starting keyframe. Types with a rate or period receive
// easingOpt, while the bounce and back types take no option. An unknown type is logged and the
// step runs linearly.
cairn::ActionInterval* CCBAnimationManager::easedAction(cairn::ActionInterval* action, int easingType,
                                                        float easingOpt) {
    // Steps that end in an instant change are never eased.
    if (!action || dynamic_cast<cairn::Sequence*>(action)) return action;
    using E = CCBKeyframe::EasingType;
    switch (static_cast<unsigned>(easingType)) {
        case static_cast<unsigned>(E::INSTANT):
            return CCBEaseInstant::create(action);
        case static_cast<unsigned>(E::LINEAR):
            return action;
        case static_cast<unsigned>(E::EASE_IN):
            return cairn::EaseIn::create(action, easingOpt);
        case static_cast<unsigned>(E::EASE_OUT):
            return cairn::EaseOut::create(action, easingOpt);
        case static_cast<unsigned>(E::EASE_INOUT):
            return cairn::EaseInOut::create(action, easingOpt);
        case static_cast<unsigned>(E::ELASTIC_IN):
            return cairn::EaseElasticIn::create(action, easingOpt);
        case static_cast<unsigned>(E::ELASTIC_OUT):
            return cairn::EaseElasticOut::create(action, easingOpt);
        case static_cast<unsigned>(E::ELASTIC_INOUT):
            return cairn::EaseElasticInOut::create(action, easingOpt);
        case static_cast<unsigned>(E::BOUNCE_IN):
            return cairn::EaseBounceIn::create(action);
        case static_cast<unsigned>(E::BOUNCE_OUT):
            return cairn::EaseBounceOut::create(action);
        case static_cast<unsigned>(E::BOUNCE_INOUT):
            return cairn::EaseBounceInOut::create(action);
        case static_cast<unsigned>(E::BACK_IN):
            return cairn::EaseBackIn::create(action);
        case static_cast<unsigned>(E::BACK_OUT):
            return cairn::EaseBackOut::create(action);
        case static_cast<unsigned>(E::BACK_INOUT):
            return cairn::EaseBackInOut::create(action);
        default:
            cairn::log("CCBReader: Unknown easing type %d", easingType);
            return action;
    }
}

// Queues the steps between keyframes as one sequence on the node. Fewer than two keyframes leave
// nothing to move between, and applyFirstFrame has already set the value.
void CCBAnimationManager::runPropertyKeyframes(cairn::Node* node, CCBSequenceProperty* seqProp, float tweenDuration) {
    cairn::Vector<CCBKeyframe*>& keyframes = seqProp->getKeyframes();
    if (keyframes.size() < 2) return;
    cairn::Vector<cairn::FiniteTimeAction*> actions;
    // Waits for the tween into the first value and then for the first keyframe's own time.
    // Keyframes at 0.5, 1.0 and 2.0 with a tween of 0.2 give a delay of 0.7, then steps of 0.5 and
    // 1.0 seconds.
    const float delay = keyframes.at(0)->getTime() + tweenDuration;
    if (delay > 0) actions.pushBack(cairn::DelayTime::create(delay));
    const std::string name = seqProp->getName();
    for (ssize_t i = 0; i + 1 < keyframes.size(); ++i) {
        CCBKeyframe* k0 = keyframes.at(i);
        CCBKeyframe* k1 = keyframes.at(i + 1);
        // The easing belongs to the keyframe a step leaves, so the last keyframe's easing is not
        // used.
        if (cairn::ActionInterval* action = actionForKeyframes(k0, k1, name, node))
            if (cairn::ActionInterval* eased = easedAction(action, k0->getEasingType(), k0->getEasingOpt()))
                actions.pushBack(eased);
    }
    if (actions.empty()) return;
    if (cairn::Sequence* seq = cairn::Sequence::create(actions)) node->runAction(seq);
}

// Turns absolute keyframe times into delays between calls. Times 0.5, 0.5 and 1.25 give a delay of
// 0.5, two calls in a row, then a delay of 0.75. Returns null when the channel is null or yields
// no actions.
cairn::Sequence* CCBAnimationManager::actionForCallbackChannel(CCBSequenceProperty* channel) {
    if (!channel) return nullptr;
    cairn::Vector<cairn::FiniteTimeAction*> actions;
    float lastTime = 0;
    for (CCBKeyframe* kf : channel->getKeyframes()) {
        const float gap = kf->getTime() - lastTime;
        // Time and delay are recorded before the keyframe is checked, so one that is skipped below
        // does not pull later calls forward.
        lastTime = kf->getTime();
        if (gap > 0) actions.pushBack(cairn::DelayTime::create(gap));
        const Value& value = kf->getValue();
        const cairn::ValueVector& list = value.asValueVector();
        if (list.size() < 2 || list[0].getType() != Value::Type::STRING || !cam::isNumber(list[1])) {
            cairn::log("CCBReader: Callback keyframe without a name and a target type");
            continue;
        }
        const std::string selectorName = list[0].asString();
        const int targetType = list[1].asInt();
        // Script-controlled documents look their calls up by target type and name, so type 2 with
        // name jump is found under 2:jump. The registered call is cloned because several keyframes
        // may share a key and each needs its own action object.
        if (_jsControlled) {
            const std::string key = std::to_string(targetType) + ":" + selectorName;
            if (cairn::CallFunc* registered = _keyframeCallFuncs.at(key))
                if (cairn::CallFunc* copy = registered->clone()) actions.pushBack(copy);
            continue;
        }
        cairn::Ref* target = nullptr;
        if (targetType == static_cast<int>(CCBReader::TargetType::DOCUMENT_ROOT))
            target = _rootNode;
        else if (targetType == static_cast<int>(CCBReader::TargetType::OWNER))
            target = _owner;
        // Any target type other than root or owner leaves the target null and the keyframe is
        // skipped. So is one whose target is no resolver or does not know the name; none of these
        // cases is logged.
        if (!target || selectorName.empty()) continue;
        auto* resolver = dynamic_cast<CCBSelectorResolver*>(target);
        if (!resolver) continue;
        SEL_CallFuncN handler = resolver->onResolveCallFuncSelector(target, selectorName.c_str());
        if (!handler) continue;
        // The lambda holds the target by a shared reference, so the handler's object stays alive
        // as long as the action does, even if the document lets go of it first.
        std::shared_ptr<cairn::Ref> held = cam::keepAlive(target);
        if (auto* call =
                cairn::CallFuncN::create([held, handler](cairn::Node* sender) { (held.get()->*handler)(sender); }))
            actions.pushBack(call);
    }
    if (actions.empty()) return nullptr;
    return cairn::Sequence::create(actions);
}

// Uses the same delay scheme as the callback channel, with one sound action per keyframe. The list
// needs the file name first and then three values, read as pitch, pan and gain.
cairn::Sequence* CCBAnimationManager::actionForSoundChannel(CCBSequenceProperty* channel) {
    if (!channel) return nullptr;
    cairn::Vector<cairn::FiniteTimeAction*> actions;
    float lastTime = 0;
    for (CCBKeyframe* kf : channel->getKeyframes()) {
        const float gap = kf->getTime() - lastTime;
        lastTime = kf->getTime();
        if (gap > 0) actions.pushBack(cairn::DelayTime::create(gap));
        const cairn::ValueVector& list = kf->getValue().asValueVector();
        if (list.size() < 4 || list[0].getType() != Value::Type::STRING) {
            cairn::log("CCBReader: Sound keyframe without a sound file, pitch, pan and gain");
            continue;
        }
        if (auto* effect =
                CCBSoundEffect::create(list[0].asString(), list[1].asFloat(), list[2].asFloat(), list[3].asFloat()))
            actions.pushBack(effect);
    }
    if (actions.empty()) return nullptr;
    return cairn::Sequence::create(actions);
}

// Starts a sequence and replaces whatever was running. An unknown id is logged and changes
// nothing, so the current run continues.
void CCBAnimationManager::runAnimationsForSequenceIdTweenDuration(int seqId, float tweenDuration) {
    CCBSequence* seq = sequenceFromSequenceId(seqId);
    if (!seq) {
        cairn::log("CCBReader: No sequence with id %d to run", seqId);
        return;
    }
    // Held for the run: a script may replace the sequence list meanwhile.
    seq->retain();
    // Also removes the previous run's completion, callback and sound actions, so a run that is
    // interrupted does not report itself finished or start its chained sequence.
    if (_rootNode) _rootNode->stopAllActions();

    for (auto& entry : _nodeSequences) {
        cairn::Node* node = entry.first;
        node->stopAllActions();
        // Names handled by this sequence. Base values and objects are applied only to names not
        // listed here; otherwise they would overwrite the first keyframe just set.
        std::unordered_map<std::string, bool> animated;
        auto props = entry.second.find(seqId);
        if (props != entry.second.end()) {
            for (const auto& prop : props->second) {
                animated[prop.first] = true;
                applyFirstFrame(node, prop.second, tweenDuration);
                runPropertyKeyframes(node, prop.second, tweenDuration);
            }
        }
        auto base = _baseValues.find(node);
        if (base != _baseValues.end())
            for (const auto& value : base->second)
                if (!animated.count(value.first))
                    applyProperty(value.first, node, value.second, nullptr, tweenDuration);
        // Objects are applied with a null value, which suits displayFrame because it reads only
        // the object.
        auto objs = _objects.find(node);
        if (objs != _objects.end())
            for (const auto& obj : objs->second)
                if (!animated.count(obj.first)) applyProperty(obj.first, node, Value(), obj.second, tweenDuration);
    }

    // Comes after the node loop because the root may itself be in _nodeSequences, and its
    // stopAllActions there would remove these actions again.
    if (_rootNode) {
        // The completion waits for the tween as well as the sequence: 2 seconds with a tween of
        // 0.25 finishes after 2.25. Without a root there is no completion, so nothing gets
        // chained.
        auto* completion = cairn::Sequence::createWithTwoActions(
            cairn::DelayTime::create(seq->getDuration() + tweenDuration), cairn::CallFunc::create([self = _self] {
                if (*self) (*self)->onRunningSequenceFinished();
            }));
        if (completion) _rootNode->runAction(completion);
        if (seq->getCallbackChannel())
            if (cairn::Sequence* action = actionForCallbackChannel(seq->getCallbackChannel()))
                _rootNode->runAction(action);
        if (seq->getSoundChannel())
            if (cairn::Sequence* action = actionForSoundChannel(seq->getSoundChannel())) _rootNode->runAction(action);
    }

    // The retain taken at the start now belongs to _runningSequence. Restarting the sequence
    // already running works because that retain came before this release.
    CC_SAFE_RELEASE(_runningSequence);
    _runningSequence = seq;
}

// An unknown or null name becomes id -1 and is handled as a missing sequence.
void CCBAnimationManager::runAnimationsForSequenceNamedTweenDuration(const char* name, float tweenDuration) {
    runAnimationsForSequenceIdTweenDuration(getSequenceId(name), tweenDuration);
}

// With no tween, first frames and base values are set immediately instead of being animated.
void CCBAnimationManager::runAnimationsForSequenceNamed(const char* name) {
    runAnimationsForSequenceNamedTweenDuration(name, 0);
}

// The name must have the form the callback channel looks up, target type, colon, selector name. A
// null call removes the registration. Sequences already running hold clones and are not affected.
void CCBAnimationManager::setCallFuncForLuaCallbackNamed(cairn::CallFunc* callFunc, const std::string& callbackNamed) {
    if (callFunc)
        _keyframeCallFuncs.insert(callbackNamed, callFunc);
    else
        _keyframeCallFuncs.erase(callbackNamed);
}

// Called by the completion action on the root. _runningSequence is cleared before chaining because
// the next run releases whatever it finds there, which would release the finished sequence a
// second time.
void CCBAnimationManager::onRunningSequenceFinished() {
    if (!_runningSequence) return;
    CCBSequence* finished = _runningSequence;
    _runningSequence = nullptr;
    _lastCompletedSequenceName = finished->getName();
    // Name and chained id are read before the release, which may drop the last reference to the
    // sequence.
    const int chained = finished->getChainedSequenceId();
    finished->release();
    if (chained != -1) runAnimationsForSequenceIdTweenDuration(chained, 0);
}

}  // namespace scenebuilder
