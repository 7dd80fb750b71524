#pragma once
// Taps on the visible alert, as the user would.
#include "platform/NativeDialogs.h"

namespace cairn {
namespace os {

class NativeDialogsTesting {
public:
    // Taps a button of the alert on screen: the alert leaves the screen, then
    // its receiver hears the index. False when no alert is shown or the
    // index is not one of its buttons.
    static bool tapVisibleAlertButton(int buttonIndex);
};

}  // namespace os
}  // namespace cairn
