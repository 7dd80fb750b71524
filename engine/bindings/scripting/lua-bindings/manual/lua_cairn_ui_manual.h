#pragma once
// What the generated "ccui" wrappers share with the hand-written side.
#include <new>
#include <type_traits>

#include "ui/RichText.h"

// Classes that keep their constructors for their own create functions are
// reached through a subclass that adds nothing.
template <class W>
struct lua_cairn_ui_ScriptWidget final : W {
    lua_cairn_ui_ScriptWidget() { this->template declareDrawnRectAs<lua_cairn_ui_ScriptWidget, W>(); }
};

// A widget for a script's "new": constructed only. It has no renderers
// until the script calls its init, so every operation a script can reach
// before that must stand a widget without them.
template <class W>
W* lua_cairn_ui_newWidget() {
    using Made = std::conditional_t<std::is_default_constructible<W>::value, W, lua_cairn_ui_ScriptWidget<W>>;
    return new (std::nothrow) Made();
}

// The rich elements keep their constructors for their own create functions;
// a script's "new" reaches them through a subclass that adds nothing.
template <class E>
struct lua_cairn_ui_ScriptElement final : E {};

// A bare element gets the new-line kind: the rich text treats an element by
// its kind, and of all kinds only a new line carries no fields of its own,
// so a bare element handed to a rich text is read as nothing but what it is.
template <>
struct lua_cairn_ui_ScriptElement<cairn::ui::RichElement> final : cairn::ui::RichElement {
    lua_cairn_ui_ScriptElement() : cairn::ui::RichElement(cairn::ui::RichElement::Type::NEWLINE) {}
};

template <class E>
E* lua_cairn_ui_newElement() {
    return new (std::nothrow) lua_cairn_ui_ScriptElement<E>();
}
