/*
 * Turns one keyframe into an engine action and wraps that action in the frame's ease. Each
 * subclass overrides getAction to build the action for its own property and passes it through
 * applyEasing, which picks the ease from a table by type number. Rotation also overrides the form
 * that takes a source frame, because it turns by a difference there.
 */
#include "editor-support/studio/ActionFrame.h"

#include "actions/ActionEase.h"
#include "actions/ActionInterval.h"
#include "base/Log.h"

namespace studio {

using namespace cairn;

// Callers have to accept null here: ActionNode tests the result before adding it to a sequence or
// starting it.
ActionInterval* ActionFrame::getAction(float) {
    log("Need a definition of <getAction> for ActionFrame");
    return nullptr;
}

// The source is ignored, and the virtual one-argument call lands in the subclass. Kinds that don't
// override this form therefore move from whatever state the target is in when the action starts.
ActionInterval* ActionFrame::getAction(float duration, ActionFrame*) { return getAction(duration); }

namespace actionframe {

using Make = ActionInterval* (*)(ActionInterval*);

template <class Ease>
ActionInterval* plain(ActionInterval* a) {
    return Ease::create(a);
}

// Elastic eases are created with a second argument, so they need their own wrapper to fit the Make
// signature.
template <class Ease>
ActionInterval* elastic(ActionInterval* a) {
    return Ease::create(a, 0.3f);
}

// Types 1 to 30, in order: in, out and in-out of each curve.
const Make kEases[] = {
    plain<EaseSineIn>,
    plain<EaseSineOut>,
    plain<EaseSineInOut>,
    plain<EaseQuadraticActionIn>,
    plain<EaseQuadraticActionOut>,
    plain<EaseQuadraticActionInOut>,
    plain<EaseCubicActionIn>,
    plain<EaseCubicActionOut>,
    plain<EaseCubicActionInOut>,
    plain<EaseQuarticActionIn>,
    plain<EaseQuarticActionOut>,
    plain<EaseQuarticActionInOut>,
    plain<EaseQuinticActionIn>,
    plain<EaseQuinticActionOut>,
    plain<EaseQuinticActionInOut>,
    plain<EaseExponentialIn>,
    plain<EaseExponentialOut>,
    plain<EaseExponentialInOut>,
    plain<EaseCircleActionIn>,
    plain<EaseCircleActionOut>,
    plain<EaseCircleActionInOut>,
    elastic<EaseElasticIn>,
    elastic<EaseElasticOut>,
    elastic<EaseElasticInOut>,
    plain<EaseBackIn>,
    plain<EaseBackOut>,
    plain<EaseBackInOut>,
    plain<EaseBounceIn>,
    plain<EaseBounceOut>,
    plain<EaseBounceInOut>,
};

}  // namespace actionframe

ActionInterval* ActionFrame::applyEasing(ActionInterval* action) {
    if (!action) return nullptr;
    if (_easingType == -1) {
        // The curve needs four control values; a frame that lacks them moves linearly.
        if (_parameter.size() < 4) return action;
        auto* bezier = EaseBezierAction::create(action);
        bezier->setBezierParamer(_parameter[0], _parameter[1], _parameter[2], _parameter[3]);
        return bezier;
    }
    const int count = int(sizeof(actionframe::kEases) / sizeof(actionframe::kEases[0]));
    // Types count from 1 and the table from 0: type 5 reads kEases[4], EaseQuadraticActionOut.
    // Type 0 and numbers past the table fall through and return the action as it came.
    if (_easingType >= 1 && _easingType <= count) return actionframe::kEases[_easingType - 1](action);
    return action;
}

ActionInterval* ActionMoveFrame::getAction(float duration) { return applyEasing(MoveTo::create(duration, _position)); }

ActionInterval* ActionScaleFrame::getAction(float duration) {
    return applyEasing(ScaleTo::create(duration, _scaleX, _scaleY));
}

ActionInterval* ActionRotationFrame::getAction(float duration) {
    return applyEasing(RotateTo::create(duration, _rotation));
}

// The target must already stand at the source rotation, since the turn is relative: from 30 to 90
// gives a turn by 60. A source of another kind counts as rotation 0, and no source at all gives
// the absolute turn.
ActionInterval* ActionRotationFrame::getAction(float duration, ActionFrame* srcFrame) {
    auto* src = dynamic_cast<ActionRotationFrame*>(srcFrame);
    if (!srcFrame) return getAction(duration);
    const float from = src ? src->_rotation : 0.0f;
    return applyEasing(RotateBy::create(duration, _rotation - from));
}

ActionInterval* ActionFadeFrame::getAction(float duration) {
    // The cast keeps the low eight bits, so 255 stays 255 while 256 becomes 0.
    return applyEasing(FadeTo::create(duration, uint8_t(_opacity)));
}

ActionInterval* ActionTintFrame::getAction(float duration) {
    return applyEasing(TintTo::create(duration, _color.r, _color.g, _color.b));
}

}  // namespace studio
