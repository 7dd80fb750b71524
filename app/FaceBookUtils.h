#pragma once
// The social service of the scripts: log-in (answered with the user id, or
// "0"), log-out, the log-in check, link sharing (answered "success",
// "error" or "cancel") and the game's app events.
#include <string>

#include "base/Value.h"
#include "platform/SocialSDK.h"

namespace cairn {

class FaceBookUtils : public os::ShareDialogDelegate {
public:
    static FaceBookUtils* getInstance();
    static void destroyInstance();  // tests only
    static void registerClass();

    // The launch passes itself on to the SDK.
    void applicationDidFinishLaunchingWithOptions();

    static void loginToFacebook(ValueMap& args);
    static void logoutFromFacebook(ValueMap& args);
    static std::string checkFacebookLogin(ValueMap& args);
    static void shareToFacebook(ValueMap& args);
    static void fbLoggerAchievedLevel(ValueMap& args);
    static void fbLoggerGetHero(ValueMap& args);
    static void fbLoggerAddGuild(ValueMap& args);
    static void fbLoggerCreateGuild(ValueMap& args);
    static void fbLoggerPurchaseCancel(ValueMap& args);
    static void fbLoggerInitiatedCheckout(ValueMap& args);
    static void fbLoggerCompletedRegistration(ValueMap& args);
    static void fbLoggerCompletedTutorial(ValueMap& args);
    static void fbLoggerUnlockedAchievement(ValueMap& args);
    static void fbLoggerPurchase(ValueMap& args);

    // Answers a log-in: "0" goes to the failure id, anything else to the
    // success id.
    void loginBackToLua(const std::string& text);

    int succCallback() const { return _succCallback; }
    int failCallback() const { return _failCallback; }
    int callBackHandler() const { return _callBackHandler; }

    void sharerDidComplete(const ValueMap& results) override;
    void sharerDidFail(bool hasError, const std::string& errorDescription) override;
    void sharerDidCancel() override;

private:
    FaceBookUtils() = default;

    int _succCallback = 0;
    int _failCallback = 0;
    int _callBackHandler = 0;
    std::string _shareUrl;
    int _shareMode = os::SocialSDK::kShareModeNative;
};

}  // namespace cairn
