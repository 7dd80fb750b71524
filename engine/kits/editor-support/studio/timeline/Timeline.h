#pragma once
// The key frames of one property of one node, in ascending frame index. A
// jump finds its key frame by bisection; playback walks on from the current
// key frame, entering the frames it steps over that ask for it.
#include "base/Vector.h"
#include "editor-support/studio/timeline/Frame.h"

namespace studio {
namespace timeline {

class Timeline : public cairn::Ref {
public:
    static Timeline* create();

    Timeline() = default;
    ~Timeline() override;

    virtual void gotoFrame(unsigned int frameIndex);
    virtual void stepToFrame(unsigned int frameIndex);

    virtual const cairn::Vector<Frame*>& getFrames() const { return _frames; }
    virtual void addFrame(Frame* frame);
    virtual void insertFrame(Frame* frame, int index);
    virtual void removeFrame(Frame* frame);

    virtual void setActionTag(int tag) { _actionTag = tag; }
    virtual int getActionTag() const { return _actionTag; }
    virtual void setNode(cairn::Node* node);
    virtual cairn::Node* getNode() const { return _node; }
    virtual void setActionTimeline(ActionTimeline* action);
    virtual ActionTimeline* getActionTimeline() const { return _actionTimeline; }

    virtual Timeline* clone();

protected:
    virtual void applyKeyFrame(unsigned int frameIndex);
    virtual void seekKeyFrame(unsigned int frameIndex);
    virtual void advanceKeyFrame(unsigned int frameIndex);

    // The list position whose span holds the index, found by a plain scan:
    // what both searches fall back on when the frames are out of order.
    int scanKeyFrame(unsigned int frameIndex) const;

    cairn::Vector<Frame*> _frames;
    Frame* _currentKeyFrame = nullptr;
    unsigned int _currentKeyFrameIndex = 0;
    int _fromIndex = 0;
    unsigned int _toIndex = 0;
    unsigned int _betweenDuration = 0;
    int _actionTag = 0;
    // Weak: the action lists its timelines, and a script may hand a
    // timeline an action that does not.
    cairn::WeakPtr<ActionTimeline> _actionTimeline;
    cairn::Node* _node = nullptr;  // retained
};

}  // namespace timeline
}  // namespace studio
