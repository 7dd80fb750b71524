#pragma once
// What the generated "ccui" wrappers share with the hand-written side.
#include <new>

// A widget for a script's "new": constructed and initialised, so that its
// renderers exist before any call reaches it (a constructed-only widget has
// none, and most of its operations would use them). The script's own init
// afterwards keeps these renderers and loads its images into them.
template <class W>
W* lua_cairn_ui_newWidget() {
    W* widget = new (std::nothrow) W();
    if (widget) widget->init();
    return widget;
}
