#pragma once
// A radio button is a check button that a tap selects and never unselects;
// a group keeps a list of them and makes the selection exclusive, reporting
// each change with the new button and its index. Unless the group allows no
// selection it keeps one button selected: the first one added, and again
// the first one left after the selected button is removed.
//
// A button points to its group without holding it; the group clears that
// pointer when it lets the button go or is destroyed, so a button never
// reaches a dead group.
#include <functional>
#include <string>
#include <vector>

#include "ui/AbstractCheckButton.h"
#include "base/WeakPtr.h"

namespace cairn {
namespace ui {

class RadioButtonGroup;

class RadioButton : public AbstractCheckButton {
public:
    enum class EventType { SELECTED = 0, UNSELECTED = 1 };
    using ccRadioButtonCallback = std::function<void(RadioButton*, EventType)>;

    RadioButton() { declareDrawnRect<RadioButton>(DrawnRect::NOTHING); }
    static RadioButton* create();
    static RadioButton* create(const std::string& backGround, const std::string& backGroundSelected,
                               const std::string& cross, const std::string& backGroundDisabled,
                               const std::string& frontCrossDisabled, TextureResType texType = TextureResType::LOCAL);
    static RadioButton* create(const std::string& backGround, const std::string& cross,
                               TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();

    void addEventListener(const ccRadioButtonCallback& callback) { _radioButtonEventCallback = callback; }
    RadioButtonGroup* getGroup() const { return _group; }

    void reportSelectionChange(bool selected) override;
    std::string getDescription() const override { return "RadioButton"; }

protected:
    ~RadioButton() override = default;

    void releaseUpEvent() override;
    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;

    ccRadioButtonCallback _radioButtonEventCallback;
    // Not retained; reads null once it is gone.
    WeakPtr<RadioButtonGroup> _group;

    friend class RadioButtonGroup;
};

class RadioButtonGroup : public Widget {
public:
    enum class EventType { SELECTION_CHANGED = 0 };
    using ccRadioButtonGroupCallback = std::function<void(RadioButton*, int, EventType)>;

    RadioButtonGroup() { declareDrawnRect<RadioButtonGroup>(DrawnRect::NOTHING); }
    static RadioButtonGroup* create();

    void addEventListener(const ccRadioButtonGroupCallback& callback) { _radioButtonGroupEventCallback = callback; }

    virtual int getSelectedButtonIndex() const;
    // An index outside the list does nothing.
    virtual void setSelectedButton(int index);
    // Sends the group event even when the selection did not change.
    virtual void setSelectedButton(RadioButton* radioButton);
    virtual void setSelectedButtonWithoutEvent(int index);
    virtual void setSelectedButtonWithoutEvent(RadioButton* radioButton);
    virtual void addRadioButton(RadioButton* radioButton);
    virtual void removeRadioButton(RadioButton* radioButton);
    virtual void removeAllRadioButtons();

    ssize_t getNumberOfRadioButtons() const { return static_cast<ssize_t>(_radioButtons.size()); }
    RadioButton* getRadioButtonByIndex(int index) const;
    void setAllowedNoSelection(bool allowedNoSelection);
    bool isAllowedNoSelection() const { return _allowedNoSelection; }

    std::string getDescription() const override { return "RadioButtonGroup"; }

protected:
    ~RadioButtonGroup() override;

    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;
    void onChangedRadioButtonSelect(RadioButton* radioButton);
    void deselect();
    void releaseButtons();

    std::vector<RadioButton*> _radioButtons;
    ccRadioButtonGroupCallback _radioButtonGroupEventCallback;
    RadioButton* _selectedRadioButton = nullptr;
    bool _allowedNoSelection = false;

    friend class RadioButton;
};

}  // namespace ui
}  // namespace cairn
