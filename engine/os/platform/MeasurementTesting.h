#pragma once
// What the attribution and analytics stand-ins were told, for tests.
#include "platform/Measurement.h"

namespace cairn {
namespace os {

class AttributionSDKTesting {
public:
    static bool started() { return AttributionSDK::shared()._started; }
    static const std::string& appToken() { return AttributionSDK::shared()._appToken; }
    static const std::string& environment() { return AttributionSDK::shared()._environment; }
    static const std::vector<AttributionEvent>& events() { return AttributionSDK::shared()._events; }
    static void reset() { AttributionSDK::shared() = AttributionSDK(); }
};

class AnalyticsSDKTesting {
public:
    static bool started() { return AnalyticsSDK::shared()._started; }
    static const std::string& appId() { return AnalyticsSDK::shared()._appId; }
    static const std::string& channel() { return AnalyticsSDK::shared()._channel; }
    static const std::string& version() { return AnalyticsSDK::shared()._version; }
    static const std::vector<std::string>& calls() { return AnalyticsSDK::shared()._calls; }
    static const std::vector<AnalyticsCharge>& charges() { return AnalyticsSDK::shared()._charges; }
    static void reset() { AnalyticsSDK::shared() = AnalyticsSDK(); }
};

}  // namespace os
}  // namespace cairn
