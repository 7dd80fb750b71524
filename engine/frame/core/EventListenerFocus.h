#pragma once
#include "core/EventFocus.h"
#include "core/EventListener.h"

namespace cairn {

class EventListenerFocus : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerFocus* create();
    ~EventListenerFocus() override;

    EventListenerFocus* clone() override;
    bool checkAvailable() override;

    // (widget losing focus, widget getting focus); either may be null.
    std::function<void(ui::Widget*, ui::Widget*)> onFocusChanged;

public:
    // Public for the script bindings, which construct and initialise
    // listeners in two steps.
    EventListenerFocus() = default;
    bool init();
};

}  // namespace cairn
