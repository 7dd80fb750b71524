/*
 * Plays an Animation3D on a node by evaluating its curves at each update and handing the results
 * to skeleton bones or to child nodes found by name. Starting on a target binds the curves and
 * enters the action in one of three maps shared by all actions, keyed by target: running, fading
 * in or fading out. When another action already runs on that target, the two cross-fade, with
 * update moving their weights until the new one is running and the old one stops itself. After
 * each pose, update reports the marked key frames it has just passed through the event dispatcher.
 * The maps hold plain pointers, so an action must leave them before it goes away.
 */
#include "3d/Animate3D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "base/Log.h"
#include "core/Configuration.h"
#include "director/Director.h"
#include "core/EventCustom.h"
#include "scene2d/EventDispatcher.h"

namespace cairn {

// The event name listeners register for. The event's user data points to a KeyFrameEventInfo with
// the frame, the target and the user info.
const char* const Animate3D::kDisplayedNotification = "CCAnimate3DDisplayedNotification";

namespace {
// Length of a cross-fade in seconds, shared by all actions.
float s_animate3DTransitionTime = 0.1f;
// Each map has at most one action per target and retains neither side.
std::unordered_map<Node*, Animate3D*> s_animate3DRunning;
std::unordered_map<Node*, Animate3D*> s_animate3DFadeIn;
std::unordered_map<Node*, Animate3D*> s_animate3DFadeOut;

// Pre-order, children in list order.
Node* animate3DFindByName(Node* node, const std::string& name) {
    // The starting node itself can match. When several nodes share a name, the first one met wins.
    if (node->getName() == name) return node;
    for (Node* child : node->getChildren())
        if (Node* found = animate3DFindByName(child, name)) return found;
    return nullptr;
}

void animate3DErase(std::unordered_map<Node*, Animate3D*>& map, Node* target, const Animate3D* action) {
    auto it = map.find(target);
    // The entry may already belong to a newer action on the same target, so it is removed only if
    // it still points to this one.
    if (it != map.end() && it->second == action) map.erase(it);
}

Animate3D::Quality animate3DDefaultQuality() {
    return static_cast<Animate3D::Quality>(Configuration::getInstance()->getAnimate3DQuality());
}
}  // namespace

Animate3D* Animate3D::create(Animation3D* animation) {
    return createAction<Animate3D>([animation](Animate3D* a) { return a->init(animation); });
}

// Both times are in seconds of the animation; duration is how much to play, not the end time.
Animate3D* Animate3D::create(Animation3D* animation, float fromTime, float duration) {
    return createAction<Animate3D>(
        [animation, fromTime, duration](Animate3D* a) { return a->init(animation, fromTime, duration); });
}

Animate3D* Animate3D::createWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate) {
    return createAction<Animate3D>(
        [=](Animate3D* a) { return a->initWithFrames(animation, startFrame, endFrame, frameRate); });
}

bool Animate3D::init(Animation3D* animation) {
    if (!animation) {
        log("Animate3D: no animation given");
        return false;
    }
    // Retain comes before release in case the same animation is set again: releasing first could
    // free it while it is still needed.
    animation->retain();
    if (_animation) _animation->release();
    _animation = animation;
    _duration = _originInterval = animation->getDuration();
    setQuality(animate3DDefaultQuality());
    return true;
}

bool Animate3D::init(Animation3D* animation, float fromTime, float duration) {
    if (!animation) {
        log("Animate3D: no animation given");
        return false;
    }
    const float full = animation->getDuration();
    // Cuts the section at the end of the animation. For a 2-second animation from 0.5, a duration
    // of 1 is kept, while a duration of 3 becomes 1.5.
    const float d = full - fromTime < duration ? full - fromTime : duration;
    // Start and length are kept as fractions of the whole animation. From 0.5 for 1 second out of
    // 2 gives _start 0.25 and _last 0.5.
    _start = fromTime / full;
    _last = d / full;
    _duration = _originInterval = d;
    animation->retain();
    if (_animation) _animation->release();
    _animation = animation;
    setQuality(animate3DDefaultQuality());
    return true;
}

bool Animate3D::initWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate) {
    // Kept as well for fireKeyFrameEvents, which turns positions back into frame numbers with it.
    _frameRate = frameRate;
    const float perFrame = 1.0f / frameRate;
    // At 30 frames per second, frames 30 to 60 become a start of 1 second and a duration of 1
    // second. The subtraction is done in 64 bits so that extreme frame numbers cannot overflow an
    // int.
    return init(animation, static_cast<float>(startFrame) * perFrame,
                static_cast<float>(static_cast<int64_t>(endFrame) - startFrame) * perFrame);
}

Animate3D::~Animate3D() {
    // The maps do not retain, so an entry left behind would point to a destroyed action.
    removeFromMap();
    for (auto& entry : _keyFrameEvent) delete entry.second;
    clearBindings();
    if (_animation) _animation->release();
}

void Animate3D::setSpeed(float speed) {
    _absSpeed = std::fabs(speed);
    _playReverse = speed < 0;
    // Always worked out from _originInterval, so repeated calls do not add up. With an interval of
    // 4 seconds, a speed of -2 gives a 2-second duration played backwards.
    _duration = _originInterval / _absSpeed;
}

// startWithTarget and the fades write the weight too, so a value set here lasts only until one of
// them next does so.
void Animate3D::setWeight(float weight) { _weight = std::fabs(weight); }

void Animate3D::setQuality(Quality quality) {
    using Kind = AnimationCurveBase::EvalKind;
    // Quality::NONE matches neither branch and keeps the previous evaluators; update then skips
    // the curves and the key-frame events altogether.
    if (quality == Quality::HIGH) {
        _translateEvaluate = Kind::LINEAR;
        _roteEvaluate = Kind::QUAT_SLERP;
        _scaleEvaluate = Kind::LINEAR;
    } else if (quality == Quality::LOW) {
        _translateEvaluate = _roteEvaluate = _scaleEvaluate = Kind::NEAREST;
    }
    _quality = quality;
}

void Animate3D::setKeyFrameUserInfo(int keyFrame, const ValueMap& userInfo) { _keyFrameUserInfos[keyFrame] = userInfo; }

void Animate3D::setTransitionTime(float transTime) {
    // A negative time is ignored. Below 0.001 seconds, startWithTarget swaps actions without a
    // fade.
    if (transTime >= 0) s_animate3DTransitionTime = transTime;
}

float Animate3D::getTransitionTime() { return s_animate3DTransitionTime; }

void Animate3D::removeFromMap() {
    // The maps are keyed by target, so without one there is nothing to look up.
    if (!_target) return;
    animate3DErase(s_animate3DFadeIn, _target, this);
    animate3DErase(s_animate3DFadeOut, _target, this);
    animate3DErase(s_animate3DRunning, _target, this);
}

Animate3D* Animate3D::clone() const {
    // create sets up the whole animation at normal speed, so the section, speed and duration have
    // to be copied over it afterwards. It returns null when there is no animation.
    Animate3D* copy = create(_animation);
    if (!copy) return nullptr;
    copy->_absSpeed = _absSpeed;
    copy->_weight = _weight;
    copy->_elapsed = _elapsed;
    copy->_start = _start;
    copy->_last = _last;
    copy->_playReverse = _playReverse;
    copy->setDuration(_duration);
    copy->setOriginInterval(_originInterval);
    return copy;
}

Animate3D* Animate3D::reverse() const {
    Animate3D* copy = clone();
    // Flips the direction and keeps the section, so reversing twice plays forward again.
    if (copy) copy->_playReverse = !copy->_playReverse;
    return copy;
}

// Gives back the one retain that bindTo took for each key. The keys are released before the maps
// are cleared, since the maps are the only record of them.
void Animate3D::clearBindings() {
    for (auto& entry : _boneCurves) entry.first->release();
    for (auto& entry : _nodeCurves) entry.first->release();
    _boneCurves.clear();
    _nodeCurves.clear();
}

// Matches curves to bones by name when there is a skeleton; a name with no bone is then looked for
// among the nodes from the target downward.
void Animate3D::bindTo(Node* target) {
    clearBindings();
    if (!_animation || !target) return;
    auto* sprite = dynamic_cast<Sprite3D*>(target);
    Skeleton3D* skeleton = sprite ? sprite->getSkeleton() : nullptr;
    // A sprite without a skeleton binds nothing, not even its nodes.
    if (sprite && !skeleton) return;
    for (const auto& entry : _animation->getBoneCurveMap()) {
        Animation3D::BoneCurves* curve = entry.second;
        if (skeleton) {
            if (Bone3D* bone = skeleton->getBoneByName(entry.first)) {
                // emplace reports true only for a new key, so each bone is retained once, however
                // many curve names lead to it. That matches the single release in clearBindings.
                if (_boneCurves.emplace(bone, curve).second) bone->retain();
                continue;
            }
        }
        Node* node = animate3DFindByName(target, entry.first);
        if (node && curve && _nodeCurves.emplace(node, curve).second) node->retain();
    }
}

void Animate3D::startWithTarget(Node* target) {
    // Read before the base call, which sets the new target. Starting again on the same target
    // keeps the existing bindings.
    Node* previous = _target;
    ActionInterval::startWithTarget(target);
    if (target != previous) bindTo(target);

    auto running = s_animate3DRunning.find(target);
    if (running != s_animate3DRunning.end()) {
        Animate3D* other = running->second;
        // This action already holds the running slot, so its state and weight stay as they are.
        if (other == this) return;
        if (s_animate3DTransitionTime >= 0.001f) {
            s_animate3DFadeOut[target] = other;
            other->_state = TransitionState::FADE_OUT;
            other->_weight = 1.0f;
            other->_accTransTime = 0.0f;
            // Zero makes the first update after this only record its time; the fade moves from the
            // second one on, when there is a step to measure.
            other->_lastTime = 0.0f;
            // The running slot stays empty during the fade; update fills it once the new action
            // reaches full weight.
            s_animate3DRunning.erase(running);
            s_animate3DFadeIn[target] = this;
            _state = TransitionState::FADE_IN;
            _weight = 0.0f;
            _accTransTime = 0.0f;
            _lastTime = 0.0f;
        } else {
            running->second = this;
            _state = TransitionState::RUNNING;
            _weight = 1.0f;
        }
        return;
    }
    // Nothing is running here, so there is nothing to blend with: any leftover fade-in entry is
    // dropped and this action starts at full weight.
    s_animate3DFadeIn.erase(target);
    s_animate3DRunning[target] = this;
    _state = TransitionState::RUNNING;
    _weight = 1.0f;
}

void Animate3D::stop() {
    // Must run before the base stop, because removeFromMap finds the entries through _target.
    removeFromMap();
    ActionInterval::stop();
}

void Animate3D::update(float t) {
    if (!_target) return;
    // A key-frame listener may stop this action or free its target.
    retain();
    // Kept in a local because stopping the action can clear _target during this call.
    Node* target = _target;
    bool done = false;
    if (_state == TransitionState::FADE_IN && _lastTime > 0.0f) {
        // t runs from 0 to 1, so the step times the duration gives seconds. With a 2-second
        // duration, going from 0.10 to 0.12 adds 0.04 seconds, which is a weight of 0.4 in a
        // 0.1-second transition.
        _accTransTime += (t - _lastTime) * getDuration();
        _weight = _accTransTime / s_animate3DTransitionTime;
        if (_weight >= 1.0f) {
            _accTransTime = s_animate3DTransitionTime;
            _weight = 1.0f;
            _state = TransitionState::RUNNING;
            // The fade is over: the action moves from the fade-in map to the running slot that
            // startWithTarget left empty.
            s_animate3DFadeIn.erase(target);
            s_animate3DRunning[target] = this;
        }
    } else if (_state == TransitionState::FADE_OUT && _lastTime > 0.0f) {
        _accTransTime += (t - _lastTime) * getDuration();
        // Mirror of the fade-in: the weight falls from 1 as the time adds up.
        _weight = 1.0f - _accTransTime / s_animate3DTransitionTime;
        if (_weight <= 0.0f) {
            _accTransTime = s_animate3DTransitionTime;
            _weight = 0.0f;
            s_animate3DFadeOut.erase(target);
            // The target may drop its hold on this action here; the retain above keeps the object
            // alive until the end of the call. Setting done then skips the pose.
            target->stopAction(this);
            done = true;
        }
    }
    if (!done) {
        // Saved before it is overwritten, since the key-frame check needs both ends of the step.
        const float previous = _lastTime;
        _lastTime = t;
        if (_quality != Quality::NONE && _weight > 0.0f) {
            // Maps t into the section, as a fraction of the whole animation. With _start 0.25 and
            // _last 0.5, t of 0.2 gives 0.35 forward and 0.65 in reverse.
            const float position = _start + _last * (_playReverse ? 1.0f - t : t);
            const float previousPosition = _start + _last * (_playReverse ? 1.0f - previous : previous);
            float translation[3], rotation[4], scale[3];
            for (auto& entry : _boneCurves) {
                const Animation3D::BoneCurves* curve = entry.second;
                // The three buffers are reused from bone to bone. A pointer stays null when the
                // bone has no such curve, so that the previous bone's values are not passed on.
                float* tr = nullptr;
                float* rot = nullptr;
                float* sc = nullptr;
                if (curve->translationCurve) {
                    curve->translationCurve->evaluate(position, translation, _translateEvaluate);
                    tr = translation;
                }
                if (curve->rotationCurve) {
                    curve->rotationCurve->evaluate(position, rotation, _roteEvaluate);
                    rot = rotation;
                }
                if (curve->scaleCurve) {
                    curve->scaleCurve->evaluate(position, scale, _scaleEvaluate);
                    sc = scale;
                }
                // The action passes itself and its weight along, so two actions fading on one
                // skeleton hand in separate values.
                entry.first->setAnimationValue(tr, rot, sc, this, _weight);
            }
            for (auto& entry : _nodeCurves) {
                const Animation3D::BoneCurves* curve = entry.second;
                // Built as translation times rotation times scale, leaving out the parts that have
                // no curve. Changing the order of the products changes the pose.
                Mat4 transform, part;
                if (curve->translationCurve) {
                    curve->translationCurve->evaluate(position, translation, _translateEvaluate);
                    Mat4::createTranslation(translation[0], translation[1], translation[2], &part);
                    transform = transform * part;
                }
                if (curve->rotationCurve) {
                    curve->rotationCurve->evaluate(position, rotation, _roteEvaluate);
                    Mat4::createRotation(Quaternion(rotation[0], rotation[1], rotation[2], rotation[3]), &part);
                    transform = transform * part;
                }
                if (curve->scaleCurve) {
                    curve->scaleCurve->evaluate(position, scale, _scaleEvaluate);
                    Mat4::createScale(scale[0], scale[1], scale[2], &part);
                    transform = transform * part;
                }
                entry.first->setAdditionalTransform(transform);
            }
            // Comes after both loops, so listeners find the new pose in place, and one that stops
            // the action does not disturb the binding maps while they are being walked.
            if (!_keyFrameUserInfos.empty()) fireKeyFrameEvents(previousPosition, position);
        }
    }
    // May destroy this object, so no member can be touched after it.
    release();
}

void Animate3D::fireKeyFrameEvents(float previousPosition, float position) {
    // Frames per unit of position: a duration of 2 seconds at 30 frames per second gives 60, so
    // position 0.5 is frame 30.
    const float perPosition = getDuration() * _frameRate;
    const float prevFrame = previousPosition * perPosition;
    const float curFrame = position * perPosition;
    // Events are gathered first and sent later, so a listener that changes the key-frame infos
    // does not do so in the middle of the loop over them.
    std::vector<KeyFrameEventInfo*> passed;
    for (auto& entry : _keyFrameUserInfos) {
        const float frame = static_cast<float>(entry.first);
        const bool hit =
            _playReverse ? (curFrame <= frame && frame < prevFrame) : (prevFrame <= frame && frame < curFrame);
        if (!hit) continue;
        EventCustom*& event = _keyFrameEvent[entry.first];
        // Made once per frame number and reused on later passes; the destructor deletes it.
        if (!event) event = new EventCustom(kDisplayedNotification);
        KeyFrameEventInfo& info = _displayedEventInfo[entry.first];
        info.frame = entry.first;
        info.target = _target;
        info.userInfo = &entry.second;
        event->setUserData(&info);
        // Points into _displayedEventInfo, so that container must keep its elements in place while
        // others are added.
        passed.push_back(&info);
    }
    // A long step can pass several frames; they are reported in playing order, so descending in
    // reverse.
    std::sort(passed.begin(), passed.end(), [this](const KeyFrameEventInfo* a, const KeyFrameEventInfo* b) {
        return _playReverse ? a->frame > b->frame : a->frame < b->frame;
    });
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    for (const KeyFrameEventInfo* info : passed) {
        // A listener that stopped this action ends the round: its target may be gone.
        if (!_target) break;
        dispatcher->dispatchEvent(_keyFrameEvent[info->frame]);
    }
}

}  // namespace cairn
