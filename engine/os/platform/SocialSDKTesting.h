#pragma once
// Test controls of the social SDK stand-in: the signed-in user, how the
// next log-ins and shares end, whether the network's app is installed, and
// what the SDK was told.
#include "platform/SocialSDK.h"

namespace cairn {
namespace os {

enum class SocialSDK::LoginOutcome { Success, Cancel, Error };
enum class SocialSDK::ShareOutcome { Post, CloseWithoutPost, Fail, Cancel };

// One logged app event or purchase.
struct AppEventRecord {
    std::string name;
    ValueMap parameters;
    bool hasValueToSum = false;
    double valueToSum = 0;
    bool purchase = false;
    double amount = 0;
    std::string currency;
};

class SocialSDKTesting {
public:
    using LoginOutcome = SocialSDK::LoginOutcome;
    using ShareOutcome = SocialSDK::ShareOutcome;

    static void setCurrentUser(const std::string& userId) { SocialSDK::shared().setCurrentUser(userId); }
    static void queueLoginOutcome(LoginOutcome o, const std::string& userId = "") {
        SocialSDK::shared()._loginOutcomes.push_back({o, userId});
    }
    static void queueShareOutcome(ShareOutcome o) { SocialSDK::shared()._shareOutcomes.push_back(o); }
    static void setNativeAppInstalled(bool installed) { SocialSDK::shared()._nativeApp = installed; }
    static const std::vector<AppEventRecord>& events() { return SocialSDK::shared()._events; }
    static const std::vector<std::pair<std::string, int>>& shares() { return SocialSDK::shared()._shares; }
    static int loginPrompts() { return SocialSDK::shared()._loginPrompts; }
    static bool launched() { return SocialSDK::shared()._launched; }
    static bool autoLogAppEvents() { return SocialSDK::shared()._autoLogAppEvents; }
    static bool advertiserTrackingEnabled() { return SocialSDK::shared()._advertiserTracking; }
    static int activations() { return SocialSDK::shared()._activations; }
    static void reset();
};

}  // namespace os
}  // namespace cairn
