/*
 * Builds keyboard events and pins, at compile time, the numbers of key codes that other code
 * depends on. An enumerator added ahead of a pinned one can shift it, and the build then stops
 * here instead of keys silently changing meaning.
 */
#include "core/EventKeyboard.h"

namespace cairn {

// The numbers other code relies on: back and menu reach the scripts as
// "backClicked" and "menuClicked", focus navigation reads the D-pad codes.
static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_ESCAPE) == 6, "key code moved");
static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_MENU) == 18, "key code moved");
// The pins are spread out so that failures locate a shift: if this one fails while KEY_MENU still
// holds, the change lies between 18 and 21.
static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_HOME) == 21, "key code moved");
static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_DELETE) == 23, "key code moved");
static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_END) == 24, "key code moved");
static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_LEFT_ARROW) == 26, "key code moved");
static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_RIGHT_ARROW) == 27, "key code moved");
static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_KP_HOME) == 36, "key code moved");
static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_KP_DELETE) == 46, "key code moved");
static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_DPAD_LEFT) == 159, "key code moved");
static_assert(static_cast<int>(EventKeyboard::KeyCode::KEY_DPAD_DOWN) == 162, "key code moved");

EventKeyboard::EventKeyboard(KeyCode keyCode, bool isPressed)
    : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed) {}

}  // namespace cairn
