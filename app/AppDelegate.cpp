#include "AppDelegate.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>


#include "AppController.h"
#include "AppControllerMain.h"
#include "AppDelegateNatives.h"
#include "StartupTrace.h"
#include "base/Data.h"
#include "base/Log.h"
#include "director/Director.h"
#include "scene2d/EventDispatcher.h"
#include "core/ScriptSupport.h"
#include "files/Decrypt.h"
#include "files/FileUtils.h"
#include "view/GLView.h"
#include "protobuf/Protobuf.h"
#include "scripting/lua-bindings/manual/GameGlobalsNatives.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/lua_game_globals.h"

using namespace cairn;

namespace appdelegate_cpp {

bool g_keyOverridden = false;
std::string g_key;
std::string g_sign;
std::string g_entryScript = "src/main.lua";
bool g_entryScriptFailed = false;

// Finds, loads and runs the entry script as the engine's script loader
// would (.luac, .jpg, .lua, then the bare name; enciphered chunks are
// deciphered), but reports what the engine's runner leaves unsaid: a
// missing script, a load error and an error while it runs are failures,
// each with a log line (the run's through the stack's message handler,
// after the game's own __G__TRACKBACK__), and whatever the script returns
// is not.
bool runEntryScript(LuaStack* stack, const std::string& name) {
    std::string base = name;
    const size_t luac = base.rfind(".luac");
    if (luac != std::string::npos)
        base = base.substr(0, luac);
    else if (base.size() > 4 && base.compare(base.size() - 4, 4, ".lua") == 0)
        base = base.substr(0, base.size() - 4);
    FileUtils* files = FileUtils::getInstance();
    std::string found;
    for (const char* ext : {".luac", ".jpg", ".lua", ""}) {
        if (files->isFileExist(base + ext)) {
            found = base + ext;
            break;
        }
    }
    if (found.empty()) {
        log("[LUA ERROR] entry script %s not found", name.c_str());
        return false;
    }
    const std::string fullPath = files->fullPathForFilename(found);
    Data data = files->getDataFromFile(fullPath);
    if (data.isNull() || data.getSize() > INT32_MAX) {
        log("[LUA ERROR] entry script %s cannot be read", fullPath.c_str());
        return false;
    }
    lua_State* L = stack->getLuaState();
    const int top = lua_gettop(L);
    if (stack->luaLoadBuffer(L, reinterpret_cast<const char*>(data.getBytes()), static_cast<int>(data.getSize()),
                             fullPath.c_str()) != 0) {
        const char* message = lua_tostring(L, -1);
        log("[LUA ERROR] %s", message ? message : fullPath.c_str());
        lua_settop(L, top);
        return false;
    }
    const int status = stack->callFunction(0, 0);
    lua_settop(L, top);
    return status == 0;
}

// os.exit's arguments as the standard one reads them: true or none is
// success, false failure, else a number; the number is clamped to what
// an exit status can hold rather than cast.
int exitFromScript(lua_State* L) {
    int status = EXIT_SUCCESS;
    if (lua_isboolean(L, 1)) {
        status = lua_toboolean(L, 1) ? EXIT_SUCCESS : EXIT_FAILURE;
    } else if (!lua_isnoneornil(L, 1)) {
        const double value = luaL_checknumber(L, 1);
        if (std::isnan(value))
            status = EXIT_FAILURE;
        else
            status = static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    }
    appExitFromScript(status);
}

int isSimulator(lua_State* L) {
    lua_pushnumber(L, 0);
    return 1;
}

}  // namespace appdelegate_cpp

AppDelegate::AppDelegate() {}

AppDelegate::~AppDelegate() {}

void AppDelegate::setScriptKeyAndSign(const std::string& key, const std::string& sign) {
    appdelegate_cpp::g_keyOverridden = true;
    appdelegate_cpp::g_key = key;
    appdelegate_cpp::g_sign = sign;
}

void AppDelegate::resetScriptKeyAndSign() {
    appdelegate_cpp::g_keyOverridden = false;
    appdelegate_cpp::g_key.clear();
    appdelegate_cpp::g_sign.clear();
}

void AppDelegate::scriptKeyAndSign(std::string& key, std::string& sign) {
    using namespace appdelegate_cpp;
    if (g_keyOverridden) {
        key = g_key;
        sign = g_sign;
        return;
    }
    Decrypt::defaultKeyAndSign(key, sign);
}

void AppDelegate::setEntryScript(const std::string& path) { appdelegate_cpp::g_entryScript = path; }

const std::string& AppDelegate::entryScript() { return appdelegate_cpp::g_entryScript; }

bool AppDelegate::entryScriptFailed() { return appdelegate_cpp::g_entryScriptFailed; }

void AppDelegate::initGLContextAttrs() {
    GLContextAttrs attrs = {8, 8, 8, 8, 24, 8, 0};
    GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    AppController::noteLaunchStep("applicationDidFinishLaunching");
    appdelegate_cpp::g_entryScriptFailed = true;
    GameGlobalsNatives::set(new AppDelegateNatives());

    // The device id exists before any script runs.
    GameGlobalsNatives::get()->getMachineCode();
    AppController::noteLaunchStep("getMachineCode");

    Director::getInstance()->setAnimationInterval(1.0f / 60);
    AppController::noteLaunchStep("setAnimationInterval");

    LuaEngine* engine = LuaEngine::getInstance();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    AppController::noteLaunchStep("setScriptEngine");

    LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    lua_module_register(L);
    AppController::noteLaunchStep("lua_module_register");
    luaopen_protobuf_c(L);
    lua_pop(L, 1);
    AppController::noteLaunchStep("luaopen_protobuf_c");
    register_extra_lua_extensions(L);
    AppController::noteLaunchStep("register_extra_lua_extensions");
    register_game_lua_globals(L);
    AppController::noteLaunchStep("register_game_lua_globals");
    lua_register(L, "isSimulator", appdelegate_cpp::isSimulator);
    lua_getglobal(L, "os");
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, appdelegate_cpp::exitFromScript);
        lua_setfield(L, -2, "exit");
    }
    lua_pop(L, 1);
    AppController::noteLaunchStep("isSimulator");

    std::string key, sign;
    scriptKeyAndSign(key, sign);
    stack->setXXTEAKeyAndSign(key.data(), static_cast<int>(key.size()), sign.data(), static_cast<int>(sign.size()));
    AppController::noteLaunchStep("setXXTEAKeyAndSign");

    FileUtils* files = FileUtils::getInstance();
    for (const char* path : {"src/64bit", "assets", "src", "res"}) files->addSearchPath(path, false);
    AppController::noteLaunchStep("addSearchPath");

    AppController::noteLaunchStep("executeScriptFile");
    appdelegate_cpp::g_entryScriptFailed = !appdelegate_cpp::runEntryScript(stack, entryScript());
    startup_trace::mark("entry script returned");
    return !appdelegate_cpp::g_entryScriptFailed;
}

void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("APP_ENTER_BACKGROUND_EVENT");
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("APP_ENTER_FOREGROUND_EVENT");
}
