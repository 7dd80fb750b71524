#pragma once
#include <string>

#include "base/Geometry.h"

namespace cairn {

// A keyboard notice, in the GL view's coordinates.
struct KeyboardNotificationInfo {
    Rect begin;             // the keyboard's frame before the animation
    Rect end;               // and after it
    float duration = 0.0f;  // seconds
};

// A client of the system keyboard's text input. Constructing one registers
// it with the IME dispatcher and destroying it unregisters it; at most one
// delegate is attached at a time and receives the typed text. The defaults
// refuse attaching and detaching and ignore everything else.
class IMEDelegate {
public:
    virtual ~IMEDelegate();

    virtual bool attachWithIME();
    virtual bool detachWithIME();

protected:
    friend class IMEDispatcher;

    IMEDelegate();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}

    // UTF-8 bytes and their count.
    virtual void insertText(const char* /*text*/, size_t /*len*/) {}
    virtual void deleteBackward() {}
    virtual void controlKey(int /*keyCode*/) {}
    virtual const std::string& getContentText();

    virtual void keyboardWillShow(KeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardDidShow(KeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardWillHide(KeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardDidHide(KeyboardNotificationInfo& /*info*/) {}
};

}  // namespace cairn
