#include "ui/RadioButton.h"

#include <algorithm>
#include <new>

namespace cairn {
namespace ui {

namespace radiobutton {

template <typename Init>
RadioButton* make(Init init) {
    auto* button = new (std::nothrow) RadioButton();
    if (button && init(button)) {
        button->autorelease();
        return button;
    }
    if (button) button->release();
    return nullptr;
}

}  // namespace radiobutton

// ---- RadioButton ------------------------------------------------------------

RadioButton* RadioButton::create() {
    return radiobutton::make([](RadioButton* b) { return b->init(); });
}

RadioButton* RadioButton::create(const std::string& backGround, const std::string& backGroundSelected,
                                 const std::string& cross, const std::string& backGroundDisabled,
                                 const std::string& frontCrossDisabled, TextureResType texType) {
    return radiobutton::make([&](RadioButton* b) {
        return b->init(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
    });
}

RadioButton* RadioButton::create(const std::string& backGround, const std::string& cross, TextureResType texType) {
    return radiobutton::make([&](RadioButton* b) { return b->init(backGround, "", cross, "", "", texType); });
}

Ref* RadioButton::createInstance() { return create(); }

void RadioButton::releaseUpEvent() {
    // The click callbacks may drop the button.
    retain();
    AbstractCheckButton::releaseUpEvent();
    if (!_isSelected) {
        setSelected(true);
        reportSelectionChange(true);
    }
    release();
}

void RadioButton::reportSelectionChange(bool selected) {
    const EventType type = selected ? EventType::SELECTED : EventType::UNSELECTED;
    retain();
    if (_radioButtonEventCallback) _radioButtonEventCallback(this, type);
    if (_ccEventCallback) _ccEventCallback(this, static_cast<int>(type));
    if (selected && _group) _group->onChangedRadioButtonSelect(this);
    release();
}

void RadioButton::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<RadioButton*>(widget);
    if (!model) return;
    AbstractCheckButton::copySpecialProperties(model);
    _radioButtonEventCallback = model->_radioButtonEventCallback;
    _ccEventCallback = model->_ccEventCallback;
    // The group does not list the clone, so it could never clear a pointer
    // the clone kept: the clone starts outside any group.
    _group = nullptr;
}

// ---- RadioButtonGroup -------------------------------------------------------

RadioButtonGroup* RadioButtonGroup::create() {
    auto* group = new (std::nothrow) RadioButtonGroup();
    if (group && group->init()) {
        group->autorelease();
        return group;
    }
    if (group) group->release();
    return nullptr;
}

RadioButtonGroup::~RadioButtonGroup() {
    _radioButtonGroupEventCallback = nullptr;
    _selectedRadioButton = nullptr;
    releaseButtons();
}

void RadioButtonGroup::releaseButtons() {
    std::vector<RadioButton*> buttons;
    buttons.swap(_radioButtons);
    for (RadioButton* b : buttons) {
        if (b->_group == this) b->_group = nullptr;
        b->release();
    }
}

int RadioButtonGroup::getSelectedButtonIndex() const {
    auto it = std::find(_radioButtons.begin(), _radioButtons.end(), _selectedRadioButton);
    if (!_selectedRadioButton || it == _radioButtons.end()) return -1;
    return static_cast<int>(it - _radioButtons.begin());
}

RadioButton* RadioButtonGroup::getRadioButtonByIndex(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= _radioButtons.size()) return nullptr;
    return _radioButtons[static_cast<size_t>(index)];
}

void RadioButtonGroup::setSelectedButton(int index) {
    if (RadioButton* b = getRadioButtonByIndex(index)) setSelectedButton(b);
}

void RadioButtonGroup::setSelectedButton(RadioButton* radioButton) {
    setSelectedButtonWithoutEvent(radioButton);
    onChangedRadioButtonSelect(_selectedRadioButton);
}

void RadioButtonGroup::setSelectedButtonWithoutEvent(int index) {
    if (RadioButton* b = getRadioButtonByIndex(index)) setSelectedButtonWithoutEvent(b);
}

void RadioButtonGroup::setSelectedButtonWithoutEvent(RadioButton* radioButton) {
    if (!_allowedNoSelection && !radioButton) return;
    if (_selectedRadioButton == radioButton) return;
    if (radioButton) {
        if (std::find(_radioButtons.begin(), _radioButtons.end(), radioButton) == _radioButtons.end()) return;
        deselect();
        _selectedRadioButton = radioButton;
        _selectedRadioButton->setSelected(true);
    } else {
        deselect();
    }
}

void RadioButtonGroup::deselect() {
    if (!_selectedRadioButton) return;
    RadioButton* previous = _selectedRadioButton;
    previous->setSelected(false);
    previous->reportSelectionChange(false);
    _selectedRadioButton = nullptr;
}

void RadioButtonGroup::onChangedRadioButtonSelect(RadioButton* radioButton) {
    if (_selectedRadioButton != radioButton) {
        deselect();
        _selectedRadioButton = radioButton;
    }
    retain();
    if (_radioButtonGroupEventCallback) {
        auto it = std::find(_radioButtons.begin(), _radioButtons.end(), radioButton);
        const int index = it == _radioButtons.end() ? -1 : static_cast<int>(it - _radioButtons.begin());
        _radioButtonGroupEventCallback(_selectedRadioButton, index, EventType::SELECTION_CHANGED);
    }
    if (_ccEventCallback) _ccEventCallback(this, static_cast<int>(EventType::SELECTION_CHANGED));
    release();
}

void RadioButtonGroup::addRadioButton(RadioButton* radioButton) {
    if (!radioButton) return;
    radioButton->_group = this;
    radioButton->retain();
    _radioButtons.push_back(radioButton);
    if (!_allowedNoSelection && !_selectedRadioButton) setSelectedButtonWithoutEvent(radioButton);
}

void RadioButtonGroup::removeRadioButton(RadioButton* radioButton) {
    if (!radioButton) return;
    auto it = std::find(_radioButtons.begin(), _radioButtons.end(), radioButton);
    if (it == _radioButtons.end()) return;
    if (radioButton->_group == this) radioButton->_group = nullptr;
    if (radioButton == _selectedRadioButton) deselect();
    // Unselecting ran callbacks that may have changed the list.
    it = std::find(_radioButtons.begin(), _radioButtons.end(), radioButton);
    if (it != _radioButtons.end()) {
        _radioButtons.erase(it);
        radioButton->release();
    }
    if (!_allowedNoSelection && !_selectedRadioButton && !_radioButtons.empty()) setSelectedButtonWithoutEvent(0);
}

void RadioButtonGroup::removeAllRadioButtons() {
    while (!_radioButtons.empty()) {
        const size_t before = _radioButtons.size();
        removeRadioButton(_radioButtons.front());
        if (_radioButtons.size() >= before) break;
    }
}

void RadioButtonGroup::setAllowedNoSelection(bool allowedNoSelection) {
    _allowedNoSelection = allowedNoSelection;
    if (!allowedNoSelection && !_selectedRadioButton && !_radioButtons.empty())
        setSelectedButton(_radioButtons.front());
}

void RadioButtonGroup::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<RadioButtonGroup*>(widget);
    if (!model) return;
    _radioButtonGroupEventCallback = model->_radioButtonGroupEventCallback;
    _ccEventCallback = model->_ccEventCallback;
    _selectedRadioButton = model->_selectedRadioButton;
    _allowedNoSelection = model->_allowedNoSelection;
    releaseButtons();
    for (RadioButton* b : model->_radioButtons) {
        b->retain();
        _radioButtons.push_back(b);
    }
}

}  // namespace ui
}  // namespace cairn
