/*
 * Builds check boxes and turns a tap into a toggle plus a report to the listeners. The factories
 * share one helper that constructs, initialises and autoreleases, differing just in the init they
 * pass. A tap runs the base class handling first, then flips the state, then reports it, so
 * listeners read the new state from the box itself. Cloning carries the listeners over to the
 * copy.
 */
#include "ui/CheckBox.h"

#include <new>

namespace cairn {
namespace ui {

namespace checkbox {

// Gives null when the allocation or the init fails; a box that fails init is released here, so the
// caller has nothing to clean up.
template <typename Init>
CheckBox* make(Init init) {
    auto* box = new (std::nothrow) CheckBox();
    if (box && init(box)) {
        box->autorelease();
        return box;
    }
    if (box) box->release();
    return nullptr;
}

}  // namespace checkbox

CheckBox* CheckBox::create() {
    return checkbox::make([](CheckBox* b) { return b->init(); });
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& backGroundSelected,
                           const std::string& cross, const std::string& backGroundDisabled,
                           const std::string& frontCrossDisabled, TextureResType texType) {
    return checkbox::make([&](CheckBox* b) {
        return b->init(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
    });
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& cross, TextureResType texType) {
    return checkbox::make([&](CheckBox* b) { return b->init(backGround, "", cross, "", "", texType); });
}

Ref* CheckBox::createInstance() { return create(); }

void CheckBox::onTouchEnded(Touch* touch, Event* event) {
    // The touch-ended and click callbacks may drop the box.
    retain();
    // Read before the base call, so the decision to toggle does not depend on what that call or
    // its callbacks do to the flag.
    const bool highlight = _highlight;
    AbstractCheckButton::onTouchEnded(touch, event);
    if (highlight) {
        setSelected(!_isSelected);
        reportSelectionChange(_isSelected);
    }
    release();
}

void CheckBox::reportSelectionChange(bool selected) {
    // The two integer listeners get the enum's value, so a box just selected reports 0 and one
    // just unselected reports 1.
    const EventType type = selected ? EventType::SELECTED : EventType::UNSELECTED;
    // Each listener may drop the box, and the members read for the next one must still exist.
    retain();
    if (_checkBoxEventCallback) _checkBoxEventCallback(this, type);
    if (_ccEventCallback) _ccEventCallback(this, static_cast<int>(type));
    if (_checkBoxEventListener && _checkBoxEventSelector)
        (_checkBoxEventListener->*_checkBoxEventSelector)(this, static_cast<int>(type));
    release();
}

void CheckBox::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<CheckBox*>(widget);
    if (!model) return;
    AbstractCheckButton::copySpecialProperties(model);
    // The target is copied as a plain pointer without a retain, so it has to outlive the clone as
    // well as the model.
    _checkBoxEventListener = model->_checkBoxEventListener;
    _checkBoxEventSelector = model->_checkBoxEventSelector;
    _checkBoxEventCallback = model->_checkBoxEventCallback;
    _ccEventCallback = model->_ccEventCallback;
}

}  // namespace ui
}  // namespace cairn
