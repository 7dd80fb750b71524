/*
 * Keeps an edit box's values and draws its text while nobody is typing. A setter stores the value
 * and passes it to the platform editor through a native hook, and several also update one of two
 * labels added as children of the box. initWithSize comes first, since it creates the native
 * control and then the labels. openKeyboard hides the labels and shows the native control; the
 * platform editor then reports through the notify methods, and finishEditing brings the labels
 * back. _editingMode keeps a refresh in between from showing them.
 */
#include "ui/EditBoxImplCommon.h"

#include "director/Director.h"
#include "core/ScriptSupport.h"
#include "view/GLView.h"
#include "text/Label.h"
#include "ui/Helper.h"
#include "base/MathBase.h"

namespace cairn {
namespace ui {

namespace editboximplcommon_cpp {

// U+25CF, the idle label's mask of a password.
constexpr const char* kPasswordBullet = "\xe2\x97\x8f";
// The labels sit above everything the box holds.
constexpr int kLabelZOrder = 9999;
constexpr float kLabelInset = 5.0f;

}  // namespace editboximplcommon_cpp

EditBoxImplCommon::EditBoxImplCommon(EditBox* box) : EditBoxImpl(box) {}

EditBoxImplCommon::~EditBoxImplCommon() = default;

// The order matters: createIdleLabels asks the native control for its default font, and
// setContentSize can place the labels only once both exist.
bool EditBoxImplCommon::initWithSize(const Size& size) {
    nativeCreate(Rect(0, 0, size.width, size.height));
    createIdleLabels(size);
    setContentSize(size);
    return true;
}

void EditBoxImplCommon::createIdleLabels(const Size& size) {
    using editboximplcommon_cpp::kLabelZOrder;
    // Copied into a string because the hook returns a pointer into storage that the platform
    // editor owns.
    const std::string font = nativeDefaultFontName();
    _label = Label::create();
    // Anchored at the top left, so the positions set in placeIdleLabels are those of the label's
    // upper edge.
    _label->setAnchorPoint(Vec2(0, 1));
    _label->setOverflow(Label::Overflow::CLAMP);
    _label->setVisible(false);
    _editBox->addChild(_label, kLabelZOrder);

    _labelPlaceHolder = Label::create();
    _labelPlaceHolder->setAnchorPoint(Vec2(0, 1));
    _labelPlaceHolder->setTextColor(Color4B(166, 166, 166, 255));
    _labelPlaceHolder->enableWrap(false);
    _editBox->addChild(_labelPlaceHolder, kLabelZOrder);

    // Two thirds of the box height: a box 30 high gets size 20. The fonts are set after both
    // labels exist, so one call reaches the native control and the label alike.
    const int fontSize = saturatingInt(size.height * 2 / 3);
    setFont(font.c_str(), fontSize);
    setPlaceholderFont(font.c_str(), fontSize);
}

// Lays out the labels only. The native control gets its new frame from draw.
void EditBoxImplCommon::setContentSize(const Size& size) {
    _labelArea = Size(size.width - 2 * editboximplcommon_cpp::kLabelInset, size.height);
    placeIdleLabels(_labelArea);
}

// Places both labels for the current input mode; area is the box size less the inset on the left
// and right. Does nothing until both labels exist.
void EditBoxImplCommon::placeIdleLabels(const Size& area) {
    using editboximplcommon_cpp::kLabelInset;
    if (!_label || !_labelPlaceHolder) return;
    _label->setDimensions(area.width, area.height);
    // Mode 0 is multi-line: text starts at the top, one inset below the edge, and wraps. The y
    // axis points up, so the top is at area.height.
    if (_editBoxInputMode == 0) {
        _label->setPosition(Vec2(kLabelInset, area.height - kLabelInset));
        _label->setVerticalAlignment(TextVAlignment::TOP);
        _label->enableWrap(true);
        _labelPlaceHolder->setPosition(Vec2(kLabelInset, area.height - kLabelInset));
        _labelPlaceHolder->setVerticalAlignment(TextVAlignment::TOP);
    } else {
        _label->enableWrap(false);
        // The text label is as high as the box, so its top goes to the box's top and the vertical
        // alignment centres the line.
        _label->setPosition(Vec2(kLabelInset, area.height));
        _label->setVerticalAlignment(TextVAlignment::CENTER);
        // The placeholder has no fixed dimensions and is centred by hand: with an area 40 high and
        // a label 20 high its top lies at 30, leaving 10 above and below.
        _labelPlaceHolder->setPosition(
            Vec2(kLabelInset, (area.height + _labelPlaceHolder->getContentSize().height) / 2));
        _labelPlaceHolder->setVerticalAlignment(TextVAlignment::CENTER);
    }
}

// Null is ignored. An empty name or a size of zero or less is still stored and passed to the
// native control, but leaves the label's own name or size as it was.
void EditBoxImplCommon::setFont(const char* name, int size) {
    if (!name) return;
    _fontName = name;
    _fontSize = size;
    // The native font follows the box's scale on screen.
    const float scale = _label ? _label->getNodeToWorldTransform().m[0] : 1.0f;
    nativeSetFont(name, cairn::saturatingCast<int>(size * scale));
    if (!_label) return;
    if (!_fontName.empty()) _label->setSystemFontName(_fontName);
    if (size > 0) _label->setSystemFontSize(static_cast<float>(size));
}

void EditBoxImplCommon::setPlaceholderFont(const char* name, int size) {
    if (!name) return;
    _placeholderFontName = name;
    _placeholderFontSize = size;
    const float scale = _labelPlaceHolder ? _labelPlaceHolder->getNodeToWorldTransform().m[0] : 1.0f;
    nativeSetPlaceholderFont(name, cairn::saturatingCast<int>(size * scale));
    if (!_labelPlaceHolder) return;
    if (!_placeholderFontName.empty()) _labelPlaceHolder->setSystemFontName(_placeholderFontName);
    if (size > 0) _labelPlaceHolder->setSystemFontSize(static_cast<float>(size));
}

void EditBoxImplCommon::setFontColor(const Color4B& color) {
    _colText = color;
    nativeSetFontColor(color);
    if (_label) _label->setTextColor(color);
}

void EditBoxImplCommon::setPlaceholderFontColor(const Color4B& color) {
    _colPlaceHolder = color;
    nativeSetPlaceholderFontColor(color);
    if (_labelPlaceHolder) _labelPlaceHolder->setTextColor(color);
}

void EditBoxImplCommon::setInputMode(int mode) {
    _editBoxInputMode = mode;
    nativeSetInputMode(mode);
    // The mode is stored before this point because placeIdleLabels picks its layout from it.
    const Size& box = _editBox ? _editBox->getContentSize() : Size::ZERO;
    placeIdleLabels(Size(box.width - 2 * editboximplcommon_cpp::kLabelInset, box.height));
}

void EditBoxImplCommon::setInputFlag(int flag) {
    _editBoxInputFlag = flag;
    nativeSetInputFlag(flag);
}

void EditBoxImplCommon::setReturnType(int type) {
    _keyboardReturnType = type;
    nativeSetReturnType(type);
}

void EditBoxImplCommon::setMaxLength(int length) {
    _maxLength = length;
    nativeSetMaxLength(length);
}

void EditBoxImplCommon::setTextHorizontalAlignment(TextHAlignment alignment) {
    _alignment = alignment;
    nativeSetTextAlignment(alignment);
    if (_label) _label->setHorizontalAlignment(alignment);
}

// Null leaves the text alone, while an empty string clears it and brings the placeholder up.
void EditBoxImplCommon::setText(const char* text) {
    if (!text) return;
    nativeSetText(text);
    _text = text;
    refreshIdleLabels();
}

void EditBoxImplCommon::setPlaceHolder(const char* text) {
    if (!text) return;
    _placeHolder = text;
    nativeSetPlaceHolder(text);
    if (_labelPlaceHolder) _labelPlaceHolder->setString(_placeHolder);
}

// Writes text into the idle label, masked when the input flag is 0. It does not touch visibility,
// which refreshIdleLabels decides.
void EditBoxImplCommon::showIdleText(const std::string& text) {
    if (!_label) return;
    if (_editBoxInputFlag == 0) {
        // One bullet per byte, not per character.
        std::string masked;
        for (size_t i = 0; i < text.size(); ++i) masked += editboximplcommon_cpp::kPasswordBullet;
        _label->setString(masked);
    } else {
        _label->setString(text);
    }
    const Size& box = _editBox ? _editBox->getContentSize() : Size::ZERO;
    const Size limit(box.width - 2 * editboximplcommon_cpp::kLabelInset, box.height);
    const Size& shown = _label->getContentSize();
    // A label that outgrew the box is cut to the box's inner size, where its CLAMP overflow hides
    // the rest.
    if (shown.width > limit.width || shown.height > limit.height) _label->setDimensions(limit.width, limit.height);
}

void EditBoxImplCommon::refreshIdleLabels() {
    showIdleText(_text);
    if (_label) _label->setHorizontalAlignment(_alignment);
    // During editing the label's string stays current, but both labels remain hidden under the
    // native control. Otherwise exactly one of them shows, depending on whether the text is empty.
    if (_editingMode || !_label || !_labelPlaceHolder) return;
    _label->setVisible(!_text.empty());
    _labelPlaceHolder->setVisible(_text.empty());
}

// Showing brings back the idle labels, not the native control, which openKeyboard reveals. Hiding
// covers all three.
void EditBoxImplCommon::setVisible(bool visible) {
    if (visible) {
        refreshIdleLabels();
        return;
    }
    nativeSetVisible(false);
    if (_label) _label->setVisible(false);
    if (_labelPlaceHolder) _labelPlaceHolder->setVisible(false);
}

void EditBoxImplCommon::draw(Renderer*, const Mat4&, uint32_t flags) {
    // The native control is not part of the scene, so its frame is recomputed from the box's
    // screen rectangle here, and skipped when flags is zero.
    if (flags && _editBox) nativeUpdateFrame(Helper::convertBoundingBoxToScreen(_editBox));
}

void EditBoxImplCommon::onEnter() {
    const char* text = getText();
    if (text) showIdleText(text);
}

void EditBoxImplCommon::openKeyboard() {
    if (_label) _label->setVisible(false);
    if (_labelPlaceHolder) _labelPlaceHolder->setVisible(false);
    // Set before the native calls, so that a refresh they set off cannot show the labels again.
    _editingMode = true;
    nativeSetVisible(true);
    nativeOpenKeyboard();
}

void EditBoxImplCommon::closeKeyboard() {
    nativeCloseKeyboard();
    _editingMode = false;
}

void EditBoxImplCommon::finishEditing(const std::string&) {
    // Cleared first, since refreshIdleLabels leaves the labels hidden while it is set.
    _editingMode = false;
    nativeSetVisible(false);
    refreshIdleLabels();
}

void EditBoxImplCommon::sendScriptEvent(const char* name) {
    if (!_editBox) return;
    const int handler = _editBox->getScriptEditBoxHandler();
    if (!handler) return;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine) return;
    // The event only points at data, which lives on this stack frame until the call returns.
    CommonScriptData data(handler, name, _editBox, "ccui.EditBox");
    ScriptEvent event(kCommonEvent, &data);
    engine->sendEvent(&event);
}

void EditBoxImplCommon::notifyEditingBegan() { sendScriptEvent("began"); }

void EditBoxImplCommon::notifyEditingChanged(const std::string& text) {
    // Stored before the event, so a handler that refreshes the labels gets the new text.
    _text = text;
    sendScriptEvent("changed");
}

void EditBoxImplCommon::notifyEditingEnded(const std::string& text, int) {
    _text = text;
    // A handler may drop the box; keep it until the labels are back.
    EditBox* box = _editBox;
    if (box) box->retain();
    sendScriptEvent("ended");
    sendScriptEvent("return");
    // Takes _text rather than the parameter, because a handler may have called setText in the
    // meantime.
    if (_editBox) finishEditing(_text);
    if (box) box->release();
}

}  // namespace ui
}  // namespace cairn
