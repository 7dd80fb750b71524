#include "platform/NativeDialogs.h"

#include "platform/NativeDialogsTesting.h"

namespace cairn {
namespace os {

namespace nativedialogs {
bool g_indicatorShown = false;
int g_indicatorStyle = 0;
AlertView* g_visibleAlert = nullptr;
const std::string kNoTitle;
}  // namespace nativedialogs

void ActivityIndicator::show(int style) {
    if (nativedialogs::g_indicatorShown) return;
    nativedialogs::g_indicatorShown = true;
    nativedialogs::g_indicatorStyle = style;
}
void ActivityIndicator::hide() { nativedialogs::g_indicatorShown = false; }
bool ActivityIndicator::isShown() { return nativedialogs::g_indicatorShown; }
int ActivityIndicator::style() { return nativedialogs::g_indicatorStyle; }

AlertView::AlertView(std::string title, std::string message, std::string cancelTitle)
    : _title(std::move(title)), _message(std::move(message)) {
    if (!cancelTitle.empty()) {
        _hasCancel = true;
        _buttons.push_back(std::move(cancelTitle));
    }
}

AlertView::~AlertView() {
    if (nativedialogs::g_visibleAlert == this) nativedialogs::g_visibleAlert = nullptr;
}

int AlertView::addButton(const std::string& title) {
    _buttons.push_back(title);
    return static_cast<int>(_buttons.size()) - 1;
}

const std::string& AlertView::buttonTitle(int index) const {
    if (index < 0 || index >= numberOfButtons()) return nativedialogs::kNoTitle;
    return _buttons[static_cast<size_t>(index)];
}

void AlertView::show() { nativedialogs::g_visibleAlert = this; }
bool AlertView::isVisible() const { return nativedialogs::g_visibleAlert == this; }

void AlertView::dismiss(int) {
    if (nativedialogs::g_visibleAlert == this) nativedialogs::g_visibleAlert = nullptr;
}

AlertView* AlertView::visible() { return nativedialogs::g_visibleAlert; }

void AlertView::tap(int buttonIndex) {
    dismiss(buttonIndex);
    // The receiver may delete the alert: nothing of it is touched after.
    ClickReceiver receiver = _onClick;
    if (receiver) receiver(this, buttonIndex);
}

bool NativeDialogsTesting::tapVisibleAlertButton(int buttonIndex) {
    AlertView* alert = AlertView::visible();
    if (!alert || buttonIndex < 0 || buttonIndex >= alert->numberOfButtons()) return false;
    alert->tap(buttonIndex);
    return true;
}

}  // namespace os
}  // namespace cairn
