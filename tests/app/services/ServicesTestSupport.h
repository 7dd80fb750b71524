#pragma once
// A launched shell in miniature: a bundle with its Info.plist, a data
// directory, the Lua engine with the bridge, the service classes
// registered, and every SDK stand-in reset. Scripts record answers in the
// global `answers` through `cb(name)`.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "AdjustUtils.h"
#include "AppStoreUtils.h"
#include "FaceBookUtils.h"
#include "LuaScenario.h"
#include "ShellServices.h"
#include "TapDBUtils.h"
#include "TestSupport.h"
#include "TopOnManager.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "core/Scheduler.h"
#include "core/ScriptSupport.h"
#include "core/UserDefault.h"
#include "platform/AdMediationTesting.h"
#include "platform/AppStoreTesting.h"
#include "platform/Bundle.h"
#include "platform/MeasurementTesting.h"
#include "platform/NetworkInfoTesting.h"
#include "platform/SocialSDKTesting.h"
#include "scripting/lua-bindings/manual/LuaBridge.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

namespace cairn {
namespace servicetest {

inline std::string plistWith(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>\n" +
           body + "</dict></plist>\n";
}

// The bundle configuration of the tests: every SDK on.
inline std::string defaultPlistBody() {
    return "<key>productids</key><array><string>gem.small</string><string>gem.big</string></array>\n"
           "<key>topOnId</key><string>a123</string><key>topOnKey</key><string>k456</string>\n"
           "<key>topOnPlacement</key><string>b789</string>\n"
           "<key>AdjustId</key><string>adj-token</string>\n"
           "<key>AdjustEvent</key><string>pay1,login1,mail1,guide1</string>\n"
           "<key>TapDBId</key><string>tap-id</string><key>TapDBChannel</key><string>store</string>\n"
           "<key>CFBundleShortVersionString</key><string>1.2.3</string>\n";
}

class ServicesTest : public ::testing::Test {
protected:
    virtual std::string plistBody() const { return defaultPlistBody(); }

    void SetUp() override {
        bundle.write("Info.plist", plistWith(plistBody()));
        os::Bundle::setMainBundlePath(bundle.path());
        os::setAppDataDirectory(data.path());
        UserDefault::destroyInstance();
        resetServices();
        _pool = new AutoreleasePool("services-test");
        engine = LuaEngine::getInstance();
        ASSERT_NE(engine, nullptr);
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        ASSERT_EQ(LuaBridge::getLuaState(), L);
        shell::registerShellServices();
        run("answers = {}\n"
            "function cb(name) return function(text) answers[#answers + 1] = name .. '=' .. tostring(text) end end\n"
            "function call(c, m, t) local ok, r = LuaObjcBridge.callStaticMethod(c, m, t); return r end\n");
    }

    void TearDown() override {
        pump();
        resetServices();
        UserDefault::destroyInstance();
        delete _pool;
        ScriptEngineManager::getInstance()->setScriptEngine(nullptr);
    }

    void resetServices() {
        AppStoreUtils::destroyInstance();
        TopOnManager::destroyInstance();
        FaceBookUtils::destroyInstance();
        AdjustUtils::destroyInstance();
        TapDBUtils::destroyInstance();
        os::AppStoreTesting::reset();
        os::AdMediationTesting::reset();
        os::SocialSDKTesting::reset();
        os::AttributionSDKTesting::reset();
        os::AnalyticsSDKTesting::reset();
        os::AdvertisingInfoTesting::reset();
        os::setInterfaceAddressesOverride(std::nullopt);
        os::setReachabilityFlagsOverride(std::nullopt);
        Director::getInstance()->getScheduler()->update(0);
    }

    // Lets the main thread run what the stand-ins and workers queued.
    void pump(int passes = 3) {
        for (int i = 0; i < passes; ++i) Director::getInstance()->getScheduler()->update(0);
    }
    // Pumps until `done` or the time runs out (threads of real requests).
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            pump(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Snippets through the scenario support's harness (LuaScenario.h): run
    // must succeed, and eval answers tostring of `expr`, an error failing
    // the test as well as the comparison.
    void run(const std::string& code) { ASSERT_EQ(test::runLua(L, code), ""); }
    std::string eval(const std::string& expr) {
        const std::string out = test::evalLua(L, "", expr);
        if (out.rfind("error: ", 0) == 0) ADD_FAILURE() << expr << ": " << out;
        return out;
    }
    // The answers so far, one "name=text" per line; cleared.
    std::string takeAnswers() {
        std::string out = eval("table.concat(answers, '\\n')");
        run("answers = {}");
        return out;
    }
    int answerCount() { return std::stoi(eval("#answers")); }
    // Function ids the bridge still keeps.
    int liveIds() {
        return std::stoi(
            eval("(function() local n = 0 for _ in pairs(debug.getregistry()"
                 ".lua_bridge_function_id_retain or {}) do n = n + 1 end return n end)()"));
    }

    test::TempDir bundle;
    test::TempDir data;
    AutoreleasePool* _pool = nullptr;
    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

}  // namespace servicetest
}  // namespace cairn
