/*
 * Runs the native text control behind an edit box, from its creation to the end of each typing
 * session. Settings arrive from the common editor through the native hooks, which convert sizes to
 * the view's units. nativeOpenKeyboard lays the control on the platform view and gives it focus;
 * the control then calls back here as its delegate, and these callbacks enforce the length limit
 * and pass text to the common notify methods. Ending a session may run handlers that destroy this
 * object, so nativeCloseKeyboard and the deferred slide check _alive before going on.
 */
#include "ui/EditBoxImplIOS.h"

#include <new>

#include "director/Director.h"
#include "core/Scheduler.h"
#include "view/EAGLView.h"
#include "view/GLView.h"
#include "base/MathBase.h"

namespace cairn {
namespace ui {

namespace editboximplios_cpp {

// Keyboard types by input mode: default, e-mail, decimal pad, phone pad,
// URL, decimal pad, default.
constexpr int kKeyboardTypes[] = {0, 7, 8, 5, 3, 8, 0};
// Return keys by return type: default, done, send, search, go, next.
constexpr int kReturnKeys[] = {0, 9, 7, 6, 1, 4};
const Color4B kLightGrey(179, 179, 179, 255);

// Without a GL view the scale helpers return 1, which leaves the sizes they multiply or divide
// unchanged.
float glScaleX() {
    GLView* view = Director::getInstance()->getOpenGLView();
    return view ? view->getScaleX() : 1.0f;
}

float glScaleY() {
    GLView* view = Director::getInstance()->getOpenGLView();
    return view ? view->getScaleY() : 1.0f;
}

float glContentScale() {
    GLView* view = Director::getInstance()->getOpenGLView();
    return view ? view->getContentScaleFactor() : 1.0f;
}

}  // namespace editboximplios_cpp

// Returns null when the allocation fails, since nothrow new does not raise.
EditBoxImpl* __createSystemEditBox(EditBox* editBox) { return new (std::nothrow) EditBoxImplIOS(editBox); }

EditBoxImplIOS::EditBoxImplIOS(EditBox* box) : EditBoxImplCommon(box), _alive(std::make_shared<bool>(true)) {}

EditBoxImplIOS::~EditBoxImplIOS() {
    *_alive = false;
    if (_textInput) {
        // Gone without a word: nobody is left to hear the end of editing.
        _textInput->setDelegate(nullptr);
        _textInput->resignFirstResponder();
    }
    // Runs while _textInput still exists, because the view must let go of the control before the
    // member is destroyed.
    detachFromView();
}

// Static, so the deferred slide can call it without touching an editor that may be gone. Null when
// there is no GL view.
CCEAGLView* EditBoxImplIOS::eaglView() {
    GLView* view = Director::getInstance()->getOpenGLView();
    return view ? static_cast<CCEAGLView*>(view->getEAGLView()) : nullptr;
}

// Undoes what nativeOpenKeyboard did: takes the control off the view and releases the reference
// held on it. Clearing _hostView makes a second call harmless.
void EditBoxImplIOS::detachFromView() {
    if (!_hostView) return;
    if (_textInput) _hostView->removeSubview(_textInput.get());
    _hostView->release();
    _hostView = nullptr;
}

// ------------------------------------------------------------ the control

void EditBoxImplIOS::nativeCreate(const Rect& frame) {
    using namespace editboximplios_cpp;
    const float c = Director::getInstance()->getContentScaleFactor();
    // Scales the box to the view: a height of 60 with a Y scale of 1.5 and a content scale of 2
    // gives 45. Later controls and the default font size are built from this rectangle.
    _frameRect = Rect(0, 0, frame.size.width * glScaleX() / c, frame.size.height * glScaleY() / c);
    _editState = false;
    _returnPressed = false;
    _dataInputMode = 5;
    _keyboardReturnType = 0;
    // The first control is multi-line; nativeSetInputMode replaces it when a mode needs the other
    // kind.
    setTextInput(std::unique_ptr<os::TextControl>(new (std::nothrow) os::TextControl(true, _frameRect)));
}

// Installs a control, carrying text, fonts, colours and alignment over from the one it replaces,
// or using defaults for the first. A null input, from a failed allocation, leaves the current
// control in place.
void EditBoxImplIOS::setTextInput(std::unique_ptr<os::TextControl> input) {
    using namespace editboximplios_cpp;
    if (!input) return;
    input->setHidden(true);
    input->setReturnKeyType(0);
    input->setDelegate(this);
    // The same 5 units the idle labels are inset by, converted for the view, so text does not jump
    // sideways when editing starts.
    input->setTextInset(5 * glScaleX() / glContentScale());
    os::TextControl* old = _textInput.get();
    const os::TextControlFont systemFont{"", saturatingInt(_frameRect.size.height * 2 / 3)};
    input->setTextColor(old ? old->textColor() : Color4B::WHITE);
    input->setText(old ? old->text() : std::string());
    input->setPlaceholder(old ? old->placeholder() : std::string());
    input->setFont(old ? old->font() : systemFont);
    input->setPlaceholderFont(old ? old->placeholderFont() : input->font());
    input->setPlaceholderColor(old ? old->placeholderColor() : kLightGrey);
    input->setAlignment(old ? old->alignment() : 0);
    if (old) {
        // Swapped quietly: the old control's end is not an end of editing.
        old->setDelegate(nullptr);
        old->resignFirstResponder();
        if (_hostView) _hostView->removeSubview(old);
    }
    // The assignment destroys the old control, so everything read from it must come before. The
    // two calls below act on _textInput and so must come after.
    _textInput = std::move(input);
    nativeSetInputFlag(_dataInputMode);
    nativeSetReturnType(_keyboardReturnType);
}

// Turns a font path into a bare name and a size in points. "fonts/Title.ttf" becomes "Title": the
// folder goes first, so a dot in a folder name cannot cut the name short.
os::TextControlFont EditBoxImplIOS::resolveFont(const char* nameIn, int size) const {
    using namespace editboximplios_cpp;
    std::string name = nameIn ? nameIn : "";
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    CCEAGLView* view = eaglView();
    const float k = view ? view->contentScaleFactor() : 1.0f;
    // A size of -1 asks for two thirds of the control's height, 30 for a height of 45. Otherwise
    // size 24 with an X scale of 1.5 and a view factor of 2 gives 18.
    const int points =
        size == -1 ? cairn::saturatingCast<int>(_frameRect.size.height * 2 / 3) : cairn::saturatingCast<int>(size * glScaleX() / k);
    // A name the system lacks draws in the system font (the text renderer
    // falls back by itself).
    return os::TextControlFont{name, points};
}

void EditBoxImplIOS::nativeSetFont(const char* name, int size) {
    if (_textInput) _textInput->setFont(resolveFont(name, size));
}

void EditBoxImplIOS::nativeSetPlaceholderFont(const char* name, int size) {
    if (_textInput) _textInput->setPlaceholderFont(resolveFont(name, size));
}

void EditBoxImplIOS::nativeSetFontColor(const Color4B& color) {
    if (_textInput) _textInput->setTextColor(color);
}

void EditBoxImplIOS::nativeSetPlaceholderFontColor(const Color4B& color) {
    if (_textInput) _textInput->setPlaceholderColor(color);
}

void EditBoxImplIOS::nativeSetInputMode(int mode) {
    using namespace editboximplios_cpp;
    const bool multi = mode == 0;
    // Line mode is fixed when a control is made, so a change between mode 0 and the others builds
    // a new one. Modes of the same kind keep the control.
    if (_textInput && _textInput->isMultiLine() != multi)
        setTextInput(std::unique_ptr<os::TextControl>(new (std::nothrow) os::TextControl(multi, _frameRect)));
    // The range check guards the table; a mode outside 0 to 6 gets keyboard type 0.
    if (_textInput) _textInput->setKeyboardType(mode >= 0 && mode <= 6 ? kKeyboardTypes[mode] : 0);
    // A step away and back makes the box lay the native frame out again.
    if (_editBox) {
        const Vec2 position = _editBox->getPosition();
        _editBox->setPosition(position + Vec2(10, 10));
        _editBox->setPosition(position);
    }
}

void EditBoxImplIOS::nativeSetInputFlag(int flag) {
    // Remembered even without a control, because setTextInput applies it again to each new one.
    _dataInputMode = flag;
    if (!_textInput) return;
    switch (flag) {
        case 0:
            _textInput->setSecureTextEntry(true);
            break;
        case 1:
            _textInput->setAutocorrectionType(1);
            break;
        case 2:
            _textInput->setAutocapitalizationType(1);
            break;
        case 3:
            _textInput->setAutocapitalizationType(2);
            break;
        case 4:
            _textInput->setAutocapitalizationType(3);
            break;
        case 5:
            _textInput->setAutocapitalizationType(0);
            break;
        default:
            break;
    }
}

void EditBoxImplIOS::nativeSetReturnType(int type) {
    using namespace editboximplios_cpp;
    // This class has its own field, which hides the common editor's of the same name.
    // setReturnType fills both, and endAction reads this one.
    _keyboardReturnType = type;
    if (_textInput) _textInput->setReturnKeyType(type >= 0 && type <= 5 ? kReturnKeys[type] : 0);
}

void EditBoxImplIOS::nativeSetTextAlignment(TextHAlignment alignment) {
    if (_textInput) _textInput->setAlignment(static_cast<int>(alignment));
}

void EditBoxImplIOS::nativeSetText(const char* text) {
    // Equal text is skipped, so the control is not written to when nothing changed.
    if (_textInput && text && _textInput->text() != text) _textInput->setText(text);
}

void EditBoxImplIOS::nativeSetPlaceHolder(const char* text) {
    if (_textInput && text) _textInput->setPlaceholder(text);
}

void EditBoxImplIOS::nativeSetVisible(bool visible) {
    if (_textInput) _textInput->setHidden(!visible);
}

void EditBoxImplIOS::nativeUpdateFrame(const Rect& rect) {
    if (!_textInput) return;
    CCEAGLView* view = eaglView();
    const float k = view ? view->contentScaleFactor() : 1.0f;
    // The rectangle comes in screen pixels and the control wants points: 300 pixels wide at a
    // factor of 2 becomes 150.
    _textInput->setFrame(Rect(rect.origin.x / k, rect.origin.y / k, rect.size.width / k, rect.size.height / k));
}

const char* EditBoxImplIOS::nativeDefaultFontName() {
    // Kept in a member so that the returned pointer stays valid until the next call.
    _defaultFontName = _textInput ? _textInput->font().name : std::string();
    return _defaultFontName.c_str();
}

// Shows the control, puts it on the current platform view and then gives it focus.
void EditBoxImplIOS::nativeOpenKeyboard() {
    if (!_textInput) return;
    _textInput->setHidden(false);
    CCEAGLView* view = eaglView();
    // After a session ended with the return key the control is still attached, only hidden. The
    // comparison keeps the same view from being retained twice, and a different view replaces the
    // old one.
    if (view && view != _hostView) {
        detachFromView();
        view->retain();
        _hostView = view;
    }
    if (_hostView) _hostView->addSubview(_textInput.get());
    _textInput->becomeFirstResponder();
}

void EditBoxImplIOS::nativeCloseKeyboard() {
    if (!_textInput) return;
    // Resigning may end in the box's handlers; the control stays ours.
    std::weak_ptr<bool> alive = _alive;
    _textInput->resignFirstResponder();
    // The local weak pointer outlives the editor. It is tested first, so the _alive member is not
    // read once the object has been destroyed.
    if (alive.expired() || !*_alive) return;
    detachFromView();
}

const char* EditBoxImplIOS::getText() {
    _textCache = _textInput ? _textInput->text() : std::string();
    // U+FFFC in UTF-8.
    static const std::string kObject = "\xef\xbf\xbc";
    // The search resumes at the same index because erasing moves the following text there, so
    // adjacent marks are all removed.
    for (size_t at = _textCache.find(kObject); at != std::string::npos; at = _textCache.find(kObject, at))
        _textCache.erase(at, kObject.size());
    // Points into _textCache, so the next call to getText invalidates it.
    return _textCache.c_str();
}

void EditBoxImplIOS::doAnimationWhenKeyboardMove(float duration, float distance) {
    // A slide with a negative distance goes through whether or not this box is being edited; any
    // other needs a running session.
    if (distance >= 0 && !_editState) return;
    if (CCEAGLView* view = eaglView()) view->doAnimationWhenKeyboardMoveWithDuration(duration, distance);
}

// ------------------------------------------------------------ the session

int EditBoxImplIOS::endAction() const {
    if (!_returnPressed) return 0;
    if (_keyboardReturnType == 5) return 1;
    if (_keyboardReturnType >= 2 && _keyboardReturnType <= 4) return 3;
    return 0;
}

bool EditBoxImplIOS::shouldBeginEditing(os::TextControl&) {
    _editState = true;
    // Reset for each session, or a return key pressed in the last one would colour this one's end
    // action.
    _returnPressed = false;
    CCEAGLView* view = eaglView();
    if (view && view->isKeyboardShown()) {
        // Another box had the keyboard: the view slides for this one once
        // the switch is over.
        std::weak_ptr<bool> alive = _alive;
        // The closure holds a weak pointer instead of the editor, which may be destroyed before
        // the scheduler runs it.
        Director::getInstance()->getScheduler()->performFunctionInMainThread([alive] {
            auto a = alive.lock();
            if (!a || !*a) return;
            if (CCEAGLView* v = eaglView()) v->doAnimationWhenAnotherEditBeClicked();
        });
    }
    notifyEditingBegan();
    return true;
}

void EditBoxImplIOS::didEndEditing(os::TextControl& control) {
    _editState = false;
    // Recorded before the notification, so a handler can already read it through lastEndAction.
    _lastEndAction = endAction();
    if (control.isMultiLine()) refreshIdleLabels();
    // The parameter is a string, so the text is copied here and a later getText cannot alter it
    // while the handlers run.
    notifyEditingEnded(getText(), _lastEndAction);
}

bool EditBoxImplIOS::shouldReturn(os::TextControl& control) {
    if (&control != _textInput.get()) return false;
    // Set before giving up focus, because didEndEditing reads it through endAction while the
    // control resigns.
    _returnPressed = true;
    control.resignFirstResponder();
    return false;
}

// Decides whether an edit may go ahead, counting in UTF-16 units. A negative limit allows all
// edits; a range past the end of the text or a replacement that is not valid UTF-8 is refused.
bool EditBoxImplIOS::shouldChange(os::TextControl& control, size_t location, size_t length,
                                  const std::string& replacement) {
    const int max = getMaxLength();
    if (max < 0) return true;
    if (location + length > control.length()) return false;
    std::u16string units;
    if (!os::utf8ToUtf16(replacement, units)) return false;
    // A text already over the limit (set by the game) may still shrink:
    // refusing every change there would leave the user unable to delete.
    if (units.size() <= length) return true;
    // With a limit of 10 and 9 units present, inserting an emoji of two units would make 11 and is
    // refused. The length is added before the subtraction, so the unsigned sum cannot wrap.
    return control.length() + units.size() - length <= static_cast<size_t>(max);
}

void EditBoxImplIOS::didChange(os::TextControl& control) {
    // Marked text is a composition still in progress. Cutting or reporting it now would disturb
    // the input method, so both wait for a change without it.
    if (control.hasMarkedText()) return;
    const int max = getMaxLength();
    if (max >= 0 && control.length() > static_cast<size_t>(max)) {
        std::u16string units;
        os::utf8ToUtf16(control.text(), units);
        units.resize(static_cast<size_t>(max));
        // Never leave half of a surrogate pair behind.
        if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
        std::string cut;
        os::utf16ToUtf8(units, cut);
        control.setText(cut);
    }
    // Sent after the cut, so handlers and the stored text see what the control really holds.
    notifyEditingChanged(getText());
}

}  // namespace ui
}  // namespace cairn
