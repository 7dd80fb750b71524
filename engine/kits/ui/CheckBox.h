#pragma once
// The plain check box: a tap that ends inside toggles it and reports the new
// state after the click callbacks (which therefore see the old one).
// setSelected changes it silently.
#include <functional>
#include <string>

#include "ui/AbstractCheckButton.h"

namespace cairn {
namespace ui {

class CheckBox : public AbstractCheckButton {
public:
    enum class EventType { SELECTED = 0, UNSELECTED = 1 };
    using ccCheckBoxCallback = std::function<void(Ref*, EventType)>;
    // The old-style listener: a member function of the target.
    using SEL_SelectedStateEvent = void (Ref::*)(Ref*, int);

    CheckBox() { declareDrawnRect<CheckBox>(DrawnRect::NOTHING); }
    static CheckBox* create();
    static CheckBox* create(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled, TextureResType texType = TextureResType::LOCAL);
    static CheckBox* create(const std::string& backGround, const std::string& cross,
                            TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();

    void addEventListener(const ccCheckBoxCallback& callback) { _checkBoxEventCallback = callback; }
    void addEventListenerCheckBox(Ref* target, SEL_SelectedStateEvent selector) {
        _checkBoxEventListener = target;
        _checkBoxEventSelector = selector;
    }

    void onTouchEnded(Touch* touch, Event* event) override;
    void reportSelectionChange(bool selected) override;
    std::string getDescription() const override { return "CheckBox"; }

protected:
    ~CheckBox() override = default;

    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;

    Ref* _checkBoxEventListener = nullptr;
    SEL_SelectedStateEvent _checkBoxEventSelector = nullptr;
    ccCheckBoxCallback _checkBoxEventCallback;
};

}  // namespace ui
}  // namespace cairn
