// Hot updates run from Lua against the loopback update server, over a
// temporary bundle (the fixtures' version 1.0.0) and data folder. The
// scripts are in tests/bindings/lua-bindings/hot_update.lua.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "BindingsTestSupport.h"
#include "LuaScenario.h"
#include "UpdateTestSupport.h"
#include "core/Scheduler.h"
#include "core/UserDefault.h"
#include "files/FileUtils.h"
#include "platform/Bundle.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace cairn {
namespace bindingstest {
namespace {

// Points the process-wide bundle and data paths at temporary folders before the engine starts,
// then hands scripts the storage paths, controls for the loopback server and a pump for the
// scheduler. TearDown clears the server and restores both paths, so later tests do not inherit
// them.
class ExtensionUpdateTest : public BindingsTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(updatetest::fixtures().empty()) << "make_versions.py failed";
        _savedBundle = os::Bundle::main().bundlePath();
        _savedData = os::appDataDirectory();
        // The trailing "/." copies the contents of the fixture bundle, not the folder itself.
        ASSERT_EQ(std::system(("cp -R " + updatetest::fixtures() + "bundle/. " + bundle.path()).c_str()), 0);
        // Both singletons go before the paths change, so the ones made next are created under the
        // temporary folders.
        FileUtils::destroyInstance();
        UserDefault::destroyInstance();
        os::Bundle::setMainBundlePath(bundle.path());
        os::setAppDataDirectory(data.path());
        // Only legacy/ is created here; hot/ is merely named to the scripts below.
        std::filesystem::create_directories(data.path() + "legacy");
        BindingsTest::SetUp();
        lua_module_register(L);
        run("storage = '" + data.path() + "hot/'\nlegacyStorage = '" + data.path() + "legacy/'\n" + "fixtures = '" +
            updatetest::fixtures() + "'\n");
        // serve(dir), fault(path, kind), url(path): the server's controls;
        // drainPool() lets the autoreleased objects go.
        test::setLuaFunction(L, "serve", [](lua_State* S) {
            updatetest::control("/_clear");
            lua_pushboolean(S, updatetest::control(std::string("/_serve?dir=") + luaL_checkstring(S, 1)) == "ok");
            return 1;
        });
        test::setLuaFunction(L, "fault", [](lua_State* S) {
            const std::string path = luaL_checkstring(S, 1), kind = luaL_checkstring(S, 2);
            lua_pushboolean(S, updatetest::control("/_fault?path=" + path + "&kind=" + kind) == "ok");
            return 1;
        });
        test::setLuaFunction(L, "url", [](lua_State* S) {
            lua_pushstring(S, updatetest::server().url(luaL_checkstring(S, 1)).c_str());
            return 1;
        });
        // pumpUntil(fn): runs the engine thread's queue until fn() answers
        // true; false after 20 s.
        test::setLuaPumpUntil(L, "pumpUntil", [this](const std::function<bool()>& done) {
            // A steady clock keeps the 20 s limit independent of changes to the system time.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            for (;;) {
                // Checked before the deadline, so a condition met during the last pass still
                // counts.
                if (done()) return true;
                if (std::chrono::steady_clock::now() > end) return false;
                // Each pass advances scheduled time by 16 ms however long it really took; the 2 ms
                // sleep leaves other threads time to work.
                director->getScheduler()->update(0.016f);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    void TearDown() override {
        updatetest::control("/_clear");
        BindingsTest::TearDown();
        // Dropped only after the base teardown, and before the old paths return, so no instance
        // tied to the temporary folders survives.
        UserDefault::destroyInstance();
        FileUtils::destroyInstance();
        os::Bundle::setMainBundlePath(_savedBundle);
        os::setAppDataDirectory(_savedData);
    }

    // As members, the folders outlive TearDown and are still there while the engine shuts down.
    test::TempDir bundle;
    test::TempDir data;

private:
    std::string _savedBundle;
    std::string _savedData;
};

}  // namespace

CAIRN_LUA_SCENARIOS(ExtensionUpdateTest, "lua-bindings/hot_update.lua");

}  // namespace bindingstest
}  // namespace cairn
