#pragma once
#include <string>

#include "base/Ref.h"

namespace cairn {

class __Array;

// The part of the older notification centre that the script engine uses:
// observers carry a name and a script handler, and the engine asks for the
// handler registered under a name when it runs a notification event.
class NotificationObserver : public Ref {
public:
    NotificationObserver(const std::string& name, int handler) : _name(name), _handler(handler) {}
    const std::string& getName() const { return _name; }
    int getHandler() const { return _handler; }

private:
    std::string _name;
    int _handler;
};

class NotificationCenter : public Ref {
public:
    static NotificationCenter* getInstance();
    static void destroyInstance();

    // Observers are kept in registration order and retained.
    void addObserver(NotificationObserver* observer);
    void removeAllObservers();

    // The handler of the first observer registered under `name`; 0 when
    // none or when the name is empty.
    int getObserverHandlerByName(const std::string& name);

private:
    NotificationCenter();
    ~NotificationCenter() override;

    __Array* _observers;
};

}  // namespace cairn
