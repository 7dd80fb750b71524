/*
 * Keeps one shared list of named script handlers: the instance is created on first request,
 * addObserver appends to a reference-counted array, and getObserverHandlerByName scans it in
 * order, so the first of two observers with the same name answers.
 */
#include "core/NotificationCenter.h"

#include "core/CCArray.h"

namespace cairn {

namespace notification_center_detail {
NotificationCenter* g_instance = nullptr;
}

NotificationCenter* NotificationCenter::getInstance() {
    if (!notification_center_detail::g_instance) notification_center_detail::g_instance = new NotificationCenter();
    return notification_center_detail::g_instance;
}

// Also clears the pointer, so a later getInstance builds a fresh, empty centre.
void NotificationCenter::destroyInstance() { CC_SAFE_RELEASE_NULL(notification_center_detail::g_instance); }

NotificationCenter::NotificationCenter() : _observers(new __Array()) { _observers->initWithCapacity(3); }

NotificationCenter::~NotificationCenter() { CC_SAFE_RELEASE(_observers); }

void NotificationCenter::addObserver(NotificationObserver* observer) {
    if (observer && _observers) _observers->addObject(observer);
}

void NotificationCenter::removeAllObservers() {
    if (_observers) _observers->removeAllObjects();
}

int NotificationCenter::getObserverHandlerByName(const std::string& name) {
    if (name.empty() || !_observers) return 0;
    for (ssize_t i = 0; i < _observers->count(); ++i) {
        auto* observer = dynamic_cast<NotificationObserver*>(_observers->objectAtIndex(i));
        // An element of another type ends the search with 0 instead of being skipped.
        if (!observer) break;
        if (observer->getName() == name) return observer->getHandler();
    }
    return 0;
}

}  // namespace cairn
