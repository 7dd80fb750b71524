#include "extension/assets-manager/EventListenerAssetsManagerEx.h"

#include <new>

namespace cairn {
namespace extension {

const std::string EventListenerAssetsManagerEx::LISTENER_ID = "__cc_assets_manager_";

EventListenerAssetsManagerEx::~EventListenerAssetsManagerEx() = default;

EventListenerAssetsManagerEx* EventListenerAssetsManagerEx::create(const AssetsManagerEx* manager,
                                                                   const Callback& callback) {
    auto* ret = new (std::nothrow) EventListenerAssetsManagerEx();
    if (ret && ret->init(manager, callback)) {
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

bool EventListenerAssetsManagerEx::init(const AssetsManagerEx* manager, const Callback& callback) {
    _assetsManagerEx = manager;
    _onAssetsManagerExEvent = callback;
    // Another kind of custom event sent under this name is not handed on:
    // callbacks rely on the manager's fields being there.
    auto wrapper = [this](EventCustom* event) {
        auto* e = dynamic_cast<EventAssetsManagerEx*>(event);
        if (e && _onAssetsManagerExEvent) _onAssetsManagerExEvent(e);
    };
    return EventListenerCustom::init(assetsManagerEventName(manager), wrapper);
}

bool EventListenerAssetsManagerEx::checkAvailable() {
    return EventListenerCustom::checkAvailable() && _assetsManagerEx != nullptr && _onAssetsManagerExEvent != nullptr;
}

EventListenerAssetsManagerEx* EventListenerAssetsManagerEx::clone() {
    auto* ret = new (std::nothrow) EventListenerAssetsManagerEx();
    if (ret && ret->init(_assetsManagerEx, _onAssetsManagerExEvent)) {
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

}  // namespace extension
}  // namespace cairn
