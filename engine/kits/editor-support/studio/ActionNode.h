#pragma once
// One widget's part of an old UI animation: its keyframes by kind, built
// into one action that plays them all side by side.
#include <rapidjson/document.h>

#include "base/Ref.h"
#include "base/Vector.h"
#include "editor-support/studio/ActionFrame.h"

namespace cairn {
class Action;
class Node;
class Spawn;
}  // namespace cairn

namespace studio {

class CompactLoader;
struct stExpCompactNode;

class ActionNode : public cairn::Ref {
public:
    ActionNode();
    ~ActionNode() override;

    // Poses the target for time t without running anything; true when a
    // frame at or after t was found.
    virtual bool updateToTime(float time);
    virtual void play();
    virtual void stop();
    // version: the studio version of the file; before 1600 move frames are
    // offset by the parent's anchor point.
    virtual void loadFromJson(const rapidjson::Value& dic, cairn::Ref* root, int version);
    virtual void loadFromCompactLoader(CompactLoader* loader, stExpCompactNode* node, cairn::Ref* root);
    virtual bool isDone();
    virtual cairn::Node* getTargetNode();
    virtual void rebuildAction();
    virtual void runOnTarget(cairn::Action* action);
    virtual void bindToRoot(cairn::Ref* root);
    virtual void applyFrameAt(float duration, float fraction, ActionFrame* srcFrame, ActionFrame* frame);

    void setUnitTime(float unitTime);
    float getUnitTime() const { return _unitTime; }
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }
    void setTarget(cairn::Ref* target);
    cairn::Ref* getTarget() const { return _target; }
    void insertFrame(ActionFrame* frame);
    int getFirstFrameIndex() const;
    int getLastFrameIndex() const;
    const cairn::Vector<ActionFrame*>& frames(FrameType kind) const { return _frames[int(kind)]; }

private:
    float _unitTime = 0.1f;
    int _actionTag = 0;
    cairn::Spawn* _spawn = nullptr;
    cairn::Action* _runAction = nullptr;
    cairn::Ref* _target = nullptr;
    cairn::Vector<ActionFrame*> _frames[int(FrameType::Max)];
};

}  // namespace studio
