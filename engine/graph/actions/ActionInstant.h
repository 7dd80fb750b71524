#pragma once
// Actions of zero duration that do their whole work in one step (or in the
// update an enclosing sequence gives them when its timeline reaches them).
// Restarting clears the done flag, so a restarted composite runs them again.

#include <functional>

#include "scene2d/Action.h"
#include "base/Vec2.h"

namespace cairn {

typedef void (Ref::*SEL_CallFunc)();
typedef void (Ref::*SEL_CallFuncN)(Node*);

class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override { return nullptr; }
    ActionInstant* reverse() const override { return nullptr; }
    bool isDone() const override { return _done; }
    void step(float dt) override;
    void update(float time) override;
    void startWithTarget(Node* target) override;

protected:
    bool _done = false;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float time) override;
    ActionInstant* reverse() const override;
    Show* clone() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float time) override;
    ActionInstant* reverse() const override;
    Hide* clone() const override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float time) override;
    ToggleVisibility* reverse() const override;
    ToggleVisibility* clone() const override;
};

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool isNeedCleanUp = true);
    bool init(bool isNeedCleanUp);
    void update(float time) override;
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;

protected:
    bool _isNeedCleanUp = true;
};

// FlipX and FlipY act on sprites; another target is logged and left alone.
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool x);
    bool initWithFlipX(bool x);
    void update(float time) override;
    FlipX* reverse() const override;
    FlipX* clone() const override;

protected:
    bool _flipX = false;
};

class FlipY : public ActionInstant {
public:
    static FlipY* create(bool y);
    bool initWithFlipY(bool y);
    void update(float time) override;
    FlipY* reverse() const override;
    FlipY* clone() const override;

protected:
    bool _flipY = false;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& pos);
    bool initWithPosition(const Vec2& pos);
    void update(float time) override;
    Place* reverse() const override;
    Place* clone() const override;

protected:
    Vec2 _position;
};

// Calls a function object, or a member function of a retained object.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& func);
    bool initWithFunction(const std::function<void()>& func);
    bool initWithTarget(Ref* target);

    virtual void execute();

    Ref* getTargetCallback() { return _selectorTarget; }
    void setTargetCallback(Ref* sel);

    void update(float time) override;
    CallFunc* reverse() const override;
    CallFunc* clone() const override;

    CallFunc() = default;
    ~CallFunc() override;

protected:
    // Logs and answers false for this call or an action that runs it.
    bool takesTarget(const Ref* target, const char* operation) const;

    // Subclasses that call a member function of the selector target set a
    // selector; the plain create never does.
    Ref* _selectorTarget = nullptr;
    SEL_CallFunc _callFunc = nullptr;
    std::function<void()> _function;
};

// Calls the function with the node the action runs on.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(const std::function<void(Node*)>& func);
    bool initWithFunction(const std::function<void(Node*)>& func);

    void execute() override;
    CallFuncN* clone() const override;

protected:
    SEL_CallFuncN _callFuncN = nullptr;
    std::function<void(Node*)> _functionN;
};

}  // namespace cairn
