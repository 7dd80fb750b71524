#pragma once
// One keyframe of a builder animation: a value (or, for sprite frames, an
// object), a time from the sequence start and the easing of the step that
// leaves it.

#include "base/Ref.h"
#include "base/Value.h"

namespace scenebuilder {

class CCBKeyframe : public cairn::Ref {
public:
    // Builder easing codes; the option is the rate of EASE_IN to EASE_INOUT
    // and the period of the elastic curves.
    enum class EasingType {
        INSTANT = 0,
        LINEAR,
        EASE_IN,
        EASE_OUT,
        EASE_INOUT,
        ELASTIC_IN,
        ELASTIC_OUT,
        ELASTIC_INOUT,
        BOUNCE_IN,
        BOUNCE_OUT,
        BOUNCE_INOUT,
        BACK_IN,
        BACK_OUT,
        BACK_INOUT,
    };

    CCBKeyframe() = default;
    ~CCBKeyframe() override;

    const cairn::Value& getValue() const { return _value; }
    void setValue(const cairn::Value& value) { _value = value; }
    cairn::Ref* getObject() const { return _object; }
    void setObject(cairn::Ref* object);
    float getTime() const { return _time; }
    void setTime(float time) { _time = time; }
    // Kept as the document's integer: codes outside 0-13 must reach the
    // manager, which logs them.
    int getEasingType() const { return _easingType; }
    void setEasingType(int easingType) { _easingType = easingType; }
    float getEasingOpt() const { return _easingOpt; }
    void setEasingOpt(float easingOpt) { _easingOpt = easingOpt; }

private:
    cairn::Value _value;
    cairn::Ref* _object = nullptr;
    float _time = 0;
    int _easingType = 0;
    float _easingOpt = 0;
};

}  // namespace scenebuilder
