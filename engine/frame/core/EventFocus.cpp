/*
 * Stores both pointers as given, without retaining them; the widget losing focus comes first.
 */
#include "core/EventFocus.h"

namespace cairn {

EventFocus::EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
    : Event(Type::FOCUS), _widgetGetFocus(widgetGetFocus), _widgetLoseFocus(widgetLoseFocus) {}

}  // namespace cairn
