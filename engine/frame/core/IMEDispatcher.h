#pragma once
#include <cstddef>
#include <list>

#include "core/IMEDelegate.h"

namespace cairn {

// The process-wide registry of text-input clients. The platform's keyboard
// feeds it; typed text goes to the attached delegate only, keyboard notices
// to every delegate. Main thread only.
class IMEDispatcher {
public:
    static IMEDispatcher* sharedDispatcher();

    void dispatchInsertText(const char* text, size_t len);
    void dispatchDeleteBackward();
    void dispatchKeyboardWillShow(KeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(KeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(KeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(KeyboardNotificationInfo& info);

protected:
    friend class IMEDelegate;

    IMEDispatcher() = default;
    ~IMEDispatcher() = default;

    void addDelegate(IMEDelegate* delegate);
    void removeDelegate(IMEDelegate* delegate);
    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);

private:
    bool contains(IMEDelegate* delegate) const;
    void broadcast(void (IMEDelegate::*notice)(KeyboardNotificationInfo&), KeyboardNotificationInfo& info);

    // Newest first, each delegate once; not owned.
    std::list<IMEDelegate*> _delegateList;
    // Always a member of the list, or null.
    IMEDelegate* _delegateWithIme = nullptr;
};

}  // namespace cairn
