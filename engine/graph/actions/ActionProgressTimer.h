#pragma once
// Actions on a ProgressTimer's percentage. On any other node they log once
// at start and do nothing.

#include "actions/ActionInterval.h"
#include "base/WeakPtr.h"

namespace cairn {

class ProgressTimer;

class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    bool initWithDuration(float duration, float percent);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    ProgressTo* clone() const override;
    // An absolute target has no undo.
    ProgressTo* reverse() const override { return nullptr; }

protected:
    // Weak: a script may keep the action past its timer, and aim it at
    // another node.
    WeakPtr<ProgressTimer> _timer;
    float _to = 0;
    float _from = 0;
};

class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    bool initWithDuration(float duration, float fromPercentage, float toPercentage);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;

protected:
    // Weak: a script may keep the action past its timer, and aim it at
    // another node.
    WeakPtr<ProgressTimer> _timer;
    float _to = 0;
    float _from = 0;
};

}  // namespace cairn
