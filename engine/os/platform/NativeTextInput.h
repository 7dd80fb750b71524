#pragma once
// A native control that an edit box places over the platform view. While
// one holds the keyboard (is first responder) the view sends it the
// window's typed text and backspaces instead of the engine's IME, and a
// touch on the game surface makes it give the keyboard up. The view draws
// the visible ones over the GL surface after each frame.
#include <string>

#include "base/Geometry.h"
#include "base/Types.h"

namespace cairn {

// What a native text control shows: the view turns it into pixels.
struct NativeTextPicture {
    Rect frame;            // in view points, origin top left
    Rect textRect;         // the frame inset to where text goes
    std::string text;      // UTF-8, already masked or the placeholder
    std::string fontName;  // system font name or font file
    int fontSize = 0;      // points
    Color4B color{255, 255, 255, 255};
    int alignment = 0;       // 0 left, 1 centre, 2 right
    bool multiLine = false;  // top-aligned and wrapped; else centred vertically
    bool caret = false;      // draw the caret after the text
    bool placeholderShown = false;
    Color4B caretColor{255, 255, 255, 255};
};

class NativeTextInput {
public:
    virtual ~NativeTextInput() = default;
    virtual bool isFirstResponder() const = 0;
    virtual void resignFirstResponder() = 0;
    // Typed text from the window (UTF-8; "\n" is the Return key).
    virtual void insertText(const std::string& /*text*/) {}
    virtual void deleteBackward() {}
    // False when hidden (or a control that draws nothing): nothing is drawn.
    virtual bool picture(NativeTextPicture& /*out*/) const { return false; }
};

}  // namespace cairn
