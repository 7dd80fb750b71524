#pragma once
// The busy indicator, the one system alert with its Lua listener, and the
// device queries behind "cc.Native". Main thread only.
#include <memory>
#include <string>

namespace cairn {

namespace os {
class AlertView;
}

// Native receiver of an alert's button tap (the platform's index, from 0).
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(int buttonIndex) = 0;
};

class NativeIOS {
public:
    static NativeIOS* sharedInstance();
    // Hides the indicator, removes the alert and its listener.
    static void destroyInstance();

    void showActivityIndicator(int style);
    void hideActivityIndicator();

    // Nothing while an alert exists. An empty cancel title gives no cancel
    // button.
    void createAlertView(const std::string& title, const std::string& message, const std::string& cancelTitle);
    // The new button's index (the cancel button is 0); 0 without an alert.
    int addAlertButton(const std::string& title);
    // The listener id is owned from here until the alert goes: it is
    // released even when no alert exists to show.
    void showAlertViewWithLuaListener(int listener);
    void showAlertViewWithDelegate(AlertViewDelegate* delegate);
    void cancelAlertView();
    void removeAlertView();

    bool hasAlert() const { return static_cast<bool>(_alertView); }

private:
    NativeIOS() = default;
    ~NativeIOS();
    void alertViewClickedButtonAtIndex(int buttonIndex);
    void removeAlertViewLuaListener();

    bool _indicatorShown = false;
    std::unique_ptr<os::AlertView> _alertView;
    AlertViewDelegate* _alertViewDelegate = nullptr;
    int _alertViewLuaListener = 0;
    unsigned _alertGeneration = 0;
};

// The device queries of "cc.Native".
class Native {
public:
    // The device's persistent identifier; never logged.
    static std::string getOpenUDID();
    static std::string getDeviceName();
    static void openURL(const std::string& url);
    static void vibrate();
};

}  // namespace cairn
