/*
 * Gives the scripts log-in, sharing and event logging over os::SocialSDK. registerClass puts the
 * static methods into the bridge registry under the names the scripts call. Log-in and sharing may
 * finish later: the request stores script function ids on the single instance, and the SDK's
 * outcome reaches loginBackToLua or one of the sharerDid methods, which answer through the stored
 * id. The fbLogger methods keep no state; those that need arguments check them first and then send
 * one event within the same call.
 */
#include "FaceBookUtils.h"

#include <mutex>

#include "Ext.h"
#include "ShellServices.h"
#include "base/Log.h"
#include "scripting/lua-bindings/manual/LuaBridgeClasses.h"

namespace cairn {
namespace facebook_utils {

FaceBookUtils* s_faceBookInstance = nullptr;
// Guards creating, reading and deleting the pointer above, not the fields of the instance it
// points to.
std::mutex s_faceBookMutex;

// Callers test present, not the returned string, to learn whether the argument was there.
std::string text(const ValueMap& args, const char* key, bool& present) {
    std::string s;
    present = shell::textArg(args, key, s);
    return s;
}

std::string dictText(const ValueMap& m) { return ext::describe(Value(m)); }

}  // namespace facebook_utils

using namespace facebook_utils;

FaceBookUtils* FaceBookUtils::getInstance() {
    std::lock_guard<std::mutex> lock(s_faceBookMutex);
    if (!s_faceBookInstance) s_faceBookInstance = new FaceBookUtils();
    return s_faceBookInstance;
}

void FaceBookUtils::destroyInstance() {
    std::lock_guard<std::mutex> lock(s_faceBookMutex);
    // Deleting a null pointer does nothing, so this may run without an instance. Clearing the
    // pointer makes the next getInstance build a fresh one.
    delete s_faceBookInstance;
    s_faceBookInstance = nullptr;
}

void FaceBookUtils::registerClass() {
    auto& r = NativeClassRegistry::getInstance();
    const char* c = "FaceBookUtils";
    using Fn = void (*)(ValueMap&);
    // Methods without a result belong in this table, because its wrapper hands back an empty
    // Value. One that returns something needs its own registration, as checkFacebookLogin has
    // below.
    const std::pair<const char*, Fn> plain[] = {
        {"loginToFacebook:", loginToFacebook},
        {"logoutFromFacebook:", logoutFromFacebook},
        {"shareToFacebook:", shareToFacebook},
        {"fbLoggerAchievedLevel:", fbLoggerAchievedLevel},
        {"fbLoggerGetHero:", fbLoggerGetHero},
        {"fbLoggerAddGuild:", fbLoggerAddGuild},
        {"fbLoggerCreateGuild:", fbLoggerCreateGuild},
        {"fbLoggerPurchaseCancel:", fbLoggerPurchaseCancel},
        {"fbLoggerInitiatedCheckout:", fbLoggerInitiatedCheckout},
        {"fbLoggerCompletedRegistration:", fbLoggerCompletedRegistration},
        {"fbLoggerCompletedTutorial:", fbLoggerCompletedTutorial},
        {"fbLoggerUnlockedAchievement:", fbLoggerUnlockedAchievement},
        {"fbLoggerPurchase:", fbLoggerPurchase},
    };
    for (const auto& m : plain) {
        Fn fn = m.second;
        // Captures the function pointer by value, because the table is local and gone by the time
        // a script calls.
        r.registerMethod(c, m.first, BridgeReturn::Void, [fn](ValueMap& a) {
            fn(a);
            return Value();
        });
    }
    r.registerMethod(c, "checkFacebookLogin:", BridgeReturn::Object,
                     [](ValueMap& a) { return Value(checkFacebookLogin(a)); });
}

void FaceBookUtils::applicationDidFinishLaunchingWithOptions() {
    os::SocialSDK& sdk = os::SocialSDK::shared();
    sdk.applicationDidFinishLaunching();
    sdk.setAutoLogAppEventsEnabled(true);
}

// ---- log-in ----

void FaceBookUtils::loginToFacebook(ValueMap& args) {
    FaceBookUtils* self = getInstance();
    // Both ids are stored before anything can answer: loginBackToLua picks between them, and with
    // a token already present it runs at once.
    self->_succCallback = shell::intArg(args, "succCallback");
    self->_failCallback = shell::intArg(args, "failCallback");
    os::SocialSDK& sdk = os::SocialSDK::shared();
    if (sdk.hasCurrentAccessToken()) {
        self->loginBackToLua(sdk.currentUserId());
        return;
    }
    sdk.logIn({"public_profile"}, [self](const os::SocialLoginResult& result, bool error) {
        // The error flag is tested first, so result is read only when there was no error. Failing
        // and cancelling both answer "0", which the scripts cannot tell apart.
        if (error) {
            log("Process error");
            self->loginBackToLua("0");
        } else if (result.cancelled) {
            log("Cancelled");
            self->loginBackToLua("0");
        } else {
            log("Logged in");
            self->loginBackToLua(result.userId);
        }
    });
}

// The text itself chooses the function: "0" goes to _failCallback, any other text, such as a user
// id "12345", to _succCallback. A new failure path therefore has to pass exactly "0".
void FaceBookUtils::loginBackToLua(const std::string& text) {
    int id = text == "0" ? _failCallback : _succCallback;
    shell::answerAndRelease(id, text);
}

void FaceBookUtils::logoutFromFacebook(ValueMap&) { os::SocialSDK::shared().logOut(); }

std::string FaceBookUtils::checkFacebookLogin(ValueMap&) {
    // The answer is a text, not a boolean. In Lua the text "false" counts as true, so the scripts
    // have to compare it.
    return os::SocialSDK::shared().hasCurrentAccessToken() ? "true" : "false";
}

// ---- sharing ----

void FaceBookUtils::shareToFacebook(ValueMap& args) {
    FaceBookUtils* self = getInstance();
    auto json = ext::toJsonString(args);
    ext::show(json ? *json : "", "确定");
    // The callback, URL and mode are set before the dialog opens because the sharerDid methods
    // read them; sharerDidFail needs the URL again for its second try.
    self->_callBackHandler = shell::intArg(args, "callback");
    shell::textArg(args, "shareUrl", self->_shareUrl);
    // Resets the mode for each share, as an earlier one may have left it at browser.
    self->_shareMode = os::SocialSDK::kShareModeNative;
    os::SocialSDK::shared().showShareDialog(self->_shareUrl, self->_shareMode, self);
}

void FaceBookUtils::sharerDidComplete(const ValueMap& results) {
    log("didCompleteWithResults = %s", dictText(results).c_str());
    std::string postId;
    bool hasPost = shell::textArg(results, "postId", postId) && !postId.empty();
    // In browser mode a completion counts as a share only with a non-empty postId; in native mode
    // it counts without one.
    if (_shareMode == os::SocialSDK::kShareModeBrowser && !hasPost) {
        log("Cancel");
        return;
    }
    log("Success");
    shell::answerAndRelease(_callBackHandler, "success");
    ext::show("success", "确定");
}

void FaceBookUtils::sharerDidFail(bool hasError, const std::string& errorDescription) {
    log("didFailWithError = %s", hasError ? errorDescription.c_str() : "(null)");
    // The scripts get no answer in this branch; the id stays stored for the outcome of the second
    // dialog. The mode changes before that dialog opens, so another failure without an error skips
    // this branch and answers "error" instead of retrying again.
    if (!hasError && _shareMode == os::SocialSDK::kShareModeNative) {
        // The network's application is missing: try the browser.
        _shareMode = os::SocialSDK::kShareModeBrowser;
        os::SocialSDK::shared().showShareDialog(_shareUrl, _shareMode, this);
        return;
    }
    log("Failure");
    shell::answerAndRelease(_callBackHandler, "error");
    ext::show("error =" + errorDescription, "确定");
}

void FaceBookUtils::sharerDidCancel() {
    log("sharerDidCancel = ShareDialog");
    shell::answerAndRelease(_callBackHandler, "cancel");
    ext::show("cancel", "确定");
}

// ---- app events ----

void FaceBookUtils::fbLoggerAchievedLevel(ValueMap& args) {
    bool has = false;
    std::string level = text(args, "level", has);
    if (!has) {
        log("facebook log: fbLoggerAchievedLevel level is nil");
        return;
    }
    // The level is sent as text, in the form it was read, not as a number.
    ValueMap params{{"fb_level", Value(level)}};
    log("facebook log: fbLoggerAchievedLevel level = %s , params = %s", level.c_str(), dictText(params).c_str());
    os::SocialSDK::shared().logEvent("fb_mobile_level_achieved", params);
}

void FaceBookUtils::fbLoggerGetHero(ValueMap& args) {
    bool has = false;
    std::string star = text(args, "star", has);
    if (!has) {
        log("facebook log: fbLoggerGetHero star is nil");
        return;
    }
    ValueMap params{{"Star", Value(star)}};
    log("facebook log: fbLoggerGetHero star = %s , params = %s", star.c_str(), dictText(params).c_str());
    os::SocialSDK::shared().logEvent("Get_Hero", params);
}

void FaceBookUtils::fbLoggerAddGuild(ValueMap&) {
    log("facebook log: fbLoggerAddGuild EventName = Add_Guild");
    os::SocialSDK::shared().logEvent("Add_Guild");
}

void FaceBookUtils::fbLoggerCreateGuild(ValueMap&) {
    log("facebook log: fbLoggerCreateGuild EventName = Create_Guild");
    os::SocialSDK::shared().logEvent("Create_Guild");
}

void FaceBookUtils::fbLoggerPurchaseCancel(ValueMap&) {
    log("facebook log: fbLoggerPurchaseCancel EventName = Purchase_Cancel");
    os::SocialSDK::shared().logEvent("Purchase_Cancel");
}

// Four texts are required, tested in the order contentId, contentType, currency, totalPrice. The
// first missing one is logged and ends the call, so no partial event is sent.
void FaceBookUtils::fbLoggerInitiatedCheckout(ValueMap& args) {
    bool has = false;
    std::string contentId = text(args, "contentId", has);
    if (!has) {
        log("facebook log: fbLoggerInitiatedCheckout contentId is nil, function is return");
        return;
    }
    std::string contentType = text(args, "contentType", has);
    if (!has) {
        log("facebook log: fbLoggerInitiatedCheckout contentType is nil, function is return");
        return;
    }
    std::string currency = text(args, "currency", has);
    if (!has) {
        log("facebook log: fbLoggerInitiatedCheckout currency is nil, function is return");
        return;
    }
    // Only presence matters here, so the returned text is dropped; the amount is read as a number
    // in the logEvent call below.
    text(args, "totalPrice", has);
    if (!has) {
        log("facebook log: fbLoggerInitiatedCheckout totalPricestr is nil, function is return");
        return;
    }
    log("facebook log: fbLoggerInitiatedCheckout dict = %s", dictText(args).c_str());
    ValueMap params{{"fb_content_id", Value(contentId)},
                    {"fb_content_type", Value(contentType)},
                    {"fb_num_items", Value(1)},
                    {"fb_payment_info_available", Value(1)},
                    {"fb_currency", Value(currency)}};
    // The price travels as an argument of its own beside params, where the item count and the
    // payment flag are fixed at 1.
    os::SocialSDK::shared().logEvent("fb_mobile_initiated_checkout", shell::doubleArg(args, "totalPrice"), params);
}

void FaceBookUtils::fbLoggerCompletedRegistration(ValueMap& args) {
    bool has = false;
    std::string method = text(args, "registrationMethod", has);
    if (!has) {
        log("facebook log: registrationMethod is nil");
        return;
    }
    log("facebook log: fbLoggerCompletedRegistration dict = %s", dictText(args).c_str());
    os::SocialSDK::shared().logEvent("fb_mobile_complete_registration",
                                     ValueMap{{"fb_registration_method", Value(method)}});
}

void FaceBookUtils::fbLoggerCompletedTutorial(ValueMap& args) {
    bool has = false;
    // The text is passed on without being interpreted, so the event is sent whatever it says.
    std::string success = text(args, "success", has);
    if (!has) {
        log("facebook log: success is nil");
        return;
    }
    log("facebook log: fbLoggerCompletedTutorial dict = %s", dictText(args).c_str());
    os::SocialSDK::shared().logEvent("fb_mobile_tutorial_completion", ValueMap{{"fb_success", Value(success)}});
}

void FaceBookUtils::fbLoggerUnlockedAchievement(ValueMap& args) {
    bool has = false;
    std::string description = text(args, "description", has);
    // Without a description there is no event to build.
    if (!has) return;
    log("facebook log: fbLoggerUnlockedAchievement = %s", description.c_str());
    os::SocialSDK::shared().logEvent("fb_mobile_achievement_unlocked",
                                     ValueMap{{"fb_description", Value(description)}});
}

// The first log line comes before the check, so a call without productId leaves a trace but
// records no purchase. Presence is tested for productId alone, not for price or currency.
void FaceBookUtils::fbLoggerPurchase(ValueMap& args) {
    log("start fbLoggerPurchase = %s", dictText(args).c_str());
    bool has = false;
    std::string productId = text(args, "productId", has);
    if (!has) return;
    std::string currency;
    shell::textArg(args, "currency", currency);
    os::SocialSDK::shared().logPurchase(
        shell::doubleArg(args, "price"), currency,
        ValueMap{{"fb_content_id", Value(productId)}, {"fb_content_type", Value("inapp")}, {"fb_num_items", Value(1)}});
}

}  // namespace cairn
