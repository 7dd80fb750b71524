#pragma once
// Ease actions: an interval action run with remapped time. The ease takes
// the inner action's duration once (in initWithAction), starts and stops it
// with itself and hands it the eased progress directly on every update
// (not through the script gate); the inner action is never stepped itself.
// Eased values are not clamped: back and elastic curves go below 0 and
// above 1. Reverses: the exponential, sine, elastic, bounce and back
// classes swap In and Out; the quadratic, quartic, quintic, circle and
// cubic classes keep their own curve around the reversed inner action.

#include "actions/ActionInterval.h"

namespace cairn {

class ActionEase : public ActionInterval {
public:
    // Null inner action: false.
    bool initWithAction(ActionInterval* action);

    ActionEase* clone() const override { return nullptr; }
    ActionEase* reverse() const override { return nullptr; }
    bool runsAction(const Action* action) const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;
    virtual ActionInterval* getInnerAction() { return _inner; }

    ActionEase() = default;
    ~ActionEase() override;

protected:
    ActionInterval* _inner = nullptr;
};

class EaseRateAction : public ActionEase {
public:
    static EaseRateAction* create(ActionInterval* action, float rate);
    bool initWithAction(ActionInterval* action, float rate);

    void setRate(float rate) { _rate = rate; }
    float getRate() const { return _rate; }

    EaseRateAction* clone() const override { return nullptr; }
    EaseRateAction* reverse() const override { return nullptr; }

protected:
    float _rate = 0;
};

#define CAIRN_EASE_RATE_CLASS(NAME)                              \
    class NAME : public EaseRateAction {                         \
    public:                                                      \
        static NAME* create(ActionInterval* action, float rate); \
        NAME* clone() const override;                            \
        NAME* reverse() const override;                          \
        void update(float time) override;                        \
    }

CAIRN_EASE_RATE_CLASS(EaseIn);
CAIRN_EASE_RATE_CLASS(EaseOut);
CAIRN_EASE_RATE_CLASS(EaseInOut);

#undef CAIRN_EASE_RATE_CLASS

// Curve classes without parameters; their reverse is in the table of
// ActionEase.cpp.
#define CAIRN_EASE_CLASS(NAME)                       \
    class NAME : public ActionEase {                 \
    public:                                          \
        static NAME* create(ActionInterval* action); \
        NAME* clone() const override;                \
        ActionEase* reverse() const override;        \
        void update(float time) override;            \
    }

CAIRN_EASE_CLASS(EaseExponentialIn);
CAIRN_EASE_CLASS(EaseExponentialOut);
CAIRN_EASE_CLASS(EaseExponentialInOut);
CAIRN_EASE_CLASS(EaseSineIn);
CAIRN_EASE_CLASS(EaseSineOut);
CAIRN_EASE_CLASS(EaseSineInOut);
#undef CAIRN_EASE_CLASS

// The name the bounce curves share; never created by itself, and the curves
// derive from ActionEase directly.
class EaseBounce : public ActionEase {};

#define CAIRN_EASE_CLASS(NAME)                       \
    class NAME : public ActionEase {                 \
    public:                                          \
        static NAME* create(ActionInterval* action); \
        NAME* clone() const override;                \
        ActionEase* reverse() const override;        \
        void update(float time) override;            \
    }

CAIRN_EASE_CLASS(EaseBounceIn);
CAIRN_EASE_CLASS(EaseBounceOut);
CAIRN_EASE_CLASS(EaseBounceInOut);
CAIRN_EASE_CLASS(EaseBackIn);
CAIRN_EASE_CLASS(EaseBackOut);
CAIRN_EASE_CLASS(EaseBackInOut);
CAIRN_EASE_CLASS(EaseQuadraticActionIn);
CAIRN_EASE_CLASS(EaseQuadraticActionOut);
CAIRN_EASE_CLASS(EaseQuadraticActionInOut);
CAIRN_EASE_CLASS(EaseQuarticActionIn);
CAIRN_EASE_CLASS(EaseQuarticActionOut);
CAIRN_EASE_CLASS(EaseQuarticActionInOut);
CAIRN_EASE_CLASS(EaseQuinticActionIn);
CAIRN_EASE_CLASS(EaseQuinticActionOut);
CAIRN_EASE_CLASS(EaseQuinticActionInOut);
CAIRN_EASE_CLASS(EaseCircleActionIn);
CAIRN_EASE_CLASS(EaseCircleActionOut);
CAIRN_EASE_CLASS(EaseCircleActionInOut);
CAIRN_EASE_CLASS(EaseCubicActionIn);
CAIRN_EASE_CLASS(EaseCubicActionOut);
CAIRN_EASE_CLASS(EaseCubicActionInOut);

#undef CAIRN_EASE_CLASS

// Never created by itself.
class EaseElastic : public ActionEase {
public:
    bool initWithAction(ActionInterval* action, float period = 0.3f);

    float getPeriod() const { return _period; }
    void setPeriod(float fPeriod) { _period = fPeriod; }

protected:
    float _period = 0;
};

#define CAIRN_EASE_ELASTIC_CLASS(NAME)                             \
    class NAME : public EaseElastic {                              \
    public:                                                        \
        static NAME* create(ActionInterval* action);               \
        static NAME* create(ActionInterval* action, float period); \
        NAME* clone() const override;                              \
        EaseElastic* reverse() const override;                     \
        void update(float time) override;                          \
    }

CAIRN_EASE_ELASTIC_CLASS(EaseElasticIn);
CAIRN_EASE_ELASTIC_CLASS(EaseElasticOut);
CAIRN_EASE_ELASTIC_CLASS(EaseElasticInOut);

#undef CAIRN_EASE_ELASTIC_CLASS

// A cubic Bezier of the progress. Until setBezierParamer the parameters are
// (0, 1/3, 2/3, 1), under which the curve is the identity.
class EaseBezierAction : public ActionEase {
public:
    static EaseBezierAction* create(ActionInterval* action);

    virtual void setBezierParamer(float p0, float p1, float p2, float p3);

    EaseBezierAction* clone() const override;
    EaseBezierAction* reverse() const override;
    void update(float time) override;

protected:
    float _p0 = 0;
    float _p1 = 1.0f / 3;
    float _p2 = 2.0f / 3;
    float _p3 = 1;
};

}  // namespace cairn
