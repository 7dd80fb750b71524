/*
 * Registers text-input delegates for their whole lifetime and lets one at a time hold the
 * keyboard. A delegate's constructor and destructor add and remove it, attach and detach move the
 * single attached pointer after asking the delegates concerned, and the dispatch methods forward
 * input to the holder or notices to the whole list. The "can" methods may refuse a change; the
 * "did" methods report one already made.
 */
#include "core/IMEDispatcher.h"

#include <algorithm>
#include <vector>

namespace cairn {

// ---------------------------------------------------------------------------
// IMEDelegate

IMEDelegate::IMEDelegate() { IMEDispatcher::sharedDispatcher()->addDelegate(this); }

IMEDelegate::~IMEDelegate() { IMEDispatcher::sharedDispatcher()->removeDelegate(this); }

bool IMEDelegate::attachWithIME() { return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this); }

bool IMEDelegate::detachWithIME() { return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this); }

const std::string& IMEDelegate::getContentText() {
    // The method returns a reference, so the empty default needs static storage; an automatic
    // local would dangle.
    static const std::string empty;
    return empty;
}

// ---------------------------------------------------------------------------
// IMEDispatcher

IMEDispatcher* IMEDispatcher::sharedDispatcher() {
    // Built by the first delegate's constructor, so it outlives every
    // delegate, static ones included.
    static IMEDispatcher instance;
    return &instance;
}

bool IMEDispatcher::contains(IMEDelegate* delegate) const {
    return std::find(_delegateList.begin(), _delegateList.end(), delegate) != _delegateList.end();
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
    // A second add is ignored, which keeps each pointer in the list once and lets removeDelegate
    // stop at the first match.
    if (delegate == nullptr || contains(delegate)) return;
    _delegateList.push_front(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    if (delegate == nullptr) return;
    auto it = std::find(_delegateList.begin(), _delegateList.end(), delegate);
    if (it == _delegateList.end()) return;
    // A delegate being destroyed is told nothing more.
    if (_delegateWithIme == delegate) _delegateWithIme = nullptr;
    _delegateList.erase(it);
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
    if (delegate == nullptr || !contains(delegate)) return false;

    if (_delegateWithIme) {
        // Attaching the holder again succeeds without a second didAttachWithIME.
        if (_delegateWithIme == delegate) return true;
        // Both must agree before anything changes, so a refusal leaves the old delegate attached
        // and unnotified.
        if (!_delegateWithIme->canDetachWithIME() || !delegate->canAttachWithIME()) return false;

        IMEDelegate* oldDelegate = _delegateWithIme;
        // Cleared before the notice, so the old delegate's handler already finds itself detached:
        // detachWithIME called there returns false.
        _delegateWithIme = nullptr;
        oldDelegate->didDetachWithIME();

        _delegateWithIme = delegate;
        delegate->didAttachWithIME();
        return true;
    }

    if (!delegate->canAttachWithIME()) return false;
    _delegateWithIme = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
    // Only the holder can detach; for another delegate this returns false and the holder keeps the
    // keyboard.
    if (delegate == nullptr || _delegateWithIme != delegate) return false;
    if (!delegate->canDetachWithIME()) return false;
    _delegateWithIme = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t len) {
    if (text == nullptr || len == 0 || _delegateWithIme == nullptr) return;
    _delegateWithIme->insertText(text, len);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (_delegateWithIme) _delegateWithIme->deleteBackward();
}

void IMEDispatcher::broadcast(void (IMEDelegate::*notice)(KeyboardNotificationInfo&), KeyboardNotificationInfo& info) {
    // A delegate may destroy itself or others from its handler: walk a
    // snapshot and skip whoever has left the list in the meantime.
    std::vector<IMEDelegate*> delegates(_delegateList.begin(), _delegateList.end());
    for (auto* delegate : delegates) {
        // The list is checked before the pointer is used. If A's handler destroys B, the snapshot
        // still holds B but the call is skipped; a delegate added meanwhile is not in the snapshot
        // and misses this notice.
        if (contains(delegate)) (delegate->*notice)(info);
    }
}

void IMEDispatcher::dispatchKeyboardWillShow(KeyboardNotificationInfo& info) {
    broadcast(&IMEDelegate::keyboardWillShow, info);
}

void IMEDispatcher::dispatchKeyboardDidShow(KeyboardNotificationInfo& info) {
    broadcast(&IMEDelegate::keyboardDidShow, info);
}

void IMEDispatcher::dispatchKeyboardWillHide(KeyboardNotificationInfo& info) {
    broadcast(&IMEDelegate::keyboardWillHide, info);
}

void IMEDispatcher::dispatchKeyboardDidHide(KeyboardNotificationInfo& info) {
    broadcast(&IMEDelegate::keyboardDidHide, info);
}

}  // namespace cairn
