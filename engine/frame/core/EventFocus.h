#pragma once
#include "core/Event.h"

namespace cairn {

namespace ui {
class Widget;
}

// Sent by the widget toolkit when the focused widget changes. Either widget
// may be null.
class EventFocus : public Event {
public:
    EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus);

private:
    ui::Widget* _widgetGetFocus;
    ui::Widget* _widgetLoseFocus;

    friend class EventListenerFocus;
};

}  // namespace cairn
