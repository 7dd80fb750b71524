#pragma once
// ActionTween feeds an animated float under a key to a target that
// implements ActionTweenDelegate; other targets are left alone.

#include <string>

#include "actions/ActionInterval.h"

namespace cairn {

class ActionTweenDelegate {
public:
    virtual ~ActionTweenDelegate() = default;
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

class ActionTween : public ActionInterval {
public:
    static ActionTween* create(float duration, const std::string& key, float from, float to);
    bool initWithDuration(float duration, const std::string& key, float from, float to);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    ActionTween* clone() const override;
    ActionTween* reverse() const override;

protected:
    std::string _key;
    float _from = 0;
    float _to = 0;
    float _delta = 0;
};

}  // namespace cairn
