#pragma once
// The phone's busy indicator and system alert, as state only: nothing is
// drawn on Linux. One alert is on screen at a time; a button tap reaches the
// alert's click receiver with the platform's index (from 0, the cancel
// button first). Tests tap buttons through NativeDialogsTesting.h.
#include <functional>
#include <string>
#include <vector>

namespace cairn {
namespace os {

class ActivityIndicator {
public:
    // Shows the indicator over the window with a style (0: large white);
    // showing it again keeps the first one.
    static void show(int style);
    static void hide();
    static bool isShown();
    static int style();
};

class AlertView {
public:
    using ClickReceiver = std::function<void(AlertView* alert, int buttonIndex)>;

    // An empty cancel title gives no cancel button.
    AlertView(std::string title, std::string message, std::string cancelTitle);
    ~AlertView();
    AlertView(const AlertView&) = delete;
    AlertView& operator=(const AlertView&) = delete;

    // The new button's index.
    int addButton(const std::string& title);
    int numberOfButtons() const { return static_cast<int>(_buttons.size()); }
    // -1 when there is no cancel button.
    int cancelButtonIndex() const { return _hasCancel ? 0 : -1; }
    const std::string& buttonTitle(int index) const;
    const std::string& title() const { return _title; }
    const std::string& message() const { return _message; }

    void setClickReceiver(ClickReceiver receiver) { _onClick = std::move(receiver); }
    // Puts the alert on screen, in place of one shown before.
    void show();
    bool isVisible() const;
    // Takes the alert off screen as a tap on the button would, without
    // telling the receiver.
    void dismiss(int buttonIndex);

    // The alert on screen, or null.
    static AlertView* visible();

private:
    friend class NativeDialogsTesting;
    void tap(int buttonIndex);

    std::string _title, _message;
    bool _hasCancel = false;
    std::vector<std::string> _buttons;
    ClickReceiver _onClick;
};

}  // namespace os
}  // namespace cairn
