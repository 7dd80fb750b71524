/*
 * Sends attribution events for the scripts through one shared object. registerClass puts the
 * bridge methods in the registry, initData reads the bundle's settings and decides whether events
 * go out, and each event method hands track a fixed position in a comma-separated token list.
 * Until initData has switched the flag on, track returns at once, so events raised earlier are
 * dropped, not queued.
 */
#include "AdjustUtils.h"

#include <mutex>
#include <vector>

#include "ShellServices.h"
#include "base/Log.h"
#include "platform/Measurement.h"
#include "scripting/lua-bindings/manual/LuaBridgeClasses.h"

namespace cairn {
namespace adjust_utils {

AdjustUtils* s_adjustInstance = nullptr;
// Guards making and deleting the instance, not the calls made on it: a pointer from getInstance
// dangles once destroyInstance has run.
std::mutex s_adjustMutex;

}  // namespace adjust_utils

using namespace adjust_utils;

AdjustUtils* AdjustUtils::getInstance() {
    std::lock_guard<std::mutex> lock(s_adjustMutex);
    if (!s_adjustInstance) s_adjustInstance = new AdjustUtils();
    return s_adjustInstance;
}

void AdjustUtils::destroyInstance() {
    std::lock_guard<std::mutex> lock(s_adjustMutex);
    delete s_adjustInstance;
    // Without this reset getInstance would hand out the deleted object; with it the next call
    // makes a new one, whose flag is off until initData runs again.
    s_adjustInstance = nullptr;
}

void AdjustUtils::registerClass() {
    auto& r = NativeClassRegistry::getInstance();
    const char* c = "AdjustUtils";
    r.registerMethod(c, "initData", BridgeReturn::Void, [](ValueMap&) {
        getInstance()->initData();
        return Value();
    });
    r.registerMethod(c, "isAdjust", BridgeReturn::Boolean, [](ValueMap&) { return Value(isAdjust()); });
    using Fn = void (*)(ValueMap&);
    const std::pair<const char*, Fn> events[] = {
        {"loginUpData:", loginUpData},
        {"bingEmailData:", bingEmailData},
        {"finishGuidanceData:", finishGuidanceData},
        {"iosPayFinishData:", iosPayFinishData},
    };
    for (const auto& e : events) {
        // Captured by value, since the table is local and gone by the time a script calls the
        // handler.
        Fn fn = e.second;
        r.registerMethod(c, e.first, BridgeReturn::Void, [fn](ValueMap& a) {
            fn(a);
            return Value();
        });
    }
}

void AdjustUtils::initData() {
    ValueMap plist = shell::infoPlistFile();
    std::string token, events;
    bool hasToken = shell::plistText(plist, "AdjustId", token);
    if (hasToken && token == "nil") {
        _initFlag = false;
        // With the flag off track never reads this list, so it shows only through eventStr().
        _eventStr = "0000,0000,0000,0000";
        return;
    }
    _initFlag = true;
    shell::plistText(plist, "AdjustEvent", _eventStr);
    os::AttributionSDK::shared().start(token, "production");
}

bool AdjustUtils::isAdjust() { return getInstance()->_initFlag; }

// Splits the token list anew on each call. With "a,b,c" position 2 gives c, while position 3 is
// past the end and sends nothing. Empty fields keep their place: in "a,,c" position 1 is an empty
// token and c stays at 2.
void AdjustUtils::track(size_t position, const ValueMap* revenue) {
    if (!_initFlag) return;
    std::vector<std::string> tokens;
    size_t start = 0;
    while (true) {
        size_t comma = _eventStr.find(',', start);
        tokens.push_back(_eventStr.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (position >= tokens.size()) return;
    os::AttributionEvent event;
    event.token = tokens[position];
    if (revenue) {
        // The amount keeps its decimal value; a float would turn 4.99 into
        // 4.9899997711.
        event.hasRevenue = true;
        event.revenue = shell::doubleArg(*revenue, "price");
        shell::textArg(*revenue, "currency", event.currency);
        shell::textArg(*revenue, "uuid", event.transactionId);
    }
    os::AttributionSDK::shared().trackEvent(event);
    if (revenue) log("---adjust_pay---");
}

void AdjustUtils::loginUpData(ValueMap&) { getInstance()->track(1, nullptr); }
void AdjustUtils::bingEmailData(ValueMap&) { getInstance()->track(2, nullptr); }
void AdjustUtils::finishGuidanceData(ValueMap&) { getInstance()->track(3, nullptr); }
// Purchases take the first token and are the one event whose arguments are read.
void AdjustUtils::iosPayFinishData(ValueMap& args) { getInstance()->track(0, &args); }

}  // namespace cairn
