#include "editor-support/studio/timeline/Timeline.h"

#include <new>

#include "editor-support/studio/timeline/ActionTimeline.h"
#include "scene2d/Node.h"

namespace studio {
namespace timeline {

Timeline* Timeline::create() {
    Timeline* timeline = new (std::nothrow) Timeline();
    if (!timeline) return nullptr;
    timeline->autorelease();
    return timeline;
}

Timeline::~Timeline() {
    for (Frame* frame : _frames) {
        if (frame->getTimeline() != this) continue;
        frame->setTimeline(nullptr);
        frame->setNode(nullptr);
    }
    if (_node) _node->release();
}

void Timeline::gotoFrame(unsigned int frameIndex) {
    if (_frames.empty()) return;
    seekKeyFrame(frameIndex);
    applyKeyFrame(frameIndex);
}

void Timeline::stepToFrame(unsigned int frameIndex) {
    if (_frames.empty()) return;
    advanceKeyFrame(frameIndex);
    applyKeyFrame(frameIndex);
}

void Timeline::addFrame(Frame* frame) {
    if (!frame) return;
    _frames.pushBack(frame);
    frame->setTimeline(this);
}

void Timeline::insertFrame(Frame* frame, int index) {
    if (!frame || index < 0 || index > _frames.size()) return;
    _frames.insert(index, frame);
    frame->setTimeline(this);
}

void Timeline::removeFrame(Frame* frame) {
    if (!frame) return;
    frame->setTimeline(nullptr);
    // The frame may be the current key frame: the next jump or step must
    // not enter a frame the timeline no longer holds.
    if (frame == _currentKeyFrame && _frames.contains(frame)) {
        _currentKeyFrame = nullptr;
        _toIndex = 0;
        _fromIndex = 0;
        _currentKeyFrameIndex = 0;
        _betweenDuration = 0;
    }
    _frames.eraseObject(frame);
}

void Timeline::setActionTimeline(ActionTimeline* action) { _actionTimeline = action; }

void Timeline::setNode(cairn::Node* node) {
    // Held while bound: a script may remove an animated node from the tree
    // while the action still plays.
    if (node) node->retain();
    if (_node) _node->release();
    _node = node;
    for (Frame* frame : _frames) frame->setNode(node);
}

Timeline* Timeline::clone() {
    Timeline* timeline = create();
    if (!timeline) return nullptr;
    timeline->_actionTag = _actionTag;
    for (Frame* frame : _frames) timeline->addFrame(frame->clone());
    return timeline;
}

void Timeline::applyKeyFrame(unsigned int frameIndex) {
    if (!_currentKeyFrame) return;
    const float percent = _betweenDuration == 0 ? 0.0f
                                                : static_cast<float>(frameIndex - _currentKeyFrameIndex) /
                                                      static_cast<float>(_betweenDuration);
    _currentKeyFrame->apply(percent);
}

int Timeline::scanKeyFrame(unsigned int frameIndex) const {
    const ssize_t n = _frames.size();
    for (ssize_t i = 0; i + 1 < n; ++i)
        if (_frames.at(i)->getFrameIndex() <= frameIndex && frameIndex < _frames.at(i + 1)->getFrameIndex())
            return static_cast<int>(i);
    return 0;
}

void Timeline::seekKeyFrame(unsigned int frameIndex) {
    const int n = static_cast<int>(_frames.size());
    Frame* first = _frames.at(0);
    Frame* last = _frames.at(n - 1);
    Frame* from = nullptr;
    Frame* to = nullptr;
    bool needEnter = false;

    if (frameIndex < first->getFrameIndex()) {
        needEnter = _currentKeyFrameIndex >= first->getFrameIndex();
        _fromIndex = 0;
        _toIndex = 0;
        from = to = first;
        _currentKeyFrameIndex = 0;
        _betweenDuration = first->getFrameIndex();
    } else if (frameIndex >= last->getFrameIndex()) {
        _fromIndex = n - 1;
        _toIndex = 0;
        from = to = last;
        _currentKeyFrameIndex = last->getFrameIndex();
        _betweenDuration = 0;
        needEnter = last->isEnterWhenPassed();
    } else {
        int target = -1;
        int low = 0;
        int high = n - 1;
        while (low <= high) {
            const int mid = (low + high) / 2;
            const unsigned int at = _frames.at(mid)->getFrameIndex();
            // mid + 1 exists: the last frame's index is above frameIndex.
            if (at <= frameIndex && frameIndex < _frames.at(mid + 1)->getFrameIndex()) {
                target = mid;
                break;
            }
            if (at > frameIndex)
                high = mid - 1;
            else
                low = mid + 1;
        }
        // Frames out of order can defeat the bisection.
        if (target < 0) target = scanKeyFrame(frameIndex);
        _fromIndex = target;
        _toIndex = static_cast<unsigned int>(target + 1);
        from = _frames.at(_fromIndex);
        to = _frames.at(_toIndex);
        needEnter = target == 0 && _currentKeyFrameIndex < first->getFrameIndex();
        _currentKeyFrameIndex = from->getFrameIndex();
        // Out of order, the next frame may lie before this one: no tween.
        _betweenDuration =
            to->getFrameIndex() > from->getFrameIndex() ? to->getFrameIndex() - from->getFrameIndex() : 0;
    }

    if (needEnter || _currentKeyFrame != from) {
        _currentKeyFrame = from;
        _currentKeyFrame->enterKeyFrame(to, static_cast<int>(frameIndex));
    }
}

void Timeline::advanceKeyFrame(unsigned int frameIndex) {
    if (_currentKeyFrame && _currentKeyFrameIndex <= frameIndex &&
        frameIndex - _currentKeyFrameIndex < _betweenDuration)
        return;

    const int n = static_cast<int>(_frames.size());
    Frame* first = _frames.at(0);
    Frame* last = _frames.at(n - 1);
    Frame* from = nullptr;
    Frame* to = nullptr;

    if (frameIndex < first->getFrameIndex()) {
        from = to = first;
        _currentKeyFrameIndex = 0;
        _betweenDuration = first->getFrameIndex();
    } else {
        if (frameIndex >= last->getFrameIndex()) {
            if (_currentKeyFrame && _currentKeyFrameIndex >= last->getFrameIndex()) return;
            frameIndex = last->getFrameIndex();
        }
        // Sorted frames stop within one round; frames out of order may
        // never, so the walk gives up after one round and scans.
        int guard = n + 1;
        bool found = false;
        if (_toIndex >= static_cast<unsigned int>(n)) _toIndex = 0;
        while (guard-- > 0) {
            _fromIndex = static_cast<int>(_toIndex);
            from = _frames.at(_fromIndex);
            _currentKeyFrameIndex = from->getFrameIndex();
            _toIndex = static_cast<unsigned int>(_fromIndex + 1);
            if (_toIndex >= static_cast<unsigned int>(n)) _toIndex = 0;
            to = _frames.at(_toIndex);
            const unsigned int at = from->getFrameIndex();
            if (frameIndex == at || (at < frameIndex && frameIndex < to->getFrameIndex())) {
                found = true;
                break;
            }
            if (from->isEnterWhenPassed()) from->enterKeyFrame(to, static_cast<int>(at));
        }
        if (!found) {
            _fromIndex = frameIndex >= last->getFrameIndex() ? n - 1 : scanKeyFrame(frameIndex);
            from = _frames.at(_fromIndex);
            _currentKeyFrameIndex = from->getFrameIndex();
            _toIndex = static_cast<unsigned int>(_fromIndex + 1 < n ? _fromIndex + 1 : 0);
            to = _frames.at(_toIndex);
        }
        if (_fromIndex == n - 1) to = from;
        _betweenDuration =
            to->getFrameIndex() > from->getFrameIndex() ? to->getFrameIndex() - from->getFrameIndex() : 0;
    }

    _currentKeyFrame = from;
    _currentKeyFrame->enterKeyFrame(to, static_cast<int>(frameIndex));
}

}  // namespace timeline
}  // namespace studio
