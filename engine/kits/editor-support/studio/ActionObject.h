#pragma once
// One named animation of an old UI file: the widgets' action nodes, a unit
// time per frame index, and a per-frame check for the end of a run that
// calls the completion callback and, when looping, plays again.
#include <rapidjson/document.h>

#include <string>

#include "base/Ref.h"
#include "base/Vector.h"
#include "editor-support/studio/ActionNode.h"

namespace cairn {
class CallFunc;
class Scheduler;
}  // namespace cairn

namespace studio {

class ActionObject : public cairn::Ref {
public:
    ActionObject();
    ~ActionObject() override;

    void setName(const char* name) { _name = name ? name : ""; }
    const char* getName() const { return _name.c_str(); }
    void setLoop(bool loop) { _loop = loop; }
    bool getLoop() const { return _loop; }
    void setUnitTime(float time);
    float getUnitTime() const { return _unitTime; }
    void setCurrentTime(float time) { _currentTime = time; }
    float getCurrentTime() const { return _currentTime; }
    float getTotalTime() const { return _totalTime; }
    bool isPlaying() const { return _playing; }

    void addActionNode(ActionNode* node);
    void removeActionNode(ActionNode* node);
    const cairn::Vector<ActionNode*>& getActionNodes() const { return _nodes; }

    void play();
    void play(cairn::CallFunc* func);
    void pause() { _playing = false; }
    void stop();
    void updateToFrameByTime(float time);
    void simulationActionUpdate(float dt);

    void loadFromJson(const rapidjson::Value& dic, cairn::Ref* root, int version = 1600);
    void loadFromCompactLoader(CompactLoader* loader, stExpCompactNode* node, cairn::Ref* root);

private:
    void computeTotalTime();
    cairn::Vector<ActionNode*> _nodes;
    std::string _name;
    bool _loop = false;
    bool _playing = false;
    float _unitTime = 0.1f;
    float _currentTime = 0;
    cairn::Scheduler* _scheduler = nullptr;
    cairn::CallFunc* _callback = nullptr;
    float _totalTime = 0;
};

}  // namespace studio
