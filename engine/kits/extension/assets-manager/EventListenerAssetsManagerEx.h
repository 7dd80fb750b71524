#pragma once
// Hears the events of one hot-update asset manager. The manager is not
// retained: whoever registers the listener keeps the manager alive and
// removes the listener before releasing it.
#include <functional>
#include <string>

#include "core/EventListenerCustom.h"
#include "extension/assets-manager/EventAssetsManagerEx.h"

namespace cairn {
namespace extension {

class EventListenerAssetsManagerEx : public EventListenerCustom {
public:
    // The id prefix; the manager's address follows it.
    static const std::string LISTENER_ID;

    using Callback = std::function<void(EventAssetsManagerEx*)>;

    static EventListenerAssetsManagerEx* create(const AssetsManagerEx* manager, const Callback& callback);

    EventListenerAssetsManagerEx() = default;
    ~EventListenerAssetsManagerEx() override;

    bool init(const AssetsManagerEx* manager, const Callback& callback);
    bool checkAvailable() override;
    EventListenerAssetsManagerEx* clone() override;

private:
    Callback _onAssetsManagerExEvent;
    const AssetsManagerEx* _assetsManagerEx = nullptr;
};

}  // namespace extension
}  // namespace cairn
