#include "extension/assets-manager/EventAssetsManagerEx.h"

#include <climits>
#include <cmath>

#include "base/StringUtils.h"
#include "extension/assets-manager/AssetsManagerEx.h"
#include "extension/assets-manager/EventListenerAssetsManagerEx.h"
#include "base/MathBase.h"

namespace cairn {
namespace extension {

EventAssetsManagerEx::EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager, EventCode code,
                                           float percent, float percentByFile, int totalCount, float totalSize,
                                           const std::string& assetId, const std::string& message, int curleCode,
                                           int curlmCode)
    : EventCustom(eventName),
      _code(code),
      _manager(manager),
      _message(message),
      _assetId(assetId),
      _curleCode(curleCode),
      _curlmCode(curlmCode),
      _percent(percent),
      _percentByFile(percentByFile),
      _totalCount(totalCount),
      _totalSize(totalSize) {
    // A script may make an event of its own, or keep one, past its manager.
    CC_SAFE_RETAIN(_manager);
}

EventAssetsManagerEx::~EventAssetsManagerEx() { CC_SAFE_RELEASE(_manager); }

int EventAssetsManagerEx::getTotalSize() const {
    if (std::isnan(_totalSize)) return 0;
    if (_totalSize >= 2147483647.0f) return INT_MAX;
    if (_totalSize <= -2147483648.0f) return INT_MIN;
    return saturatingCast<int>(_totalSize);
}

std::string assetsManagerEventName(const AssetsManagerEx* manager) {
    return EventListenerAssetsManagerEx::LISTENER_ID + StringUtils::format("%p", static_cast<const void*>(manager));
}

}  // namespace extension
}  // namespace cairn
