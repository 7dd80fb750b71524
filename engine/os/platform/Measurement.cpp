#include "platform/Measurement.h"

namespace cairn {
namespace os {

AttributionSDK& AttributionSDK::shared() {
    static AttributionSDK sdk;
    return sdk;
}

void AttributionSDK::start(const std::string& appToken, const std::string& environment) {
    _started = true;
    _appToken = appToken;
    _environment = environment;
}

AnalyticsSDK& AnalyticsSDK::shared() {
    static AnalyticsSDK sdk;
    return sdk;
}

void AnalyticsSDK::start(const std::string& appId, const std::string& channel, const std::string& version) {
    _started = true;
    _appId = appId;
    _channel = channel;
    _version = version;
}

}  // namespace os
}  // namespace cairn
