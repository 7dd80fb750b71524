/*
 * Forwards player and charge data from the scripts to the analytics SDK. The bridge methods lead
 * to functions that share one lazily made instance, whose _initFlag gates the reports. initData
 * sets that flag and must run first: until then, or after an app id of "nil", reports are dropped
 * silently.
 */
#include "TapDBUtils.h"

#include <cmath>
#include <mutex>

#include "ShellServices.h"
#include "platform/Measurement.h"
#include "scripting/lua-bindings/manual/LuaBridgeClasses.h"

namespace cairn {
namespace tapdb_utils {

TapDBUtils* s_tapDBInstance = nullptr;
std::mutex s_tapDBMutex;

}  // namespace tapdb_utils

using namespace tapdb_utils;

TapDBUtils* TapDBUtils::getInstance() {
    std::lock_guard<std::mutex> lock(s_tapDBMutex);
    if (!s_tapDBInstance) s_tapDBInstance = new TapDBUtils();
    return s_tapDBInstance;
}

void TapDBUtils::destroyInstance() {
    // The lock covers the deletion but not the use of a pointer getInstance has already returned,
    // so no caller may still be using the instance here.
    std::lock_guard<std::mutex> lock(s_tapDBMutex);
    delete s_tapDBInstance;
    s_tapDBInstance = nullptr;
}

void TapDBUtils::registerClass() {
    auto& r = NativeClassRegistry::getInstance();
    const char* c = "TapDBUtils";
    r.registerMethod(c, "initData", BridgeReturn::Void, [](ValueMap&) {
        getInstance()->initData();
        return Value();
    });
    r.registerMethod(c, "isTapDB", BridgeReturn::Boolean, [](ValueMap&) { return Value(isTapDB()); });
    r.registerMethod(c, "loginUpData:", BridgeReturn::Void, [](ValueMap& a) {
        loginUpData(a);
        return Value();
    });
    r.registerMethod(c, "iosPayFinishData:", BridgeReturn::Void, [](ValueMap& a) {
        iosPayFinishData(a);
        return Value();
    });
}

void TapDBUtils::initData() {
    ValueMap plist = shell::infoPlistFile();
    std::string appId, channel, version;
    bool hasId = shell::plistText(plist, "TapDBId", appId);
    shell::plistText(plist, "CFBundleShortVersionString", version);
    // Just the literal text "nil" switches reporting off; a missing key still starts the SDK, with
    // an empty id.
    if (hasId && appId == "nil") {
        _initFlag = false;
        return;
    }
    _initFlag = true;
    shell::plistText(plist, "TapDBChannel", channel);
    os::AnalyticsSDK::shared().start(appId, channel, version);
}

bool TapDBUtils::isTapDB() { return getInstance()->_initFlag; }

void TapDBUtils::loginUpData(ValueMap& args) {
    if (!isTapDB()) return;
    os::AnalyticsSDK& sdk = os::AnalyticsSDK::shared();
    std::string s;
    shell::textArg(args, "playerid", s);
    sdk.setUser(s);
    // textArg leaves s alone when the key is missing, so without the clear the player id would be
    // sent as the role name.
    s.clear();
    shell::textArg(args, "role_name", s);
    sdk.setName(s);
    // A missing level is reported as 0.
    sdk.setLevel(shell::intArg(args, "role_level"));
    s.clear();
    shell::textArg(args, "server_name", s);
    sdk.setServer(s);
}

void TapDBUtils::iosPayFinishData(ValueMap& args) {
    if (!isTapDB()) return;
    // Text keys the scripts leave out keep the charge's default values; a missing price gives an
    // amount of 0.
    os::AnalyticsCharge charge;
    shell::textArg(args, "orderId", charge.orderId);
    shell::textArg(args, "product", charge.product);
    // Hundredths rounded from the decimal price: truncating a float product
    // would report 4.99 as 498.
    charge.amount = std::llround(shell::doubleArg(args, "price") * 100.0);
    shell::textArg(args, "currency", charge.currency);
    charge.paymentChannel = "AppStore";
    os::AnalyticsSDK::shared().onChargeSuccess(charge);
}

}  // namespace cairn
